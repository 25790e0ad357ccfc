// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/UnitProfile.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace velmora::profile {
namespace {

// Keeps the first failure in `first` and drops later ones, so a run of writes reports what went
// wrong first while the rest still run.
void keepFirst(std::optional<Error>& first, const Result<void>& result) {
    if (!result && !first) first = result.error();
}

// A unit key as a message shows it: the characters that break a line or end a text written out.
std::string printableKey(std::string_view unitKey) {
    // Each CR, LF or NUL becomes a backslash followed by a letter or digit, so a key holding them
    // shows on one line in the error.
    std::string shown;
    for (const char c : unitKey) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return shown;
}

// Steps 2 to 5 of the profile step: a unit with a key gets its three values, 0 written first
// for each one missing.
ProfileStep fillFromStore(const core::AppFolder& app, ProfileStep step) {
    // A unit without a storable key gets no profile: its values stay nullopt and nothing is
    // written.
    if (!isStorableUnitKey(step.unitKey)) return step;
    core::ProfileBatch batch;  // up to three missing keys: one write of the store
    core::ProfileFile aidat(app.path(core::kProfileStore));
    const std::array<std::pair<std::string_view, std::optional<int>*>, 3> keys = {
        {{kWeightKey, &step.weight}, {kLimitKey, &step.limit}, {kBuildMeKey, &step.buildMe}}};
    for (const auto& [key, slot] : keys) {
        // Only an empty value counts as missing; the 0 is stored as a 32-bit integer and then read
        // back, so the slot holds what the store now says, nullopt when that text is no whole
        // number.
        if (aidat.value(step.unitKey, key).empty()) {
            keepFirst(step.writeError, aidat.set(step.unitKey, key, std::int32_t{0}));
        }
        *slot = core::parseWholeNumber(aidat.value(step.unitKey, key));
    }
    keepFirst(step.writeError, batch.commit());
    return step;
}

// Two stored texts of one value that mean the same: the same text, or the same plain decimal.
bool sameStored(std::string_view a, std::string_view b) { return a == b || sameDecimal(a, b); }

// Stores `text` as the Weight or Limit (`key`) of `unitKey` for `difficulty`, or as the unit's
// own for every difficulty.
void storeValue(core::ProfileFile& store, std::string_view unitKey, std::string_view key,
                std::string_view text, std::optional<Difficulty> difficulty, std::optional<Error>& first) {
    // For every difficulty, the unit's own text is set and each non-empty per-difficulty key is
    // cleared, so no older override keeps hiding the new value.
    if (!difficulty) {
        keepFirst(first, store.set(unitKey, key, text));
        for (const Difficulty d : kDifficulties) {
            const std::string own = difficultyKey(key, d);
            if (!store.value(unitKey, own).empty()) keepFirst(first, store.set(unitKey, own, ""));
        }
        return;
    }
    const std::string own = difficultyKey(key, *difficulty);
    // A difficulty value equal to the unit's own (the same text or, per sameDecimal, the same
    // decimal) is kept as no override: the per-difficulty key is cleared rather than written, so
    // StoredValue::differs reports no difference.
    if (sameStored(store.value(unitKey, key), text)) {
        if (!store.value(unitKey, own).empty()) keepFirst(first, store.set(unitKey, own, ""));
        return;
    }
    keepFirst(first, store.set(unitKey, own, text));
}

// The stored key that `key` names, "" for none.
std::string_view storedKeyOf(std::string_view key) {
    // Matches without regard to case and returns the canonical spelling, so "weight" is stored as
    // kWeightKey; any other key gives an empty view.
    for (std::string_view known : {kWeightKey, kLimitKey, kBuildMeKey}) {
        if (core::equalsNoCase(key, known)) return known;
    }
    return {};
}

Result<void> checkUnitKey(std::string_view unitKey) {
    // An empty key is a usage error; a key the store cannot hold is a format error that carries
    // the escaped key.
    if (unitKey.empty()) return fail(ErrorKind::Usage, "the unit has no UnitName, so it has no profile");
    if (!isStorableUnitKey(unitKey)) {
        return fail(ErrorKind::Format,
                    "the unit's UnitName holds a \"]\", a line break or a NUL, or begins or ends with a "
                    "blank; UnitInfo.dat cannot hold it, so the unit has no profile",
                    {}, printableKey(unitKey));
    }
    return {};
}

Result<void> storeChecked(const core::AppFolder& app, std::string_view unitKey, std::string_view storedKey,
                          std::string_view text, std::optional<Difficulty> difficulty) {
    // Every set below and the commit make one write of the store; BuildMe has no per-difficulty
    // keys, so it is set directly, while Weight and Limit go through storeValue.
    core::ProfileBatch batch;
    core::ProfileFile aidat(app.path(core::kProfileStore));
    std::optional<Error> first;
    if (storedKey == kBuildMeKey) {
        keepFirst(first, aidat.set(unitKey, storedKey, text));
    } else {
        storeValue(aidat, unitKey, storedKey, text, difficulty, first);
    }
    keepFirst(first, batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

}  // namespace

// The key followed by the difficulty's name with its first letter in capitals: for "Weight" and a
// difficulty named "hard" the result is "WeightHard".
std::string difficultyKey(std::string_view key, Difficulty difficulty) {
    std::string name(key);
    const std::string_view word = difficultyName(difficulty);
    name += core::upper(word.substr(0, 1));
    name += word.substr(1);
    return name;
}

const std::string& StoredValue::at(std::optional<Difficulty> difficulty) const {
    // No difficulty gives the unit's own text; an empty per-difficulty text falls back to it, so
    // only a non-empty override counts.
    if (!difficulty) return own;
    const std::string& value = perDifficulty[static_cast<std::size_t>(*difficulty)];
    return value.empty() ? own : value;
}

bool StoredValue::differs() const {
    // Compares Easy with Medium and with Hard through at(), so a missing override equals the own
    // text; with own "10" and only Hard "20" stored, Hard differs and the result is true.
    const std::string& easy = at(Difficulty::Easy);
    return !sameStored(easy, at(Difficulty::Medium)) || !sameStored(easy, at(Difficulty::Hard));
}

StoredValue readStoredValue(const core::ProfileFile& store, std::string_view unitKey, std::string_view key) {
    StoredValue value;
    // Reads the own key and one difficultyKey per difficulty; absent keys give empty texts.
    value.own = store.value(unitKey, key);
    for (const Difficulty d : kDifficulties) {
        value.perDifficulty[static_cast<std::size_t>(d)] = store.value(unitKey, difficultyKey(key, d));
    }
    return value;
}

bool isStorableUnitKey(std::string_view unitKey) {
    // The store reads a section's name up to the first "]", within one line, without the
    // blanks around it; a NUL would end the name wherever the text is handed on as a C string.
    if (unitKey.empty() || unitKey.find_first_of(std::string_view("]\r\n\0", 4)) != std::string_view::npos) {
        return false;
    }
    // A key with blanks at either end is refused too, because the store would read it back without
    // them: " Arm" would come back as "Arm".
    return core::trimBlanks(unitKey).size() == unitKey.size();
}

ProfileStep profileStep(const core::AppFolder& app, const std::filesystem::path& fbiPath) {
    // Reads the description and UnitName from the unit file's UnitInfo section, then fills the
    // values from the store.
    const core::ProfileFile uinfo(fbiPath);
    ProfileStep step;
    step.description = uinfo.value(core::kUnitInfoSection, core::kDescriptionKey);
    step.unitKey = uinfo.value(core::kUnitInfoSection, core::kUnitNameKey);
    return fillFromStore(app, std::move(step));
}

ProfileStep profileStep(const core::AppFolder& app, const core::SelectedUnit& unit) {
    // Takes the key and description that the selection already read, without opening the unit
    // file.
    ProfileStep step;
    step.unitKey = unit.unitKey;
    step.description = unit.description;
    return fillFromStore(app, std::move(step));
}

Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key,
                          int value, std::optional<Difficulty> difficulty) {
    // The checks run in order (unit key, key name, value range, then BuildMe with a difficulty),
    // and nothing is written until all of them pass.
    if (auto checked = checkUnitKey(unitKey); !checked) return checked;
    const std::string_view storedKey = storedKeyOf(key);
    if (storedKey.empty()) {
        return fail(ErrorKind::Usage, "a unit profile holds only Weight, Limit and BuildMe", {},
                    std::string(key));
    }
    const bool isBox = storedKey == kBuildMeKey;
    // BuildMe accepts only 0 and 1; Weight and Limit accept 0 up to the int maximum, so they need
    // no upper check.
    if (value < 0 || (isBox && value > 1)) {
        return fail(ErrorKind::Usage,
                    isBox ? "BuildMe is 1 or 0"
                          : "a weight or limit is a whole number from 0 to " +
                                std::to_string(std::numeric_limits<int>::max()),
                    {}, std::string(storedKey));
    }
    if (isBox && difficulty) {
        return fail(ErrorKind::Usage, "BuildMe is the same in every difficulty", {}, std::string(storedKey));
    }
    return storeChecked(app, unitKey, storedKey, std::to_string(value), difficulty);
}

Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key,
                          std::string_view value, std::optional<Difficulty> difficulty) {
    if (auto checked = checkUnitKey(unitKey); !checked) return checked;
    const std::string_view storedKey = storedKeyOf(key);
    if (storedKey.empty() || storedKey == kBuildMeKey) {
        // For BuildMe or an unknown key, text that is not a plain whole number becomes -1, which
        // the int overload refuses with its own message ("2.0" counts as not whole because of its
        // point); an unknown key is refused there before its value is looked at.
        const auto number = isPlainDecimal(value) ? core::parseWholeNumber(value) : std::nullopt;
        const bool whole = number && value.find('.') == std::string_view::npos;
        return writeThrough(app, unitKey, key, whole ? *number : -1, difficulty);  // its checks and messages
    }
    // The game-default marker is stored as it stands, for any difficulty.
    if (value == kGameDefault) return storeChecked(app, unitKey, storedKey, kGameDefault, difficulty);
    const bool weight = storedKey == kWeightKey;
    const auto normal = normalDecimal(value);
    // normalDecimal must accept the text; a Limit must also have no decimal point once normalised,
    // while a Weight may keep one.
    if (!normal || (!weight && normal->find('.') != std::string::npos)) {
        return fail(ErrorKind::Usage,
                    weight ? "a weight is a number of tenths, 0 or more (2.5 for 0.25), or default"
                           : "a limit is a whole number, 0 or more, or default",
                    {}, std::string(value));
    }
    return storeChecked(app, unitKey, storedKey, *normal, difficulty);
}

