// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for reading and writing AI texts. Whatever the bytes:
// - the scanner's lines cover the text exactly, in order; a Weight or Limit line's name and value
//   are words of it and its value is a plain decimal;
// - writing the values the text gives its units back into it changes no byte;
// - after writing any values into it, the text gives every unit exactly those values, per
//   keyword and difficulty, and the lines it kept are the old lines;
// - what the game takes (decideAiText) agrees with the units' own lines, and is the same from the
//   text saved into without a change.
//
// Input: the text's bytes.
#include "core/Text.h"
#include "profile/AiTextFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace core = velmora::core;
namespace profile = velmora::profile;

void check(bool holds) {
    if (!holds) std::abort();
}

profile::AiTextNames names() {
    profile::AiTextNames cache;
    const std::vector<std::string_view> arm{"ARM", "LEVEL1", "ENERGY"};
    const std::vector<std::string_view> core{"CORE", "KBOT", "LEVEL1"};
    cache.addUnit("A", arm);
    cache.addUnit("armcom", arm);
    cache.addUnit("CORAK", core);
    cache.addUnit("B", core);
    return cache;
}

// Every unit gets `weights` and `limits` per difficulty.
std::vector<std::optional<profile::AiUnitValues>> everyUnit(std::size_t units,
                                                            const char* const (&weights)[3],
                                                            const char* const (&limits)[3]) {
    profile::AiUnitValues values;
    for (const profile::Difficulty d : profile::kDifficulties) {
        values.at(profile::AiKeyword::Weight, d) = weights[static_cast<std::size_t>(d)];
        values.at(profile::AiKeyword::Limit, d) = limits[static_cast<std::size_t>(d)];
    }
    return std::vector<std::optional<profile::AiUnitValues>>(units, values);
}

void checkWritten(std::string_view text, const profile::AiTextNames& cache,
                  const std::vector<std::optional<profile::AiUnitValues>>& wanted) {
    const profile::AiTextMerge merge = profile::mergeIntoAiText(text, cache, wanted);
    const profile::AiTextMeaning meaning = profile::readAiTextMeaning(merge.text, cache);
    for (std::size_t unit = 0; unit < cache.unitCount(); ++unit) {
        for (const profile::AiKeyword keyword : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
            for (const profile::Difficulty d : profile::kDifficulties) {
                const profile::AiLineValue& given = meaning.units[unit].at(keyword, d);
                check(given.line != 0 && profile::sameDecimal(given.value, *wanted[unit]->at(keyword, d)));
            }
        }
    }
    // Lines are only added, changed in their value or taken out: the old text has no more lines
    // than the new one has kept ones.
    std::size_t oldLines = 0;
    profile::scanAiText(text, [&](const profile::AiTextLine&) { ++oldLines; });
    std::size_t newLines = 0;
    profile::scanAiText(merge.text, [&](const profile::AiTextLine&) { ++newLines; });
    check(newLines + merge.removedLines.size() >= oldLines);
    for (const std::size_t line : merge.changedLines)
        check(line >= 1 && line <= newLines);
}

