// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Catalogue.h"
#include "profile/AiTextFormat.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The unit profile store, UnitInfo.dat: per unit key, whether the unit is included in the AI
// text (BuildMe), its weight in tenths and its limit.
//
// A weight is decimal text in tenths, kept as an AI text gave it ("2.5" for 0.25); the grid's
// slider writes whole tenths. A Weight or Limit of "default" stands for no line in the AI text:
// the game's own default. (The profile step writes 0 only where a key is missing, and a value
// that is no number leaves a slider unset, so older readers leave "default" alone.)
//
// Values that differ by difficulty stand beside the unit's own under WeightEasy, LimitEasy,
// WeightMedium, LimitMedium, WeightHard and LimitHard, only where a difficulty's value is not
// the unit's own. Such a key is never taken out again (so that undo puts back exactly the bytes
// it found): an empty value means the difficulty takes the unit's own value.
namespace velmora::core {
class ProfileFile;
}

namespace velmora::profile {

inline constexpr std::string_view kInfoSection = "Info";
inline constexpr std::string_view kVersionKey = "Version";
inline constexpr std::string_view kStoreVersion = "2.0";
inline constexpr std::string_view kBuildMeKey = "BuildMe";
inline constexpr std::string_view kWeightKey = "Weight";
inline constexpr std::string_view kLimitKey = "Limit";
/// The stored Weight or Limit of a unit that has no line for it in the AI text.
inline constexpr std::string_view kGameDefault = "default";

/// "WeightEasy", "LimitHard", ...: the key of `key` ("Weight" or "Limit") for one difficulty.
std::string difficultyKey(std::string_view key, Difficulty difficulty);

/// A unit's stored Weight or Limit: its own text and, per difficulty, the text that differs from
/// it ("" where the difficulty takes the unit's own).
struct StoredValue {
    std::string own;
    std::array<std::string, kDifficultyCount> perDifficulty;

    /// The text that counts in `difficulty`; nullopt: the unit's own.
    [[nodiscard]] const std::string& at(std::optional<Difficulty> difficulty) const;
    /// True when the three difficulties do not all count the same value.
    [[nodiscard]] bool differs() const;
    bool operator==(const StoredValue&) const = default;
};

/// The stored Weight or Limit (`key`) of `unitKey`.
StoredValue readStoredValue(const core::ProfileFile& store, std::string_view unitKey, std::string_view key);

/// True when the store can hold a profile under `unitKey`: the key is not empty and reads back
/// from a "[unitKey]" line as itself, so it holds no "]", line break (CR or LF) or NUL and
/// neither begins nor ends with a blank. Any other unit is shown but has no profile, like one
/// without a unit key: nothing is read or written under it.
bool isStorableUnitKey(std::string_view unitKey);

/// What a new unit cell shows, read from its unit file and the store.
struct ProfileStep {
    std::string unitKey;      ///< "unitname" as read, ";" included; "" when the file has none
    std::string description;  ///< "description" as read, ";" included
    /// The stored values rounded to whole numbers (halves to even); nullopt when the stored
    /// text is not a number (or does not fit in 32 bits): the control is then left unset.
    std::optional<int> weight;
    std::optional<int> limit;
    std::optional<int> buildMe;  ///< 1 pressed, 0 released
    /// Set when the 0 written for a missing key could not be stored; the values above are
    /// still what the cell shows.
    std::optional<Error> writeError;
};

/// The profile step of a new cell: reads the unit key and description of the unit file at
/// `fbiPath`, writes 0 for each of Weight, Limit and BuildMe missing under the unit key (in
/// that order, one write of the store), and reads the three values. A unit without a unit key
/// the store can hold (isStorableUnitKey) has no profile: nothing is written and the three
/// values are nullopt. A file that cannot be read is such a unit.
ProfileStep profileStep(const core::AppFolder& app, const std::filesystem::path& fbiPath);
/// The same for a unit of a selection, whose unit key and description were read with it.
ProfileStep profileStep(const core::AppFolder& app, const core::SelectedUnit& unit);

/// Stores one control's value under `unitKey`: `key` "Weight" or "Limit" (a slider position,
/// 0 or more) or "BuildMe" (the box, 1 or 0); key names match without regard to case. With a
/// `difficulty`, the Weight or Limit of that difficulty: its key is set, or emptied when the
/// value is the unit's own. Without one, the unit's own value, which every difficulty then
/// takes (their keys are emptied). Usage error, nothing written, for an empty unit key, another
/// key, a value outside those ranges or BuildMe with a difficulty; Format error, nothing
/// written, for a unit key the store cannot hold (isStorableUnitKey); Io error when the store
/// cannot be written (the store on disk is then unchanged).
Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key,
                          int value, std::optional<Difficulty> difficulty = std::nullopt);
