// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Opening an AI text that already exists (the game's own or a community one) to take its
// weights and limits into the unit profile store: reading the file, reading its lines, the plan
// of what changes for which unit, and applying that plan.
//
// What is read of the text:
// - Lines end with CR LF, LF or CR; line numbers count from 1.
// - "//" starts a comment that runs to the line end, at the start of a line or after a line's
//   words ("Weight ARMCOM 2 // the commander" is the line "Weight ARMCOM 2"). Blank lines and
//   whole-line comments ("// Limit ARMBRTHA 2") are skipped.
// - Words are separated by spaces and tabs. The first word is the keyword, in any case.
// - "Weight NAME VALUE": VALUE is a decimal number with a point ("0.25", "1", ".5", "3."); the
//   store keeps tenths, so the weight is VALUE × 10 rounded to a whole number, computed on the
//   decimal digits themselves, halves to the even number as everywhere in the program (0.25
//   gives 2, 0.35 gives 4, 0.045 gives 0).
// - "Limit NAME VALUE": VALUE is a whole number ("2").
// - "plan NAME" starts the per-difficulty section NAME ("plan easy"). Only the lines before
//   the first plan line are taken; each plan line is reported as a section not taken, and the
//   lines below it are not read further.
// - Damaged lines (reported with their number, their text and why, and otherwise skipped): any
//   other keyword; a Weight or Limit line without a name or a value, or with more words after
//   the value; a value that is negative, has a sign, a decimal comma ("0,25") or an exponent,
//   is not a number, is a fraction in a Limit line, or does not fit in 32 bits (as tenths for a
//   weight).
// - A keyword and a name given twice (the name without regard to case): the later line wins and
//   the earlier one is reported as replaced.
namespace velmora::profile {

/// The largest AI text that is read: real ones are a few KB.
inline constexpr std::uintmax_t kLargestAiText = std::uintmax_t{4} << 20;

enum class AiLineKind { Weight, Limit };

/// A Weight or Limit line that is taken.
struct AiTextEntry {
    AiLineKind kind = AiLineKind::Weight;
    std::string name;  ///< as written
    int value = 0;     ///< Weight: tenths; Limit: the limit
    std::size_t line = 0;
    bool operator==(const AiTextEntry&) const = default;
};

/// A line that could not be read, as written (without its line end), and why.
struct DamagedAiLine {
    std::size_t line = 0;
    std::string text;
    std::string reason;
    bool operator==(const DamagedAiLine&) const = default;
};

/// A line whose keyword and name a later line gives again.
struct ReplacedAiLine {
    AiLineKind kind = AiLineKind::Weight;
    std::string name;  ///< as the earlier line writes it
    std::size_t line = 0;
    std::size_t laterLine = 0;
    bool operator==(const ReplacedAiLine&) const = default;
};

/// A "plan" line: the section it starts is not taken.
struct AiPlanSection {
    std::string name;  ///< the words after "plan", one blank between them ("easy")
    std::size_t line = 0;
    bool operator==(const AiPlanSection&) const = default;
};

/// What an AI text holds, by the rules above.
struct AiTextLines {
    /// One per keyword and name, the later line where a name is given twice, in text order.
    std::vector<AiTextEntry> entries;
    std::vector<ReplacedAiLine> replaced;
    std::vector<DamagedAiLine> damaged;
    std::vector<AiPlanSection> planSections;
};

/// The lines of an AI text (windows-1252 bytes).
AiTextLines parseAiText(std::string_view text);

/// The bytes of the AI text file `file`, checked before anything is read from them: NotFound
/// when it is missing; Unsupported for a folder, anything else that is not a regular file, and
/// a file larger than kLargestAiText; Format (with the offset) for a file that is no text: a
/// control byte other than tab, CR and LF (NUL included), or a byte that windows-1252 leaves
/// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). A UTF-8 byte-order mark at the start and an
/// end-of-file mark (Ctrl+Z) at the end are dropped.
Result<std::string> readAiTextFile(const std::filesystem::path& file);

/// One unit profile the text changes: the values stored now and those the text gives.
struct AiUnitChange {
    std::string unitKey;  ///< as the first unit file that has it spells it, ";" included
    std::string oldWeight;  ///< the stored text, "" when missing
    std::string oldLimit;
    std::string oldBuildMe;
    int weight = 0;
    int limit = 0;
    int buildMe = 1;
    /// True when a stored text differs from the new value written as a whole number.
    [[nodiscard]] bool changes() const;
};

/// A name of a taken line, where the plan did not find a unit for it.
struct AiNamedLine {
    std::string name;
    std::size_t line = 0;
    bool operator==(const AiNamedLine&) const = default;
};

/// What opening an AI text changes in the store, and what it leaves out.
///
/// A NAME is a unit when it equals, without regard to case, the unit key less its last
/// character (the name Save AI writes) of a file of the units folder, whatever the file's name;
/// keys that isStorableUnitKey refuses are skipped. Several files with one unit key share one
/// profile and one change. A NAME that is no unit but equals, without regard to case, the side
/// or category (less the last character) of such a file is a blanket weight or limit; any other
/// NAME is unknown. Neither is taken.
///
/// For each unit named: a Weight line sets Weight, a Limit line sets Limit, and either sets
/// BuildMe 1. A unit named only in a Limit line gets Weight 0; one named only in a Weight line
/// keeps its Limit as its cell shows it (the stored value rounded, 0 when missing or not a
/// whole number of 0 or more). Units the text does not name are left as they are.
struct AiTextPlan {
    std::vector<AiUnitChange> units;  ///< every unit named, in the order first named
    std::vector<AiNamedLine> unknownNames;
    std::vector<AiNamedLine> categoryNames;
    std::vector<ReplacedAiLine> replaced;
    std::vector<DamagedAiLine> damaged;
    std::vector<AiPlanSection> planSections;

    /// How many units of `units` change.
    [[nodiscard]] std::size_t changeCount() const;
};

/// The plan of `lines` against the unit cache and the store of `app`. Reads each unit file once
/// and writes nothing.
AiTextPlan planAiText(const core::AppFolder& app, const AiTextLines& lines);

/// readAiTextFile, parseAiText and planAiText in one: the file's errors as readAiTextFile gives
/// them, nothing written.
Result<AiTextPlan> planAiTextFile(const core::AppFolder& app, const std::filesystem::path& file);

/// Stores Weight, Limit and BuildMe of every unit of `plan` that changes, in one write of the
/// store. The first failure is returned; the store on disk is then unchanged.
Result<void> applyAiTextPlan(const core::AppFolder& app, const AiTextPlan& plan);

/// One thing the plan leaves out.
struct AiTextNote {
    std::string_view kind;  ///< one of the kNote... words below
    std::size_t line = 0;
    std::string text;
    bool operator==(const AiTextNote&) const = default;
};

inline constexpr std::string_view kNoteUnknown = "no unit";
inline constexpr std::string_view kNoteCategory = "category";
inline constexpr std::string_view kNoteReplaced = "replaced";
inline constexpr std::string_view kNoteDamaged = "damaged";
inline constexpr std::string_view kNotePlan = "plan not taken";

/// Everything `plan` leaves out, kind by kind in the order above, each kind in line order: the
/// name for an unknown name and a category; "Weight NAME, by line M" for a replaced line;
/// "REASON: TEXT" for a damaged one; the section's name for a plan section.
std::vector<AiTextNote> notesOf(const AiTextPlan& plan);

/// "Weight" or "Limit".
std::string_view keywordOf(AiLineKind kind);

}  // namespace velmora::profile
