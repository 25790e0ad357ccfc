// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UnitIndex.h"

#include "core/Catalogue.h"
#include "core/KeptFiles.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

constexpr std::array<std::string_view, 6> kKeys = {kUnitNameKey, kSideKey,        kCategoryKey,
                                                   kNameKey,     kDescriptionKey, kCategoryWordsKey};

std::array<std::string_view, 6> fieldsOf(const IndexedUnit& unit) {
    return {unit.unitKey, unit.side, unit.category, unit.name, unit.description, unit.categoryWords};
}

// Writes `text` over the file `relative` in place and puts its modification time back, as a
// program that keeps times does. Again until the system's clock has moved on from the file's
// change time, so that the change shows in it (the clock of a file system may step in
// milliseconds).
void rewriteKeepingTime(const UnitFolder& folder, const fs::path& relative, const std::string& text) {
    const fs::path file = folder.root() / relative;
    // A time the file system library keeps exactly (on Windows it reads and sets whole seconds).
    const auto time = fs::last_write_time(file);
    platform::FileInfo before;
    ASSERT_EQ(platform::fileInfo(file, true, before), 0);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        folder.write(relative, text);
        fs::last_write_time(file, time);
        platform::FileInfo after;
        ASSERT_EQ(platform::fileInfo(file, true, after), 0);
        ASSERT_EQ(after.size, before.size);
        ASSERT_EQ(after.index, before.index);
        if (after.changeSeconds != before.changeSeconds ||
            after.changeNanoseconds != before.changeNanoseconds)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the change time of " << file << " stayed as it was";
}

// The index of `folder` as a new start finds it: nothing of an earlier one in memory.
UnitIndex& startedIndex(const UnitFolder& folder) {
    UnitIndex::forget(folder.app());
    return UnitIndex::of(folder.app());
}

struct ReadCase {
    const char* name;
    std::string text;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class IndexReading : public testing::TestWithParam<ReadCase> {};

// The index holds exactly what ProfileFile reads from the file, key by key.
TEST_P(IndexReading, HoldsWhatTheProfileFileReads) {
    UnitFolder folder;
    const fs::path file = folder.write("units/UNIT.fbi", GetParam().text);
    const UnitIndex index = UnitIndex::ofListing(folder.listing());
    ASSERT_EQ(index.count(), 1U);
    const ProfileFile unit(file);
    const auto fields = fieldsOf(index.unit(0));
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        EXPECT_EQ(fields[k], unit.value(kUnitInfoSection, kKeys[k])) << kKeys[k];
    }
    EXPECT_EQ(index.unit(0).oversized, unit.oversized());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexReading,
    testing::Values(
        ReadCase{"GameLayout", test::unitFileText(test::unitFields("ARMCOM", "ARM", "SPECIAL", "Commander"))},
        ReadCase{
            "BlanksQuotesAndCapitals",
            "[ unitinfo ]\r\n  UNITNAME =  \"ARM;\" \r\nSide='CORE;'\r\n tedclass = \"KBOT;\r\nNAME=  \r\n"},
        ReadCase{"FirstSectionAndFirstKeyWin",
                 "side=OUTSIDE;\n[UnitInfo]\nside=ARM;\nside=CORE;\n[UNITINFO]\nname=Second;\n"},
        ReadCase{"SectionLineWithoutBracketOrWithText",
                 "[UnitInfo this is the section\nname=X;\n[UnitInfo]junk\nside=Y;\n"},
        ReadCase{"NextSectionEndsIt", "[UnitInfo]\nUnitName=A;\n[Weapons]\nside=ARM;\n"},
        ReadCase{"LineEndsOfEveryKind", "[UnitInfo]\rUnitName=A;\nside=B;\r\ntedclass=C;"},
        ReadCase{"NoSection", "UnitName=A;\nside=ARM;\n"},
        ReadCase{"BinaryBytes", std::string("\0\xFF[UnitInfo]\r\n=\x01;\r\nside=\xE4;", 27)},
        ReadCase{"Oversized", "[UnitInfo]\r\nside=BIG;\r\n" + std::string(kLargestUnitFile, ' ')}),
    test::CaseName());

