// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiTextFormat.h"

#include "core/Text.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace velmora::profile {
namespace {

// Every line that writeAiText produces ends with this pair, and lineEndOf returns it for a text
// that has no line end at all.
constexpr std::string_view kNewLine = "\r\n";
// foreignLinesOf compares trimmed lines against these three headers, so a text written here does
// not count them as foreign comments; the trailing blank in each does not matter there.
constexpr std::string_view kCreatedBy = "//Created By Velmora 2.0 ";
constexpr std::string_view kWeightsHeader = "//--->Weights for all units ";
constexpr std::string_view kLimitsHeader = "//--->Limits for all units ";
constexpr std::string_view kAnyDifficulty = "any";
// This is the ceiling for fitsIn32Bits, the largest signed 32-bit value. It is held in 64 bits, so
// the digit-by-digit product there cannot overflow before it is compared.
constexpr std::int64_t kLargestValue = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kNone = std::string_view::npos;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Hands each word of `text` to `visit`, words being separated by blanks and tabs (and by ";"
// with `semicolons`).
template <class Visit>
void forEachWord(std::string_view text, bool semicolons, Visit&& visit) {
    // The same rule serves two callers: line words split only on blanks and tabs, while
    // categoryWords also splits on ";".
    const auto separator = [semicolons](char c) { return isBlank(c) || (semicolons && c == ';'); };
    std::size_t at = 0;
    // Each pass skips a run of separators and then takes the run of other bytes. The check on the
    // last line drops the empty run left when the text ends in separators, so visit never receives
    // an empty word.
    while (at < text.size()) {
        while (at < text.size() && separator(text[at]))
            ++at;
        const std::size_t start = at;
        while (at < text.size() && !separator(text[at]))
            ++at;
        if (at > start) visit(text.substr(start, at - start));
    }
}

// The first words of `text`, and how many there are.
struct Words {
    // Only the first four words are stored.
    std::array<std::string_view, 4> first;
    // The total keeps counting past four, so classify still sees that a fifth word follows the
    // value.
    std::size_t count = 0;
};

Words wordsOf(std::string_view text) {
    Words words;
    forEachWord(text, false, [&](std::string_view word) {
        if (words.count < words.first.size()) words.first[words.count] = word;
        ++words.count;
    });
    return words;
}

// The part of a line that holds words: up to a "#" or a "//".
std::string_view wordPart(std::string_view line) {
    // find returns npos for a marker that is absent. The min then picks the earlier marker, and
    // with neither marker the whole line is kept. For example, "Weight ARM 0.2 // x" gives "Weight
    // ARM 0.2 ".
    const std::size_t hash = line.find('#');
    const std::size_t slashes = line.find("//");
    return line.substr(0, std::min(hash, slashes));
}

// A value that is no number of the kind wanted: why, or empty when its form is right.
std::string_view valueFormProblem(std::string_view value, bool decimal) {
    // The value is never empty, because words from forEachWord are never empty. The order of the
    // checks decides the message: "-0,5" is reported as negative, not as having a comma.
    if (value.front() == '-') return "the value is negative";
    if (value.front() == '+') return "the value has a sign";
    if (value.find(',') != std::string_view::npos) {
        return "the value has a decimal comma; the game reads a decimal point (0.25)";
    }
    const std::size_t point = value.find('.');
    // A limit with any point is refused, even "5.0".
    if (!decimal && point != std::string_view::npos) return "a limit is a whole number";
    if (!isPlainDecimal(value)) {
        return decimal ? "the value is not a decimal number" : "the value is not a whole number";
    }
    return {};
}

// True when the whole part of `value`, shifted `places` to the left (× 10 per place), fits in 32 bits.
bool fitsIn32Bits(std::string_view value, std::size_t places) {
    // The dereference needs a plain decimal, which classify guarantees by calling valueFormProblem
    // first. Leading zeros are already gone, so they cannot push the count over the limit.
    const std::string normal = *normalDecimal(value);
    const std::size_t point = normal.find('.');
    std::string whole = normal.substr(0, point);
    const std::string_view fraction =
        point == kNone ? std::string_view() : std::string_view(normal).substr(point + 1);
    // This moves `places` fraction digits into the whole part and pads with zeros. For
    // "214748364.8" with one place, whole becomes "2147483648", which exceeds the limit, so the
    // result is false. For "0.25", whole becomes "02", which is 2.
    for (std::size_t i = 0; i < places; ++i)
        whole += i < fraction.size() ? fraction[i] : '0';
    std::int64_t number = 0;
    for (const char c : whole) {
        number = number * 10 + (c - '0');
        // The loop stops at the first prefix that is already too large, so an overlong run of
        // digits never overflows.
        if (number > kLargestValue) return false;
    }
    return true;
}

// classify reads one line and fills its kind, counts, name, value and problem. `section` carries
// the difficulties of the latest plan line from one call to the next, so lines must be classified
// in text order.
void classify(AiTextLine& line, DifficultySet& section) {
    const std::string_view part = wordPart(line.text);
    const Words words = wordsOf(part);
    // A blank or comment-only line keeps the kind and counts it was created with.
    if (words.count == 0) return;
    const std::string_view keyword = words.first[0];
    // A Weight or Limit line counts in the difficulties of the section it sits in.
    line.counts = section;
    if (core::equalsNoCase(keyword, "plan")) {
        line.kind = AiLineKind::Plan;
        DifficultySet named = 0;
        // A bare "plan" with no word after it is a problem.
        bool other = words.count == 1;
        // Every word after "plan", not only the first few.
        forEachWord(part.substr(static_cast<std::size_t>(keyword.data() - part.data()) + keyword.size()),
                    false, [&](std::string_view word) {
                        if (core::equalsNoCase(word, kAnyDifficulty)) {
                            // "any" sets every difficulty. Words after it only add bits that are
                            // already set.
                            named = kEveryDifficulty;
                        } else if (const auto difficulty = difficultyNamed(word)) {
                            named |= bitOf(*difficulty);
                        } else {
                            other = true;
                        }
                    });
        // The section still becomes `named` despite the problem. "plan easy foo" gives an easy
        // section, and "plan foo" gives a section of no difficulty, so the lines that follow count
        // nowhere.
        if (other) line.problem = "a plan line names easy, medium, hard or any";
        section = named;
        line.counts = named;
        return;
    }
    const bool weight = core::equalsNoCase(keyword, "weight");
    // The line stays Damaged unless every check below passes, so each early return leaves a
    // Damaged line with its problem text.
    line.kind = AiLineKind::Damaged;
    if (!weight && !core::equalsNoCase(keyword, "limit")) {
        line.problem = "the line is no Weight, Limit or plan line and no comment";
        return;
    }
    // The line must have exactly three words: keyword, name and value.
    if (words.count < 3) {
        line.problem = words.count == 1 ? "the name and the value are missing" : "the value is missing";
        return;
    }
    if (words.count > 3) {
        line.problem = "more words follow the value";
        return;
    }
    const std::string_view value = words.first[2];
    if (const std::string_view problem = valueFormProblem(value, weight); !problem.empty()) {
        line.problem = problem;
        return;
    }
    // Weights are checked in tenths, one place, and limits as whole numbers. So "214748364.8"
    // fails as a weight and "2147483648" fails as a limit.
    if (!fitsIn32Bits(value, weight ? 1 : 0)) {
        line.problem = "the value is too large";
        return;
    }
    // The name and value are views into line.text, and so into the scanned text.
    line.kind = weight ? AiLineKind::Weight : AiLineKind::Limit;
    line.name = words.first[1];
    line.value = value;
}

// The words of a Weight or Limit line as the notes name it: "Weight ARM 0.2".
std::string lineWords(AiKeyword keyword, std::string_view name, std::string_view value) {
    // For example, Weight, "ARM" and "0.2" give "Weight ARM 0.2".
    std::string text(keywordOf(keyword));
    text += ' ';
    text += name;
    text += ' ';
    text += value;
    return text;
}

std::size_t index(AiKeyword keyword) { return static_cast<std::size_t>(keyword); }
std::size_t index(Difficulty difficulty) { return static_cast<std::size_t>(difficulty); }

// Two values of the same unit and keyword: the same number, or the same text.
bool sameValue(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two absent values are the same, and one absent value never equals a present one. Otherwise
    // the values match by text, or as plain decimals, as in "1" and "1.00".
    if (!a || !b) return !a && !b;
    return *a == *b || sameDecimal(*a, *b);
}

}  // namespace

// Any keyword other than Weight is named "Limit".
std::string_view keywordOf(AiKeyword keyword) { return keyword == AiKeyword::Weight ? "Weight" : "Limit"; }

std::string_view difficultyName(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return "easy";
        case Difficulty::Medium:
            return "medium";
        case Difficulty::Hard:
            return "hard";
    }
    // This is reached only for a value outside the three cases, and it gives an empty view.
    return {};
}

