// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "platform/Process.h"
#include "support/CliRun.h"
#include "support/HpiWriter.h"
#include "support/Sha256.h"
#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using test::HpiMethod;
using test::HpiWriter;
using test::readBytes;
using test::TempFolder;

using test::CliRun;

// Runs the command line with args in folder and gives its exit code and what it printed to out and
// err.
CliRun cli(const fs::path& folder, std::vector<std::string> args) {
    return test::runCliCapturing(folder, args);
}

// Counts newline characters, so each message the tests count must be one line ending in a newline.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CliArchive, ListPrintsPathKindAndSize) {
    TempFolder temp;
    const auto archive =
        temp.write("a.ufo", HpiWriter()
                                .addFile("units\\ARMCOM.FBI", std::string(70000, 'u'), HpiMethod::Lz77)
                                .addDirectory("empty")
                                .addFile("readme.txt", "hi", HpiMethod::Stored)
                                .build(0x7D));
    const auto run = cli(temp.path(), {"archive", "list", archive.string()});
    EXPECT_EQ(run.code, 0);
    // The folder units, which the archive holds for the file in it, is listed before that file; a
    // file's size is its unpacked size, 70000 though packed with Lz77, and a folder shows 0.
    EXPECT_EQ(run.out, "units\td\t0\nunits\\ARMCOM.FBI\tf\t70000\nempty\td\t0\nreadme.txt\tf\t2\n");
    EXPECT_EQ(run.err, "");
}

TEST(CliArchive, DamagedOrMissingArchiveGivesOneLineAndExitOne) {
    TempFolder temp;
    std::string bytes = HpiWriter().addFile("a.txt", "a").build();
    bytes[0x14] = 100;  // the root's entry count
    // Both a damaged archive and one that does not exist, each with both commands; unpack also
    // needs a destination, which is added.
    for (const auto& path : {temp.write("bad.hpi", bytes), temp.path() / "missing.hpi"}) {
        for (const char* command : {"list", "unpack"}) {
            std::vector<std::string> args = {"archive", command, path.string()};
            if (std::string(command) == "unpack") args.push_back((temp.path() / "out").string());
            const auto run = cli(temp.path(), args);
            EXPECT_EQ(run.code, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(lineCount(run.err), 1U) << run.err;
            // The one line names the archive's file, whichever way it failed.
            EXPECT_NE(run.err.find(path.filename().string()), std::string::npos) << run.err;
        }
    }
}

TEST(CliArchive, UnpackWritesEveryFileQuietly) {
    TempFolder temp;
    // Names up to the system's limit are written: the temporary file's name is never longer.
    const std::string longName = std::string(246, 'L') + ".FBI";
    const auto archive = temp.write("a.hpi", HpiWriter()
                                                 .addFile("Units\\A.FBI", "a", HpiMethod::Lz77)
                                                 .addFile(longName, "long")
                                                 .addFile("units\\b.fbi", "b", HpiMethod::Zlib)
                                                 .addDirectory("empty")
                                                 .addFile("top.txt", "t", HpiMethod::Stored)
                                                 .build(0x7D));
    // An older top.txt is already there, so the unpack must replace it: the file ends up holding
    // t.
    temp.write("out/top.txt", "old");
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "out").string()});
    EXPECT_EQ(run.code, 0);
    // Quiet: nothing at all on either stream when every entry is written.
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(readBytes(temp.path() / "out" / "Units" / "A.FBI"), "a");
    EXPECT_EQ(readBytes(temp.path() / "out" / "Units" / "b.fbi"), "b");  // one folder for both spellings
    EXPECT_EQ(readBytes(temp.path() / "out" / longName), "long");
    EXPECT_EQ(readBytes(temp.path() / "out" / "top.txt"), "t");
    EXPECT_TRUE(fs::is_directory(temp.path() / "out" / "empty"));
}

TEST(CliArchive, UnpackIntoTheApplicationFolderLeavesItsKeptFilesAlone) {
    TempFolder temp;  // the application folder as well
    temp.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
    temp.write("UnitSources.txt", "# the record\n");
    // The archive spells both kept names in other cases, and both are still refused, while
    // other.txt alongside them is written.
    const auto archive = temp.write("a.hpi", HpiWriter()
                                                 .addFile("UNITINFO.DAT", "x", HpiMethod::Stored)
                                                 .addFile("unitsources.TXT", "x", HpiMethod::Stored)
                                                 .addFile("units\\A.FBI", "a", HpiMethod::Stored)
                                                 .addFile("other.txt", "o", HpiMethod::Stored)
                                                 .build());
    const auto run = cli(temp.path(), {"archive", "unpack", archive.string(), temp.path().string()});
    // Exit code 1 because some entries were refused, though the rest went on.
    EXPECT_EQ(run.code, 1);
    // The two kept files, the folder "units" (the unit cache's own) and the file in it.
    EXPECT_EQ(lineCount(run.err), 4U) << run.err;
    EXPECT_EQ(readBytes(temp.path() / "UnitInfo.dat"), "[Info]\r\nVersion=2.0\r\n");
    EXPECT_EQ(readBytes(temp.path() / "UnitSources.txt"), "# the record\n");
    // Since the one file in units is refused, the folder for it is not made either.
    EXPECT_FALSE(fs::exists(temp.path() / "units"));
    EXPECT_EQ(readBytes(temp.path() / "other.txt"), "o");
}

