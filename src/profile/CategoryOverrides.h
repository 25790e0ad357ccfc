// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <cstddef>
#include <optional>
#include <string_view>

// Category overrides: the categories the user gave units, recorded in fubar.dat and written
// into the units' files, again at every start so that they survive a new extraction.
namespace velmora::profile {

inline constexpr std::string_view kRecategorisePrompt = "Type in the new category name for this unit";
inline constexpr std::string_view kRecategoriseTitle = "Assign Unit a New Category";

inline constexpr std::string_view kOverridesSection = "FubarUnits";
inline constexpr std::string_view kOverrideCountKey = "items";
inline constexpr std::string_view kOverrideRecordPrefix = "Item";
inline constexpr std::string_view kOverrideUnitKey = "UnitName";
inline constexpr std::string_view kOverrideCategoryKey = "UnitCategory";

/// True when a unit name may name a unit file: not empty, and holding no "/", "\", ":" (a
/// drive), "..", or NUL. A name from a unit file or from fubar.dat never chooses where the
/// program writes outside the units folder.
bool isSafeUnitName(std::string_view name);

/// Records that the unit with `unitKey` gets the category `answer` (the input box's text):
/// "items" becomes 1 for the first record and the record count plus 1 after that, and the
/// record "Item" + k gets the unit name (the unit key less its last character) and the answer
/// in capitals. The three values reach the disk in one write. An empty answer (a cancelled
/// input box) writes nothing and succeeds. Usage error, nothing written, for an empty unit
/// key or an answer holding a line break or NUL; Unsafe error for a unit name that
/// isSafeUnitName refuses; Io error when fubar.dat cannot be written (it is then unchanged).
/// The caller runs applyCategoryOverrides next.
Result<void> appendOverride(const core::AppFolder& app, std::string_view unitKey, std::string_view answer);

/// Writes every record of fubar.dat, in record order, into the "tedclass" of the units
/// folder's file named after the record's unit name + ".fbi" (as the category + ";"), so the
/// last record of a unit wins. A file that does not exist yet is created holding only that
/// line. Nothing happens without fubar.dat or its count; a count that is not a number counts
/// as no records; records whose unit name is empty or refused by isSafeUnitName are skipped.
/// Each changed file is written once, at the end; a file already holding its category is not
/// written (the unit index tells, as of its last refresh, without opening the file). The first
/// write failure is returned; the other files are still written.
Result<void> applyCategoryOverrides(const core::AppFolder& app);

/// The category position to select after a re-categorising rebuilt the category list: the
/// remembered position (0-based), or the last one when the list became shorter; nullopt for an
/// empty list.
std::optional<std::size_t> categoryAfterRecategorise(std::size_t remembered, std::size_t categoryCount);

}  // namespace velmora::profile
