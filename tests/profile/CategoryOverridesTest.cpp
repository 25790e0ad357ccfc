// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Catalogue.h"
#include "core/ProfileFile.h"
#include "profile/CategoryOverrides.h"
#include "platform/FolderListing.h"
#include "profile/Startup.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

// Reads the category a unit file holds. The key is asked for as "tedclass" although unit files
// spell it "TEDClass", so the lookup does not depend on case.
std::string categoryOf(const fs::path& unitFile) {
    return core::ProfileFile(unitFile).value("UnitInfo", "tedclass");
}

// Records the answer in fubar.dat and then applies all recorded overrides to the unit files. If
// recording fails, that error is returned and nothing is applied.
Result<void> recategorise(const UnitFolder& folder, std::string_view unitKey, std::string_view answer) {
    if (auto recorded = appendOverride(folder.app(), unitKey, answer); !recorded) return recorded;
    return applyCategoryOverrides(folder.app());
}

TEST(CategoryOverrides, TwoOverridesGiveTheRecordsLineByLine) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    const auto plane = folder.addUnit("PLANE2", "ARM", "VTOL");
    ASSERT_TRUE(recategorise(folder, "TANK1;", "hovercraft").has_value());
    ASSERT_TRUE(recategorise(folder, "PLANE2;", "Air").has_value());
    // Each record takes the next item number from 0, and items counts the records. The key's ";"
    // is dropped, the answer is upper-cased, and lines end in CRLF.
    EXPECT_EQ(folder.read("fubar.dat"),
              "[FubarUnits]\r\nitems=2\r\n"
              "[Item0]\r\nUnitName=TANK1\r\nUnitCategory=HOVERCRAFT\r\n"
              "[Item1]\r\nUnitName=PLANE2\r\nUnitCategory=AIR\r\n");
    // In the unit file the category gets its ";" back.
    EXPECT_EQ(categoryOf(tank), "HOVERCRAFT;");
    EXPECT_EQ(categoryOf(plane), "AIR;");
    // Only the category line changed.
    std::string expected = test::unitFileText(test::unitFields("TANK1", "ARM", "TANK"));
    // 14 is the length of "TEDClass=TANK;", so only that field's text is swapped, and every other
    // byte must match the unit file as written.
    expected.replace(expected.find("TEDClass=TANK;"), 14, "TEDClass=HOVERCRAFT;");
    EXPECT_EQ(test::readBytes(tank), expected);
}

TEST(CategoryOverrides, TheLastOverrideOfAUnitWinsAlsoAtTheNextStart) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    ASSERT_TRUE(recategorise(folder, "TANK1;", "air").has_value());
    // Two records now exist for TANK1; applying them in order leaves the later one, SHIP.
    ASSERT_TRUE(recategorise(folder, "TANK1;", "Ship").has_value());
    EXPECT_EQ(categoryOf(tank), "SHIP;");
    core::FileList units;
    (void)startUp(folder.app(), units);
    EXPECT_EQ(categoryOf(tank), "SHIP;");
    // The index built at start sees only SHIP for ARM, so the old category does not linger.
    EXPECT_EQ(core::categoriesOf(units, "ARM"), (std::vector<std::string>{"SHIP"}));
}

TEST(CategoryOverrides, AreAppliedAgainAfterTheUnitFilesWereReplaced) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("PLANE2", "ARM", "VTOL");
    ASSERT_TRUE(recategorise(folder, "TANK1;", "hovercraft").has_value());
    // A new extraction deletes the unit cache and the store, never fubar.dat.
    fs::remove_all(folder.unitsPath());
    fs::remove(folder.root() / "UnitInfo.dat");
    // TANK1 comes back with its extracted category, TANK.
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    const std::string fresh = test::readBytes(tank);
    core::FileList units;
    // startUp finds fubar.dat still there and rewrites the fresh unit file without reporting a
    // problem.
    const auto state = startUp(folder.app(), units);
    EXPECT_TRUE(state.problems.empty());
    EXPECT_EQ(categoryOf(tank), "HOVERCRAFT;");
    // HOVERCRAFT has 10 letters and TANK has 4, so the file grows by exactly 6 bytes: only the
    // category value changed.
    EXPECT_EQ(test::readBytes(tank).size(), fresh.size() + std::string("HOVERCRAFT").size() - 4);
    EXPECT_EQ(core::categoriesOf(units, "ARM"), (std::vector<std::string>{"HOVERCRAFT"}));
}

TEST(CategoryOverrides, AUnitFileNotNamedAfterItsUnitGetsACompanionFile) {
    UnitFolder folder;
    const auto own = folder.addUnit("armtank.fbi", test::unitFields("TANK1", "ARM", "TANK"));
    // The file armtank.fbi holds the unit TANK1, so the override leaves that file as it is and
    // writes units/TANK1.fbi instead, holding only a UnitInfo section with the new tedclass.
    ASSERT_TRUE(recategorise(folder, "TANK1;", "air").has_value());
    EXPECT_EQ(categoryOf(own), "TANK;");
    EXPECT_EQ(folder.read("units/TANK1.fbi"), "[UnitInfo]\r\ntedclass=AIR;\r\n");
}

