// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveExtraction.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::HpiMethod;
using test::HpiWriter;
using test::readBytes;
using test::TempFolder;

// Answers nothing; records every message as "title|text".
class RecordingPrompts : public core::Prompts {
public:
    // Puts the title first and the text after a "|", so that each message is one string a test can
    // compare whole; messages are kept in the order they were shown.
    void message(std::string_view text, std::string_view title) override {
        messages.push_back(std::string(title) + "|" + std::string(text));
    }
    // Any question the extraction asks is answered No and any input is empty, so a run that needed
    // a yes would stop at that point.
    Answer question(std::string_view, std::string_view) override { return Answer::No; }
    std::string input(std::string_view, std::string_view, std::string_view) override { return {}; }

    std::vector<std::string> messages;
};

// Every regular file below `folder`, as relative paths with "/".
std::vector<std::string> filesBelow(const fs::path& folder) {
    // Only regular files are kept, so folders that extraction creates but leaves empty do not show
    // in the result.
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) files.push_back(fs::relative(item.path(), folder).generic_string());
    }
    // Sorting makes the result independent of the order in which the directory iterator happens to
    // walk the tree.
    std::sort(files.begin(), files.end());
    return files;
}

// Archives are written under games and extracted into app, which the extraction sees as its
// AppFolder. Members are initialised in declaration order, so extraction must stay below prompts
// and app, which its initialiser uses.
struct Helper {
    TempFolder games;
    TempFolder app;
    RecordingPrompts prompts;
    // Counts every call of the wait callback given to ArchiveExtraction; tests set it to 0 after
    // open to count only one run.
    int yields = 0;
    // Lets a test act in the middle of a run, as a click handled during a wait would.
    std::function<void()> onYield;
    ArchiveExtraction extraction{core::AppFolder(app.path()), prompts, [this] {
                    ++yields;
                    if (onYield) onYield();
                }};

    // Builds the archive with `key` passed to HpiWriter::build and returns its full path as a
    // string, the form open takes.
    std::string archive(const std::string& name, const HpiWriter& writer, std::uint32_t key = 0) {
        return games.write(name, writer.build(key)).string();
    }
};

struct FilterCase {
    const char* name;
    std::string path;
    bool passes;
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class ExtractionFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(ExtractionFilter, TakesUnitFilesAndMostPictures) {
    EXPECT_EQ(passesExtractionFilter(GetParam().path), GetParam().passes);
}

// The table shows the rule: a ".fbi" or ".pcx" ending in any case passes, but a path starting
// "bit" is refused even at the root ("bitter.pcx"), "palettes" is refused only with a separator
// after it, and "fbi" alone is too short to pass.
INSTANTIATE_TEST_SUITE_P(Paths, ExtractionFilter,
                         testing::Values(FilterCase{"UnitFile", "units\\ABC.FBI", true},
                                         FilterCase{"UnitFileCapitals", "UNITS\\abc.fbi", true},
                                         FilterCase{"UnitFileMixed", "units\\abc.Fbi", true},
                                         FilterCase{"UnitFileAnywhere", "bitmaps\\x.fbi", true},
                                         FilterCase{"UnitPicture", "unitpics\\ABC.PCX", true},
                                         FilterCase{"PictureElsewhere", "extra\\x.pcx", true},
                                         FilterCase{"BitFolder", "bitpics\\x.pcx", false},
                                         FilterCase{"BitFolderCapitals", "BITPICS\\x.pcx", false},
                                         FilterCase{"BitRootFile", "bitter.pcx", false},
                                         FilterCase{"Palettes", "palettes\\x.pcx", false},
                                         FilterCase{"PalettesCapitals", "PALETTES\\x.pcx", false},
                                         FilterCase{"PalettesWithoutSeparator", "palettesx.pcx", true},
                                         FilterCase{"Backup", "units\\ABC.fbi.bak", false},
                                         FilterCase{"ShortExtension", "units\\ABC.fb", false},
                                         FilterCase{"OtherFile", "units\\ABC.tdf", false},
                                         FilterCase{"JustTheExtension", ".fbi", true},
                                         FilterCase{"TooShort", "fbi", false},
                                         FilterCase{"Empty", "", false}),
                         test::CaseName());

TEST(ArchiveExtraction, OpenFillsTheListAndCloseEmptiesIt) {
    Helper h;
    const auto path = h.archive("Game.ufo", HpiWriter().addFile("units\\A.FBI", "a").addFile("B.TXT", "b"));
    h.extraction.open(path);
    EXPECT_NE(h.extraction.handle(), 0);
    EXPECT_EQ(h.extraction.caption, path);
    EXPECT_EQ(h.extraction.openError, 0);
    EXPECT_EQ(h.yields, 1);
    // Two files give three entries, because the folder "units" is listed on its own, before its
    // file and with a non-zero kind.
    ASSERT_EQ(h.extraction.entries.count(), 3);
    EXPECT_EQ(h.extraction.entries.items[0].path, "units");
    EXPECT_NE(h.extraction.entries.items[0].kind, 0);
    EXPECT_EQ(h.extraction.entries.items[1].path, "units\\A.FBI");
    EXPECT_EQ(h.extraction.entries.items[1].kind, 0);
    EXPECT_EQ(h.extraction.entries.items[2].path, "B.TXT");
    EXPECT_TRUE(h.prompts.messages.empty());

    // Closing clears the handle and the list and puts the caption back to "HPI Demo".
    h.extraction.close();
    EXPECT_EQ(h.extraction.handle(), 0);
    EXPECT_EQ(h.extraction.entries.count(), 0);
    EXPECT_EQ(h.extraction.caption, "HPI Demo");

    // Closing again changes nothing, not even a caption set meanwhile.
    h.extraction.caption = "kept";
    h.extraction.close();
    EXPECT_EQ(h.extraction.caption, "kept");
}

// A missing archive shows one message titled "Open Archive" and sets openError to 1; nothing is
// listed, so extracting and closing afterwards have nothing to act on.
TEST(ArchiveExtraction, FailedOpenShowsTheMessageAndSetsTheFlag) {
    Helper h;
    const std::string missing = (h.games.path() / "totala1.hpi").string();
    h.extraction.open(missing);
    EXPECT_EQ(h.extraction.handle(), 0);
    EXPECT_EQ(h.extraction.openError, 1);
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{"Open Archive|Error opening " + missing});
    EXPECT_EQ(h.extraction.entries.count(), 0);
    h.extraction.extractUnitFiles();  // finds nothing
    h.extraction.close();   // does nothing
    EXPECT_EQ(h.extraction.caption, "HPI Demo");
    EXPECT_TRUE(filesBelow(h.app.path()).empty());

