/*
 * Tests frmHPI, a form that opens an HPI archive, lists its entries and copies chosen entries into
 * an application folder. Each test uses archives that HpiWriter builds in a temporary games
 * folder. Helper ties the pieces together: two temporary folders, a RecordingPrompts that captures
 * every message, and the form itself, wired to a yield callback that counts waits and can run a
 * test's own action partway through a run. The tests follow the usual order of OpenHPI, then
 * ExtractAIINfo or HPIList_DblClick, then CloseHPIFile. They check the list rows, handle(),
 * Caption, Check1, the progress bar, the files written and the messages recorded. A separate
 * parameterised suite checks passesExtractionFilter on bare paths.
 */
#include "extract/frmHPI.h"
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
    // The title is stored before the text, so a message shown without a title is recorded as
    // "|text", which is the form the tests below compare against.
    void message(std::string_view text, std::string_view title) override {
        messages.push_back(std::string(title) + "|" + std::string(text));
    }
    // Every question is answered No, so any confirmation the form asks for is declined.
    Answer question(std::string_view, std::string_view) override { return Answer::No; }
    // Every input request gets an empty string back.
    std::string input(std::string_view, std::string_view, std::string_view) override { return {}; }

    // Holds the messages in the order they arrived; tests compare the whole vector, so one extra
    // message fails them.
    std::vector<std::string> messages;
};

// Every regular file below `folder`, as relative paths with "/".
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    // Directories are walked but not listed, so an empty folder left behind by the form does not
    // show up in the result.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) files.push_back(fs::relative(item.path(), folder).generic_string());
    }
    // Sorted because the directory iterator promises no order, and the tests compare against
    // fixed, sorted vectors.
    std::sort(files.begin(), files.end());
    return files;
}

// Members are initialised in declaration order, so the folders, the prompts and the yield fields
// already exist when form is built from app.path(), prompts and the lambda.
struct Helper {
    TempFolder games;
    TempFolder app;
    RecordingPrompts prompts;
    int yields = 0;
    std::function<void()> onYield;
    // Each wait bumps yields and then runs onYield if a test has set one, so a test can act, for
    // example close the archive, in the middle of a run.
    frmHPI form{core::AppFolder(app.path()), prompts, [this] {
                    ++yields;
                    if (onYield) onYield();
                }};

    // Writes the built archive into the games folder and returns its full path as a string, which
    // is what OpenHPI takes; key is passed straight to build.
    std::string archive(const std::string& name, const HpiWriter& writer, std::uint32_t key = 0) {
        return games.write(name, writer.build(key)).string();
    }
};

// name is used only by PrintTo for the case name; path uses backslashes, as entry names in an
// archive do.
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

// The cases show that matching ignores case; ".fbi" passes in any folder; ".pcx" is refused when
// the path starts with "bit" or with "palettes\", but "palettesx.pcx" passes without the
// separator; ".fbi" alone passes; "fbi" without its dot, ".fb", ".bak" and the empty path are
// refused.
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

TEST(frmHPI, OpenFillsTheListAndCloseEmptiesIt) {
    Helper h;
    const auto path = h.archive("Game.ufo", HpiWriter().addFile("units\\A.FBI", "a").addFile("B.TXT", "b"));
    h.form.OpenHPI(path);
    EXPECT_NE(h.form.handle(), 0);
    EXPECT_EQ(h.form.Caption, path);
    EXPECT_EQ(h.form.Check1, 0);
    // Opening waits exactly once.
    EXPECT_EQ(h.yields, 1);
    // Three rows: the folder "units" comes before its file, and rows carry the full backslash
    // path.
    ASSERT_EQ(h.form.HPIList.ListCount(), 3);
    EXPECT_EQ(h.form.HPIList.items[0].text, "units");
    // itemData is nonzero on the folder row and zero on file rows.
    EXPECT_NE(h.form.HPIList.items[0].itemData, 0);
    EXPECT_EQ(h.form.HPIList.items[1].text, "units\\A.FBI");
    EXPECT_EQ(h.form.HPIList.items[1].itemData, 0);
    EXPECT_EQ(h.form.HPIList.items[2].text, "B.TXT");
    EXPECT_TRUE(h.prompts.messages.empty());

    // Puts a row into DirList so the test can see that closing empties it as well.
    h.form.DirList.items.push_back({"something", 0, 0});
    h.form.CloseHPIFile();
    EXPECT_EQ(h.form.handle(), 0);
    EXPECT_EQ(h.form.HPIList.ListCount(), 0);
    EXPECT_EQ(h.form.DirList.ListCount(), 0);
    // A close with an archive open puts the caption back to "HPI Demo".
    EXPECT_EQ(h.form.Caption, "HPI Demo");

    // Closing again changes nothing, not even a caption set meanwhile.
    h.form.Caption = "kept";
    h.form.CloseHPIFile();
    EXPECT_EQ(h.form.Caption, "kept");
}

