// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/PcxWriter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/UnitFolder.h"
#include "core/ProfileFile.h"
#include "ui/ProgramSettings.h"
#include "ui/MainWindow.h"
#include "ui/UnitGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// Failures show texts, not bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace velmora::test {

/// Unit names that sort in the order they are made (up to 100).
inline std::string numbered(const char* prefix, int i) {
    return prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

/// The value stored for `unitKey` in the folder's store.
inline std::string stored(const UnitFolder& folder, const std::string& unitKey, const char* key) {
    return core::ProfileFile(folder.root() / "UnitInfo.dat").value(unitKey, key);
}

/// A temporary application folder with units and pictures, test settings, scripted dialogs and
/// the main window started on it.
class WindowTest : public testing::Test {
protected:
    WindowTest() {
        ui::ProgramSettings::useFileForTests(QString::fromStdString((settings_.path() / "settings.ini").string()));
        std::string palette;
        for (int i = 0; i < 256; ++i) palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
        folder.write("palette.dat", palette);
    }
    ~WindowTest() override { ui::ProgramSettings::useFileForTests({}); }

    /// A unit with a 96 x 96 picture (or none).
    void addUnit(const std::string& name, const std::string& side, const std::string& category, bool picture = true) {
        folder.addUnit(name, side, category, name + " title");
        if (!picture) return;
        const auto pixels = unitLikePixels(96, 96, static_cast<std::uint32_t>(name.size()));
        folder.write("unitpics/" + name + ".pcx", pcx8(PcxLayout{}, pixels));
    }

    ui::MainWindow& start() {
        window = std::make_unique<ui::MainWindow>(folder.app(), prompts);
        window->resize(800, 600);
        window->show();
        window->start();
        return *window;
    }

    void pickSide(const QString& side) {
        window->sideList->setCurrentIndex(window->sideList->findText(side));
        window->onSideChosen();
    }

    void pickCategory(const QString& category) {
        const auto items = window->categoryList->findItems(category, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << category.toStdString();
        window->categoryList->setCurrentItem(items.front());
        window->onCategoryChosen();
    }

    ui::UnitGrid& grid() { return window->unitGrid(); }

    /// Sizes the main window so that the grid gets `width` x `height`, then lays it out.
    void sizeGrid(int width, int height) {
        for (int i = 0; i < 3; ++i) {
            window->resize(window->width() + width - grid().width(), window->height() + height - grid().height());
            QCoreApplication::processEvents();
        }
        grid().layOutCells();
    }
    QString unitCount() const { return window->unitCountPanel->text(); }

    UnitFolder folder;
    ScriptedPrompts prompts;
    std::unique_ptr<ui::MainWindow> window;

private:
    TempFolder settings_;
};

}  // namespace velmora::test
