// SPDX-License-Identifier: GPL-3.0-or-later
// AI texts on a huge unit collection, next to "All Units" under Include on the same units (which
// reads every unit file once and writes the store once):
// - opening a 1,000-line text in the shape of community packs (unit weights, blanket weights,
//   limits per difficulty in plan sections): read, planned against 10,000 cached units and
//   applied; also as the window runs it, one step of the undo history, and the undo of that step;
// - saving the store into that text: the merge and the atomic replacement of the file.
// Each run starts from the same store bytes, not yet parsed, so every run writes.
// Then a hostile text of 4 MiB: two million damaged lines, and 838,000 plan lines, planned as the
// open dialog shows it and run through `velmora-cli ai-open --dry-run`: time and peak memory
// (Linux: the process's peak resident memory, reset before each).
#include "BenchUtil.h"
#include "UnitCollection.h"
#include "app/Cli.h"
#include "core/ProfileFile.h"
#include "profile/AiText.h"
#include "profile/AiTextReading.h"
#include "profile/EditHistory.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench = velmora::bench;
namespace core = velmora::core;
namespace profile = velmora::profile;

namespace {

constexpr int kUnits = 10000;
constexpr int kRepeats = 7;

// A community-like AI text of about 1,000 lines: 400 unit weights and three blanket weights before
// the first plan line, then 200 limits in each of three difficulty sections.
std::string aiText() {
    std::string text = "// generated AI text\r\n# weights\r\n\r\n";
    const auto unit = [](int i) { return bench::unitName(i * (kUnits / 400) + 1); };
    for (int i = 0; i < 400; ++i)
        text += "Weight " + unit(i) + " 0." + std::to_string(i % 100) + "5\r\n";
    text += "Weight ENERGY 0.25\r\nWeight ARM 0.2\r\nWeight LOWVTOL 0.1\r\n";
    const char* const sections[] = {"easy", "medium hard", "hard"};
    for (int s = 0; s < 3; ++s) {
        text += std::string("\r\nplan ") + sections[s] + "\r\n";
        for (int i = 0; i < 200; ++i)
            text += "Limit " + unit(i) + " " + std::to_string((i + s) % 20) + "\r\n";
    }
    return text;
}

// Best wall time of `work`, each run from the original store bytes.
template <class Work>
double bestFromStore(const bench::Collection& collection, const std::string& store, Work&& work) {
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        bench::writeRaw(collection.store, store);
        core::ProfileFile::forget(collection.store);
        best = std::min(best, bench::bestMs(1, work));
    }
    return best;
}

// A figure of the process's memory in KiB (Linux): "VmHWM" its peak since the last reset,
// "VmRSS" what it holds now; nullopt elsewhere.
std::optional<long> memoryKiB(std::string_view figure) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(figure) && line.size() > figure.size() && line[figure.size()] == ':') {
            return std::stol(line.substr(figure.size() + 1));
        }
    }
    return std::nullopt;
}

// Resets the peak to what the process holds now; false where the system does not allow it.
bool resetPeak() {
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const auto peak = memoryKiB("VmHWM");
    const auto now = memoryKiB("VmRSS");
    return peak && now && *peak <= *now + 256;
}

// Time and peak memory of `work` on a hostile text: the process's peak while it runs (the bench
// itself holds both texts, 8 MiB), or, where the peak cannot be reset, the process's peak so far.
template <class Work>
void measureHostile(const char* what, Work&& work) {
    const bool reset = resetPeak();
    const auto before = memoryKiB("VmRSS");
    const double ms = bench::bestMs(1, work);
    const auto peak = memoryKiB("VmHWM");
    if (!peak || !before) {
        std::printf("  %-44s %10.2f ms   peak memory n/a\n", what, ms);
    } else if (reset) {
        std::printf("  %-44s %10.2f ms   peak memory %7.1f MiB (%.1f MiB held before)\n", what, ms,
                    static_cast<double>(*peak) / 1024.0, static_cast<double>(*before) / 1024.0);
    } else {
        std::printf("  %-44s %10.2f ms   peak memory of the process so far %7.1f MiB (%.1f MiB before)\n",
                    what, ms, static_cast<double>(*peak) / 1024.0, static_cast<double>(*before) / 1024.0);
    }
}