    // A later successful open clears the flag again.
    h.extraction.open(h.archive("ok.hpi", HpiWriter().addFile("units\\A.FBI", "a")));
    EXPECT_EQ(h.extraction.openError, 0);
}

TEST(ArchiveExtraction, ExtractUnitFilesCopiesUnitFilesAndPicturesOnly) {
    Helper h;
    HpiWriter writer;
    // Each compression method is used once, so that every decoder is exercised along the way.
    writer.addFile("units\\ARMCOM.FBI", "armcom", HpiMethod::Lz77)
        .addFile("units\\ARMCOM.tdf", "no")
        .addFile("unitpics\\ARMCOM.PCX", "picture", HpiMethod::Zlib)
        .addFile("bitmaps\\x.pcx", "no")
        .addFile("palettes\\PALETTE.pcx", "no")
        .addFile("extra\\x.pcx", "extra", HpiMethod::Stored)
        .addFile("units\\ARMCOM.fbi.bak", "no")
        .addDirectory("weird.fbi");
    h.extraction.open(h.archive("totala1.hpi", writer, 0x7D));
    const int entries = h.extraction.entries.count();
    // Set to 0 after open, which itself waits once, so the count below covers only the extraction
    // run.
    h.yields = 0;
    h.extraction.extractUnitFiles();

    EXPECT_EQ(filesBelow(h.app.path()),
              (std::vector<std::string>{"extra/x.pcx", "unitpics/ARMCOM.PCX", "units/ARMCOM.FBI"}));
    EXPECT_EQ(readBytes(h.app.path() / "units" / "ARMCOM.FBI"), "armcom");
    EXPECT_EQ(readBytes(h.app.path() / "unitpics" / "ARMCOM.PCX"), "picture");
    // The folder whose name passes the filter gets the message, with no title of its own.
    EXPECT_EQ(h.prompts.messages,
              std::vector<std::string>{"Extract Unit Files|That's a directory, not a file"});
    // One wait per entry, folders included; the progress range runs from 0 to entries - 1, and the
    // value is back at 0 once the run ends.
    EXPECT_EQ(h.yields, entries);  // once per entry
    EXPECT_EQ(h.extraction.progress.minimum, 0);
    EXPECT_EQ(h.extraction.progress.maximum, entries - 1);
    EXPECT_EQ(h.extraction.progress.value, 0);
}

