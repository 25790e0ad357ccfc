// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppFolderChoice.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::ui {
namespace {

// velmora keeps its files in Qt's AppDataLocation when its own folder cannot be written, and
// velmora-cli finds that folder without Qt: both must name the same folder. On POSIX systems both
// follow XDG_DATA_HOME, pointed here at a folder of the test's own; on Windows both name the
// user's roaming application data folder, %APPDATA%.
TEST(AppDataFolder, QtAndTheCommandLineCompanionNameTheSameFolder) {
    test::TempFolder temp;
    const QString oldName = QCoreApplication::applicationName();
    std::optional<std::string> oldDataHome;
    if (const char* value = std::getenv("XDG_DATA_HOME")) oldDataHome = value;

    QCoreApplication::setApplicationName(QString::fromUtf8(
        core::kApplicationName.data(), static_cast<qsizetype>(core::kApplicationName.size())));
    QStandardPaths::setTestModeEnabled(false);
    if constexpr (!platform::kWindows) platform::setEnvironment("XDG_DATA_HOME", temp.path().string());

    const std::filesystem::path qt =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    const std::filesystem::path companion = core::userDataFolder();

    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(oldName);
    if constexpr (!platform::kWindows) platform::setEnvironment("XDG_DATA_HOME", oldDataHome);

    EXPECT_EQ(qt, companion);
    EXPECT_EQ(companion, (platform::kWindows ? platform::userDataBase() : temp.path()) / "TA Velmora 2.0");
}

}  // namespace
}  // namespace velmora::ui