void hostileTexts() {
    bench::Scratch scratch("ai-hostile");
    std::filesystem::create_directories(scratch.path() / "units");
    const core::AppFolder app(scratch.path());
    std::string damaged;
    while (damaged.size() + 2 <= profile::kLargestAiText)
        damaged += "x\n";
    std::string plans;
    while (plans.size() + 5 <= profile::kLargestAiText)
        plans += "plan\n";
    std::printf("hostile AI texts of 4 MiB\n");
    for (const auto& [name, bytes] :
         {std::pair{"damaged lines", &damaged}, std::pair{"plan lines", &plans}}) {
        const auto file = scratch.path() / "ai.txt";
        bench::writeRaw(file, *bytes);
        measureHostile((std::string("open dialog's plan, ") + name).c_str(), [&] {
            const auto plan = profile::planAiTextFile(app, file);
            if (!plan) std::printf("(plan failed)\n");
        });
        measureHostile((std::string("velmora-cli ai-open --dry-run, ") + name).c_str(), [&] {
            std::ostringstream out;
            std::ostringstream err;
            const std::vector<std::string> args{"--app-folder", scratch.path().string(), "ai-open",
                                                file.string(), "--dry-run"};
            if (velmora::app::runCli(args, scratch.path(), out, err) != 0) std::printf("(ai-open failed)\n");
        });
    }
}

}  // namespace

int main() {
    hostileTexts();  // first, while the process is small

    bench::Scratch scratch("ai-open");
    const auto collection = bench::generateCollection(scratch.path(), kUnits);
    const core::AppFolder app(collection.root);
    const auto file = scratch.path() / "ai.txt";
    const std::string text = aiText();
    bench::writeRaw(file, text);
    const std::string store = bench::readRaw(collection.store);
    std::printf("%d units, an AI text of %zu lines\n", kUnits,
                static_cast<std::size_t>(std::ranges::count(text, '\n')));

    auto everyFile = collection.unitFiles;
    everyFile.push_back(collection.store);
    (void)bench::bestMs(1, [&] { for (const auto& f : everyFile) (void)bench::readRaw(f); });  // warms the caches
    const double raw = bench::bestMs(5, [&] {
        std::size_t bytes = 0;
        for (const auto& f : everyFile) bytes += bench::readRaw(f).size();
        if (bytes == 0) std::printf("(nothing read)\n");
    });

    std::size_t changed = 0;
    const double open = bestFromStore(collection, store, [&] {
        const auto plan = profile::planAiTextFile(app, file);
        if (!plan || !profile::applyAiTextPlan(app, *plan)) std::printf("(open failed)\n");
        changed = plan ? plan->changeCount() : 0;
    });
    const double includeAll =
        bestFromStore(collection, store, [&] { (void)profile::setAllUnitsIncluded(app, true); });
    double undo = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        bench::writeRaw(collection.store, store);
        core::ProfileFile::forget(collection.store);
        profile::EditHistory history;
        history.record("Open AI Text", [&] {
            if (const auto plan = profile::planAiTextFile(app, file)) (void)profile::applyAiTextPlan(app, *plan);
        });
        undo = std::min(undo, bench::bestMs(1, [&] {
                            if (!history.undo()) std::printf("(undo failed)\n");
                        }));
    }

    // Saving into the text: the store as opening left it, with one unit in ten changed.
    bench::writeRaw(collection.store, store);
    core::ProfileFile::forget(collection.store);
    if (const auto plan = profile::planAiTextFile(app, file)) (void)profile::applyAiTextPlan(app, *plan);
    {
        core::ProfileBatch batch;
        for (int i = 1; i <= kUnits; i += 10)
            (void)profile::writeThrough(app, bench::unitName(i) + ";", "Weight", 7);
    }
    const std::string openedStore = bench::readRaw(collection.store);
    std::size_t linesChanged = 0;
    const double saveInto = bestFromStore(collection, openedStore, [&] {
        bench::writeRaw(file, text);
        std::filesystem::remove(std::filesystem::path(file).concat(".bak"));
        const auto merged = profile::mergeStoreIntoAiText(app, file);
        if (!merged || !profile::saveIntoAiText(app, *merged)) std::printf("(save into failed)\n");
        linesChanged = merged ? merged->merge.changedLines.size() : 0;
    });

    bench::report(("open AI text (" + std::to_string(changed) + " units change)").c_str(), open, raw);
    bench::report("include all units", includeAll, raw);
    bench::report("undo of the opened AI text", undo, raw);
    bench::report(("save into the AI text (" + std::to_string(linesChanged) + " lines)").c_str(), saveInto,
                  raw);
    std::printf("  %-44s %10.2f (goal: at most 2)\n", "open AI text / include all", open / includeAll);
    std::printf("  %-44s %10.2f (goal: at most 2)\n", "its undo / include all", undo / includeAll);
    std::printf("  %-44s %10.2f (goal: at most 2)\n", "save into / include all", saveInto / includeAll);
    return 0;
}
