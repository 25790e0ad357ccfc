// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "support/CliRun.h"
#include "support/NamedCases.h"
#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace velmora::app {
namespace {
using test::readBytes;
using test::TempFolder;

using test::CliRun;

// Runs the command-line program in the given folder with the given arguments, returning its exit
// code and its captured standard output and error.
CliRun cli(const std::filesystem::path& folder, std::vector<std::string> args) {
    return test::runCliCapturing(folder, args);
}

// The lookup ignores case in section and key names, and the eight-bit byte in the value passes
// through unchanged both ways; the value is printed followed by a newline.
TEST(CliIni, GetAndSetKeepEightBitBytes) {
    TempFolder temp;
    const auto file = temp.write("unit.fbi", "[UNITINFO]\r\n{\r\n\tName=J\xE4ger;\r\n}\r\n").string();
    auto got = cli(temp.path(), {"ini", "get", file, "unitinfo", "name"});
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "J\xE4ger;\n");

    // Set replaces only the value. The section keeps its [UNITINFO] spelling, and the tab and CRLF
    // line ends stay, though the command named it UnitInfo.
    auto set = cli(temp.path(), {"ini", "set", file, "UnitInfo", "Name", "\xC9lan;"});
    EXPECT_EQ(set.code, 0);
    EXPECT_EQ(readBytes(file), "[UNITINFO]\r\n{\r\n\tName=\xC9lan;\r\n}\r\n");

    // A missing key prints an empty line; the exit code is not checked here.
    EXPECT_EQ(cli(temp.path(), {"ini", "get", file, "UnitInfo", "missing"}).out, "\n");
}

TEST(CliIni, UsageErrorsExitTwo) {
    TempFolder temp;
    // Each argument list is incomplete or unknown: no command, a command missing its operands, an
    // unknown word, or a lone --app-folder.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"ini"}, {"ini", "get", "f"}, {"ini", "set", "f", "s", "k"}, {"nonsense"}, {"--app-folder"}}) {
        const auto run = cli(temp.path(), args);
        EXPECT_EQ(run.code, 2);
        // The command's usage line, or for no command at all the pointer to the help.
        EXPECT_TRUE(run.err.find("usage: velmora-cli") != std::string::npos ||
                    run.err.ends_with("Try \"velmora-cli --help\" for more information.\n"))
            << run.err;
    }
}

TEST(CliIni, AFailedWriteExitsOneWithTheFileNamed) {
    TempFolder temp;
    // A folder standing at the file's path makes the set fail to write, and the run must exit 1
    // with the file named in its message.
    std::filesystem::create_directories(temp.path() / "taken.ini");
    const auto run = cli(temp.path(), {"ini", "set", (temp.path() / "taken.ini").string(), "A", "k", "v"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("taken.ini"), std::string::npos);
}

// ini get of a file that the program would read as empty says why, and exits 1.
struct UnreadableCase {
    const char* name;
    const char* file;
    // Makes the file; "" when it did, or why this system cannot make it so.
    std::function<std::string(const std::filesystem::path&)> make;
    // The text expected on standard error after "velmora-cli: <path>: ".
    const char* reason;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class CliIniUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(CliIniUnreadable, GetSaysWhyAndExitsOne) {
    const UnreadableCase& c = GetParam();
    TempFolder temp;
    const std::filesystem::path file = temp.path() / c.file;
    // A non-empty reason from make means this system cannot produce the case, so the test is
    // skipped rather than failed.
    if (const std::string cannot = c.make(file); !cannot.empty()) GTEST_SKIP() << cannot;
    const auto run = cli(temp.path(), {"ini", "get", file.string(), "UnitInfo", "Name"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "velmora-cli: " + file.string() + ": " + c.reason + "\n");
}

// A file of `size` bytes whose first line names a unit, as a reader would find it.
std::string sizedFile(const std::filesystem::path& file, std::uintmax_t size) {
    // The header comes first so the file reads as a unit file with a Name. resize pads it with
    // spaces to exactly size bytes: 23 bytes of header, then padding.
    std::string bytes = "[UnitInfo]\r\nName=Big;\r\n";
    bytes.resize(static_cast<std::size_t>(size), ' ');
    std::ofstream(file, std::ios::binary) << bytes;
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliIniUnreadable,
    testing::Values(UnreadableCase{"AUnitFileOverItsLimit", "big.fbi",
                                   [](const std::filesystem::path& file) {
                                       // (1 << 20) + 1 is 1048577 bytes, one past the 1 MiB limit
                                       // named in the reason.
                                       return sizedFile(file, (1U << 20) + 1);
                                   },
                                   "the file is larger than 1 MiB, too large to be read as a unit file"},
                    UnreadableCase{"ANamedPipe", "pipe.ini",
                                   [](const std::filesystem::path& file) {
                                       return test::makeNamedPipe(file) ? std::string()
                                                                        : std::string("no named pipes here");
                                   },
                                   "not a regular file, so not a profile file"},
                    UnreadableCase{"AFileWithoutReadPermission", "secret.ini",
                                   [](const std::filesystem::path& file) {
                                       sizedFile(file, 40);
                                       std::filesystem::permissions(file, std::filesystem::perms::all,
                                                                    std::filesystem::perm_options::remove);
                                       // Removing every permission does not stop a user whom the
                                       // system lets read anyway; if the file still opens, the
                                       // case is skipped.
                                       if (std::ifstream(file).is_open())
                                           return std::string("permissions do not stop this user");
                                       return std::string();
                                   },
                                   "Permission denied"}),
    test::CaseName());

// Exactly 1 << 20 bytes, the limit itself, is still read, so the limit is inclusive.
TEST(CliIni, GetReadsAUnitFileUpToItsLimit) {
    TempFolder temp;
    const std::filesystem::path file = temp.path() / "big.fbi";
    sizedFile(file, 1U << 20);
    const auto run = cli(temp.path(), {"ini", "get", file.string(), "UnitInfo", "Name"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Big;\n");
}

}  // namespace
}  // namespace velmora::app
