// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"
#include "profile/CategoryOverrides.h"
#include "profile/EditHistory.h"
#include "profile/ProfileTransfer.h"
#include "profile/ShownUnits.h"
#include "profile/UnitProfile.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

// Every file of the folder that a step may touch, as bytes.
std::string everything(const UnitFolder& folder) {
    // Joins the store, fubar.dat and every shown file in units as name and content, split by | and
    // :, so two snapshots differ if any byte changed or a unit file was made or deleted.
    std::string all = folder.store() + "|" + folder.read("fubar.dat");
    for (const auto& entry : fs::directory_iterator(folder.unitsPath())) {
        if (platform::isHidden(entry)) continue;  // a folder lock's file, on Windows
        all += "|" + entry.path().filename().string() + ":" + folder.read(fs::path("units") / entry.path().filename());
    }
    return all;
}

// Each kind of command the windows record: after it, undo gives back every byte as it was,
// and redo every byte as the command left it.
struct StepCase {
    const char* name;
    // Expected to call record or recordReplacement on the history exactly once.
    std::function<void(const UnitFolder&, EditHistory&)> command;
};

class EditHistorySteps : public testing::TestWithParam<StepCase> {};

TEST_P(EditHistorySteps, UndoPutsBackEveryByteAndRedoMakesTheStepAgain) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("KBOT2", "ARM", "KBOT");
    // The store already holds values for TANK1, so undo must put old values back, not just remove
    // new ones.
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=5\r\nLimit=2\r\nBuildMe=0\r\n");
    const std::string before = everything(folder);
    EditHistory history;
    GetParam().command(folder, history);
    const std::string after = everything(folder);
    // Without a change, an undo that matched the snapshot before would prove nothing.
    ASSERT_NE(after, before);
    ASSERT_TRUE(history.canUndo());

    ASSERT_TRUE(history.undo().has_value());
    EXPECT_EQ(everything(folder), before);
    // Each command makes a single step, so one undo empties the undo side and one redo empties the
    // redo side.
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.redo().has_value());
    EXPECT_EQ(everything(folder), after);
    EXPECT_FALSE(history.canRedo());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditHistorySteps,
    testing::Values(
        StepCase{"Slider",
                 [](const UnitFolder& f, EditHistory& h) {
                     // An ASSERT inside the lambda leaves only the lambda, but its failure is
                     // still counted against the test.
                     h.record("Weight", [&] { ASSERT_TRUE(writeThrough(f.app(), "TANK1;", "Weight", 35)); });
                 }},
        StepCase{"IncludeAllCreatesProfiles",
                 [](const UnitFolder& f, EditHistory& h) {
                     // Including all units makes profile sections for units the store lacked, such
                     // as KBOT2, and undo must remove them.
                     h.record("Include All Units", [&] { ASSERT_TRUE(setAllUnitsIncluded(f.app(), true)); });
                 }},
        StepCase{"Recategorise",
                 [](const UnitFolder& f, EditHistory& h) {
                     h.record("Category", [&] {
                         ASSERT_TRUE(appendOverride(f.app(), "TANK1;", "hover"));
                         ASSERT_TRUE(applyCategoryOverrides(f.app()));
                     });
                 }},
        StepCase{"RecategoriseAUnitWhoseFileIsMissingCreatesItAndUndoDeletesIt",
                 [](const UnitFolder& f, EditHistory& h) {
                     // GHOST has no unit file, so applying its override creates one; undo must
                     // delete it for the snapshots to match.
                     h.record("Category", [&] {
                         ASSERT_TRUE(appendOverride(f.app(), "GHOST;", "air"));
                         ASSERT_TRUE(applyCategoryOverrides(f.app()));
                     });
                 }},
        StepCase{"Import",
                 [](const UnitFolder& f, EditHistory& h) {
                     // The profile is written to the folder root, which the snapshot does not
                     // read, so only the import's own change to the store counts.
                     const auto vel = f.write("mine.vel", "[Info]\r\nVersion=2.0\r\n[KBOT2;]\r\nBuildMe=1\r\n");
                     // The replacement form names the files the step swaps whole; here only the
                     // store.
                     h.recordReplacement("Import AI Profile", {f.root() / "UnitInfo.dat"}, [&] {
                         ASSERT_TRUE(importProfile(f.app(), vel));
                     });
                 }}),
    test::CaseName());

