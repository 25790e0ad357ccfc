// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "core/UnitIndex.h"
#include "profile/UnitProfile.h"
#include "support/CliRun.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

using test::CliRun;

// Adds --app-folder with the test folder in front of the arguments. The command line then runs,
// and its exit code, standard output and standard error come back in a CliRun.
CliRun cli(const UnitFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-folder", folder.root().string()});
    return test::runCliCapturing("/nonexistent", args);
}

// ARM: TANK1 (TANK, "J\xE4ger"), PLANE2 (AIR); CORE: CORTANK (TANK); a unit without a name.
void addUnits(const UnitFolder& folder) {
    // The fourth argument is the name that units prints after the file name; units given no name
    // are printed with one such as "PLANE2 unit".
    folder.addUnit("TANK1", "ARM", "TANK", "J\xE4ger");
    folder.addUnit("PLANE2", "ARM", "AIR");
    folder.addUnit("CORTANK", "CORE", "TANK");
    // Written with explicit fields and no name, so units prints an empty name column. Its file
    // name, nameless.fbi, differs from its unit key, NAMELESS;.
    folder.addUnit("nameless.fbi", {{"UnitName", "NAMELESS;"}, {"Side", "ARM;"}, {"TEDClass", "TANK;"}});
}

TEST(CliCatalogue, BrowsesSidesCategoriesAndUnits) {
    UnitFolder folder;
    addUnits(folder);
    // sides lists each side once, in the order the unit files are met.
    auto run = cli(folder, {"sides"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "CORE\nARM\n");  // CORTANK.fbi comes first
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");  // every command starts the program

    // A side matches in any case. Categories come in the order of the side's files sorted without
    // regard to case (nameless.fbi's TANK, then PLANE2.fbi's AIR), each once, and an empty side
    // lists nothing.
    EXPECT_EQ(cli(folder, {"categories", "arm"}).out, "TANK\nAIR\n");
    EXPECT_EQ(cli(folder, {"categories", ""}).out, "");
    // Each line is the file name, a tab and the unit name, with files ordered without regard to
    // case; nameless.fbi has an empty name.
    EXPECT_EQ(cli(folder, {"units", "ARM", "TANK"}).out, "nameless.fbi\t\nTANK1.fbi\tJ\xE4ger\n");
    EXPECT_EQ(cli(folder, {"units", "ARM"}).out, "nameless.fbi\t\nPLANE2.fbi\tPLANE2 unit\nTANK1.fbi\tJ\xE4ger\n");
    // An empty category lists the whole side, just as giving no category does.
    EXPECT_EQ(cli(folder, {"units", "ARM", ""}).out, cli(folder, {"units", "ARM"}).out);
}

// reindex reads every unit file again, also one whose row the unit index trusts (a change its
// stamp does not show), and says how many it read.
TEST(CliCatalogue, ReindexReadsEveryUnitFileAgain) {
    UnitFolder folder;
    addUnits(folder);
    // The first command builds UnitIndex.dat, the file the edit below changes.
    ASSERT_EQ(cli(folder, {"sides"}).code, 0);
    auto entries = core::readUnitIndexFile(folder.read("UnitIndex.dat"));
    ASSERT_TRUE(entries.has_value());
    for (core::UnitIndexEntry& entry : *entries) {
        // The row changes but its stamp does not, so the index trusts it, as the STALE category
        // after the restart shows.
        if (entry.fileName == "PLANE2.fbi") entry.category = "STALE;";
    }
    folder.write("UnitIndex.dat", core::unitIndexFileBytes(*entries));
    core::UnitIndex::forget(folder.app());  // as the next start of the program finds it
    EXPECT_EQ(cli(folder, {"categories", "ARM"}).out, "TANK\nSTALE\n");

    // reindex ignores the stamps and reads all four unit files, so AIR replaces STALE.
    const auto run = cli(folder, {"reindex"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "4 unit files read\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(cli(folder, {"categories", "ARM"}).out, "TANK\nAIR\n");
    // reindex takes no argument: an extra one is a usage error and exits 2.
    EXPECT_EQ(cli(folder, {"reindex", "extra"}).code, 2);
}

// What each command prints and exits with, on the units of addUnits. "{app}" in an argument or
// in standard error stands for the application folder.
struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    // The expected exit code; out is the whole standard output and err the whole standard error,
    // after {app} is replaced.
    int code;
    std::string out;
    std::string err;
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

// Replaces each "{app}" with the folder path; 5 is the length of "{app}".
std::string withApp(std::string text, const fs::path& app) {
    for (std::size_t at = text.find("{app}"); at != std::string::npos; at = text.find("{app}", at)) {
        text.replace(at, 5, app.string());
    }
    return text;
}

class CliCommandCase : public testing::TestWithParam<CommandCase> {};

TEST_P(CliCommandCase, PrintsAndExitsAsTold) {
    const CommandCase& c = GetParam();
    UnitFolder folder;
    addUnits(folder);
    // A folder for the IniGetOfAFolder case, which must refuse it as not being a profile file.
    fs::create_directories(folder.root() / "a folder");
    std::vector<std::string> args = c.args;
    for (std::string& arg : args)
        arg = withApp(arg, folder.root());
    // {app} is replaced in the arguments before the run, and in the expected error text
    // afterwards.
    const auto run = cli(folder, args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, withApp(c.err, folder.root()));
}

// ARM's categories as the error messages list them, in the order that categories ARM prints.
const std::string kArmCategories = "TANK, AIR";

// The cases show the following. An unknown side or category exits 1 and lists the known ones.
// Names match whole and in any case, so XARM, AR and XTANK match nothing. set takes a key without
// its ";" and notes a key that no unit has. ini get prints an empty line for a missing key or
// section, but exits 1 for a missing file or a folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliCommandCase,
    testing::Values(
        CommandCase{"CategoriesOfASide", {"categories", "ARM"}, 0, "TANK\nAIR\n", ""},
        CommandCase{"CategoriesOfASideInOtherCase", {"categories", "core"}, 0, "TANK\n", ""},
        CommandCase{
            "CategoriesOfAnUnknownSide",
            {"categories", "NOSIDE"},
            1,
            "",
            "velmora-cli: no unit of the side \"NOSIDE\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{"UnitsOfAnUnknownSide",
                    {"units", "GOK", "TANK"},
                    1,
                    "",
                    "velmora-cli: no unit of the side \"GOK\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{
            "UnitsOfAnUnknownCategory",
            {"units", "ARM", "NOCAT"},
            1,
            "",
            "velmora-cli: the side \"ARM\" has no category \"NOCAT\" in the unit cache; its categories: " +
                kArmCategories + "\n"},
        CommandCase{
            "UnitsOfACategoryOfAnotherSide",
            {"units", "CORE", "AIR"},
            1,
            "",
            "velmora-cli: the side \"CORE\" has no category \"AIR\" in the unit cache; its categories: "
            "TANK\n"},
        CommandCase{
            "ShowOfAnUnknownSide",
            {"show", "NOSIDE"},
            1,
            "",
            "velmora-cli: no unit of the side \"NOSIDE\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{
            "ShowOfAnUnknownCategory",
            {"show", "ARM", "NOCAT"},
            1,
            "",
            "velmora-cli: the side \"ARM\" has no category \"NOCAT\" in the unit cache; its categories: " +
                kArmCategories + "\n"},
        // Sides and categories are whole names, in any case.
        CommandCase{"UnitsOfASideInOtherCase", {"units", "core"}, 0, "CORTANK.fbi\tCORTANK unit\n", ""},
        CommandCase{
            "UnitsOfACategoryInOtherCase", {"units", "Arm", "air"}, 0, "PLANE2.fbi\tPLANE2 unit\n", ""},
        CommandCase{"UnitsOfANameThatHoldsASide",
                    {"units", "XARM"},
                    1,
                    "",
                    "velmora-cli: no unit of the side \"XARM\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{"UnitsOfAPartOfASide",
                    {"units", "AR"},
                    1,
                    "",
                    "velmora-cli: no unit of the side \"AR\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{
            "UnitsOfANameThatHoldsACategory",
            {"units", "ARM", "XTANK"},
            1,
            "",
            "velmora-cli: the side \"ARM\" has no category \"XTANK\" in the unit cache; its categories: " +
                kArmCategories + "\n"},
        CommandCase{"CategoriesOfANameThatHoldsASide",
                    {"categories", "XARM"},
                    1,
                    "",
                    "velmora-cli: no unit of the side \"XARM\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{
            "ShowOfANameThatHoldsASide",
            {"show", "XCORE", "TANK"},
            1,
            "",
            "velmora-cli: no unit of the side \"XCORE\" is in the unit cache; its sides: CORE, ARM\n"},
        CommandCase{"SetAKeyWithoutItsSemicolon", {"set", "TANK1", "Weight", "25"}, 0, "", ""},
        CommandCase{"SetAKeyNoUnitHas",
                    {"set", "ARMCOM", "Weight", "25"},
                    0,
                    "",
                    "velmora-cli: no cached unit has the unit key \"ARMCOM\"; the value is stored for a unit "
                    "extracted later\n"},
        CommandCase{
            "IniGetOfAValue", {"ini", "get", "{app}/units/TANK1.fbi", "UnitInfo", "Side"}, 0, "ARM;\n", ""},
        CommandCase{
            "IniGetOfAMissingKey", {"ini", "get", "{app}/units/TANK1.fbi", "UnitInfo", "none"}, 0, "\n", ""},
        CommandCase{
            "IniGetOfAMissingSection", {"ini", "get", "{app}/units/TANK1.fbi", "None", "Side"}, 0, "\n", ""},
        CommandCase{"IniGetOfAMissingFile",
                    {"ini", "get", "{app}/missing.ini", "UnitInfo", "Side"},
                    1,
                    "",
                    "velmora-cli: {app}/missing.ini: No such file or directory\n"},
        CommandCase{"IniGetOfAFolder",
                    {"ini", "get", "{app}/a folder", "UnitInfo", "Side"},
                    1,
                    "",
                    "velmora-cli: {app}/a folder: a folder, not a profile file\n"}),
    test::CaseName());

// A first command on a new --app-folder: one that stores makes the folder and works at once;
// one that only lists makes nothing and finds the cache empty.
TEST(CliCatalogue, AFirstCommandOnANewFolderWorks) {
    // The folder two levels below the temporary one does not exist yet.
    test::TempFolder temp;
    const fs::path folder = temp.path() / "new" / "app";
    auto run = test::runCliCapturing("/nonexistent", {"--app-folder", folder.string(), "sides"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // A listing command on a new folder succeeds but warns that the cache is empty.
    EXPECT_NE(run.err.find("the unit cache is empty"), std::string::npos) << run.err;
    run = test::runCliCapturing("/nonexistent", {"--app-folder", folder.string(), "categories", "ARM"});
    EXPECT_EQ(run.code, 1);
    // categories exits 1 and says that the cache is empty, rather than listing sides.
    EXPECT_EQ(run.err, "velmora-cli: no unit of the side \"ARM\" is in the unit cache; the cache is empty\n");
    // Neither listing command made the folder or its parents.
    EXPECT_FALSE(fs::exists(temp.path() / "new"));

    // Each storing command makes the units folder and a store holding its version on its own. The
    // new tree is removed after each run, so the second command also starts from nothing.
    for (const char* command : {"include-all", "ai-text"}) {
        run = test::runCliCapturing("/nonexistent", {"--app-folder", folder.string(), command});
        EXPECT_EQ(run.code, 0) << command << ": " << run.err;
        EXPECT_TRUE(fs::is_directory(folder / "units")) << command;
        EXPECT_NE(test::readBytes(folder / "UnitInfo.dat").find("Version=2.0"), std::string::npos) << command;
        fs::remove_all(temp.path() / "new");
    }
}

TEST(CliCatalogue, AnApplicationFolderThatCannotBeMadeFailsBeforeTheCommand) {
    test::TempFolder temp;
    // A file stands where the folder's parent should be, so the application folder cannot be
    // created.
    const fs::path blocker = temp.write("blocker", "a file");
    const auto run =
        test::runCliCapturing("/nonexistent", {"--app-folder", (blocker / "app").string(), "include-all"});
    // The run stops with exit 1 and prints nothing on standard output, and the message names the
    // folder.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("velmora-cli: " + (blocker / "app").string() +
                                    ": the application folder cannot be created"))
        << run.err;
}

TEST(CliCatalogue, SidesOnAnEmptyCacheSaysHowToFillIt) {
    UnitFolder folder;
    const auto run = cli(folder, {"sides"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("the unit cache is empty"), std::string::npos) << run.err;
    // The message names the extract command that fills the cache.
    EXPECT_NE(run.err.find("velmora-cli extract TADIR"), std::string::npos) << run.err;
}

// set under a unit key that no cached unit has (a typo, or a unit extracted later): the value is
// still stored, and a note on standard error says so.
struct SetKeyCase {
    const char* name;
    const char* unitKey;
    const char* section;  // where the value is stored
    // Whether standard error must carry the note that no cached unit has the key.
    bool noted;
    friend void PrintTo(const SetKeyCase& c, std::ostream* os) { *os << c.name; }
};

class CliSetUnitKey : public testing::TestWithParam<SetKeyCase> {};

TEST_P(CliSetUnitKey, StoresTheValueAndNotesAKeyNoUnitHas) {
    UnitFolder folder;
    addUnits(folder);
    // Stores a Weight of 25 under the case's key; the checks below find the section it lands in.
    const auto run = cli(folder, {"set", GetParam().unitKey, "Weight", "25"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Every key here, with or without ";", is one the store can hold.
    EXPECT_EQ(profile::isStorableUnitKey(GetParam().unitKey), true);
    // The section is searched for together with its value, so it must hold Weight=25 right after
    // its header.
    const std::string section = "[" + std::string(GetParam().section) + "]\r\nWeight=25\r\n";
    EXPECT_NE(folder.store().find(section), std::string::npos) << folder.store();
    if (GetParam().noted) {
        EXPECT_EQ(run.err, "velmora-cli: no cached unit has the unit key \"" + std::string(GetParam().unitKey) +
                               "\"; the value is stored for a unit extracted later\n");
    } else {
        EXPECT_EQ(run.err, "");
    }
}

// A key that matches a cached unit in any case keeps the spelling given and gains a ";" when it
// lacks one. A key that no unit has is stored as given, with ";" or without, and is noted.
INSTANTIATE_TEST_SUITE_P(Cases, CliSetUnitKey,
                         testing::Values(SetKeyCase{"ACachedUnit", "TANK1;", "TANK1;", false},
                                         SetKeyCase{"ACachedUnitInOtherCase", "tank1;", "tank1;", false},
                                         SetKeyCase{"TheNamelessFile", "NAMELESS;", "NAMELESS;", false},
                                         SetKeyCase{"AUnitNotInTheCache", "ARMCOM;", "ARMCOM;", true},
                                         SetKeyCase{"TheKeyWithoutItsSemicolon", "TANK1", "TANK1;", false},
                                         SetKeyCase{"TheKeyWithoutItsSemicolonInOtherCase", "Tank1", "Tank1;",
                                                    false},
                                         SetKeyCase{"AKeyNoUnitHasEitherWay", "ARMCOM", "ARMCOM", true}),
                         test::CaseName());

TEST(CliCatalogue, ShowRunsTheProfileStepForEachUnit) {
    UnitFolder folder;
    addUnits(folder);
    // A store written by hand: Limit=much is not a number, yet show prints it as stored.
    folder.write("UnitInfo.dat", "[TANK1;]\r\nWeight=2.5\r\nLimit=much\r\n");
    const auto run = cli(folder, {"show", "ARM", "TANK"});
    EXPECT_EQ(run.code, 0);
    // The columns are file, unit key, weight, limit and BuildMe; keys missing from the store are
    // shown as 0.
    EXPECT_EQ(run.out, "nameless.fbi\tNAMELESS;\t0\t0\t0\nTANK1.fbi\tTANK1;\t2.5\tmuch\t0\n");
    // show writes the missing keys as 0. TANK1 gets BuildMe=0 after its own lines, and the Info
    // and NAMELESS sections follow, so the sections already there keep their place.
    EXPECT_EQ(folder.store(),
              "[TANK1;]\r\nWeight=2.5\r\nLimit=much\r\nBuildMe=0\r\n[Info]\r\nVersion=2.0\r\n"
              "[NAMELESS;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n");
}

TEST(CliCatalogue, SetIncludeExcludeAndTheAiText) {
    UnitFolder folder;
    addUnits(folder);
    // Running include-all and then exclude-all leaves the text with only TANK1, which BuildMe 1
    // takes in below.
    EXPECT_EQ(cli(folder, {"include-all"}).code, 0);
    EXPECT_EQ(cli(folder, {"exclude-all"}).code, 0);
    EXPECT_EQ(cli(folder, {"set", "TANK1;", "Weight", "37"}).code, 0);
    EXPECT_EQ(cli(folder, {"set", "TANK1;", "Limit", "5"}).code, 0);
    EXPECT_EQ(cli(folder, {"set", "TANK1;", "BuildMe", "1"}).code, 0);
    // A weight of 37 tenths is written as 3.7 and the limit 5 as it is, with lines ending in CRLF.
    const std::string text =
        "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\nWeight TANK1 3.7\r\n\r\n\r\n"
        "//--->Limits for all units \r\n\r\nLimit TANK1 5\r\n";
    auto run = cli(folder, {"ai-text"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, text);

    run = cli(folder, {"ai-text", "--output", (folder.root() / "ai.txt").string()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    // Written to a file, the text ends in one more CRLF than it does on standard output.
    EXPECT_EQ(folder.read("ai.txt"), text + "\r\n");

    EXPECT_EQ(cli(folder, {"include-all"}).code, 0);
    // After include-all, the other units appear with weight 0.
    EXPECT_NE(cli(folder, {"ai-text"}).out.find("Weight CORTANK 0\r\nWeight NAMELESS 0\r\n"), std::string::npos);
}

TEST(CliCatalogue, ValuesPerDifficultyAreSetAndShown) {
    UnitFolder folder;
    addUnits(folder);
    // A difficulty option may stand before or after the arguments, and its name is taken in any
    // case.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set", "TANK1;", "Weight", "37"},
             {"set", "TANK1;", "Limit", "5"},
             {"set", "TANK1;", "Limit", "2", "--difficulty", "easy"},
             {"set", "--difficulty", "Hard", "TANK1;", "Weight", "default"},
             {"set", "TANK1;", "Limit", "5", "--difficulty", "medium"},  // the unit's own: no key
             {"set", "TANK1;", "BuildMe", "1"}}) {
        const auto run = cli(folder, args);
        EXPECT_EQ(run.code, 0) << run.err;
    }
    // Values for one difficulty are stored as the keyword followed by the difficulty's name, such
    // as LimitEasy=2 and WeightHard=default.
    EXPECT_NE(folder.store().find("[TANK1;]\r\nWeight=37\r\nLimit=5\r\nLimitEasy=2\r\nWeightHard=default\r\n"
                                  "BuildMe=1\r\n"),
              std::string::npos)
        << folder.store();
    // show without a difficulty gives the unit's own values; easy takes LimitEasy, and hard takes
    // WeightHard.
    EXPECT_EQ(cli(folder, {"show", "ARM", "TANK"}).out,
              "nameless.fbi\tNAMELESS;\t0\t0\t0\nTANK1.fbi\tTANK1;\t37\t5\t1\n");
    EXPECT_EQ(cli(folder, {"show", "ARM", "TANK", "--difficulty", "easy"}).out,
              "nameless.fbi\tNAMELESS;\t0\t0\t0\nTANK1.fbi\tTANK1;\t37\t2\t1\n");
    EXPECT_EQ(cli(folder, {"show", "--difficulty", "hard", "ARM", "TANK"}).out,
              "nameless.fbi\tNAMELESS;\t0\t0\t0\nTANK1.fbi\tTANK1;\tdefault\t5\t1\n");
    const std::string head = "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\n";
    const std::string middle = "\r\n\r\n//--->Limits for all units \r\n\r\n";
    // Once any difficulty differs, the sections for all units stay empty and each difficulty gets
    // a plan section with all its values. Hard has no weight line because its weight is default.
    EXPECT_EQ(cli(folder, {"ai-text"}).out, head + middle +
                                                "\r\nplan easy\r\nWeight TANK1 3.7\r\nLimit TANK1 2\r\n"
                                                "\r\nplan medium\r\nWeight TANK1 3.7\r\nLimit TANK1 5\r\n"
                                                "\r\nplan hard\r\nLimit TANK1 5\r\n");

    // A weight in tenths with decimals, for every difficulty.
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "2.50"}).code, 0);
    // Setting the weight with no difficulty replaces WeightHard as well, so hard now shows 2.5.
    EXPECT_EQ(cli(folder, {"show", "ARM", "TANK", "--difficulty", "hard"}).out,
              "nameless.fbi\tNAMELESS;\t0\t0\t0\nTANK1.fbi\tTANK1;\t2.5\t5\t1\n");
    // Setting the limit with no difficulty drops LimitEasy. Every difficulty then agrees again,
    // and the text goes back to the two plain sections, with the weight written as 0.25.
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Limit", "5"}).code, 0);
    EXPECT_EQ(cli(folder, {"ai-text"}).out, head + "Weight TANK1 0.25\r\n" + middle + "Limit TANK1 5\r\n");
}

TEST(CliCatalogue, AiTextIntoAFileKeepsItsOtherLines) {
    UnitFolder folder;
    addUnits(folder);
    // A pack of its own: a comment, a unit line, a line for the category TANK and a line for
    // CORTANK.
    const std::string text = "// my pack\nWeight TANK1 0.5\nWeight TANK 0.1\nLimit CORTANK 3\n";
    const fs::path file = folder.write("ai.txt", text);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "25"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "BuildMe", "1"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "PLANE2;", "BuildMe", "1"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "PLANE2;", "Limit", "4"}).code, 0);
    // --into merges into the file. Lines stay where they stand and are changed or added only where
    // a stored value differs, and standard error says how many.
    auto run = cli(folder, {"ai-text", "--into", file.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: " + file.string() + ": 2 lines new or changed\n");
    // TANK1's weight where it stands, PLANE2's limit added after the last limit; no line for a value
    // not stored (TANK1's limit, PLANE2's weight); CORTANK is not included.
    EXPECT_EQ(folder.read("ai.txt"),
              "// my pack\nWeight TANK1 2.5\nWeight TANK 0.1\nLimit CORTANK 3\nLimit PLANE2 4\n");
    // The file's first content is kept beside it, with .bak appended to the name.
    EXPECT_EQ(folder.read("ai.txt.bak"), text);

    const std::string saved = folder.read("ai.txt");
    // --check reports what --into would do without writing. The pack now matches the store, and
    // the check warns that PLANE2 is included but has no picture.
    run = cli(folder, {"ai-text", "--check", "--into", file.string()});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.err.find(": nothing to change\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("PLANE2 (PLANE2.fbi) is included but has no picture"), std::string::npos)
        << run.err;
    EXPECT_EQ(folder.read("ai.txt"), saved);
    // Neither file changed during the check.
    EXPECT_EQ(folder.read("ai.txt.bak"), text);

    // --into needs an existing file: a missing one exits 1 and names it.
    run = cli(folder, {"ai-text", "--into", (folder.root() / "none.txt").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("none.txt"), std::string::npos);
    const std::string store = folder.store();
    // The store itself as the target is refused with exit 1, and the store is left as it was.
    run = cli(folder, {"ai-text", "--into", (folder.root() / "UnitInfo.dat").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(folder.store(), store);
}

TEST(CliCatalogue, EffectiveSaysWhatTheGameTakesAndFromWhichLine) {
    UnitFolder folder;
    addUnits(folder);
    // A unit whose Category field names a word a blanket line uses.
    auto solar = test::unitFields("SOLAR", "ARM", "ENERGY");
    // SOLAR's Category field carries ENERGY and ARM, which are words the text lines below use.
    solar.emplace_back("Category", "ARM ENERGY LEVEL1;");
    folder.addUnit("SOLAR.fbi", solar);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "BuildMe", "1"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "25"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Limit", "3"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Limit", "7", "--difficulty", "hard"}).code, 0);

    // The store's own text: TANK1's lines, nothing for the others.
    auto run = cli(folder, {"effective", "--difficulty", "hard"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "hard\tCORTANK\tdefault\tdefault\t-\t-\n"
              "hard\tNAMELESS\tdefault\tdefault\t-\t-\n"
              "hard\tPLANE2\tdefault\tdefault\t-\t-\n"
              "hard\tSOLAR\tdefault\tdefault\t-\t-\n"
              "hard\tTANK1\t2.5\t7\t5\t18\n");

    // A working text: its category lines decide for the units they name, after the store is
    // written into it, and the file itself stays as it is.
    const std::string text = "Weight ENERGY 0.25\nWeight ARM 0.2\nWeight TANK1 0.5\nLimit CORE 4\n";
    const fs::path file = folder.write("ai.txt", text);
    run = cli(folder, {"effective", "--text", file.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(folder.read("ai.txt"), text);
    EXPECT_NE(run.out.find("easy\tSOLAR\t0.25\tdefault\t1\t-\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("medium\tPLANE2\t0.2\tdefault\t2\t-\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("easy\tCORTANK\tdefault\t4\t-\t4\n"), std::string::npos) << run.out;
    // TANK1's own weight line is overruled by the ARM line before it.
    // Its limits per difficulty go into new sections at the end (lines 5 to 13).
    EXPECT_NE(run.out.find("easy\tTANK1\t0.2\t3\t2\t7\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("hard\tTANK1\t0.2\t7\t2\t13\n"), std::string::npos) << run.out;
    // Five units for each of three difficulties give 15 lines.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 15);

    // A missing text file exits 1 and names the file.
    run = cli(folder, {"effective", "--text", (folder.root() / "none.txt").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("none.txt"), std::string::npos);
}

TEST(CliCatalogue, AiTextOutputOverAPackSaysWhatItDropped) {
    UnitFolder folder;
    addUnits(folder);
    const std::string pack = "// my pack\nWeight ARM 0.2\nWeight TANK1 0.5\n";
    const fs::path file = folder.write("pack.txt", pack);
    const auto run = cli(folder, {"ai-text", "--output", file.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    // Replacing a pack that holds lines the program does not write gives a warning that counts
    // those lines by kind, and the old file is kept in .bak.
    EXPECT_EQ(run.err, "velmora-cli: " + file.string() +
                           ": replaced; the lines it held that Velmora does not write (1 line for a whole category "
                           "and 1 comment) are kept in " +
                           file.string() + ".bak the first time; ai-text --into keeps them in the file\n");
    EXPECT_EQ(folder.read("pack.txt.bak"), pack);
    // A text of its own is replaced without a word.
    EXPECT_EQ(cli(folder, {"ai-text", "--output", file.string()}).err, "");
}

TEST(CliCatalogue, AiDiffListsWhereTheGameTakesAnotherValue) {
    UnitFolder folder;
    addUnits(folder);
    // a.txt and same.txt differ only in case, a comment and "0.25" against ".250", so they give
    // the same values.
    const fs::path a = folder.write("a.txt", "Weight TANK1 0.25\nLimit ARM 2\n");
    const fs::path same =
        folder.write("same.txt", "// the same, written otherwise\nweight tank1 .250\nLimit ARM 2\n");
    const fs::path b = folder.write("b.txt", "Limit ARM 2\nplan hard\nWeight TANK1 0.5\nLimit CORTANK 1\n");

    auto run = cli(folder, {"ai-diff", a.string(), same.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    // With no difference, nothing is printed and the exit code is 0.
    EXPECT_EQ(run.out, "");

    run = cli(folder, {"ai-diff", a.string(), b.string()});
    EXPECT_EQ(run.code, 1) << run.err;
    // Each difference is printed as difficulty, unit, keyword, a's value and b's value, with exit
    // 1. b's lines after "plan hard" hold only for hard, so TANK1's weight differs at every
    // difficulty and CORTANK's limit only at hard.
    EXPECT_EQ(run.out,
              "hard\tCORTANK\tLimit\tdefault\t1\n"
              "easy\tTANK1\tWeight\t0.25\tdefault\n"
              "medium\tTANK1\tWeight\t0.25\tdefault\n"
              "hard\tTANK1\tWeight\t0.25\t0.5\n");

    run = cli(folder, {"ai-diff", a.string(), (folder.root() / "none.txt").string()});
    // An unreadable text exits 2, and so does a single argument.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("none.txt"), std::string::npos);
    EXPECT_EQ(cli(folder, {"ai-diff", a.string()}).code, 2);
}

// A read-only AI text is refused with a message until --force; the file keeps its mode either way.
TEST(CliCatalogue, AiTextIntoAReadOnlyFileWantsForce) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only file on Windows is replaced only once its attribute is cleared";
#endif
    UnitFolder folder;
    addUnits(folder);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "BuildMe", "1"}).code, 0);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "25"}).code, 0);
    const std::string text = "Weight TANK1 0.5\n";
    for (const char* option : {"--into", "--output"}) {
        SCOPED_TRACE(option);
        // Each option gets its own file, made read-only for everyone.
        const fs::path file = folder.write(std::string("ai") + option + ".txt", text);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
        auto run = cli(folder, {"ai-text", option, file.string()});
        // Without --force the file is refused with exit 1, and its text stays.
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(file.string() + ": the file is read-only, so it is left as it is"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(folder.read(file.filename()), text);
        run = cli(folder, {"ai-text", "--force", option, file.string()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(folder.read(file.filename()).find("Weight TANK1 2.5"), std::string::npos);
        // --force writes the new text yet leaves the file read-only, as it was.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST(CliCatalogue, ExportImportAndTheWrongVersionMessage) {
    UnitFolder folder;
    addUnits(folder);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "37"}).code, 0);
    const std::string saved = folder.store();
    const std::string profile = (folder.root() / "mine.vel").string();
    // The exported profile is a byte-for-byte copy of the store.
    EXPECT_EQ(cli(folder, {"export", profile}).code, 0);
    EXPECT_EQ(folder.read("mine.vel"), saved);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "99"}).code, 0);
    // Importing brings the store back from the change made after the export.
    auto run = cli(folder, {"import", profile});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(folder.store(), saved);

    // A profile of another version is refused with its version named, and the store stays as it
    // was.
    folder.write("old.vel", "[Info]\r\nVersion=1.0\r\n");
    run = cli(folder, {"import", (folder.root() / "old.vel").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "velmora-cli: " + (folder.root() / "old.vel").string() +
                  ": Wrong version! The profile file is of version 1.0; this program reads version 2.0 "
                  "only\n");
    EXPECT_EQ(folder.store(), saved);

    // A file that is no profile at all says so.
    folder.write("notes.vel", "shopping list\r\n");
    run = cli(folder, {"import", (folder.root() / "notes.vel").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "velmora-cli: " + (folder.root() / "notes.vel").string() +
                  ": not a profile file: it has no Version in an [Info] section, as every profile file "
                  "that export (Export AI Profile) writes has\n");
    // Neither refused import touched the store.
    EXPECT_EQ(folder.store(), saved);

    // Export onto the store file itself exits 1.
    run = cli(folder, {"export", (folder.root() / "UnitInfo.dat").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("store itself"), std::string::npos);
}

TEST(CliCatalogue, RecategoriseRecordsAndApplies) {
    UnitFolder folder;
    addUnits(folder);
    // The answer keeps its space and is upper-cased, and categories ARM shows it at once.
    auto run = cli(folder, {"recategorise", "PLANE2;", "hover craft"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(folder.read("fubar.dat"),
              "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=PLANE2\r\nUnitCategory=HOVER CRAFT\r\n");
    EXPECT_EQ(cli(folder, {"categories", "ARM"}).out, "TANK\nHOVER CRAFT\n");
    EXPECT_EQ(cli(folder, {"recategorise", "PLANE2;", ""}).code, 0);  // the input box left empty
    // The empty answer exits 0 and adds no second record.
    EXPECT_EQ(folder.read("fubar.dat").find("Item1"), std::string::npos);
    // A key leading out of the units folder is refused with exit 1, and the message names the key.
    run = cli(folder, {"recategorise", "../x;", "AIR"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("../x"), std::string::npos);
}

// "--output -" writes the AI text on standard output, as no --output does.
TEST(CliCatalogue, AiTextOutputDashIsStandardOutput) {
    UnitFolder folder;
    addUnits(folder);
    const auto plain = cli(folder, {"ai-text"});
    const auto dash = cli(folder, {"ai-text", "--output", "-"});
    EXPECT_EQ(dash.code, 0) << dash.err;
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_NE(dash.out.find("//Created By Velmora"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.root() / "-"));
}

// recategorise takes the unit key with or without its ";", as set does, and records nothing for
// a unit that is not cached: its file would be made holding only the category.
struct RecategoriseCase {
    const char* name;
    const char* unitKey;
    int code;
    const char* err;
    const char* recorded;    // the unit name in fubar.dat; nullptr: no fubar.dat
    const char* categories;  // of ARM afterwards
    friend void PrintTo(const RecategoriseCase& c, std::ostream* os) { *os << c.name; }
};

class CliRecategorise : public testing::TestWithParam<RecategoriseCase> {};

TEST_P(CliRecategorise, TakesTheKeyAsSetDoesAndNeverMakesAUnitFile) {
    const RecategoriseCase& c = GetParam();
    UnitFolder folder;
    addUnits(folder);
    // other.fbi holds the unit ODD, so the key ODD has no ODD.fbi to write into.
    folder.addUnit("other.fbi", {{"UnitName", "ODD;"}, {"Side", "ARM;"}, {"TEDClass", "TANK;"}});
    // The unit files; hidden names are the program's own (Windows' lock file of a folder written).
    const auto unitFiles = [&] {
        auto files = test::filesBelow(folder.unitsPath());
        // Files whose names start with a dot are left out of the comparison.
        std::erase_if(files, [](const auto& file) { return file.first.starts_with('.'); });
        return files;
    };
    // A snapshot of the unit files, to show that none was made or removed.
    const auto before = unitFiles();
    const auto run = cli(folder, {"recategorise", c.unitKey, "hovercraft"});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    if (c.recorded == nullptr) {
        EXPECT_FALSE(fs::exists(folder.root() / "fubar.dat"));
        EXPECT_EQ(unitFiles(), before);
    } else {
        EXPECT_EQ(folder.read("fubar.dat"), "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=" +
                                                std::string(c.recorded) + "\r\nUnitCategory=HOVERCRAFT\r\n");
        // A recorded override writes into the existing unit file, so the number of files stays the
        // same.
        EXPECT_EQ(unitFiles().size(), before.size());  // no file made
    }
    EXPECT_EQ(cli(folder, {"categories", "ARM"}).out, c.categories);
}

// A key matches in any case, with ";" or without, and is recorded upper-cased without it. A key
// that no cached unit has, or whose unit file has another name, exits 1 and records nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliRecategorise,
    testing::Values(
        RecategoriseCase{"TheKeyWithItsSemicolon", "PLANE2;", 0, "", "PLANE2", "TANK\nHOVERCRAFT\n"},
        RecategoriseCase{"TheKeyWithoutItsSemicolon", "PLANE2", 0, "", "PLANE2", "TANK\nHOVERCRAFT\n"},
        RecategoriseCase{"TheKeyInOtherCase", "plane2", 0, "", "PLANE2", "TANK\nHOVERCRAFT\n"},
        RecategoriseCase{
            "AKeyNoUnitHas", "ARMSTILT", 1,
            "velmora-cli: no cached unit has the unit key \"ARMSTILT\"; no category was recorded\n", nullptr,
            "TANK\nAIR\n"},
        RecategoriseCase{
            "AKeyNoUnitHasWithItsSemicolon", "ARMSTILT;", 1,
            "velmora-cli: no cached unit has the unit key \"ARMSTILT;\"; no category was recorded\n", nullptr,
            "TANK\nAIR\n"},
        RecategoriseCase{"AKeyWhoseFileHasAnotherName", "ODD", 1,
                         "velmora-cli: the unit key \"ODD;\" is not that of the unit file ODD.fbi, which its "
                         "category is written into; no category was recorded\n",
                         nullptr, "TANK\nAIR\n"}),
    test::CaseName());

TEST(CliCatalogue, FailuresExitOneWithTheFileNamed) {
    UnitFolder folder;
    addUnits(folder);
    // A folder named UnitInfo.dat stands where the store would be written.
    fs::create_directories(folder.root() / "UnitInfo.dat");  // the store cannot be written
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"sides"}, {"show", "ARM"}, {"set", "TANK1;", "Weight", "1"}, {"include-all"}, {"ai-text"}}) {
        const auto run = cli(folder, args);
        // Each command exits 1 and names the store file.
        EXPECT_EQ(run.code, 1) << args[0];
        EXPECT_NE(run.err.find("UnitInfo.dat"), std::string::npos) << args[0];
    }
    EXPECT_EQ(cli(folder, {"sides"}).out, "CORE\nARM\n");  // the work is still done
    // Importing a missing profile exits 1 as well.
    EXPECT_EQ(cli(folder, {"import", (folder.root() / "none.vel").string()}).code, 1);
}

// A file named for the AI text or an export, below the application folder, and whether it is
// one of the files the program keeps there under another spelling.
struct OutputCase {
    const char* name;
    const char* path;
    bool kept;
    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
};

class CliOutputFile : public testing::TestWithParam<OutputCase> {};

TEST_P(CliOutputFile, NeverReplacesAFileTheProgramKeeps) {
    UnitFolder folder;
    addUnits(folder);
    ASSERT_EQ(cli(folder, {"set", "TANK1;", "Weight", "37"}).code, 0);
    ASSERT_EQ(cli(folder, {"ai-text"}).code, 0);  // stores BuildMe 0 for every unit: no more writes
    // The program's own files that the cases name: a unit picture, fubar.dat and palette.dat.
    folder.write("unitpics/TANK1.pcx", "picture");
    folder.write("fubar.dat", "[FubarUnits]\r\nitems=0\r\n");
    folder.write("palette.dat", std::string(768, '\x07'));
    fs::create_directories(folder.root() / "x");
    fs::create_directories(folder.root() / "out");
    // Windows lets only some users make symbolic links (and Wine none): the cases that need one
    // skip there.
    std::error_code symlinkError;
    // Links to the store and to the whole folder test that a target which reaches a kept file by
    // another path is refused.
    fs::create_symlink(folder.root() / "UnitInfo.dat", folder.root() / "out" / "link.vel", symlinkError);
    if (!symlinkError) {
        fs::create_directory_symlink(folder.root(), folder.root() / "out" / "app", symlinkError);
    }
    std::error_code hardLinkError;
    // Hard links to the store and to a picture share their files, so the link's path alone does
    // not show what it reaches.
    fs::create_hard_link(folder.root() / "UnitInfo.dat", folder.root() / "out" / "hard.vel", hardLinkError);
    if (!hardLinkError) {
        const fs::path picture = folder.root() / "unitpics" / "TANK1.pcx";
        fs::create_hard_link(picture, folder.root() / "out" / "pic.pcx", hardLinkError);
    }
    const std::string_view path = GetParam().path;
    if (symlinkError && (path.starts_with("out/link") || path.starts_with("out/app"))) {
        GTEST_SKIP() << "this system makes no symbolic links: " << symlinkError.message();
    }
    if (hardLinkError && (path.starts_with("out/hard") || path.starts_with("out/pic"))) {
        GTEST_SKIP() << "this system makes no hard links: " << hardLinkError.message();
    }

    const std::string target = (folder.root() / GetParam().path).string();
    // All files below the root before either command runs, to compare with the listing after each
    // run.
    const auto before = test::filesBelow(folder.root());
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"ai-text", "--output", target}, {"export", target}}) {
        const auto run = cli(folder, args);
        auto after = test::filesBelow(folder.root());
        if (GetParam().kept) {
            EXPECT_EQ(run.code, 1) << args[0];
            EXPECT_NE(run.err.find(target + ": "), std::string::npos) << run.err;
            // Either message counts as a refusal: one is for the program's kept files, the other
            // for the store.
            const bool refused = run.err.find("which the program keeps") != std::string::npos ||
                                 run.err.find("onto the store itself") != std::string::npos;
            EXPECT_TRUE(refused) << run.err;
        } else {
            EXPECT_EQ(run.code, 0) << args[0] << run.err;
            // Erasing the written file, at its lexically normal path, must remove exactly one
            // entry, and the rest must equal the listing before: nothing else was made or changed.
            const std::string written = fs::path(GetParam().path).lexically_normal().generic_string();
            EXPECT_EQ(after.erase(written), 1U) << args[0];
        }
        EXPECT_EQ(after, before) << args[0];
    }
}

// Kept: the store under any spelling, path, link or hard link, the import copy, fubar.dat, the
// palette, anything below units and the unit pictures. Not kept: other names beside the store, or
// the store's name in another folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOutputFile,
    testing::Values(OutputCase{"TheStore", "UnitInfo.dat", true},
                    OutputCase{"TheStoreInOtherCase", "uNITiNFO.DAT", true},
                    OutputCase{"TheStoreThroughDotDot", "x/../UnitInfo.dat", true},
                    OutputCase{"ALinkToTheStore", "out/link.vel", true},
                    OutputCase{"TheStoreThroughALinkedFolder", "out/app/unitinfo.dat", true},
                    OutputCase{"AHardLinkToTheStore", "out/hard.vel", true},
                    OutputCase{"TheImportCopy", "UnitInfo.TMP", true},
                    OutputCase{"TheOverrides", "Fubar.dat", true},
                    OutputCase{"ThePalette", "PALETTE.DAT", true},
                    OutputCase{"AUnitFileInOtherCase", "units/tank1.FBI", true},
                    OutputCase{"ANewFileInTheUnitCache", "units/new.txt", true},
                    OutputCase{"AUnitPictureInOtherCase", "unitpics/tank1.PCX", true},
                    OutputCase{"AHardLinkToAUnitPicture", "out/pic.pcx", true},
                    OutputCase{"AFileBesideTheStore", "UnitInfo.vel", false},
                    OutputCase{"TheStoreNameInAnotherFolder", "out/UnitInfo.dat", false},
                    OutputCase{"ANameLikeTheUnitCache", "units.txt", false}),
    test::CaseName());

// Unit keys that a "[...]" line of the store cannot carry back, as a unit file spells them and
// as they are read: the unit is shown, nothing is ever stored under it, and set refuses it.
TEST(CliCatalogue, AUnitKeyTheStoreCannotHoldIsShownButNeverStored) {
    // Each pair is the UnitName as written in the unit file and the key read from it. A "]" and a
    // NUL stay in the key, and the quoted spelling is read without its quotes.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"AR]M;", "AR]M;"}, {std::string("AR\0M;", 5), std::string("AR\0M;", 5)}, {"\" ARM;\"", " ARM;"}};
    for (const auto& [spelled, key] : keys) {
        UnitFolder folder;
        addUnits(folder);
        // odd.fbi is added to the usual units, carrying the key under test.
        folder.addUnit("odd.fbi", {{"UnitName", spelled}, {"Side", "ARM;"}, {"TEDClass", "TANK;"}});
        const std::vector<std::vector<std::string>> commands = {
            {"show", "ARM", "TANK"}, {"include-all"}, {"ai-text"}, {"exclude-all"}};
        // The first round fills in every other unit; from then on a command gives the same store.
        std::vector<std::string> stores(commands.size());
        // Three rounds of all four commands; in the last round each command must leave the store
        // as it did in the round before.
        for (int round = 0; round < 3; ++round) {
            for (std::size_t i = 0; i < commands.size(); ++i) {
                const auto run = cli(folder, commands[i]);
                EXPECT_EQ(run.code, 0) << commands[i][0];
                // Never listed in the AI text ("Weight NAME 0").
                const std::string listed = key.substr(0, key.size() - 1) + ' ';
                EXPECT_EQ(run.out.find(listed), std::string::npos) << commands[i][0];
                EXPECT_EQ(folder.store().find(key), std::string::npos) << commands[i][0];
                if (round == 2) {
                    EXPECT_EQ(folder.store(), stores[i]) << commands[i][0];
                }
                stores[i] = folder.store();
            }
        }
        const std::string settled = folder.store();
        // show lists the unit with its key and three empty value cells.
        const std::string shown = "odd.fbi\t" + key + "\t\t\t\n";  // the cell, without values
        EXPECT_NE(cli(folder, {"show", "ARM", "TANK"}).out.find(shown), std::string::npos);
        // set refuses the key with exit 1, pointing at UnitName, and the store stays as it had
        // settled.
        const auto run = cli(folder, {"set", key, "Weight", "5"});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("UnitName"), std::string::npos) << run.err;
        EXPECT_EQ(folder.store(), settled);
    }
}

// Arguments as GNU programs take them: --app-folder=DIR, the options before the command in any
// order, "--" ending the options; and values that are wrong say why. "APP" stands for the
// application folder.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* out;  // the whole standard output
    const char* err;  // a part of standard error
    friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }
};

class CliArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CliArguments, AreTakenAsGnuProgramsTakeThem) {
    UnitFolder folder;
    addUnits(folder);
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        // Replaces the first APP in each argument with the folder path.
        if (const auto at = arg.find("APP"); at != std::string::npos)
            arg.replace(at, 3, folder.root().string());
    }
    // Run without the cli helper, so the case's own --app-folder options are the ones that count.
    const auto run = test::runCliCapturing("/nonexistent", args);
    EXPECT_EQ(run.code, GetParam().code) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
    // No case may store anything for TANK1.
    EXPECT_EQ(folder.read("UnitInfo.dat").find("TANK1"), std::string::npos) << "nothing stored";
}

// The folder may be joined with "=", and the last one given counts. "--" ends the options, so what
// follows it is an argument. Out-of-range values and unknown difficulties exit 2, and the message
// gives the range or the names.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliArguments,
    testing::Values(
        ArgumentCase{"TheFolderJoinedByAnEqualsSign", {"--app-folder=APP", "sides"}, 0, "CORE\nARM\n", ""},
        ArgumentCase{"TheLastFolderCounts",
                     {"--app-folder", "/nonexistent/elsewhere", "--app-folder=APP", "sides"},
                     0,
                     "CORE\nARM\n",
                     ""},
        ArgumentCase{
            "TheEndOfOptionsBeforeTheCommand", {"--app-folder", "APP", "--", "sides"}, 0, "CORE\nARM\n", ""},
        ArgumentCase{"AnEmptyJoinedFolder", {"--app-folder=", "sides"}, 2, "", "--app-folder needs a folder"},
        ArgumentCase{"HelpAfterTheEndOfOptionsIsNoOption",
                     {"--app-folder=APP", "units", "--", "--help"},
                     1,
                     "",
                     "no unit of the side \"--help\""},
        ArgumentCase{"ADifficultyAfterTheEndOfOptionsIsACategory",
                     {"--app-folder=APP", "show", "ARM", "--", "--difficulty"},
                     1,
                     "",
                     "the side \"ARM\" has no category \"--difficulty\""},
        ArgumentCase{"DryRunAfterTheEndOfOptionsIsAFile",
                     {"--app-folder=APP", "ai-open", "--", "--dry-run"},
                     1,
                     "",
                     "--dry-run"},
        ArgumentCase{
            "AValueOutOfRange",
            {"--app-folder=APP", "set", "TANK1;", "Weight", "99999999999"},
            2,
            "",
            "velmora-cli: 99999999999: out of range: a weight is a number of tenths from 0 to 2147483647 "
            "(2.5 for 0.25), or default\n"},
        ArgumentCase{
            "ALimitOutOfRange",
            {"--app-folder=APP", "set", "TANK1;", "Limit", "-99999999999"},
            2,
            "",
            "velmora-cli: -99999999999: out of range: a limit is a whole number from 0 to 2147483647, "
            "or default\n"},
        ArgumentCase{"ANegativeLimit",
                     {"--app-folder=APP", "set", "TANK1;", "Limit", "-1"},
                     2,
                     "",
                     "a weight or limit is a whole number from 0 to 2147483647"},
        ArgumentCase{
            "NoNumber",
            {"--app-folder=APP", "set", "TANK1;", "Limit", "12x"},
            2,
            "",
            "velmora-cli: 12x: not a value: a limit is a whole number from 0 to 2147483647, or default\n"},
        ArgumentCase{
            "AnUnknownDifficulty",
            {"--app-folder=APP", "set", "TANK1;", "Limit", "1", "--difficulty", "brutal"},
            2,
            "",
            "velmora-cli: --difficulty: \"brutal\" is none of the difficulties easy, medium and hard\n"}),
    test::CaseName());

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class CliCatalogueUsage : public testing::TestWithParam<UsageCase> {};