TEST(UnitIndex, ListsWhatAFileListLists) {
    UnitFolder folder;
    for (const char* name : {"b.fbi", "A.FBI", "a.fbi", "readme.txt", ".hidden.fbi", "Z.Fbi"}) {
        folder.write(fs::path("units") / name, "[UnitInfo]\r\nside=ARM;\r\n");
    }
    fs::create_directories(folder.unitsPath() / "folder.fbi");
    const FileList listing = folder.listing();
    UnitIndex& index = startedIndex(folder);
    ASSERT_EQ(index.count(), listing.count());
    for (std::size_t i = 0; i < listing.count(); ++i) {
        EXPECT_EQ(index.name(i), listing.name(i));
        EXPECT_EQ(index.filePath(i), listing.filePath(i));
        EXPECT_EQ(index.find(listing.name(i)), i);
    }
    EXPECT_EQ(index.path(), listing.path());
    EXPECT_FALSE(index.find("B.fbi"));  // found by the exact name only
}

TEST(UnitIndex, ASecondStartReadsTheIndexFileInsteadOfTheUnitFiles) {
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "SPECIAL");
    folder.addUnit("CORAK", "CORE", "KBOT");
    const fs::path corak = folder.unitsPath() / "CORAK.fbi";
    // A time the file system library keeps exactly (on Windows it reads and sets whole seconds),
    // so that putting it back below restores the stamp.
    fs::last_write_time(corak, fs::last_write_time(corak));
    UnitIndex& first = startedIndex(folder);
    EXPECT_EQ(first.filesRead(), 2U);
    const auto entries = first.entries();
    ASSERT_TRUE(fs::exists(folder.root() / "UnitIndex.dat"));

    UnitIndex& second = startedIndex(folder);
    EXPECT_EQ(second.filesRead(), 0U);
    EXPECT_EQ(second.entries(), entries);
    EXPECT_EQ(second.unit(1).unitKey, "CORAK;");

    // A file rewritten in place with its size and modification time put back is read again: the
    // system changed its change time.
    std::string text = folder.read("units/CORAK.fbi");
    text.replace(text.find("KBOT"), 4, "TANK");
    rewriteKeepingTime(folder, "units/CORAK.fbi", text);
    EXPECT_EQ(startedIndex(folder).unit(1).category, "TANK;");
}

// What each part of a file's stamp tells: the index file's rows say the unit is "STALE;", with
// the stamp the listing gives changed in one part. A row is trusted only where every part agrees.
struct StampCase {
    const char* name;
    void (*change)(platform::FileStamp&);
    bool readAgain;
    friend void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }
};

class StampChange : public testing::TestWithParam<StampCase> {};

TEST_P(StampChange, DecidesWhetherTheFileIsReadAgain) {
    UnitFolder folder;
    folder.addUnit("CORAK", "CORE", "KBOT");
    auto entries = startedIndex(folder).entries();
    ASSERT_EQ(entries.size(), 1U);
    entries[0].category = "STALE;";
    GetParam().change(entries[0].stamp);
    folder.write("UnitIndex.dat", unitIndexFileBytes(entries));

    const UnitIndex& index = startedIndex(folder);
    EXPECT_EQ(index.filesRead(), GetParam().readAgain ? 1U : 0U);
    EXPECT_EQ(index.unit(0).category, GetParam().readAgain ? "KBOT;" : "STALE;");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampChange,
    testing::Values(StampCase{"NothingChanged", [](platform::FileStamp&) {}, false},
                    StampCase{"OnlyTheChangeTime", [](platform::FileStamp& s) { ++s.changeSeconds; }, true},
                    StampCase{"OnlyTheChangeTimesNanoseconds",
                              [](platform::FileStamp& s) {
                                  s.changeNanoseconds = (s.changeNanoseconds + 1) % 1000000000;
                              },
                              true},
                    StampCase{"OnlyTheIdentity", [](platform::FileStamp& s) { ++s.id; }, true},
                    StampCase{"OnlyTheVolume", [](platform::FileStamp& s) { ++s.volume; }, true},
                    StampCase{"OnlyTheModificationTime", [](platform::FileStamp& s) { --s.seconds; }, true},
                    StampCase{"OnlyTheSize", [](platform::FileStamp& s) { ++s.size; }, true}),
    test::CaseName());

