// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The AI text: what the game reads of it, what it tells the game of each unit and difficulty, and
// how this program writes one (a new text, or its values into a text that already exists). Every
// rule of the format is here, and nowhere else.
//
// How the game reads an AI text (one per game, in its ai folder):
// - Lines end with CR LF, LF or CR; line numbers count from 1.
// - A "#" ends a line's words, and so does "//" (at the start of a line it makes the line a
//   comment). Words are separated by blanks and tabs. Blank lines and comments say nothing.
// - The first word is the keyword, in any case: "plan", "weight" or "limit".
// - "plan NAMES" starts a section, which runs to the next plan line. NAMES are "easy", "medium",
//   "hard" and "any" (every difficulty), several on one line ("plan easy hard"): the section's
//   lines count only in those difficulties. Lines before the first plan line count in every
//   difficulty. A plan line naming none of them starts a section that counts in none.
// - "Weight NAME VALUE": VALUE is a decimal number with a point ("0.25", "0.045", "1", ".5").
//   "Limit NAME VALUE": VALUE is a whole number ("2").
// - A NAME is a unit: its UnitName less the ";", in any case. Otherwise it is a word of the
//   unit files' Category field ("ARM", "LEVEL1", "ENERGY", "CONSTR", ...), a side, or "ALL",
//   which every unit has: a blanket line, for every unit of that category. Any other name does
//   nothing.
// - Of the lines that count in a difficulty, the first one naming a unit (itself or through a
//   blanket line) for a keyword gives that unit's value; later ones are ignored. A unit with
//   values per difficulty must therefore have no line for that keyword before the first plan.
// - A unit without a line for a keyword gets the game's own default for it.
//
// What the game takes (see decideAiText): per unit, keyword and difficulty, the deciding line is
// the first line that counts in that difficulty and names the unit or one of its blanket words
// (its Category words, its side, ALL); the value is that line's value word as written. A unit's
// own line that comes after such a blanket line is overruled by it; the game's default decides
// where no line does. Two values are the same when they are the same number ("0.250" is "0.25").
//
// Lines this program cannot read are damaged, noted with the reason, and otherwise left alone:
// any other keyword; a Weight or Limit line without a name or a value, or with more words after
// the value; a value that is negative, has a sign, a decimal comma ("0,25") or an exponent, is
// not a number, is a fraction in a Limit line, or does not fit in 32 bits (as tenths for a
// weight); a plan line with a word other than the four names.
//
// How this program keeps the values: the unit profile store keeps a weight in tenths, as decimal
// text shifted by one place from the text's ("2.5" for 0.25, "0.45" for 0.045, "10" for 1), so
// nothing is rounded; a limit as its whole number. Values are compared as decimal numbers
// ("0.250" is "0.25").
//
// How this program writes a new AI text: the header, one Weight line and one Limit line per
// included unit, in the order of the unit files (see writeAiText). A unit without a value for a
// keyword (the game's default) gets no line for it. When some unit's values differ by
// difficulty, its lines for that keyword go into "plan easy", "plan medium" and "plan hard"
// sections after the rest; without such a unit there are no sections. Lines for whole categories
// that the player set (see AiBlanketValues) follow the unit lines of their keyword: the Weight ones
// after the units' Weight lines, the Limit ones after the units' Limit lines, so that a unit's own
// line comes first and keeps its value. When the text has sections, every such line goes into
// the three (each with that difficulty's value), after the unit lines of its keyword there, as a
// line before them would come first for the units whose lines are in them.
//
// How this program writes into an AI text that exists (see mergeIntoAiText): every line it does
// not own stays as it is, byte for byte (comments, blank lines, plan lines, blanket lines, lines
// of names that are no unit, lines of units not included, damaged lines, and lines that count
// in no difficulty or that an earlier line overrules); a unit line that counts gets the stored
// value in place of its value word, only when the value differs as a number; lines of included
// units that no line gives a value are added before the first blanket line of that keyword in
// the section they belong to (after the section's last line of that keyword when it has no
// blanket line). A value stored per difficulty that a line counting in several difficulties
// cannot carry takes that line out and puts one line in a section of each difficulty (new
// sections at the end when the text has none that fits). A line for a whole category that the
// player set is written alike, word by word: the first line of that word and keyword that counts
// in a difficulty gets the value word set for it; a line whose difficulties are all set to no line
// is taken out; a line that cannot carry what its difficulties are set to is taken out and put
// again in a section of each difficulty (keeping its value where nothing is set). A value set where
// no line of the word counts is added at the end of the section it belongs to: before the first
// plan line when it counts in every difficulty, else at the end of a section of its difficulties,
// after the unit lines there.
namespace velmora::profile {

enum class AiKeyword : std::uint8_t { Weight, Limit };
inline constexpr std::size_t kKeywordCount = 2;

/// "Weight" or "Limit".
std::string_view keywordOf(AiKeyword keyword);

enum class Difficulty : std::uint8_t { Easy, Medium, Hard };
inline constexpr std::size_t kDifficultyCount = 3;
inline constexpr std::array<Difficulty, kDifficultyCount> kDifficulties = {
    Difficulty::Easy, Difficulty::Medium, Difficulty::Hard};

/// "easy", "medium" or "hard", as a plan line names it.
std::string_view difficultyName(Difficulty difficulty);
/// The difficulty a word names, without regard to case; nullopt for any other word ("any" too).
std::optional<Difficulty> difficultyNamed(std::string_view word);

/// Difficulties as bits: 1 easy, 2 medium, 4 hard.
using DifficultySet = std::uint8_t;
inline constexpr DifficultySet kEveryDifficulty = 7;
constexpr DifficultySet bitOf(Difficulty difficulty) {
    return static_cast<DifficultySet>(1u << static_cast<unsigned>(difficulty));
}
/// "easy, medium and hard", "easy and hard", "medium".
std::string difficultiesText(DifficultySet difficulties);

// ----- Values -----------------------------------------------------------------------------------

/// True for a decimal written plainly: digits with at most one point and at least one digit
/// ("0.25", ".5", "3.", "007").
bool isPlainDecimal(std::string_view text);
/// A plain decimal without needless zeros: ".5" gives "0.5", "3." "3", "007" "7", "2.50" "2.5".
/// nullopt for anything that is not a plain decimal.
std::optional<std::string> normalDecimal(std::string_view text);
/// True when both are plain decimals of the same value ("0.250" and ".25").
bool sameDecimal(std::string_view a, std::string_view b);
/// The stored weight (tenths) of a weight as the text writes it: "0.25" gives "2.5", "1"
/// gives "10", "0.045" gives "0.45". nullopt when it is not a plain decimal.
std::optional<std::string> tenthsOfWeight(std::string_view weight);
/// The weight as an AI text writes it from a stored weight (tenths), with a decimal point in
/// every locale (the game reads no other): a plain decimal moves its point ("2.5" gives "0.25",
/// "37" "3.7", "10" "1"); another number ("1e2", " 25 ") is × 0.1 in the general number format;
/// anything else (nothing stored) is 0.
std::string weightOfTenths(std::string_view tenths);

// ----- Reading ----------------------------------------------------------------------------------

/// What a line of an AI text is.
enum class AiLineKind : std::uint8_t {
    Nothing,  ///< blank, or a comment
    Plan,
    Weight,
    Limit,
    Damaged,
};

/// One line as the game reads it.
struct AiTextLine {
    std::size_t number = 0;  ///< from 1
    std::size_t begin = 0;   ///< offset of its first byte in the text
    std::size_t end = 0;     ///< offset just after its line end (the next line's begin)
    std::string_view text;   ///< without its line end
    AiLineKind kind = AiLineKind::Nothing;
    std::string_view name;   ///< Weight and Limit: the second word
    std::string_view value;  ///< Weight and Limit: the third word
    /// Weight, Limit and Damaged: the difficulties of the section the line stands in; Plan: those
    /// of the section it starts.
    DifficultySet counts = 0;
    /// Damaged: why. Plan: why, when it names a word that is no difficulty; else empty.
    std::string_view problem;

