// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "profile/AiText.h"
#include "profile/AiTextCheck.h"
#include "profile/UnitProfile.h"
#include "support/CommaLocale.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

const std::string kHead = "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\n";
const std::string kMiddle = "\r\n\r\n//--->Limits for all units \r\n\r\n";

// A stored Weight of 37 comes out as 3.7, because the store keeps weights in tenths. PLANE2 has
// BuildMe=0, so only TANK1 gets lines.
TEST(AiText, TwoUnitsOneIncludedGiveTheTextByteForByte) {
    UnitFolder folder;
    folder.addUnit("tank1.fbi", test::unitFields("TANK1", "ARM", "TANK"));
    folder.addUnit("plane2.fbi", test::unitFields("PLANE2", "ARM", "AIR"));
    folder.write("UnitInfo.dat",
                 "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n"
                 "[PLANE2;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n");
    const std::string expected =
        "//Created By Velmora 2.0 \r\n"
        "\r\n"
        "//--->Weights for all units \r\n"
        "\r\n"
        "Weight TANK1 3.7\r\n"
        "\r\n"
        "\r\n"
        "//--->Limits for all units \r\n"
        "\r\n"
        "Limit TANK1 5\r\n";
    // storeError stays empty here because the store exists, and every unit already has a BuildMe
    // that needs nothing written back.
    const auto generated = generateAiText(folder.app());
    EXPECT_EQ(generated.text, expected);
    EXPECT_FALSE(generated.storeError);

    const fs::path saved = folder.root() / "ai.txt";
    // The old file is longer than the new text, so any bytes left over from it would show up in
    // the byte comparison below.
    folder.write("ai.txt", "an older, longer text that must go entirely");
    ASSERT_TRUE(saveAiText(folder.app(), saved, generated.text).has_value());
    // saveAiText ends the text with one CRLF, so the file is expected plus "\r\n", and "another
    // text" below is saved as "another text\r\n".
    EXPECT_EQ(test::readBytes(saved), expected + "\r\n");
    // The replaced file is kept the first time, and only then.
    EXPECT_EQ(folder.read("ai.txt.bak"), "an older, longer text that must go entirely");
    // A second save over a file that already has a .bak leaves that .bak alone, so it still holds
    // the text from before the first save.
    ASSERT_TRUE(saveAiText(folder.app(), saved, "another text").has_value());
    EXPECT_EQ(folder.read("ai.txt"), "another text\r\n");
    EXPECT_EQ(folder.read("ai.txt.bak"), "an older, longer text that must go entirely");
}

TEST(AiText, ANewFileLeavesNoBackup) {
    UnitFolder folder;
    ASSERT_TRUE(saveAiText(folder.app(), folder.root() / "new.txt", "text").has_value());
    EXPECT_EQ(folder.read("new.txt"), "text\r\n");
    EXPECT_FALSE(fs::exists(folder.root() / "new.txt.bak"));
}

// Neither an empty folder nor a unit with no store section gives a line. The second unit has no
// BuildMe, so it is left out, as the test at 105 shows.
TEST(AiText, WithoutIncludedUnitsOnlyTheHeadersRemain) {
    UnitFolder folder;
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + kMiddle);
    folder.addUnit("TANK1", "ARM", "TANK");
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + kMiddle);
}

// profile is written after a "[TANK1;]" header line. weightLine and limitLine are the lines
// expected between the headers, or empty when TANK1 is left out.
struct LineCase {
    const char* name;
    const char* profile;  // TANK1's section of the store, without its header
    const char* weightLine;
    const char* limitLine;
    // Lets gtest name a failing case by its name instead of printing its raw bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class UnitLines : public testing::TestWithParam<LineCase> {};

TEST_P(UnitLines, FollowTheStoredProfile) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    // The store here holds only TANK1's section and no [Info] section, and generation still reads
    // it.
    folder.write("UnitInfo.dat", std::string("[TANK1;]\r\n") + GetParam().profile);
    EXPECT_EQ(generateAiText(folder.app()).text,
              kHead + GetParam().weightLine + kMiddle + GetParam().limitLine);
}

