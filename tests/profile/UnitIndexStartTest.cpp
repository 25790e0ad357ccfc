// SPDX-License-Identifier: GPL-3.0-or-later
// The unit index at work: what the start, the catalogue and the commands over all units take from
// it, and what they notice.
#include "core/Catalogue.h"
#include "core/UnitIndex.h"
#include "profile/AiText.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
using test::UnitFolder;

// A start of a new process: nothing of an earlier start in memory.
StartupState newStart(const UnitFolder& folder) {
    core::UnitIndex::forget(folder.app());
    core::FileList units;
    return startUp(folder.app(), units);
}

TEST(UnitIndexStart, ASecondStartReadsNoUnitFileAndKeepsTheOverrides) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("PLANE2", "ARM", "AIR");
    folder.addUnit("CORAK", "CORE", "KBOT");
    folder.write("fubar.dat",
                 "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=TANK1\r\nUnitCategory=HOVER\r\n");
    const StartupState first = newStart(folder);
    const core::UnitIndex& index = core::UnitIndex::of(folder.app());
    EXPECT_EQ(core::categoriesOf(index, "ARM"), (std::vector<std::string>{"AIR", "HOVER"}));

    const StartupState second = newStart(folder);
    const core::UnitIndex& again = core::UnitIndex::of(folder.app());
    EXPECT_EQ(again.filesRead(), 0U);
    EXPECT_EQ(second.sides, first.sides);
    EXPECT_EQ(core::categoriesOf(again, "ARM"), (std::vector<std::string>{"AIR", "HOVER"}));
    EXPECT_EQ(core::selectUnits(folder.app(), again, "ARM", "HOVER").size(), 1U);
}

TEST(UnitIndexStart, CommandsOverAllUnitsNoticeFilesChangedByHand) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    (void)newStart(folder);
    // A new unit key, and a unit file that the start did not list.
    folder.addUnit("TANK1.fbi", test::unitFields("TANK9", "ARM", "TANK"));
    folder.addUnit("PLANE2", "ARM", "AIR");
    ASSERT_TRUE(setAllUnitsIncluded(folder.app(), true).has_value());
    const std::string text = generateAiText(folder.app()).text;
    EXPECT_NE(text.find("Weight PLANE2 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Weight TANK9 0\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TANK1"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora::profile