// The names match without regard to case, so "HARD" finds Hard. Any other word gives nullopt.
std::optional<Difficulty> difficultyNamed(std::string_view word) {
    for (const Difficulty difficulty : kDifficulties) {
        if (core::equalsNoCase(word, difficultyName(difficulty))) return difficulty;
    }
    return std::nullopt;
}

// All three difficulties give "easy, medium and hard", one gives its name alone, and an empty set
// gives "".
std::string difficultiesText(DifficultySet difficulties) {
    std::vector<std::string_view> names;
    for (const Difficulty difficulty : kDifficulties) {
        if ((difficulties & bitOf(difficulty)) != 0) names.push_back(difficultyName(difficulty));
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The text may hold only digits and at most one point, with at least one digit. So "5.", ".5" and
// "12" pass, while ".", "" and "1.2.3" fail.
bool isPlainDecimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// Leading zeros of the whole part and trailing zeros of the fraction are stripped. "007.500" gives
// "7.5", ".5" gives "0.5", "5." gives "5" and "0.0" gives "0".
std::optional<std::string> normalDecimal(std::string_view text) {
    if (!isPlainDecimal(text)) return std::nullopt;
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == kNone ? std::string_view() : text.substr(point + 1);
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    std::string normal = whole.empty() ? std::string("0") : std::string(whole);
    if (!fraction.empty()) {
        normal += '.';
        normal += fraction;
    }
    return normal;
}

// If `a` is no plain decimal the answer is false, even when b is the same text. sameValue and
// sameTaken therefore compare the text first.
bool sameDecimal(std::string_view a, std::string_view b) {
    const auto x = normalDecimal(a);
    return x && x == normalDecimal(b);
}

namespace {

// A plain decimal with its point moved `places` to the right (negative: to the left), without
// needless zeros.
std::string shiftDecimal(std::string_view text, int places) {
    // The input must be a plain decimal. The digits are joined without the point, and the point is
    // put back `places` further on. For "0.25" with +1, "025" becomes "02.5", which normalizes to
    // "2.5".
    const std::size_t point = text.find('.');
    std::string digits(text.substr(0, point));
    const std::size_t wholeDigits = digits.size();
    if (point != kNone) digits += text.substr(point + 1);
    auto newPoint = static_cast<std::ptrdiff_t>(wholeDigits) + places;
    // A point moved left past the first digit is padded with zeros in front. For "5" with -2, the
    // digits become "05" with the point at 0, so ".05" gives "0.05".
    if (newPoint < 0) {
        digits.insert(0, static_cast<std::size_t>(-newPoint), '0');
        newPoint = 0;
    }
    // A point moved right past the last digit is padded with zeros after it. For "1.5" with +2,
    // "150." gives "150".
    while (static_cast<std::ptrdiff_t>(digits.size()) < newPoint)
        digits += '0';
    digits.insert(static_cast<std::size_t>(newPoint), 1, '.');
    return *normalDecimal(digits);
}

}  // namespace

// For example, "0.25" gives "2.5", and a text that is no plain decimal gives nullopt.
std::optional<std::string> tenthsOfWeight(std::string_view weight) {
    if (!isPlainDecimal(weight)) return std::nullopt;
    return shiftDecimal(weight, 1);
}

// "3" gives "0.3". Other text goes through parseNumber and is scaled by 0.1, and text that does
// not parse gives the formatting of 0.
std::string weightOfTenths(std::string_view tenths) {
    if (isPlainDecimal(tenths)) return shiftDecimal(tenths, -1);
    return core::formatGeneral(core::parseNumber(tenths).value_or(0.0) * 0.1);
}

// ----- Reading ----------------------------------------------------------------------------------

void scanAiText(std::string_view text, const std::function<void(const AiTextLine&)>& visit) {
    // Lines before the first plan line count in every difficulty.
    DifficultySet section = kEveryDifficulty;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at a "\r" or a "\n".
        std::size_t end = text.find_first_of("\r\n", start);
        std::size_t next = end;
        if (end == kNone) {
            end = text.size();
            next = end;
        } else {
            next = end + 1;
            // "\r\n" is one line end, while a lone "\r" or "\n" each end a line. A text that ends
            // in a line end yields no empty last line.
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        }
        AiTextLine line;
        // Line numbers start at 1.
        line.number = ++number;
        // begin and end span the line with its line end, and text leaves the line end out. A last
        // line without a line end has end equal to text.size().
        line.begin = start;
        line.end = next;
        line.text = text.substr(start, end - start);
        classify(line, section);
        visit(line);
        start = next;
    }
}

// The views point into `text`, so they stay valid only while its storage lives.
std::vector<std::string_view> aiTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    scanAiText(text, [&](const AiTextLine& line) { lines.push_back(line.text); });
    return lines;
}

