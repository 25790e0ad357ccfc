// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiTextFormat.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::profile {
namespace {

// ----- Values -----------------------------------------------------------------------------------

struct WeightCase {
    const char* name;
    const char* text;     // as an AI text writes it
    const char* tenths;   // as the store keeps it; "" for no plain decimal
    const char* written;  // the store's tenths written back
    friend void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }
};

class Weights : public testing::TestWithParam<WeightCase> {};

TEST_P(Weights, AreKeptExactlyInTenths) {
    const WeightCase& c = GetParam();
    // tenthsOfWeight gives the weight times ten by moving the decimal point one place right and
    // dropping needless zeros. "0.25" gives "2.5" and "007.250" gives "72.5"; text that is not a
    // plain decimal gives nothing.
    const auto tenths = tenthsOfWeight(c.text);
    // value_or("") lets the table write "" for no value.
    EXPECT_EQ(tenths.value_or(""), c.tenths);
    if (tenths) {
        EXPECT_EQ(weightOfTenths(*tenths), c.written);
        // weightOfTenths moves the point back, so the round trip must name the same number as the
        // text, for example "007.250" to "72.5" to "7.25".
        EXPECT_TRUE(sameDecimal(weightOfTenths(*tenths), c.text));
    }
}

// Working on digits keeps ManyDigits exact: all 18 fraction digits survive, where a double would
// round them. Commas, exponents and empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Weights,
    testing::Values(
        WeightCase{"Hundredths", "0.25", "2.5", "0.25"}, WeightCase{"Thousandths", "0.045", "0.45", "0.045"},
        WeightCase{"Tenths", "0.5", "5", "0.5"}, WeightCase{"Whole", "1", "10", "1"},
        WeightCase{"Zero", "0", "0", "0"}, WeightCase{"NeedlessZeros", "007.250", "72.5", "7.25"},
        WeightCase{"NoWholeDigits", ".05", "0.5", "0.05"}, WeightCase{"NoFraction", "3.", "30", "3"},
        WeightCase{"ManyDigits", "0.123456789012345678", "1.23456789012345678", "0.123456789012345678"},
        WeightCase{"Comma", "0,25", "", ""}, WeightCase{"Exponent", "1e2", "", ""},
        WeightCase{"Empty", "", "", ""}),
    test::CaseName{});

TEST(Weights, StoredTextsThatAreNoPlainDecimalAreWrittenAsBefore) {
    // Stored text that is not a plain decimal is read as a number of tenths. "1e2" is 100 tenths,
    // so it is written as "10"; "" and "heavy" give "0".
    EXPECT_EQ(weightOfTenths("37"), "3.7");
    EXPECT_EQ(weightOfTenths(" 25 "), "2.5");  // the general number format of the number
    EXPECT_EQ(weightOfTenths("1e2"), "10");
    EXPECT_EQ(weightOfTenths(""), "0");
    EXPECT_EQ(weightOfTenths("heavy"), "0");
    // sameDecimal compares numbers, not text, and text that is not a number is never the same, not
    // even as itself.
    EXPECT_TRUE(sameDecimal("0.250", ".25"));
    EXPECT_FALSE(sameDecimal("0.25", "0.2"));
    EXPECT_FALSE(sameDecimal("x", "x"));
}

// ----- Reading ----------------------------------------------------------------------------------

// Each line as the scanner reads it: "N KIND [NAME VALUE] in DIFFICULTIES [: PROBLEM]".
std::string scanned(std::string_view text) {
    std::string out;
    scanAiText(text, [&](const AiTextLine& line) {
        // The names follow AiLineKind's order because the kind is used as an index, so a new kind
        // needs its name added here.
        static constexpr const char* kKinds[] = {"nothing", "plan", "weight", "limit", "damaged"};
        out += std::to_string(line.number) + ' ' + kKinds[static_cast<int>(line.kind)];
        if (line.kind == AiLineKind::Weight || line.kind == AiLineKind::Limit) {
            out += ' ' + std::string(line.name) + ' ' + std::string(line.value);
        }
        // counts prints as a number; the cases show easy as 1, medium as 2 and hard as 4, so 7
        // means every difficulty and 6 means medium and hard.
        if (line.kind != AiLineKind::Nothing) out += " in " + std::to_string(line.counts);
        if (!line.problem.empty()) out += ": " + std::string(line.problem);
        out += '\n';
    });
    return out;
}

struct ScanCase {
    const char* name;
    const char* text;
    const char* lines;
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

class Scan : public testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ReadsEachLineAsTheGameDoes) { EXPECT_EQ(scanned(GetParam().text), GetParam().lines); }