Result<void> setAllUnitsIncluded(const core::AppFolder& app, bool included) {
    core::ProfileBatch batch;
    // Every unit that the refreshed index holds is set in one batch: BuildMe to a 16-bit 1 or 0,
    // and Weight and Limit to "0" for every difficulty, which clears their per-difficulty keys.
    const core::UnitIndex& files = core::UnitIndex::refreshed(app);
    core::ProfileFile store(app.path(core::kProfileStore));
    std::optional<Error> first;
    for (std::size_t i = 0; i < files.count(); ++i) {
        const std::string unitKey(files.unit(i).unitKey);
        if (!isStorableUnitKey(unitKey)) continue;  // no unit key the store can hold, no profile
        keepFirst(first, store.set(unitKey, kBuildMeKey, static_cast<std::int16_t>(included ? 1 : 0)));
        storeValue(store, unitKey, kWeightKey, "0", std::nullopt, first);
        storeValue(store, unitKey, kLimitKey, "0", std::nullopt, first);
    }
    keepFirst(first, batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

std::vector<BoxChange> boxChanges(BoxCommand command, std::span<const CellBox> cells) {
    // Include commands set 1 and the others set 0; only ExcludeFace also reaches disabled cells. A
    // change is made only where a cell differs: with IncludeCurrent and enabled cells holding 1
    // and 0, the result is the single change {1, 1}.
    const bool press = command == BoxCommand::IncludeFace || command == BoxCommand::IncludeCurrent;
    const bool disabledToo = command == BoxCommand::ExcludeFace;
    const int wanted = press ? 1 : 0;
    std::vector<BoxChange> changes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].enabled && !disabledToo) continue;
        if (cells[i].value != wanted) changes.push_back(BoxChange{i, wanted});
    }
    return changes;
}

