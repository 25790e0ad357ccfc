// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "support/NamedCases.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <functional>


namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;

std::string read(const fs::path& path, std::string_view section, std::string_view key) {
    return ProfileFile(path).value(section, key);
}

// A failing ASSERT inside this void helper returns only from the helper; the calling test goes on
// but is marked failed.
void write(const fs::path& path, std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(ProfileFile(path).set(section, key, value).has_value());
}

struct ReadCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

// Each case reads one key twice: once from the file as written by the fixture and once after a
// write to another section has turned the file into editable lines.
TEST_P(ProfileRead, FollowsTheRulesOfTheGameFiles) {
    TempFolder temp;
    const auto file = temp.write("file.ini", GetParam().text);
    EXPECT_EQ(read(file, GetParam().section, GetParam().key), GetParam().expected);
    // A file read is held as its bytes, a file written as editable lines: both read alike.
    write(file, "Another section", "k", "v");
    EXPECT_EQ(read(file, GetParam().section, GetParam().key), GetParam().expected);
}

// Lines are split on CR, LF or CRLF; names match without case; the first matching section and key
// win; a header line ends the previous section even inside braces; text after "]" is ignored,
// while everything after the first "=" stays part of the value, comments included, with blanks and
// surrounding quotes trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        ReadCase{"Plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
        ReadCase{"SectionAndKeyIgnoreCase", "[UNITINFO]\r\nUnitName=ARM1;\r\n", "UnitInfo", "unitname", "ARM1;"},
        ReadCase{"BlanksAroundKeyAndValue", "[A]\n    UnitName = CORRAID;  \n", "A", "UnitName", "CORRAID;"},
        ReadCase{"TabsIndent", "[A]\r\n\t{\r\n\tSide=ARM;\r\n\t}\r\n", "A", "side", "ARM;"},
        ReadCase{"CommentAfterHeader", "[UNITINFO] // made by hand\r\n{\r\nside=ARM;\r\n", "unitinfo", "side", "ARM;"},
        ReadCase{"BraceAfterHeader", "[UNITINFO] {\nside=icu;\n", "UnitInfo", "side", "icu;"},
        ReadCase{"CommentIsPartOfTheValue", "[A]\nWorkerTime=100;//225\n", "A", "WorkerTime", "100;//225"},
        ReadCase{"FirstKeyWins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"FirstSectionWins", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "1"},
        ReadCase{"NestedSectionIsANewSection", "[UNITINFO]\n{\n[CUSTOMPARAMS]\n{\nk=1;\n}\n}\n", "UnitInfo", "k", ""},
        ReadCase{"NestedSectionReadsItsOwnKeys", "[UNITINFO]\n{\n\t[customParams] \n\t{\nk=1;\n}\n}\n", "CUSTOMPARAMS", "k", "1;"},
        ReadCase{"KeyBeforeAnySectionIsNotInOne", "k=1\n[A]\n", "A", "k", ""},
        ReadCase{"MissingKey", "[A]\nk=1\n", "A", "other", ""},
        ReadCase{"MissingSection", "[A]\nk=1\n", "B", "k", ""},
        ReadCase{"LinesWithoutEqualsAreNoKeys", "[A]\nk\n{\n", "A", "k", ""},
        ReadCase{"EmptyValue", "[A]\nk=\n", "A", "k", ""},
        ReadCase{"QuotesAreDropped", "[A]\nk=\"a b\"\n", "A", "k", "a b"},
        ReadCase{"EqualsInValueKept", "[A]\nk=a=b\n", "A", "k", "a=b"},
        ReadCase{"LoneCarriageReturns", "[A]\rk=v\r", "A", "k", "v"},
        ReadCase{"LastLineWithoutEnd", "[A]\nk=v", "A", "k", "v"},
        ReadCase{"EightBitBytesKept", "[A]\nk=J\xE4ger;\n", "A", "k", "J\xE4ger;"},
        ReadCase{"SectionWithoutCloseBracket", "[A\nk=v\n", "A", "k", "v"},
        ReadCase{"EmptySectionName", "[]\nk=v\n", "", "k", "v"}),
    test::CaseName());

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