    [[nodiscard]] AiKeyword keyword() const {
        return kind == AiLineKind::Limit ? AiKeyword::Limit : AiKeyword::Weight;
    }
};

/// Reads `text` line by line, first to last, and hands each line to `visit`. The views point into
/// `text`.
void scanAiText(std::string_view text, const std::function<void(const AiTextLine&)>& visit);

/// The lines of `text` without their line ends, as scanAiText counts them: line N at index N - 1.
std::vector<std::string_view> aiTextLines(std::string_view text);

/// The line end the text uses first: "\r\n", "\n" or "\r"; "\r\n" for a text without one.
std::string_view lineEndOf(std::string_view text);

/// The words of a unit file's Category value ("ARM LEVEL1 WEAPON NOTAIR;"), each a name of a blanket
/// line: separated by blanks, tabs and ";".
std::vector<std::string> categoryWords(std::string_view category);

/// The word of a blanket line for every unit.
inline constexpr std::string_view kEveryUnit = "ALL";

/// What the names of a text stand for: the units and the words of whole categories of a unit
/// cache. Names are compared without regard to case.
class AiTextNames {
public:
    /// Room for `units` units without growing.
    void reserve(std::size_t units);

    /// Adds a unit by its name (the unit key less its last character) with the words that cover it
    /// in a blanket line: the words of its Category field and its side ("ALL" covers every unit
    /// without being given). A name given again adds nothing and keeps its first unit's words;
    /// returns the unit's index, in the order first added.
    std::size_t addUnit(std::string_view name, std::span<const std::string_view> blanketWords);

