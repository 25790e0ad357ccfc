// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/UnitSources.h"

#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::extract {
namespace {
using test::TempFolder;

// These are the two header lines unitSourcesText writes first, as the expected text below shows.
// Hand-built records are prefixed with them so they look like written ones.
const std::string kComments =
    "# Velmora: where each file of the unit cache came from\n"
    "# FILE, ARCHIVE, ENTRY, REPLACED ARCHIVES (oldest first, \";\" between them); TABs between\n";

TEST(UnitSourcesText, ReadsBackWhatItWrites) {
    UnitSources sources;
    // The fields are in the order archives, unit files, pictures, replaced, matching the "# last
    // run" line expected below.
    sources.lastRun = RunSummary{3, 4, 2, 1};
    // Names in windows-1252 bytes, with the characters a line cannot carry as they are.
    const UnitSource odd{"units/\xC9T\tA%;.FBI", "50%;x.ufo", "units\\\xC9T\tA%;.FBI", {"a.hpi", "b;c.ufo"}};
    const UnitSource plain{"unitpics/A.PCX", "totala1.hpi", "unitpics\\A.PCX", {}};
    sources.files = {{odd.file, odd}, {plain.file, plain}};
    const std::string text = unitSourcesText(sources);
    // The expected text lists the `plain` record first even though it was inserted second. An
    // empty replaced list still ends the line with a tab, so every record has four fields.
    EXPECT_EQ(text,
              kComments +
                  "# last run: archives 3, unit files 4, pictures 2, replaced 1\n"
                  "unitpics/A.PCX\ttotala1.hpi\tunitpics\\A.PCX\t\n"
                  "units/\xC9T%09A%25%3B.FBI\t50%25%3Bx.ufo\tunits\\\xC9T%09A%25%3B.FBI\ta.hpi;b%3Bc.ufo\n");
    const UnitSources read = parseUnitSources(text);
    EXPECT_EQ(read.files, sources.files);
    EXPECT_EQ(read.lastRun, sources.lastRun);
}

// "a0.hpi;a1.hpi;...", `count` names.
std::string replacedNames(std::size_t count) {
    std::string names;
    // For a count of 3 this builds "a0.hpi;a1.hpi;a2.hpi": ';' goes before every name but the
    // first.
    for (std::size_t i = 0; i < count; ++i)
        names += (i > 0 ? ";a" : "a") + std::to_string(i) + ".hpi";
    return names;
}

// A name of `count` bytes, every one written as an escape.
std::string escapedAs(std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < count; ++i)
        name += "%41";
    return name;
}

