// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiTextReading.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "profile/CategoryLines.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace velmora::profile {
namespace {

// The stored text of a value a line gives; "default" for no line.
std::string storedText(AiKeyword keyword, const AiLineValue& value) {
    if (value.line == 0) return std::string(kGameDefault);
    // A weight goes through tenthsOfWeight and a limit through normalDecimal, so the result is in
    // the same form storedNow reads from the store and can be compared with it in changes().
    const auto stored =
        keyword == AiKeyword::Weight ? tenthsOfWeight(value.value) : normalDecimal(value.value);
    return stored.value_or(value.value);  // the reading lets only plain decimals through
}

// The store's form of what the text gives one keyword: the value every difficulty has, or the
// one two share (medium's when all differ) with the others beside it.
StoredValue storedValueOf(AiKeyword keyword, const AiUnitLines& lines) {
    // Indexed by the Difficulty cast to size_t, so the binding below relies on kDifficulties
    // holding easy, medium, hard as indices 0, 1, 2.
    std::array<std::string, kDifficultyCount> texts;
    for (const Difficulty d : kDifficulties)
        texts[static_cast<std::size_t>(d)] = storedText(keyword, lines.at(keyword, d));
    const auto& [easy, medium, hard] = texts;
    StoredValue value;
    // Example: easy "5", medium "5", hard "7" gives own "5" and hard "7"; easy "1", medium "2",
    // hard "1" gives own "1" and medium "2"; "1", "2", "3" gives medium's "2" as own, with easy
    // "1" and hard "3" beside it.
    value.own = easy == medium || easy == hard ? easy : medium;
    for (std::size_t d = 0; d < kDifficultyCount; ++d) {
        // A difficulty that equals own keeps an empty perDifficulty entry, so when all three agree
        // no difficulty value is set at all.
        if (texts[d] != value.own) value.perDifficulty[d] = texts[d];
    }
    return value;
}

// The first line the text gives the unit, for its place in the list.
std::size_t firstLine(const AiUnitLines& lines) {
    // A unit with no numbered line keeps this maximum and sorts after every unit that has one.
    std::size_t first = std::numeric_limits<std::size_t>::max();
    for (const auto& keyword : lines.values) {
        for (const AiLineValue& value : keyword) {
            if (value.line != 0) first = std::min(first, value.line);
        }
    }
    return first;
}

// Only the first failure is kept; later writes still run and their errors are dropped.
void keepFirst(std::optional<Error>& first, const Result<void>& written) {
    if (!written && !first) first = written.error();
}

// Stores `after` of one Weight or Limit where it differs from `before`.
void storeValue(core::ProfileFile& store, const std::string& unitKey, std::string_view key,
                const StoredValue& before, const StoredValue& after, std::optional<Error>& first) {
    // Each key is written only when its text differs from what was stored, so an unchanged value
    // costs no write.
    if (after.own != before.own) keepFirst(first, store.set(unitKey, key, after.own));
    for (const Difficulty d : kDifficulties) {
        const auto i = static_cast<std::size_t>(d);
        // An empty new entry against a non-empty old one writes an empty text, replacing the
        // difficulty value stored before.
        if (after.perDifficulty[i] != before.perDifficulty[i]) {
            keepFirst(first, store.set(unitKey, difficultyKey(key, d), after.perDifficulty[i]));
        }
    }
}

}  // namespace

bool AiUnitChange::changes() const {
    // The lines member is not compared; only the stored forms of Weight, Limit and BuildMe decide.
    return oldWeight != weight || oldLimit != limit || oldBuildMe != buildMe;
}

std::size_t AiTextPlan::changeCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(units, &AiUnitChange::changes));
}

namespace {

// A change of `unitKey` that starts from what the store holds now.
AiUnitChange storedNow(const core::ProfileFile& store, const std::string& unitKey) {
    // Weight and limit stay empty here and buildMe keeps its default "1"; the caller fills in the
    // new values.
    AiUnitChange change;
    change.unitKey = unitKey;
    change.oldWeight = readStoredValue(store, unitKey, kWeightKey);
    change.oldLimit = readStoredValue(store, unitKey, kLimitKey);
    change.oldBuildMe = store.value(unitKey, kBuildMeKey);
    return change;
}

// What a new store holds in place of `stored`: 0, or nothing where nothing is stored.
StoredValue freshValue(const StoredValue& stored) {
    // The empty perDifficulty means any difficulty value stored before is replaced by an empty
    // text on apply.
    return {stored.own.empty() ? std::string() : std::string("0"), {}};
}

}  // namespace