// Every wrong form exits 2 with the usage text and stores nothing for TANK1.
TEST_P(CliCatalogueUsage, ExitsTwoAndChangesNothing) {
    UnitFolder folder;
    addUnits(folder);
    const auto run = cli(folder, GetParam().args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("usage: velmora-cli"), std::string::npos);
    EXPECT_EQ(folder.read("UnitInfo.dat").find("TANK1"), std::string::npos);
}

// The cases cover missing or extra arguments, values of the wrong form, a difficulty given for
// BuildMe or given twice, and options that conflict.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliCatalogueUsage,
    testing::Values(
        UsageCase{"SidesWithArgument", {"sides", "ARM"}}, UsageCase{"CategoriesWithoutSide", {"categories"}},
        UsageCase{"UnitsWithoutSide", {"units"}},
        UsageCase{"UnitsWithThreeArguments", {"units", "A", "B", "C"}},
        UsageCase{"ShowWithoutSide", {"show"}}, UsageCase{"SetWithoutValue", {"set", "TANK1;", "Weight"}},
        UsageCase{"SetLimitNotWhole", {"set", "TANK1;", "Limit", "3.5"}},
        UsageCase{"SetWeightWithComma", {"set", "TANK1;", "Weight", "3,5"}},
        UsageCase{"SetBuildMeDefault", {"set", "TANK1;", "BuildMe", "default"}},
        UsageCase{"SetBuildMeOfADifficulty", {"set", "TANK1;", "BuildMe", "1", "--difficulty", "easy"}},
        UsageCase{"SetOtherDifficulty", {"set", "TANK1;", "Limit", "1", "--difficulty", "brutal"}},
        UsageCase{"SetDifficultyTwice",
                  {"set", "--difficulty", "easy", "TANK1;", "Limit", "1", "--difficulty", "hard"}},
        UsageCase{"ShowOtherDifficulty", {"show", "ARM", "--difficulty", "any"}},
        UsageCase{"ShowDifficultyWithoutName", {"show", "ARM", "--difficulty"}},
        UsageCase{"AiTextIntoAndOutput", {"ai-text", "--into", "x", "--output", "y"}},
        UsageCase{"AiTextIntoWithoutFile", {"ai-text", "--into"}},
        UsageCase{"EffectiveWithoutTextFile", {"effective", "--text"}},
        UsageCase{"EffectiveOtherDifficulty", {"effective", "--difficulty", "brutal"}},
        UsageCase{"EffectiveWithAWord", {"effective", "ARM"}},
        UsageCase{"AiDiffOfThreeTexts", {"ai-diff", "a", "b", "c"}},
        UsageCase{"SetOtherKey", {"set", "TANK1;", "Name", "3"}},
        UsageCase{"SetNegative", {"set", "TANK1;", "Limit", "-1"}},
        UsageCase{"SetBuildMeTwo", {"set", "TANK1;", "BuildMe", "2"}},
        UsageCase{"IncludeAllWithArgument", {"include-all", "x"}},
        UsageCase{"AiTextWithoutOutputFile", {"ai-text", "--output"}},
        UsageCase{"AiTextOtherOption", {"ai-text", "--print", "x"}},
        UsageCase{"ExportWithoutFile", {"export"}},
        UsageCase{"AiTextCheckAfterOutput", {"ai-text", "--output", "x", "--check"}},
        UsageCase{"AiTextForceWithoutFile", {"ai-text", "--force"}},
        UsageCase{"AiTextForceTwice", {"ai-text", "--force", "--into", "x", "--force"}},
        UsageCase{"ImportEmptyName", {"import", ""}},
        UsageCase{"RecategoriseWithoutCategory", {"recategorise", "TANK1;"}}),
    test::CaseName());

}  // namespace
}  // namespace velmora::app
