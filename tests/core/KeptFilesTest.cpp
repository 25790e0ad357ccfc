// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/KeptFiles.h"

#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

// The application folder reached through a second mount: the names along the path are not the
// application folder's, no link leads there, and yet the kept files are the same files. Only
// their folders' identity (device and index) tells.
TEST(KeptFiles, ASecondMountOfTheApplicationFolderReachesTheSameKeptFiles) {
    TempFolder temp;
    const fs::path root = temp.path() / "app";
    temp.write("app/UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
    temp.write("app/units/ARMBASALT.fbi", "unit");
    temp.write("app/unitpics/ARMBASALT.pcx", "picture");
    temp.write("app/other.txt", "mine");
    const fs::path mount = temp.path() / "mnt";
    fs::create_directories(mount);
    const AppFolder app(root);

    // withSecondMount runs the check with root mounted again at mount and reports whether it ran.
    // The lambda returns an empty string when everything holds and a description otherwise, which
    // then fails the EXPECT_EQ below.
    const auto run = test::withSecondMount(root, mount, [&]() -> std::string {
        if (test::readBytes(mount / "units" / "ARMBASALT.fbi") != "unit")
            return "the mount does not show the folder";
        // If both paths reached the same names, the mount would be an ordinary path and would
        // prove nothing about folder identity.
        if (reachedNames(mount) == reachedNames(root)) return "the mount is no second path";
        // Names are matched ignoring case (UNITS, unitinfo.tmp), and files need not exist yet. The
        // units folder itself counts as a unit file place, while the mount root and a UnitInfo.dat
        // inside another folder are not kept files.
        const std::vector<std::pair<fs::path, std::optional<KeptFile>>> cases = {
            {mount / "units" / "ARMBASALT.fbi", KeptFile::UnitFile},
            {mount / "UNITS" / "NEW.FBI", KeptFile::UnitFile},
            {mount / "units", KeptFile::UnitFile},
            {mount / "unitpics" / "ARMBASALT.pcx", KeptFile::UnitPicture},
            {mount / "unitpics" / "sub" / "new.pcx", KeptFile::UnitPicture},
            {mount / "UnitInfo.dat", KeptFile::ProfileStore},
            {mount / "unitinfo.tmp", KeptFile::ProfileStaging},
            {mount / "Fubar.dat", KeptFile::Overrides},
            {mount / "other.txt", std::nullopt},
            {mount / "out" / "UnitInfo.dat", std::nullopt},
            {mount, std::nullopt},
        };
        std::string wrong;
        for (const auto& [path, kept] : cases) {
            if (keptFileAt(app, path) != kept) wrong += path.string() + " is taken wrongly\n";
        }
        // A new name under the mount must reach the folder, while a sibling folder of the mount
        // must not.
        if (reachesAppFolder(app, mount / "other") != true) wrong += "the mount does not reach the folder\n";
        if (reachesAppFolder(app, temp.path() / "elsewhere") != false) wrong += "another folder reaches it\n";
        return wrong;
    });
    // When the system allows no second mount, the test is skipped with the reason given.
    if (!run.ran) GTEST_SKIP() << "no second mount can be made here: " << run.why;
    EXPECT_EQ(run.result, "");
}

}  // namespace
}  // namespace velmora::core
