// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/CategoryLines.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::profile {
namespace {

// Duplicates are dropped by exact spelling while the first-set order is kept; a word differing
// only in case is kept twice.
std::vector<std::string> storedWords(const core::ProfileFile& store) {
    std::vector<std::string> words;
    for (const std::string& word : categoryWords(store.value(kCategoryLinesSection, kCategoryWordsKey))) {
        if (std::ranges::find(words, word) == words.end()) words.push_back(word);
    }
    return words;
}

// Example: "ENERGY" and Weight give "ENERGY Weight", the key that difficultyKey then extends per
// difficulty.
std::string keyOf(std::string_view word, AiKeyword keyword) {
    std::string key(word);
    key += ' ';
    key += keywordOf(keyword);
    return key;
}

// Blanks and characters below them are refused, since the word list at 324 is joined by blanks and
// a word with a blank would split into two.
bool storableWord(std::string_view word) {
    return !word.empty() && std::ranges::none_of(word, [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '=' || c == '[' || c == ']' || c == ';';
    });
}

// A value as the store keeps it: a weight in tenths, a limit as written, "default" for no line.
std::string storedText(AiKeyword keyword, const std::string& value) {
    // An empty value is a line that gives no value, stored as "default"; a value that fails
    // conversion is kept as written.
    if (value.empty()) return std::string(kGameDefault);
    if (keyword == AiKeyword::Weight) return tenthsOfWeight(value).value_or(value);
    return normalDecimal(value).value_or(value);
}

void keepFirst(std::optional<Error>& first, const Result<void>& result) {
    if (!result && !first) first = result.error();
}

// Sets every key of `word` and `keyword` so that each difficulty holds `values` (nullopt: nothing).
void storeWord(core::ProfileFile& store, std::string_view word, AiKeyword keyword,
               const std::array<std::optional<std::string>, kDifficultyCount>& values,
               std::optional<Error>& first) {
    const std::string key = keyOf(word, keyword);
    const auto& easy = values[0];
    // Three nullopt values also count as the same, so storeWord with {} empties every key of the
    // word, which is how other words are forgotten at 397.
    const bool same = std::ranges::all_of(values, [&](const auto& value) { return value == easy; });
    // A key is written only when its text changes, so storing what is already there makes no
    // write.
    const auto set = [&](const std::string& name, const std::string& text) {
        if (store.value(kCategoryLinesSection, name) != text)
            keepFirst(first, store.set(kCategoryLinesSection, name, text));
    };
    set(key, same && easy ? storedText(keyword, *easy) : std::string());
    // When the values differ, the every-difficulty key is emptied and each difficulty gets its own
    // value; for example {"0.5", nullopt, "0.5"} leaves the key and Medium empty and gives Easy
    // and Hard the tenths of 0.5.
    for (const Difficulty d : kDifficulties) {
        const auto& value = values[static_cast<std::size_t>(d)];
        set(difficultyKey(key, d), same || !value ? std::string() : storedText(keyword, *value));
    }
}

// The list is rewritten only when its joined text differs from the stored one.
void storeWordList(core::ProfileFile& store, const std::vector<std::string>& words,
                   std::optional<Error>& first) {
    const std::string list = core::joinWords(std::vector<std::string_view>(words.begin(), words.end()));
    if (store.value(kCategoryLinesSection, kCategoryWordsKey) != list)
        keepFirst(first, store.set(kCategoryLinesSection, kCategoryWordsKey, list));
}

}  // namespace

std::vector<AiBlanketValues> storedCategoryLines(const core::ProfileFile& store) {
    std::vector<AiBlanketValues> lines;
    for (const std::string& word : storedWords(store)) {
        AiBlanketValues line{word, {}};
        bool any = false;
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            // Each of the two keywords is read the way a unit's values are, per difficulty from
            // the category section.
            const StoredValue stored = readStoredValue(store, kCategoryLinesSection, keyOf(word, keyword));
            for (const Difficulty d : kDifficulties) {
                const std::string& text = stored.at(d);
                // An empty text means nothing is set for that difficulty, so the value stays
                // nullopt and the AI text's own line is left alone.
                if (text.empty()) continue;
                any = true;
                // A stored "default" becomes "", an AI text's "no line", while other weights are
                // turned back from tenths into the text's form.
                if (text == kGameDefault) {
                    line.at(keyword, d) = std::string();
                } else {
                    line.at(keyword, d) = keyword == AiKeyword::Weight ? weightOfTenths(text) : text;
                }
            }
        }
        // A word on the list with nothing stored for either keyword is left out.
        if (any) lines.push_back(std::move(line));
    }
    return lines;
}