// Unpacked into the unit cache itself, every file is refused, and no folder is made there for
// files that are not written.
TEST(CliArchive, UnpackIntoTheUnitCacheMakesNothingThere) {
    TempFolder temp;  // the application folder as well
    temp.write("units/ARMCOM.FBI", "cached");
    const auto archive = temp.write("a.hpi", HpiWriter()
                                                 .addFile("units\\A.FBI", "a")
                                                 .addFile("unitpics\\A.PCX", "p")
                                                 .addDirectory("anims\\empty")
                                                 .build());
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "units").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(lineCount(run.err), 6U) << run.err;  // each of the four folders and two files
    // Only the cached file stays inside units, and no folder at all is made there: exactly one
    // entry.
    EXPECT_EQ(test::filesBelow(temp.path() / "units"),
              (std::map<std::string, std::string>{{"ARMCOM.FBI", "cached"}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "units"), fs::directory_iterator()), 1);
}

// The application folder reached through a second mount: the AI text, an export and an unpacked
// archive still never land in the unit cache or on a kept file.
TEST(CliArchive, ASecondMountOfTheApplicationFolderLeavesItsKeptFilesAlone) {
    TempFolder temp;
    const fs::path app = temp.path() / "app";
    temp.write("app/UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n");
    temp.write("app/units/ARMBASALT.fbi", "[UNITINFO]\r\n{\r\n\tUnitName=ARMBASALT;\r\n}\r\n");
    temp.write("app/unitpics/ARMBASALT.pcx", "picture");
    const auto archive = temp.write("a.hpi", HpiWriter()
                                                 .addFile("units\\ARMBASALT.fbi", "from the archive")
                                                 .addFile("unitpics\\NEW.PCX", "new")
                                                 .addFile("UnitInfo.dat", "from the archive")
                                                 .addFile("other.txt", "o")
                                                 .build());
    // A plain empty folder, through which the application folder is reached inside
    // withSecondMount.
    const fs::path mount = temp.path() / "mnt";
    fs::create_directories(mount);
    ASSERT_EQ(cli(app, {"ai-text"}).code, 0);  // stores BuildMe 0 for the unit: no more writes
    // Taken after ai-text has written, so any later change comes from the three commands run
    // through the mount.
    const auto before = test::filesBelow(app);

    const auto run = test::withSecondMount(app, mount, [&]() -> std::string {
        // Failures are gathered as text and returned instead of being checked here; the returned
        // text is checked at the end, where it must be empty.
        std::string wrong;
        const auto refused = [&](const std::vector<std::string>& args) {
            const auto done = cli(app, args);
            // A refusal counts only with exit code 1 and an error naming a file which the program
            // keeps.
            if (done.code != 1 || done.err.find("which the program keeps") == std::string::npos) {
                wrong += args[0] + " was not refused: " + done.err + "\n";
            }
        };
        refused({"ai-text", "--output", (mount / "units" / "ARMBASALT.fbi").string()});
        refused({"export", (mount / "unitpics" / "ARMBASALT.pcx").string()});
        // The unpack as a whole is refused, yet other.txt, which touches no kept file, must still
        // be written.
        refused({"archive", "unpack", archive.string(), mount.string()});
        auto after = test::filesBelow(app);
        // erase returns how many it removed, so 1 means other.txt was unpacked, and removing it
        // leaves what should equal before.
        if (after.erase("other.txt") != 1) wrong += "the archive's other file was not unpacked\n";
        if (after != before) wrong += "a kept file changed\n";
        if (fs::exists(app / "unitpics" / "NEW.PCX")) wrong += "a picture was unpacked into the unit cache\n";
        return wrong;
    });
    // Skipped, not failed, where the system cannot make the second mount, with the reason it gave.
    if (!run.ran) GTEST_SKIP() << "no second mount can be made here: " << run.why;
    EXPECT_EQ(run.result, "");
}

