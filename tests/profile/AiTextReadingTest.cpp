// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/AiText.h"
#include "profile/AiTextReading.h"
#include "profile/UnitProfile.h"
#include "support/CliRun.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

struct FileCase {
    const char* name;
    std::string bytes;  // empty: a folder stands there
    ErrorKind kind;     // what reading gives; NotFound stands for success with `text`
    std::int64_t offset;
    std::string text;
    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class AiTextFileRead : public testing::TestWithParam<FileCase> {};

// Each case either writes its bytes to ai.txt or, when the bytes are empty, makes a folder at that
// path, then reads the file once. Success cases check both the decoded text and the raw bytes;
// failures check the error kind, byte offset and file path.
TEST_P(AiTextFileRead, IsReadOnlyWhenItIsAText) {
    test::TempFolder temp;
    const fs::path file = temp.path() / "ai.txt";
    if (GetParam().bytes.empty()) {
        fs::create_directories(file);
    } else {
        temp.write("ai.txt", GetParam().bytes);
    }
    const auto read = readAiTextFile(file);
    if (GetParam().kind == ErrorKind::NotFound) {
        ASSERT_TRUE(read) << read.error().describe();
        EXPECT_EQ(read->text(), GetParam().text);
        // The raw bytes keep the byte-order mark and the end mark that text() drops, as the second
        // case shows.
        EXPECT_EQ(read->bytes, GetParam().bytes);
        return;
    }
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, GetParam().kind) << read.error().describe();
    EXPECT_EQ(read.error().offset, GetParam().offset);
    EXPECT_EQ(read.error().file, file.string());
}

// Offsets count bytes from the start of the file. "Weight A 1\r\n" is 12 bytes, so the first NUL
// is at 12. "Weight A" is 8 bytes, so the bell byte is at 8. "Weight " is 7 bytes, so 0x9D is at
// 7. The end mark after "Weight A 1" sits at 10 with bytes still after it. Huge is 4 << 20 =
// 4194304 bytes plus one. The first case keeps a 0xE4 byte, a tab and a lone CR as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AiTextFileRead,
    testing::Values(FileCase{"Text", "Weight A 1\r\n// J\xE4ger\tx\r", ErrorKind::NotFound, -1,
                             "Weight A 1\r\n// J\xE4ger\tx\r"},
                    FileCase{"ByteOrderMarkAndEndMarkAreNoText", "\xEF\xBB\xBFWeight A 1\r\n\x1A",
                             ErrorKind::NotFound, -1, "Weight A 1\r\n"},
                    FileCase{"Folder", "", ErrorKind::Unsupported, -1, ""},
                    FileCase{"Huge", std::string((4 << 20) + 1, 'a'), ErrorKind::Unsupported, -1, ""},
                    FileCase{"NulByte", std::string("Weight A 1\r\n\0\0", 14), ErrorKind::Format, 12, ""},
                    FileCase{"ControlByte", "Weight A\x07 1", ErrorKind::Format, 8, ""},
                    FileCase{"ByteWindows1252LeavesUndefined", "Weight \x9D 1", ErrorKind::Format, 7, ""},
                    FileCase{"EndMarkInTheMiddle", "Weight A 1\x1A\r\n", ErrorKind::Format, 10, ""}),
    test::CaseName{});

// A missing path is an error of kind NotFound, so the parameterized cases above could not use
// NotFound for this.
TEST(AiTextFileRead, AMissingFileIsNotFound) {
    test::TempFolder temp;
    const auto read = readAiTextFile(temp.path() / "none.txt");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::NotFound);
}

// A unit file with the Category field the game's blanket lines read.
test::UnitFields unitWithCategories(std::string_view unitName, std::string_view side,
                                    std::string_view tedClass, std::string_view categories) {
    // The category list gets a trailing ';' appended, so "ARM COMMANDER NOTAIR" is stored as "ARM
    // COMMANDER NOTAIR;".
    test::UnitFields fields = test::unitFields(unitName, side, tedClass);
    fields.emplace_back("Category", std::string(categories) + ";");
    return fields;
}

