// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

// Runs start-up on the test folder with an empty file list and drops its result; only tests that
// call it expect the "[Info]" section at the top of the store, unlike the selection test below.
void start(const UnitFolder& folder) {
    core::FileList units;
    (void)startUp(folder.app(), units);
}

// Each shown unit gets its own section with Weight, Limit and BuildMe at 0, in the order the units
// were shown. The later writes change only TANK1's lines in place, so PLANE2's section after it
// stays at zeros.
TEST(UnitProfile, TwoUnitsShownAndOneEditedGiveTheStoreLineByLine) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    const auto plane = folder.addUnit("PLANE2", "ARM", "AIR");
    start(folder);

    const auto first = profileStep(folder.app(), tank);
    // The unit key is the unit name with ";" appended: TANK1 gives "TANK1;", and that key names
    // the store section.
    EXPECT_EQ(first.unitKey, "TANK1;");
    EXPECT_EQ(first.description, "TANK1 description;");
    EXPECT_EQ(first.weight, 0);
    EXPECT_EQ(first.limit, 0);
    EXPECT_EQ(first.buildMe, 0);
    EXPECT_FALSE(first.writeError);
    (void)profileStep(folder.app(), plane);
    // Writes go through under the key the step returned, not the bare unit name.
    ASSERT_TRUE(writeThrough(folder.app(), first.unitKey, "Weight", 37).has_value());
    ASSERT_TRUE(writeThrough(folder.app(), first.unitKey, "Limit", 5).has_value());
    ASSERT_TRUE(writeThrough(folder.app(), first.unitKey, "BuildMe", 1).has_value());

    EXPECT_EQ(folder.store(),
              "[Info]\r\nVersion=2.0\r\n"
              "[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n"
              "[PLANE2;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n");
}

// The section "[tank1;]" and the keys "buildme" and "LIMIT" differ in case from what the unit
// gives, yet all three are found. So the store must come back byte for byte, keeping its own case
// and key order.
TEST(UnitProfile, ShowingAUnitWithAllThreeKeysChangesNothing) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    const std::string stored = "[Info]\r\nVersion=2.0\r\n[tank1;]\r\nbuildme=1\r\nLIMIT=7\r\nWeight=42\r\n";
    folder.write("UnitInfo.dat", stored);
    const auto step = profileStep(folder.app(), tank);
    EXPECT_EQ(step.weight, 42);
    EXPECT_EQ(step.limit, 7);
    EXPECT_EQ(step.buildMe, 1);
    EXPECT_EQ(folder.store(), stored);
}

// One row: storedWeight is the text after "Weight=", shown is what the step reports, and
// weightAfter is the Weight text read back from the store afterwards.
struct StoredCase {
    const char* name;
    const char* storedWeight;  // nullptr: no Weight line
    std::optional<int> shown;
    const char* weightAfter;
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

// Runs the test below once per StoredCase row.
class StoredValue : public testing::TestWithParam<StoredCase> {};

// The step writes only for a missing key; other texts are converted (or left unset) and kept.
TEST_P(StoredValue, IsRoundedOrLeftUnsetAndNeverRewritten) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    // There is no Info section, and Limit and BuildMe are already present, so Weight is the only
    // key the step can find missing.
    std::string store = "[TANK1;]\r\nLimit=1\r\nBuildMe=0\r\n";
    if (GetParam().storedWeight) store += std::string("Weight=") + GetParam().storedWeight + "\r\n";
    folder.write("UnitInfo.dat", store);
    const auto step = profileStep(folder.app(), tank);
    EXPECT_EQ(step.weight, GetParam().shown);
    // Reads the store back through core::ProfileFile, so the check holds wherever a rewritten
    // Weight line lands in the section.
    const core::ProfileFile check(folder.root() / "UnitInfo.dat");
    EXPECT_EQ(check.value("TANK1;", "Weight"), GetParam().weightAfter);
}

// Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4) yet keep their text. "" is
// rewritten to "0" like a missing line, while "lots" and "1e20", which fit no int, show nothing
// and stay as written.
INSTANTIATE_TEST_SUITE_P(Cases, StoredValue,
                         testing::Values(StoredCase{"Missing", nullptr, 0, "0"},
                                         StoredCase{"EmptyCountsAsMissing", "", 0, "0"},
                                         StoredCase{"Whole", "37", 37, "37"},
                                         StoredCase{"HalfRoundsDownToEven", "2.5", 2, "2.5"},
                                         StoredCase{"HalfRoundsUpToEven", "3.5", 4, "3.5"},
                                         StoredCase{"AboveAnySlider", "5000", 5000, "5000"},
                                         StoredCase{"NotANumber", "lots", std::nullopt, "lots"},
                                         StoredCase{"TooLargeForAWholeNumber", "1e20", std::nullopt, "1e20"}),
                         test::CaseName());

// A unit file with no UnitName yields an empty key. Its Description is still read, all three
// values stay unset and the store is not touched.
TEST(UnitProfile, AUnitWithoutUnitKeyHasNoProfile) {
    UnitFolder folder;
    const auto stub = folder.addUnit("stub.fbi", {{"tedclass", "AIR;"}, {"Description", "Odd;"}});
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
    const auto step = profileStep(folder.app(), stub);
    EXPECT_EQ(step.unitKey, "");
    EXPECT_EQ(step.description, "Odd;");
    EXPECT_EQ(step.weight, std::nullopt);
    EXPECT_EQ(step.limit, std::nullopt);
    EXPECT_EQ(step.buildMe, std::nullopt);
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");
    // A path to a unit file that does not exist also gives an empty key.
    EXPECT_EQ(profileStep(folder.app(), folder.unitsPath() / "missing.fbi").unitKey, "");
    // An empty key is refused as a usage error, and the store stays as it was.
    EXPECT_EQ(writeThrough(folder.app(), "", "Weight", 3).error().kind, ErrorKind::Usage);
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");
}

// Storable keys may start with "[" or hold "=" or a space. Keys holding "]", CR, LF or NUL, or
// with a leading or trailing blank, are not storable, and writeThrough rejects them as a format
// error.
TEST(UnitProfile, OnlyAKeyALineOfTheStoreCarriesBackHasAProfile) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
    for (const std::string& key :
         {std::string("[ARM;"), std::string("A=M;"), std::string("A M;"), std::string(";")}) {
        EXPECT_TRUE(isStorableUnitKey(key)) << key;
    }
    for (const std::string& key : {std::string("AR]M;"), std::string("A\rM;"), std::string("A\nM;"),
                                   std::string("A\0M;", 4), std::string(" ARM;"), std::string("ARM;\t")}) {
        EXPECT_FALSE(isStorableUnitKey(key)) << key;
        const auto written = writeThrough(folder.app(), key, "Weight", 3);
        ASSERT_FALSE(written) << key;
        EXPECT_EQ(written.error().kind, ErrorKind::Format);
        // Whatever the key held, the error's entry text holds none of CR, LF or NUL; the
        // three-byte string again keeps its NUL.
        EXPECT_EQ(written.error().entry.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    }
    // An empty key is not storable either, and after all the refusals the store is unchanged.
    EXPECT_FALSE(isStorableUnitKey(""));
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");
}

// The step takes the entry core::selectUnits returned. With no start-up here, the store it writes
// has no Info section, just the new TANK1 section at zeros.
TEST(UnitProfile, TheStepOfASelectedUnitUsesWhatTheSelectionRead) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    const auto selection = core::selectUnits(folder.app(), folder.listing(), "ARM", "TANK");
    ASSERT_EQ(selection.size(), 1u);
    const auto step = profileStep(folder.app(), selection[0]);
    EXPECT_EQ(step.unitKey, "TANK1;");
    EXPECT_EQ(step.description, "TANK1 description;");
    EXPECT_EQ(folder.store(), "[TANK1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n");
}

// A directory named UnitInfo.dat makes every write to the store fail.
TEST(UnitProfile, AStoreThatCannotBeWrittenIsReported) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    fs::create_directories(folder.root() / "UnitInfo.dat");
    const auto step = profileStep(folder.app(), tank);
    // The step reports the failure with the store's file name, yet still returns 0 for the cell.
    ASSERT_TRUE(step.writeError);
    EXPECT_NE(step.writeError->file.find("UnitInfo.dat"), std::string::npos);
    EXPECT_EQ(step.weight, 0);  // what the cell shows all the same
    // A direct write to the same store fails as an Io error, not a usage error.
    const auto written = writeThrough(folder.app(), "TANK1;", "Limit", 4);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::Io);
}