// An entry whose path runs through a file of the folder is named and skipped; the rest is
// unpacked.
TEST(CliArchive, UnpackNamesAnEntryThatRunsThroughAFile) {
    TempFolder temp;
    // A file at units/A.FBI, where the first entry needs a folder of that name.
    temp.write("out/units/A.FBI", "a file");
    const auto archive = temp.write("a.hpi", HpiWriter()
                                                 .addFile("units\\A.FBI\\inner.fbi", "through a file")
                                                 .addFile("units\\B.FBI", "b")
                                                 .build());
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "out").string()});
    EXPECT_EQ(run.code, 1);
    // The folder entry units\A.FBI and the file in it.
    EXPECT_EQ(lineCount(run.err), 2U) << run.err;
    EXPECT_NE(run.err.find("units\\A.FBI\\inner.fbi: a file stands where the archive has a folder"),
              std::string::npos)
        << run.err;
    // The file in the way is left as it was, and B.FBI is written beside it.
    EXPECT_EQ(test::filesBelow(temp.path() / "out"),
              (std::map<std::string, std::string>{{"units/A.FBI", "a file"}, {"units/B.FBI", "b"}}));
}

// A destination that refuses files (a full disk; here the size this process may write) stops
// the unpacking at the first refusal, with one message.
TEST(CliArchive, UnpackStopsAtTheFirstRefusalWithOneMessage) {
    if (!test::FileSizeLimit::supported()) GTEST_SKIP() << "this system cannot limit the size of files";
    TempFolder temp;
    HpiWriter writer;
    for (int i = 0; i < 40; ++i)
        writer.addFile("units\\U" + std::to_string(i) + ".FBI", std::string(50'000, 'u'));
    const auto archive = temp.write("a.hpi", writer.build());
    const fs::path out = temp.path() / "out";
    CliRun run;
    {
        // The limit holds only for the one run, inside its own block; each file is 50,000 bytes,
        // more than the 20,000 allowed.
        const test::FileSizeLimit limit(20'000);
        run = cli(temp.path(), {"archive", "unpack", archive.string(), out.string()});
    }
    EXPECT_EQ(run.code, 1);
    const int code = test::FileSizeLimit::errorCode();
    // The whole of err is this one message: the folder written into, the system's words for its
    // error code, and what to do next.
    EXPECT_EQ(run.err,
              "Velmora cannot write into " + (out / "units").string() + ": " +
                  std::generic_category().message(code) +
                  ".\nThe unpacking stopped there; unpack again once the folder can take the files.\n");
    // Not even the first file is left part-written, since it alone already passes the limit.
    EXPECT_TRUE(test::filesBelow(out).empty());
}

// What an unpack killed while it replaced files left behind (temporary files of a process that
// no longer runs) goes at the next unpack into that folder; a running process's stays.
// A folder that cannot be made says the system's reason (a file in the way here; a read-only
// mount says "Read-only file system" the same way).
TEST(CliArchive, AFolderThatCannotBeMadeSaysWhy) {
    TempFolder temp;
    temp.write("file", "x");
    const auto archive = temp.write("a.hpi", HpiWriter().addFile("A.TXT", "a").build());
    // The destination lies below a regular file, so its folder cannot be made.
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "file" / "out").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(": the folder cannot be created: "), std::string::npos) << run.err;
#ifndef _WIN32
    // Where a file stands in a path the system's reason is "not a directory" (ENOTDIR); this is
    // checked only off Windows.
    EXPECT_NE(run.err.find(std::generic_category().message(ENOTDIR)), std::string::npos) << run.err;
#endif
}

TEST(CliArchive, UnpackRemovesWhatAKilledUnpackLeft) {
    TempFolder temp;
    char own[9];
    // This process's id as eight lowercase hexadecimal digits, the form the first number in a
    // temporary file's name takes.
    std::snprintf(own, sizeof own, "%08x", static_cast<unsigned>(platform::currentProcessId()));
    // Temporary names under another process id, which the test takes to be no running process, at
    // the top and in units; both must go.
    const auto leftTop = temp.write("out/.velmora-7ffffffe-00000001", "half");
    const auto leftInUnits = temp.write("out/units/.velmora-7ffffffe-00000002", "half");
    // A number this process's own unpack does not reach (where temporary files have names).
    const auto running = temp.write("out/units/.velmora-" + std::string(own) + "-0fffffff", "being written");
    const auto archive =
        temp.write("a.hpi", HpiWriter().addFile("units\\A.FBI", "a").addFile("B.TXT", "b").build());
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "out").string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(fs::exists(leftTop));
    EXPECT_FALSE(fs::exists(leftInUnits));
    // The one named with this process's own id stays, as a file still being written.
    EXPECT_TRUE(fs::exists(running));
    EXPECT_EQ(readBytes(temp.path() / "out" / "units" / "A.FBI"), "a");
}