// Every kind of line end (CRLF, LF, CR, or none at the end) closes one line. "//" and "#" start a
// comment, including after a value, but a single "/" does not. A plan line sets the difficulties
// of the lines after it: a bare "plan" leaves none (0), and "plan very hard" still counts hard (4)
// while noting the problem. The largest weight is 2147483647 tenths, the int32 maximum, so
// 214748364.7 passes and 214748364.8 is too large.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    testing::Values(
        ScanCase{
            "KeywordsInAnyCaseAndEveryLineEnd",
            "weight armcom 2.5\r\nWEIGHT Corak 1\nLimit ARMCOM 2\rlimit corak 0",
            "1 weight armcom 2.5 in 7\n2 weight Corak 1 in 7\n3 limit ARMCOM 2 in 7\n4 limit corak 0 in 7\n"},
        ScanCase{"CommentsHashesAndBlankLines",
                 "// a community text\n   \nWeight A 1 // the commander\nLimit A 2# two\n# Limit B "
                 "3\n\tWeight  X\t3  ",
                 "1 nothing\n2 nothing\n3 weight A 1 in 7\n4 limit A 2 in 7\n5 nothing\n6 weight X 3 in 7\n"},
        ScanCase{
            "PlanSections",
            "Limit A 1\nplan easy\nLimit A 2\nPLAN medium HARD\nLimit A 3\nplan any\nLimit A 4\nplan\nLimit "
            "A 5\n"
            "plan very hard\nLimit A 6\n",
            "1 limit A 1 in 7\n2 plan in 1\n3 limit A 2 in 1\n4 plan in 6\n5 limit A 3 in 6\n6 plan in 7\n"
            "7 limit A 4 in 7\n8 plan in 0: a plan line names easy, medium, hard or any\n9 limit A 5 in 0\n"
            "10 plan in 4: a plan line names easy, medium, hard or any\n11 limit A 6 in 4\n"},
        ScanCase{
            "DamagedLines",
            "Build A 1\nWeight\nWeight A\nWeight A 1 extra\nWeight A -1\nWeight A +1\nWeight A 0,5\n"
            "Weight A 1e2\nWeight A .\nLimit A 2.0\nLimit A 2x\nLimit A 2147483648\nWeight A 214748364.8\n"
            "Weight A 214748364.7\n/ Weight A 1\n",
            "1 damaged in 7: the line is no Weight, Limit or plan line and no comment\n"
            "2 damaged in 7: the name and the value are missing\n"
            "3 damaged in 7: the value is missing\n"
            "4 damaged in 7: more words follow the value\n"
            "5 damaged in 7: the value is negative\n"
            "6 damaged in 7: the value has a sign\n"
            "7 damaged in 7: the value has a decimal comma; the game reads a decimal point (0.25)\n"
            "8 damaged in 7: the value is not a decimal number\n"
            "9 damaged in 7: the value is not a decimal number\n"
            "10 damaged in 7: a limit is a whole number\n"
            "11 damaged in 7: the value is not a whole number\n"
            "12 damaged in 7: the value is too large\n"
            "13 damaged in 7: the value is too large\n"
            "14 weight A 214748364.7 in 7\n"
            "15 damaged in 7: the line is no Weight, Limit or plan line and no comment\n"}),
    test::CaseName{});

TEST(Scan, LineEndsAndOffsetsCoverTheText) {
    // Joining each line's begin to end span gives back the whole text, so the spans meet end to
    // end and include their line ends.
    const std::string_view text = "a\r\nb\nc\rd";
    std::string rebuilt;
    scanAiText(text,
               [&](const AiTextLine& line) { rebuilt += text.substr(line.begin, line.end - line.begin); });
    EXPECT_EQ(rebuilt, text);
    // lineEndOf reports the line end the text uses, and "\r\n" for a text that has none.
    EXPECT_EQ(lineEndOf(text), "\r\n");
    EXPECT_EQ(lineEndOf("a\nb"), "\n");
    EXPECT_EQ(lineEndOf("a\rb"), "\r");
    EXPECT_EQ(lineEndOf("a"), "\r\n");
}

// ARMCOM (ARM COMMANDER), ARMSOLAR (ARM ENERGY LEVEL1), CORAK (CORE KBOT), CORGATOR (CORE TANK).
AiTextNames cache() {
    // Units get indices in the order they are added (ARMCOM 0, ARMSOLAR 1, CORAK 2, CORGATOR 3),
    // and the Merge test relies on this order. Each word list has ARM or CORE first and last.
    AiTextNames names;
    const std::vector<std::string_view> armcom{"ARM", "COMMANDER", "ARM"};
    const std::vector<std::string_view> solar{"ARM", "ENERGY", "LEVEL1", "ARM"};
    const std::vector<std::string_view> corak{"CORE", "KBOT", "LEVEL1", "CORE"};
    const std::vector<std::string_view> gator{"CORE", "TANK", "LEVEL1", "CORE"};
    names.addUnit("ARMCOM", armcom);
    names.addUnit("ARMSOLAR", solar);
    names.addUnit("CORAK", corak);
    names.addUnit("CORGATOR", gator);
    return names;
}

// What a meaning says of each unit: "UNIT Weight|Limit easy/medium/hard" with "-" for no line.
std::string valuesOf(const AiTextMeaning& meaning, const AiTextNames& names) {
    std::string out;
    for (std::size_t unit = 0; unit < meaning.units.size(); ++unit) {
        // Units the text never names are left out, so the expected strings list only named units.
        if (!meaning.units[unit].named()) continue;
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            out += names.unitName(unit) + ' ' + std::string(keywordOf(keyword));
            for (const Difficulty d : kDifficulties) {
                const AiLineValue& value = meaning.units[unit].at(keyword, d);
                out +=
                    (d == Difficulty::Easy ? " " : "/") + (value.line == 0 ? std::string("-") : value.value);
            }
            out += '\n';
        }
    }
    return out;
}

// A text in the shape of community AI files: a pre-plan block of unit weights ending with
// blanket weights, limits per difficulty, mixed case, comments of both kinds, names of nothing.
const char* const kCommunityText =
    "// Community AI, v12\r\n"
    "\r\n"
    "weight ARMCOM 0.45\r\n"
    "Weight armsolar 0.045 # cheap\r\n"
    "Weight CORAK 1\r\n"
    "Weight BIGBOT 0.5\r\n"
    "Weight ENERGY 0.25\r\n"
    "Weight ARM 0.2\r\n"
    "\r\n"
    "plan easy\r\n"
    "Limit CORAK 2\r\n"
    "Limit ALL 10\r\n"
    "plan medium hard\r\n"
    "Limit CORAK 5\r\n"
    "Limit corak 6\r\n"
    "limit ARMSOLAR 3\r\n"
    "Weight CORGATOR 0,5\r\n"
    "plan hard\r\n"
    "Limit CORAK 9\r\n"
    "Weight CORGATOR 0.3\r\n";

