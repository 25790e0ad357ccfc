// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/AiTextReading.h"
#include "profile/UnitProfile.h"
#include "support/CliRun.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

// The lines read, one per line of this text: "Weight NAME VALUE @LINE" for a line taken,
// "damaged LINE: REASON" for a damaged one, "replaced LINE by LATER" and "plan NAME @LINE".
std::string described(const AiTextLines& lines) {
    std::string text;
    for (const AiTextEntry& entry : lines.entries) {
        text += std::string(keywordOf(entry.kind)) + ' ' + entry.name + ' ' + std::to_string(entry.value) + " @" +
                std::to_string(entry.line) + '\n';
    }
    for (const DamagedAiLine& damaged : lines.damaged) {
        text += "damaged " + std::to_string(damaged.line) + ": " + damaged.reason + '\n';
    }
    for (const ReplacedAiLine& replaced : lines.replaced) {
        text += "replaced " + std::to_string(replaced.line) + " by " + std::to_string(replaced.laterLine) + '\n';
    }
    for (const AiPlanSection& section : lines.planSections) {
        text += "plan " + section.name + " @" + std::to_string(section.line) + '\n';
    }
    return text;
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* lines;  // as described() gives them
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class AiTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(AiTextParse, ReadsTheLinesBeforeTheFirstPlan) { EXPECT_EQ(described(parseAiText(GetParam().text)), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, AiTextParse,
    testing::Values(
        ParseCase{"KeywordsInAnyCaseAndEveryLineEnd",
                  "weight armcom 2.5\r\nWEIGHT Corak 1\nLimit ARMCOM 2\rlimit corak 0\r\n\r\n\tWeight  X\t3  ",
                  "Weight armcom 25 @1\nWeight Corak 10 @2\nLimit ARMCOM 2 @3\nLimit corak 0 @4\nWeight X 30 @6\n"},
        ParseCase{"DecimalsBecomeTenthsHalvesToEven",
                  "Weight A 0.25\nWeight B 0.35\nWeight C 0.045\nWeight D 0.0501\nWeight E .5\nWeight F 3.\n"
                  "Weight G 0.151\nWeight H 214748364.7\nWeight I 007",
                  "Weight A 2 @1\nWeight B 4 @2\nWeight C 0 @3\nWeight D 1 @4\nWeight E 5 @5\nWeight F 30 @6\n"
                  "Weight G 2 @7\nWeight H 2147483647 @8\nWeight I 70 @9\n"},
        ParseCase{"CommentsAndBlankLines",
                  "// a community text\n// Limit ARMBRTHA 2\n   \nWeight A 1 // the commander\nLimit A 2//x\n//\n",
                  "Weight A 10 @4\nLimit A 2 @5\n"},
        ParseCase{"CategoriesAndUnknownNamesAreReadLikeUnits", "Weight ENERGY 0.25\nWeight ARM 0.2\nLimit NOBODY 1",
                  "Weight ENERGY 2 @1\nWeight ARM 2 @2\nLimit NOBODY 1 @3\n"},
        ParseCase{"PlanSectionsAreNotTaken",
                  "Weight A 1\nplan easy\nWeight A 5\ngarbage\nPLAN  very   hard // late\nplan\n",
                  "Weight A 10 @1\nplan easy @2\nplan very hard @5\nplan  @6\n"},
        ParseCase{"TheLaterOfTwoLinesWins", "Weight A 1\nLimit a 2\nweight a 3\nWeight B 1\nWeight b 2\nWeight A 4\n",
                  "Limit a 2 @2\nWeight b 20 @5\nWeight A 40 @6\nreplaced 1 by 3\nreplaced 3 by 6\nreplaced 4 by 5\n"},
        ParseCase{"DamagedLines",
                  "Build A 1\nWeight\nWeight A\nWeight A 1 extra\nWeight A -1\nWeight A +1\nWeight A 0,5\n"
                  "Weight A 1e2\nWeight A .\nWeight A x\nLimit A 2.0\nLimit A 2x\nLimit A 2147483648\n"
                  "Weight A 214748364.8\n/ Weight A 1\n",
                  "damaged 1: the line is no Weight, Limit or plan line and no comment\n"
                  "damaged 2: the name and the value are missing\n"
                  "damaged 3: the value is missing\n"
                  "damaged 4: more words follow the value\n"
                  "damaged 5: the value is negative\n"
                  "damaged 6: the value has a sign\n"
                  "damaged 7: the value has a decimal comma; the game reads a decimal point (0.25)\n"
                  "damaged 8: the value is not a decimal number\n"
                  "damaged 9: the value is not a decimal number\n"
                  "damaged 10: the value is not a decimal number\n"
                  "damaged 11: a limit is a whole number\n"
                  "damaged 12: the value is not a whole number\n"
                  "damaged 13: the value is too large\n"
                  "damaged 14: the value is too large\n"
                  "damaged 15: the line is no Weight, Limit or plan line and no comment\n"}),
    test::CaseName{});

TEST(AiTextParse, ADamagedLineKeepsItsTextAndTheNoteSaysWhy) {
    const auto lines = parseAiText("Weight A 1\r\n  Weight B 0,5 // half\r\n");
    ASSERT_EQ(lines.damaged.size(), 1u);
    EXPECT_EQ(lines.damaged[0].text, "  Weight B 0,5 // half");
    AiTextPlan plan;
    plan.damaged = lines.damaged;
    EXPECT_EQ(notesOf(plan), (std::vector<AiTextNote>{
                                 {kNoteDamaged, 2,
                                  "the value has a decimal comma; the game reads a decimal point (0.25):   Weight B 0,5 // half"}}));
}

struct FileCase {
    const char* name;
    std::string bytes;  // empty: a folder stands there
    ErrorKind kind;     // what reading gives; NotFound stands for success with `text`
    std::int64_t offset;
    std::string text;
    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class AiTextFile : public testing::TestWithParam<FileCase> {};

TEST_P(AiTextFile, IsReadOnlyWhenItIsAText) {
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
        EXPECT_EQ(*read, GetParam().text);
        return;
    }
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, GetParam().kind) << read.error().describe();
    EXPECT_EQ(read.error().offset, GetParam().offset);
    EXPECT_EQ(read.error().file, file.string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AiTextFile,
    testing::Values(FileCase{"Text", "Weight A 1\r\n// J\xE4ger\tx\r", ErrorKind::NotFound, -1,
                             "Weight A 1\r\n// J\xE4ger\tx\r"},
                    FileCase{"ByteOrderMarkAndEndMarkDropped", "\xEF\xBB\xBFWeight A 1\r\n\x1A", ErrorKind::NotFound, -1,
                             "Weight A 1\r\n"},
                    FileCase{"Folder", "", ErrorKind::Unsupported, -1, ""},
                    FileCase{"Huge", std::string((4 << 20) + 1, 'a'), ErrorKind::Unsupported, -1, ""},
                    FileCase{"NulByte", std::string("Weight A 1\r\n\0\0", 14), ErrorKind::Format, 12, ""},
                    FileCase{"ControlByte", "Weight A\x07 1", ErrorKind::Format, 8, ""},
                    FileCase{"ByteWindows1252LeavesUndefined", "Weight \x9D 1", ErrorKind::Format, 7, ""},
                    FileCase{"EndMarkInTheMiddle", "Weight A 1\x1A\r\n", ErrorKind::Format, 10, ""}),
    test::CaseName{});

TEST(AiTextFile, AMissingFileIsNotFound) {
    test::TempFolder temp;
    const auto read = readAiTextFile(temp.path() / "none.txt");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::NotFound);
}

// ARMCOM (ARM, COMMANDER) with a stored profile; CORAK (CORE, KBOT) without one; two files that
// share the key TWIN; a key the store cannot hold.
void addUnits(const UnitFolder& folder) {
    folder.addUnit("ARMCOM", "ARM", "COMMANDER");
    folder.addUnit("CORAK", "CORE", "KBOT");
    folder.addUnit("twin1.fbi", test::unitFields("TWIN", "CORE", "KBOT"));
    folder.addUnit("twin2.fbi", test::unitFields("twin", "CORE", "KBOT"));
    folder.addUnit("odd.fbi", test::unitFields("OD]D", "CORE", "KBOT"));
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[ARMCOM;]\r\nWeight=10\r\nLimit=7\r\nBuildMe=0\r\n"
                                 "[TWIN;]\r\nWeight=20\r\nLimit=abc\r\nBuildMe=1\r\n");
}

