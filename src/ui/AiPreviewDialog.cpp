#include "ui/AiPreviewDialog.h"

#include "profile/AiText.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace velmora::ui {

AiPreviewDialog::AiPreviewDialog(const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), appFolder_(appFolder), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Preview AI"));
    // No close box: "Close" is the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(180, 160);
    textEdit = new QPlainTextEdit(this);
    textEdit->setGeometry(8, 12, 449, 381);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    buttons = new QWidget(this);
    buttons->resize(121, 45);
    saveButton = new QPushButton(QStringLiteral("Save"), buttons);
    saveButton->setGeometry(4, 4, 53, 25);
    closeButton = new QPushButton(QStringLiteral("Close"), buttons);
    closeButton->setGeometry(64, 4, 53, 25);
    statusLine = new QStatusBar(this);
    statusLine->setSizeGripEnabled(true);
    connect(saveButton, &QPushButton::clicked, this, &AiPreviewDialog::onSave);
    connect(closeButton, &QPushButton::clicked, this, &AiPreviewDialog::onClose);
    resize(7020 / 15, 6645 / 15);
    if (parent != nullptr) move(parent->geometry().center() - rect().center());
}

void AiPreviewDialog::setText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textEdit->setPlainText(shown);
}

QString AiPreviewDialog::text() const {
    QString text = textEdit->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void AiPreviewDialog::onSave() {
    const QString file = prompts_.saveFileName({QString(), QStringLiteral("Text (*.txt)|*.txt"), QString(), QString()});
    if (file.isEmpty()) return;
    if (auto saved = profile::saveAiText(appFolder_, file.toStdString(), to8bit(text())); !saved) {
        prompts_.message("The AI text could not be saved.\r\n" + saved.error().describe(), "Save AI");
    }
}

void AiPreviewDialog::onClose() {
    textEdit->clear();
    accept();
}

void AiPreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The text fills the window but for a 20-pixel margin and three button heights below it; the
    // buttons sit under its right edge. Below the smallest sensible size nothing goes negative.
    const int textWidth = std::max(0, width() - 20);
    const int textHeight = std::max(0, height() - 3 * buttons->height());
    textEdit->resize(textWidth, textHeight);
    buttons->move(std::max(0, textWidth - buttons->width() + 10), textEdit->y() + textHeight + 4);
    statusLine->setGeometry(0, height() - 21, width(), 21);
}

void AiPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