// ARMCOM with a stored profile, ARMSOLAR, CORAK without one, two files that share the key TWIN,
// a key the store cannot hold.
void addUnits(const UnitFolder& folder) {
    folder.addUnit("ARMCOM.fbi", unitWithCategories("ARMCOM", "ARM", "COMMANDER", "ARM COMMANDER NOTAIR"));
    folder.addUnit("ARMSOLAR.fbi",
                   unitWithCategories("ARMSOLAR", "ARM", "ENERGY", "ARM ENERGY LEVEL1 NOTAIR"));
    folder.addUnit("CORAK.fbi", unitWithCategories("CORAK", "CORE", "KBOT", "CORE KBOT LEVEL1 NOTAIR"));
    // Both files reduce to the store key "TWIN;", so both are meant to land in one section.
    folder.addUnit("twin1.fbi", test::unitFields("TWIN", "CORE", "KBOT"));
    folder.addUnit("twin2.fbi", test::unitFields("twin", "CORE", "KBOT"));
    // The ']' in this name cannot stand inside a bracketed section header, so the text's line for
    // it is noted rather than stored.
    folder.addUnit("odd.fbi", test::unitFields("OD]D", "CORE", "KBOT"));
    // Only ARMCOM and TWIN start with stored values. TWIN's Limit "abc" is not a number, and the
    // expected changes still show it as the old value.
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[ARMCOM;]\r\nWeight=10\r\nLimit=7\r\nBuildMe=0\r\n"
                                 "[TWIN;]\r\nWeight=20\r\nLimit=abc\r\nBuildMe=1\r\n");
}

const char* const kText =
    "// community text\r\n"
    "weight armcom 0.25\r\n"
    "Weight ARMSOLAR 0.045\r\n"
    "Weight ENERGY 0.25\r\n"
    "Weight NOBODY 1\r\n"
    "Weight OD]D 1\r\n"
    "Weight X 0,5\r\n"
    "plan easy\r\n"
    "Limit CORAK 2\r\n"
    "Limit Twin 1\r\n"
    "plan medium hard\r\n"
    "Limit CORAK 5\r\n"
    "Limit twin 1\r\n";

// "UNITKEY W own[/easy/medium/hard] L ... B": what a change stores.
std::string stored(const StoredValue& value) {
    // Yields the own value alone, or the own value followed by "/" and each of the three
    // per-difficulty values. For example, a limit of own 5 with easy 2 gives "5/2//".
    std::string text = value.own;
    if (value.differs() || !value.perDifficulty[0].empty() || !value.perDifficulty[1].empty() ||
        !value.perDifficulty[2].empty()) {
        for (const std::string& own : value.perDifficulty)
            text += '/' + own;
    }
    return text;
}

// Writes one line per planned unit in plan order, comparing old and new for weight, limit and
// BuildMe.
std::string changesOf(const AiTextPlan& plan) {
    std::string out;
    for (const AiUnitChange& unit : plan.units) {
        out += unit.unitKey + " W " + stored(unit.oldWeight) + ">" + stored(unit.weight) + " L " +
               stored(unit.oldLimit) + ">" + stored(unit.limit) + " B " + unit.oldBuildMe + ">" +
               unit.buildMe + '\n';
    }
    return out;
}

