// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Catalogue.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The unit profile store, UnitInfo.dat: per unit key, whether the unit is included in the AI
// text (BuildMe), its weight in tenths and its limit.
namespace velmora::profile {

inline constexpr std::string_view kInfoSection = "Info";
inline constexpr std::string_view kVersionKey = "Version";
inline constexpr std::string_view kStoreVersion = "2.0";
inline constexpr std::string_view kBuildMeKey = "BuildMe";
inline constexpr std::string_view kWeightKey = "Weight";
inline constexpr std::string_view kLimitKey = "Limit";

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
/// 0 or more) or "BuildMe" (the box, 1 or 0); key names match without regard to case. Usage
/// error, nothing written, for an empty unit key, another key or a value outside those
/// ranges; Format error, nothing written, for a unit key the store cannot hold
/// (isStorableUnitKey); Io error when the store cannot be written (the store on disk is then
/// unchanged).
Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key, int value);

/// "All Units" under Include (`included` true) or Exclude: for every file of the units
/// folder, whatever its name, BuildMe 1 or 0, Weight 0 and Limit 0 under its unit key (from the
/// refreshed unit index, core::UnitIndex::refreshed). Files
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
/// with `decimalSeparator`, CR LF, "Limit: ", the limit, CR LF, the unit key less its last
/// character. An empty unit key leaves the last line empty.
std::string formatInfoText(int weight, int limit, std::string_view unitKey, char decimalSeparator = '.');

}  // namespace velmora::profile