Result<void> setCategoryLine(const core::AppFolder& app, std::string_view word, AiKeyword keyword,
                             std::string_view value, std::optional<Difficulty> difficulty) {
    // The word is checked before anything is read or written, so a refused word leaves the store
    // as it was.
    if (!storableWord(word)) {
        return fail(ErrorKind::Usage, "a category word is one word without \"=\", \"[\", \"]\" or \";\"", {},
                    std::string(word));
    }
    std::string text;
    // "default" leaves `text` empty, which the stored form turns back into "default".
    if (value != kGameDefault) {
        const bool whole = keyword == AiKeyword::Limit;
        // A limit must hold no point, so "2.0" is refused even though it is a plain decimal.
        if (!isPlainDecimal(value) || (whole && value.find('.') != std::string_view::npos)) {
            return fail(ErrorKind::Usage,
                        whole ? "a limit is a whole number (2) or default"
                              : "a weight is a decimal number (0.25) or default",
                        {}, std::string(value));
        }
        // The dereference relies on isPlainDecimal having passed above.
        text = *normalDecimal(value);
    }
    core::ProfileBatch batch;
    core::ProfileFile store(app.path(core::kProfileStore));
    // Stored words are capitals, so the search by exact word matches any case the caller gives.
    const std::string name = core::upper(word);
    std::vector<AiBlanketValues> lines = storedCategoryLines(store);
    auto line = std::ranges::find(lines, name, &AiBlanketValues::word);
    // A new word is appended, and therefore also goes to the end of the word list.
    if (line == lines.end()) line = lines.insert(lines.end(), AiBlanketValues{name, {}});
    for (const Difficulty d : kDifficulties) {
        // With no difficulty given, all three take the value; otherwise the other difficulties
        // keep what was stored.
        if (!difficulty || d == *difficulty) line->at(keyword, d) = text;
    }
    std::optional<Error> first;
    // Only this line is passed, with othersToo false, so other words stay; its other keyword, read
    // from the store, is written back as it was.
    keepFirst(first, storeCategoryLines(store, {*line}, false));
    keepFirst(first, batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

Result<void> storeCategoryLines(core::ProfileFile& store, const std::vector<AiBlanketValues>& lines,
                                bool othersToo) {
    std::optional<Error> first;
    std::vector<std::string> words = storedWords(store);
    // With othersToo, stored words not among `lines` (in any case) have every key emptied, and the
    // list is rebuilt from `lines` alone.
    if (othersToo) {
        for (const std::string& word : words) {
            const bool kept = std::ranges::any_of(
                lines, [&](const AiBlanketValues& line) { return core::equalsNoCase(line.word, word); });
            if (kept) continue;
            for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit})
                storeWord(store, word, keyword, {}, first);
        }
        words.clear();
    }
    for (const AiBlanketValues& line : lines) {
        // An unstorable word is skipped without an error.
        if (!storableWord(line.word)) continue;
        const std::string word = core::upper(line.word);
        // A word already listed keeps its place; a new one is appended.
        if (std::ranges::find(words, word) == words.end()) words.push_back(word);
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit})
            storeWord(store, word, keyword, line.values[static_cast<std::size_t>(keyword)], first);
    }
    storeWordList(store, words, first);
    if (first) return fail(std::move(*first));
    return {};
}

std::vector<std::string> aiCategoryWords(const core::UnitIndex& units, std::string_view side) {
    std::vector<std::string> sides;
    std::vector<std::string> words;
    std::unordered_set<std::string> seen;
    // `seen` is shared by sides and words, so a word that is also a side appears only among the
    // sides, and ALL, seeded below, never appears twice.
    const auto add = [&](std::vector<std::string>& list, std::string_view word) {
        std::string name = core::upper(word);
        if (!name.empty() && seen.insert(name).second) list.push_back(std::move(name));
    };
    seen.insert(std::string(kEveryUnit));
    std::vector<std::string> categories;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const core::IndexedUnit unit = units.unit(i);
        // Oversized units and files that are not unit definitions add no words.
        if (unit.oversized || !core::isUnitDefinitionName(unit.fileName)) continue;
        const std::string unitSide = core::bareValue(unit.side).value_or(std::string());
        if (!side.empty() && !core::equalsNoCase(unitSide, side)) continue;
        // A unit without a side adds nothing here, since `add` drops empty names.
        add(sides, unitSide);
        for (const std::string& word : categoryWords(unit.categoryWords))
            add(words, word);
    }
    // Sides and words are sorted apart, so the result is ALL, then the sides, then the category
    // words.
    std::ranges::sort(sides);
    std::ranges::sort(words);
    std::vector<std::string> all{std::string(kEveryUnit)};
    all.insert(all.end(), sides.begin(), sides.end());
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

bool isAiCategoryWord(const core::UnitIndex& units, std::string_view word) {
    // The whole word list is rebuilt at each call.
    return std::ranges::any_of(aiCategoryWords(units, ""),
                               [&](const std::string& known) { return core::equalsNoCase(known, word); });
}

std::vector<core::SelectedUnit> unitsReachedBy(const core::UnitIndex& units,
                                               std::vector<core::SelectedUnit> selection,
                                               std::string_view word) {
    // ALL keeps the whole selection in its order.
    if (core::equalsNoCase(word, kEveryUnit)) return selection;
    std::unordered_set<std::string> reached;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const core::IndexedUnit unit = units.unit(i);
        // A unit is reached when its side or any of its category words matches, in any case;
        // unlike aiCategoryWords, oversized units are not skipped here.
        bool carries = core::equalsNoCase(core::bareValue(unit.side).value_or(std::string()), word);
        for (const std::string& own : categoryWords(unit.categoryWords))
            carries = carries || core::equalsNoCase(own, word);
        if (carries) reached.insert(std::string(unit.fileName));
    }
    // The selection is filtered by file name and keeps its order.
    std::erase_if(selection,
                  [&](const core::SelectedUnit& unit) { return !reached.contains(unit.fileName); });
    return selection;
}

}  // namespace velmora::profile