/// The same with the value as text, as a script gives it: a weight in tenths may have decimals
/// ("2.5" for 0.25); a weight or limit may be "default" (no line in the AI text). Stored
/// without needless zeros. Usage error for any other text.
Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key,
                          std::string_view value, std::optional<Difficulty> difficulty = std::nullopt);

/// "All Units" under Include (`included` true) or Exclude: for every file of the units
/// folder, whatever its name, BuildMe 1 or 0, Weight 0 and Limit 0 under its unit key (from the
/// refreshed unit index, core::UnitIndex::refreshed), for every difficulty (keys of
/// difficulties that hold a value are emptied). Files
/// without a unit key the store can hold (or that cannot be read) are skipped. The store is
/// written once, at the end; the first write failure is returned and the store on disk is then
/// unchanged.
Result<void> setAllUnitsIncluded(const core::AppFolder& app, bool included);

/// The Include and Exclude commands that act on the cells shown: the button faces and the
/// "Currently Displayed" items. ("All Units" is setAllUnitsIncluded.)
enum class BoxCommand {
    IncludeFace,     ///< press the box of every enabled cell
    ExcludeFace,     ///< release the box of every cell, enabled or not
    IncludeCurrent,  ///< press the box of every enabled cell
    ExcludeCurrent,  ///< release the box of every enabled cell
};

/// One cell's box as the command sees it.
struct CellBox {
    bool enabled = false;  ///< the cell's picture could be drawn
    int value = 0;         ///< 1 pressed, 0 released
};

/// A box to set, by cell index, and the value to set it to.
struct BoxChange {
    std::size_t cell = 0;
    int value = 0;
    bool operator==(const BoxChange&) const = default;
};

/// The boxes `command` changes, first cell first: only those not already in the requested
/// state. The caller sets each box and writes it through.
std::vector<BoxChange> boxChanges(BoxCommand command, std::span<const CellBox> cells);

/// A cell's info text: CR LF, "Weight: ", the weight × 0.1 in the general number format
/// with `decimalSeparator` (the user's, for showing; nothing written takes it), CR LF, "Limit: ", the limit,
/// CR LF, the unit key less its last character. An empty unit key leaves the last line empty.
std::string formatInfoText(int weight, int limit, std::string_view unitKey, char decimalSeparator = '.');
/// The same with the stored texts, for a cell whose slider shows `weight` and `limit`: a value
/// stored as "default" (no line: the game's default) shows as "default", a stored weight with decimals shows
/// exactly (2.5 tenths as 0.25), anything else as its slider shows it.
std::string formatInfoText(std::string_view storedWeight, int weight, std::string_view storedLimit, int limit,
                           std::string_view unitKey, char decimalSeparator = '.');

/// A cell's info text of what the game takes from the text that saving writes: "from " and the
/// names of the lines for whole categories that decide a value shown ("from ARM, ENERGY"; nothing
/// when none does), CR LF, "Weight: ", the value, CR LF, "Limit: ", the value, CR LF, the unit key
/// less its last character. A value is written as its deciding line writes it, with "*" when a line
/// for a whole category decides it and "!" when that line overrules the unit's own; "default" where
/// no line decides. For `difficulty` its value; for every difficulty (nullopt) the one value when
/// they agree, else "EASY / MEDIUM / HARD" ("-" for the default).
std::string formatTakenInfoText(const AiUnitDecisions& taken, std::optional<Difficulty> difficulty,
                                std::string_view unitKey);
/// Where each value of `taken` comes from, a line per keyword and the difficulties that share a
/// deciding line: "Weight in easy, medium and hard: 0.2 from line 2 (Weight ARM 0.2), a line for
/// the whole category ARM". `lines` are the text's lines (from 1 at index 0), for the deciding
/// lines' words.
std::vector<std::string> takenSources(const AiUnitDecisions& taken, std::span<const std::string_view> lines);

}  // namespace velmora::profile