TEST(EditHistory, StepsUndoNewestFirstAndANewStepForgetsWhatWasUndone) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", "[U;]\r\nWeight=1\r\n");
    EditHistory history;
    const auto weight = [&](int value) {
        history.record("Weight", [&] { ASSERT_TRUE(writeThrough(folder.app(), "U;", "Weight", value)); });
    };
    weight(2);
    weight(3);
    // A step that changes nothing is not kept: the newest step is still the second Weight.
    history.record("Nothing stored", [] {});
    EXPECT_EQ(history.undoName(), "Weight");
    ASSERT_TRUE(history.undo().has_value());
    EXPECT_EQ(folder.store(), "[U;]\r\nWeight=2\r\n");
    // A new step after an undo drops what could have been redone.
    weight(4);
    EXPECT_FALSE(history.canRedo());
    ASSERT_TRUE(history.undo().has_value());
    // Two undos remove Weight=4 and then Weight=2, leaving the first value, 1.
    ASSERT_TRUE(history.undo().has_value());
    EXPECT_EQ(folder.store(), "[U;]\r\nWeight=1\r\n");
    EXPECT_FALSE(history.undo().has_value());  // nothing left: an error, nothing written
}

TEST(EditHistory, ASliderDraggedThroughManyValuesIsOneStepUntilMergingEnds) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", "[U;]\r\nWeight=1\r\nLimit=0\r\n");
    EditHistory history;
    const auto set = [&](const char* key, int value) {
        // The third argument is a merge key: records in a row with the same key become one step,
        // so dragging Weight from 2 to 40 gives one step.
        history.record(key, [&] { (void)writeThrough(folder.app(), "U;", key, value); }, std::string("U;/") + key);
    };
    for (int value = 2; value <= 40; ++value) set("Weight", value);
    set("Limit", 3);  // another control: a step of its own
    // After endMerging, the next record starts a new step even with the same key, Limit.
    history.endMerging();
    set("Limit", 4);
    // Three steps in all: Limit 4 back to 3, Limit 3 back to 0, then all of Weight back to 1.
    ASSERT_TRUE(history.undo().has_value());
    EXPECT_EQ(folder.store(), "[U;]\r\nWeight=40\r\nLimit=3\r\n");
    ASSERT_TRUE(history.undo().has_value());
    ASSERT_TRUE(history.undo().has_value());
    EXPECT_EQ(folder.store(), "[U;]\r\nWeight=1\r\nLimit=0\r\n");
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, AReplacementOfAFileThatCannotBeReadIsNoStep) {
    UnitFolder folder;
    // A folder where the store should be: there, but no file to read back.
    std::filesystem::create_directories(folder.root() / "UnitInfo.dat");
    EditHistory history;
    bool ran = false;
    // The action still runs, but with no prior content to keep, nothing is recorded for undo.
    history.recordReplacement("Import AI Profile", {folder.root() / "UnitInfo.dat"}, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, AStepThatTouchedOnlyTheStoreSaysSo) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    EditHistory history;
    history.record("Include", [&] { ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "BuildMe", 1)); });
    const auto undone = history.undo();
    ASSERT_TRUE(undone.has_value());
    // The test expects the upper-case spelling to count as the store, since the step wrote only
    // UnitInfo.dat.
    EXPECT_FALSE((*undone)->changesOtherThan(folder.root() / "UNITINFO.DAT"));
    history.record("Category", [&] {
        ASSERT_TRUE(appendOverride(folder.app(), "TANK1;", "hover"));
        ASSERT_TRUE(applyCategoryOverrides(folder.app()));
    });
    const auto recategorised = history.undo();
    ASSERT_TRUE(recategorised.has_value());
    // Recategorising also rewrites the unit file of TANK1, so the step touched more than the
    // store.
    EXPECT_TRUE((*recategorised)->changesOtherThan(folder.root() / "UnitInfo.dat"));
}

TEST(ShownUnits, RereadStoredShowsWhatAnUndoPutBack) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    const auto listing = folder.listing();
    ShownUnits shown;
    std::optional<Error> storeError;
    // selectUnits picks the ARM TANK units, so TANK1 is row 0.
    ASSERT_TRUE(shown.read(folder.app(), core::selectUnits(folder.app(), listing, "ARM", "TANK"), {}, storeError));
    EditHistory history;
    history.record("Weight", [&] { ASSERT_TRUE(shown.set(folder.app(), 0, "Weight", 70)); });
    ASSERT_TRUE(history.undo().has_value());
    // ShownUnits keeps its own copy of the values, so an undo on disk changes nothing here until
    // rereadStored.
    EXPECT_EQ(shown[0].weight, 70);  // what it kept until told
    shown.rereadStored(folder.app());
    // Back to 0, since the store held no Weight for TANK1 before the step.
    EXPECT_EQ(shown[0].weight, 0);
}

}  // namespace
}  // namespace velmora::profile