// Each case makes one set and compares the whole file, so any byte changed outside the edited or
// added line fails it.
TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    TempFolder temp;
    const auto file = temp.write("file.ini", GetParam().before);
    write(file, GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(readBytes(file), GetParam().after);
}

// A replaced value keeps the line's indent, key spelling, blanks around "=" and trailing blanks;
// an added key goes right after the section's last key line, before any closing brace; added lines
// always end in CRLF whatever the file uses; and a last line without an ending gets CRLF before
// anything is appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    testing::Values(
        WriteCase{"ReplaceInPlaceKeepingIndentAndSpelling", "[UNITINFO]\r\n\t{\r\n\tTEDClass=SHIP;\r\n\t}\r\n",
                  "UnitInfo", "tedclass", "AIR;", "[UNITINFO]\r\n\t{\r\n\tTEDClass=AIR;\r\n\t}\r\n"},
        WriteCase{"ReplaceKeepsBlanksAroundEquals", "[A]\n    TEDClass = TANK;\n", "A", "tedclass", "AIR;",
                  "[A]\n    TEDClass = AIR;\n"},
        WriteCase{"ReplaceKeepsTrailingComment", "[A]\nk=1 \n", "A", "K", "22", "[A]\nk=22 \n"},
        WriteCase{"ReplaceEmptyValue", "[A]\nk=\n", "A", "k", "5", "[A]\nk=5\n"},
        WriteCase{"NewKeyAfterLastKeyLine", "[A]\n{\na=1\n}\n[B]\nb=2\n", "a", "new", "x",
                  "[A]\n{\na=1\nnew=x\r\n}\n[B]\nb=2\n"},
        WriteCase{"NewKeyInSectionWithoutKeys", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\r\n[B]\n"},
        WriteCase{"NewSectionAtTheEnd", "[A]\r\na=1\r\n", "B", "k", "v", "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"NewSectionAfterLastLineWithoutEnd", "[A]\na=1", "B", "k", "v", "[A]\na=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"NewKeyAfterLastLineWithoutEnd", "[A]\na=1", "A", "b", "2", "[A]\na=1\r\nb=2\r\n"},
        WriteCase{"FirstOfDuplicateKeysChanged", "[A]\nk=1\nk=2\n", "A", "k", "3", "[A]\nk=3\nk=2\n"},
        WriteCase{"EightBitBytesElsewhereKept", "[A]\r\nx=J\xE4ger\r\nk=1\r\n", "A", "k", "2",
                  "[A]\r\nx=J\xE4ger\r\nk=2\r\n"}),
    test::CaseName());

// A file that does not exist gets its sections and keys in the order they are set, all with CRLF;
// the int, int16_t and double overloads of set all store plain decimal text, 1.0 as "1".
TEST(ProfileFile, NewFileGetsCrLfInWriteOrder) {
    TempFolder temp;
    const fs::path store = temp.path() / "UnitInfo.dat";
    write(store, "Info", "Version", "2.0");
    ProfileFile aidat(store);
    ASSERT_TRUE(aidat.set("TANK1;", "Weight", 37).has_value());
    ASSERT_TRUE(aidat.set("TANK1;", "Limit", std::int16_t{5}).has_value());
    ASSERT_TRUE(aidat.set("TANK1;", "BuildMe", 1.0).has_value());
    EXPECT_EQ(readBytes(store), "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n");
}

// One instance does every set while the reads go through fresh instances, so each stored text is
// checked as another reader sees it: -3, 123456, 2.0 as "2" and 0.5 as "0.5".
TEST(ProfileFile, NumbersAreStoredAsDecimalText) {
    TempFolder temp;
    const fs::path file = temp.path() / "n.ini";
    ProfileFile p(file);
    struct Case { const char* key; std::function<Result<void>(ProfileFile&)> assign; const char* text; };
    for (const Case& c :
         {Case{"i16", [](ProfileFile& f) { return f.set("S", "i16", std::int16_t{-3}); }, "-3"},
          Case{"i32", [](ProfileFile& f) { return f.set("S", "i32", 123456); }, "123456"},
          Case{"d2", [](ProfileFile& f) { return f.set("S", "d2", 2.0); }, "2"},
          Case{"d", [](ProfileFile& f) { return f.set("S", "d", 0.5); }, "0.5"}}) {
        ASSERT_TRUE(c.assign(p).has_value());
        EXPECT_EQ(read(file, "S", c.key), c.text);
    }
}