TEST(Meaning, TheFirstLineThatCountsInADifficultyWins) {
    const AiTextNames names = cache();
    const AiTextMeaning meaning = readAiTextMeaning(kCommunityText, names);
    EXPECT_EQ(valuesOf(meaning, names),
              "ARMCOM Weight 0.45/0.45/0.45\nARMCOM Limit -/-/-\n"
              "ARMSOLAR Weight 0.045/0.045/0.045\nARMSOLAR Limit -/3/3\n"
              "CORAK Weight 1/1/1\nCORAK Limit 2/5/5\n"
              "CORGATOR Weight -/-/0.3\nCORGATOR Limit -/-/-\n");
    // The plan lines are 10, 13 and 18.
    EXPECT_EQ(meaning.planLines, 3u);
    // Notes come grouped by kind (blanket, unknown, overruled, damaged) and in line order within
    // each kind. Limit ALL 10 sits in an easy-only section, hence "(in easy)".
    EXPECT_EQ(
        meaning.allNotes(),
        (std::vector<AiTextNote>{
            {kNoteBlanket, 7, "Weight ENERGY 0.25"},
            {kNoteBlanket, 8, "Weight ARM 0.2"},
            {kNoteBlanket, 12, "Limit ALL 10 (in easy)"},
            {kNoteUnknown, 6, "BIGBOT"},
            {kNoteOverruled, 15, "Limit corak, after line 14"},
            {kNoteOverruled, 19, "Limit CORAK, after line 14"},
            {kNoteDamaged, 17,
             "the value has a decimal comma; the game reads a decimal point (0.25): Weight CORGATOR 0,5"},
        }));
}

TEST(Meaning, ABlanketLineBeforeAUnitsOwnLineIsNoted) {
    const AiTextNames names = cache();
    const AiTextMeaning meaning = readAiTextMeaning(
        "Weight LEVEL1 0.1\nplan easy\nWeight CORAK 2\nplan hard\nWeight core 3\nWeight CORAK 4\n", names);
    EXPECT_EQ(valuesOf(meaning, names), "CORAK Weight 2/-/4\nCORAK Limit -/-/-\n");
    EXPECT_EQ(
        meaning.notes[2].notes,
        (std::vector<AiTextNote>{
            {kNoteBlanketFirst, 3,
             "Weight CORAK: line 1 (Weight LEVEL1 0.1) comes first in easy, so the game takes its value"},
            {kNoteBlanketFirst, 6,
             "Weight CORAK: line 1 (Weight LEVEL1 0.1) comes first in hard, so the game takes its value"}}));
}

TEST(Meaning, NotesAreCappedPerKindAndTheRestCounted) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "x\nWeight NOBODY 1\n";
    const AiTextMeaning meaning = readAiTextMeaning(text, cache());
    const auto notes = meaning.allNotes();
    ASSERT_EQ(notes.size(), 2 * (kNotesPerKind + 1));
    EXPECT_EQ(notes[kNotesPerKind], (AiTextNote{kNoteUnknown, 0, "and 1800 more"}));
    EXPECT_EQ(notes.back(), (AiTextNote{kNoteDamaged, 0, "and 1800 more"}));
}

// ----- What the game takes -----------------------------------------------------------------------

// One decision as the table writes it: "-" for the game's default, "LINE:VALUE" for the unit's own
// line, "LINE:VALUE WORD" for a blanket line, with " over LINE" for the own line it overrules.
std::string decided(const AiDecision& decision) {
    // The default shows as "-". A category line adds its word as the text spells it, and an
    // overruledLine of 0 means no own line was overruled.
    if (decision.source == AiSource::Default) return "-";
    std::string text = std::to_string(decision.line) + ':' + decision.value;
    if (decision.source == AiSource::Category) text += ' ' + decision.word;
    if (decision.overruledLine != 0) text += " over " + std::to_string(decision.overruledLine);
    return text;
}

// ARMSOLAR's decisions for `keyword`, easy / medium / hard.
std::string solarTakes(std::string_view text, AiKeyword keyword) {
    const AiTextNames names = cache();
    const auto decisions = decideAiText(text, names);
    // Decisions are indexed by the cache's unit index, which find returns.
    const AiUnitDecisions& solar = decisions[names.find("ARMSOLAR").index];
    std::string out;
    for (const Difficulty d : kDifficulties)
        out += (d == Difficulty::Easy ? "" : " / ") + decided(solar.at(keyword, d));
    return out;
}

struct TakenCase {
    const char* name;
    const char* text;
    const char* weight;  // ARMSOLAR's (words ARM, ENERGY, LEVEL1; side ARM)
    const char* limit;
};

class Taken : public testing::TestWithParam<TakenCase> {};