// "a\nb" gives "\n", "a\r\nb" gives "\r\n" and "a\rb" gives "\r". Only the first line end is
// looked at.
std::string_view lineEndOf(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == kNone || text[end] == '\n') return end == kNone ? kNewLine : std::string_view("\n");
    return end + 1 < text.size() && text[end + 1] == '\n' ? kNewLine : std::string_view("\r");
}

// "ARM; CORE" gives "ARM" and "CORE". The words are copied, so they outlive `category`.
std::vector<std::string> categoryWords(std::string_view category) {
    std::vector<std::string> words;
    forEachWord(category, true, [&](std::string_view word) { words.emplace_back(word); });
    return words;
}

namespace {

// core::foldChar of every byte, for hashing and comparing names in their loops.
const std::array<unsigned char, 256> kFolded = [] {
    // The table is built once, at static initialization. folded() indexes it with unsigned char,
    // so bytes above 127 land in the upper half.
    std::array<unsigned char, 256> folded{};
    for (std::size_t c = 0; c < folded.size(); ++c)
        folded[c] = static_cast<unsigned char>(core::foldChar(static_cast<char>(c)));
    return folded;
}();

unsigned char folded(char c) { return kFolded[static_cast<unsigned char>(c)]; }

}  // namespace

std::size_t AiTextNames::NoCaseHash::operator()(std::string_view name) const noexcept {
    // This hashes the folded bytes, which are the same bytes NoCaseEqual compares. Names that are
    // equal for NoCaseEqual therefore hash equally, as any hashed lookup using both needs.
    std::size_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : name)
        hash = (hash ^ folded(c)) * 1099511628211ULL;
    return hash;
}

bool AiTextNames::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) return false;
    }
    return true;
}

void AiTextNames::reserve(std::size_t units) {
    unitNames_.reserve(units);
    units_.reserve(units);
    // coveringStart_ gets room for one more entry than there are units.
    coveringStart_.reserve(units + 1);
}

// Each distinct word is interned once. A new word gets the next index, and a known word returns
// its first index.
std::size_t AiTextNames::blanketIndex(std::string_view word) {
    if (const auto known = blankets_.find(word); known != blankets_.end()) return known->second;
    blankets_.emplace(std::string(word), blanketWords_.size());
    blanketWords_.emplace_back(word);
    return blanketWords_.size() - 1;
}

std::size_t AiTextNames::addUnit(std::string_view name, std::span<const std::string_view> blanketWords) {
    // A name added again keeps its first index, and the blanket words passed the second time are
    // ignored.
    if (const auto known = units_.find(name); known != units_.end()) return known->second;
    const std::size_t unit = unitNames_.size();
    units_.emplace(std::string(name), unit);
    unitNames_.emplace_back(name);
    const std::size_t first = covering_.size();
    // The kEveryUnit blanket comes first for every unit added.
    covering_.push_back(blanketIndex(kEveryUnit));
    for (const std::string_view word : blanketWords) {
        // Empty words are skipped, as are words already listed for this unit, so each blanket
        // appears at most once in the unit's entries.
        if (word.empty()) continue;
        const std::size_t blanket = blanketIndex(word);
        if (std::find(covering_.begin() + static_cast<std::ptrdiff_t>(first), covering_.end(), blanket) ==
            covering_.end())
            covering_.push_back(blanket);
    }
    // This records where the unit's entries in covering_ end.
    coveringStart_.push_back(covering_.size());
    return unit;
}

AiTextNames::Found AiTextNames::find(std::string_view name) const {
    // Units are looked up before blankets, so a word that is both a unit name and a blanket word
    // counts as the unit.
    if (const auto unit = units_.find(name); unit != units_.end()) return {Kind::Unit, unit->second};
    if (const auto blanket = blankets_.find(name); blanket != blankets_.end())
        return {Kind::Blanket, blanket->second};
    return {};
}

bool AiUnitLines::named() const {
    for (const auto& keyword : values) {
        for (const AiLineValue& value : keyword) {
            if (value.line != 0) return true;
        }
    }
    return false;
}

void AiNoteList::add(std::string_view kind, std::size_t line, std::string text) {
    // Each list keeps at most kNotesPerKind notes, and later ones only raise `more`.
    if (notes.size() < kNotesPerKind) {
        notes.push_back({kind, line, std::move(text)});
    } else {
        ++more;
    }
}

std::vector<AiTextNote> AiTextMeaning::allNotes() const {
    std::vector<AiTextNote> all;
    for (std::size_t kind = 0; kind < notes.size(); ++kind) {
        all.insert(all.end(), notes[kind].notes.begin(), notes[kind].notes.end());
        if (notes[kind].more > 0)
            all.push_back({kNoteKinds[kind], 0, "and " + std::to_string(notes[kind].more) + " more"});
    }
    return all;
}

namespace {

std::size_t noteIndex(std::string_view kind) {
    // `kind` must be one of kNoteKinds, or the result equals its size.
    return static_cast<std::size_t>(std::ranges::find(kNoteKinds, kind) - kNoteKinds.begin());
}

// Where a unit's values for one keyword come from so far: the difficulties a line gave, and by
// which line.
struct Resolution {
    DifficultySet done = 0;
    std::array<std::size_t, kDifficultyCount> byLine{};
};

// The first blanket line of a word, keyword and difficulty.
struct BlanketLine {
    std::size_t line = 0;
    std::string_view name;
    std::string_view value;
};

}  // namespace

