// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Usage.h"
#include "core/AppFolderChoice.h"
#include "platform/Process.h"
#include "ui/UiPrompts.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include <filesystem>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    // --help and --version answer on standard output before any window (or display) is needed;
    // on Windows in the command prompt that started the program.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        const bool help = argument == "--help" || argument == "-h";
        if (!help && argument != "--version") continue;
        velmora::platform::useParentConsole();
        velmora::platform::writeOutputAsIs();
        if (help) {
            std::cout << velmora::app::helpText(velmora::app::windowProgramUsage());
        } else {
            std::cout << "velmora " << velmora::app::programVersion() << '\n';
        }
        return 0;
    }

    QApplication application(argc, argv);
    // The application name also names the per-user data folder (AppDataLocation), which
    // velmora-cli finds by the same name.
    QApplication::setApplicationName(
        QString::fromUtf8(velmora::core::kApplicationName.data(),
                          static_cast<qsizetype>(velmora::core::kApplicationName.size())));
    // No display name: the desktop would append it to every window title ("Options — Velmora"),
    // and the titles are exactly the windows' captions.
    QApplication::setApplicationDisplayName(QString());
    // Lets the desktop match the window with the installed velmora.desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));

    // The executable's folder, or the per-user data folder when that cannot be written (an
    // installed copy); a file named "portable" beside the executable keeps its folder. Both in
    // the system's own spelling ("C:\Games\Velmora"), as messages show the paths made from them.
    const auto systemPath = [](const QString& path) {
        return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
    };
    const auto appFolder = velmora::core::chooseApplicationFolder(
        systemPath(QApplication::applicationDirPath()),
        systemPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    if (!appFolder) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmora"),
                              QStringLiteral("Velmora cannot find a folder for its files.\n\n") +
                                  QString::fromStdString(appFolder.error().describe()));
        return 1;
    }

    velmora::ui::QtPrompts prompts;
    velmora::ui::MainWindow window(velmora::core::AppFolder(*appFolder), prompts);
    prompts.setParent(&window);
    window.show();
    window.start();
    return QApplication::exec();
}
