// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileIo.h"
#include "platform/File.h"
#include "support/NamedCases.h"
#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;

// Above the largest process id the system hands out: no process runs under it.
constexpr pid_t kEndedProcess = 0x7ffffffe;

std::string hex8(pid_t pid) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(pid));
    return text;
}

TEST(FileIo, TemporaryNamesAreShortWhateverTheFinalName) {
    TempFolder temp;
    // 250 characters: a temporary name built from it would be longer than a name may be.
    const fs::path file = temp.path() / (std::string(246, 'u') + ".fbi");
    const fs::path temporary = temporarySibling(file);
    EXPECT_EQ(temporary.parent_path(), temp.path());
    EXPECT_EQ(temporary.filename().string().size(), temporarySibling(temp.path() / "a").filename().string().size());
    EXPECT_NE(temporary, temporarySibling(file));
    ASSERT_TRUE(writeFileAtomically(file, "[UnitInfo]\r\n").has_value());
    EXPECT_EQ(readBytes(file), "[UnitInfo]\r\n");
    ASSERT_TRUE(copyFileAtomically(file, temp.path() / (std::string(250, 'c'))).has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

TEST(FileIo, RemovesTheTemporariesOfEndedProcessesOnly) {
    TempFolder temp;
    const pid_t ended = kEndedProcess;
    const std::string own = hex8(::getpid());
    const auto leftBehind = temp.write(".velmora-" + hex8(ended) + "-00000007", "half");
    const auto earlierStyle = temp.write(".UnitInfo.dat.velmora-" + std::to_string(ended) + "-3", "half");
    const auto running = temp.write(".velmora-" + own + "-00000001", "being written");
    const auto lookAlikes = {temp.write(".velmora-lock", ""), temp.write("velmora-1-2", ""),
                             temp.write(".velmora-" + hex8(ended) + "-x", ""), temp.write("UnitInfo.dat", "[A]")};
    EXPECT_EQ(removeStaleTemporaries(temp.path()), 2U);
    EXPECT_FALSE(fs::exists(leftBehind));
    EXPECT_FALSE(fs::exists(earlierStyle));
    EXPECT_TRUE(fs::exists(running));
    for (const fs::path& other : lookAlikes) EXPECT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(removeStaleTemporaries(temp.path() / "missing"), 0U);
}

// A write that the system refuses says the system's reason and the file, not a vague one: the
// file size limit makes every write past it fail, as a full disk does.
TEST(FileIo, AFailedCopySaysWhyAndLeavesNothingBehind) {
    TempFolder temp;
    const auto source = temp.write("mine.vel", std::string(64 * 1024, 'x'));
    const fs::path target = temp.path() / "out" / "UnitInfo.tmp";
    fs::create_directories(target.parent_path());

    if (!test::FileSizeLimit::supported()) GTEST_SKIP() << "this system cannot limit the size of files";
    std::optional<test::FileSizeLimit> limit(std::in_place, 4096);
    const auto copied = copyFileAtomically(source, target);
    const auto written = writeFileAtomically(target, std::string(8192, 'y'));
    limit.reset();

    for (const auto& result : {copied, written}) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, ErrorKind::Io);
        EXPECT_EQ(result.error().code, EFBIG);
        EXPECT_NE(result.error().describe().find(std::strerror(EFBIG)), std::string::npos) << result.error().describe();
        EXPECT_EQ(result.error().file, target.string());
    }
    EXPECT_TRUE(fs::is_empty(target.parent_path()));

    const auto missing = copyFileAtomically(temp.path() / "none.vel", target);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
    EXPECT_EQ(missing.error().file, (temp.path() / "none.vel").string());
}

// A staged file carries its final name only once it is complete, whichever way it goes there:
// unnamed and linked, or through a temporary name (the hint wrong both ways included).
struct StagedCase {
    const char* name;
    bool exists;     // a file stands at the name before
    bool replacing;  // the hint the caller gives
    friend void PrintTo(const StagedCase& c, std::ostream* os) { *os << c.name; }
};

class StagedFiles : public testing::TestWithParam<StagedCase> {};

TEST_P(StagedFiles, TheNameShowsOnlyTheWholeFile) {
    const StagedCase& c = GetParam();
    TempFolder temp;
    const fs::path target = temp.path() / "units" / "ARMCOM.FBI";
    fs::create_directories(target.parent_path());
    if (c.exists) temp.write("units/ARMCOM.FBI", "old");
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(target.parent_path())) {
            names.push_back(item.path().filename().string());
        }
        return names;
    };
    const std::vector<std::string> before = listing();
    {
        auto dropped = StagedFile::begin(target, c.replacing);
        ASSERT_TRUE(dropped) << dropped.error().describe();
        ASSERT_TRUE(dropped->write("half", 4));
    }  // never committed: as if the program stopped there
    EXPECT_EQ(listing(), before);

    auto file = StagedFile::begin(target, c.replacing);
    ASSERT_TRUE(file) << file.error().describe();
    EXPECT_EQ(file->unnamed(), !c.replacing && platform::unnamedFilesUsable());
    ASSERT_TRUE(file->write("[UNIT", 5));
    ASSERT_TRUE(file->write("INFO]", 5));
    EXPECT_EQ(fs::exists(target) ? readBytes(target) : std::string("(none)"), c.exists ? "old" : "(none)");
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readBytes(target), "[UNITINFO]");
    EXPECT_EQ(listing(), std::vector<std::string>{"ARMCOM.FBI"});

    // A folder standing at the name refuses the file with the system's reason; nothing is left.
    fs::create_directories(temp.path() / "units" / "FOLDER.FBI");
    auto refused = StagedFile::begin(temp.path() / "units" / "FOLDER.FBI", c.replacing);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->write("x", 1));
    const auto committed = refused->commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().code, EISDIR);
    EXPECT_EQ(committed.error().file, (temp.path() / "units" / "FOLDER.FBI").string());
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, StagedFiles,
                         testing::Values(StagedCase{"NewFileUnnamed", false, false},
                                         StagedCase{"NewFileThroughATemporaryName", false, true},
                                         StagedCase{"ReplacedFileThroughATemporaryName", true, true},
                                         StagedCase{"ReplacedFileThoughNoneWasExpected", true, false}),
                         test::CaseName());

}  // namespace
}  // namespace velmora::core