// readAiTextMeaning scans the text once. For each unit, keyword and difficulty it records the
// first own line that sets a value, and it notes damaged lines, unknown names, blanket lines, own
// lines overruled by an earlier own line, and own lines preceded by a blanket line that covers the
// unit.
AiTextMeaning readAiTextMeaning(std::string_view text, const AiTextNames& names) {
    AiTextMeaning meaning;
    meaning.units.resize(names.unitCount());
    // The note text is built only when the list still has room.
    const auto note = [&](std::string_view kind, std::size_t line, auto&& makeText) {
        AiNoteList& list = meaning.notes[noteIndex(kind)];
        if (list.notes.size() < kNotesPerKind) {
            list.add(kind, line, makeText());
        } else {
            ++list.more;  // the text of a note left out is never made
        }
    };
    // resolved tracks, per unit and keyword, which difficulties are already set and by which line.
    std::vector<std::array<Resolution, kKeywordCount>> resolved(names.unitCount());
    std::vector<std::array<std::array<BlanketLine, kDifficultyCount>, kKeywordCount>> firstBlanket(
        names.blanketCount());

    scanAiText(text, [&](const AiTextLine& line) {
        switch (line.kind) {
            case AiLineKind::Nothing:
                return;
            case AiLineKind::Plan:
                ++meaning.planLines;
                // A plan line with a problem is noted as damaged but still counts as a plan line.
                if (!line.problem.empty()) {
                    note(kNoteDamaged, line.number,
                         [&] { return std::string(line.problem) + ": " + std::string(line.text); });
                }
                return;
            case AiLineKind::Damaged:
                note(kNoteDamaged, line.number,
                     [&] { return std::string(line.problem) + ": " + std::string(line.text); });
                return;
            case AiLineKind::Weight:
            case AiLineKind::Limit:
                break;
        }
        const AiKeyword keyword = line.keyword();
        const std::size_t k = index(keyword);
        const AiTextNames::Found found = names.find(line.name);
        if (found.kind == AiTextNames::Kind::Nothing) {
            note(kNoteUnknown, line.number, [&] { return std::string(line.name); });
            return;
        }
        if (found.kind == AiTextNames::Kind::Blanket) {
            for (const Difficulty d : kDifficulties) {
                BlanketLine& first = firstBlanket[found.index][k][index(d)];
                // Only the difficulties the line counts in are recorded, and only if none was
                // recorded yet. Because the scan runs in text order, the earliest line wins.
                if ((line.counts & bitOf(d)) != 0 && first.line == 0)
                    first = {line.number, line.name, line.value};
            }
            // The blanket line is noted with the difficulties it counts in when these are not all
            // three. For example, "Weight ARM 0.2 (in easy)".
            note(kNoteBlanket, line.number, [&] {
                std::string words = lineWords(keyword, line.name, line.value);
                if (line.counts != kEveryDifficulty) {
                    words += line.counts == 0 ? " (in no difficulty)"
                                              : " (in " + difficultiesText(line.counts) + ")";
                }
                return words;
            });
            return;
        }
        const std::size_t unit = found.index;
        Resolution& resolution = resolved[unit][k];
        // These are the difficulties of this line that no earlier own line of the unit and keyword
        // has set.
        const auto newly = static_cast<DifficultySet>(line.counts & ~resolution.done);
        if (newly == 0) {
            if (line.counts == 0) return;  // a section of no difficulty: the plan line is noted
            // Every difficulty of counts is already set, so byLine holds the line that set the
            // first of them. That line is the one the note names.
            const auto earlier = std::ranges::find_if(
                kDifficulties, [&](Difficulty d) { return (line.counts & bitOf(d)) != 0; });
            note(kNoteOverruled, line.number, [&] {
                return std::string(keywordOf(keyword)) + ' ' + std::string(line.name) + ", after line " +
                       std::to_string(resolution.byLine[index(*earlier)]);
            });
            return;
        }
        DifficultySet shadowed = 0;
        const BlanketLine* earliest = nullptr;
        for (const Difficulty d : kDifficulties) {
            if ((newly & bitOf(d)) == 0) continue;
            meaning.units[unit].values[k][index(d)] = {std::string(line.value), line.number};
            resolution.byLine[index(d)] = line.number;
            // firstBlanket holds only lines scanned before this one, so any blanket entry found
            // here came earlier in the text.
            for (const std::size_t blanket : names.blanketsOf(unit)) {
                const BlanketLine& first = firstBlanket[blanket][k][index(d)];
                if (first.line == 0) continue;
                shadowed |= bitOf(d);
                if (earliest == nullptr || first.line < earliest->line) earliest = &first;
            }
        }
        resolution.done |= newly;
        if (earliest != nullptr) {
            note(kNoteBlanketFirst, line.number, [&] {
                return std::string(keywordOf(keyword)) + ' ' + std::string(line.name) + ": line " +
                       std::to_string(earliest->line) + " (" +
                       lineWords(keyword, earliest->name, earliest->value) + ") comes first in " +
                       difficultiesText(shadowed) + ", so the game takes its value";
            });
        }
    });
    return meaning;
}

// decideAiText works in two passes. The first pass finds, per keyword and difficulty, each unit's
// first own line and each blanket word's first line. The second lets the earliest blanket covering
// a unit win wherever it comes before the unit's own line, or where the unit has no own line.
std::vector<AiUnitDecisions> decideAiText(std::string_view text, const AiTextNames& names) {
    std::vector<AiUnitDecisions> decisions(names.unitCount());
    // The first line naming each unit (its own) and each blanket word, per keyword and difficulty.
    std::vector<std::array<std::array<BlanketLine, kDifficultyCount>, kKeywordCount>> firstBlanket(
        names.blanketCount());
    scanAiText(text, [&](const AiTextLine& line) {
        if (line.kind != AiLineKind::Weight && line.kind != AiLineKind::Limit) return;
        const AiTextNames::Found found = names.find(line.name);
        if (found.kind == AiTextNames::Kind::Nothing) return;
        const AiKeyword keyword = line.keyword();
        for (const Difficulty d : kDifficulties) {
            if ((line.counts & bitOf(d)) == 0) continue;
            if (found.kind == AiTextNames::Kind::Blanket) {
                BlanketLine& first = firstBlanket[found.index][index(keyword)][index(d)];
                if (first.line == 0) first = {line.number, line.name, line.value};
                continue;
            }
            AiDecision& own = decisions[found.index].at(keyword, d);
            // The first own line for each difficulty wins, and later ones are ignored.
            if (own.line == 0) own = {AiSource::Own, std::string(line.value), line.number, {}, 0};
        }
    });
    for (std::size_t unit = 0; unit < decisions.size(); ++unit) {
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            for (const Difficulty d : kDifficulties) {
                const BlanketLine* earliest = nullptr;
                for (const std::size_t blanket : names.blanketsOf(unit)) {
                    const BlanketLine& first = firstBlanket[blanket][index(keyword)][index(d)];
                    if (first.line != 0 && (earliest == nullptr || first.line < earliest->line))
                        earliest = &first;
                }
                AiDecision& decision = decisions[unit].at(keyword, d);
                // An own line earlier than every covering blanket line keeps the decision.
                // Otherwise the blanket's value is taken, and the own line number, or 0, is kept
                // as the decision's last field.
                if (earliest == nullptr || (decision.line != 0 && decision.line < earliest->line)) continue;
                decision = {AiSource::Category, std::string(earliest->value), earliest->line,
                            std::string(earliest->name), decision.line};
            }
        }
    }
    return decisions;
}

