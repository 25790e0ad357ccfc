#pragma once

#include "support/PcxWriter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "support/UnitFolder.h"
#include "ui/ProgramSettings.h"
#include "ui/frmMainVelmora.h"
#include "ui/frmUnitScroll.h"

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

    ui::frmMainVelmora& start() {
        window = std::make_unique<ui::frmMainVelmora>(folder.app(), prompts);
        window->resize(800, 600);
        window->show();
        window->Form_Load();
        return *window;
    }

    void pickSide(const QString& side) {
        window->list1->setCurrentIndex(window->list1->findText(side));
        window->list1_Click();
    }

    void pickCategory(const QString& category) {
        const auto items = window->ListView1->findItems(category, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << category.toStdString();
        window->ListView1->setCurrentItem(items.front());
        window->ListView1_ItemClick();
    }

    ui::frmUnitScroll& grid() { return window->unitScroll(); }

    /// Sizes the main window so that the grid gets `width` x `height`, then lays it out.
    void sizeGrid(int width, int height) {
        for (int i = 0; i < 3; ++i) {
            window->resize(window->width() + width - grid().width(), window->height() + height - grid().height());
            QCoreApplication::processEvents();
        }
        grid().Form_Resize();
    }
    QString unitCount() const { return window->statusPanels[1]->text(); }

    UnitFolder folder;
    ScriptedPrompts prompts;
    std::unique_ptr<ui::frmMainVelmora> window;

private:
    TempFolder settings_;
};

}  // namespace velmora::test
