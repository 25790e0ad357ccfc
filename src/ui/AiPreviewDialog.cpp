// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AiPreviewDialog.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "profile/AiText.h"
#include "ui/GameFolders.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velmora::ui {
namespace {

// The notes beside the text: their width, and the gap between them and the text.
constexpr int kNotesWidth = 260;
constexpr int kNotesGap = 8;

// Whether a save may write over `file`: yes when it is not read-only, else when the player says
// so; `overwrite` tells the save to write over a read-only file.
bool mayWrite(UiPrompts& prompts, const std::filesystem::path& file, std::string_view question,
              std::string_view title, bool& overwrite) {
    overwrite = false;
    if (!core::isReadOnlyFile(file)) return true;
    const std::string text =
        to8bit(QDir::toNativeSeparators(pathToQt(file))) + " is read-only.\r\n" + std::string(question);
    if (prompts.question(text, title) != core::Prompts::Answer::Yes) return false;
    overwrite = true;
    return true;
}

}  // namespace

AiPreviewDialog::AiPreviewDialog(const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent)
    : QDialog(parent), appFolder_(appFolder), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Preview AI"));
    // No close box: "Close" (or Escape) closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(180, 160);
    textEdit = new QPlainTextEdit(this);
    textEdit->setGeometry(8, 12, 449, 381);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    buttons = new QWidget(this);
    buttons->resize(121, 33);
    saveButton = new QPushButton(QStringLiteral("Save"), buttons);
    saveButton->setGeometry(4, 4, 53, 25);
    closeButton = new QPushButton(QStringLiteral("Close"), buttons);
    closeButton->setGeometry(64, 4, 53, 25);
    statusLine = new QStatusBar(this);
    statusLine->setSizeGripEnabled(true);
    notesPanel = new QWidget(this);
    auto* notesLayout = new QVBoxLayout(notesPanel);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    auto* notesHeading = new QLabel(QStringLiteral("Worth a look (not part of the text):"), notesPanel);
    notesList = new QListWidget(notesPanel);
    notesList->setWordWrap(true);
    notesLayout->addWidget(notesHeading);
    notesLayout->addWidget(notesList, 1);
    notesPanel->hide();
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

void AiPreviewDialog::setNotes(const std::vector<std::string>& lines) {
    notesList->clear();
    for (const std::string& line : lines)
        notesList->addItem(toQt(line));
    const bool shown = !lines.empty();
    if (shown == !notesPanel->isHidden()) return;
    // The text keeps its size; the window grows (or shrinks) by the notes beside it.
    notesPanel->setVisible(shown);
    const QPoint centre = geometry().center();
    resize(width() + (shown ? 1 : -1) * (kNotesWidth + kNotesGap), height());
    if (parentWidget() != nullptr) move(centre - rect().center());
}

void AiPreviewDialog::setSaveInto(profile::AiTextSaveInto saveInto) {
    const profile::AiTextMerge& merge = saveInto.merge;
    setWindowTitle(QStringLiteral("Save Into AI Text - ") +
                   QFileInfo(pathToQt(saveInto.file)).fileName());
    QString shown = toQt(merge.text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textEdit->setPlainText(shown);
    textEdit->setReadOnly(true);
    QList<QTextEdit::ExtraSelection> marks;
    for (const std::size_t line : merge.changedLines) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(textEdit->document()->findBlockByNumber(static_cast<int>(line) - 1));
        mark.format.setBackground(QColor(255, 236, 150));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(mark);
    }
    textEdit->setExtraSelections(marks);
    std::vector<std::string> notes;
    notes.push_back(merge.changed() ? "Saving into the file: " + profile::mergeSummary(merge) +
                                          ". New and changed lines are marked."
                                    : "Nothing to change: the file already says what the unit profiles say.");
    for (const profile::AiTextNote& removed : merge.removedLines) {
        notes.push_back("Taken out, line " + std::to_string(removed.line) + ": " + removed.text);
    }
    // Values of the store that the game will not take, as a line for the whole category comes first.
    for (const profile::AiTextNote& note : saveInto.blanketFirst) {
        notes.push_back(note.line == 0 ? "Category first: " + note.text
                                       : "Line " + std::to_string(note.line) + ": " + note.text);
    }
    setNotes(notes);
    saveButton->setEnabled(merge.changed());
    if (!merge.changedLines.empty()) {
        const QTextBlock first =
            textEdit->document()->findBlockByNumber(static_cast<int>(merge.changedLines.front()) - 1);
        textEdit->setTextCursor(QTextCursor(first));
        textEdit->centerCursor();
    }
    saveInto_ = std::move(saveInto);
}

std::vector<int> AiPreviewDialog::markedLines() const {
    std::vector<int> lines;
    for (const QTextEdit::ExtraSelection& mark : textEdit->extraSelections())
        lines.push_back(mark.cursor.blockNumber() + 1);
    return lines;
}

