// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests run without a display: the offscreen platform unless one is chosen. No test
// finds the games of the machine it runs on: a test that wants games gives them.
#include "ui/GameFolders.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    velmora::ui::useGameFinderForTests([] { return std::vector<velmora::extract::FoundGame>{}; });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