std::vector<AiBlanketValues> blanketLinesOf(std::string_view text, const AiTextNames& names) {
    std::vector<AiBlanketValues> lines;
    // This maps each blanket word to its place in `lines`, so the words appear in the order they
    // first occur in the text.
    std::vector<std::size_t> at(names.blanketCount(), kNone);  // by blanket word: its index in lines
    scanAiText(text, [&](const AiTextLine& line) {
        if (line.kind != AiLineKind::Weight && line.kind != AiLineKind::Limit) return;
        const AiTextNames::Found found = names.find(line.name);
        if (found.kind != AiTextNames::Kind::Blanket) return;
        if (at[found.index] == kNone) {
            at[found.index] = lines.size();
            // The value "" stands for no line yet in that difficulty.
            AiBlanketValues& added = lines.emplace_back(AiBlanketValues{std::string(line.name), {}});
            for (auto& keyword : added.values)
                keyword.fill(std::string());
        }
        AiBlanketValues& values = lines[at[found.index]];
        for (const Difficulty d : kDifficulties) {
            auto& value = values.at(line.keyword(), d);
            // Only difficulties still empty are filled, so the first line counting in each
            // difficulty gives its value. The word keeps the spelling of its first line.
            if ((line.counts & bitOf(d)) != 0 && value->empty()) value = std::string(line.value);
        }
    });
    return lines;
}

bool sameTaken(const AiDecision& a, const AiDecision& b) {
    // Two decisions without a line are the same. Otherwise the values match by text or as plain
    // decimals.
    if (a.line == 0 || b.line == 0) return a.line == 0 && b.line == 0;
    return a.value == b.value || sameDecimal(a.value, b.value);
}

// foreignLinesOf counts the lines a text written by writeAiText would not have: comments other
// than its headers, plan sections, damaged lines, blanket lines for words not in `kept`, and lines
// of unknown names.
AiForeignLines foreignLinesOf(std::string_view text, const AiTextNames& names,
                              std::span<const std::string> kept) {
    AiForeignLines foreign;
    scanAiText(text, [&](const AiTextLine& line) {
        switch (line.kind) {
            case AiLineKind::Nothing: {
                // Blank lines have no words, so they are not counted as comments.
                const std::string_view words = core::trimBlanks(line.text);
                if (!words.empty() && words != core::trimBlanks(kCreatedBy) &&
                    words != core::trimBlanks(kWeightsHeader) && words != core::trimBlanks(kLimitsHeader)) {
                    ++foreign.comments;
                }
                return;
            }
            case AiLineKind::Plan:
                ++foreign.plans;
                return;
            case AiLineKind::Damaged: {
                // A Weight or Limit line of a cached unit without its value is the program's own: a new
                // text writes a limit as the store holds it, also an empty one.
                const Words words = wordsOf(wordPart(line.text));
                // Exactly "Weight NAME" or "Limit NAME", with NAME a known unit and no value, is
                // not counted as damaged.
                const bool own = words.count == 2 &&
                                 (core::equalsNoCase(words.first[0], "weight") ||
                                  core::equalsNoCase(words.first[0], "limit")) &&
                                 names.find(words.first[1]).kind == AiTextNames::Kind::Unit;
                if (!own) ++foreign.damaged;
                return;
            }
            case AiLineKind::Weight:
            case AiLineKind::Limit:
                break;
        }
        const AiTextNames::Found found = names.find(line.name);
        // The kept words match the name without regard to case. Lines of units are never counted
        // here.
        if (found.kind == AiTextNames::Kind::Blanket &&
            std::ranges::none_of(
                kept, [&](const std::string& word) { return core::equalsNoCase(word, line.name); }))
            ++foreign.blanket;
        if (found.kind == AiTextNames::Kind::Nothing) ++foreign.unknown;
    });
    return foreign;
}

