// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiPrompts.h"

#include "ui/Text8.h"

#include <QAction>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

namespace velmora::ui {
namespace {

// A message without a title of its own carries the program's name.
QString titleOrName(std::string_view title) {
    return title.empty() ? QStringLiteral("Velmora") : toQt(title);
}

// Adds the extension only to a non-empty name with no suffix: "units" with "vel" becomes
// "units.vel", "units.txt" stays as it is, and a cancelled "" stays empty.
QString withExtension(QString name, const QString& extension) {
    if (!name.isEmpty() && !extension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += "." + extension;
    return name;
}

// Where the dialog opens: the folder, with the offered name in it.
QString startingPath(const FileDialogSetup& setup) {
    // Without a suggested name, the dialog opens on the folder alone.
    if (setup.suggestedName.isEmpty()) return setup.initialFolder;
    return QDir(setup.initialFolder).filePath(setup.suggestedName);
}

}  // namespace

// Reads the parts as description|patterns pairs and turns semicolons between patterns into spaces.
// "Text|*.txt;*.log" gives "Text (*.txt *.log)", several pairs are joined with ";;", and a last
// description without patterns is dropped.
QString qtNameFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // "Text (*.txt)|*.txt" names its patterns already: they are not shown twice.
        const QString shown = " (" + patterns + ")";
        filters << (parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
    }
    return filters.join(";;");
}

void QtPrompts::message(std::string_view text, std::string_view title) {
    QMessageBox::information(parent_, titleOrName(title), toQt(text));
}

core::Prompts::Answer QtPrompts::question(std::string_view text, std::string_view title) {
    // No is the default button.
    const auto button = QMessageBox::question(parent_, titleOrName(title), toQt(text),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

core::Prompts::Answer QtPrompts::questionOrCancel(std::string_view text, std::string_view title) {
    // Escape and the close box answer Cancel.
    const auto button =
        QMessageBox::question(parent_, titleOrName(title), toQt(text),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    // Any button other than Yes or No counts as Cancel.
    if (button == QMessageBox::Yes) return Answer::Yes;
    return button == QMessageBox::No ? Answer::No : Answer::Cancel;
}

std::string QtPrompts::input(std::string_view prompt, std::string_view title, std::string_view defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, titleOrName(title), toQt(prompt), QLineEdit::Normal,
                                                 toQt(defaultText), &ok);
    // A cancelled box gives an empty string, the same as an empty answer; the text goes back to
    // windows-1252.
    return ok ? to8bit(answer) : std::string();
}

QString QtPrompts::saveFileName(const FileDialogSetup& setup) {
    // The dialog asks before replacing an existing file unless confirmReplace is false.
    const QString name = QFileDialog::getSaveFileName(
        parent_, setup.title, startingPath(setup), qtNameFilter(setup.filter), nullptr,
        setup.confirmReplace ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    return withExtension(name, setup.defaultExtension);
}

QString QtPrompts::openFileName(const FileDialogSetup& setup) {
    return QFileDialog::getOpenFileName(parent_, setup.title, startingPath(setup),
                                        qtNameFilter(setup.filter));
}

std::string QtPrompts::inputWithChoices(std::string_view prompt, std::string_view title,
                                        const std::vector<std::string>& choices) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(titleOrName(title));
    dialog.setLabelText(toQt(prompt));
    QStringList items;
    for (const std::string& choice : choices)
        items << toQt(choice);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(true);
    // Clears the text value, so the editable field starts with no choice filled in.
    dialog.setTextValue(QString());
    // Wide enough for its title and prompt.
    dialog.setMinimumWidth(std::max(360, dialog.fontMetrics().horizontalAdvance(toQt(prompt)) + 60));
    if (dialog.exec() != QDialog::Accepted) return {};
    return to8bit(dialog.textValue());
}

int QtPrompts::chooseFromMenu(const std::vector<QString>& items) {
    QMenu menu(parent_);
    std::vector<QAction*> actions;
    for (const QString& item : items)
        actions.push_back(menu.addAction(item));
    // exec blocks until the menu closes and gives nullptr when it closes without a choice. The
    // index is the chosen action's position in the order the items were added.
    const QAction* chosen = menu.exec(QCursor::pos());
    const auto it = std::find(actions.begin(), actions.end(), chosen);
    return chosen != nullptr && it != actions.end() ? static_cast<int>(it - actions.begin()) : -1;
}

int QtPrompts::chooseColor(int initial) {
    // Unpacks the same byte order as colorFromStored: red lowest, then green, then blue.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, parent_);
    if (!chosen.isValid()) return -1;
    // Packs back the same way: red 255, green 128 and blue 64 give 255 + 32768 + 4194304 =
    // 4227327.
    return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

}  // namespace velmora::ui