TEST_P(Taken, IsTheFirstLineThatCountsForTheUnitOrOneOfItsWords) {
    EXPECT_EQ(solarTakes(GetParam().text, AiKeyword::Weight), GetParam().weight);
    EXPECT_EQ(solarTakes(GetParam().text, AiKeyword::Limit), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Taken,
    testing::Values(
        TakenCase{"OwnLine", "Weight ARMSOLAR 0.5\n", "1:0.5 / 1:0.5 / 1:0.5", "- / - / -"},
        TakenCase{"CategoryWord", "Weight energy 0.25\n", "1:0.25 energy / 1:0.25 energy / 1:0.25 energy",
                  "- / - / -"},
        TakenCase{"Side", "Limit ARM 4\n", "- / - / -", "1:4 ARM / 1:4 ARM / 1:4 ARM"},
        TakenCase{"AllUnits", "Weight ALL 2\n", "1:2 ALL / 1:2 ALL / 1:2 ALL", "- / - / -"},
        TakenCase{"OwnLineAfterACategoryLineIsOverruled", "Weight LEVEL1 0.1\nWeight ARMSOLAR 0.5\n",
                  "1:0.1 LEVEL1 over 2 / 1:0.1 LEVEL1 over 2 / 1:0.1 LEVEL1 over 2", "- / - / -"},
        TakenCase{"OwnLineBeforeACategoryLineWins", "Weight ARMSOLAR 0.5\nWeight LEVEL1 0.1\n",
                  "1:0.5 / 1:0.5 / 1:0.5", "- / - / -"},
        TakenCase{"TheFirstOfTwoWordsWins", "Weight ARM 0.2\nWeight ENERGY 0.25\n",
                  "1:0.2 ARM / 1:0.2 ARM / 1:0.2 ARM", "- / - / -"},
        TakenCase{"PlanAny", "plan easy\nplan any\nWeight ARMSOLAR 0.5\n", "3:0.5 / 3:0.5 / 3:0.5",
                  "- / - / -"},
        TakenCase{"PlanEasyHard", "plan easy hard\nWeight ARMSOLAR 0.5\nplan medium\nWeight ENERGY 0.2\n",
                  "2:0.5 / 4:0.2 ENERGY / 2:0.5", "- / - / -"},
        TakenCase{"ACategoryLineOfOneDifficulty", "plan easy\nLimit ALL 10\nplan any\nLimit ARMSOLAR 3\n",
                  "- / - / -", "2:10 ALL over 4 / 4:3 / 4:3"},
        TakenCase{"MixedCaseAndComments",
                  "WEIGHT armSolar 0.50 # cheap\n// Weight ALL 9\nweight all 1 // later\n#Limit ALL 3\n",
                  "1:0.50 / 1:0.50 / 1:0.50", "- / - / -"},
        TakenCase{"DamagedLinesAndNamesOfNothingDecideNothing",
                  "Weight ARMSOLAR 0,5\nWeight NOBODY 1\nLimit ARMSOLAR 2 3\nplan nowhere\nLimit ALL 1\n"
                  "plan any\nWeight ARMSOLAR .7\n",
                  "7:.7 / 7:.7 / 7:.7", "- / - / -"},
        TakenCase{"NoLineIsTheGamesDefault", "// nothing\n", "- / - / -", "- / - / -"}),
    test::CaseName());

TEST(Taken, TwoValuesAreTheSameWhenTheyAreTheSameNumber) {
    const AiDecision none;
    // The fields in order are source, value as written, line, word and overruled line.
    const AiDecision quarter{AiSource::Own, "0.25", 3, {}, 0};
    const AiDecision sameQuarter{AiSource::Category, "0.250", 9, "ARM", 0};
    const AiDecision half{AiSource::Own, "0.5", 3, {}, 0};
    EXPECT_TRUE(sameTaken(none, AiDecision{}));
    // 0.25 and 0.250 are the same number, so source, line and word do not matter; a default
    // differs from any value in either order.
    EXPECT_TRUE(sameTaken(quarter, sameQuarter));
    EXPECT_FALSE(sameTaken(quarter, half));
    EXPECT_FALSE(sameTaken(none, quarter));
    EXPECT_FALSE(sameTaken(quarter, none));
}

TEST(ForeignLines, AreEveryLineTheProgramDoesNotOwn) {
    const AiTextNames names = cache();
    // A text this program wrote owns every line; a community text does not.
    EXPECT_EQ(foreignLinesOf(writeAiText(std::vector<AiTextUnit>{{"ARMCOM", {}}}), names).total(), 0u);
    const AiForeignLines community = foreignLinesOf(kCommunityText, names);
    EXPECT_EQ(community.blanket, 3u);
    EXPECT_EQ(community.comments, 1u);
    EXPECT_EQ(community.unknown, 1u);
    EXPECT_EQ(community.plans, 3u);
    EXPECT_EQ(community.damaged, 1u);
    // foreignLinesText joins the counts into one sentence with singular or plural words, and gives
    // "" when there are no foreign lines.
    EXPECT_EQ(foreignLinesText(community),
              "3 lines for whole categories, 1 comment, 1 line of a name with no unit file in the cache, "
              "3 plan sections and 1 damaged line");
    EXPECT_EQ(foreignLinesText({}), "");
    // A unit's line without its value is written by the program (a limit as the store holds it).
    EXPECT_EQ(foreignLinesOf("Limit ARMCOM \r\nLimit NOBODY\r\nWeight\r\n", names).damaged, 2u);
    // Lines for whole categories whose word the player sets are written again.
    const std::vector<std::string> kept{"arm"};
    // The kept word "arm" matches ARM in any case, so only the ENERGY line is foreign.
    EXPECT_EQ(foreignLinesOf("Weight ARM 0.2\r\nWeight ENERGY 0.3\r\n", names, kept).blanket, 1u);
}

// ----- Writing ----------------------------------------------------------------------------------

const std::string kHead = "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\n";
// This goes between the weight block and the limit block of a text this program writes.
const std::string kMiddle = "\r\n\r\n//--->Limits for all units \r\n\r\n";

// Gives every difficulty the same weight and limit; nullopt means no line for that keyword.
AiUnitValues same(std::optional<std::string> weight, std::optional<std::string> limit) {
    AiUnitValues values;
    for (const Difficulty d : kDifficulties) {
        values.at(AiKeyword::Weight, d) = weight;
        values.at(AiKeyword::Limit, d) = limit;
    }
    return values;
}

TEST(WriteAiText, WithoutValuesPerDifficultyThereAreNoSections) {
    const std::vector<AiTextUnit> units{{"TANK1", same("3.7", "5")},
                                        {"SCOUT", same(std::nullopt, "2")},
                                        {"PLANE", same("0.045", std::nullopt)}};
    // Units with a weight are written in order in the weight block, and units with a limit in the
    // limit block, so SCOUT has no weight line and PLANE no limit line.
    EXPECT_EQ(writeAiText(units), kHead + "Weight TANK1 3.7\r\nWeight PLANE 0.045\r\n" + kMiddle +
                                      "Limit TANK1 5\r\nLimit SCOUT 2\r\n");
}

TEST(WriteAiText, ValuesPerDifficultyGoIntoThreeSections) {
    AiUnitValues corak = same("1", std::nullopt);
    corak.at(AiKeyword::Limit, Difficulty::Easy) = "2";
    corak.at(AiKeyword::Limit, Difficulty::Medium) = "5";
    corak.at(AiKeyword::Limit, Difficulty::Hard) = "5";
    AiUnitValues gator = same(std::nullopt, "4");
    gator.at(AiKeyword::Weight, Difficulty::Hard) = "0.3";
    const std::vector<AiTextUnit> units{{"CORAK", corak}, {"CORGATOR", gator}};
    // Only values that differ between difficulties go into sections. CORAK's limit 2/5/5 gets a
    // line in each of the three sections, with medium and hard kept separate rather than sharing
    // one plan line. CORGATOR's hard weight goes into the hard section, and within a section
    // weights come before limits.
    EXPECT_EQ(writeAiText(units), kHead + "Weight CORAK 1\r\n" + kMiddle +
                                      "Limit CORGATOR 4\r\n"
                                      "\r\nplan easy\r\nLimit CORAK 2\r\n"
                                      "\r\nplan medium\r\nLimit CORAK 5\r\n"
                                      "\r\nplan hard\r\nWeight CORGATOR 0.3\r\nLimit CORAK 5\r\n");
}

// The values a text gives each unit, as written: what the program stores on opening it.
std::vector<std::optional<AiUnitValues>> valuesGiven(const AiTextMeaning& meaning) {
    // There is one entry per unit, left empty for units the text never names. For named units,
    // only difficulties with a line get a value, and the value keeps the text's spelling.
    std::vector<std::optional<AiUnitValues>> values(meaning.units.size());
    for (std::size_t unit = 0; unit < meaning.units.size(); ++unit) {
        if (!meaning.units[unit].named()) continue;
        values[unit].emplace();
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            for (const Difficulty d : kDifficulties) {
                const AiLineValue& value = meaning.units[unit].at(keyword, d);
                if (value.line != 0) values[unit]->at(keyword, d) = value.value;
            }
        }
    }
    return values;
}