std::string foreignLinesText(const AiForeignLines& lines) {
    std::vector<std::string> parts;
    const auto add = [&](std::size_t count, std::string_view one, std::string_view many) {
        // A zero count adds nothing.
        if (count > 0) parts.push_back(std::to_string(count) + ' ' + std::string(count == 1 ? one : many));
    };
    add(lines.blanket, "line for a whole category", "lines for whole categories");
    add(lines.comments, "comment", "comments");
    add(lines.unknown, "line of a name with no unit file in the cache",
        "lines of names with no unit file in the cache");
    add(lines.plans, "plan section", "plan sections");
    add(lines.damaged, "damaged line", "damaged lines");
    std::string text;
    // For example, "1 comment and 2 plan sections". All counts at zero give "".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// ----- Writing ----------------------------------------------------------------------------------

bool AiUnitValues::differs(AiKeyword keyword) const {
    const auto& of = values[index(keyword)];
    // The keyword differs when the value at index 0 differs from either of the other two. An
    // absent value differs from a present one.
    return !sameValue(of[0], of[1]) || !sameValue(of[0], of[2]);
}

namespace {

void appendLine(std::string& text, AiKeyword keyword, std::string_view name, std::string_view value,
                std::string_view lineEnd) {
    text += keywordOf(keyword);
    text += ' ';
    text += name;
    text += ' ';
    text += value;
    text += lineEnd;
}

}  // namespace

namespace {

// The value a blanket line has in `difficulty`; nullopt for no line.
std::optional<std::string> blanketValue(const AiBlanketValues& blanket, AiKeyword keyword,
                                        Difficulty difficulty) {
    const auto& value = blanket.at(keyword, difficulty);
    // A blanket value of "" means there is no line in that difficulty.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

bool blanketDiffers(const AiBlanketValues& blanket, AiKeyword keyword) {
    const auto easy = blanketValue(blanket, keyword, Difficulty::Easy);
    return !sameValue(easy, blanketValue(blanket, keyword, Difficulty::Medium)) ||
           !sameValue(easy, blanketValue(blanket, keyword, Difficulty::Hard));
}

}  // namespace

// writeAiText writes the created-by line and the Weight and Limit blocks. If any unit or blanket
// value differs by difficulty, it also writes a plan section per difficulty, and blanket lines
// then go only there.
std::string writeAiText(std::span<const AiTextUnit> units, std::span<const AiBlanketValues> blankets) {
    // With sections, every blanket line goes into them: before them it would come first for the
    // units whose lines are there.
    const auto anyDiffers = [](const auto& list, const auto& differs) {
        return std::ranges::any_of(list, [&](const auto& item) {
            return differs(item, AiKeyword::Weight) || differs(item, AiKeyword::Limit);
        });
    };
    const bool perDifficulty =
        anyDiffers(units,
                   [](const AiTextUnit& unit, AiKeyword keyword) { return unit.values.differs(keyword); }) ||
        anyDiffers(blankets, blanketDiffers);
    std::array<std::string, kKeywordCount> lines;
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        for (const AiTextUnit& unit : units) {
            const auto& value = unit.values.at(keyword, Difficulty::Easy);
            // A unit whose values differ goes only into the sections. A unit with no easy value
            // writes no line here.
            if (!unit.values.differs(keyword) && value)
                appendLine(lines[index(keyword)], keyword, unit.name, *value, kNewLine);
        }
        if (perDifficulty) continue;
        for (const AiBlanketValues& blanket : blankets) {
            if (const auto value = blanketValue(blanket, keyword, Difficulty::Easy))
                appendLine(lines[index(keyword)], keyword, blanket.word, *value, kNewLine);
        }
    }
    std::string text;
    // The extra 128 bytes leave room for the header lines.
    text.reserve(lines[0].size() + lines[1].size() + 128);
    // The layout is: the created-by line, an empty line, the Weights header, an empty line, the
    // weight lines, two line ends, the Limits header, an empty line, then the limit lines.
    text.append(kCreatedBy).append(kNewLine).append(kNewLine);
    text.append(kWeightsHeader).append(kNewLine).append(kNewLine);
    text += lines[index(AiKeyword::Weight)];
    text.append(kNewLine).append(kNewLine);
    text.append(kLimitsHeader).append(kNewLine).append(kNewLine);
    text += lines[index(AiKeyword::Limit)];
    // Without sections, the text ends after the limit lines.
    if (!perDifficulty) return text;
    for (const Difficulty difficulty : kDifficulties) {
        // Each section begins with a line end and a "plan easy"-style line. Within a section,
        // weights are written before limits, and units before blanket words.
        text.append(kNewLine).append("plan ").append(difficultyName(difficulty)).append(kNewLine);
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            for (const AiTextUnit& unit : units) {
                if (!unit.values.differs(keyword)) continue;
                if (const auto& value = unit.values.at(keyword, difficulty)) {
                    appendLine(text, keyword, unit.name, *value, kNewLine);
                }
            }
            for (const AiBlanketValues& blanket : blankets) {
                if (const auto value = blanketValue(blanket, keyword, difficulty))
                    appendLine(text, keyword, blanket.word, *value, kNewLine);
            }
        }
    }
    return text;
}

namespace {

// A section of a text as the merge sees it; the first one is the part before the first plan line.
struct MergeSection {
    // The first section counts every difficulty, and its afterPlanLine of 0 is the start of the
    // text.
    DifficultySet counts = kEveryDifficulty;
    std::size_t afterPlanLine = 0;
    std::size_t afterLastWords = kNone;  // after its last line that is not blank
    std::size_t afterLastLine = kNone;   // after its last Weight or Limit line
    std::array<std::size_t, kKeywordCount> firstBlanket = {kNone, kNone};
    std::array<std::size_t, kKeywordCount> afterLastOfKeyword = {kNone, kNone};

    // Where a new line of `keyword` goes: before the first blanket line of that keyword, else after
    // the last line of that keyword, else after the last Weight or Limit line, else after the plan
    // line (before the first plan: after the last line that is not blank).
    [[nodiscard]] std::size_t insertionPoint(AiKeyword keyword) const {
        const std::size_t k = index(keyword);
        if (firstBlanket[k] != kNone) return firstBlanket[k];
        if (afterLastOfKeyword[k] != kNone) return afterLastOfKeyword[k];
        if (afterLastLine != kNone) return afterLastLine;
        if (afterPlanLine == 0 && afterLastWords != kNone) return afterLastWords;
        return afterPlanLine;
    }
    // Where a new line for a whole category goes: after the section's last line that is not blank.
    [[nodiscard]] std::size_t endPoint() const {
        return afterLastWords != kNone ? afterLastWords : afterPlanLine;
    }
};

// A line of an included unit.
struct MergeLine {
    std::size_t number = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    // valueBegin is the offset of the value in the whole text, so the merge can replace just the
    // value.
    std::size_t valueBegin = 0;
    std::string_view value;
    std::string_view text;
    DifficultySet counts = 0;
};

// One change of the text: the bytes [begin, end) become `insert`.
struct MergeEdit {
    std::size_t begin = 0;
    std::size_t end = 0;
    int rank = 0;  // at one offset: lines added (0) before a line changed or taken out (1)
    AiKeyword keyword = AiKeyword::Weight;
    // This is the unit index used as a sort key. Blanket words sort after all units, and new
    // sections sort last.
    std::size_t unit = 0;
    std::string insert;
    // A removal has 0 changed lines.
    std::size_t changedLines = 0;  // lines of `insert` that count as changed
};

// The value of a unit for a keyword and difficulty as the merge may write it: a plain decimal,
// whole for a limit.
std::optional<std::string> writable(const AiUnitValues& values, AiKeyword keyword, Difficulty difficulty) {
    // A limit "5" is writable; "5.0", "-1" and an absent value are not.
    const auto& value = values.at(keyword, difficulty);
    if (!value || !isPlainDecimal(*value)) return std::nullopt;
    if (keyword == AiKeyword::Limit && value->find('.') != std::string::npos) return std::nullopt;
    return value;
}

using Wanted = std::array<std::optional<std::string>, kDifficultyCount>;

// The one value `difficulties` all want; nullopt when they differ or one wants none.
std::optional<std::string> commonValue(const Wanted& wanted, DifficultySet difficulties) {
    // With wanted {"1", "1.0", nullopt}, easy and medium give "1", but adding hard gives nullopt.
    // An empty set also gives nullopt.
    std::optional<std::string> value;
    for (const Difficulty d : kDifficulties) {
        if ((difficulties & bitOf(d)) == 0) continue;
        const auto& want = wanted[index(d)];
        if (!want || (value && !sameDecimal(*value, *want))) return std::nullopt;
        if (!value) value = want;
    }
    return value;
}

}  // namespace