// The weight is divided by ten and printed with no trailing zeros (5 gives 0.5, 100 gives 10). The
// limit is copied as written ("007" stays), and a missing limit leaves the value blank. A missing
// or non-numeric weight prints 0. BuildMe includes the unit only when it reads as one ("1.0"
// counts). 0, 2 or "yes" leave the unit out of both lists.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitLines,
    testing::Values(
        LineCase{"WeightInTenths", "BuildMe=1\r\nWeight=5\r\nLimit=0\r\n", "Weight TANK1 0.5\r\n", "Limit TANK1 0\r\n"},
        LineCase{"WholeWeightWithoutDecimals", "BuildMe=1\r\nWeight=100\r\nLimit=50\r\n", "Weight TANK1 10\r\n",
                 "Limit TANK1 50\r\n"},
        LineCase{"LimitTakenAsRead", "BuildMe=1\r\nWeight=3\r\nLimit=007\r\n", "Weight TANK1 0.3\r\n",
                 "Limit TANK1 007\r\n"},
        LineCase{"MissingLimitLeavesTheBlank", "BuildMe=1\r\nWeight=10\r\n", "Weight TANK1 1\r\n", "Limit TANK1 \r\n"},
        LineCase{"MissingWeightCountsAsZero", "BuildMe=1\r\nLimit=2\r\n", "Weight TANK1 0\r\n", "Limit TANK1 2\r\n"},
        LineCase{"WeightNotANumberCountsAsZero", "BuildMe=1\r\nWeight=heavy\r\nLimit=2\r\n", "Weight TANK1 0\r\n",
                 "Limit TANK1 2\r\n"},
        LineCase{"BuildMeOneAsDecimal", "BuildMe=1.0\r\nWeight=4\r\nLimit=1\r\n", "Weight TANK1 0.4\r\n",
                 "Limit TANK1 1\r\n"},
        LineCase{"BuildMeZero", "BuildMe=0\r\nWeight=4\r\nLimit=1\r\n", "", ""},
        LineCase{"BuildMeTwo", "BuildMe=2\r\nWeight=4\r\nLimit=1\r\n", "", ""},
        LineCase{"BuildMeNotANumber", "BuildMe=yes\r\nWeight=4\r\nLimit=1\r\n", "", ""}),
    test::CaseName());

// For each unit with no BuildMe, generation writes BuildMe=0 into the store. It adds the key to
// the end of an existing section (TANK1, whose Weight stays) or adds a new section at the end
// (PLANE2).
TEST(AiText, AUnitWithoutBuildMeIsLeftOutAndGetsZeroStored) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("PLANE2", "ARM", "AIR");
    folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\n");
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + kMiddle);
    EXPECT_EQ(folder.store(),
              "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nBuildMe=0\r\n[PLANE2;]\r\nBuildMe=0\r\n");
}

// Lines follow unit file order: AAA.fbi, then bbb, ccc and ddd. A file not ending in .fbi still
// counts. A unit key used by two files gives two lines each time. The key's trailing ";" is
// dropped in the text. Neither eee.fbi, which has no key, nor the "[]" section gives any line.
TEST(AiText, LinesFollowTheFileNamesAndEveryFileCounts) {
    UnitFolder folder;
    folder.addUnit("bbb.fbi", {{"UnitName", "ALPHA;"}});
    folder.addUnit("AAA.fbi", {{"UnitName", "ZED;"}});
    folder.addUnit("ccc.txt", {{"UnitName", "TEXT;"}});
    folder.addUnit("ddd.fbi", {{"UnitName", "ALPHA;"}});       // the same unit key twice
    folder.addUnit("eee.fbi", {{"tedclass", "AIR;"}});         // no unit key: left out
    folder.write("UnitInfo.dat",
                 "[ZED;]\r\nBuildMe=1\r\nWeight=1\r\nLimit=1\r\n[ALPHA;]\r\nBuildMe=1\r\nWeight=2\r\nLimit=2\r\n"
                 "[TEXT;]\r\nBuildMe=1\r\nWeight=3\r\nLimit=3\r\n[]\r\nBuildMe=1\r\nWeight=4\r\nLimit=4\r\n");
    // Every unit that has a key already has a BuildMe in the store, so generating must leave the
    // store byte for byte as it was.
    const std::string before = folder.store();
    EXPECT_EQ(generateAiText(folder.app()).text,
              kHead + "Weight ZED 0.1\r\nWeight ALPHA 0.2\r\nWeight TEXT 0.3\r\nWeight ALPHA 0.2\r\n" + kMiddle +
                  "Limit ZED 1\r\nLimit ALPHA 2\r\nLimit TEXT 3\r\nLimit ALPHA 2\r\n");
    EXPECT_EQ(folder.store(), before);
}