TEST(AiTextPlan, TakesEveryDifficultyAndNoValueTheTextDoesNotGive) {
    UnitFolder folder;
    addUnits(folder);
    const auto plan = planAiText(folder.app(), kText);
    // Weights are stored at ten times the text value: 0.25 becomes 2.5 and 0.045 becomes 0.45. A
    // keyword the text never gives for a unit becomes "default". CORAK's limit is 2 on easy and 5
    // on medium and hard, so the own value is 5 and only easy differs.
    EXPECT_EQ(changesOf(plan),
              "ARMCOM; W 10>2.5 L 7>default B 0>1\n"
              "ARMSOLAR; W >0.45 L >default B >1\n"
              "CORAK; W >default L >5/2// B >1\n"
              "TWIN; W 20>default L abc>1 B 1>1\n");
    // TWIN counts as a change even though BuildMe stays 1, because its weight and limit change.
    EXPECT_EQ(plan.changeCount(), 4u);
    EXPECT_EQ(plan.units[2].lines.at(AiKeyword::Limit, Difficulty::Easy), (AiLineValue{"2", 9}));
    EXPECT_EQ(plan.units[0].lines.at(AiKeyword::Weight, Difficulty::Hard), (AiLineValue{"0.25", 2}));
    EXPECT_EQ(notesOf(plan),
              (std::vector<AiTextNote>{
                  {kNoteBlanket, 4, "Weight ENERGY 0.25"},
                  {kNoteUnknown, 5, "NOBODY"},
                  {kNoteUnknown, 6, "OD]D"},
                  {kNoteDamaged, 7,
                   "the value has a decimal comma; the game reads a decimal point (0.25): Weight X 0,5"},
              }));
}

// Reads the store fresh from disk and joins the nine keys in a fixed order with spaces. The
// expected strings below show a key the section lacks as an empty field.
std::string values(const UnitFolder& folder, std::string_view unitKey) {
    const core::ProfileFile store(folder.app().path(core::kProfileStore));
    std::string text;
    for (std::string_view key : {"Weight", "Limit", "BuildMe", "WeightEasy", "LimitEasy", "WeightMedium",
                                 "LimitMedium", "WeightHard", "LimitHard"}) {
        text += store.value(unitKey, key) + ' ';
    }
    // Drops the space after the last key.
    text.pop_back();
    return text;
}

TEST(AiTextPlan, ApplyingStoresTheNewValuesAndLeavesOtherUnitsAlone) {
    UnitFolder folder;
    addUnits(folder);
    folder.addUnit("ARMPW", "ARM", "KBOT");
    const auto plan = planAiText(folder.app(), kText);
    ASSERT_TRUE(applyAiTextPlan(folder.app(), plan));
    // The six trailing blanks are the per-difficulty keys, all empty for ARMCOM.
    EXPECT_EQ(values(folder, "ARMCOM;"), "2.5 default 1      ");
    // CORAK's only per-difficulty entry is LimitEasy = 2, in the fifth field.
    EXPECT_EQ(values(folder, "CORAK;"), "default 5 1  2    ");
    EXPECT_EQ(values(folder, "TWIN;"), "default 1 1      ");
    // ARMPW exists as a unit but the text never names it, so its section stays empty.
    EXPECT_EQ(values(folder, "ARMPW;"), "        ");

    // The same text again changes nothing, and the store's bytes stay as they are.
    const std::string bytes = folder.store();
    const auto again = planAiText(folder.app(), kText);
    EXPECT_EQ(again.changeCount(), 0u);
    ASSERT_TRUE(applyAiTextPlan(folder.app(), again));
    EXPECT_EQ(folder.store(), bytes);

    // A text that gives CORAK one limit everywhere empties its per-difficulty value.
    ASSERT_TRUE(applyAiTextPlan(folder.app(), planAiText(folder.app(), "Limit CORAK 3\r\n")));
    EXPECT_EQ(values(folder, "CORAK;"), "default 3 1      ");
    // The key is kept with an empty value rather than removed.
    EXPECT_NE(folder.store().find("LimitEasy=\r\n"), std::string::npos);
}

