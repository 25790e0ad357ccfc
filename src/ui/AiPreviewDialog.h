// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "profile/AiText.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace velmora::ui {

class UiPrompts;

/// Shows the AI text, lets the user edit it, and saves it as a text file for the game.
class AiPreviewDialog : public QDialog {
    Q_OBJECT

public:
    /// "Save" never writes over a file the program keeps in `appFolder`.
    AiPreviewDialog(const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent = nullptr);

    /// The text shown; line ends may be CR LF or LF.
    void setText(const QString& text);
    /// What the player should know about the text (profile::aiTextNoteLines), listed beside it
    /// and never part of it; the window grows by the list's width. Nothing shows for none.
    void setNotes(const std::vector<std::string>& lines);
    /// The text as it would be saved, without the extra CR LF that saving adds: CR LF line ends.
    [[nodiscard]] QString text() const;
    /// Shows the store's values written into an AI text that exists, the lines new or changed
    /// marked and the lines taken out listed beside it; "Save" then replaces that file by exactly
    /// these bytes (profile::saveIntoAiText), so the text cannot be edited.
    void setSaveInto(profile::AiTextSaveInto saveInto);
    /// The lines marked as new or changed, from 1.
    [[nodiscard]] std::vector<int> markedLines() const;

    void onSave();
    void onClose();

    QPlainTextEdit* textEdit = nullptr;
    QWidget* buttons = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    QStatusBar* statusLine = nullptr;
    QWidget* notesPanel = nullptr;  ///< beside the text, shown only when there are notes
    QListWidget* notesList = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    core::AppFolder appFolder_;
    UiPrompts& prompts_;
    std::optional<profile::AiTextSaveInto> saveInto_;
};

}  // namespace velmora::ui