// "1e2" reads as 100 and so prints as 10, while 37 prints as 3.7 with a point even while comma is
// alive.
TEST(AiText, WeightsTakeADecimalPointInEveryLocale) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("TANK2", "ARM", "TANK");
    folder.write("UnitInfo.dat",
                 "[TANK1;]\r\nBuildMe=1\r\nWeight=37\r\nLimit=5\r\n"
                 "[TANK2;]\r\nBuildMe=1\r\nWeight=1e2\r\nLimit=1\r\n");
    const test::CommaLocale comma;
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + "Weight TANK1 3.7\r\nWeight TANK2 10\r\n" + kMiddle +
                                                     "Limit TANK1 5\r\nLimit TANK2 1\r\n");
}

// A directory in place of UnitInfo.dat makes writing TANK1's zero BuildMe fail. The text is still
// returned whole, and the error names the store file.
TEST(AiText, AStoreThatCannotTakeTheZerosIsReportedWithTheTextComplete) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    fs::create_directories(folder.root() / "UnitInfo.dat");
    const auto generated = generateAiText(folder.app());
    EXPECT_EQ(generated.text, kHead + kMiddle);
    ASSERT_TRUE(generated.storeError);
    EXPECT_NE(generated.storeError->file.find("UnitInfo.dat"), std::string::npos);
}

// The parent directory does not exist, so the save fails as Io and does not create that directory.
TEST(AiText, ASaveThatFailsKeepsTheOldFile) {
    UnitFolder folder;
    const auto result = saveAiText(folder.app(), folder.root() / "missing" / "ai.txt", "text");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    EXPECT_FALSE(fs::exists(folder.root() / "missing"));
}

// Weights keep any decimals after the tenths division (2.5 gives 0.25, 0.45 gives 0.045).
// Limit=default gives TANK1 no limit line. TANK2's LimitHard splits the limits into easy, medium
// and hard "plan" blocks, where easy and medium fall back to Limit=5. The empty WeightEasy does
// not split the weights.
TEST(AiText, ValuesPerDifficultyAndValuesWithoutALine) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.addUnit("TANK2", "ARM", "TANK");
    folder.write("UnitInfo.dat",
                 "[TANK1;]\r\nBuildMe=1\r\nWeight=2.5\r\nLimit=default\r\n"
                 "[TANK2;]\r\nBuildMe=1\r\nWeight=0.45\r\nLimit=5\r\nLimitHard=9\r\nWeightEasy=\r\n");
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + "Weight TANK1 0.25\r\nWeight TANK2 0.045\r\n" +
                                                     kMiddle +
                                                     "\r\nplan easy\r\nLimit TANK2 5\r\n"
                                                     "\r\nplan medium\r\nLimit TANK2 5\r\n"
                                                     "\r\nplan hard\r\nLimit TANK2 9\r\n");
}

// bytes are the existing ai.txt. saved is what it must hold once TANK1's store values (5 as 0.5,
// and 2) are merged in.
struct SaveIntoCase {
    const char* name;
    const char* bytes;  // of the AI text; TANK1 is included with weight 5 and limit 2
    const char* saved;
    friend void PrintTo(const SaveIntoCase& c, std::ostream* os) { *os << c.name; }
};

class SaveInto : public testing::TestWithParam<SaveIntoCase> {};

TEST_P(SaveInto, ReplacesTheFileAndKeepsTheOldOneOnce) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("UnitInfo.dat", "[TANK1;]\r\nBuildMe=1\r\nWeight=5\r\nLimit=2\r\n");
    const fs::path file = folder.write("ai.txt", GetParam().bytes);
    // The merge only works out newBytes. Nothing on disk changes until saveIntoAiText is called
    // with its result.
    const auto merged = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(merged) << merged.error().describe();
    EXPECT_EQ(merged->newBytes, GetParam().saved);
    ASSERT_TRUE(saveIntoAiText(folder.app(), *merged));
    EXPECT_EQ(folder.read("ai.txt"), GetParam().saved);
    EXPECT_EQ(folder.read("ai.txt.bak"), GetParam().bytes);

    // The next save keeps the first old copy.
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Limit", 3));
    const auto again = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(again && saveIntoAiText(folder.app(), *again));
    EXPECT_NE(folder.read("ai.txt").find("Limit TANK1 3"), std::string::npos);
    EXPECT_EQ(folder.read("ai.txt.bak"), GetParam().bytes);
}

// MarksStay: the leading marker bytes and the trailing byte stay, and the existing lines get new
// values in place. LinesAdded: missing lines are appended using the file's bare LF endings. Empty:
// a file of only the trailing byte gets CRLF lines put before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveInto,
    testing::Values(SaveIntoCase{"MarksStay", "\xEF\xBB\xBFWeight TANK1 1\r\nLimit TANK1 2\r\n\x1A",
                                 "\xEF\xBB\xBFWeight TANK1 0.5\r\nLimit TANK1 2\r\n\x1A"},
                    SaveIntoCase{"LinesAdded", "// mine\n", "// mine\nWeight TANK1 0.5\nLimit TANK1 2\n"},
                    SaveIntoCase{"Empty", "\x1A", "Weight TANK1 0.5\r\nLimit TANK1 2\r\n\x1A"}),
    test::CaseName());