// Texts in the real shapes, for the round trips.
const char* const kRoundTripTexts[] = {
    kCommunityText,
    "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\nWeight ARMCOM 3.7\r\nWeight CORAK "
    "0.5\r\n\r\n\r\n"
    "//--->Limits for all units \r\n\r\nLimit ARMCOM 5\r\nLimit CORAK 0\r\n",
    "# LF line ends, no line end at the end\nWEIGHT armcom .5\nplan hard easy\nlimit ArmCom 007\nplan "
    "medium\n"
    "Limit ARMCOM 3\nWeight ARMCOM 9\nLimit ARMSOLAR 1",
    "Limit ALL 50\rWeight CORE 0.1\rplan any\rWeight CORAK 0.250\rplan easy\rWeight CORAK 0.3\rplan\rLimit "
    "CORAK 1\r",
    "",
};

class RoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, WritingTheValuesATextGivesIntoItKeepsEveryByte) {
    const AiTextNames names = cache();
    const AiTextMeaning meaning = readAiTextMeaning(GetParam(), names);
    // Merging back the values a text already gives must return every byte, including comments,
    // spacing, case and line ends, and must report no change.
    const AiTextMerge merge = mergeIntoAiText(GetParam(), names, valuesGiven(meaning));
    EXPECT_EQ(merge.text, GetParam());
    EXPECT_FALSE(merge.changed());
    // No value of the program's: nothing changes either.
    const std::vector<std::optional<AiUnitValues>> none(names.unitCount(), AiUnitValues{});
    EXPECT_EQ(mergeIntoAiText(GetParam(), names, none).text, GetParam());
}

TEST_P(RoundTrip, ANewTextOfThoseValuesTellsTheGameTheSame) {
    const AiTextNames names = cache();
    const AiTextMeaning meaning = readAiTextMeaning(GetParam(), names);
    const auto values = valuesGiven(meaning);
    std::vector<AiTextUnit> units;
    for (std::size_t unit = 0; unit < values.size(); ++unit) {
        if (values[unit]) units.push_back({names.unitName(unit), *values[unit]});
    }
    // The new text has only the units' own lines, in the program's layout. Each unit, keyword and
    // difficulty must still have a line or not, as before, with the same number.
    const AiTextMeaning again = readAiTextMeaning(writeAiText(units), names);
    for (std::size_t unit = 0; unit < names.unitCount(); ++unit) {
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            for (const Difficulty d : kDifficulties) {
                const AiLineValue& before = meaning.units[unit].at(keyword, d);
                const AiLineValue& after = again.units[unit].at(keyword, d);
                // Line numbers differ between the two texts, so only whether a line exists is
                // compared.
                EXPECT_EQ(before.line == 0, after.line == 0)
                    << names.unitName(unit) << ' ' << keywordOf(keyword);
                if (before.line != 0) {
                    EXPECT_TRUE(sameDecimal(before.value, after.value)) << before.value;
                }
            }
        }
    }
}

