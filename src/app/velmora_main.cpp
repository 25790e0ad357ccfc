// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramOutput.h"
#include "app/Usage.h"
#include "app/WindowArguments.h"
#include "core/AppFolderChoice.h"
#include "platform/Process.h"
#include "ui/UiPrompts.h"

#include "ui/MainWindow.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// What Qt said while the application started; said again once it has started.
QList<std::pair<QtMsgType, QString>> startupMessages;

// Qt ends the program (abort, exit code 134) when no platform plugin can open a display. While
// the application starts, its fatal message becomes a plain one and exit code 1: a window
// program started where there is no display (a terminal over ssh, a script) is no crash.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        startupMessages.append({type, text});
        return;
    }
    const bool noDisplayNamed =
        std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    const std::string reason = noDisplayNamed              ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                               : startupMessages.isEmpty() ? text.toStdString()
                                                           : startupMessages.front().second.toStdString();
    velmora::app::ProgramStream err(velmora::app::descriptorSink(2));
    err.stream() << "velmora: no display was found: " << reason
                 << "\nvelmora is a window program; velmora-cli runs its functions without a display.\n";
    err.finish();
    std::_Exit(1);
}

// Prints the one-line message of an argument that is wrong; exit code 2.
int usageError(const std::string& message) {
    velmora::platform::useParentConsole();
    velmora::app::ProgramStream out(velmora::app::descriptorSink(1));
    velmora::app::ProgramStream err(velmora::app::descriptorSink(2));
    err.stream() << message << '\n';
    return velmora::app::finishProgram("velmora", out, err, 2);
}

}  // namespace

int main(int argc, char** argv) {
    using velmora::app::WindowRequest;
    // --help and --version answer on standard output before any window (or display) is needed;
    // on Windows in the command prompt that started the program.
    const std::vector<std::string> given(argv + 1, argv + argc);
    const WindowRequest asked = velmora::app::parseWindowArguments(given);
    if (asked.action == WindowRequest::Action::Help || asked.action == WindowRequest::Action::Version) {
        velmora::platform::useParentConsole();
        velmora::app::ProgramStream out(velmora::app::descriptorSink(1));
        velmora::app::ProgramStream err(velmora::app::descriptorSink(2));
        if (asked.action == WindowRequest::Action::Help) {
            out.stream() << velmora::app::helpText(velmora::app::windowProgramUsage());
        } else {
            out.stream() << velmora::app::versionText("velmora");
        }
        return velmora::app::finishProgram("velmora", out, err, 0);
    }

    const QtMessageHandler usual = qInstallMessageHandler(startupMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(usual);
    // QApplication has taken Qt's own options (-platform NAME, -style NAME, ...) out: what is
    // left is the program's.
    std::vector<std::string> left;
    for (const QString& argument : QApplication::arguments().mid(1))
        left.push_back(argument.toStdString());
    const WindowRequest request = velmora::app::parseWindowArguments(left);
    if (request.action == WindowRequest::Action::Error) return usageError(request.message);
    QString file;
    if (request.kind != velmora::app::WindowFile::None) {
        const QFileInfo info(QString::fromStdString(request.file));
        if (!info.isFile()) {
            return usageError("velmora: " + request.file + ": " +
                              (info.exists() ? "not a file" : "no such file"));
        }
        file = info.absoluteFilePath();
    }
    // What Qt said while starting is said once the arguments are known to be right: a wrong one
    // gets its one line alone.
    for (const auto& [type, text] : std::as_const(startupMessages)) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            qInfo().noquote() << text;
        } else {
            qWarning().noquote() << text;
        }
    }
    startupMessages.clear();
    // The application name also names the per-user data folder (AppDataLocation), which
    // velmora-cli finds by the same name.
    QApplication::setApplicationName(
        QString::fromUtf8(velmora::core::kApplicationName.data(),
                          static_cast<qsizetype>(velmora::core::kApplicationName.size())));
    // No display name: the desktop would append it to every window title ("Options — Velmora"),
    // and the titles are exactly the windows' captions.
    QApplication::setApplicationDisplayName(QString());
    // Lets the desktop match the window with the installed com.velmora.velmora.desktop entry and
    // its icon (on Wayland the window's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmora.velmora"));

    // The executable's folder, or the per-user data folder for an installed copy or one that
    // cannot write beside itself; a file named "portable" beside the executable keeps its folder.
    // Both in the system's own spelling ("C:\Games\Velmora"), as messages show the paths made
    // from them.
    const auto systemPath = [](const QString& path) {
        return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
    };
    const auto appFolder = velmora::core::chooseApplicationFolder(
        systemPath(QApplication::applicationDirPath()),
        systemPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    if (!appFolder) {
        QMessageBox::critical(nullptr, QStringLiteral("Application Folder"),
                              QStringLiteral("Velmora cannot find a folder for its files.\n\n") +
                                  QString::fromStdString(appFolder.error().describe()));
        return 1;
    }

    velmora::ui::QtPrompts prompts;
    velmora::ui::MainWindow window(velmora::core::AppFolder(*appFolder), prompts);
    prompts.setParent(&window);
    window.show();
    window.start();
    // The file given opens once the window shows, with the same questions as its command.
    if (request.kind == velmora::app::WindowFile::Profile) {
        QTimer::singleShot(0, &window, [&window, file] { window.importProfileFile(file); });
    } else if (request.kind == velmora::app::WindowFile::AiText) {
        QTimer::singleShot(0, &window, [&window, file] { window.openAiTextFile(file); });
    }
    return QApplication::exec();
}
