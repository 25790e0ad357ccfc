// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's promises that the libraries rely on, on Linux and (under Wine) Windows.
#include "core/FileList.h"
#include "platform/File.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace velmora::platform {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

TEST(PlatformPaths, TextAndPathRoundTrip) {
    const fs::path path = textPath("units/ARMCOM.FBI");
    EXPECT_EQ(path.filename().string(), "ARMCOM.FBI");
    EXPECT_EQ(systemText("ARMCOM.FBI"), "ARMCOM.FBI");
    EXPECT_EQ(pathText(textPath(pathText(path))), pathText(path));
}

// A name read from an archive is windows-1252 bytes: on Windows it reaches the file system as
// the characters the game means ("J\xE4ger" is "Jäger"), on POSIX systems as the bytes.
TEST(PlatformPaths, Windows1252NamesReachTheFileSystem) {
    TempFolder temp;
    const std::string name = "J\xE4ger.fbi";
    const fs::path file = temp.path() / textPath(name);
    int fd = -1;
    ASSERT_EQ(openFile(file, OpenMode::Write, fd), 0);
    ASSERT_EQ(closeFile(fd), 0);
    const auto listed = listFolder(temp.path());
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].name, systemText(name));
    EXPECT_EQ(listed[0].kind, ListedName::Kind::File);
    if (kWindows) {
        EXPECT_EQ(listed[0].name, "J\xC3\xA4ger.fbi");  // UTF-8
        EXPECT_TRUE(fs::exists(temp.path() / fs::path(L"J\u00e4ger.fbi")));
    } else {
        EXPECT_EQ(listed[0].name, name);
    }
}

TEST(PlatformFiles, IdentitiesAndNamesOfAHardLink) {
    TempFolder temp;
    const fs::path one = temp.write("one.dat", "x");
    std::error_code ec;
    fs::create_hard_link(one, temp.path() / "two.dat", ec);
    if (ec) GTEST_SKIP() << "this file system makes no hard links: " << ec.message();
    FileInfo a;
    FileInfo b;
    ASSERT_EQ(fileInfo(one, true, a), 0);
    ASSERT_EQ(fileInfo(temp.path() / "two.dat", true, b), 0);
    EXPECT_EQ(a.type, FileType::File);
    EXPECT_EQ(a.links, 2U);
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.size, 1U);
}

TEST(PlatformFiles, ErrorsAreErrnoValues) {
    TempFolder temp;
    int fd = -1;
    EXPECT_EQ(openFile(temp.path() / "missing.dat", OpenMode::Read, fd), ENOENT);
    const fs::path file = temp.write("there.dat", "x");
    EXPECT_EQ(openFile(file, OpenMode::WriteNew, fd), EEXIST);
    EXPECT_EQ(makeFolder(temp.path()), EEXIST);
    fs::create_directories(temp.path() / "folder");
    EXPECT_EQ(replaceFile(file, temp.path() / "folder"), EISDIR);
    EXPECT_FALSE(errorText(ENOSPC).empty());
}

// Replacing a file that a reader holds open: the new bytes take the name at once, the reader
// goes on reading what it opened.
TEST(PlatformFiles, ReplaceOverAFileHeldOpen) {
    TempFolder temp;
    const fs::path target = temp.write("UnitInfo.dat", "old");
    const fs::path staged = temp.write("staged.tmp", "new");
    int reader = -1;
    ASSERT_EQ(openFile(target, OpenMode::Read, reader), 0);
    EXPECT_EQ(replaceFile(staged, target), 0);
    char bytes[8] = {};
    std::size_t got = 0;
    EXPECT_EQ(readSome(reader, bytes, sizeof bytes, got), 0);
    EXPECT_EQ(std::string(bytes, got), "old");
    EXPECT_EQ(closeFile(reader), 0);
    EXPECT_EQ(test::readBytes(target), "new");
    EXPECT_FALSE(fs::exists(staged));
}