// ARM is TANK1's side, and its Weight line comes earlier in the file. The merge still updates
// TANK1's own line to 0.5, leaves the ARM line as it is, and adds no Limit line for "default". It
// also reports that the side's line wins in all three difficulties.
TEST(SaveInto, SaysWhereACategoryLineComesBeforeAUnitsOwn) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");  // side ARM
    folder.write("UnitInfo.dat", "[TANK1;]\r\nBuildMe=1\r\nWeight=5\r\nLimit=default\r\n");
    const fs::path file = folder.write("ai.txt", "Weight ARM 0.2\r\nWeight TANK1 1\r\n");
    const auto merged = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->newBytes, "Weight ARM 0.2\r\nWeight TANK1 0.5\r\n");
    EXPECT_EQ(merged->blanketFirst,
              (std::vector<AiTextNote>{
                  {kNoteBlanketFirst, 2,
                   "Weight TANK1: line 1 (Weight ARM 0.2) comes first in easy, medium and hard, "
                   "so the game takes its value"}}));
}

// The merge result carries the bytes it read. Because the file changed on disk since then, the
// save fails as Io, keeps the new content and makes no .bak.
TEST(SaveInto, AFileChangedSinceOrOneTheProgramKeepsIsLeftAlone) {
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("UnitInfo.dat", "[TANK1;]\r\nBuildMe=1\r\nWeight=5\r\nLimit=2\r\n");
    const fs::path file = folder.write("ai.txt", "Weight TANK1 1\r\n");
    const auto merged = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(merged);
    folder.write("ai.txt", "Weight TANK1 3\r\n");  // edited meanwhile
    const auto saved = saveIntoAiText(folder.app(), *merged);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::Io);
    EXPECT_EQ(folder.read("ai.txt"), "Weight TANK1 3\r\n");
    EXPECT_FALSE(fs::exists(folder.root() / "ai.txt.bak"));

    // Written over a kept file: refused, whatever the merge says.
    AiTextSaveInto kept = *merged;
    kept.file = folder.root() / "units" / "TANK1.fbi";
    const std::string unitFile = folder.read("units/TANK1.fbi");
    kept.oldBytes = unitFile;
    const auto refused = saveIntoAiText(folder.app(), kept);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Usage);
    EXPECT_EQ(folder.read("units/TANK1.fbi"), unitFile);

    // Merging from a file that does not exist fails as NotFound rather than as Io.
    const auto missing = mergeStoreIntoAiText(folder.app(), folder.root() / "none.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

// Saved into through a link to the game's own text: the link stays, the game's text gets the
// values and keeps its mode; a read-only text waits for the caller's word; what a killed save
// left beside the text goes.
TEST(SaveInto, WritesThroughALinkKeepsTheModeAndAsksForReadOnly) {
#ifdef _WIN32
    // The test stops here on Windows because everything below uses POSIX links and mode bits.
    GTEST_SKIP() << "links and permission bits are POSIX ones";
#endif
    UnitFolder folder;
    folder.addUnit("TANK1", "ARM", "TANK");
    folder.write("UnitInfo.dat", "[TANK1;]\r\nBuildMe=1\r\nWeight=5\r\nLimit=2\r\n");
    const fs::path real = folder.write("game/ai/default.txt", "Weight TANK1 1\r\n");
    // A stray file beside the target, of the kind a killed save leaves behind. The save must
    // remove it.
    const fs::path leftBehind = folder.write("game/ai/.velmora-7ffffffe-0123456789abcdef", "half");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    const fs::path link = folder.root() / "mine.txt";
    std::error_code ec;
    // The relative target resolves from the link's own directory, the folder root, to
    // game/ai/default.txt.
    fs::create_symlink(fs::path("game") / "ai" / "default.txt", link, ec);
    if (ec) GTEST_SKIP() << "this system cannot make links here";

    auto merged = mergeStoreIntoAiText(folder.app(), link);
    ASSERT_TRUE(merged) << merged.error().describe();
    ASSERT_TRUE(saveIntoAiText(folder.app(), *merged));
    // The link is still a link after saving, so the write went to the target rather than replacing
    // the link.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(folder.read("game/ai/default.txt"), "Weight TANK1 0.5\r\nLimit TANK1 2\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(leftBehind));

    // The owner loses write permission, and the store changes so a new merge has something to
    // write. Without the third argument the save is refused. Passing true writes anyway, and the
    // read-only mode is kept.
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Limit", 3));
    merged = mergeStoreIntoAiText(folder.app(), link);
    ASSERT_TRUE(merged);
    const auto refused = saveIntoAiText(folder.app(), *merged);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "the file is read-only, so it is left as it is");
    EXPECT_EQ(folder.read("game/ai/default.txt"), "Weight TANK1 0.5\r\nLimit TANK1 2\r\n");
    ASSERT_TRUE(saveIntoAiText(folder.app(), *merged, true));
    EXPECT_EQ(folder.read("game/ai/default.txt"), "Weight TANK1 0.5\r\nLimit TANK1 3\r\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // Gives the owner write permission back, so the file ends the test writable again.
    fs::permissions(real, fs::perms::owner_write, fs::perm_options::add);
}

// The real unit files, copied first: include all, then the text lists each in file order.
TEST(AiTextCheck, ListsSharedUnitKeysAndIncludedUnitsWithoutAPicture) {
    UnitFolder folder;
    folder.addUnit("corcv.fbi", test::unitFields("CORCV", "CORE", "TANK"));
    // "corcv" shares CORCV's key and store section, because both are matched without regard to
    // case. Its picture is not found, though, since the CORCV.PCX name differs in case, while
    // ARMCV.pcx counts despite its lowercase extension.
    folder.addUnit("zcorcv.fbi", test::unitFields("corcv", "CORE", "TANK"));  // the store's section too
    folder.addUnit("armcv.fbi", test::unitFields("ARMCV", "ARM", "TANK"));
    folder.addUnit("mine.fbi", test::unitFields("MINE", "ARM", "TANK"));
    folder.addUnit("lone.fbi", test::unitFields("LONE", "ARM", "TANK"));
    // Two files share "BAD]", but with no profile the unit is never in the text, so no shared-key
    // note is made.
    folder.addUnit("bad.fbi", {{"UnitName", "BAD]"}});  // no profile: never in the text
    folder.addUnit("bad2.fbi", {{"UnitName", "BAD]"}});
    folder.write("unitpics/CORCV.PCX", "picture");
    folder.write("unitpics/ARMCV.pcx", "picture");
    // MINE is included and has no picture; LONE has none either but is left out.
    folder.write("UnitInfo.dat",
                 "[Info]\r\nVersion=2.0\r\n[CORCV;]\r\nBuildMe=1\r\n[ARMCV;]\r\nBuildMe=1\r\n"
                 "[MINE;]\r\nBuildMe=1\r\n[LONE;]\r\nBuildMe=0\r\n");
    const std::string storeBefore = folder.store();
    const AiTextNotes notes = checkAiText(folder.app());
    // The shared-key note comes first, then the missing-picture notes in unit file order: mine.fbi
    // before zcorcv.fbi.
    EXPECT_EQ(aiTextNoteLines(notes), (std::vector<std::string>{
                                          "CORCV is the unit key of 2 unit files: corcv.fbi, zcorcv.fbi",
                                          "MINE (mine.fbi) is included but has no picture",
                                          "corcv (zcorcv.fbi) is included but has no picture",
                                      }));
    EXPECT_EQ(folder.store(), storeBefore);  // looking stores nothing

    UnitFolder empty;
    EXPECT_TRUE(aiTextNoteLines(checkAiText(empty.app())).empty());
}

TEST(AiTextRealUnits, IncludeAllListsEveryUnit) {
    // Skips the test unless real unit data is available.
    VELMORA_REQUIRE_REALDATA();
    UnitFolder folder;
    for (const auto& entry : fs::directory_iterator(test::realDataFolder() / "units")) {
        folder.write(fs::path("units") / entry.path().filename(), test::readBytes(entry.path()));
    }
    // Every unit is included, but none has a stored weight or limit, so each prints 0 in both
    // lists.
    ASSERT_TRUE(setAllUnitsIncluded(folder.app(), true).has_value());
    // The expected names in real unit file order, spelled with the case each unit file uses.
    const std::vector<std::string> names = {"ARMACSUB", "ARMFIG", "armtarg", "COREWAR", "CORRAID", "marauder"};
    std::string weights;
    std::string limits;
    for (const std::string& name : names) {
        weights += "Weight " + name + " 0\r\n";
        limits += "Limit " + name + " 0\r\n";
    }
    EXPECT_EQ(generateAiText(folder.app()).text, kHead + weights + kMiddle + limits);
}

}  // namespace
}  // namespace velmora::profile