TEST(AiTextPlan, StartingFromATextPutsTheUnitsItDoesNotNameBackAsANewStoreHasThem) {
    UnitFolder folder;
    addUnits(folder);
    folder.addUnit("ARMPW", "ARM", "KBOT");
    folder.addUnit("ARMFLEA", "ARM", "KBOT");
    // ARMPW's weight 1 is stored as 10. Its limit is 4 on easy and medium and 9 on hard, which
    // stored() renders as "4///9".
    ASSERT_TRUE(applyAiTextPlan(folder.app(), planAiText(folder.app(),
                                                         "Weight ARMPW 1\nplan easy medium\n"
                                                         "Limit ARMPW 4\nplan hard\nLimit ARMPW 9\n")));
    // In StartFrom mode, units the text does not name are reset instead of left alone.
    const auto plan = planAiText(folder.app(), "Limit CORAK 3\n", AiOpenMode::StartFrom);
    // The named unit first; ARMPW goes back to 0 and loses its hard limit; ARMFLEA, of which
    // nothing is stored, stays without a section.
    const std::string changes = changesOf(plan);
    EXPECT_EQ(changes.substr(0, changes.find('\n') + 1), "CORAK; W >default L >3 B >1\n");
    EXPECT_NE(changes.find("ARMPW; W 10>0 L 4///9>0 B 1>0\n"), std::string::npos) << changes;
    // ARMFLEA has nothing stored before or after, so all six fields are empty.
    EXPECT_NE(changes.find("ARMFLEA; W > L > B >\n"), std::string::npos) << changes;
    ASSERT_TRUE(applyAiTextPlan(folder.app(), plan));
    // Every per-difficulty key of ARMPW is now empty, matching its single limit of 0.
    EXPECT_EQ(values(folder, "ARMPW;"), "0 0 0      ");
    EXPECT_EQ(values(folder, "CORAK;"), "default 3 1      ");
    EXPECT_EQ(folder.store().find("ARMFLEA"), std::string::npos);
    // Merging the same text leaves ARMCOM as the start left it.
    EXPECT_EQ(planAiText(folder.app(), "Limit CORAK 3\n").changeCount(), 0u);
}

TEST(AiTextPlan, AStoreThatCannotBeWrittenFailsAndKeepsItsContent) {
    // Only ARMCOM exists here, so the one weight line makes exactly one change.
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "COMMANDER");
    // A folder at the store's path makes the write fail with an I/O error. The folder still exists
    // afterwards, so the failed write did not replace it.
    fs::create_directories(folder.root() / "UnitInfo.dat");
    const auto plan = planAiText(folder.app(), "Weight ARMCOM 1");
    ASSERT_EQ(plan.changeCount(), 1u);
    const auto applied = applyAiTextPlan(folder.app(), plan);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().kind, ErrorKind::Io);
    EXPECT_TRUE(fs::is_directory(folder.root() / "UnitInfo.dat"));
}

// ----- Round trips through the store ------------------------------------------------------------

// Texts in the shapes real AI files have, each naming CORAK's weight before the first plan line.
const char* const kStoreTexts[] = {
    // A community pack: unit weights, blanket weights at the end of the block, limits per
    // difficulty, mixed case, both comments, hundredths and thousandths, a name of nothing.
    "// Community AI pack v3 -- keep this header\r\n"
    "#  weights\r\n"
    "Weight CORAK 0.15\r\n"
    "weight ARMSOLAR 0.045 // solar\r\n"
    "Weight armcom 0.95\r\n"
    "Weight BIGBOT 0.5\r\n"
    "Weight ENERGY 0.25\r\n"
    "Weight ARM 0.2\r\n"
    "\r\n"
    "plan easy\r\n"
    "Limit CORAK 2\r\n"
    "Limit ALL 10\r\n"
    "plan medium\r\n"
    "LIMIT CORAK 5\r\n"
    "limit twin 3\r\n"
    "plan hard\r\n"
    "Limit CORAK 12\r\n"
    "Limit TWIN 3\r\n"
    "Weight TWIN 0.05\r\n",
    // What Velmora itself writes.
    "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\nWeight ARMCOM 3.7\r\nWeight CORAK "
    "0.5\r\n"
    "\r\n\r\n//--->Limits for all units \r\n\r\nLimit ARMCOM 5\r\nLimit CORAK 0\r\n",
    // LF line ends, a byte-order mark and an end mark, plan lines naming two difficulties.
    "\xEF\xBB\xBFWeight CORAK .5\nWeight LEVEL1 1\nplan easy hard\nLimit CORAK 1\nLimit armsolar 007\nplan "
    "medium\n"
    "Limit CORAK 4\nWeight CORAK 9\n\x1A",
};