// A rebuild reads every file again, also one whose stamp says it is as it was.
TEST(UnitIndex, ARebuildReadsEveryFileAgain) {
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "SPECIAL");
    folder.addUnit("CORAK", "CORE", "KBOT");
    auto entries = startedIndex(folder).entries();
    entries[1].category = "STALE;";
    folder.write("UnitIndex.dat", unitIndexFileBytes(entries));
    UnitIndex& index = startedIndex(folder);
    ASSERT_EQ(index.unit(1).category, "STALE;");  // trusted: the stamps agree

    const std::size_t read = index.filesRead();
    ASSERT_TRUE(index.rebuild().has_value());
    EXPECT_EQ(index.filesRead(), read + 2);
    EXPECT_EQ(index.unit(1).category, "KBOT;");
    // And so does the next start, from the index file the rebuild wrote.
    EXPECT_EQ(startedIndex(folder).filesRead(), 0U);
    EXPECT_EQ(UnitIndex::of(folder.app()).unit(1).category, "KBOT;");

    // One made by rebuilt() does not take the index file's rows first.
    folder.write("UnitIndex.dat", unitIndexFileBytes(entries));
    UnitIndex::forget(folder.app());
    const UnitIndex& rebuilt = UnitIndex::rebuilt(folder.app());
    EXPECT_EQ(rebuilt.filesRead(), 2U);
    EXPECT_EQ(rebuilt.unit(1).category, "KBOT;");
}

TEST(UnitIndex, NoticesFilesChangedAddedAndRemovedByHand) {
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "SPECIAL");
    folder.addUnit("CORAK", "CORE", "KBOT");
    folder.addUnit("CORCV", "CORE", "TANK");
    (void)startedIndex(folder);

    folder.addUnit("CORAK", "CORE", "KBOTS");  // another size
    fs::remove(folder.unitsPath() / "CORCV.fbi");
    folder.addUnit("ARMPW", "ARM", "KBOT");
    const UnitIndex& index = startedIndex(folder);
    EXPECT_EQ(index.filesRead(), 2U);
    ASSERT_EQ(index.count(), 3U);
    EXPECT_EQ(index.name(0), "ARMCOM.fbi");
    EXPECT_EQ(index.name(1), "ARMPW.fbi");
    EXPECT_EQ(index.unit(2).category, "KBOTS;");
    EXPECT_EQ(startedIndex(folder).filesRead(), 0U);  // and kept so

    // Refreshing the index in memory notices the same.
    folder.addUnit("ARMPW", "ARM", "SHIPS");
    EXPECT_EQ(UnitIndex::refreshed(folder.app()).unit(1).category, "SHIPS;");
}

// A file put in place through a rename is another file, whatever its size and time say.
TEST(UnitIndex, AReplacedFileIsReadAgainWhenItsSizeAndTimeAgree) {
    UnitFolder folder;
    const fs::path unit = folder.addUnit("CORAK", "CORE", "KBOT");
    (void)startedIndex(folder);
    const auto time = fs::last_write_time(unit);
    std::string text = folder.read("units/CORAK.fbi");
    text.replace(text.find("KBOT"), 4, "TANK");
    const fs::path staged = folder.write("staged.fbi", text);
    fs::rename(staged, unit);
    fs::last_write_time(unit, time);
    EXPECT_EQ(startedIndex(folder).unit(0).category, "TANK;");
}

