// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a big category in the unit grid. The first figures time the whole selection (files
// read, profile steps, grid laid out); the "grid" line times only the grid: from the end of the
// selection's reading to its first paint, and the slowest of 200 scroll steps spread over the
// whole grid, each painted. Only the cells in view have widgets, so both stay flat as N grows.
#include "BenchUtil.h"
#include "core/Catalogue.h"
#include "profile/ShownUnits.h"
#include "support/PcxWriter.h"
#include "ui/MainWindow.h"
#include "ui/UiPrompts.h"
#include "ui/UnitGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>
#include <time.h>
#include "platform/File.h"

namespace bench = velmora::bench;

namespace {

// A folder of `cells` KBOT units of side ARM, each with its picture.
void makeUnits(const std::filesystem::path& root, int cells) {
    std::filesystem::create_directories(root / "units");
    std::filesystem::create_directories(root / "unitpics");
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += {static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(255 - i)};
    bench::writeRaw(root / "palette.dat", palette);
    for (int i = 0; i < cells; ++i) {
        const std::string name = "UNIT" + std::to_string(100000 + i);
        bench::writeRaw(root / "units" / (name + ".fbi"),
                        "[UNITINFO]\r\n{\r\n\tUnitName=" + name + ";\r\n\tName=Unit " + std::to_string(i) +
                            ";\r\n\tSide=ARM;\r\n\tTEDClass=KBOT;\r\n\tDescription=A walking unit;\r\n}\r\n");
        const auto pixels = velmora::test::unitLikePixels(96, 96, static_cast<std::uint32_t>(i));
        bench::writeRaw(root / "unitpics" / (name + ".pcx"), velmora::test::pcx8({}, pixels));
    }
}

void run(int cells) {
    bench::Scratch scratch("grid-" + std::to_string(cells));
    const auto& root = scratch.path();
    makeUnits(root, cells);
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
        shown = window.unitGrid().unitCount();
    });
    std::printf("%d cells shown (%d created)\n", cells, shown);
    bench::report("show the category (cells, pictures, layout)", grid, raw);
    std::printf("  %-44s %10.3f ms\n", "per cell", grid / cells);
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The grid alone: "grid cells=N show_ms=T scroll_step_ms_max=S".
void gridOnly(int cells) {
    bench::Scratch scratch("grid-only-" + std::to_string(cells));
    const auto& root = scratch.path();
    makeUnits(root, cells);
    velmora::platform::flushAllFiles();  // the files just written reach the disk before anything is timed
    velmora::ui::QtPrompts prompts;
    velmora::ui::MainWindow window(velmora::core::AppFolder(root), prompts);
    window.resize(1000, 700);
    window.show();
    window.start();
    velmora::ui::UnitGrid& grid = window.unitGrid();
    const velmora::core::FileList units(root / "units");
    const auto selection = velmora::core::selectUnits(velmora::core::AppFolder(root), units, "ARM", "KBOT");
    velmora::profile::ShownUnits shown;
    std::optional<velmora::Error> storeError;
    (void)shown.read(velmora::core::AppFolder(root), selection, {}, storeError);

    const auto start = std::chrono::steady_clock::now();
    grid.setUnits(std::move(shown));
    grid.repaint();
    const double showMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // Wall time, and the processor time of this thread, which a busy machine does not inflate.
    double slowest = 0;
    double slowestCpu = 0;
    std::vector<double> steps;
    const int maximum = grid.scrollBar->maximum();
    for (int step = 0; step < 200; ++step) {
        const auto before = std::chrono::steady_clock::now();
        const double cpuBefore = threadCpuMs();
        grid.scrollBar->setValue(static_cast<int>(static_cast<long long>(maximum) * step / 199));
        grid.repaint();
        slowestCpu = std::max(slowestCpu, threadCpuMs() - cpuBefore);
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        slowest = std::max(slowest, steps.back());
    }
    // The typical step beside the slowest: on a shared machine the slowest is often another
    // program's turn on the processor.
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    const double median = *middle;
    std::printf("grid cells=%d show_ms=%.2f scroll_step_ms_max=%.2f scroll_step_cpu_ms_max=%.2f "
                "scroll_step_ms_median=%.2f widgets=%d\n",
                grid.unitCount(), showMs, slowest, slowestCpu, median, grid.cellWidgetCount());
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    run(250);
    run(500);
    for (const int cells : {500, 5000, 20000}) gridOnly(cells);
    return 0;
}