TEST(CategoryOverrides, AnEmptyAnswerWritesNothing) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    // An empty answer succeeds but records nothing, so no fubar.dat is made.
    ASSERT_TRUE(appendOverride(folder.app(), "TANK1;", "").has_value());
    EXPECT_FALSE(fs::exists(folder.root() / "fubar.dat"));
}

TEST(CategoryOverrides, RefusesUnitsAndAnswersThatCannotBeRecorded) {
    UnitFolder folder;
    struct Case { const char* unitKey; const char* answer; ErrorKind kind; };
    // An empty key is a usage error. A key naming no file (";") or one leading out of the units
    // folder is refused as unsafe. An answer holding a line break and a section header is a usage
    // error.
    for (const Case& c : {Case{"", "AIR", ErrorKind::Usage}, Case{";", "AIR", ErrorKind::Unsafe},
                          Case{"../../evil;", "AIR", ErrorKind::Unsafe}, Case{"TANK1;", "AIR\r\n[Item0]", ErrorKind::Usage}}) {
        const auto result = appendOverride(folder.app(), c.unitKey, c.answer);
        ASSERT_FALSE(result) << c.unitKey;
        EXPECT_EQ(result.error().kind, c.kind) << c.unitKey;
    }
    // None of the refused calls creates fubar.dat.
    EXPECT_FALSE(fs::exists(folder.root() / "fubar.dat"));
}

// One fubar.dat text, together with the tedclass TANK1.fbi must hold after the records are
// applied.
struct RecordCase {
    const char* name;
    std::string fubar;
    const char* tankCategory;  // TANK1.fbi's tedclass afterwards
    // Gives gtest the case name to print for the parameter.
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

class OverrideRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(OverrideRecords, AreAppliedOnlyWhenTheyNameAUnitFileSafely) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    // fubar.dat is written directly, not through appendOverride, so only the checks that
    // applyCategoryOverrides makes on each record are exercised.
    folder.write("fubar.dat", GetParam().fubar);
    // Records that cannot be applied are skipped rather than failed, so the call succeeds in every
    // case.
    ASSERT_TRUE(applyCategoryOverrides(folder.app()).has_value());
    EXPECT_EQ(categoryOf(tank), GetParam().tankCategory);
    // Nothing was written outside the units folder, nor any file made beside the unit's own; the
    // unit index the records are checked against is the program's own file.
    std::vector<std::string> names;
    // Lists every path below the root, relative and with forward slashes, to show that no file was
    // made anywhere else.
    for (const auto& entry : fs::recursive_directory_iterator(folder.root())) {
        if (platform::isHidden(entry)) continue;  // a folder lock's file, on Windows
        names.push_back(fs::relative(entry.path(), folder.root()).generic_string());
    }
    std::sort(names.begin(), names.end());
    // After UnitIndex.dat is taken out, the list holds only the files the test itself made.
    std::erase(names, "UnitIndex.dat");
    EXPECT_EQ(names, (std::vector<std::string>{"fubar.dat", "units", "units/TANK1.fbi"}));
}

// Builds one record: record(0, "TANK1", "AIR") gives
// "[Item0]\r\nUnitName=TANK1\r\nUnitCategory=AIR\r\n".
std::string record(int k, std::string_view unitName, std::string_view category) {
    return "[Item" + std::to_string(k) + "]\r\nUnitName=" + std::string(unitName) + "\r\nUnitCategory=" +
           std::string(category) + "\r\n";
}