std::string formatInfoText(int weight, int limit, std::string_view unitKey, char decimalSeparator) {
    return formatInfoText({}, weight, {}, limit, unitKey, decimalSeparator);
}

namespace {

// A stored value as its cell shows it: "default" for no line, a stored weight with decimals
// exactly (2.5 tenths as 0.25), anything else as its slider shows it.
std::string shownStoredValue(AiKeyword keyword, std::string_view stored, int slider, char decimalSeparator) {
    // The cell is narrow: its tool tip says what "default" means.
    if (stored == kGameDefault) return "default";
    // A limit always shows its slider as a whole number, whatever the stored text.
    if (keyword == AiKeyword::Limit) return std::to_string(slider);
    // A stored weight holding a decimal point is shown exactly through weightOfTenths (2.5 as
    // 0.25); otherwise the slider is read as tenths, so 25 gives 2.5.
    std::string shown = stored.find('.') != std::string_view::npos && isPlainDecimal(stored)
                            ? weightOfTenths(stored)
                            : core::formatGeneral(static_cast<double>(slider) * 0.1);
    // The point is replaced by the caller's separator, for example "2,5" for ','.
    std::ranges::replace(shown, '.', decimalSeparator);
    return shown;
}

}  // namespace

std::string formatInfoText(std::string_view storedWeight, int weight, std::string_view storedLimit, int limit,
                           std::string_view unitKey, char decimalSeparator) {
    // Lines are joined with CR LF; the text starts with a line break and ends with the unit key's
    // bare value, which is empty when bareValue gives none.
    std::string text = "\r\nWeight: ";
    text += shownStoredValue(AiKeyword::Weight, storedWeight, weight, decimalSeparator);
    text += "\r\nLimit: ";
    text += shownStoredValue(AiKeyword::Limit, storedLimit, limit, decimalSeparator);
    text += "\r\n";
    text += core::bareValue(unitKey).value_or(std::string());
    return text;
}

