/*
 * A dialog that shows an AI text to read and edit, saves it to a file the player picks, and closes
 * only through its Close button. setText turns CRLF into LF for the editor and text() turns LF
 * back, so a round trip keeps CRLF line ends. Save passes that text, made 8-bit, to
 * profile::saveAiText and reports a failure through UiPrompts. No layout manages the widgets:
 * resizeEvent places the editor, the button frame and the status bar by hand.
 */
#include "ui/frmAIPreview.h"

#include "profile/AiText.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace velmora::ui {

frmAIPreview::frmAIPreview(const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), appFolder_(appFolder), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Preview AI"));
    // No close box: "Close" is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(180, 160);
    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(8, 12, 449, 381);
    // With no wrapping, long lines stay whole and scroll sideways.
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Frame1 = new QWidget(this);
    Frame1->resize(121, 45);
    cmdSave = new QPushButton(QStringLiteral("Save"), Frame1);
    cmdSave->setGeometry(4, 4, 53, 25);
    cmdclose = new QPushButton(QStringLiteral("Close"), Frame1);
    cmdclose->setGeometry(64, 4, 53, 25);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(true);
    connect(cmdSave, &QPushButton::clicked, this, &frmAIPreview::cmdSave_Click);
    connect(cmdclose, &QPushButton::clicked, this, &frmAIPreview::cmdclose_Click);
    // 468 by 443 pixels.
    resize(7020 / 15, 6645 / 15);
    // Centres the dialog on the parent's geometry.
    if (parent != nullptr) move(parent->geometry().center() - rect().center());
}

void frmAIPreview::setText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(shown);
}

QString frmAIPreview::text() const {
    QString text = Text1->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void frmAIPreview::cmdSave_Click() {
    const QString file = prompts_.saveFileName({QString(), QStringLiteral("Text (*.txt)|*.txt"), QString(), QString()});
    // An empty name means the player cancelled, and nothing is written.
    if (file.isEmpty()) return;
    if (auto saved = profile::saveAiText(appFolder_, file.toStdString(), to8bit(text())); !saved) {
        prompts_.message("The AI text could not be saved.\r\n" + saved.error().describe(), "Save AI");
    }
}

void frmAIPreview::cmdclose_Click() {
    // The text is dropped before accept closes the dialog with the Accepted result.
    Text1->clear();
    accept();
}

void frmAIPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The text fills the window but for a 20-pixel margin and three button heights below it; the
    // buttons sit under its right edge. Below the smallest sensible size nothing goes negative.
    const int textWidth = std::max(0, width() - 20);
    // At 468 x 443 with the 45-high frame: text 448 x 308, frame at x 448 − 121 + 10 = 337, y 12 +
    // 308 + 4 = 324.
    const int textHeight = std::max(0, height() - 3 * Frame1->height());
    Text1->resize(textWidth, textHeight);
    Frame1->move(std::max(0, textWidth - Frame1->width() + 10), Text1->y() + textHeight + 4);
    // The status bar takes the bottom 21 pixels across the full width.
    StatusBar1->setGeometry(0, height() - 21, width(), 21);
}

void frmAIPreview::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed before QDialog can reject on it, so Close remains the only way out.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