// Two entries fail in different ways, and each is named while the third is written.
TEST(CliArchive, UnpackNamesEachFailedEntryAndGoesOn) {
    TempFolder temp;
    test::HpiImage image = HpiWriter()
                               .addFile("..\\escape.txt", "x")
                               .addFile("units\\BROKEN.FBI", "broken", HpiMethod::Zlib)
                               .addFile("units\\GOOD.FBI", "good", HpiMethod::Zlib)
                               .buildImage();
    // Damages the first byte of BROKEN.FBI's first chunk, so that file cannot be unpacked while
    // GOOD.FBI beside it can.
    image.bytes[image.entry("units\\BROKEN.FBI").chunkOffsets.front()] = 'X';
    const auto archive = temp.write("a.hpi", image.bytes);
    const auto run =
        cli(temp.path(), {"archive", "unpack", archive.string(), (temp.path() / "out").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lineCount(run.err), 3U) << run.err;  // the ".." folder, its file, the damaged file
    EXPECT_NE(run.err.find("..\\escape.txt"), std::string::npos);
    EXPECT_NE(run.err.find("units\\BROKEN.FBI"), std::string::npos);
    EXPECT_EQ(readBytes(temp.path() / "out" / "units" / "GOOD.FBI"), "good");
    // The .. entry writes nothing outside out, and the damaged file leaves no file behind.
    EXPECT_FALSE(fs::exists(temp.path() / "escape.txt"));
    EXPECT_FALSE(fs::exists(temp.path() / "out" / "units" / "BROKEN.FBI"));
}

TEST(CliArchive, UsageErrorsExitTwo) {
    TempFolder temp;
    // No subcommand, list without an archive, list with one argument too many, and unpack without
    // a destination.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"archive"}, {"archive", "list"}, {"archive", "list", "a", "b"}, {"archive", "unpack", "a"}}) {
        const auto run = cli(temp.path(), args);
        EXPECT_EQ(run.code, 2);
        // The command's usage line, or for no command at all the pointer to the help.
        EXPECT_TRUE(run.err.find("usage: velmora-cli") != std::string::npos ||
                    run.err.ends_with("Try \"velmora-cli --help\" for more information.\n"))
            << run.err;
    }
}

TEST(CliArchive, RealArchivesListAndUnpackAsTheirListingSays) {
    VELMORA_REQUIRE_REALDATA();
    TempFolder temp;
    // The listing gives, for each real archive, the exact output of list and each unpacked file's
    // SHA-256.
    std::ifstream listing(test::realDataFolder() / "archives" / "listing.tsv");
    std::string line;
    // The first line is not data and is skipped.
    std::getline(listing, line);
    std::map<std::string, std::string> expectedList;                // archive -> list output
    std::map<std::string, std::vector<std::string>> expectedFiles;  // archive -> "path sha256"
    while (std::getline(listing, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        // Fields are archive, slashed path, kind, size and SHA-256; resizing to five lets a short
        // line still be read as five fields.
        f.resize(5);
        std::string path = f[1];
        // list prints paths with backslashes, as the archive holds them, while the listing uses
        // slashes.
        std::replace(path.begin(), path.end(), '/', '\\');
        const bool folder = f[2] == "dir";
        // A folder is listed with size 0 whatever its size field says.
        expectedList[f[0]] += path + "\t" + (folder ? "d" : "f") + "\t" + (folder ? "0" : f[3]) + "\n";
        // Only files are checked after unpacking, keyed by their slashed path to match
        // generic_string below.
        if (!folder) expectedFiles[f[0]].push_back(f[1] + " " + f[4]);
    }
    // The listing must cover exactly two archives.
    ASSERT_EQ(expectedList.size(), 2U);
    for (const auto& [name, list] : expectedList) {
        const std::string archive = (test::realDataFolder() / "archives" / name).string();
        const auto listed = cli(temp.path(), {"archive", "list", archive});
        EXPECT_EQ(listed.code, 0);
        EXPECT_EQ(listed.out, list);

        const fs::path out = temp.path() / name;
        const auto unpacked = cli(temp.path(), {"archive", "unpack", archive, out.string()});
        EXPECT_EQ(unpacked.code, 0) << unpacked.err;
        std::vector<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(out)) {
            // Folders are skipped, so an empty folder in the archive adds nothing to the
            // comparison.
            if (!item.is_regular_file()) continue;
            files.push_back(fs::relative(item.path(), out).generic_string() + " " +
                            test::sha256Hex(readBytes(item.path())));
        }
        // Both sides are sorted, so the order in which files are found does not matter.
        std::sort(files.begin(), files.end());
        auto expected = expectedFiles[name];
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
    }
}

}  // namespace
}  // namespace velmora::app