// The texts cover the community shape, this program's own shape, LF ends without a final line end,
// CR-only ends, and the empty text.
INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip, testing::ValuesIn(kRoundTripTexts));

struct MergeCase {
    const char* name;
    const char* text;
    // CORAK's values, then ARMCOM's: "W easy/medium/hard L easy/medium/hard", "-" for none;
    // "" for a unit not included.
    const char* corak;
    const char* armcom;
    const char* merged;
    std::vector<std::size_t> changedLines;
    std::vector<std::size_t> removedLines;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

std::optional<AiUnitValues> parsedValues(std::string_view described) {
    if (described.empty()) return std::nullopt;
    AiUnitValues values;
    std::size_t at = 0;
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        // Skips past the next space, that is, past "W " or "L ".
        at = described.find(' ', at) + 1;
        for (const Difficulty d : kDifficulties) {
            // A value ends at '/' or ' ', or at the end of the text for the last limit. For
            // example, "W 1/2/3 L -/-/4" gives weights 1, 2 and 3 and only a hard limit of 4.
            const std::size_t end = described.find_first_of("/ ", at);
            const std::string_view value =
                described.substr(at, end == std::string_view::npos ? end : end - at);
            if (value != "-") values.at(keyword, d) = std::string(value);
            at = end == std::string_view::npos ? described.size() : end + 1;
        }
    }
    return values;
}

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ChangesOnlyTheLinesOfIncludedUnitsThatSaySomethingElse) {
    const MergeCase& c = GetParam();
    const AiTextNames names = cache();
    std::vector<std::optional<AiUnitValues>> values(names.unitCount());
    // The indices follow cache(): CORAK is unit 2 and ARMCOM unit 0, and units left empty are not
    // included.
    values[2] = parsedValues(c.corak);
    values[0] = parsedValues(c.armcom);
    const AiTextMerge merge = mergeIntoAiText(c.text, names, values);
    // ALastLineWithoutLineEnd and AnEmptyText get "\r\n" endings, the line end used when the text
    // has none.
    EXPECT_EQ(merge.text, c.merged);
    EXPECT_EQ(merge.changedLines, c.changedLines);
    std::vector<std::size_t> removed;
    // removedLines are notes, so only their line numbers are compared.
    for (const AiTextNote& line : merge.removedLines)
        removed.push_back(line.line);
    EXPECT_EQ(removed, c.removedLines);
}

const char* const kPlain = "// mine\r\nweight corak  0.50 # fast\r\nWeight ENERGY 0.25\r\nLIMIT CORAK 2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(
        MergeCase{"NothingChanges", kPlain, "W 0.5/0.5/0.5 L 2/2/2", "", kPlain, {}, {}},
        MergeCase{"OneWeightIsOneLine",
                  kPlain,
                  "W 0.25/0.25/0.25 L 2/2/2",
                  "",
                  "// mine\r\nweight corak  0.25 # fast\r\nWeight ENERGY 0.25\r\nLIMIT CORAK 2\r\n",
                  {2},
                  {}},
        MergeCase{"NotIncludedStaysAsItIs", kPlain, "", "", kPlain, {}, {}},
        MergeCase{"NoValueOfTheProgramsKeepsTheLine",
                  kPlain,
                  "W -/-/- L 7/7/7",
                  "",
                  "// mine\r\nweight corak  0.50 # fast\r\nWeight ENERGY 0.25\r\nLIMIT CORAK 7\r\n",
                  {4},
                  {}},
        MergeCase{"ANewUnitGoesBeforeTheFirstBlanketLine",
                  kPlain,
                  "W 0.5/0.5/0.5 L 2/2/2",
                  "W 1/1/1 L -/-/-",
                  "// mine\r\nweight corak  0.50 # fast\r\nWeight ARMCOM 1\r\nWeight ENERGY 0.25\r\nLIMIT "
                  "CORAK 2\r\n",
                  {3},
                  {}},
        MergeCase{"ANewLimitGoesAfterTheLastLimit",
                  kPlain,
                  "W 0.5/0.5/0.5 L 2/2/2",
                  "W -/-/- L 4/4/4",
                  "// mine\r\nweight corak  0.50 # fast\r\nWeight ENERGY 0.25\r\nLIMIT CORAK 2\r\nLimit "
                  "ARMCOM 4\r\n",
                  {5},
                  {}},
        MergeCase{"AValuePerDifficultyTakesTheCommonLineOutAndAddsSections",
                  kPlain,
                  "W 0.5/0.5/0.5 L 1/2/3",
                  "",
                  "// mine\r\nweight corak  0.50 # fast\r\nWeight ENERGY 0.25\r\n"
                  "\r\nplan easy\r\nLimit CORAK 1\r\n\r\nplan medium\r\nLimit CORAK 2\r\n\r\nplan "
                  "hard\r\nLimit CORAK 3\r\n",
                  {4, 5, 6, 7, 8, 9, 10, 11, 12},
                  {4}},
        MergeCase{
            "SectionsThatFitAreUsed",
            "Weight CORAK 1\nplan easy\nLimit ARMCOM 1\nplan medium hard\nLimit CORAK 5\n",
            "W 1/1/1 L 2/5/5",
            "W -/-/- L 1/1/2",
            "Weight CORAK 1\nplan easy\nLimit ARMCOM 1\nLimit CORAK 2\nplan medium hard\nLimit CORAK 5\n"
            "\nplan medium\nLimit ARMCOM 1\n\nplan hard\nLimit ARMCOM 2\n",
            {4, 7, 8, 9, 10, 11, 12},
            {}},
        MergeCase{"AnOverruledLineStays",
                  "Limit CORAK 2\nplan easy\nLimit CORAK 9\n",
                  "W -/-/- L 3/3/3",
                  "",
                  "Limit CORAK 3\nplan easy\nLimit CORAK 9\n",
                  {1},
                  {}},
        MergeCase{"ALastLineWithoutLineEnd",
                  "Weight CORAK 1",
                  "W 1/1/1 L 2/2/2",
                  "",
                  "Weight CORAK 1\r\nLimit CORAK 2\r\n",
                  {2},
                  {}},
        MergeCase{"AnEmptyText",
                  "",
                  "W 0.1/0.1/0.1 L 2/2/2",
                  "",
                  "Weight CORAK 0.1\r\nLimit CORAK 2\r\n",
                  {1, 2},
                  {}},
        MergeCase{"AValueThatIsNoNumberIsNone", kPlain, "W abc/abc/abc L 2.5/2.5/2.5", "", kPlain, {}, {}}),
    test::CaseName{});

