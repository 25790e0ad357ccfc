// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;

// A change made under a log, reverted, then made again: the file's bytes are those before the
// change, then those after it, whatever the change added, replaced or created.
struct UndoCase {
    const char* name;
    const char* before;  // nullptr: no file
    std::function<void(ProfileFile&)> change;
    const char* after;
    friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileChangeUndo : public testing::TestWithParam<UndoCase> {};

// Each case runs its change inside one scope that holds a change log and a batch, so the change is
// both recorded and written at commit. The same record list is then reverted and replayed against
// the file on disk, and the bytes are compared after each step.
TEST_P(ProfileChangeUndo, RevertGivesTheOldBytesAndReplayTheNewOnes) {
    TempFolder temp;
    const fs::path file = temp.path() / "store.dat";
    if (GetParam().before != nullptr) temp.write("store.dat", GetParam().before);
    std::vector<ProfileChange> changes;
    {
        // The log and the batch are declared before the store and the change, so every set inside
        // the block is recorded and held until commit; the block's end destroys all three before
        // the bytes are read.
        ProfileChangeLog log;
        ProfileBatch batch;
        ProfileFile store(file);
        GetParam().change(store);
        ASSERT_TRUE(batch.commit().has_value());
        changes = log.take();
    }
    ASSERT_EQ(readBytes(file), GetParam().after);

    ASSERT_TRUE(revertChanges(changes).has_value());
    if (GetParam().before == nullptr) {
        EXPECT_FALSE(fs::exists(file));
    } else {
        EXPECT_EQ(readBytes(file), GetParam().before);
    }
    // Replay starts from the reverted bytes and must rebuild exactly the committed file, including
    // a file that revert deleted.
    ASSERT_TRUE(replayChanges(changes).has_value());
    EXPECT_EQ(readBytes(file), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileChangeUndo,
    testing::Values(
        UndoCase{"ValueReplacedKeepsItsQuotesAndBlanks", "[U;]\r\nWeight = \"5\" \r\nLimit=1\r\n",
                 [](ProfileFile& f) { (void)f.set("U;", "Weight", "7"); }, "[U;]\r\nWeight = 7 \r\nLimit=1\r\n"},
        UndoCase{"NewKeyIsRemovedAgain", "[U;]\r\nWeight=5\r\n[V;]\r\nLimit=2\r\n",
                 [](ProfileFile& f) { (void)f.set("u;", "BuildMe", "1"); },
                 "[U;]\r\nWeight=5\r\nBuildMe=1\r\n[V;]\r\nLimit=2\r\n"},
        UndoCase{"NewSectionsGoAgain", "[Info]\r\nVersion=2.0\r\n",
                 [](ProfileFile& f) {
                     // Each unit's first set adds its section at the end of the file and the
                     // second set appends below it, so the expected file holds [A;] and then [B;],
                     // each with its keys in write order and CRLF endings.
                     for (const char* unit : {"A;", "B;"}) {
                         (void)f.set(unit, "BuildMe", "1");
                         (void)f.set(unit, "Weight", "0");
                     }
                 },
                 "[Info]\r\nVersion=2.0\r\n[A;]\r\nBuildMe=1\r\nWeight=0\r\n[B;]\r\nBuildMe=1\r\nWeight=0\r\n"},
        UndoCase{"OneKeyChangedTwiceGoesBackToTheFirstValue", "[U;]\r\nWeight=5\r\n",
                 [](ProfileFile& f) {
                     (void)f.set("U;", "Weight", "6");
                     (void)f.set("U;", "Weight", "5");
                     (void)f.set("U;", "Weight", "9");
                 },
                 "[U;]\r\nWeight=9\r\n"},
        UndoCase{"AFileTheChangeMadeIsDeleted", nullptr, [](ProfileFile& f) { (void)f.set("U;", "Weight", "1"); },
                 "[U;]\r\nWeight=1\r\n"},
        UndoCase{"ASectionThatExistedStaysWhenItsOnlyKeyGoes", "[U;]\r\n[V;]\r\nk=1\r\n",
                 [](ProfileFile& f) { (void)f.set("U;", "Weight", "1"); }, "[U;]\r\nWeight=1\r\n[V;]\r\nk=1\r\n"}),
    test::CaseName());

// Only a set that stores different text and reaches the disk leaves a record; a record holds the
// key, the old value (empty when the key was new), whether its section already existed, and the
// new value.
TEST(ProfileChangeLog, RecordsOnlyWhatChangedAndWhatWasStored) {
    TempFolder temp;
    const auto file = temp.write("store.dat", "[U;]\r\nWeight=5\r\n");
    ProfileChangeLog log;
    ProfileFile store(file);
    ASSERT_TRUE(store.set("U;", "Weight", "5").has_value());  // the same text: no change
    ASSERT_TRUE(store.set("U;", "Limit", "3").has_value());
    // A file that cannot be written: its change was never stored, so it is no change.
    const auto blocked = temp.path() / "no-such-folder" / "x.dat";
    // The parent folder is missing, so the write fails and the log must not gain a record for it.
    EXPECT_FALSE(ProfileFile(blocked).set("U;", "Weight", "1").has_value());
    const auto changes = log.take();
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].key, "Limit");
    // No before value means the key did not exist, so reverting this record removes the line
    // instead of writing an old value.
    EXPECT_FALSE(changes[0].before.has_value());
    // [U;] was already in the file, so reverting this record must keep the section header (compare
    // the last undo case).
    EXPECT_TRUE(changes[0].sectionExisted);
    EXPECT_EQ(changes[0].after, "3");
    EXPECT_TRUE(log.take().empty());
}