// The fixture sets up the same units as the other tests, then overwrites UnitInfo.dat with only
// its [Info] header so nothing stored before the text counts. It then writes the parameter as
// ai.txt and loads it into the store by planning and applying. Each test then works from that
// store and that file.
class StoreRoundTrip : public testing::TestWithParam<const char*> {
protected:
    StoreRoundTrip() {
        addUnits(folder);
        folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
        file = folder.write("ai.txt", GetParam());
        const auto plan = planAiTextFile(folder.app(), file);
        EXPECT_TRUE(plan && applyAiTextPlan(folder.app(), *plan));
    }

    UnitFolder folder;
    fs::path file;
};

TEST_P(StoreRoundTrip, SavingIntoTheTextOpenedKeepsEveryByte) {
    const auto saveInto = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(saveInto) << saveInto.error().describe();
    // Merging an unchanged store back into the text it came from must reproduce the original bytes
    // exactly. That includes comments, case, line ends, the byte-order mark and the end mark.
    EXPECT_EQ(saveInto->newBytes, GetParam());
    EXPECT_FALSE(saveInto->merge.changed());
    ASSERT_TRUE(saveIntoAiText(folder.app(), *saveInto));
    EXPECT_EQ(folder.read("ai.txt"), GetParam());
    // A save that changes nothing writes no backup.
    EXPECT_FALSE(fs::exists(folder.root() / "ai.txt.bak"));  // nothing written
}

TEST_P(StoreRoundTrip, TheStoresOwnTextTellsTheGameTheSame) {
    // Both readings use the same unit names, so unit indices line up between the original text and
    // the store's generated text.
    const AiTextUnits units = aiTextUnits(listAiTextUnitFiles(folder.app()));
    const AiTextMeaning before = readAiTextMeaning(readAiTextFile(file)->text(), units.names);
    const AiTextMeaning after = readAiTextMeaning(generateAiText(folder.app()).text, units.names);
    for (std::size_t unit = 0; unit < units.names.unitCount(); ++unit) {
        for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
            for (const Difficulty d : kDifficulties) {
                const AiLineValue& was = before.units[unit].at(keyword, d);
                const AiLineValue& is = after.units[unit].at(keyword, d);
                const std::string where = units.names.unitName(unit) + ' ' + std::string(keywordOf(keyword)) +
                                          ' ' + std::string(difficultyName(d));
                // A line number of 0 marks a value the text does not give for that unit, keyword
                // and difficulty.
                EXPECT_EQ(was.line == 0, is.line == 0) << where;  // no unit gains or loses a line
                if (was.line != 0) {
                    // The values are compared as decimals, so spellings such as ".5" and "0.5", or
                    // "007" and "7", count as equal.
                    EXPECT_TRUE(sameDecimal(was.value, is.value)) << where << ": " << is.value;
                }
            }
        }
    }
}

