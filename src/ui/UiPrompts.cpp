#include "ui/UiPrompts.h"

#include "ui/Text8.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace velmora::ui {
namespace {

QString titleOrName(std::string_view title) {
    return title.empty() ? QApplication::applicationDisplayName() : toQt(title);
}

QString withExtension(QString name, const QString& extension) {
    if (!name.isEmpty() && !extension.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += "." + extension;
    return name;
}

}  // namespace

QString qtNameFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(";;");
}

void QtPrompts::message(std::string_view text, std::string_view title) {
    QMessageBox::information(parent_, titleOrName(title), toQt(text));
}

core::Prompts::Answer QtPrompts::question(std::string_view text, std::string_view title) {
    const auto button = QMessageBox::question(parent_, titleOrName(title), toQt(text),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::string QtPrompts::input(std::string_view prompt, std::string_view title, std::string_view defaultText) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, titleOrName(title), toQt(prompt), QLineEdit::Normal, toQt(defaultText), &ok);
    return ok ? to8bit(answer) : std::string();
}

QString QtPrompts::saveFileName(const FileDialogSetup& setup) {
    const QString name = QFileDialog::getSaveFileName(parent_, setup.title, setup.initialFolder,
                                                      qtNameFilter(setup.filter));
    return withExtension(name, setup.defaultExtension);
}

QString QtPrompts::openFileName(const FileDialogSetup& setup) {
    return QFileDialog::getOpenFileName(parent_, setup.title, setup.initialFolder, qtNameFilter(setup.filter));
}

int QtPrompts::chooseColor(int initial) {
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, parent_);
    if (!chosen.isValid()) return -1;
    return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

}  // namespace velmora::ui
