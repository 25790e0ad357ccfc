// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveHandles.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::HpiMethod;
using test::HpiWriter;
using test::readBytes;
using test::TempFolder;

// Defaulted == lets whole vectors of listed entries be compared in a single EXPECT_EQ.
struct Listed {
    std::string path;
    std::int32_t kind;
    bool operator==(const Listed&) const = default;
};

// Walks the archive the way its callers do: position 0 first, then each call's result.
std::vector<Listed> listAll(std::int32_t handle) {
    std::vector<Listed> listed;
    std::int32_t position = 0;
    for (;;) {
        std::array<char, kEntryNameBuffer> name{};
        // Prefilling with blanks means a call that leaves out the NUL is caught by the check
        // below.
        name.fill(' ');
        std::int32_t kind = -1;
        std::int32_t size = -1;
        const std::int32_t next = nextArchiveEntry(handle, position, name, kind, size);
        // A return of 0 ends the walk; any other value is the position to pass to the next call.
        if (next == 0) break;
        EXPECT_NE(std::find(name.begin(), name.end(), '\0'), name.end()) << "no NUL";
        listed.push_back({name.data(), kind});
        position = next;
    }
    return listed;
}

TEST(ArchiveHandles, OpenListAndCloseFollowTheHandleContract) {
    TempFolder temp;
    const auto path = temp.write("Game.ufo", HpiWriter()
                                                 .addFile("units\\ARMCOM.FBI", "[UNITINFO]", HpiMethod::Lz77)
                                                 .addFile("unitpics\\ARMCOM.PCX", "pcx")
                                                 .addFile("readme.txt", "hi", HpiMethod::Stored)
                                                 .build(0x7D));
    // Opening the same file twice gives two distinct non-zero handles, each with its own state,
    // which the close below shows.
    const std::int32_t first = openArchive(path.string());
    const std::int32_t second = openArchive(path.string());
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);

    // Every entry once, a folder before its contents, kind non-zero for folders only.
    const std::vector<Listed> expected = {{"units", 1},
                                          {"units\\ARMCOM.FBI", 0},
                                          {"unitpics", 1},
                                          {"unitpics\\ARMCOM.PCX", 0},
                                          {"readme.txt", 0}};
    EXPECT_EQ(listAll(first), expected);

    // Close returns 1 for an open handle and 0 once it is gone; after that, listAll stops at its
    // first call.
    EXPECT_EQ(closeArchive(first), 1);
    EXPECT_TRUE(listAll(first).empty());  // the handle is gone
    EXPECT_EQ(closeArchive(first), 0);
    EXPECT_EQ(listAll(second), expected);  // the other archive is untouched
    EXPECT_EQ(closeArchive(second), 1);
}

TEST(ArchiveHandles, OpenGivesZeroForWhatCannotBeOpened) {
    TempFolder temp;
    EXPECT_EQ(openArchive((temp.path() / "missing.hpi").string()), 0);
    EXPECT_EQ(openArchive(temp.write("junk.hpi", "not an archive at all").string()), 0);
    EXPECT_EQ(openArchive(temp.path().string()), 0);  // a folder
    // Runs only where a named pipe can be created.
    if (test::makeNamedPipe(temp.path() / "pipe.hpi")) {
        EXPECT_EQ(openArchive((temp.path() / "pipe.hpi").string()), 0);  // refused, not waited on
    }
    std::string saved = HpiWriter().build();
    // Overwrites bytes 4 to 7 of a valid empty archive, so only that header field differs from one
    // that opens.
    saved.replace(4, 4, "BANK");
    EXPECT_EQ(openArchive(temp.write("save.hpi", saved).string()), 0);
}

TEST(ArchiveHandles, NameBufferHoldsAtMost255CharactersAndTheNul) {
    TempFolder temp;
    // 100 + 1 + 154 = 255 characters, the longest name that leaves room for the NUL.
    const std::string longest = std::string(100, 'd') + "\\" + std::string(154, 'f');  // 255 characters
    const auto path = temp.write("long.hpi", HpiWriter().addFile(longest, "x").build());
    const std::int32_t handle = openArchive(path.string());
    ASSERT_NE(handle, 0);
    // The span handed over covers kEntryNameBuffer bytes; the eight extra '#' bytes beyond it show
    // any write past its end.
    std::array<char, kEntryNameBuffer + 8> name{};
    name.fill('#');
    std::int32_t kind = 0;
    std::int32_t size = 0;
    // Position 1 skips the folder entry that position 0 would list, so the file comes back with 2
    // as the next position, and no entry follows it.
    ASSERT_EQ(nextArchiveEntry(handle, 1, std::span<char>(name.data(), kEntryNameBuffer), kind, size), 2);
    EXPECT_EQ(std::string(name.data()), longest);
    EXPECT_EQ(name[255], '\0');
    EXPECT_EQ(name[256], '#');  // nothing written past the buffer
    // "x" is one byte, so the size reported is that of the data after unpacking.
    EXPECT_EQ(size, 1);       // the unpacked size
    // Positions that no call returned deliver nothing.
    EXPECT_EQ(nextArchiveEntry(handle, 2, std::span<char>(name.data(), kEntryNameBuffer), kind, size), 0);
    EXPECT_EQ(nextArchiveEntry(handle, -1, std::span<char>(name.data(), kEntryNameBuffer), kind, size), 0);
    closeArchive(handle);
}