TEST_P(StoreRoundTrip, OneChangedWeightChangesOneLine) {
    // The weight is set to 7 in the store, which is ten times the 0.7 expected in the text.
    ASSERT_TRUE(writeThrough(folder.app(), "CORAK;", "Weight", 7));
    const auto saveInto = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(saveInto);
    EXPECT_EQ(saveInto->merge.changedLines.size(), 1u);
    EXPECT_TRUE(saveInto->merge.removedLines.empty());
    ASSERT_TRUE(saveIntoAiText(folder.app(), *saveInto));
    // The backup holds the text exactly as it was before the save.
    EXPECT_EQ(folder.read("ai.txt.bak"), GetParam());
    // Line for line, one differs, and it says 0.7.
    const auto lines = [](std::string_view text) {
        std::vector<std::string> split;
        std::size_t start = 0;
        // Using <= adds an empty last piece when the text ends in '\n'. Because the split is only
        // on '\n', a CR stays at the end of each piece.
        while (start <= text.size()) {
            // find returns npos when no newline is left, and min turns that into the end of the
            // text.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            split.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        return split;
    };
    const auto was = lines(GetParam());
    const auto is = lines(folder.read("ai.txt"));
    // Both texts must have the same number of lines, so the changed weight is rewritten in place
    // and no line is added or removed.
    ASSERT_EQ(was.size(), is.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (was[i] != is[i]) changed.push_back(is[i]);
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(changed[0].find(" 0.7"), std::string::npos) << changed[0];
}

INSTANTIATE_TEST_SUITE_P(Texts, StoreRoundTrip, testing::ValuesIn(kStoreTexts));

// ----- velmora-cli ai-open ----------------------------------------------------------------------

test::CliRun cli(const UnitFolder& folder, std::vector<std::string> args) {
    // The app folder option is put before the subcommand so every run works against this test's
    // folder.
    args.insert(args.begin(), {"--app-folder", folder.root().string()});
    return test::runCliCapturing("/nonexistent", args);
}

// One command-line run. code is the expected exit status, out is the expected standard output, and
// written says whether the store's bytes should change.
struct CliCase {
    const char* name;
    std::vector<std::string> args;  // "AI" stands for the AI text's path
    std::string bytes;              // the AI text's bytes; empty: a folder stands there
    int code;
    const char* out;
    const char* errStart;  // what standard error begins with
    bool written;
    friend void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }
};

class CliAiOpen : public testing::TestWithParam<CliCase> {};

// The path is filled in only after the file or folder exists. The store is compared against a
// snapshot taken after the first run, so only the ai-open run counts as writing.
TEST_P(CliAiOpen, PrintsTheChangesAndWritesOnlyWhenAsked) {
    UnitFolder folder;
    addUnits(folder);
    const fs::path file = folder.root() / "ai.txt";
    if (GetParam().bytes.empty()) {
        fs::create_directories(file);
    } else {
        folder.write("ai.txt", GetParam().bytes);
    }
    (void)cli(folder, {"sides"});  // the start writes the version stamp
    const std::string before = folder.store();
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args) {
        // Replaces only the exact argument "AI", so "none.txt" in the missing-file case stays
        // relative.
        if (arg == "AI") arg = file.string();
    }
    const auto run = cli(folder, args);
    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    // "{file}": the message names the file's path first, as the system writes it.
    const std::string errStart = std::string_view(GetParam().errStart) == "{file}"
                                     ? "velmora-cli: " + file.string() + ": "
                                     : std::string(GetParam().errStart);
    EXPECT_TRUE(run.err.starts_with(errStart)) << run.err;
    EXPECT_EQ(folder.store() != before, GetParam().written);
}

// Values the store lacks print as "none". Per-difficulty keys such as LimitEasy appear as extra
// fields only when they change.
const char* const kChanges =
    "ARMCOM;\tWeight 10 -> 2.5\tLimit 7 -> default\tBuildMe 0 -> 1\n"
    "ARMSOLAR;\tWeight none -> 0.45\tLimit none -> default\tBuildMe none -> 1\n"
    "CORAK;\tWeight none -> default\tLimit none -> 5\tBuildMe none -> 1\tLimitEasy none -> 2\n"
    "TWIN;\tWeight 20 -> default\tLimit abc -> 1\tBuildMe 1 -> 1\n";