// Revert works on the file as it is on disk when revert runs, not on the bytes seen when the
// change was made, so lines another writer added meanwhile survive.
TEST(ProfileChangeLog, RevertAppliesToTheNewestFileAndKeepsOtherWritersValues) {
    TempFolder temp;
    const auto file = temp.write("store.dat", "[U;]\r\nWeight=5\r\n");
    std::vector<ProfileChange> changes;
    {
        ProfileChangeLog log;
        ASSERT_TRUE(ProfileFile(file).set("U;", "Weight", "8").has_value());
        changes = log.take();
    }
    // Another program adds a unit meanwhile; undoing ours keeps it.
    temp.write("store.dat", "[U;]\r\nWeight=8\r\n[V;]\r\nWeight=2\r\n");
    ASSERT_TRUE(revertChanges(changes).has_value());
    // Only Weight goes back from 8 to 5; the [V;] section written outside stays byte for byte.
    EXPECT_EQ(readBytes(file), "[U;]\r\nWeight=5\r\n[V;]\r\nWeight=2\r\n");
}

// remove(section, key, flag) drops the key's line; with the flag set it also drops the section
// header, but only when that key was the section's last line.
TEST(ProfileFile, RemoveTakesTheKeyLineAndOnlyAnEmptySectionWhenAsked) {
    TempFolder temp;
    const auto file = temp.write("f.ini", "[A]\r\nk=1\r\n[B]\r\nk=2\r\nj=3\r\n[a]\r\nk=4\r\n");
    ProfileFile f(file);
    // "b" and "K" match [B] and k regardless of case; [B] keeps j=3, so its header stays although
    // the flag is set.
    ASSERT_TRUE(f.remove("b", "K", true).has_value());
    EXPECT_EQ(readBytes(file), "[A]\r\nk=1\r\n[B]\r\nj=3\r\n[a]\r\nk=4\r\n");
    // The flag is false, so [A] stays as an empty header after its only key goes.
    ASSERT_TRUE(f.remove("A", "k", false).has_value());
    EXPECT_EQ(readBytes(file), "[A]\r\n[B]\r\nj=3\r\n[a]\r\nk=4\r\n");
    // The first [A] emptied by its last key goes; the second one of that name is found next.
    ASSERT_TRUE(f.set("A", "m", "5").has_value());
    ASSERT_TRUE(f.remove("A", "m", true).has_value());
    EXPECT_EQ(readBytes(file), "[B]\r\nj=3\r\n[a]\r\nk=4\r\n");
    // With the first [A] gone, lookups of "A" reach the later [a] section.
    EXPECT_EQ(f.value("A", "k"), "4");
    // Removing a key that does not exist succeeds and changes no byte.
    ASSERT_TRUE(f.remove("A", "missing", true).has_value());
    EXPECT_EQ(readBytes(file), "[B]\r\nj=3\r\n[a]\r\nk=4\r\n");
}

}  // namespace
}  // namespace velmora::core