// Instances bound to names that differ only in case share one state, even when bound before the
// file exists.
TEST(ProfileFile, InstancesShareWritesAndSpellingsOfOneName) {
    TempFolder temp;
    ProfileFile a(temp.path() / "UnitInfo.dat");
    const ProfileFile b(temp.path() / "UnitInfo.Dat");  // before the file exists
    ASSERT_TRUE(a.set("X;", "Weight", 4).has_value());
    EXPECT_EQ(b.value("x;", "weight"), "4");
    // The file is created under the spelling of the instance that wrote it; hasExactName tells
    // that no file with b's spelling exists.
    EXPECT_TRUE(fs::exists(temp.path() / "UnitInfo.dat"));
    EXPECT_FALSE(test::hasExactName(temp.path() / "UnitInfo.Dat"));
    const ProfileFile c(temp.path() / "UNITINFO.DAT");
    EXPECT_EQ(c.value("X;", "WEIGHT"), "4");
}

TEST(ProfileFile, NoticesAChangeMadeOutsideWhenBoundAgain) {
    TempFolder temp;
    const auto file = temp.write("f.ini", "[A]\nk=1\n");
    EXPECT_EQ(read(file, "A", "k"), "1");
    temp.write("f.ini", "[A]\nk=22\n");  // another size
    EXPECT_EQ(read(file, "A", "k"), "22");
}

// The set is applied to the file as it is now on disk: the outside line other=9 is kept and j=2 is
// appended after it with CRLF, while the old lines keep their LF.
TEST(ProfileFile, AWriteDoesNotUndoAnOutsideChange) {
    TempFolder temp;
    const auto file = temp.write("f.ini", "[A]\nk=1\n");
    ProfileFile p(file);
    EXPECT_EQ(p.value("A", "k"), "1");
    temp.write("f.ini", "[A]\nk=1\nother=9\n");
    ASSERT_TRUE(p.set("A", "j", "2").has_value());
    EXPECT_EQ(readBytes(file), "[A]\nk=1\nother=9\nj=2\r\n");
}

// A missing file, undecodable bytes and a folder all read as empty strings.
TEST(ProfileFile, MissingOrGarbageFilesReadAsEmpty) {
    TempFolder temp;
    EXPECT_EQ(read(temp.path() / "none.ini", "A", "k"), "");
    std::string garbage;
    // 7919 is odd, so i*7919 mod 256 runs through all 256 byte values once in each 256 steps; the
    // 4096 bytes hold each value 16 times.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
    const auto file = temp.write("garbage.ini", garbage);
    EXPECT_EQ(read(file, "A", "k"), "");
    write(file, "A", "k", "v");
    EXPECT_EQ(read(file, "A", "k"), "v");
    EXPECT_EQ(readBytes(file).substr(0, garbage.size()), garbage);
    EXPECT_EQ(read(temp.path(), "A", "k"), "");  // a folder given as a file
}

// A failed set returns an error naming the file, and the cached state keeps the old content
// instead of the unstored value.
TEST(ProfileFile, AFailedWriteReportsTheFileAndKeepsTheOldContent) {
    TempFolder temp;
    // The store's name is taken by a folder: nothing can be renamed over it.
    fs::create_directories(temp.path() / "UnitInfo.dat");
    ProfileFile p(temp.path() / "UnitInfo.dat");
    const auto result = p.set("A", "k", "1");
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().file.find("UnitInfo.dat"), std::string::npos);
    EXPECT_EQ(p.value("A", "k"), "");  // the value that could not be stored is not shown as stored

    // A file in a folder that does not exist fails the same way and leaves nothing behind.
    ProfileFile q(temp.path() / "missing" / "f.ini");
    EXPECT_FALSE(q.set("A", "k", "1").has_value());
    // The missing parent folder is not created.
    EXPECT_FALSE(fs::exists(temp.path() / "missing"));
}

