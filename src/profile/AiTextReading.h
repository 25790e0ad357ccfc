// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "profile/AiText.h"
#include "profile/AiTextFormat.h"
#include "profile/UnitProfile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Opening an AI text that already exists (the game's own or a community one) to take its
// weights and limits into the unit profile store: the plan of what changes for which unit, read
// by the rules of AiTextFormat.h, and applying that plan.
namespace velmora::profile {

/// One unit profile the text changes: the values stored now and those the text gives, as the
/// store keeps them (weights in tenths, "default" for no line).
struct AiUnitChange {
    std::string unitKey;  ///< as the first unit file that has it spells it, ";" included
    StoredValue oldWeight;
    StoredValue oldLimit;
    std::string oldBuildMe;
    StoredValue weight;
    StoredValue limit;
    std::string buildMe = "1";
    /// What the text gives the unit: per keyword and difficulty, the value as written and its line.
    AiUnitLines lines;
    /// True when a stored text differs from the new one.
    [[nodiscard]] bool changes() const;
};

/// What opening an AI text changes in the store, and what it leaves out.
///
/// Each unit for which a line counts (the first line naming it for a keyword in a difficulty)
/// is included and gets, per keyword, that line's value where every difficulty has the same
/// one; otherwise the value two difficulties share (or medium's) as its own and the others as
/// values of their difficulty. A keyword no line gives stays without a line: "default". Units
/// several files carry, or several unit keys with one name, share the values. Units the text does
/// not name are left as they are. Blanket lines are also stored as the player's lines for whole
/// categories (categoryLines); names of nothing, overruled and damaged lines are only noted.
struct AiTextPlan {
    std::vector<AiUnitChange> units;  ///< every unit named, in the order first named
    /// The lines for whole categories the text gives (blanketLinesOf): stored for their words.
    std::vector<AiBlanketValues> categoryLines;
    /// True when the words of no line of the text lose what is stored for them (AiOpenMode::StartFrom).
    bool otherCategoryLinesForgotten = false;
    /// By kind, as AiTextMeaning has them.
    std::array<AiNoteList, kNoteKinds.size()> notes;
    std::size_t planLines = 0;

    /// How many units of `units` change.
    [[nodiscard]] std::size_t changeCount() const;
};

/// What becomes of the units a text does not name.
enum class AiOpenMode : std::uint8_t {
    Merge,      ///< they stay as they are: the text is merged into the current choices
    StartFrom,  ///< they go back to what a new store holds (not included, weight and limit 0), and
                ///< lines for whole categories the text does not give are no longer set
};

/// The plan of the text `text` against the unit cache and the store of `app`. Reads each unit
/// file once and writes nothing. With AiOpenMode::StartFrom, every cached unit the text does not
/// name follows the named ones (in the order of the unit files) and gets Weight, Limit and BuildMe
/// 0 and no value per difficulty; a unit with nothing stored stays so, as a new store has it.
AiTextPlan planAiText(const core::AppFolder& app, std::string_view text, AiOpenMode mode = AiOpenMode::Merge);

/// readAiTextFile and planAiText in one: the file's errors as readAiTextFile gives them, nothing
/// written.
Result<AiTextPlan> planAiTextFile(const core::AppFolder& app, const std::filesystem::path& file,
                                  AiOpenMode mode = AiOpenMode::Merge);

/// Stores the values of every unit of `plan` that changes, in one write of the store. The first
/// failure is returned; the store on disk is then unchanged.
Result<void> applyAiTextPlan(const core::AppFolder& app, const AiTextPlan& plan);

/// Every note of `plan`, kind after kind (AiTextMeaning::allNotes).
std::vector<AiTextNote> notesOf(const AiTextPlan& plan);

}  // namespace velmora::profile