struct LineCase {
    const char* name;
    std::string line;
    // This says whether the line is expected to become a record.
    bool read;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class RecordLine : public testing::TestWithParam<LineCase> {};

// A line that does not read is no record, whatever the rest of the file holds.
TEST_P(RecordLine, ReadsOnlyWhenWhole) {
    const LineCase& c = GetParam();
    // A well-formed record ending in "\r\n" comes first, so CRLF endings must read. Whatever the
    // case line does, that record must survive.
    const UnitSources read = parseUnitSources("units/GOOD.FBI\ta.hpi\tunits\\GOOD.FBI\t\r\n" + c.line + "\n");
    EXPECT_EQ(read.files.size(), c.read ? 2U : 1U);
    EXPECT_NE(read.find("units/GOOD.FBI"), nullptr);
}

// Accepted lines need exactly four fields, a non-empty archive, valid complete escapes, no raw
// control bytes, a path inside the unit folders without "..", and no empty replaced name. A folder
// name in other case still reads. The last group tests limits: a name may have at most
// kLongestRecordName bytes and a line at most kMostReplacedArchives replaced archives. A megabyte
// of separators and a line longer than kLongestRecordLine are both dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLine,
    testing::Values(
        LineCase{"Whole", "unitpics/B.PCX\tb.ufo\tunitpics\\B.PCX\ta.hpi;c.gp3", true},
        LineCase{"FolderInOtherCase", "Units/B.FBI\tb.ufo\tUnits\\B.FBI\t", true},
        LineCase{"ThreeFields", "units/B.FBI\tb.ufo\tunits\\B.FBI", false},
        LineCase{"FiveFields", "units/B.FBI\tb.ufo\tunits\\B.FBI\t\textra", false},
        LineCase{"BadEscape", "units/B%ZZ.FBI\tb.ufo\tunits\\B.FBI\t", false},
        LineCase{"CutEscape", "units/B.FBI\tb.ufo\tunits\\B.FBI%4\t", false},
        LineCase{"RawControlByte", "units/B\x01.FBI\tb.ufo\tunits\\B.FBI\t", false},
        LineCase{"OutsideTheCache", "palette.dat\tb.ufo\tpalette.dat\t", false},
        LineCase{"LeavesTheFolder", "units/../UnitInfo.dat\tb.ufo\tx\t", false},
        LineCase{"NoArchive", "units/B.FBI\t\tunits\\B.FBI\t", false},
        LineCase{"EmptyReplacedName", "units/B.FBI\tb.ufo\tunits\\B.FBI\ta.hpi;", false},
        LineCase{"Binary", std::string("\0\xFF\xFE\t\t\t", 6), false},
        // Bounds: no line this program writes is longer, has a longer name or more
        // replaced archives; a hand-edited one that does costs nothing to drop.
        LineCase{"LongestName", "units/B.FBI\tb.ufo\t" + std::string(kLongestRecordName, 'e') + "\t", true},
        LineCase{"NameTooLong", "units/B.FBI\tb.ufo\t" + std::string(kLongestRecordName + 1, 'e') + "\t",
                 false},
        LineCase{"EscapedLongestName", "units/B.FBI\tb.ufo\t" + escapedAs(kLongestRecordName) + "\t", true},
        LineCase{"EscapedNameTooLong", "units/B.FBI\tb.ufo\t" + escapedAs(kLongestRecordName + 1) + "\t",
                 false},
        LineCase{"MostReplacedArchives",
                 "units/B.FBI\tb.ufo\tunits\\B.FBI\t" + replacedNames(kMostReplacedArchives), true},
        LineCase{"TooManyReplacedArchives",
                 "units/B.FBI\tb.ufo\tunits\\B.FBI\t" + replacedNames(kMostReplacedArchives + 1), false},
        LineCase{"ALineOfSeparators", "units/B.FBI\tb.ufo\tunits\\B.FBI\t" + std::string(1 << 20, ';'),
                 false},
        LineCase{"OverlongLine", "units/B.FBI\tb.ufo\tunits\\B.FBI\t" + std::string(kLongestRecordLine, 'a'),
                 false}),
    test::CaseName());

TEST(UnitSourcesText, TheRecorderKeepsTheLatestReplacedArchivesAndRecordsNoNameItCannotReadBack) {
    TempFolder app;
    app.write("units/A.FBI", "a");
    app.write("units/LONG.FBI", "long");
    const core::AppFolder folder(app.path());
    UnitSourcesRecorder recorder(folder);
    // Two archives taking turns over one file, far more often than a line keeps.
    for (std::size_t i = 0; i < kMostReplacedArchives + 10; ++i) {
        // Even turns write from a.hpi and odd turns from b.ufo, so each write replaces the other
        // archive's copy.
        recorder.written(i % 2 == 0 ? "a.hpi" : "b.ufo", "units\\A.FBI", app.path() / "units" / "A.FBI");
    }
    const std::string longEntry = "units\\" + std::string(kLongestRecordName, 'L') + ".FBI";
    recorder.written("a.hpi", "units\\LONG.FBI", app.path() / "units" / "LONG.FBI");
    // The entry name here is longer than kLongestRecordName once "units\\" and ".FBI" are added,
    // so this write could not be read back from a record line.
    recorder.written("b.ufo", longEntry, app.path() / "units" / "LONG.FBI");
    ASSERT_TRUE(recorder.archiveDone());
    // The record is read back from the folder only after archiveDone reports success.
    const UnitSources read = readUnitSources(folder);
    ASSERT_EQ(read.files.size(), 1U);  // LONG.FBI is unknown rather than named after a.hpi
    const UnitSource* a = read.find("units/A.FBI");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->archive, "b.ufo");
    // Only the latest kMostReplacedArchives earlier archives are kept. The one just before the
    // current archive comes last, and the oldest turns are gone.
    ASSERT_EQ(a->replaced.size(), kMostReplacedArchives);
    EXPECT_EQ(a->replaced.back(), "a.hpi");
    EXPECT_EQ(a->replaced.front(), "b.ufo");  // the ten oldest gave way
}