// A path longer than the 260 characters Windows once allowed: written, listed, replaced.
TEST(PlatformFiles, APathLongerThan260Characters) {
    TempFolder temp;
    fs::path folder = temp.path();
    for (int i = 0; i < 6; ++i) {
        folder /= std::string(60, static_cast<char>('a' + i));
        ASSERT_EQ(makeFolder(folder), 0) << pathText(folder);
    }
    const fs::path file = folder / "ARMCOM.FBI";
    ASSERT_GT(pathText(file).size(), 360U);
    int fd = -1;
    ASSERT_EQ(openFile(file, OpenMode::Write, fd), 0);
    ASSERT_EQ(writeAll(fd, "[UNITINFO]", 10), 0);
    ASSERT_EQ(closeFile(fd), 0);
    const auto listed = listFolder(folder);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].name, "ARMCOM.FBI");
    FileInfo info;
    ASSERT_EQ(fileInfo(file, true, info), 0);
    EXPECT_EQ(info.size, 10U);
    ASSERT_EQ(openFile(folder / "next.tmp", OpenMode::Write, fd), 0);
    ASSERT_EQ(closeFile(fd), 0);
    EXPECT_EQ(replaceFile(folder / "next.tmp", file), 0);
    ASSERT_EQ(fileInfo(file, true, info), 0);
    EXPECT_EQ(info.size, 0U);
}

TEST(PlatformProcess, ThisProcessRuns) {
    EXPECT_NE(currentProcessId(), 0U);
    EXPECT_TRUE(processRuns(currentProcessId()));
    EXPECT_FALSE(processRuns(0));
}

// Dot names are hidden on POSIX systems; on Windows only the hidden attribute hides a file.
TEST(PlatformListing, DotNamesAreHiddenOnlyOnPosixSystems) {
    TempFolder temp;
    temp.write(".dotted", "x");
    temp.write("plain", "x");
    const core::FileList files(temp.path());
    if (kWindows) {
        // Wine marks dot names hidden unless told otherwise (ShowDotFiles); Windows does not.
        const bool hidden = isHidden(fs::directory_entry(temp.path() / ".dotted"));
        const std::vector<std::string> expected =
            hidden ? std::vector<std::string>{"plain"} : std::vector<std::string>{".dotted", "plain"};
        EXPECT_EQ(files.names(), expected);
    } else {
        EXPECT_EQ(files.names(), (std::vector<std::string>{"plain"}));
    }
}

TEST(PlatformProcess, EnvironmentValuesRoundTrip) {
    setEnvironment("VELMORA_TEST_VALUE", "J\xC3\xA4ger");  // UTF-8 text
    EXPECT_EQ(environment("VELMORA_TEST_VALUE"), std::optional<std::string>("J\xC3\xA4ger"));
    setEnvironment("VELMORA_TEST_VALUE", std::nullopt);
    EXPECT_EQ(environment("VELMORA_TEST_VALUE"), std::nullopt);
}

// The registry is read on Windows (Wine keeps one too); elsewhere every key is missing.
TEST(PlatformRegistry, ReadsTextValuesOnlyOnWindows) {
    const std::string currentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    EXPECT_EQ(registryText("SOFTWARE\\Velmora\\No such key", "Path"), std::nullopt);
    EXPECT_TRUE(registrySubkeys("SOFTWARE\\Velmora\\No such key").empty());
    if (kWindows) {
        const auto product = registryText(currentVersion, "ProductName");
        ASSERT_TRUE(product.has_value());
        EXPECT_FALSE(product->empty());
        EXPECT_EQ(registryText(currentVersion, "No such value"), std::nullopt);
        const auto software = registrySubkeys("SOFTWARE");
        EXPECT_NE(std::find(software.begin(), software.end(), "Microsoft"), software.end());
    } else {
        EXPECT_EQ(registryText(currentVersion, "ProductName"), std::nullopt);
        EXPECT_TRUE(registrySubkeys("SOFTWARE").empty());
    }
}

}  // namespace
}  // namespace velmora::platform