TEST(UnitIndex, FollowsTheProgramsOwnWritesBetweenRefreshes) {
    UnitFolder folder;
    const fs::path tank = folder.addUnit("TANK1", "ARM", "TANK");
    const fs::path plane = folder.addUnit("PLANE2", "ARM", "AIR");
    UnitIndex& index = startedIndex(folder);
    const std::size_t read = index.filesRead();

    ASSERT_TRUE(ProfileFile(tank).set(kUnitInfoSection, kCategoryKey, "HOVERCRAFT;").has_value());
    EXPECT_EQ(index.unit(*index.find("TANK1.fbi")).category, "HOVERCRAFT;");
    {
        // A batch's files reach the index when they reach the disk.
        ProfileBatch batch;
        ASSERT_TRUE(ProfileFile(plane).set(kUnitInfoSection, kSideKey, "CORE;").has_value());
        EXPECT_EQ(index.unit(*index.find("PLANE2.fbi")).side, "ARM;");
    }
    EXPECT_EQ(index.unit(*index.find("PLANE2.fbi")).side, "CORE;");
    EXPECT_EQ(index.filesRead(), read + 2);

    // A file the program removes reads as a file without keys until the next listing.
    ASSERT_TRUE(ProfileFile::deleteFile(tank).has_value());
    ASSERT_EQ(index.count(), 2U);
    EXPECT_EQ(index.unit(1).unitKey, "");
    // A file the program makes waits for the next listing, as a listing taken before it would.
    ASSERT_TRUE(
        ProfileFile(folder.unitsPath() / "NEW.fbi").set(kUnitInfoSection, kSideKey, "ARM;").has_value());
    EXPECT_EQ(index.count(), 2U);
    index.refresh();
    ASSERT_EQ(index.count(), 2U);
    EXPECT_EQ(index.name(0), "NEW.fbi");
    EXPECT_EQ(index.name(1), "PLANE2.fbi");

    // And all of it is on disk for the next start.
    EXPECT_EQ(startedIndex(folder).filesRead(), 0U);
    EXPECT_EQ(UnitIndex::of(folder.app()).unit(1).side, "CORE;");
}

TEST(UnitIndex, ChangesToOtherFoldersLeaveItAlone) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    UnitIndex& index = startedIndex(folder);
    noteUnitFileChanged(folder.root() / "TANK1.fbi");
    noteUnitFileChanged(folder.root() / "other" / "units" / "TANK1.fbi");
    ASSERT_TRUE(ProfileFile(folder.root() / "UnitInfo.dat").set("TANK1;", "Weight", "3").has_value());
    EXPECT_EQ(index.count(), 1U);
    EXPECT_EQ(index.filesRead(), 1U);
}