// The file stays where it is when a set fails: here the folder now called "moved" still holds the
// unchanged file.
TEST(ProfileFile, FailedWriteKeepsTheFileOnDisk) {
    TempFolder temp;
    const auto file = temp.write("dir/f.ini", "[A]\nk=1\n");
    ProfileFile p(file);
    EXPECT_EQ(p.value("A", "k"), "1");
    // The folder is taken away and replaced by a file: the temporary file cannot be made.
    fs::rename(temp.path() / "dir", temp.path() / "moved");
    // A plain file now takes the folder's name, so nothing can be created inside "dir".
    temp.write("dir", "not a folder");
    EXPECT_FALSE(p.set("A", "k", "2").has_value());
    EXPECT_EQ(readBytes(temp.path() / "moved" / "f.ini"), "[A]\nk=1\n");
}

// While a batch lives, sets are held in memory and reads see them; commit writes each file once.
TEST(ProfileBatch, WritesEachFileOnceAtTheEnd) {
    TempFolder temp;
    const fs::path file = temp.path() / "batch.ini";
    {
        ProfileBatch batch;
        write(file, "A", "k", "1");
        write(file, "B", "k", "2");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(read(file, "A", "k"), "1");  // reads see the batch's writes
        {
            ProfileBatch inner;
            write(file, "C", "k", "3");
        }
        EXPECT_FALSE(fs::exists(file));
        ASSERT_TRUE(batch.commit().has_value());
    }
    EXPECT_EQ(readBytes(file), "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n");
}

// Edits held together each land in the first section of their name, also after one emptied it.
TEST(ProfileBatch, EditsFromSectionToSectionLandInTheFirstSectionOfTheirName) {
    TempFolder temp;
    const auto repeated = temp.write("repeated.ini", "[A]\nk=1\n[B]\nk=1\n[a]\nk=1\n");
    const auto removed = temp.write("removed.ini", "[A]\nk=1\n[B]\nk=1\n[C]\nk=1\n");
    {
        ProfileBatch batch;
        write(repeated, "a", "k", "2");
        write(repeated, "B", "k", "2");
        write(repeated, "A", "k", "3");  // after B, beside the second [a]
        write(removed, "B", "k", "2");
        ASSERT_TRUE(ProfileFile(removed).remove("B", "k", true).has_value());
        write(removed, "b", "k", "3");  // the emptied [B] is gone: a new one at the end
        write(removed, "C", "k", "2");
        ASSERT_TRUE(batch.commit().has_value());
    }
    EXPECT_EQ(readBytes(repeated), "[A]\nk=3\n[B]\nk=2\n[a]\nk=1\n");
    EXPECT_EQ(readBytes(removed), "[A]\nk=1\n[C]\nk=2\n[b]\r\nk=3\r\n");
}

// A commit that cannot write one file reports that file's name, and the other file of the batch is
// still written.
TEST(ProfileBatch, ReportsAFileThatCannotBeWritten) {
    TempFolder temp;
    fs::create_directories(temp.path() / "taken.ini");
    ProfileBatch batch;
    write(temp.path() / "ok.ini", "A", "k", "1");
    write(temp.path() / "taken.ini", "A", "k", "1");
    const auto result = batch.commit();
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().file.find("taken.ini"), std::string::npos);
    EXPECT_EQ(readBytes(temp.path() / "ok.ini"), "[A]\r\nk=1\r\n");
}