// The record read holds only lines of files in the unit cache: however many lines a
// hand-edited record has for other files, they cost no memory.
TEST(UnitSourcesText, OnlyTheFilesOfTheUnitCacheAreRead) {
    TempFolder app;
    app.write("units/A.FBI", "a");
    app.write("Unitpics/A.PCX", "p");
    app.write("units/deeper/B.FBI", "b");
    // The file is built by hand: 20000 lines for files that do not exist, then a handful of real
    // and missing ones.
    std::string text = kComments;
    for (int i = 0; i < 20'000; ++i)
        text += "units/GONE" + std::to_string(i) + ".FBI\ta.hpi\tx\t\n";
    text +=
        "units/A.FBI\ta.hpi\tunits\\A.FBI\t\n"
        "Unitpics/A.PCX\ta.hpi\tunitpics\\A.PCX\t\n"
        "unitpics/A.PCX\ta.hpi\tunitpics\\A.PCX\t\n"  // not the folder's spelling on disk
        "units/deeper/B.FBI\ta.hpi\tunits\\deeper\\B.FBI\t\n"
        "units/deeper/GONE.FBI\ta.hpi\tx\t\n";
    app.write("UnitSources.txt", text);
    const UnitSources read = readUnitSources(core::AppFolder(app.path()));
    std::vector<std::string> files;
    for (const auto& [file, source] : read.files)
        files.push_back(file);
    // Each of the 20000 GONE lines and the missing deeper file are absent. "Unitpics" sorts before
    // "units" because 'U' comes before 'u' in byte order.
    EXPECT_EQ(files, (std::vector<std::string>{"Unitpics/A.PCX", "units/A.FBI", "units/deeper/B.FBI"}));
}

TEST(UnitSourcesText, ALastRunLineThatDoesNotReadIsNoSummary) {
    // A summary needs all four counts as numbers, in the written order. Two cases are also
    // refused: the optional counts in reverse order ("loose files" before "taken back"), and an
    // unknown label such as "loose".
    for (const char* line :
         {"# last run: archives 3, unit files 4, pictures 2",
          "# last run: archives x, unit files 4, pictures 2, replaced 1",
          "# last run: pictures 2, archives 3, unit files 4, replaced 1",
          "# last run: archives 3, unit files 4, pictures 2, replaced 1, loose files 1, taken back 1",
          "# last run: archives 3, unit files 4, pictures 2, replaced 1, loose 1"}) {
        EXPECT_FALSE(parseUnitSources(std::string(line) + "\n").lastRun) << line;
    }
}

TEST(UnitSourcesText, AMissingOrUnreadableRecordIsEmpty) {
    TempFolder app;
    EXPECT_TRUE(readUnitSources(core::AppFolder(app.path())).files.empty());
    // The record path is made a folder by writing a file inside it, so the read fails rather than
    // finding nothing.
    app.write("UnitSources.txt/inside", "a folder where the record should be");
    const UnitSources read = readUnitSources(core::AppFolder(app.path()));
    EXPECT_TRUE(read.files.empty());
    EXPECT_FALSE(read.lastRun);
}

TEST(UnitSourcesText, SaysWhatARunDidAndWhereAFileCameFrom) {
    // Each noun takes the singular only for a count of 1. The replaced clause is left out when the
    // count is 0.
    EXPECT_EQ(
        runSummaryText({3, 4, 2, 2}),
        "Last extraction: 4 unit files and 2 pictures from 3 archives; 2 files replaced by a later archive");
    EXPECT_EQ(
        runSummaryText({1, 1, 1, 1}),
        "Last extraction: 1 unit file and 1 picture from 1 archive; 1 file replaced by a later archive");
    EXPECT_EQ(runSummaryText({}), "Last extraction: 0 unit files and 0 pictures from 0 archives");
    EXPECT_EQ(unitSourceText({"units/A.FBI", "a.hpi", "units\\A.FBI", {}}), "From a.hpi");
    // The replaced archives are listed oldest first, and the current archive closes the chain.
    EXPECT_EQ(unitSourceText({"units/A.FBI", "rev31.gp3", "units\\A.FBI", {"totala1.hpi", "x.ufo"}}),
              "From totala1.hpi, replaced by x.ufo, replaced by rev31.gp3");
    // Records of earlier versions name an archive again when it wrote the file a second time.
    EXPECT_EQ(unitSourceText({"units/A.FBI", "a.hpi", "units\\A.FBI", {"a.hpi", "a.hpi"}}), "From a.hpi");
    // Only repeats that sit side by side merge, so a.hpi shows again after the two b.ufo entries
    // collapse into one.
    EXPECT_EQ(unitSourceText({"units/A.FBI", "a.hpi", "units\\A.FBI", {"a.hpi", "b.ufo", "b.ufo"}}),
              "From a.hpi, replaced by b.ufo, replaced by a.hpi");
}

TEST(UnitSourcesText, LooseFilesAndFilesTakenBackAreCountedWhenThereAreAny) {
    // takenBack and looseFiles are the counts beyond the four positional fields. Designated
    // initializers keep them distinct.
    const RunSummary both{
        .archives = 1, .unitFiles = 4, .pictures = 1, .replaced = 2, .takenBack = 1, .looseFiles = 2};
    const std::string text = unitSourcesText({{}, both});
    EXPECT_NE(
        text.find(
            "# last run: archives 1, unit files 4, pictures 1, replaced 2, taken back 1, loose files 2\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(parseUnitSources(text).lastRun, both);
    const RunSummary loose{
        .archives = 0, .unitFiles = 1, .pictures = 0, .replaced = 0, .takenBack = 0, .looseFiles = 1};
    EXPECT_EQ(
        parseUnitSources("# last run: archives 0, unit files 1, pictures 0, replaced 0, loose files 1\n")
            .lastRun,
        loose);
    // Files taken back are described as replaced by an earlier archive. Loose files are added to
    // the source list.
    EXPECT_EQ(
        runSummaryText(both),
        "Last extraction: 4 unit files and 1 picture from 1 archive and 2 loose files; 2 files replaced by a "
        "later archive, 1 file replaced by an earlier archive");
    // With no archives the summary names only the loose files. A zero replaced count adds no
    // clause.
    EXPECT_EQ(runSummaryText(loose), "Last extraction: 1 unit file and 0 pictures from 1 loose file");
    EXPECT_EQ(runSummaryText({.archives = 1, .unitFiles = 2, .pictures = 0, .replaced = 0, .takenBack = 2}),
              "Last extraction: 2 unit files and 0 pictures from 1 archive; 2 files replaced by an earlier "
              "archive");
    // The archive name "loose file" is shown with an article, and the entry's spelling plays no
    // part in the text.
    EXPECT_EQ(unitSourceText({"units/A.FBI", "loose file", "Units\\a.fbi", {}}), "From a loose file");
    EXPECT_EQ(unitSourceText({"units/A.FBI", "totala1.hpi", "units\\A.FBI", {"rev31.gp3", "loose file"}}),
              "From rev31.gp3, replaced by a loose file, replaced by totala1.hpi");
}

struct OrderCase {
    const char* name;
    std::string earlier;
    std::string later;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class SourceOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SourceOrder, FollowsTheGame) {
    // The order must be strict: the reverse is false, and a name is never earlier than itself.
    EXPECT_TRUE(isEarlierSource(GetParam().earlier, GetParam().later));
    EXPECT_FALSE(isEarlierSource(GetParam().later, GetParam().earlier));
    EXPECT_FALSE(isEarlierSource(GetParam().earlier, GetParam().earlier));
}

INSTANTIATE_TEST_SUITE_P(Names, SourceOrder,
                         testing::Values(OrderCase{"GameBeforeCoreContingency", "totala1.hpi", "CCDATA.CCX"},
                                         OrderCase{"CoreContingencyBeforeOthers", "ccdata.ccx", "a.ufo"},
                                         OrderCase{"OthersByName", "A.ufo", "b.hpi"},
                                         OrderCase{"OthersBeforeThePatch", "zz.ufo", "rev31.gp3"},
                                         OrderCase{"GameBeforeThePatch", "TOTALA1.HPI", "Rev31.gp3"},
                                         OrderCase{"PatchBeforeLooseFiles", "rev31.gp3", "loose file"}),
                         test::CaseName());

}  // namespace
}  // namespace velmora::extract
