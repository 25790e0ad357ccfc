// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/Startup.h"
#include "core/UnitDefinition.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

TEST(Startup, FirstStartStampsANewStoreAndMakesTheUnitsFolder) {
    test::TempFolder temp;
    core::FileList units;
    // Starts in an empty folder: no store, no units folder.
    const auto state = startUp(core::AppFolder(temp.path()), units);
    EXPECT_EQ(test::readBytes(temp.path() / "UnitInfo.dat"), "[Info]\r\nVersion=2.0\r\n");
    EXPECT_TRUE(fs::is_directory(temp.path() / "units"));
    // The caller's FileList is pointed at the units folder, even when it is empty.
    EXPECT_EQ(units.path(), temp.path() / "units");
    // Not usable while the units folder holds no files.
    EXPECT_FALSE(state.usable);
    EXPECT_TRUE(state.sides.empty());
    EXPECT_TRUE(state.problems.empty());
}

TEST(Startup, TheStampIsWrittenAtEveryStartWhateverTheStoreHeld) {
    UnitFolder folder;
    // A store spelled in another case, with Info after a unit section and an old version.
    folder.write("unitinfo.DAT", "[TANK1;]\r\nWeight=3\r\n[Info]\r\nVersion=1.0\r\n");
    core::FileList units;
    (void)startUp(folder.app(), units);
    // Only the Version value is rewritten; other sections, their order and the file's own spelling
    // are kept.
    EXPECT_EQ(folder.read("unitinfo.DAT"), "[TANK1;]\r\nWeight=3\r\n[Info]\r\nVersion=2.0\r\n");
    EXPECT_FALSE(test::hasExactName(folder.root() / "UnitInfo.dat"));
}

TEST(Startup, OverridesAreAppliedOnlyWhenTheUnitsFolderHoldsFiles) {
    UnitFolder folder;
    folder.write("fubar.dat", "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=TANK1\r\nUnitCategory=AIR\r\n");
    core::FileList units;
    auto state = startUp(folder.app(), units);
    EXPECT_FALSE(state.usable);
    // While units is empty, the override for TANK1 does not run, so no unit file is made.
    EXPECT_FALSE(fs::exists(folder.unitsPath() / "TANK1.fbi"));

    // Any file makes the folder usable, a unit file or not; the overrides then run first.
    folder.write("units/readme.txt", "not a unit");
    state = startUp(folder.app(), units);
    EXPECT_TRUE(state.usable);
    EXPECT_TRUE(state.sides.empty());
    // The override made TANK1.fbi, though sides stays empty.
    EXPECT_TRUE(fs::exists(folder.unitsPath() / "TANK1.fbi"));

    folder.addUnit("TANK1", "ARM", "TANK");
    state = startUp(folder.app(), units);
    EXPECT_EQ(state.sides, (std::vector<std::string>{"ARM"}));
    // The override runs at each start, so TANK1's class is set to AIR again after addUnit writes
    // the file.
    EXPECT_NE(folder.read("units/TANK1.fbi").find("TEDClass=AIR;"), std::string::npos);
    EXPECT_EQ(units.names(), (std::vector<std::string>{"readme.txt", "TANK1.fbi"}));
}

TEST(Startup, RemovesTemporariesThatEndedProcessesLeftAndSkipsOversizedUnitFiles) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    // Left by a process id above any the system hands out: that process is not running.
    const std::string leftBehind = ".velmora-7ffffffe-00000001";
    // The same leftover name in the root, units and unitpics: each place is cleaned at start.
    for (const char* where : {"", "units/", "unitpics/"}) folder.write(std::string(where) + leftBehind, "half");
    // A unit file larger than kLargestUnitFile is skipped, so the side BIG never shows.
    folder.write("units/HUGE.FBI", "[UnitInfo]\r\nside=BIG;\r\n" + std::string(core::kLargestUnitFile, ' '));
    core::FileList units;
    const auto state = startUp(folder.app(), units);
    for (const char* where : {"", "units/", "unitpics/"}) {
        EXPECT_FALSE(fs::exists(folder.root() / where / leftBehind)) << where;
    }
    EXPECT_EQ(state.sides, (std::vector<std::string>{"ARM"}));
}

TEST(Startup, GoesOnAfterAStepFails) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    // A folder at the store's path makes stamping fail; the failure is recorded and the start goes
    // on.
    fs::create_directories(folder.root() / "UnitInfo.dat");  // the store cannot be written
    core::FileList units;
    const auto state = startUp(folder.app(), units);
    ASSERT_EQ(state.problems.size(), 1u);
    EXPECT_NE(state.problems[0].file.find("UnitInfo.dat"), std::string::npos);
    EXPECT_TRUE(state.usable);
    EXPECT_EQ(state.sides, (std::vector<std::string>{"ARM"}));

    test::TempFolder blocked;
    // A file where the units folder should be: it can't be made, giving an Io problem, yet the
    // store is still stamped.
    blocked.write("units", "a file where the folder should be");
    const auto noFolder = startUp(core::AppFolder(blocked.path()), units);
    ASSERT_EQ(noFolder.problems.size(), 1u);
    EXPECT_EQ(noFolder.problems[0].kind, ErrorKind::Io);
    EXPECT_FALSE(noFolder.usable);
    EXPECT_EQ(test::readBytes(blocked.path() / "UnitInfo.dat"), "[Info]\r\nVersion=2.0\r\n");
}

}  // namespace
}  // namespace velmora::profile