// The write time is set back one hour so that any rewrite would show as a new time: storing the
// text already there, with or without a batch, writes nothing.
TEST(ProfileFile, StoringTheSameTextAgainLeavesTheFileAlone) {
    TempFolder temp;
    const auto file = temp.write("unit.fbi", "[UNITINFO]\r\n{\r\n\tTEDClass=AIR;\r\n}\r\n");
    const auto before = fs::last_write_time(file);
    fs::last_write_time(file, before - std::chrono::hours(1));
    const auto aged = fs::last_write_time(file);
    {
        ProfileBatch batch;
        write(file, "UnitInfo", "tedclass", "AIR;");
    }
    write(file, "UnitInfo", "tedclass", "AIR;");
    EXPECT_EQ(fs::last_write_time(file), aged);
    write(file, "UnitInfo", "tedclass", "SHIP;");
    // Different text is stored, so the file is written and gets a new time.
    EXPECT_NE(fs::last_write_time(file), aged);
    EXPECT_EQ(readBytes(file), "[UNITINFO]\r\n{\r\n\tTEDClass=SHIP;\r\n}\r\n");
}

// 256 << 20 is 268435456 bytes, so the file is one byte past that size: it reads as empty, and set
// refuses it with ErrorKind::Io instead of replacing content that was never read.
TEST(ProfileFile, AFileThatCannotBeReadIsNeverWritten) {
    TempFolder temp;
    // Larger than any profile file: it reads as empty, and writing it would replace content
    // that was never read. (Sparse, so it takes no room.)
    const fs::path file = temp.path() / "huge.fbi";
    temp.write("huge.fbi", "[UnitInfo]\r\ntedclass=AIR;\r\n");
    fs::resize_file(file, (std::uintmax_t{256} << 20) + 1);
    EXPECT_EQ(read(file, "UnitInfo", "tedclass"), "");
    ProfileFile p(file);
    const auto result = p.set("UnitInfo", "tedclass", "SHIP;");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_EQ(fs::file_size(file), (std::uintmax_t{256} << 20) + 1);
}

// Both contents are 8 bytes long, so only forget(), which drops the state held for that path,
// makes the instance read the file again.
TEST(ProfileFile, ForgetRereadsAReplacedFile) {
    TempFolder temp;
    const auto file = temp.write("f.ini", "[A]\nk=1\n");
    const ProfileFile p(file);
    EXPECT_EQ(p.value("A", "k"), "1");
    temp.write("f.ini", "[A]\nk=2\n");  // same size: only forget() tells
    ProfileFile::forget(file);
    EXPECT_EQ(p.value("A", "k"), "2");
}

// The body is its two lines plus kLargestUnitFile blanks, so it is larger than that cap. Under the
// .FBI name the file is oversized and reads as empty; the same bytes as UnitInfo.dat are read
// normally.
TEST(ProfileFile, AUnitFileOverItsCapIsSkippedWhereAStoreOfThatSizeIsRead) {
    TempFolder temp;
    const std::string body = "[UnitInfo]\r\nside=ARM;\r\n" + std::string(kLargestUnitFile, ' ');
    const auto unit = temp.write("units/BIG.FBI", body);
    const auto store = temp.write("UnitInfo.dat", body);
    EXPECT_TRUE(ProfileFile(unit).oversized());
    EXPECT_EQ(read(unit, "UnitInfo", "side"), "");
    EXPECT_FALSE(ProfileFile(store).oversized());
    EXPECT_EQ(read(store, "UnitInfo", "side"), "ARM;");
}

struct UnstorableCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
    friend void PrintTo(const UnstorableCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileUnstorable : public testing::TestWithParam<UnstorableCase> {};

// A name that its line could not carry would be written again and again under a section that
// never reads back; it is refused and nothing is written.
TEST_P(ProfileUnstorable, IsRefusedAndNothingIsWritten) {
    TempFolder temp;
    const auto file = temp.write("UnitInfo.dat", "[ARMCOM;]\r\nWeight=1\r\n");
    ProfileFile p(file);
    const auto result = p.set(GetParam().section, GetParam().key, GetParam().value);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Usage);
    EXPECT_EQ(readBytes(file), "[ARMCOM;]\r\nWeight=1\r\n");
}