// What the game takes agrees with the units' own lines: an own line decides unless a blanket line
// comes before it, which then names it as overruled; the default only where no line names the unit.
void checkTaken(std::string_view text, const profile::AiTextNames& cache,
                const profile::AiTextMeaning& meaning) {
    const auto decisions = profile::decideAiText(text, cache);
    check(decisions.size() == cache.unitCount());
    for (std::size_t unit = 0; unit < cache.unitCount(); ++unit) {
        for (const profile::AiKeyword keyword : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
            for (const profile::Difficulty d : profile::kDifficulties) {
                const profile::AiLineValue& own = meaning.units[unit].at(keyword, d);
                const profile::AiDecision& taken = decisions[unit].at(keyword, d);
                switch (taken.source) {
                    case profile::AiSource::Default:
                        check(own.line == 0 && taken.line == 0);
                        break;
                    case profile::AiSource::Own:
                        check(taken.line == own.line && taken.value == own.value && taken.overruledLine == 0);
                        break;
                    case profile::AiSource::Category:
                        check(taken.overruledLine == own.line && (own.line == 0 || taken.line < own.line));
                        check(profile::isPlainDecimal(taken.value) && !taken.word.empty());
                        break;
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t expectedBegin = 0;
    std::size_t expectedNumber = 1;
    profile::scanAiText(text, [&](const profile::AiTextLine& line) {
        check(line.number == expectedNumber++ && line.begin == expectedBegin && line.end > line.begin);
        check(line.text == text.substr(line.begin, line.text.size()));
        expectedBegin = line.end;
        if (line.kind == profile::AiLineKind::Weight || line.kind == profile::AiLineKind::Limit) {
            check(line.text.find(line.name) != std::string_view::npos && profile::isPlainDecimal(line.value));
        }
        if (line.kind == profile::AiLineKind::Damaged) check(!line.problem.empty());
    });
    check(expectedBegin == text.size());

    const profile::AiTextNames cache = names();
    const profile::AiTextMeaning meaning = profile::readAiTextMeaning(text, cache);
    std::vector<std::optional<profile::AiUnitValues>> given(cache.unitCount());
    for (std::size_t unit = 0; unit < cache.unitCount(); ++unit) {
        given[unit].emplace();
        for (const profile::AiKeyword keyword : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
            for (const profile::Difficulty d : profile::kDifficulties) {
                const profile::AiLineValue& value = meaning.units[unit].at(keyword, d);
                if (value.line != 0) given[unit]->at(keyword, d) = value.value;
            }
        }
    }
    for (const auto& notes : meaning.notes)
        check(notes.notes.size() <= profile::kNotesPerKind);
    const profile::AiTextMerge same = profile::mergeIntoAiText(text, cache, given);
    check(same.text == text && !same.changed());
    checkTaken(text, cache, meaning);
    // What the game takes from the text saved into without a change is what it took before.
    check(std::ranges::equal(profile::decideAiText(same.text, cache), profile::decideAiText(text, cache), {},
                             &profile::AiUnitDecisions::values, &profile::AiUnitDecisions::values));

    // The text's own lines for whole categories, set as the player's, change nothing either; and the
    // game takes from a text saved into with values set for them what they were set to.
    const std::vector<profile::AiBlanketValues> blankets = profile::blanketLinesOf(text, cache);
    check(profile::mergeIntoAiText(text, cache, given, blankets).text == text);
    std::vector<profile::AiBlanketValues> changed = blankets;
    for (profile::AiBlanketValues& blanket : changed) {
        blanket.at(profile::AiKeyword::Weight, profile::Difficulty::Easy) = "0.5";
        blanket.at(profile::AiKeyword::Limit, profile::Difficulty::Hard) = std::string();
    }
    const std::vector<std::optional<profile::AiUnitValues>> noUnits(cache.unitCount());
    const std::string merged = profile::mergeIntoAiText(text, cache, noUnits, changed).text;
    for (const profile::AiBlanketValues& blanket : profile::blanketLinesOf(merged, cache)) {
        const auto set = std::ranges::find_if(changed, [&](const profile::AiBlanketValues& c) {
            return core::equalsNoCase(c.word, blanket.word);
        });
        if (set == changed.end()) continue;
        check(
            profile::sameDecimal(*blanket.at(profile::AiKeyword::Weight, profile::Difficulty::Easy), "0.5"));
        check(blanket.at(profile::AiKeyword::Limit, profile::Difficulty::Hard) == "");
    }

    checkWritten(text, cache, everyUnit(cache.unitCount(), {"1", "1", "1"}, {"2", "2", "2"}));
    checkWritten(text, cache, everyUnit(cache.unitCount(), {"0.1", "0.25", "3"}, {"4", "4", "5"}));
    return 0;
}
