// Showing a big category in the unit grid: cells created, pictures drawn, the grid laid out.
// The time should grow linearly with the number of cells, and 500 cells take under a second.
#include "BenchUtil.h"
#include "support/PcxWriter.h"
#include "ui/MainWindow.h"
#include "ui/UiPrompts.h"
#include "ui/UnitGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench = velmora::bench;

namespace {

void run(int cells) {
    bench::Scratch scratch("grid-" + std::to_string(cells));
    const auto& root = scratch.path();
    std::filesystem::create_directories(root / "units");
    std::filesystem::create_directories(root / "unitpics");
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += {static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(255 - i)};
    bench::writeRaw(root / "palette.dat", palette);
    for (int i = 0; i < cells; ++i) {
        const std::string name = "UNIT" + std::to_string(10000 + i);
        bench::writeRaw(root / "units" / (name + ".fbi"),
                        "[UNITINFO]\r\n{\r\n\tUnitName=" + name + ";\r\n\tName=Unit " + std::to_string(i) +
                            ";\r\n\tSide=ARM;\r\n\tTEDClass=KBOT;\r\n\tDescription=A walking unit;\r\n}\r\n");
        const auto pixels = velmora::test::unitLikePixels(96, 96, static_cast<std::uint32_t>(i));
        bench::writeRaw(root / "unitpics" / (name + ".pcx"), velmora::test::pcx8({}, pixels));
    }
    const double raw = bench::bestMs(3, [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) (void)bench::readRaw(entry.path()).size();
        }
    });

    velmora::ui::QtPrompts prompts;
    velmora::ui::MainWindow window(velmora::core::AppFolder(root), prompts);
    window.resize(1000, 700);
    window.show();
    window.start();
    window.sideList->setCurrentIndex(0);
    window.onSideChosen();
    int shown = 0;
    const auto kbot = window.categoryList->findItems(QStringLiteral("KBOT"), Qt::MatchExactly);
    if (kbot.isEmpty()) return;
    window.categoryList->setCurrentItem(kbot.front());
    const double grid = bench::bestMs(3, [&] {
        window.onCategoryChosen();
        shown = window.unitGrid().visibleCellCount();
    });
    std::printf("%d cells shown (%d created)\n", cells, shown);
    bench::report("show the category (cells, pictures, layout)", grid, raw);
    std::printf("  %-44s %10.3f ms\n", "per cell", grid / cells);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    run(250);
    run(500);
    return 0;
}