    enum class Kind : std::uint8_t { Unit, Blanket, Nothing };
    struct Found {
        Kind kind = Kind::Nothing;
        std::size_t index = 0;  ///< the unit's, or the blanket word's
    };
    /// What `name` stands for: a unit before a blanket word.
    [[nodiscard]] Found find(std::string_view name) const;

    [[nodiscard]] std::size_t unitCount() const { return unitNames_.size(); }
    [[nodiscard]] const std::string& unitName(std::size_t unit) const { return unitNames_[unit]; }
    [[nodiscard]] std::size_t blanketCount() const { return blanketWords_.size(); }
    /// A blanket word as first given ("ALL" is the first of all).
    [[nodiscard]] const std::string& blanketWord(std::size_t blanket) const { return blanketWords_[blanket]; }
    /// The blanket words covering `unit` ("ALL" among them).
    [[nodiscard]] std::span<const std::size_t> blanketsOf(std::size_t unit) const {
        return std::span(covering_).subspan(coveringStart_[unit],
                                            coveringStart_[unit + 1] - coveringStart_[unit]);
    }

private:
    // Names compare and hash in any case, without making a folded copy.
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using NameTable = std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>;

    std::size_t blanketIndex(std::string_view word);

    std::vector<std::string> unitNames_;
    std::vector<std::string> blanketWords_;
    std::vector<std::size_t> covering_;             // the blanket words of every unit, unit after unit
    std::vector<std::size_t> coveringStart_ = {0};  // where each unit's begin in covering_, and the end
    NameTable units_;
    NameTable blankets_;
};

/// A value a line gives: the value word as written, and its line; line 0 for no line.
struct AiLineValue {
    std::string value;
    std::size_t line = 0;
    bool operator==(const AiLineValue&) const = default;
};

/// What a text tells the game of one unit: per keyword and difficulty, the first line that counts.
struct AiUnitLines {
    std::array<std::array<AiLineValue, kDifficultyCount>, kKeywordCount> values;