QString AiPreviewDialog::text() const {
    QString text = textEdit->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void AiPreviewDialog::onSave() {
    if (saveInto_) {
        const QString file = QDir::toNativeSeparators(pathToQt(saveInto_->file));
        bool overwrite = false;
        if (!mayWrite(prompts_, saveInto_->file, "Save into it all the same?", "Save Into AI Text",
                      overwrite))
            return;
        if (auto saved = profile::saveIntoAiText(appFolder_, *saveInto_, overwrite); !saved) {
            prompts_.message("The AI text could not be saved.\r\n" + saved.error().describe(),
                             "Save Into AI Text");
            return;
        }
        rememberAiText(pathToQt(saveInto_->file));  // the working text from now on
        statusLine->showMessage(QStringLiteral("Saved into ") + file);
        saveButton->setEnabled(false);  // the file now holds these bytes
        return;
    }
    // The game reads only .txt AI files: a name typed without an ending gets ".txt".
    const DialogStart start = aiTextStart(appFolder_, prompts_, true);
    const QString file =
        prompts_.saveFileName({QStringLiteral("Save AI As"), QStringLiteral("Text (*.txt)|*.txt"),
                               QStringLiteral("txt"), start.folder, start.name, false});
    if (file.isEmpty()) return;
    // A file the program keeps is refused before anything is asked about it.
    if (auto refused = core::refuseKeptFile(appFolder_, pathFromQt(file), "the AI text"); !refused) {
        prompts_.message("The AI text could not be saved.\r\n" + refused.error().describe(), "Save AI");
        return;
    }
    // Replacing a file asks first; one that holds lines of its own would lose them: say which, and
    // offer to save into it instead.
    const std::string name = to8bit(QFileInfo(file).fileName());
    const std::string kept = "(the old file is kept as " + name + ".bak the first time)";
    const auto foreign = profile::foreignLinesOfFile(appFolder_, pathFromQt(file));
    std::error_code ec;
    if (foreign && foreign->total() > 0) {
        const auto answer = prompts_.questionOrCancel(
            name + " holds lines that Velmora does not write: " + profile::foreignLinesText(*foreign) +
                ".\r\nReplace it by the new text, dropping them " + kept +
                "?\r\n\r\nYes: replace it.\r\nNo: save into it instead, keeping every such line.\r\nCancel: "
                "save "
                "nothing.",
            "Save AI As");
        if (answer == core::Prompts::Answer::Cancel) return;
        if (answer == core::Prompts::Answer::No) {
            auto merged = profile::mergeStoreIntoAiText(appFolder_, pathFromQt(file));
            if (!merged) {
                prompts_.message("The AI text could not be opened.\r\n" + merged.error().describe(),
                                 "Save Into AI Text");
                return;
            }
            setSaveInto(std::move(*merged));
            statusLine->showMessage(QStringLiteral("Press Save to save into ") +
                                    QDir::toNativeSeparators(file));
            return;
        }
    } else if (std::filesystem::exists(pathFromQt(file), ec) &&
               prompts_.question(name + " already exists. Replace it " + kept + "?", "Save AI As") !=
                   core::Prompts::Answer::Yes) {
        return;
    }
    bool overwrite = false;
    if (!mayWrite(prompts_, pathFromQt(file), "Replace it all the same?", "Save AI", overwrite)) return;
    if (auto saved = profile::saveAiText(appFolder_, pathFromQt(file), to8bit(text()), overwrite); !saved) {
        prompts_.message("The AI text could not be saved.\r\n" + saved.error().describe(), "Save AI");
        return;
    }
    rememberAiText(file);
    statusLine->showMessage(QStringLiteral("Saved as ") + QDir::toNativeSeparators(file));
}

void AiPreviewDialog::onClose() {
    textEdit->clear();
    accept();
}

void AiPreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The text takes the whole window but for the margins, the row of buttons under its right
    // edge and the status bar. Below the smallest sensible size nothing goes negative.
    // Notes, when there are any, stand at the right of the text, as high as it.
    constexpr int kStatusHeight = 21;
    const int notesWidth = !notesPanel->isHidden() ? std::min(kNotesWidth, width() / 2) : 0;
    const int textWidth = std::max(0, width() - 20 - (notesWidth > 0 ? notesWidth + kNotesGap : 0));
    const int buttonsTop = std::max(textEdit->y(), height() - kStatusHeight - buttons->height());
    textEdit->resize(textWidth, std::max(0, buttonsTop - textEdit->y()));
    buttons->move(std::max(0, textWidth - buttons->width() + 10), buttonsTop);
    notesPanel->setGeometry(textEdit->x() + textWidth + kNotesGap, textEdit->y(), notesWidth,
                            textEdit->height());
    statusLine->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
}

void AiPreviewDialog::keyPressEvent(QKeyEvent* event) {
    // Escape closes the preview as "Close" does.
    if (event->key() == Qt::Key_Escape) {
        onClose();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
