// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Catalogue.h"
#include "profile/AiTextFormat.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lines for whole categories ("Weight ENERGY 0.25") as the player sets them. An AI text names a
// whole category by a word of the units' Category field, a side, or ALL; these words are not the
// grid's unit categories (the units' TEDclass).
//
// The unit profile store keeps them in the section [AI Categories]: "Words" lists the words set, in
// capitals, separated by blanks, in the order first set; per word, "WORD Weight" and "WORD Limit"
// hold the value for every difficulty and "WORD WeightEasy" ... "WORD LimitHard" the value of one
// difficulty, as a unit's values are kept (a weight in tenths, "default" for no line, empty where
// the difficulty takes the every-difficulty value). A difficulty without any value leaves the AI
// text's own lines of the word as they are.
namespace velmora::core {
class ProfileFile;
class UnitIndex;
}  // namespace velmora::core

namespace velmora::profile {

inline constexpr std::string_view kCategoryLinesSection = "AI Categories";
inline constexpr std::string_view kCategoryWordsKey = "Words";

/// Every word with something set, in the order first set, with its values as an AI text writes
/// them (AiBlanketValues: "" for no line, nullopt where nothing is set).
std::vector<AiBlanketValues> storedCategoryLines(const core::ProfileFile& store);

/// Sets the line of `word` (in any case; kept in capitals) and `keyword` for `difficulty`, or for
/// every difficulty: `value` as the AI text writes it ("0.25", "2") or "default" (no line: the
/// game's default). One write of the store. Usage error, nothing written, for a value of another
/// form (a limit is a whole number) or a word that is empty or holds a blank, "=", ";", "[", "]" or
/// a character below a blank; Io error when the store cannot be written.
Result<void> setCategoryLine(const core::AppFolder& app, std::string_view word, AiKeyword keyword,
                             std::string_view value, std::optional<Difficulty> difficulty = std::nullopt);

/// Makes what is stored for the words of `lines` exactly that (for every difficulty: a value, or
/// "" for no line; nullopt values take nothing away), and, with `othersToo`, forgets every other
/// word. Writes into `store` without committing, for a caller's batch; the first failure is
/// returned.
Result<void> storeCategoryLines(core::ProfileFile& store, const std::vector<AiBlanketValues>& lines,
                                bool othersToo);

/// The words lines for whole categories can name for the units of `side` ("" for every side):
/// "ALL", the side (every side without one), then the words of the units' Category fields, each
/// once whatever its case (spelt as first found), in capitals, sorted. From the unit index alone.
std::vector<std::string> aiCategoryWords(const core::UnitIndex& units, std::string_view side);

/// True when `word` is one of aiCategoryWords(units, "") in any case.
bool isAiCategoryWord(const core::UnitIndex& units, std::string_view word);

/// The units of `selection` that a line naming `word` reaches: every unit for ALL, the units of
/// the side it names, the units whose Category field carries it. `selection` comes from `units`.
std::vector<core::SelectedUnit> unitsReachedBy(const core::UnitIndex& units,
                                               std::vector<core::SelectedUnit> selection,
                                               std::string_view word);

}  // namespace velmora::profile