const char* const kText =
    "Weight armcom 2.5\r\n"
    "Limit CORAK 3\r\n"
    "Weight Twin 2\r\n"
    "Weight kbot 0.2\r\n"
    "Limit Arm 1\r\n"
    "Weight NOBODY 1\r\n"
    "Weight OD]D 1\r\n"
    "Weight X 0,5\r\n"
    "plan easy\r\n";

TEST(AiTextPlan, SetsTheUnitsNamedAndListsTheOtherNamesApart) {
    UnitFolder folder;
    addUnits(folder);
    const auto plan = planAiText(folder.app(), parseAiText(kText));
    ASSERT_EQ(plan.units.size(), 3u);
    const auto& armcom = plan.units[0];
    EXPECT_EQ(armcom.unitKey, "ARMCOM;");
    EXPECT_EQ((std::vector<std::string>{armcom.oldWeight, armcom.oldLimit, armcom.oldBuildMe}),
              (std::vector<std::string>{"10", "7", "0"}));
    EXPECT_EQ((std::vector{armcom.weight, armcom.limit, armcom.buildMe}), (std::vector{25, 7, 1}));  // Limit kept
    const auto& corak = plan.units[1];
    EXPECT_EQ(corak.unitKey, "CORAK;");
    EXPECT_EQ((std::vector<std::string>{corak.oldWeight, corak.oldLimit, corak.oldBuildMe}),
              (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ((std::vector{corak.weight, corak.limit, corak.buildMe}), (std::vector{0, 3, 1}));  // Weight 0
    const auto& twin = plan.units[2];
    EXPECT_EQ(twin.unitKey, "TWIN;");  // two files, one profile, spelt as the first file has it
    EXPECT_EQ((std::vector{twin.weight, twin.limit, twin.buildMe}), (std::vector{20, 0, 1}));
    EXPECT_EQ(plan.changeCount(), 3u);  // TWIN's Limit "abc" becomes 0

    EXPECT_EQ(notesOf(plan), (std::vector<AiTextNote>{
                                 {kNoteUnknown, 6, "NOBODY"},
                                 {kNoteUnknown, 7, "OD]D"},
                                 {kNoteCategory, 4, "kbot"},
                                 {kNoteCategory, 5, "Arm"},
                                 {kNoteDamaged, 8,
                                  "the value has a decimal comma; the game reads a decimal point (0.25): Weight X 0,5"},
                                 {kNotePlan, 9, "easy"},
                             }));
}

TEST(AiTextPlan, ApplyingStoresTheNewValuesAndLeavesOtherUnitsAlone) {
    UnitFolder folder;
    addUnits(folder);
    folder.addUnit("ARMPW", "ARM", "KBOT");
    const auto plan = planAiText(folder.app(), parseAiText(kText));
    ASSERT_TRUE(applyAiTextPlan(folder.app(), plan));
    const core::ProfileFile store(folder.app().path(core::kProfileStore));
    const auto values = [&](std::string_view key) {
        return store.value(key, kWeightKey) + ' ' + store.value(key, kLimitKey) + ' ' + store.value(key, kBuildMeKey);
    };
    EXPECT_EQ(values("ARMCOM;"), "25 7 1");
    EXPECT_EQ(values("CORAK;"), "0 3 1");
    EXPECT_EQ(values("TWIN;"), "20 0 1");
    EXPECT_EQ(values("ARMPW;"), "  ");
    EXPECT_EQ(values("Info"), "  ");

    // The same text again changes nothing, and the store's bytes stay as they are.
    const std::string bytes = folder.store();
    const auto again = planAiText(folder.app(), parseAiText(kText));
    EXPECT_EQ(again.changeCount(), 0u);
    ASSERT_TRUE(applyAiTextPlan(folder.app(), again));
    EXPECT_EQ(folder.store(), bytes);
}

TEST(AiTextPlan, AStoreThatCannotBeWrittenFailsAndKeepsItsContent) {
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "COMMANDER");
    fs::create_directories(folder.root() / "UnitInfo.dat");
    const auto plan = planAiText(folder.app(), parseAiText("Weight ARMCOM 1"));
    ASSERT_EQ(plan.changeCount(), 1u);
    const auto applied = applyAiTextPlan(folder.app(), plan);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().kind, ErrorKind::Io);
    EXPECT_TRUE(fs::is_directory(folder.root() / "UnitInfo.dat"));
}