TEST(frmHPI, FailedOpenShowsTheMessageAndSetsTheFlag) {
    Helper h;
    // This file is never written into the games folder, so the open must fail.
    const std::string missing = (h.games.path() / "totala1.hpi").string();
    h.form.OpenHPI(missing);
    EXPECT_EQ(h.form.handle(), 0);
    EXPECT_EQ(h.form.Check1, 1);
    // One message, with title "Error" and the full path in its text.
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{"Error|Error opening " + missing});
    EXPECT_EQ(h.form.HPIList.ListCount(), 0);
    h.form.ExtractAIINfo();  // finds nothing
    h.form.CloseHPIFile();   // does nothing
    EXPECT_EQ(h.form.Caption, "HPI Demo");
    // Neither the extraction nor the close wrote anything into the application folder.
    EXPECT_TRUE(filesBelow(h.app.path()).empty());

    // A later successful open clears the flag again.
    h.form.OpenHPI(h.archive("ok.hpi", HpiWriter().addFile("units\\A.FBI", "a")));
    EXPECT_EQ(h.form.Check1, 0);
}

TEST(frmHPI, ExtractAIINfoCopiesUnitFilesAndPicturesOnly) {
    Helper h;
    HpiWriter writer;
    // The files use the Lz77, Zlib and Stored methods between them, so each way of reading data is
    // used; the directory "weird.fbi" passes the filter by name alone.
    writer.addFile("units\\ARMCOM.FBI", "armcom", HpiMethod::Lz77)
        .addFile("units\\ARMCOM.tdf", "no")
        .addFile("unitpics\\ARMCOM.PCX", "picture", HpiMethod::Zlib)
        .addFile("bitmaps\\x.pcx", "no")
        .addFile("palettes\\PALETTE.pcx", "no")
        .addFile("extra\\x.pcx", "extra", HpiMethod::Stored)
        .addFile("units\\ARMCOM.fbi.bak", "no")
        .addDirectory("weird.fbi");
    // The archive is built with a nonzero key instead of the default 0.
    h.form.OpenHPI(h.archive("totala1.hpi", writer, 0x7D));
    const int entries = h.form.HPIList.ListCount();
    // Resets the count so that the wait during opening is not counted.
    h.yields = 0;
    h.form.ExtractAIINfo();

    // bitmaps\x.pcx is refused because it starts with "bit"; the palettes file, the .tdf file and
    // the .bak file are refused too. Backslashes in entry names become folders.
    EXPECT_EQ(filesBelow(h.app.path()),
              (std::vector<std::string>{"extra/x.pcx", "unitpics/ARMCOM.PCX", "units/ARMCOM.FBI"}));
    EXPECT_EQ(readBytes(h.app.path() / "units" / "ARMCOM.FBI"), "armcom");
    EXPECT_EQ(readBytes(h.app.path() / "unitpics" / "ARMCOM.PCX"), "picture");
    // The folder whose name passes the filter gets the message, with no title of its own.
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{"|That's a directory, not a file"});
    // entries counts folder rows as well, so the form waits for directories too.
    EXPECT_EQ(h.yields, entries);  // once per entry
    EXPECT_EQ(h.form.ProgressBar1.Min, 0);
    // After the run the bar spans 0 to entries - 1, and its value is back at 0.
    EXPECT_EQ(h.form.ProgressBar1.Max, entries - 1);
    EXPECT_EQ(h.form.ProgressBar1.Value, 0);
}

TEST(frmHPI, DestinationsAreFoundWithoutRegardToCaseAndReplaced) {
    Helper h;
    // The existing folder "Units" has a capital letter; the archive's "units\" and "UNITS\"
    // entries must both land in it, not in a new folder.
    h.app.write("Units/OLD.FBI", "old");
    // "units2" only starts with "units"; it must not be taken for the units folder, and its file
    // must stay empty.
    h.app.write("units2/ARMCOM.FBI", "");  // unrelated folder
    h.app.write("Units/corcom.fbi", "stale");
    h.form.OpenHPI(h.archive("a.ufo", HpiWriter()
                                          .addFile("units\\ARMCOM.FBI", "one")
                                          .addFile("UNITS\\CORCOM.FBI", "two")
                                          .addFile("UnitPics\\A.PCX", "p1")
                                          .addFile("unitpics\\b.pcx", "p2")));
    h.form.ExtractAIINfo();
    // There was no picture folder before, so "UnitPics" takes the spelling of the first entry, and
    // unitpics\b.pcx joins it.
    EXPECT_EQ(filesBelow(h.app.path()),
              (std::vector<std::string>{"UnitPics/A.PCX", "UnitPics/b.pcx", "Units/ARMCOM.FBI",
                                        "Units/OLD.FBI", "Units/corcom.fbi", "units2/ARMCOM.FBI"}));
    // The existing file keeps its lower-case name and only its content changes.
    EXPECT_EQ(readBytes(h.app.path() / "Units" / "corcom.fbi"), "two");  // replaced in place
}