// The NUL case uses the std::string constructor with length 5, so the NUL byte stays inside the
// name; the key " " is refused because it is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileUnstorable,
                         testing::Values(UnstorableCase{"BracketInSection", "AR]M;", "Weight", "1"},
                                         UnstorableCase{"LineBreakInSection", "AR\nM;", "Weight", "1"},
                                         UnstorableCase{"NulInSection", std::string("AR\0M;", 5), "Weight", "1"},
                                         UnstorableCase{"EqualsInKey", "ARMCOM;", "We=ight", "1"},
                                         UnstorableCase{"KeyLooksLikeASection", "ARMCOM;", "[Weight", "1"},
                                         UnstorableCase{"EmptyKey", "ARMCOM;", " ", "1"},
                                         UnstorableCase{"LineBreakInValue", "ARMCOM;", "Weight", "1\r\n[X]"}),
                         test::CaseName{});

// The blanks around the section name are trimmed when it is written, so the second set finds
// [ARMCOM;] again instead of adding a second section.
TEST(ProfileFile, ASectionNameWithBlanksIsFoundAgainAndNotAddedTwice) {
    TempFolder temp;
    const fs::path file = temp.path() / "UnitInfo.dat";
    write(file, " ARMCOM; ", "Weight", "1");
    write(file, " ARMCOM; ", "Weight", "2");
    EXPECT_EQ(read(file, "ARMCOM;", "Weight"), "2");
    EXPECT_EQ(readBytes(file), "[ARMCOM;]\r\nWeight=2\r\n");
}

// A value written over another reads at once as it will read from the file: without the blanks
// and the quotes around it.
TEST(ProfileFile, AReplacedValueReadsAsTheFileWillGiveIt) {
    TempFolder temp;
    const fs::path file = temp.path() / "UnitInfo.dat";
    write(file, "ARMCOM;", "Weight", "1");
    ProfileFile profile(file);
    // The value is stored with its blanks and quotes, yet it reads back trimmed, both from the
    // held state and after forget() has made the file be read again.
    ASSERT_TRUE(profile.set("ARMCOM;", "Weight", std::string(" \"25\" ")));
    EXPECT_EQ(profile.value("ARMCOM;", "Weight"), "25");
    ProfileFile::forget(file);
    EXPECT_EQ(read(file, "ARMCOM;", "Weight"), "25");
}