// The cases show the following. Unit names match in any case. With no readable items count, or a
// negative one, no record applies; 1.5 counts as 1; a huge count stops at the records present; a
// missing item number is skipped. Names holding folders, a drive, "..", an absolute path or a NUL
// apply to nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideRecords,
    testing::Values(
        RecordCase{"Applied", "[FubarUnits]\r\nitems=1\r\n" + record(0, "tank1", "AIR"), "AIR;"},
        // The file holds the last record's category already, but an earlier record changes it.
        RecordCase{"LastRecordWinsBackTheFilesOwnCategory",
                   "[FubarUnits]\r\nitems=2\r\n" + record(0, "TANK1", "AIR") + record(1, "tank1", "TANK"),
                   "TANK;"},
        RecordCase{"RecordsBeyondTheCountIgnored", "[FubarUnits]\r\nitems=1\r\n" + record(0, "TANK1", "AIR") +
                                                       record(1, "TANK1", "SHIP"),
                   "AIR;"},
        RecordCase{"NoCount", record(0, "TANK1", "AIR"), "TANK;"},
        RecordCase{"CountNotANumber", "[FubarUnits]\r\nitems=many\r\n" + record(0, "TANK1", "AIR"), "TANK;"},
        RecordCase{"NegativeCount", "[FubarUnits]\r\nitems=-3\r\n" + record(0, "TANK1", "AIR"), "TANK;"},
        RecordCase{"FractionalCountRoundedDown", "[FubarUnits]\r\nitems=1.5\r\n" + record(0, "TANK1", "AIR") +
                                                     record(1, "TANK1", "SHIP"),
                   "AIR;"},
        RecordCase{"HugeCountStopsAtWhatTheFileCanHold", "[FubarUnits]\r\nitems=1e15\r\n" + record(0, "TANK1", "AIR"),
                   "AIR;"},
        RecordCase{"MissingRecordSkipped", "[FubarUnits]\r\nitems=2\r\n" + record(1, "TANK1", "AIR"), "AIR;"},
        RecordCase{"ParentFolder", "[FubarUnits]\r\nitems=2\r\n" + record(0, "../escape", "AIR") +
                                       record(1, "..\\escape", "AIR"),
                   "TANK;"},
        RecordCase{"SubFolder", "[FubarUnits]\r\nitems=2\r\n" + record(0, "sub/TANK1", "AIR") +
                                    record(1, "sub\\TANK1", "AIR"),
                   "TANK;"},
        RecordCase{"AbsolutePath", "[FubarUnits]\r\nitems=1\r\n" + record(0, "/tmp/escape", "AIR"), "TANK;"},
        RecordCase{"Drive", "[FubarUnits]\r\nitems=1\r\n" + record(0, "C:escape", "AIR"), "TANK;"},
        RecordCase{"DotDotInsideAName", "[FubarUnits]\r\nitems=1\r\n" + record(0, "TANK..1", "AIR"), "TANK;"},
        RecordCase{"Nul", "[FubarUnits]\r\nitems=1\r\n" + record(0, std::string_view("TANK1\0x", 7), "AIR"), "TANK;"}),
    test::CaseName());

// A count that is not a number is treated as none, so the appended record becomes Item0 and items
// restarts at 1.
TEST(CategoryOverrides, ACountThatIsNotANumberStartsTheRecordsAfresh) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("fubar.dat", "[FubarUnits]\r\nitems=lots\r\n");
    ASSERT_TRUE(appendOverride(folder.app(), "TANK1;", "air").has_value());
    EXPECT_EQ(folder.read("fubar.dat"), "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=TANK1\r\nUnitCategory=AIR\r\n");
}

TEST(CategoryOverrides, RecordsAlreadyAppliedRewriteNoFile) {
    UnitFolder folder;
    const auto tank = folder.addUnit("TANK1", "ARM", "TANK");
    ASSERT_TRUE(recategorise(folder, "TANK1;", "air").has_value());
    // The file's time is set an hour back. Applying the same record again must leave that time, so
    // a file that needs no change is not rewritten.
    const auto aged = fs::last_write_time(tank) - std::chrono::hours(1);
    fs::last_write_time(tank, aged);
    ASSERT_TRUE(applyCategoryOverrides(folder.app()).has_value());
    EXPECT_EQ(fs::last_write_time(tank), aged);
}

TEST(CategoryOverrides, AUnitFileThatCannotBeWrittenIsReportedAndTheOthersStillWritten) {
    UnitFolder folder;
    const auto plane = folder.addUnit("PLANE2", "ARM", "VTOL");
    // A folder named TANK1.fbi stands where the override would write its file, so that write
    // fails.
    fs::create_directories(folder.unitsPath() / "TANK1.fbi");  // a folder where the file would go
    folder.write("fubar.dat", "[FubarUnits]\r\nitems=2\r\n" + record(0, "TANK1", "AIR") + record(1, "PLANE2", "AIR"));
    const auto result = applyCategoryOverrides(folder.app());
    // The failure comes back with the file named, yet PLANE2's record, which comes after it, was
    // still applied.
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().file.find("TANK1.fbi"), std::string::npos);
    EXPECT_EQ(categoryOf(plane), "AIR;");
}

struct PositionCase {
    const char* name;
    // The index selected before recategorising.
    std::size_t remembered;
    // The length of the category list afterwards.
    std::size_t count;
    // The index expected afterwards; none for an empty list.
    std::optional<std::size_t> selected;
    friend void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }
};

class PositionAfterRecategorise : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionAfterRecategorise, StaysOrMovesToTheLastItem) {
    // The remembered index stays while it lies inside the list and otherwise moves to the last
    // item: 3 of 3 gives 2, and 0 of 0 gives none.
    EXPECT_EQ(categoryAfterRecategorise(GetParam().remembered, GetParam().count), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PositionAfterRecategorise,
                         testing::Values(PositionCase{"Inside", 1, 3, 1}, PositionCase{"Last", 2, 3, 2},
                                         PositionCase{"PastTheEnd", 3, 3, 2}, PositionCase{"EmptyList", 0, 0, std::nullopt}),
                         test::CaseName());

}  // namespace
}  // namespace velmora::profile
