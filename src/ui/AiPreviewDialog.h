#pragma once

#include "core/AppFolder.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace velmora::ui {

class UiPrompts;

/// Where the dialogs of AI texts open: the game's "ai" folder (or the game folder when it has
/// none) once a Load Units run named the game folder, otherwise the application folder.
QString aiTextFolder(const core::AppFolder& appFolder);

/// Shows the AI text, lets the user edit it, and saves it as a text file for the game.
class AiPreviewDialog : public QDialog {
    Q_OBJECT

public:
    /// "Save" never writes over a file the program keeps in `appFolder`.
    AiPreviewDialog(const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent = nullptr);

    /// The text shown; line ends may be CR LF or LF.
    void setText(const QString& text);
    /// The text as it would be saved, without the extra CR LF that saving adds: CR LF line ends.
    [[nodiscard]] QString text() const;

    void onSave();
    void onClose();

    QPlainTextEdit* textEdit = nullptr;
    QWidget* buttons = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* closeButton = nullptr;
    QStatusBar* statusLine = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    core::AppFolder appFolder_;
    UiPrompts& prompts_;
};

}  // namespace velmora::ui