// ----- Lines for whole categories -----------------------------------------------------------------

// "WORD W easy/medium/hard L easy/medium/hard": "-" where nothing is set, "x" for no line.
AiBlanketValues blanketSet(const std::string& described) {
    // Reads "WORD W weights L limits"; the second keyword read overwrites the first, which is
    // never used.
    std::istringstream words(described);
    std::string word, keyword, values[kKeywordCount];
    words >> word >> keyword >> values[0] >> keyword >> values[1];
    AiBlanketValues set{word, {}};
    for (const AiKeyword k : {AiKeyword::Weight, AiKeyword::Limit}) {
        // values[] is indexed by the keyword's value, so Weight must be 0 and Limit 1, the order
        // read above.
        std::istringstream each(values[static_cast<std::size_t>(k)]);
        for (const Difficulty d : kDifficulties) {
            std::string value;
            std::getline(each, value, '/');
            if (value == "x") {
                // "x" becomes an empty value, meaning no line, while "-" leaves the difficulty
                // unset.
                set.at(k, d) = std::string();
            } else if (value != "-") {
                set.at(k, d) = value;
            }
        }
    }
    return set;
}

TEST(BlanketLines, AreReadPerWordKeywordAndDifficulty) {
    const auto lines = blanketLinesOf(
        "Weight energy 0.25\nWeight ENERGY 0.3\nWeight NOBODY 1\nplan hard\nLimit LEVEL1 4\nWeight ARMSOLAR "
        "2\n",
        cache());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], blanketSet("energy W 0.25/0.25/0.25 L x/x/x"));
    EXPECT_EQ(lines[1], blanketSet("LEVEL1 W x/x/x L x/x/4"));
}

TEST(BlanketLines, ANewTextWritesThemAfterTheUnitLinesOfTheirSection) {
    const std::vector<AiTextUnit> units{{"CORAK", *parsedValues("W 1/1/1 L 2/2/2")},
                                        {"ARMSOLAR", *parsedValues("W 0.1/0.1/0.5 L -/-/-")}};
    const std::vector<AiBlanketValues> blankets{blanketSet("ENERGY W 0.25/0.25/0.25 L x/x/x"),
                                                blanketSet("ARM W -/-/- L 3/x/x"),
                                                blanketSet("KBOT W x/x/x L -/-/-")};
    // ARMSOLAR's weights differ, so sections are written, and ENERGY goes into each section after
    // ARMSOLAR's line. In the common block it would come first and decide ARMSOLAR's weight. ARM's
    // limit applies to easy only, and KBOT writes nothing.
    const std::string text = writeAiText(units, blankets);
    // With sections, in each of them.
    EXPECT_EQ(
        text,
        kHead + "Weight CORAK 1\r\n" + kMiddle +
            "Limit CORAK 2\r\n\r\nplan easy\r\nWeight ARMSOLAR 0.1\r\nWeight ENERGY 0.25\r\nLimit ARM 3\r\n"
            "\r\nplan medium\r\nWeight ARMSOLAR 0.1\r\nWeight ENERGY 0.25\r\n\r\nplan hard\r\n"
            "Weight ARMSOLAR 0.5\r\nWeight ENERGY 0.25\r\n");
    // The units' own lines keep their values.
    EXPECT_EQ(solarTakes(text, AiKeyword::Weight), "13:0.1 / 18:0.1 / 22:0.5");
    // Without sections, after the unit lines of their keyword.
    const std::vector<AiBlanketValues> same{blankets[0], blankets[2]};
    // With only CORAK there are no sections: ENERGY follows the weight lines, and KBOT still
    // writes nothing.
    EXPECT_EQ(writeAiText(std::span(units).first(1), same),
              kHead + "Weight CORAK 1\r\nWeight ENERGY 0.25\r\n" + kMiddle + "Limit CORAK 2\r\n");
}

struct BlanketMergeCase {
    const char* name;
    const char* text;
    const char* set;  // blanketSet's form
    const char* merged;
    std::vector<std::size_t> changedLines;
    std::vector<std::size_t> removedLines;
    const char* solarWeight;  // what the game then takes for ARMSOLAR (solarTakes)
    friend void PrintTo(const BlanketMergeCase& c, std::ostream* os) { *os << c.name; }
};