// mergeIntoAiText first records the sections and the lines of each unit and blanket word. It then
// edits values in place, removes lines that cannot carry the wanted values, adds missing lines
// into matching sections or new sections at the end, and applies all edits in offset order. It
// returns the new text, the numbers of its changed lines, and the removed lines.
AiTextMerge mergeIntoAiText(std::string_view text, const AiTextNames& names,
                            std::span<const std::optional<AiUnitValues>> units,
                            std::span<const AiBlanketValues> blankets) {
    // Added lines use the text's own line end.
    const std::string_view lineEnd = lineEndOf(text);
    // Section 0 is the part before the first plan line.
    std::vector<MergeSection> sections(1);
    std::vector<std::array<std::vector<MergeLine>, kKeywordCount>> unitLines(names.unitCount());
    std::vector<std::array<std::vector<MergeLine>, kKeywordCount>> blanketLines(blankets.size());
    scanAiText(text, [&](const AiTextLine& line) {
        if (line.kind == AiLineKind::Plan) {
            sections.push_back({line.counts, line.end, kNone, kNone, {kNone, kNone}, {kNone, kNone}});
            return;
        }
        MergeSection& section = sections.back();
        // afterLastWords follows every line with words, including comments and damaged lines.
        if (!core::trimBlanks(line.text).empty()) section.afterLastWords = line.end;
        if (line.kind != AiLineKind::Weight && line.kind != AiLineKind::Limit) return;
        const std::size_t k = index(line.keyword());
        section.afterLastLine = line.end;
        const AiTextNames::Found found = names.find(line.name);
        // line.value is a view into `text`, because classify takes it from line.text. The pointer
        // difference is therefore its offset.
        const auto valueBegin = static_cast<std::size_t>(line.value.data() - text.data());
        const MergeLine merged{line.number, line.begin, line.end,   valueBegin,
                               line.value,  line.text,  line.counts};
        // Lines that name no unit, whether blanket words or unknown names, are matched to the
        // given blankets by word, without regard to case.
        if (found.kind != AiTextNames::Kind::Unit) {
            const auto set = std::ranges::find_if(blankets, [&](const AiBlanketValues& blanket) {
                return core::equalsNoCase(blanket.word, line.name);
            });
            if (set != blankets.end())
                blanketLines[static_cast<std::size_t>(set - blankets.begin())][k].push_back(merged);
        }
        // A blanket line only marks where the section's first blanket line of the keyword starts.
        // It does not move afterLastOfKeyword, so new unit lines go before it.
        if (found.kind == AiTextNames::Kind::Blanket) {
            if (section.firstBlanket[k] == kNone) section.firstBlanket[k] = line.begin;
            return;
        }
        section.afterLastOfKeyword[k] = line.end;
        // Only units with values given have their lines collected.
        if (found.kind != AiTextNames::Kind::Unit || found.index >= units.size() || !units[found.index])
            return;
        unitLines[found.index][k].push_back(merged);
    });

    AiTextMerge merge;
    std::vector<MergeEdit> edits;
    // newSections collects lines per difficulty, for plan sections appended to the text.
    std::array<std::string, kDifficultyCount> newSections;  // lines for sections added at the end
    // Adds a line of `name` for the difficulties of `missing`: one in each section whose
    // difficulties are all missing and want one value (where a unit's new line goes, or at the
    // section's end for a blanket word), the rest in sections added at the end.
    const auto addMissing = [&](AiKeyword keyword, std::string_view name, std::size_t order, bool blanket,
                                const Wanted& wanted, DifficultySet missing) {
        for (const MergeSection& section : sections) {
            if (missing == 0) break;
            // A section qualifies only when it has difficulties and all of them are still missing.
            if (section.counts == 0 || (section.counts & ~missing) != 0) continue;
            const auto value = commonValue(wanted, section.counts);
            if (!value) continue;
            std::string line;
            appendLine(line, keyword, name, *value, lineEnd);
            // The insertion is zero-width. A blanket line goes at the section's end, and a unit
            // line goes where insertionPoint places it.
            const std::size_t at = blanket ? section.endPoint() : section.insertionPoint(keyword);
            edits.push_back({at, at, 0, keyword, order, std::move(line), 1});
            // The section's difficulties are now served, so later sections cannot take them again.
            missing &= static_cast<DifficultySet>(~section.counts);
        }
        // Callers put into `missing` only difficulties that have a wanted value, so the
        // dereference holds.
        for (const Difficulty d : kDifficulties) {
            if ((missing & bitOf(d)) != 0)
                appendLine(newSections[index(d)], keyword, name, *wanted[index(d)], lineEnd);
        }
    };
    const std::size_t unitCount = std::min(units.size(), names.unitCount());
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        const std::size_t k = index(keyword);
        for (std::size_t unit = 0; unit < unitCount; ++unit) {
            if (!units[unit]) continue;
            Wanted wanted;
            for (const Difficulty d : kDifficulties)
                wanted[index(d)] = writable(*units[unit], keyword, d);
            // These are the difficulties no earlier line of the unit and keyword has decided yet.
            DifficultySet open = kEveryDifficulty;
            for (const MergeLine& line : unitLines[unit][k]) {
                // Only difficulties not decided by an earlier line count, since the first line
                // decides.
                const auto counted = static_cast<DifficultySet>(line.counts & open);
                if (counted == 0) continue;  // overruled, or counts nowhere: the line stays
                bool noValue = true;
                for (const Difficulty d : kDifficulties) {
                    if ((counted & bitOf(d)) != 0 && wanted[index(d)]) noValue = false;
                }
                if (noValue) {
                    open &= static_cast<DifficultySet>(~counted);  // nothing of the program's: the line stays
                    continue;
                }
                // All difficulties the line decides want one value. The line is then kept, and
                // only its value is replaced when it differs as a decimal. "0.20" against "0.2" is
                // left as is.
                if (const auto value = commonValue(wanted, counted)) {
                    open &= static_cast<DifficultySet>(~counted);
                    if (!sameDecimal(line.value, *value)) {
                        edits.push_back({line.valueBegin, line.valueBegin + line.value.size(), 1, keyword,
                                         unit, *value, 1});
                    }
                    continue;
                }
                // One line cannot carry values that differ by difficulty.
                edits.push_back({line.begin, line.end, 1, keyword, unit, {}, 0});
                merge.removedLines.push_back({"removed", line.number, std::string(line.text)});
            }
            DifficultySet missing = 0;
            for (const Difficulty d : kDifficulties) {
                if ((open & bitOf(d)) != 0 && wanted[index(d)]) missing |= bitOf(d);
            }
            // Units are ordered by index, so at one offset their added lines follow the unit
            // order.
            addMissing(keyword, names.unitName(unit), unit, false, wanted, missing);
        }
        for (std::size_t b = 0; b < blankets.size(); ++b) {
            const AiBlanketValues& blanket = blankets[b];
            const std::size_t order = unitCount + b;  // after the units' lines added at one place
            // Per difficulty: the value set, "" for no line, nullopt where the text's lines stay.
            Wanted wanted;
            for (const Difficulty d : kDifficulties) {
                const auto& value = blanket.at(keyword, d);
                // A blanket word's wanted value stays nullopt when its value is absent or no plain
                // decimal. The text's lines then keep their values there.
                if (value && (value->empty() || isPlainDecimal(*value))) wanted[index(d)] = value;
            }
            DifficultySet open = kEveryDifficulty;
            for (const MergeLine& line : blanketLines[b][k]) {
                const auto counted = static_cast<DifficultySet>(line.counts & open);
                if (counted == 0) continue;
                // What each difficulty the line decides should get; its own value where nothing is set.
                std::optional<std::string> one;
                bool same = true;
                for (const Difficulty d : kDifficulties) {
                    if ((counted & bitOf(d)) == 0) continue;
                    // A difficulty with no set value keeps the line's own value.
                    const std::string want = wanted[index(d)].value_or(std::string(line.value));
                    if (!one) {
                        one = want;
                    } else if (*one != want && !sameDecimal(*one, want)) {
                        same = false;
                    }
                }
                // One non-empty value for all the line's difficulties keeps the line, with its
                // value edited if needed. If all want "", the line is removed.
                if (same && !one->empty()) {
                    open &= static_cast<DifficultySet>(~counted);
                    if (*one != line.value && !sameDecimal(line.value, *one)) {
                        edits.push_back({line.valueBegin, line.valueBegin + line.value.size(), 1, keyword,
                                         order, *one, 1});
                    }
                    continue;
                }
                // Taken out: no line wanted, or values that one line cannot carry. A difficulty set to
                // nothing keeps the line's value, in a line of its own.
                if (!same) {
                    // The difficulties that kept the line's value get it back through an added
                    // line. For example, {easy "0.3", medium unset, hard ""} on a line of "0.2"
                    // removes the line and re-adds easy 0.3 and medium 0.2.
                    for (const Difficulty d : kDifficulties) {
                        if ((counted & bitOf(d)) != 0 && !wanted[index(d)])
                            wanted[index(d)] = std::string(line.value);
                    }
                }
                edits.push_back({line.begin, line.end, 1, keyword, order, {}, 0});
                merge.removedLines.push_back({"removed", line.number, std::string(line.text)});
            }
            DifficultySet missing = 0;
            for (const Difficulty d : kDifficulties) {
                // A wanted "" adds no line.
                if ((open & bitOf(d)) != 0 && wanted[index(d)] && !wanted[index(d)]->empty())
                    missing |= bitOf(d);
            }
            addMissing(keyword, blanket.word, order, true, wanted, missing);
        }
    }
    for (const Difficulty d : kDifficulties) {
        std::string& lines = newSections[index(d)];
        if (lines.empty()) continue;
        // Counting the last byte of lineEnd counts the collected lines. Two more are added for the
        // empty line and the plan line the section opens with.
        const auto count = static_cast<std::size_t>(std::ranges::count(lines, lineEnd.back()));
        std::string section;
        section.append(lineEnd).append("plan ").append(difficultyName(d)).append(lineEnd).append(lines);
        // Its empty line and plan line are new too.
        edits.push_back({text.size(), text.size(), 2, AiKeyword::Limit, unitCount + blankets.size(),
                         std::move(section), count + 2});
    }
    // Edits are sorted by offset. At one offset, added lines come before changed or removed lines,
    // and new sections come last; ties fall to keyword, then order. Being stable, the sort keeps
    // the push order among equal keys.
    std::ranges::stable_sort(edits, {}, [](const MergeEdit& edit) {
        return std::tuple(edit.begin, edit.rank, edit.keyword, edit.unit);
    });

    // The new text, and where each changed line starts in it.
    std::string& out = merge.text;
    out.reserve(text.size() + edits.size() * 32);
    std::vector<std::pair<std::size_t, std::size_t>> changedAt;  // offset in out, lines
    std::size_t at = 0;
    for (const MergeEdit& edit : edits) {
        // This copies the untouched bytes up to the edit. A removal or value change then skips to
        // edit.end.
        out.append(text.substr(at, edit.begin - at));
        // A line added after a last line without a line end starts a line of its own.
        if (edit.rank != 1 && edit.begin == text.size() && !out.empty() && out.back() != '\n' &&
            out.back() != '\r') {
            out += lineEnd;
        }
        // This records where the inserted text starts in `out`. A value edit starts mid-line, and
        // the count below still finds that line.
        if (edit.changedLines > 0) changedAt.emplace_back(out.size(), edit.changedLines);
        out += edit.insert;
        at = edit.end;
    }
    out.append(text.substr(at));

    // Lines are counted as scanAiText counts them: "\n", or a "\r" not followed by "\n", ends a
    // line. The offsets rise with the sorted edits, so one forward pass suffices.
    std::size_t lineNumber = 1;
    std::size_t scanned = 0;
    for (const auto& [offset, count] : changedAt) {
        for (; scanned < offset; ++scanned) {
            if (out[scanned] == '\n' ||
                (out[scanned] == '\r' && (scanned + 1 >= out.size() || out[scanned + 1] != '\n'))) {
                ++lineNumber;
            }
        }
        for (std::size_t i = 0; i < count; ++i)
            merge.changedLines.push_back(lineNumber + i);
    }
    // Several value edits on one line, or added lines beside them, can give one number more than
    // once. Sorting and unique leave each line once.
    std::ranges::sort(merge.changedLines);
    merge.changedLines.erase(std::unique(merge.changedLines.begin(), merge.changedLines.end()),
                             merge.changedLines.end());
    // Removed lines carry their numbers in the input text, while changedLines refer to the new
    // text.
    std::ranges::sort(merge.removedLines, {}, &AiTextNote::line);
    return merge;
}

}  // namespace velmora::profile