// Existing folders are matched ignoring case: "Units" takes both unit files, "UnitPics" takes its
// spelling from the first picture entry and then also holds b.pcx, and units2 is not touched. An
// existing file keeps its own spelling while its contents are replaced.
TEST(ArchiveExtraction, DestinationsAreFoundWithoutRegardToCaseAndReplaced) {
    Helper h;
    h.app.write("Units/OLD.FBI", "old");
    h.app.write("units2/ARMCOM.FBI", "");  // unrelated folder
    h.app.write("Units/corcom.fbi", "stale");
    h.extraction.open(h.archive("a.ufo", HpiWriter()
                                          .addFile("units\\ARMCOM.FBI", "one")
                                          .addFile("UNITS\\CORCOM.FBI", "two")
                                          .addFile("UnitPics\\A.PCX", "p1")
                                          .addFile("unitpics\\b.pcx", "p2")));
    h.extraction.extractUnitFiles();
    EXPECT_EQ(filesBelow(h.app.path()),
              (std::vector<std::string>{"UnitPics/A.PCX", "UnitPics/b.pcx", "Units/ARMCOM.FBI",
                                        "Units/OLD.FBI", "Units/corcom.fbi", "units2/ARMCOM.FBI"}));
    EXPECT_EQ(readBytes(h.app.path() / "Units" / "corcom.fbi"), "two");  // replaced in place
}

// Entries that would land outside the destination ("..", a drive) are skipped quietly, as is one
// whose data cannot be decoded; the good entry is still copied and nothing appears beside the
// archive.
TEST(ArchiveExtraction, UnsafeAndDamagedEntriesAreSkippedAlone) {
    Helper h;
    test::HpiImage image = HpiWriter()
                               .addFile("..\\evil.fbi", "outside")
                               .addFile("units\\..\\..\\evil2.fbi", "outside")
                               .addFile("C:\\evil3.fbi", "outside")
                               .addFile("units\\BROKEN.FBI", "damaged", HpiMethod::Zlib)
                               .addFile("units\\GOOD.FBI", "good", HpiMethod::Lz77)
                               .buildImage();
    // Flips a byte 20 past the start of BROKEN.FBI's first chunk, so that only that entry's data
    // fails to decode.
    image.bytes[image.entry("units\\BROKEN.FBI").chunkOffsets.front() + 20] ^= 0x55;
    h.extraction.open(h.games.write("bad.ufo", image.bytes).string());
    ASSERT_NE(h.extraction.handle(), 0);
    h.extraction.extractUnitFiles();
    EXPECT_EQ(filesBelow(h.app.path()), std::vector<std::string>{"units/GOOD.FBI"});
    EXPECT_EQ(filesBelow(h.games.path()), std::vector<std::string>{"bad.ufo"});
    EXPECT_TRUE(h.prompts.messages.empty());
}

TEST(ArchiveExtraction, DoubleClickExtractsTheSelectedItem) {
    Helper h;
    h.extraction.open(h.archive("a.hpi", HpiWriter().addFile("docs\\readme.txt", "read me")));
    // The selection starts out empty, so this copies nothing.
    h.extraction.extractSelected();  // nothing selected
    EXPECT_TRUE(filesBelow(h.app.path()).empty());
    // Entry 0 is the folder "docs" and entry 1 its file, so index 1 selects readme.txt.
    h.extraction.entries.selected = 1;
    h.extraction.extractSelected();  // any file, filter or not
    EXPECT_EQ(readBytes(h.app.path() / "docs" / "readme.txt"), "read me");
    h.extraction.entries.selected = 0;
    h.extraction.extractSelected();
    EXPECT_EQ(h.prompts.messages,
              std::vector<std::string>{"Extract Unit Files|That's a directory, not a file"});
}

TEST(ArchiveExtraction, EmptyArchiveCopiesNothingQuietly) {
    Helper h;
    h.extraction.open(h.archive("empty.hpi", HpiWriter()));
    EXPECT_NE(h.extraction.handle(), 0);
    h.extraction.extractUnitFiles();
    // With no entries the maximum stays at 0 rather than becoming entries - 1, which would be -1.
    EXPECT_EQ(h.extraction.progress.maximum, 0);
    h.extraction.close();
    EXPECT_TRUE(filesBelow(h.app.path()).empty());
    EXPECT_TRUE(h.prompts.messages.empty());
    EXPECT_EQ(h.extraction.caption, "HPI Demo");
}

TEST(ArchiveExtraction, ClosingDuringAWaitEndsTheRunCleanly) {
    Helper h;
    h.extraction.open(h.archive(
        "a.hpi",
        HpiWriter().addFile("units\\A.FBI", "a").addFile("units\\B.FBI", "b").addFile("units\\C.FBI", "c")));
    // The third wait of the run (before units\B.FBI) runs a click that closes the archive.
    h.yields = 0;
    h.onYield = [&h] {
        // The archive is closed from inside the callback, so the run has to check the handle after
        // each wait; only A.FBI is copied before the run stops.
        if (h.yields == 3) h.extraction.close();
    };
    h.extraction.extractUnitFiles();
    EXPECT_EQ(filesBelow(h.app.path()), std::vector<std::string>{"units/A.FBI"});
    EXPECT_EQ(h.extraction.handle(), 0);
}

}  // namespace
}  // namespace velmora::extract