// Negative Weight or Limit, BuildMe other than 0 or 1, a key outside the three and an empty key
// are all usage errors, and none of them creates the store file.
TEST(UnitProfile, WriteThroughRefusesWhatNoControlCanHold) {
    UnitFolder folder;
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{
             {"Weight", -1}, {"Limit", -5}, {"BuildMe", 2}, {"BuildMe", -1}, {"Description", 1}, {"", 0}}) {
        const auto written = writeThrough(folder.app(), "TANK1;", key, value);
        ASSERT_FALSE(written) << key << " " << value;
        EXPECT_EQ(written.error().kind, ErrorKind::Usage);
    }
    EXPECT_FALSE(fs::exists(folder.root() / "UnitInfo.dat"));
    // The lowercase key is accepted and stored as "Weight"; only that line is added, with no Limit
    // or BuildMe.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "weight", 100).has_value());  // any case of the key
    EXPECT_EQ(folder.store(), "[TANK1;]\r\nWeight=100\r\n");
}

// Every file in the units folder that has a unit key gets a section, whatever its extension;
// stub.fbi has none and is skipped. Turning all on sets Weight and Limit to 0 and BuildMe to 1 in
// TANK1's existing lines, while new sections get BuildMe first.
TEST(setAllUnitsIncluded, IncludesEveryFileOfTheUnitsFolderWithWeightAndLimitZero) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("other.txt", {{"UnitName", "OTHER;"}});  // every file counts, whatever its name
    folder.addUnit("stub.fbi", {{"tedclass", "AIR;"}});       // no unit key: skipped
    folder.addUnit("PLANE2", "CORE", "AIR");
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=0\r\n");

    ASSERT_TRUE(setAllUnitsIncluded(folder.app(), true).has_value());
    EXPECT_EQ(folder.store(),
              "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=1\r\n"
              "[OTHER;]\r\nBuildMe=1\r\nWeight=0\r\nLimit=0\r\n"
              "[PLANE2;]\r\nBuildMe=1\r\nWeight=0\r\nLimit=0\r\n");

    // Turning all off only flips BuildMe to 0; the zeroed Weight and Limit and the section order
    // stay.
    ASSERT_TRUE(setAllUnitsIncluded(folder.app(), false).has_value());
    EXPECT_EQ(folder.store(),
              "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n"
              "[OTHER;]\r\nBuildMe=0\r\nWeight=0\r\nLimit=0\r\n"
              "[PLANE2;]\r\nBuildMe=0\r\nWeight=0\r\nLimit=0\r\n");
}

// Base values that are not whole numbers ("2.5", "default") become 0, and the per-difficulty keys
// LimitEasy and WeightHard are kept but emptied.
TEST(setAllUnitsIncluded, ResetsTheValuesOfEveryDifficultyToo) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("UnitInfo.dat",
                 "[TANK1;]\r\nWeight=2.5\r\nLimit=default\r\nBuildMe=1\r\nLimitEasy=2\r\n"
                 "WeightHard=default\r\n");
    ASSERT_TRUE(setAllUnitsIncluded(folder.app(), true).has_value());
    // The keys stay (undo puts back bytes as they were), emptied: every difficulty takes 0.
    EXPECT_EQ(folder.store(),
              "[TANK1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=1\r\nLimitEasy=\r\nWeightHard=\r\n");
}

