// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/EntryPath.h"

#include "extract/ArchiveUnpack.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::HpiWriter;
using test::TempFolder;

// One path as an archive entry would name it, and whether isSafeEntryPath accepts it.
struct PathCase {
    const char* name;
    std::string path;
    bool safe;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class EntryPathCheck : public testing::TestWithParam<PathCase> {};

TEST_P(EntryPathCheck, RefusesWhatCouldLeaveTheFolderOrReadAsAnotherName) {
    // The path is streamed on failure, since the case name alone does not show the odd character.
    EXPECT_EQ(isSafeEntryPath(GetParam().path), GetParam().safe) << GetParam().path;
}

// The cases show these rules. Both separators are accepted. A part is refused when it is empty (a
// leading, doubled or trailing separator), when it is made of dots only, when it is dots with a
// blank after them, or when it ends in a dot or a blank. A colon, as in "C:" or "A.FBI:x", is
// refused, as is a NUL. Dots or blanks at the start of a part or inside it are fine. The Nul case
// uses the string constructor with a length of 12, so the '\0' stays inside the string instead of
// ending it.
INSTANTIATE_TEST_SUITE_P(
    Paths, EntryPathCheck,
    testing::Values(PathCase{"UnitFile", "units\\ARMCOM.FBI", true},
                    PathCase{"ForwardSlashes", "units/A.FBI", true},
                    PathCase{"NameStartingWithDots", "units\\..A.FBI", true},
                    PathCase{"DotsInside", "units\\a..b\\A.FBI", true},
                    PathCase{"HiddenFolder", ".units\\A.FBI", true},
                    PathCase{"BlankInside", "my units\\A B.FBI", true},
                    PathCase{"BlankAtTheStart", " units\\A.FBI", true}, PathCase{"Empty", "", false},
                    PathCase{"Dot", ".", false}, PathCase{"DotDot", "..", false},
                    PathCase{"ParentFolder", "..\\A.FBI", false}, PathCase{"ThreeDots", "...\\A.FBI", false},
                    PathCase{"ManyDotsInside", "units\\....\\A.FBI", false},
                    PathCase{"DotDotBlank", "units\\.. \\A.FBI", false},
                    PathCase{"FolderEndingInADot", "units.\\A.FBI", false},
                    PathCase{"FolderEndingInABlank", "units \\A.FBI", false},
                    PathCase{"FileEndingInADot", "units\\A.FBI.", false},
                    PathCase{"FileEndingInBlanks", "units\\A.FBI  ", false},
                    PathCase{"LeadingSeparator", "\\units\\A.FBI", false},
                    PathCase{"DoubledSeparator", "units\\\\A.FBI", false},
                    PathCase{"TrailingSeparator", "units\\", false}, PathCase{"Drive", "C:\\A.FBI", false},
                    PathCase{"Stream", "units\\A.FBI:x", false},
                    PathCase{"Nul", std::string("units\\A\0.FBI", 12), false}),
    test::CaseName());

// Unpacked on any system, the names Windows would read as others are refused and write
// nothing: "units.\A.FBI" would land in units, "...\B.FBI" beside the folder.
TEST(EntryPathCheck, NamesWindowsReadsOtherwiseAreNeverWritten) {
    TempFolder temp;
    const fs::path out = temp.path() / "app" / "out";
    fs::create_directories(out);
    // Three entries that a name rule refuses, and one plain one.
    auto opened = HpiArchive::open(temp.write("odd.hpi", HpiWriter()
                                                             .addFile("units.\\A.FBI", "a")
                                                             .addFile("...\\B.FBI", "b")
                                                             .addFile("units\\C.FBI ", "c")
                                                             .addFile("units\\D.FBI", "d")
                                                             .build()));
    ASSERT_TRUE(opened) << opened.error().describe();
    // ArchiveUnpack takes the opened archive as a shared pointer to const.
    const auto archive = std::make_shared<const HpiArchive>(std::move(*opened));
    ArchiveUnpack unpack(archive, out, {});
    // Every entry is queued under its own archive path as the name to write.
    for (std::size_t i = 0; i < archive->entries().size(); ++i)
        unpack.add(i, archive->entries()[i].path);
    std::size_t refused = 0;
    // wait gives back each finished entry and ends the loop once it gives back nothing.
    while (auto done = unpack.wait()) {
        if (done->outcome == UnpackedEntry::Outcome::UnsafePath) ++refused;
    }
    EXPECT_EQ(refused, 5U);  // the folders "units." and "..." and the three files below or beside them
    // Only D.FBI is written. Nothing appears beside "out" either, which is where "...\\B.FBI"
    // would have landed.
    EXPECT_EQ(test::filesBelow(temp.path() / "app"),
              (std::map<std::string, std::string>{{"out/units/D.FBI", "d"}}));
}

}  // namespace
}  // namespace velmora::extract
