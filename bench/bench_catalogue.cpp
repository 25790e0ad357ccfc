// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue and the unit profiles on huge unit collections (10,000, 20,000 and 40,000 units):
// the start without an index file (every unit file read), the start with one (the folder listed,
// no unit file read), one category list, the selection of every unit of a side, a search over a
// side, "All Units" under Include (and its undo), the AI text, what the game takes from it and the
// words lines for whole categories can name. Each figure is printed as
//
//   catalogue units=N command=NAME ms=T raw_read_ms=R
//
// beside the time to read the same unit files raw; each should stay within a small factor of it
// and grow linearly with the number of units (the growth lines). The index's memory follows.
#include "BenchUtil.h"
#include "UnitCollection.h"
#include "core/Catalogue.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/AiText.h"
#include "profile/CategoryLines.h"
#include "profile/EditHistory.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"

#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace bench = velmora::bench;
namespace core = velmora::core;
namespace profile = velmora::profile;
namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 5;
// Commands of a few milliseconds take the best of more runs: one pause of the machine would
// otherwise be a good part of their figure, and of their growth.
constexpr int kQuickRepeats = 25;
constexpr int kSizes[] = {10000, 20000, 40000};
const char* const kCommands[] = {"start",          "start_indexed", "categories",       "selection",
                                 "search",         "include_all",   "undo_include_all", "ai_text",
                                 "ai_text_output", "effective",     "category_words"};

double rawRead(const std::vector<fs::path>& files) {
    return bench::bestMs(kRepeats, [&] {
        std::size_t bytes = 0;
        for (const auto& file : files)
            bytes += bench::readRaw(file).size();
        if (bytes == 0) std::printf("(nothing read)\n");
    });
}

// The best of `repeats` runs; `prepare` runs before each, untimed.
template <class Prepare, class Work>
double timed(Prepare&& prepare, Work&& work, int repeats = kRepeats) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        best = std::min(best, bench::bestMs(1, work));
    }
    return best;
}

void line(int units, const char* command, double ms, double raw) {
    std::printf("catalogue units=%d command=%s ms=%.1f raw_read_ms=%.1f\n", units, command, ms, raw);
    std::fflush(stdout);
}

std::map<std::string, double> run(int count) {
    bench::Scratch scratch("catalogue-" + std::to_string(count));
    const auto collection = bench::generateCollection(scratch.path(), count);
    const core::AppFolder app(collection.root);
    const fs::path indexFile = app.path(core::kUnitIndexFile);

    (void)rawRead(collection.unitFiles);  // settles the freshly written files in the caches
    const double raw = rawRead(collection.unitFiles);
    std::map<std::string, double> ms;

    // A new start: nothing of an earlier one in memory, the store not parsed yet.
    const auto newStart = [&] {
        core::UnitIndex::forget(app);
        core::ProfileFile::forget(collection.store);
    };
    core::FileList listing;
    std::size_t sides = 0;
    ms["start"] = timed(
        [&] {
            newStart();
            std::error_code ec;
            fs::remove(indexFile, ec);
        },
        [&] { sides = profile::startUp(app, listing).sides.size(); });
    ms["start_indexed"] = timed(newStart, [&] { sides += profile::startUp(app, listing).sides.size(); });
    if (sides == 0) std::printf("(no sides)\n");

    const core::UnitIndex& units = core::UnitIndex::of(app);
    const auto nothing = [] {};
    std::size_t found = 0;
    ms["categories"] = timed(
        nothing, [&] { found += core::categoriesOf(units, "ARM").size(); }, kQuickRepeats);
    ms["selection"] = timed(
        nothing, [&] { found += core::selectUnits(app, units, "CORE", "").size(); }, kQuickRepeats);
    // What the window does for a typed search: the side's units that hold the text.
    ms["search"] = timed(
        nothing,
        [&] { found += core::unitsMatching(core::selectUnits(app, units, "CORE", ""), "number 17").size(); },
        kQuickRepeats);
    // The words lines for whole categories can name, for the window's list of them (goal: 15 ms at
    // 20,000 units).
    ms["category_words"] = timed(
        nothing, [&] { found += profile::aiCategoryWords(units, "").size(); }, kQuickRepeats);
    if (found == 0) std::printf("(nothing found)\n");

    ms["include_all"] = timed([&] { core::ProfileFile::forget(collection.store); },
                              [&] { (void)profile::setAllUnitsIncluded(app, true); });
    // The same as the window runs it, one step of the undo history; the undo is timed.
    double undo = 1e300;
    for (int i = 0; i < kQuickRepeats; ++i) {
        (void)profile::setAllUnitsIncluded(app, false);
        core::ProfileFile::forget(collection.store);
        profile::EditHistory history;
        history.record("Include All Units", [&] { (void)profile::setAllUnitsIncluded(app, true); });
        undo = std::min(undo, bench::bestMs(1, [&] { (void)history.undo(); }));
    }
    ms["undo_include_all"] = undo;
    (void)profile::setAllUnitsIncluded(app, true);  // the AI text below is that of every unit
    std::size_t textBytes = 0;
    ms["ai_text"] = timed([&] { core::ProfileFile::forget(collection.store); },
                          [&] { textBytes += profile::generateAiText(app).text.size(); });
    if (textBytes == 0) std::printf("(no AI text)\n");
    // What "velmora-cli ai-text --output FILE" does over the file it wrote before: the text, what
    // it would drop of the file, and the file left as it is when no byte changes.
    const fs::path output = scratch.path() / "ai.txt";
    ms["ai_text_output"] = timed([&] { core::ProfileFile::forget(collection.store); },
                                 [&] {
                                     const auto generated = profile::generateAiText(app);
                                     const auto dropped = profile::foreignLinesOfFile(app, output);
                                     if (!dropped || !profile::saveAiText(app, output, generated.text, true))
                                         std::printf("(AI text not saved)\n");
                                 });
    // What "velmora-cli effective" and the cells ask: what the game takes from that text, per unit
    // and difficulty (goal: at most the time of "ai-text --output").
    std::size_t decided = 0;
    ms["effective"] = timed([&] { core::ProfileFile::forget(collection.store); },
                            [&] { decided += profile::takenFromSave(app, {})->decisions.size(); });
    if (decided == 0) std::printf("(nothing decided)\n");

    for (const char* command : kCommands)
        line(count, command, ms[command], raw);
    std::printf("catalogue units=%d index_mib=%.2f\n", count,
                static_cast<double>(core::UnitIndex::of(app).memoryBytes()) / (1024.0 * 1024.0));
    core::UnitIndex::forget(app);
    return ms;
}

}  // namespace

int main() {
    std::vector<std::map<std::string, double>> figures;
    for (const int count : kSizes)
        figures.push_back(run(count));
    for (std::size_t i = 1; i < figures.size(); ++i) {
        std::printf("growth from %d to %d units (goal: at most x2.2)\n", kSizes[i - 1], kSizes[i]);
        for (const char* command : kCommands) {
            std::printf("  %-18s x%.2f\n", command, figures[i][command] / figures[i - 1][command]);
        }
    }
    return 0;
}