    [[nodiscard]] const AiLineValue& at(AiKeyword keyword, Difficulty difficulty) const {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    /// True when some line counts for the unit.
    [[nodiscard]] bool named() const;
};

/// One thing about a text that the grid does not show, or that the game reads otherwise than a
/// player may think. Line 0 with `more` set stands for the notes of its kind left out.
struct AiTextNote {
    std::string_view kind;  ///< one of the kNote... words below
    std::size_t line = 0;
    std::string text;
    bool operator==(const AiTextNote&) const = default;
};

inline constexpr std::string_view kNoteBlanket = "category";             ///< a blanket line
inline constexpr std::string_view kNoteUnknown = "no unit";              ///< a name of nothing cached
inline constexpr std::string_view kNoteBlanketFirst = "category first";  ///< a blanket line wins
inline constexpr std::string_view kNoteOverruled = "overruled";          ///< an earlier line wins everywhere
inline constexpr std::string_view kNoteDamaged = "damaged";
/// The kinds in the order they are listed.
inline constexpr std::array<std::string_view, 5> kNoteKinds = {kNoteBlanket, kNoteUnknown, kNoteBlanketFirst,
                                                               kNoteOverruled, kNoteDamaged};
/// At most this many notes of each kind are kept; the rest are counted.
inline constexpr std::size_t kNotesPerKind = 200;

/// The notes of one kind, in line order: the first kNotesPerKind, and how many more there were.
struct AiNoteList {
    std::vector<AiTextNote> notes;
    std::size_t more = 0;
    void add(std::string_view kind, std::size_t line, std::string text);
    bool operator==(const AiNoteList&) const = default;
};

/// What a text tells the game, by the rules above.
struct AiTextMeaning {
    /// By unit index of the names: what the text gives each unit.
    std::vector<AiUnitLines> units;
    /// By kind, in the order of kNoteKinds. Blanket lines: "Weight ARM 0.2" (" in easy and hard"
    /// when not in every difficulty); names of nothing: the name; a blanket line that comes first:
    /// "Weight ARMCOM: line 3 (Weight ARM 0.2) comes first in easy, medium and hard, so the game
    /// takes its value"; an overruled line: "Weight ARMCOM, after line 3"; a damaged line (a plan
    /// line that names something else among them): "REASON: TEXT".
    std::array<AiNoteList, kNoteKinds.size()> notes;
    std::size_t planLines = 0;

    /// Every note, kind after kind, with a note "and N more" (line 0) after each kind that has more.
    [[nodiscard]] std::vector<AiTextNote> allNotes() const;
};

/// What `text` tells the game of the units of `names`. Keeps only what it reports, so a large
/// damaged text costs little more than its bytes.
AiTextMeaning readAiTextMeaning(std::string_view text, const AiTextNames& names);

/// Where the value the game takes comes from.
enum class AiSource : std::uint8_t {
    Default,   ///< no line: the game's own default
    Own,       ///< a line naming the unit
    Category,  ///< a blanket line: a Category word, a side or ALL
};

/// What the game takes for one unit, keyword and difficulty.
struct AiDecision {
    AiSource source = AiSource::Default;
    std::string value;     ///< as the deciding line writes it; empty for the default
    std::size_t line = 0;  ///< the deciding line, from 1; 0 for the default
    std::string word;      ///< Category: the name the line gives, as written
    /// Category: the unit's own line for this keyword and difficulty that the blanket line comes
    /// before, so that the game never reads it; 0 for none.
    std::size_t overruledLine = 0;
    bool operator==(const AiDecision&) const = default;
};

/// What the game takes for one unit, per keyword and difficulty.
struct AiUnitDecisions {
    std::array<std::array<AiDecision, kDifficultyCount>, kKeywordCount> values;