TEST(ArchiveHandles, ExtractEntryReplacesTheDestinationAndFindsEntriesWithoutRegardToCase) {
    TempFolder temp;
    const auto path = temp.write("a.hpi", HpiWriter()
                                              .addFile("Units\\ARMCOM.FBI", "from archive", HpiMethod::Zlib)
                                              .addDirectory("units\\folder.fbi")
                                              .build());
    const auto target = temp.write("out/ARMCOM.FBI", "old");
    const std::int32_t handle = openArchive(path.string());
    ASSERT_NE(handle, 0);
    // The lookup ignores case and accepts "/" as a separator, and the existing target is
    // overwritten.
    EXPECT_TRUE(extractEntry(handle, "units/armcom.fbi", target.string()));
    EXPECT_EQ(readBytes(target), "from archive");

    // Extraction fails for a missing entry, for a folder entry and for a destination folder that
    // does not exist, and no output file is created in those cases.
    EXPECT_FALSE(extractEntry(handle, "units\\none.fbi", (temp.path() / "x").string()));
    EXPECT_FALSE(extractEntry(handle, "units\\folder.fbi", (temp.path() / "y").string()));
    EXPECT_FALSE(extractEntry(handle, "Units\\ARMCOM.FBI", (temp.path() / "no/such/folder/z").string()));
    EXPECT_FALSE(fs::exists(temp.path() / "x"));
    EXPECT_FALSE(fs::exists(temp.path() / "y"));
    closeArchive(handle);
    EXPECT_FALSE(extractEntry(handle, "Units\\ARMCOM.FBI", target.string()));
}

TEST(ArchiveHandles, MakeParentFoldersCreatesFoldersUpToTheLastSeparator) {
    TempFolder temp;
    const std::string base = temp.path().string();
    // Folders are made up to the last separator, "\\" or "/", and the final part is never created;
    // it returns true when the folders already exist.
    EXPECT_TRUE(makeParentFolders(base + "\\units\\deeper\\ABC.FBI"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "units" / "deeper"));
    EXPECT_FALSE(fs::exists(temp.path() / "units" / "deeper" / "ABC.FBI"));
    EXPECT_TRUE(makeParentFolders(base + "/unitpics/"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "unitpics"));
    EXPECT_TRUE(makeParentFolders(base + "\\units\\deeper\\ABC.FBI"));  // already there

    temp.write("blocker", "a file where a folder should go");
    // A file standing where a folder is needed makes it return false.
    EXPECT_FALSE(makeParentFolders(base + "\\blocker\\x\\file"));
}

struct TrimCase {
    const char* name;
    std::string in;
    std::string out;
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
};

class TrimAtNulCases : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimAtNulCases, CutsAtTheFirstNulOrTrimsTrailingBlanks) {
    // Cuts at the first NUL and keeps any blanks before it; with no NUL, only trailing blanks are
    // removed and leading ones stay.
    EXPECT_EQ(textBeforeNul(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TrimAtNulCases,
    testing::Values(TrimCase{"NulAfterThePath", std::string("units\\A.FBI\0   ", 15), "units\\A.FBI"},
                    TrimCase{"BlanksBeforeTheNulKept", std::string("A.FBI  \0  ", 10), "A.FBI  "},
                    TrimCase{"FirstNulCounts", std::string("a\0b\0", 4), "a"},
                    TrimCase{"NoNulTrimsTrailingBlanks", "units\\A.FBI    ", "units\\A.FBI"},
                    TrimCase{"NoNulKeepsLeadingBlanks", "  A.FBI  ", "  A.FBI"},
                    TrimCase{"OnlyBlanks", "     ", ""}, TrimCase{"NulFirst", std::string("\0abc", 4), ""},
                    TrimCase{"Empty", "", ""}),
    test::CaseName());

}  // namespace
}  // namespace velmora::extract