TEST(frmHPI, UnsafeAndDamagedEntriesAreSkippedAlone) {
    Helper h;
    // buildImage returns the raw bytes together with where each entry lies, so the test can damage
    // one entry before writing the file.
    test::HpiImage image = HpiWriter()
                               .addFile("..\\evil.fbi", "outside")
                               .addFile("units\\..\\..\\evil2.fbi", "outside")
                               .addFile("C:\\evil3.fbi", "outside")
                               .addFile("units\\BROKEN.FBI", "damaged", HpiMethod::Zlib)
                               .addFile("units\\GOOD.FBI", "good", HpiMethod::Lz77)
                               .buildImage();
    // XOR-ing a byte 20 bytes into BROKEN.FBI's first chunk spoils its data; GOOD.FBI's bytes stay
    // as they were.
    image.bytes[image.entry("units\\BROKEN.FBI").chunkOffsets.front() + 20] ^= 0x55;
    // Writes the altered bytes directly, since archive() would build a fresh image.
    h.form.OpenHPI(h.games.write("bad.ufo", image.bytes).string());
    ASSERT_NE(h.form.handle(), 0);
    h.form.ExtractAIINfo();
    // Entries that climb out with "..", or that start with a drive letter, produce nothing; the
    // damaged entry produces nothing either, not even a partial file.
    EXPECT_EQ(filesBelow(h.app.path()), std::vector<std::string>{"units/GOOD.FBI"});
    // Nothing appeared beside the archive in the games folder.
    EXPECT_EQ(filesBelow(h.games.path()), std::vector<std::string>{"bad.ufo"});
    // All skipped entries are dropped without any message.
    EXPECT_TRUE(h.prompts.messages.empty());
}

TEST(frmHPI, DoubleClickExtractsTheSelectedItem) {
    Helper h;
    h.form.OpenHPI(h.archive("a.hpi", HpiWriter().addFile("docs\\readme.txt", "read me")));
    // Double-clicking before any ListIndex is set writes nothing.
    h.form.HPIList_DblClick();  // nothing selected
    EXPECT_TRUE(filesBelow(h.app.path()).empty());
    // Row 0 is the folder "docs", so the file is row 1.
    h.form.HPIList.ListIndex = 1;
    h.form.HPIList_DblClick();  // any file, filter or not
    EXPECT_EQ(readBytes(h.app.path() / "docs" / "readme.txt"), "read me");
    h.form.HPIList.ListIndex = 0;
    // Double-clicking a folder row gives the untitled message and extracts nothing.
    h.form.HPIList_DblClick();
    EXPECT_EQ(h.prompts.messages, std::vector<std::string>{"|That's a directory, not a file"});
}

TEST(frmHPI, EmptyArchiveCopiesNothingQuietly) {
    Helper h;
    h.form.OpenHPI(h.archive("empty.hpi", HpiWriter()));
    // An archive with no entries still opens.
    EXPECT_NE(h.form.handle(), 0);
    h.form.ExtractAIINfo();
    // With no entries Max stays 0 rather than entries - 1.
    EXPECT_EQ(h.form.ProgressBar1.Max, 0);
    h.form.CloseHPIFile();
    EXPECT_TRUE(filesBelow(h.app.path()).empty());
    EXPECT_TRUE(h.prompts.messages.empty());
    EXPECT_EQ(h.form.Caption, "HPI Demo");
}

TEST(frmHPI, ClosingDuringAWaitEndsTheRunCleanly) {
    Helper h;
    h.form.OpenHPI(h.archive(
        "a.hpi",
        HpiWriter().addFile("units\\A.FBI", "a").addFile("units\\B.FBI", "b").addFile("units\\C.FBI", "c")));
    // The third wait of the run (before units\B.FBI) runs a click that closes the archive.
    h.yields = 0;
    // yields was reset just above, so the count starts with this run.
    h.onYield = [&h] {
        if (h.yields == 3) h.form.CloseHPIFile();
    };
    h.form.ExtractAIINfo();
    // Only A.FBI was written: once the archive is closed, the run stops before B and C.
    EXPECT_EQ(filesBelow(h.app.path()), std::vector<std::string>{"units/A.FBI"});
    // The run does not open the archive again after the close.
    EXPECT_EQ(h.form.handle(), 0);
}

}  // namespace
}  // namespace velmora::extract