AiTextPlan planAiText(const core::AppFolder& app, std::string_view text, AiOpenMode mode) {
    const AiTextUnits units = aiTextUnits(listAiTextUnitFiles(app));
    AiTextMeaning meaning = readAiTextMeaning(text, units.names);
    AiTextPlan plan;
    plan.notes = std::move(meaning.notes);
    plan.planLines = meaning.planLines;
    plan.categoryLines = blanketLinesOf(text, units.names);
    // Read by applyAiTextPlan as storeCategoryLines' othersToo, so only StartFrom forgets the
    // other words.
    plan.otherCategoryLinesForgotten = mode == AiOpenMode::StartFrom;

    // Indices rather than copies, so meaning.units and units.unitKeys stay aligned by the same
    // index.
    std::vector<std::size_t> named;
    for (std::size_t unit = 0; unit < meaning.units.size(); ++unit) {
        if (meaning.units[unit].named()) named.push_back(unit);
    }
    // The stable sort keeps the order of meaning.units among units whose first line ties;
    // firstLine is recomputed at each comparison.
    std::ranges::stable_sort(named, {}, [&](std::size_t unit) { return firstLine(meaning.units[unit]); });

    // Only read here; the plan writes nothing until applyAiTextPlan.
    const core::ProfileFile store(app.path(core::kProfileStore));
    for (const std::size_t unit : named) {
        const AiUnitLines& lines = meaning.units[unit];
        const StoredValue weight = storedValueOf(AiKeyword::Weight, lines);
        const StoredValue limit = storedValueOf(AiKeyword::Limit, lines);
        // Every unit key of one unit gets copies of the same weight, limit and lines, and buildMe
        // stays "1".
        for (const std::string& unitKey : units.unitKeys[unit]) {
            AiUnitChange change = storedNow(store, unitKey);
            change.weight = weight;
            change.limit = limit;
            change.lines = lines;
            plan.units.push_back(std::move(change));
        }
    }
    // In Merge mode the units the text does not name get no entry at all, so applying leaves them
    // untouched.
    if (mode == AiOpenMode::Merge) return plan;
    for (std::size_t unit = 0; unit < meaning.units.size(); ++unit) {
        if (meaning.units[unit].named()) continue;
        for (const std::string& unitKey : units.unitKeys[unit]) {
            AiUnitChange change = storedNow(store, unitKey);
            change.weight = freshValue(change.oldWeight);
            change.limit = freshValue(change.oldLimit);
            // As with freshValue, a unit with nothing stored for BuildMe keeps an empty text
            // instead of getting "0".
            change.buildMe = change.oldBuildMe.empty() ? std::string() : std::string("0");
            plan.units.push_back(std::move(change));
        }
    }
    return plan;
}

Result<AiTextPlan> planAiTextFile(const core::AppFolder& app, const std::filesystem::path& file,
                                  AiOpenMode mode) {
    // A read failure is passed on as it is, and no plan is made.
    auto read = readAiTextFile(file);
    if (!read) return fail(std::move(read.error()));
    return planAiText(app, read->text(), mode);
}

Result<void> applyAiTextPlan(const core::AppFolder& app, const AiTextPlan& plan) {
    // The sets made through `store` below are held by this batch until commit.
    core::ProfileBatch batch;
    core::ProfileFile store(app.path(core::kProfileStore));
    std::optional<Error> first;
    for (const AiUnitChange& change : plan.units) {
        // A unit whose values all match the store is skipped, so it causes no write.
        if (!change.changes()) continue;
        storeValue(store, change.unitKey, kWeightKey, change.oldWeight, change.weight, first);
        storeValue(store, change.unitKey, kLimitKey, change.oldLimit, change.limit, first);
        if (change.oldBuildMe != change.buildMe)
            keepFirst(first, store.set(change.unitKey, kBuildMeKey, change.buildMe));
    }
    // Category lines go into the same store after the unit values, so a single commit carries
    // both.
    keepFirst(first, storeCategoryLines(store, plan.categoryLines, plan.otherCategoryLinesForgotten));
    // Commit runs even after an earlier failure; its own error is kept only when none came before.
    keepFirst(first, batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

std::vector<AiTextNote> notesOf(const AiTextPlan& plan) {
    // A fresh AiTextMeaning holds the plan's notes only to get allNotes' order of kinds.
    AiTextMeaning meaning;
    meaning.notes = plan.notes;
    return meaning.allNotes();
}

}  // namespace velmora::profile
