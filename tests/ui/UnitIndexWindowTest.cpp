// SPDX-License-Identifier: GPL-3.0-or-later
// The main window works from the unit index: what it shows between two looks at the units folder,
// and what "Refresh" reads again.
#include "WindowFixture.h"
#include "core/UnitIndex.h"

#include <QAction>

namespace velmora::test {
namespace {

class UnitIndexWindow : public WindowTest {};

TEST_F(UnitIndexWindow, RefreshReadsAgainWhatWasChangedByHand) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("A2", "ARM", "TANK");
    start();
    pickSide("ARM");
    ASSERT_EQ(window->categoryList->count(), 2);

    // Changed by hand (or by another program) after the start: the lists hold what the start read.
    folder.addUnit("A1.fbi", unitFields("A1", "ARM", "HOVERCRAFT", "A1 title"));
    pickSide("ARM");
    EXPECT_EQ(window->categoryList->item(0)->text(), "KBOT");

    window->commands().refresh->trigger();
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->categoryList->item(0)->text(), "HOVERCRAFT");
    EXPECT_EQ(window->categoryList->item(1)->text(), "TANK");
    pickCategory("HOVERCRAFT");
    EXPECT_EQ(unitCount(), "Units: 1");
}

// Refresh reads every unit file again, also one whose stamp says it is as it was: here the
// index file holds another category for A1 with the stamp its file has.
TEST_F(UnitIndexWindow, RefreshReadsEveryUnitFileAgain) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("A2", "ARM", "TANK");
    auto entries = core::UnitIndex::of(folder.app()).entries();
    ASSERT_EQ(entries.size(), 2U);
    entries[0].category = "HOVERCRAFT;";
    folder.write("UnitIndex.dat", core::unitIndexFileBytes(entries));
    core::UnitIndex::forget(folder.app());
    start();
    pickSide("ARM");
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->categoryList->item(0)->text(), "HOVERCRAFT");

    window->commands().refresh->trigger();
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->categoryList->item(0)->text(), "KBOT");
    EXPECT_EQ(window->categoryList->item(1)->text(), "TANK");
}

}  // namespace
}  // namespace velmora::test