test::CliRun cli(const UnitFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-folder", folder.root().string()});
    return test::runCliCapturing("/nonexistent", args);
}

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
        if (arg == "AI") arg = file.string();
    }
    const auto run = cli(folder, args);
    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    // "{file}": the message starts with the file's path, as the system writes it.
    const std::string errStart =
        std::string_view(GetParam().errStart) == "{file}" ? file.string() + ": " : std::string(GetParam().errStart);
    EXPECT_TRUE(run.err.starts_with(errStart)) << run.err;
    EXPECT_EQ(folder.store() != before, GetParam().written);
}

const char* const kChanges =
    "ARMCOM;\tWeight 10 -> 25\tLimit 7 -> 7\tBuildMe 0 -> 1\n"
    "CORAK;\tWeight none -> 0\tLimit none -> 3\tBuildMe none -> 1\n"
    "TWIN;\tWeight 20 -> 20\tLimit abc -> 0\tBuildMe 1 -> 1\n";
const char* const kNotes =
    "no unit\tline 6\tNOBODY\n"
    "no unit\tline 7\tOD]D\n"
    "category\tline 4\tkbot\n"
    "category\tline 5\tArm\n"
    "damaged\tline 8\tthe value has a decimal comma; the game reads a decimal point (0.25): Weight X 0,5\n"
    "plan not taken\tline 9\teasy\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliAiOpen,
    testing::Values(
        CliCase{"DryRun", {"ai-open", "AI", "--dry-run"}, kText, 0, kChanges, kNotes, false},
        CliCase{"DryRunFirst", {"ai-open", "--dry-run", "AI"}, kText, 0, kChanges, kNotes, false},
        CliCase{"Apply", {"ai-open", "AI"}, kText, 0, kChanges, kNotes, true},
        CliCase{"NothingTaken", {"ai-open", "AI"}, "// nothing\r\n", 0, "",
                "velmora-cli: 0 of 0 units named changed\n", false},
        CliCase{"Folder", {"ai-open", "AI"}, "", 1, "", "{file}", false},
        CliCase{"HugeFile", {"ai-open", "AI"}, std::string((4 << 20) + 1, ' '), 1, "", "{file}", false},
        CliCase{"BinaryFile", {"ai-open", "AI"}, std::string("Weight\0ARMCOM 1", 15), 1, "", "{file}", false},
        CliCase{"MissingFile", {"ai-open", "none.txt"}, kText, 1, "", "none.txt: the file does not exist", false},
        CliCase{"NoFile", {"ai-open"}, kText, 2, "", "usage: velmora-cli", false},
        CliCase{"TwoFiles", {"ai-open", "AI", "AI"}, kText, 2, "", "usage: velmora-cli", false},
        CliCase{"UnknownOption", {"ai-open", "AI", "--force"}, kText, 2, "", "usage: velmora-cli", false}),
    test::CaseName{});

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

}  // namespace
}  // namespace velmora::profile