    [[nodiscard]] const AiDecision& at(AiKeyword keyword, Difficulty difficulty) const {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    AiDecision& at(AiKeyword keyword, Difficulty difficulty) {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
};

/// What the game takes from `text` for each unit of `names`, by unit index, by the rules above.
/// Damaged lines and names of nothing decide nothing.
std::vector<AiUnitDecisions> decideAiText(std::string_view text, const AiTextNames& names);

/// True when the game takes the same from both: the same source's absence or the same number.
bool sameTaken(const AiDecision& a, const AiDecision& b);

/// The lines of a text that this program does not own, by kind: a new text written over it would
/// drop them. The comments of a text this program writes (its header lines) are its own.
struct AiForeignLines {
    std::size_t blanket = 0;   ///< Weight and Limit lines for whole categories
    std::size_t comments = 0;  ///< lines of a comment alone, other than this program's headers
    std::size_t unknown = 0;   ///< Weight and Limit lines of names of no cached unit
    std::size_t plans = 0;     ///< plan lines
    std::size_t damaged = 0;
    [[nodiscard]] std::size_t total() const { return blanket + comments + unknown + plans + damaged; }
};
/// A line for a whole category whose word `kept` sets (in any case) is written by the new text too,
/// and not counted.
AiForeignLines foreignLinesOf(std::string_view text, const AiTextNames& names,
                              std::span<const std::string> kept = {});
/// "6 lines for whole categories, 7 comments and 2 plan sections"; "" for none.
std::string foreignLinesText(const AiForeignLines& lines);

// ----- Writing ----------------------------------------------------------------------------------

/// The values one unit should have in an AI text, per keyword and difficulty, as the text writes
/// them ("0.25", "2"); nullopt: no line, the game's default (or, written into a text that
/// exists, no value of the program's: the text's own lines stay).
struct AiUnitValues {
    std::array<std::array<std::optional<std::string>, kDifficultyCount>, kKeywordCount> values;

    [[nodiscard]] const std::optional<std::string>& at(AiKeyword keyword, Difficulty difficulty) const {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    std::optional<std::string>& at(AiKeyword keyword, Difficulty difficulty) {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    /// True when the three difficulties do not all have the same value for `keyword`.
    [[nodiscard]] bool differs(AiKeyword keyword) const;
};

/// One unit of a new AI text: its name (the unit key less ";") and values.
struct AiTextUnit {
    std::string name;
    AiUnitValues values;
};

/// A line for a whole category as the player sets it: per keyword and difficulty, the value as the
/// text writes it ("0.25", "2"), "" for no line (the game's default), or nullopt where the text's
/// own lines of the word stay as they are.
struct AiBlanketValues {
    std::string word;  ///< a Category word, a side or "ALL", as the player spells it
    std::array<std::array<std::optional<std::string>, kDifficultyCount>, kKeywordCount> values;

    [[nodiscard]] const std::optional<std::string>& at(AiKeyword keyword, Difficulty difficulty) const {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    std::optional<std::string>& at(AiKeyword keyword, Difficulty difficulty) {
        return values[static_cast<std::size_t>(keyword)][static_cast<std::size_t>(difficulty)];
    }
    bool operator==(const AiBlanketValues&) const = default;
};

/// What the blanket lines of `text` give, word by word (in the order first named, spelt as first
/// written): per keyword and difficulty the value of the first line that counts there, "" where
/// none does. Names that `names` does not know as blanket words are left out.
std::vector<AiBlanketValues> blanketLinesOf(std::string_view text, const AiTextNames& names);

/// A new AI text, every line ended by CR LF: "//Created By Velmora 2.0 ", an empty line, "//--->Weights
/// for all units ", an empty line, "Weight NAME VALUE" for each unit that has one value for every
/// difficulty, two empty lines, "//--->Limits for all units ", an empty line and the Limit lines
/// alike. When some unit's values for a keyword differ by difficulty, those lines are left out
/// there and follow in three sections, each an empty line, "plan easy" (medium, hard) and that
/// difficulty's Weight then Limit lines. Units keep their order. The lines of `blankets` that have a
/// value follow the unit lines of their keyword, in the order given; in the three sections when the
/// text has them.
std::string writeAiText(std::span<const AiTextUnit> units, std::span<const AiBlanketValues> blankets = {});

/// A text written into one that exists, and what changed.
struct AiTextMerge {
    std::string text;
    /// Lines of `text` (from 1) that are new or whose value changed, ascending.
    std::vector<std::size_t> changedLines;
    /// Lines of the old text taken out (a line for several difficulties whose values now differ).
    std::vector<AiTextNote> removedLines;
    [[nodiscard]] bool changed() const { return !changedLines.empty() || !removedLines.empty(); }
};

/// Writes the values of `units` (by unit index of `names`; nullopt for a unit whose lines the
/// program does not own: not included) into `text` by the rules above. Values are written as
/// given; a value that is no plain decimal is taken as no value. Lines added keep the unit order
/// and use the text's line end. The lines of the words of `blankets` (in any case) follow what is set
/// for them, by the rules above; lines added for them follow the units' lines added at one place.
AiTextMerge mergeIntoAiText(std::string_view text, const AiTextNames& names,
                            std::span<const std::optional<AiUnitValues>> units,
                            std::span<const AiBlanketValues> blankets = {});

}  // namespace velmora::profile
