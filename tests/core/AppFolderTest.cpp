// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppFolder.h"
#include "core/FileList.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

// path() takes backslash-separated names below the folder and replaces each existing part with its
// real spelling, matched without regard to case. A trailing backslash keeps an empty last element.
TEST(AppFolder, FindsExistingFilesAndFoldersWithoutRegardToCase) {
    TempFolder temp;
    temp.write("UnitInfo.dat", "[Info]\r\n");
    temp.write("Units/ARMCOM.FBI", "x");
    const AppFolder app(temp.path());

    EXPECT_EQ(app.path("\\UnitInfo.dat"), temp.path() / "UnitInfo.dat");
    EXPECT_EQ(app.path("\\UnitInfo.Dat"), temp.path() / "UnitInfo.dat");
    EXPECT_EQ(app.path("\\units\\"), fs::path(temp.path() / "Units" / ""));
    EXPECT_EQ(app.path("\\units\\armcom.fbi"), temp.path() / "Units" / "ARMCOM.FBI");
    // What does not exist keeps the given spelling, below an existing folder too.
    EXPECT_EQ(app.path("\\units\\new.fbi"), temp.path() / "Units" / "new.fbi");
    EXPECT_EQ(app.path("\\fubar.dat"), temp.path() / "fubar.dat");
    EXPECT_EQ(app.path("\\unitpics\\A.pcx"), temp.path() / "unitpics" / "A.pcx");
}

// When two spellings both exist, the exact one wins. For a third spelling, a.FBI, only the folder
// is checked, since either file may match.
TEST(AppFolder, ExactSpellingWinsOverOtherCases) {
    if (platform::kNamesIgnoreCase) GTEST_SKIP() << "this file system holds one spelling of a name only";
    TempFolder temp;
    temp.write("units/a.fbi", "small");
    temp.write("units/A.FBI", "capital");
    const AppFolder app(temp.path());
    EXPECT_EQ(app.path("\\units\\A.FBI"), temp.path() / "units" / "A.FBI");
    EXPECT_EQ(app.path("\\units\\a.fbi"), temp.path() / "units" / "a.fbi");
    EXPECT_EQ(app.path("\\units\\a.FBI").parent_path(), temp.path() / "units");
}

// After a lookup has missed, the file added later is found with its real spelling once noteCreated
// reports it.
TEST(AppFolder, SeesFilesAddedAfterAnEarlierLookup) {
    TempFolder temp;
    temp.write("units/one.fbi", "");
    const AppFolder app(temp.path());
    EXPECT_EQ(app.path("\\units\\TWO.FBI"), temp.path() / "units" / "TWO.FBI");
    temp.write("units/two.fbi", "");
    noteCreated(temp.path() / "units" / "two.fbi");
    EXPECT_EQ(app.path("\\units\\TWO.FBI"), temp.path() / "units" / "two.fbi");
}

TEST(FileList, ListsFilesOnlySortedWithoutRegardToCase) {
    TempFolder temp;
    for (const char* name : {"b.fbi", "A.FBI", "c.txt", ".hidden", "B.pcx"}) temp.write(fs::path("units") / name, "");
    fs::create_directories(temp.path() / "units" / "folder");
    const FileList list(AppFolder(temp.path()).path("\\units\\"));
    // Only regular files are listed; the folder and the dot file are left out. Sorting ignores
    // case, so b.fbi comes before B.pcx by the letters after the b.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"A.FBI", "b.fbi", "B.pcx", "c.txt"}));
    EXPECT_EQ(list.path(), temp.path() / "units");
    EXPECT_EQ(list.filePath(0), temp.path() / "units" / "A.FBI");
}

TEST(FileList, MissingFolderListsNothing) {
    TempFolder temp;
    // A folder that does not exist gives an empty list, not an error.
    FileList list(temp.path() / "nowhere");
    EXPECT_EQ(list.count(), 0U);
}

}  // namespace
}  // namespace velmora::core
