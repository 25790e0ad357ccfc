// SPDX-License-Identifier: GPL-3.0-or-later
// Opening an AI text on a huge unit collection: a 1,000-line text (weights and limits of 500
// units) read, planned against 10,000 cached units and applied, next to "All Units" under
// Include on the same units; both read every unit file once and write the store once. Each
// run starts from the same store bytes, not yet parsed, so every run writes. The opening is also
// timed as the window runs it, one step of the undo history, and the undo of that step.
#include "BenchUtil.h"
#include "UnitCollection.h"
#include "core/ProfileFile.h"
#include "profile/AiTextReading.h"
#include "profile/EditHistory.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace bench = velmora::bench;
namespace core = velmora::core;
namespace profile = velmora::profile;

namespace {

constexpr int kUnits = 10000;
constexpr int kNamedUnits = 500;  // a Weight and a Limit line each
constexpr int kRepeats = 7;

// A community-like AI text: comments, a Weight and a Limit line per unit, then a plan section.
std::string aiText() {
    std::string text = "// generated AI text\r\n\r\n";
    for (int i = 0; i < kNamedUnits; ++i) {
        const int unit = i * (kUnits / kNamedUnits) + 1;
        text += "Weight " + bench::unitName(unit) + " 0." + std::to_string(i % 100) + "\r\n";
        text += "Limit " + bench::unitName(unit) + " " + std::to_string(i % 20) + "\r\n";
    }
    text += "\r\nplan easy\r\nWeight U1 1\r\n";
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

}  // namespace

int main() {
    bench::Scratch scratch("ai-open");
    const auto collection = bench::generateCollection(scratch.path(), kUnits);
    const core::AppFolder app(collection.root);
    const auto file = scratch.path() / "ai.txt";
    bench::writeRaw(file, aiText());
    const std::string store = bench::readRaw(collection.store);
    std::printf("%d units, an AI text of %d lines\n", kUnits, 2 * kNamedUnits + 5);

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
    bench::report(("open AI text (" + std::to_string(changed) + " units change)").c_str(), open, raw);
    bench::report("include all units", includeAll, raw);
    bench::report("undo of the opened AI text", undo, raw);
    std::printf("  %-44s %10.2f (goal: at most 2)\n", "open AI text / include all", open / includeAll);
    std::printf("  %-44s %10.2f (goal: at most 2)\n", "its undo / include all", undo / includeAll);
    return 0;
}