struct DamageCase {
    const char* name;
    std::string (*damage)(std::string bytes);
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedIndexFile : public testing::TestWithParam<DamageCase> {};

// Whatever the file holds, the index is made afresh from the unit files and written again.
TEST_P(DamagedIndexFile, IsNeverTrusted) {
    UnitFolder folder;
    folder.addUnit("ARMCOM", "ARM", "SPECIAL");
    folder.addUnit("CORAK", "CORE", "KBOT");
    const auto good = startedIndex(folder).entries();
    const std::string bytes = folder.read("UnitIndex.dat");
    EXPECT_TRUE(readUnitIndexFile(bytes).has_value());
    const std::string damaged = GetParam().damage(bytes);
    EXPECT_FALSE(readUnitIndexFile(damaged).has_value());
    folder.write("UnitIndex.dat", damaged);

    UnitIndex& index = startedIndex(folder);
    EXPECT_EQ(index.filesRead(), 2U);
    EXPECT_EQ(index.entries(), good);
    EXPECT_EQ(folder.read("UnitIndex.dat"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedIndexFile,
    testing::Values(DamageCase{"Empty", [](std::string) { return std::string(); }},
                    DamageCase{"CutShort", [](std::string b) { return b.substr(0, b.size() - 9); }},
                    DamageCase{"OneByteChanged",
                               [](std::string b) {
                                   b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x20);
                                   return b;
                               }},
                    DamageCase{"AnotherFile", [](std::string b) { return "[Info]\r\nVersion=2.0\r\n" + b; }},
                    DamageCase{"AnotherVersion",
                               [](std::string b) {
                                   b[8] = 9;
                                   return b;
                               }},
                    // The version before change times and volumes were kept: its rows are shorter.
                    DamageCase{"TheOlderVersion",
                               [](std::string b) {
                                   b[8] = 2;
                                   return withUnitIndexChecksum(b);
                               }},
                    DamageCase{"NamesOutOfOrder",
                               [](std::string b) {
                                   auto entries = *readUnitIndexFile(b);
                                   std::swap(entries[0], entries[1]);
                                   return unitIndexFileBytes(entries);
                               }},
                    DamageCase{"NameTwice",
                               [](std::string b) {
                                   auto entries = *readUnitIndexFile(b);
                                   entries[1].fileName = entries[0].fileName;
                                   return unitIndexFileBytes(entries);
                               }}),
    test::CaseName());

TEST(UnitIndexFile, ReadsBackWhatWasWritten) {
    std::vector<UnitIndexEntry> entries = {
        {"a.fbi",
         "A;",
         "ARM;",
         "TANK;",
         "Tank;",
         "A tank;",
         "ARM LEVEL1 WEAPON;",
         {2048, 1700000000, 123456789, 1700000001, 999999999, 0x1234ABCD, 42},
         false,
         false},
        {"B.FBI", "", "", "", "", "", "", {5000000, -5, 0, -7, 1, 0, 0}, true, false},
        {"c.txt", std::string("C\0;", 3), "\xE4;", "", "", "", "", {0, 0, 0, 0, 0, 0, 0}, false, true},
    };
    const std::string bytes = unitIndexFileBytes(entries);
    const auto read = readUnitIndexFile(bytes);
    ASSERT_TRUE(read.has_value()) << read.error().describe();
    EXPECT_EQ(*read, entries);
    EXPECT_EQ(unitIndexFileBytes(*read), bytes);
    EXPECT_TRUE(readUnitIndexFile(unitIndexFileBytes({})).has_value());

    // The fuzz target's fix-up: a written file stays as it is, a changed one gets past the
    // checksum to the checks behind it (here the flags byte's).
    EXPECT_EQ(withUnitIndexChecksum(bytes), bytes);
    std::string changed = bytes;
    changed[changed.size() - 9] = static_cast<char>(changed[changed.size() - 9] ^ 0x40);
    const auto refused = readUnitIndexFile(changed);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("checksum"), std::string::npos);
    const auto fixed = readUnitIndexFile(withUnitIndexChecksum(changed));
    if (!fixed) {
        EXPECT_EQ(fixed.error().message.find("checksum"), std::string::npos) << fixed.error().message;
    }
    EXPECT_EQ(withUnitIndexChecksum("short"), "short");
}

TEST(UnitIndexFile, IsAFileTheProgramKeeps) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    (void)startedIndex(folder);
    for (const char* name : {"UnitIndex.dat", "unitindex.DAT"}) {
        EXPECT_EQ(keptFileAt(folder.app(), folder.root() / name), KeptFile::UnitIndex) << name;
    }
    EXPECT_NE(describeKeptFile(KeptFile::UnitIndex).find("UnitIndex.dat"), std::string_view::npos);
}

// The pictures of a selection are found as resolveNoCase finds each one.
TEST(UnitIndex, PicturesAreFoundAsEachOneWouldBe) {
    UnitFolder folder;
    std::vector<std::string> units = {"ABC", "Dog", "Eel", "fox"};
    for (const char* name : {"ABC.pcx", "DOG.PCX", "eel.pcx"})
        folder.write(fs::path("unitpics") / name, "P");
    if (!platform::kNamesIgnoreCase) {  // two spellings of one name
        units.emplace_back("abc");
        folder.write("unitpics/abc.pcx", "P");
    }
    for (const std::string& name : units)
        folder.addUnit(name, "ARM", "TANK");
    const auto selection = selectUnits(folder.app(), startedIndex(folder), "ARM", "TANK");
    ASSERT_EQ(selection.size(), units.size());
    for (const SelectedUnit& unit : selection) {
        EXPECT_EQ(picturePath(folder.app(), unit), folder.app().path(unitPicturePath(unit.fileName)))
            << unit.fileName;
    }
}

}  // namespace
}  // namespace velmora::core