namespace {

// A value taken as a cell shows it: the value, with "*" where a line for a whole category decides
// it and "!" where that line overrules the unit's own; "default" (alone) or "-" (among others) for
// none.
std::string takenText(const AiDecision& decision, bool alone) {
    // `alone` is true when one value fills the cell; in the list of per-difficulty values a
    // missing value shrinks to "-".
    if (decision.source == AiSource::Default) return alone ? "default" : "-";
    if (decision.source == AiSource::Own) return decision.value;
    return decision.value + (decision.overruledLine != 0 ? '!' : '*');
}

std::string lineWords(std::span<const std::string_view> lines, std::size_t line) {
    // Line numbers are 1-based; 0 or any number past the list gives empty words, and the words are
    // trimmed of blanks.
    return line >= 1 && line <= lines.size() ? std::string(core::trimBlanks(lines[line - 1])) : std::string();
}

}  // namespace

std::string formatTakenInfoText(const AiUnitDecisions& taken, std::optional<Difficulty> difficulty,
                                std::string_view unitKey) {
    std::string values;
    std::vector<std::string_view> words;  // of the lines for whole categories that decide a value shown
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        values += "\r\n";
        values += keywordOf(keyword);
        values += ": ";
        // The difficulties agree when the same kind of line gives the same value; the mark of a
        // line that overrules the unit's own in one of them stands for all.
        const AiDecision* shown = &taken.at(keyword, Difficulty::Easy);
        bool agree = true;
        for (const Difficulty d : kDifficulties) {
            const AiDecision& decision = taken.at(keyword, d);
            agree = agree && sameTaken(decision, *shown) && decision.source == shown->source &&
                    decision.word == shown->word;
            if (decision.overruledLine != 0) shown = &decision;
        }
        // The category words come from the chosen difficulty only, or else from all of them, each
        // word once in the order first met.
        for (const Difficulty d : kDifficulties) {
            const AiDecision& decision = taken.at(keyword, d);
            if ((difficulty && d != *difficulty) || decision.word.empty()) continue;
            if (std::ranges::find(words, decision.word) == words.end()) words.push_back(decision.word);
        }
        // One value is shown for a chosen difficulty or when all difficulties agree; otherwise one
        // value per difficulty in kDifficulties order, joined by " / ", for example "10 / - /
        // 20*".
        if (difficulty || agree) {
            values += takenText(difficulty ? taken.at(keyword, *difficulty) : *shown, true);
            continue;
        }
        for (const Difficulty d : kDifficulties)
            values += (d == Difficulty::Easy ? "" : " / ") + takenText(taken.at(keyword, d), false);
    }
    std::string text;
    // The "from ..." prefix comes first and is left out when no category line decides a value
    // shown.
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "from " : ", ") + std::string(words[i]);
    text += values;
    text += "\r\n";
    text += core::bareValue(unitKey).value_or(std::string());
    return text;
}

std::vector<std::string> takenSources(const AiUnitDecisions& taken, std::span<const std::string_view> lines) {
    std::vector<std::string> sources;
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        // `done` marks the difficulties already reported, and each pass gathers every difficulty
        // whose decision compares equal, so each group gives one text: with Easy and Medium equal
        // and Hard different, Weight gives two texts.
        DifficultySet done = 0;
        for (const Difficulty d : kDifficulties) {
            if ((done & bitOf(d)) != 0) continue;
            const AiDecision& decision = taken.at(keyword, d);
            DifficultySet same = 0;
            for (const Difficulty other : kDifficulties) {
                if (taken.at(keyword, other) == decision) same |= bitOf(other);
            }
            done |= same;
            std::string text = std::string(keywordOf(keyword)) + " in " + difficultiesText(same) + ": ";
            switch (decision.source) {
                case AiSource::Default:
                    text += "the game's own default (no line names the unit or its categories)";
                    break;
                case AiSource::Own:
                    text += decision.value + " from its own line " + std::to_string(decision.line);
                    break;
                case AiSource::Category:
                    text += decision.value + " from line " + std::to_string(decision.line) + " (" +
                            lineWords(lines, decision.line) + "), a line for the whole category " +
                            decision.word;
                    // An overruled own line is given with its number and words as the reason for
                    // the "!" mark; otherwise the text ends with the "*" mark.
                    if (decision.overruledLine != 0) {
                        text += "; it comes before the unit's own line " +
                                std::to_string(decision.overruledLine) + " (" +
                                lineWords(lines, decision.overruledLine) +
                                "), which the game never reads (!)";
                    } else {
                        text += " (*)";
                    }
                    break;
            }
            sources.push_back(std::move(text));
        }
    }
    return sources;
}

}  // namespace velmora::profile