class BlanketMerge : public testing::TestWithParam<BlanketMergeCase> {};

TEST_P(BlanketMerge, ChangesAddsOrTakesOutOnlyTheLinesOfTheWord) {
    const BlanketMergeCase& c = GetParam();
    const AiTextNames names = cache();
    // There are no unit values, so only the lines of the case's word can change.
    const std::vector<std::optional<AiUnitValues>> none(names.unitCount());
    const std::vector<AiBlanketValues> blankets{blanketSet(c.set)};
    const AiTextMerge merge = mergeIntoAiText(c.text, names, none, blankets);
    EXPECT_EQ(merge.text, c.merged);
    EXPECT_EQ(merge.changedLines, c.changedLines);
    std::vector<std::size_t> removed;
    for (const AiTextNote& line : merge.removedLines)
        removed.push_back(line.line);
    EXPECT_EQ(removed, c.removedLines);
    // Also checks what the game then takes for ARMSOLAR, so a merge must keep the meaning as well
    // as the text.
    EXPECT_EQ(solarTakes(merge.text, AiKeyword::Weight), c.solarWeight);
    // Saved into again, nothing changes.
    EXPECT_EQ(mergeIntoAiText(merge.text, names, none, blankets).text, merge.text);
}

const char* const kWithBlankets = "Weight ARMCOM 1\r\nWeight ENERGY 0.25\r\nLimit ALL 5\r\n";
// CORAK's own weight appears before a hard section and inside it, for placing new lines around
// plan sections.
const char* const kWithPlan = "Weight CORAK 1\r\nplan hard\r\nWeight CORAK 2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BlanketMerge,
    testing::Values(
        BlanketMergeCase{"NothingSetLeavesTheText",
                         kWithBlankets,
                         "ENERGY W -/-/- L -/-/-",
                         kWithBlankets,
                         {},
                         {},
                         "2:0.25 ENERGY / 2:0.25 ENERGY / 2:0.25 ENERGY"},
        BlanketMergeCase{"AChangedValueChangesOneLine",
                         kWithBlankets,
                         "energy W 0.5/0.5/0.5 L -/-/-",
                         "Weight ARMCOM 1\r\nWeight ENERGY 0.5\r\nLimit ALL 5\r\n",
                         {2},
                         {},
                         "2:0.5 ENERGY / 2:0.5 ENERGY / 2:0.5 ENERGY"},
        BlanketMergeCase{"ARemovedLineGoes",
                         kWithBlankets,
                         "ENERGY W x/x/x L -/-/-",
                         "Weight ARMCOM 1\r\nLimit ALL 5\r\n",
                         {},
                         {2},
                         "- / - / -"},
        BlanketMergeCase{"AnOwnLineAfterTheCategoryLineIsOverruled",
                         "Weight ENERGY 0.25\r\nWeight ARMSOLAR 1\r\n",
                         "ENERGY W 0.5/0.5/0.5 L -/-/-",
                         "Weight ENERGY 0.5\r\nWeight ARMSOLAR 1\r\n",
                         {1},
                         {},
                         "1:0.5 ENERGY over 2 / 1:0.5 ENERGY over 2 / 1:0.5 ENERGY over 2"},
        BlanketMergeCase{"ALineForEveryDifficultyIsAddedBeforeThePlanSections",
                         kWithPlan,
                         "LEVEL1 W 0.3/0.3/0.3 L -/-/-",
                         "Weight CORAK 1\r\nWeight LEVEL1 0.3\r\nplan hard\r\nWeight CORAK 2\r\n",
                         {2},
                         {},
                         "2:0.3 LEVEL1 / 2:0.3 LEVEL1 / 2:0.3 LEVEL1"},
        BlanketMergeCase{"ALineForOneDifficultyGoesIntoItsSection",
                         kWithPlan,
                         "LEVEL1 W -/-/0.3 L -/-/-",
                         "Weight CORAK 1\r\nplan hard\r\nWeight CORAK 2\r\nWeight LEVEL1 0.3\r\n",
                         {4},
                         {},
                         "- / - / 4:0.3 LEVEL1"},
        BlanketMergeCase{"ADifficultyWithoutSectionGetsOneAtTheEnd",
                         "Weight CORAK 1\r\n",
                         "ARM W 0.2/-/- L -/-/-",
                         "Weight CORAK 1\r\n\r\nplan easy\r\nWeight ARM 0.2\r\n",
                         {2, 3, 4},
                         {},
                         "4:0.2 ARM / - / -"},
        BlanketMergeCase{
            "ALineThatCannotCarryTheValuesIsSplitKeepingWhatIsNotSet",
            "Weight ARM 0.2\r\nplan hard\r\nWeight ARM 0.9\r\n",
            "ARM W 0.3/-/- L -/-/-",
            "plan hard\r\nWeight ARM 0.2\r\n\r\nplan easy\r\nWeight ARM 0.3\r\n\r\nplan medium\r\n"
            "Weight ARM 0.2\r\n",
            {2, 3, 4, 5, 6, 7, 8},
            {1},
            "5:0.3 ARM / 8:0.2 ARM / 2:0.2 ARM"},
        BlanketMergeCase{"ALimitForOneDifficultyOfALineForAll",
                         "Limit LEVEL1 4\r\nplan easy\r\nplan medium\r\nplan hard\r\n",
                         "LEVEL1 W -/-/- L x/-/-",
                         "plan easy\r\nplan medium\r\nLimit LEVEL1 4\r\nplan hard\r\nLimit LEVEL1 4\r\n",
                         {3, 5},
                         {1},
                         "- / - / -"}),
    test::CaseName{});

}  // namespace
}  // namespace velmora::profile
