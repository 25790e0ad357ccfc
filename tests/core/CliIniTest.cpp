// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "support/CliRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>


namespace velmora::app {
namespace {
using test::readBytes;
using test::TempFolder;

using test::CliRun;

CliRun cli(const std::filesystem::path& folder, std::vector<std::string> args) {
    return test::runCliCapturing(folder, args);
}

TEST(CliIni, GetAndSetKeepEightBitBytes) {
    TempFolder temp;
    const auto file = temp.write("unit.fbi", "[UNITINFO]\r\n{\r\n\tName=J\xE4ger;\r\n}\r\n").string();
    auto got = cli(temp.path(), {"ini", "get", file, "unitinfo", "name"});
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "J\xE4ger;\n");

    auto set = cli(temp.path(), {"ini", "set", file, "UnitInfo", "Name", "\xC9lan;"});
    EXPECT_EQ(set.code, 0);
    EXPECT_EQ(readBytes(file), "[UNITINFO]\r\n{\r\n\tName=\xC9lan;\r\n}\r\n");

    EXPECT_EQ(cli(temp.path(), {"ini", "get", file, "UnitInfo", "missing"}).out, "\n");
}

TEST(CliIni, UsageErrorsExitTwo) {
    TempFolder temp;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"ini"}, {"ini", "get", "f"}, {"ini", "set", "f", "s", "k"}, {"nonsense"}, {"--app-folder"}}) {
        const auto run = cli(temp.path(), args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("usage: velmora-cli"), std::string::npos);
    }
}

TEST(CliIni, AFailedWriteExitsOneWithTheFileNamed) {
    TempFolder temp;
    std::filesystem::create_directories(temp.path() / "taken.ini");
    const auto run = cli(temp.path(), {"ini", "set", (temp.path() / "taken.ini").string(), "A", "k", "v"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("taken.ini"), std::string::npos);
}

}  // namespace
}  // namespace velmora::app