// The window program and a script write one store at once: every value either of them stored
// is there afterwards. The second writer is this test program started again for this test alone,
// with the store's path in VELMORA_TEST_SECOND_WRITER; it writes in small batches, the first
// writer one value at a time.
TEST(ProfileFile, TwoProcessesWritingOneFileLoseNoValue) {
    constexpr int kValues = 500;
    // The variable is set only while the parent starts the child, so this branch runs only in the
    // child, which returns when its writes are done.
    if (const auto store = platform::environment("VELMORA_TEST_SECOND_WRITER")) {
        const fs::path file = platform::textPath(*store);
        for (int i = 0; i < kValues; i += 10) {
            ProfileBatch batch;
            ProfileFile p(file);
            for (int j = i; j < i + 10; ++j) {
                const std::string section = "CHILD" + std::to_string(j % 7) + ";";
                ASSERT_TRUE(p.set(section, "Weight" + std::to_string(j), std::to_string(j)).has_value());
            }
            ASSERT_TRUE(batch.commit().has_value());
        }
        return;
    }
    TempFolder temp;
    const fs::path file = temp.path() / "UnitInfo.dat";
    write(file, "Info", "Version", "2.0");
    platform::setEnvironment("VELMORA_TEST_SECOND_WRITER", platform::pathText(file));
    const std::string filter = "--gtest_filter=ProfileFile.TwoProcessesWritingOneFileLoseNoValue";
    // The filter makes the child run this test alone.
    auto child = platform::ChildProcess::start(platform::executablePath(nullptr), {filter});
    // Clearing the variable right after the start keeps the parent and any process it starts later
    // from taking the child branch.
    platform::setEnvironment("VELMORA_TEST_SECOND_WRITER", std::nullopt);
    ASSERT_TRUE(child.has_value());
    ProfileFile p(file);
    for (int i = 0; i < kValues; ++i) {
        const std::string section = "PARENT" + std::to_string(i % 7) + ";";
        ASSERT_TRUE(p.set(section, "Weight" + std::to_string(i), std::to_string(i)).has_value());
    }
    ASSERT_EQ(child->wait(), 0);

    // forget() makes the check read the file on disk instead of the parent's held state.
    ProfileFile::forget(file);
    int missing = 0;
    for (const char* writer : {"CHILD", "PARENT"}) {
        for (int i = 0; i < kValues; ++i) {
            if (read(file, std::string(writer) + std::to_string(i % 7) + ";", "Weight" + std::to_string(i)) !=
                std::to_string(i)) {
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0);
    // The first value, written before the child started, must also survive both writers.
    EXPECT_EQ(read(file, "Info", "Version"), "2.0");
}

// The real unit files: read as the game's own tools read them, edited without touching any
// other byte.
TEST(ProfileFileRealUnits, ReadsTheFieldsTheProgramUses) {
    VELMORA_REQUIRE_REALDATA();
    const fs::path units = test::realDataFolder() / "units";
    struct Case { const char* file; const char* key; const char* value; };
    for (const Case& c : {Case{"ARMACSUB.FBI", "unitname", "ARMACSUB;"}, Case{"ARMACSUB.FBI", "side", "ARM;"},
                          Case{"ARMACSUB.FBI", "tedclass", "SHIP;"}, Case{"ARMACSUB.FBI", "name", "Construction Sub;"},
                          Case{"ARMACSUB.FBI", "description", "Builds Underwater Structures;"},
                          Case{"ARMACSUB.FBI", "WorkerTime", "100;//225"},
                          Case{"ARMFIG.FBI", "maxwaterdepth", "0;"},  // the first of two
                          Case{"ARMFIG.FBI", "tedclass", "VTOL;"}, Case{"ARMTARG.fbi", "UnitName", "armtarg;"},
                          Case{"ARMTARG.fbi", "tedclass", "SPECIAL;"}, Case{"marauder.fbi", "side", "icu;"},
                          Case{"marauder.fbi", "tedclass", "KBOT;"}, Case{"corraid.fbi", "UnitName", "CORRAID;"},
                          Case{"corraid.fbi", "side", "CORE;"}, Case{"corewar.FBI", "name", "Scrambler;"}}) {
        // All of these keys are read from the UnitInfo section; the file and key are printed when
        // a check fails.
        EXPECT_EQ(read(units / c.file, "UnitInfo", c.key), c.value) << c.file << " " << c.key;
    }
    // customParams is read as its own section, as in the NestedSectionReadsItsOwnKeys case.
    EXPECT_EQ(read(units / "ARMACSUB.FBI", "customParams", "fireproof"), "1;");
}

// Every file in the real units folder is copied, its tedclass is set, and the change is undone by
// hand, which shows that only the value's bytes changed.
TEST(ProfileFileRealUnits, CategoryEditChangesOneLineOnly) {
    VELMORA_REQUIRE_REALDATA();
    TempFolder temp;
    for (const auto& entry : fs::directory_iterator(test::realDataFolder() / "units")) {
        const std::string original = readBytes(entry.path());
        const fs::path copy = temp.write(entry.path().filename(), original);
        write(copy, "UnitInfo", "tedclass", "HOVERCRAFT;");
        EXPECT_EQ(read(copy, "UNITINFO", "TEDClass"), "HOVERCRAFT;") << copy;
        // Undo the edit by hand: every other byte must be the original's.
        std::string edited = readBytes(copy);
        // The old value is read from the untouched source file, not from the copy.
        const std::string oldValue = read(entry.path(), "UnitInfo", "tedclass");
        const auto at = edited.find("HOVERCRAFT;");
        ASSERT_NE(at, std::string::npos);
        // 11 is the length of "HOVERCRAFT;", so exactly the written value is replaced by the old
        // one.
        edited.replace(at, 11, oldValue);
        EXPECT_EQ(edited, original) << copy;
    }
}

}  // namespace
}  // namespace velmora::core