// Notes go to standard error with the kind name, the line number and the line's text.
const char* const kNotes =
    "category\tline 4\tWeight ENERGY 0.25\n"
    "no unit\tline 5\tNOBODY\n"
    "no unit\tline 6\tOD]D\n"
    "damaged\tline 7\tthe value has a decimal comma; the game reads a decimal point (0.25): Weight X 0,5\n";

// The expected exit codes are 0 for a read text, 1 for a file that cannot be read as an AI text,
// and 2 for a malformed command line. Option order does not matter, and a dry run prints the same
// changes and notes as a real run.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliAiOpen,
    testing::Values(
        CliCase{"DryRun", {"ai-open", "AI", "--dry-run"}, kText, 0, kChanges, kNotes, false},
        CliCase{"DryRunFirst", {"ai-open", "--dry-run", "AI"}, kText, 0, kChanges, kNotes, false},
        CliCase{"Apply", {"ai-open", "AI"}, kText, 0, kChanges, kNotes, true},
        CliCase{"NothingTaken",
                {"ai-open", "AI"},
                "// nothing\r\n",
                0,
                "",
                "velmora-cli: 0 of 0 units named changed\n",
                false},
        CliCase{"Folder", {"ai-open", "AI"}, "", 1, "", "{file}", false},
        CliCase{"HugeFile", {"ai-open", "AI"}, std::string((4 << 20) + 1, ' '), 1, "", "{file}", false},
        CliCase{"BinaryFile", {"ai-open", "AI"}, std::string("Weight\0ARMCOM 1", 15), 1, "", "{file}", false},
        CliCase{"MissingFile",
                {"ai-open", "none.txt"},
                kText,
                1,
                "",
                "velmora-cli: none.txt: the file does not exist",
                false},
        CliCase{"NoFile", {"ai-open"}, kText, 2, "", "usage: velmora-cli", false},
        CliCase{"TwoFiles", {"ai-open", "AI", "AI"}, kText, 2, "", "usage: velmora-cli", false},
        CliCase{"UnknownOption", {"ai-open", "AI", "--force"}, kText, 2, "", "usage: velmora-cli", false}),
    test::CaseName{});

// Each kind of unreadable file gets its own explanation in the error message.
TEST(CliAiOpen, ErrorsNameTheFileAndWhy) {
    UnitFolder folder;
    fs::create_directories(folder.root() / "ai");
    EXPECT_NE(cli(folder, {"ai-open", (folder.root() / "ai").string()}).err.find("this is a folder, not an AI text"),
              std::string::npos);
    folder.write("big.txt", std::string((4 << 20) + 1, ' '));
    EXPECT_NE(cli(folder, {"ai-open", (folder.root() / "big.txt").string()}).err.find("larger than 4 MiB"),
              std::string::npos);
    folder.write("bin.txt", std::string("W\0", 2));
    EXPECT_NE(cli(folder, {"ai-open", (folder.root() / "bin.txt").string()}).err.find("not a text file"),
              std::string::npos);
}

TEST(CliAiOpen, ATextOfManyDamagedLinesGivesAFewHundredNotes) {
    UnitFolder folder;
    addUnits(folder);
    std::string text;
    // 50000 repeats give 100000 lines, alternating "x" with a bare "plan".
    for (int i = 0; i < 50000; ++i)
        text += "x\nplan\n";
    const fs::path file = folder.write("ai.txt", text);
    const auto run = cli(folder, {"ai-open", file.string(), "--dry-run"});
    EXPECT_EQ(run.code, 0);
    // Standard error holds kNotesPerKind note lines, one "and N more" line, and one more line. The
    // expected 99800 is the damaged notes left unprinted.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'),
              static_cast<std::ptrdiff_t>(kNotesPerKind + 2));
    EXPECT_NE(run.err.find("damaged\tand 99800 more\n"), std::string::npos)
        << run.err.substr(run.err.size() - 200);
}

}  // namespace
}  // namespace velmora::profile
