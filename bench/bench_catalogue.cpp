// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue and the unit profiles on a huge unit collection: the start (version stamp,
// overrides, side scan), one category list, the selection of every unit of a side, "All Units"
// under Include and the AI text. Each figure stands next to reading the same files raw; each
// should stay within a small factor of it and grow linearly with the number of units.
#include "BenchUtil.h"
#include "UnitCollection.h"
#include "core/Catalogue.h"
#include "core/ProfileFile.h"
#include "profile/AiText.h"
#include "profile/EditHistory.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace bench = velmora::bench;
namespace core = velmora::core;
namespace profile = velmora::profile;

namespace {

constexpr int kRepeats = 7;

// The machine may be shared: besides the wall time, the time this process spent on the CPU,
// which other programs' load does not inflate. Each is the best of the repeats.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuNowMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One run of `work`, timed.
template <class Work>
Timing once(Work&& work) {
    const double cpuStart = cpuNowMs();
    const double wall = bench::bestMs(1, work);
    return {wall, cpuNowMs() - cpuStart};
}

void keepBest(Timing& best, Timing timing) {
    best = {std::min(best.wallMs, timing.wallMs), std::min(best.cpuMs, timing.cpuMs)};
}

template <class Work>
Timing best(Work&& work) {
    Timing timing{1e300, 1e300};
    for (int i = 0; i < kRepeats; ++i) keepBest(timing, once(work));
    return timing;
}

void report(const std::string& what, Timing figure, Timing raw) {
    std::printf("  %-40s wall %8.1f ms (raw %7.1f, x%.1f)   cpu %8.1f ms (raw %7.1f, x%.1f)\n", what.c_str(),
                figure.wallMs, raw.wallMs, figure.wallMs / raw.wallMs, figure.cpuMs, raw.cpuMs,
                figure.cpuMs / raw.cpuMs);
}

struct Figures {
    Timing startup;
    Timing categories;
    Timing selection;
    Timing includeAll;
    Timing undoIncludeAll;
    Timing aiText;
};

Timing rawRead(const std::vector<std::filesystem::path>& files) {
    return best([&] {
        std::size_t bytes = 0;
        for (const auto& file : files) bytes += bench::readRaw(file).size();
        if (bytes == 0) std::printf("(nothing read)\n");
    });
}

// Every figure starts without a parsed store: the program keeps it, but a figure that relied
// on an earlier run's parse would hide its cost.
template <class Work>
Timing timed(const bench::Collection& collection, Work&& work) {
    return best([&] {
        core::ProfileFile::forget(collection.store);
        work();
    });
}

Figures run(int count) {
    bench::Scratch scratch("catalogue-" + std::to_string(count));
    const auto collection = bench::generateCollection(scratch.path(), count);
    const core::AppFolder app(collection.root);
    std::printf("%d units\n", count);

    (void)rawRead(collection.unitFiles);  // settles the freshly written files in the caches
    const Timing rawUnits = rawRead(collection.unitFiles);
    auto withStore = collection.unitFiles;
    withStore.push_back(collection.store);
    const Timing rawUnitsAndStore = rawRead(withStore);
    withStore.push_back(collection.overrides);
    const Timing rawAll = rawRead(withStore);

    Figures figures{};
    core::FileList units;
    std::size_t sides = 0;
    figures.startup = timed(collection, [&] { sides = profile::startUp(app, units).sides.size(); });
    report("start (" + std::to_string(sides) + " sides)", figures.startup, rawAll);

    std::size_t categories = 0;
    figures.categories = timed(collection, [&] { categories = core::categoriesOf(units, "ARM").size(); });
    report("category list (" + std::to_string(categories) + " categories)", figures.categories, rawUnits);

    std::size_t selected = 0;
    figures.selection = timed(collection, [&] { selected = core::selectUnits(app, units, "CORE", "").size(); });
    report("selection of a side (" + std::to_string(selected) + " units)", figures.selection, rawUnits);

    figures.includeAll = timed(collection, [&] { (void)profile::setAllUnitsIncluded(app, true); });
    report("include all units", figures.includeAll, rawUnitsAndStore);

    // The same as the windows run it, one step of the undo history, and that step undone: every
    // unit changes, so the step holds three values per unit.
    Timing recorded{1e300, 1e300};
    figures.undoIncludeAll = recorded;
    for (int i = 0; i < kRepeats; ++i) {
        (void)profile::setAllUnitsIncluded(app, false);
        core::ProfileFile::forget(collection.store);
        profile::EditHistory history;
        keepBest(recorded, once([&] {
                     history.record("Include All Units", [&] { (void)profile::setAllUnitsIncluded(app, true); });
                 }));
        keepBest(figures.undoIncludeAll, once([&] { (void)history.undo(); }));
    }
    report("include all units, kept as an undo step", recorded, rawUnitsAndStore);
    report("undo of it", figures.undoIncludeAll, rawUnitsAndStore);
    (void)profile::setAllUnitsIncluded(app, true);  // the AI text below is that of every unit

    std::size_t textBytes = 0;
    figures.aiText = timed(collection, [&] { textBytes = profile::generateAiText(app).text.size(); });
    report("AI text (" + std::to_string(textBytes) + " bytes)", figures.aiText, rawUnitsAndStore);
    return figures;
}

void growth(const char* what, Timing small, Timing large) {
    std::printf("  %-40s wall x%.2f   cpu x%.2f\n", what, large.wallMs / small.wallMs, large.cpuMs / small.cpuMs);
}

}  // namespace

int main() {
    const Figures small = run(10000);
    const Figures large = run(20000);
    std::printf("growth from 10,000 to 20,000 units\n");
    growth("start", small.startup, large.startup);
    growth("category list", small.categories, large.categories);
    growth("selection of a side", small.selection, large.selection);
    growth("include all units", small.includeAll, large.includeAll);
    growth("undo of include all units", small.undoIncludeAll, large.undoIncludeAll);
    growth("AI text", small.aiText, large.aiText);
    return 0;
}
