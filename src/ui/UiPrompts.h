// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Prompts.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace velmora::ui {

/// What a file dialog is set up with.
struct FileDialogSetup {
    QString title;
    QString filter;              ///< "vel (*.vel)|*.vel" style: description|patterns
    QString defaultExtension;    ///< added to a name typed without one; empty for none
    QString initialFolder;       ///< empty: the dialog's own choice
    QString suggestedName = {};  ///< the file name offered in that folder; empty for none
    /// Saving: the dialog asks before a file that exists is chosen; false where the caller asks.
    bool confirmReplace = true;
};

/// Every dialog the windows open to ask the user something: the message boxes and the input
/// box of core::Prompts, the file dialogs and the colour chooser. The program passes
/// QtPrompts; window tests pass a scripted answerer.
class UiPrompts : public core::Prompts {
public:
    /// The chosen file, or "" when cancelled.
    virtual QString saveFileName(const FileDialogSetup& setup) = 0;
    virtual QString openFileName(const FileDialogSetup& setup) = 0;
    /// The chosen colour as red + 256·green + 65536·blue, or -1 when none was chosen.
    virtual int chooseColor(int initial) = 0;
    /// The input box offering `choices` in an editable list: a choice or a new text, or "" when
    /// cancelled.
    virtual std::string inputWithChoices(std::string_view prompt, std::string_view title,
                                         const std::vector<std::string>& choices) = 0;
    /// A menu of `items` at the pointer: the index of the item chosen, or -1 when none was.
    virtual int chooseFromMenu(const std::vector<QString>& items) = 0;
};

/// The real dialogs, owned by `parent`'s window.
class QtPrompts : public UiPrompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(std::string_view text, std::string_view title) override;
    Answer question(std::string_view text, std::string_view title) override;
    Answer questionOrCancel(std::string_view text, std::string_view title) override;
    std::string input(std::string_view prompt, std::string_view title, std::string_view defaultText) override;
    QString saveFileName(const FileDialogSetup& setup) override;
    QString openFileName(const FileDialogSetup& setup) override;
    int chooseColor(int initial) override;
    std::string inputWithChoices(std::string_view prompt, std::string_view title,
                                 const std::vector<std::string>& choices) override;
    int chooseFromMenu(const std::vector<QString>& items) override;

private:
    QWidget* parent_;
};

/// "Description|*.ext" (the program's filter form) as a Qt name filter "Description (*.ext)".
QString qtNameFilter(const QString& filter);

}  // namespace velmora::ui
