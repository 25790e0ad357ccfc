// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests run without a display: the offscreen platform unless one is chosen. No test
// finds the games of the machine it runs on: a test that wants games gives them.
#include "ui/GameFolders.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// On Windows the offscreen platform knows only the fonts of one folder (QT_QPA_FONTDIR), not
// the system's: without any it draws every letter as a box as wide as the font is high, and
// the cells' texts come out cut. The tests take the folder VELMORA_TEST_FONTS names (Wine hands
// a program no QT_ variable of the shell), else the system's own, and measure with DejaVu Sans,
// as the Linux runs do, where that folder has it.
void useFontsOfTheSystem() {
#ifdef Q_OS_WIN
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen") ||
        qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        return;
    }
    QString folder = qEnvironmentVariable("VELMORA_TEST_FONTS");
    if (folder.isEmpty()) folder = qEnvironmentVariable("WINDIR") + QLatin1String("/Fonts");
    qputenv("QT_QPA_FONTDIR", folder.toUtf8());
#endif
}

void measureAsOnLinux() {
#ifdef Q_OS_WIN
    const QString family = QStringLiteral("DejaVu Sans");
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && QFontDatabase::hasFamily(family)) {
        QFont::insertSubstitution(QApplication::font().family(), family);
    }
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    useFontsOfTheSystem();
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    // The program's settings of a test that keeps none itself go to a folder of this run, never
    // to the user's.
    const QTemporaryDir settings;
    if (settings.isValid()) QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    measureAsOnLinux();
    velmora::ui::useGameFinderForTests([] { return std::vector<velmora::extract::FoundGame>{}; });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