TEST(UnitProfile, AValueOfOneDifficultyIsStoredOnlyWhereItDiffers) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("UnitInfo.dat", "[TANK1;]\r\nWeight=20\r\nLimit=5\r\n");
    // Limit 5 for Easy equals the base Limit, so no LimitEasy line is written.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Limit", 5, Difficulty::Easy));  // its own: nothing
    EXPECT_EQ(folder.store(), "[TANK1;]\r\nWeight=20\r\nLimit=5\r\n");
    // A different Easy value adds LimitEasy=2 after the base keys; the lowercase "limit" still
    // names Limit.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "limit", 2, Difficulty::Easy));
    // "default" for Hard is stored as an empty WeightHard line.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Weight", "default", Difficulty::Hard));
    // Without a difficulty the base line is rewritten, and "0.450" is stored as "0.45"; WeightHard
    // stays empty.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Weight", "0.450"));  // own: every difficulty
    EXPECT_EQ(folder.store(), "[TANK1;]\r\nWeight=0.45\r\nLimit=5\r\nLimitEasy=2\r\nWeightHard=\r\n");
    const core::ProfileFile store(folder.app().path(core::kProfileStore));
    // Easy reads LimitEasy "2", and Hard has no LimitHard so it falls back to the base "5", hence
    // differs(). Weight, with only an empty WeightHard beside it, does not differ.
    const auto limit = readStoredValue(store, "TANK1;", "Limit");
    EXPECT_EQ(limit.at(Difficulty::Easy), "2");
    EXPECT_EQ(limit.at(Difficulty::Hard), "5");
    EXPECT_TRUE(limit.differs());
    EXPECT_FALSE(readStoredValue(store, "TANK1;", "Weight").differs());

    // Refused texts are a decimal comma, a negative weight, a fractional limit, "default" for
    // BuildMe and an unknown key; each is a usage error.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Weight", "0,5"}, {"Weight", "-1"}, {"Limit", "2.5"}, {"BuildMe", "default"}, {"Name", "1"}}) {
        const auto refused = writeThrough(folder.app(), "TANK1;", key, std::string_view(value));
        ASSERT_FALSE(refused) << key << ' ' << value;
        EXPECT_EQ(refused.error().kind, ErrorKind::Usage);
    }
    // BuildMe takes no difficulty, so a Medium value is refused.
    EXPECT_EQ(writeThrough(folder.app(), "TANK1;", "BuildMe", 1, Difficulty::Medium).error().kind,
              ErrorKind::Usage);
}

// With a directory in the store's place, setting all units fails as Io and leaves the directory as
// it was.
TEST(setAllUnitsIncluded, AStoreThatCannotBeWrittenFailsAndKeepsItsContent) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    fs::create_directories(folder.root() / "UnitInfo.dat");
    const auto result = setAllUnitsIncluded(folder.app(), true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_TRUE(fs::is_directory(folder.root() / "UnitInfo.dat"));
}

// One row: the command, and the expected changes, each a cell index and the pressed state to set.
struct BoxCase {
    const char* name;
    BoxCommand command;
    std::vector<BoxChange> changes;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class Boxes : public testing::TestWithParam<BoxCase> {};

// Cells: 0 enabled released, 1 enabled pressed, 2 disabled released, 3 disabled pressed.
TEST_P(Boxes, ChangeOnlyTheCellsTheCommandReaches) {
    // Each CellBox is {enabled, pressed}.
    const std::vector<CellBox> cells = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    EXPECT_EQ(boxChanges(GetParam().command, cells), GetParam().changes);
}

// Include commands press only cell 0, the enabled released one. ExcludeFace releases every pressed
// cell, disabled cell 3 included, while ExcludeCurrent releases only cell 1. A cell already in the
// wanted state appears in no change.
INSTANTIATE_TEST_SUITE_P(
    Cases, Boxes,
    testing::Values(BoxCase{"IncludeFacePressesEnabledCells", BoxCommand::IncludeFace, {{0, 1}}},
                    BoxCase{"ExcludeFaceReleasesDisabledCellsToo", BoxCommand::ExcludeFace, {{1, 0}, {3, 0}}},
                    BoxCase{"IncludeCurrentPressesEnabledCells", BoxCommand::IncludeCurrent, {{0, 1}}},
                    BoxCase{"ExcludeCurrentKeepsDisabledCells", BoxCommand::ExcludeCurrent, {{1, 0}}}),
    test::CaseName());

// The int weight is in tenths (15 gives 1.5, 100 gives 10, 0 gives 0), and the trailing ";" of the
// name is dropped. An optional last argument sets the decimal separator, and an empty name leaves
// the last line empty.
TEST(InfoText, ShowsTenthsTheLimitAndTheUnitName) {
    EXPECT_EQ(formatInfoText(15, 3, "ABC;"), "\r\nWeight: 1.5\r\nLimit: 3\r\nABC");
    EXPECT_EQ(formatInfoText(0, 0, "TANK1;"), "\r\nWeight: 0\r\nLimit: 0\r\nTANK1");
    EXPECT_EQ(formatInfoText(100, 50, "X;"), "\r\nWeight: 10\r\nLimit: 50\r\nX");
    EXPECT_EQ(formatInfoText(37, 5, "TANK1;", ','), "\r\nWeight: 3,7\r\nLimit: 5\r\nTANK1");
    EXPECT_EQ(formatInfoText(3, 1, ""), "\r\nWeight: 0.3\r\nLimit: 1\r\n");
}

// The text overload moves the stored weight's point one place left ("2.5" gives 0.25, "37" gives
// 3.7, "0.45" gives 0,045 with a comma) and shows "default" as written. A limit text such as
// "much" or "" shows the int argument instead.
TEST(InfoText, ShowsAStoredWeightExactlyAndNoLineAsTheGamesDefault) {
    EXPECT_EQ(formatInfoText("2.5", 2, "default", 0, "ABC;"), "\r\nWeight: 0.25\r\nLimit: default\r\nABC");
    EXPECT_EQ(formatInfoText("0.45", 0, "7", 7, "ABC;", ','), "\r\nWeight: 0,045\r\nLimit: 7\r\nABC");
    EXPECT_EQ(formatInfoText("default", 0, "much", 0, "ABC;"), "\r\nWeight: default\r\nLimit: 0\r\nABC");
    EXPECT_EQ(formatInfoText("37", 37, "", 0, "ABC;"), "\r\nWeight: 3.7\r\nLimit: 0\r\nABC");
}

TEST(TakenInfoText, SaysWhatTheGameTakesAndFromWhere) {
    AiTextNames names;
    const std::vector<std::string_view> words{"ARM", "ENERGY"};
    names.addUnit("ARMSOLAR", words);
    const std::string_view text =
        "Weight ENERGY 0.25\nWeight ARMSOLAR 2.1\nplan easy\nLimit ARMSOLAR 3\nplan hard\nLimit ALL 9\n";
    // names holds only ARMSOLAR, so front() is its decisions.
    const AiUnitDecisions taken = decideAiText(text, names).front();
    // Under "All" the values per difficulty where they differ; "*" where a category line decides,
    // "!" where it overrules the unit's own line; the first line names the categories.
    EXPECT_EQ(formatTakenInfoText(taken, std::nullopt, "ARMSOLAR;"),
              "from ENERGY, ALL\r\nWeight: 0.25!\r\nLimit: 3 / - / 9*\r\nARMSOLAR");
    // For Medium alone only the ENERGY line applies, so ALL drops from the first line, and Limit,
    // set by no line there, reads default.
    EXPECT_EQ(formatTakenInfoText(taken, Difficulty::Medium, "ARMSOLAR;"),
              "from ENERGY\r\nWeight: 0.25!\r\nLimit: default\r\nARMSOLAR");
    // One value in every difficulty, overruling the unit's own line in one of them: one value, marked.
    const AiUnitDecisions hard =
        decideAiText("Weight ARM 0.2\nplan hard\nWeight ARMSOLAR 9\n", names).front();
    EXPECT_EQ(formatTakenInfoText(hard, std::nullopt, "ARMSOLAR;"),
              "from ARM\r\nWeight: 0.2!\r\nLimit: default\r\nARMSOLAR");
    const AiUnitDecisions own = decideAiText("Weight ARMSOLAR 0.25\nLimit ARMSOLAR 3\n", names).front();
    // When only the unit's own lines decide, the first line is empty and no value carries a mark.
    EXPECT_EQ(formatTakenInfoText(own, std::nullopt, ""), "\r\nWeight: 0.25\r\nLimit: 3\r\n");
    const auto lines = aiTextLines(text);
    EXPECT_EQ(
        takenSources(taken, lines),
        (std::vector<std::string>{
            "Weight in easy, medium and hard: 0.25 from line 1 (Weight ENERGY 0.25), a line for the whole "
            "category ENERGY; it comes before the unit's own line 2 (Weight ARMSOLAR 2.1), which the game "
            "never reads (!)",
            "Limit in easy: 3 from its own line 4",
            "Limit in medium: the game's own default (no line names the unit or its categories)",
            "Limit in hard: 9 from line 6 (Limit ALL 9), a line for the whole category ALL (*)"}));
}

}  // namespace
}  // namespace velmora::profile
