// SPDX-License-Identifier: GPL-3.0-or-later
// Files written as a careful editor writes them: temporary files made new and exclusive at names
// no one can guess, links followed to the file they name, permissions kept, a read-only file
// refused unless asked, and another program's write during a save kept or reported.
#include "core/DeferredFlush.h"
#include "core/FileIo.h"
#include "platform/File.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;

// Watches the temporary names for as long as it lives.
class NameWatch {
public:
    explicit NameWatch(std::function<void(const fs::path&)> watch) { watchTemporaryNames(std::move(watch)); }
    ~NameWatch() { watchTemporaryNames({}); }
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;
};

bool makeLink(const fs::path& to, const fs::path& at) {
    std::error_code ec;
    fs::create_symlink(to, at, ec);
    return !ec;
}

bool isLink(const fs::path& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

std::uint32_t modeOf(const fs::path& path) {
    platform::FileInfo info;
    return platform::fileInfo(path, true, info) == 0 ? info.mode : 0;
}

TEST(CarefulWrites, TemporaryNamesCarryTheProcessAndRandomBits) {
    TempFolder temp;
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back(temporarySibling(temp.path() / "ai.txt").filename().string());
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), std::string(".velmora-").size() + 8 + 1 + 16) << name;
        EXPECT_TRUE(name.starts_with(".velmora-")) << name;
        EXPECT_FALSE(isStaleTemporary(name)) << name;  // this process runs
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    // Two names in a row share no more than the process id: the rest is not a counter.
    const std::string first = temporarySibling(temp.path() / "a").filename().string();
    const std::string second = temporarySibling(temp.path() / "a").filename().string();
    EXPECT_EQ(first.substr(0, 18), second.substr(0, 18));
    EXPECT_NE(first.substr(18), second.substr(18));
    // A killed process's temporary of this kind is swept like the earlier kinds.
    EXPECT_TRUE(isStaleTemporary(".velmora-7ffffffe-0123456789abcdef"));
    EXPECT_FALSE(isStaleTemporary(".velmora-7ffffffe-0123456789abcdeg"));
}

// What a run writes, and how: each way of writing a file goes through temporary names.
enum class Writer { Write, Copy, StagedReplacing, StagedUnnamed, Keeping };

struct PlantCase {
    const char* name;
    Writer writer;
    bool link;   // a link to the victim, else a file of its own
    bool every;  // at every name the run would use, else at the first only
    friend void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }
};

class PlantedTemporaries : public testing::TestWithParam<PlantCase> {};

// Someone who can write the folder plants links (to a file of their victim) or files at the
// names a run would use: the planted things are never written through nor taken over; the run
// takes another name, or fails cleanly when every name is taken, leaving the target as it was.
TEST_P(PlantedTemporaries, AreNeverWrittenThroughNorTakenOver) {
    const PlantCase& c = GetParam();
    TempFolder temp;
    const fs::path victim = temp.write("private/secret", "root's own");
    const fs::path source = temp.write("source.vel", "new bytes");
    const fs::path target = temp.write("shared/ai.txt", "old bytes");
    std::vector<fs::path> planted;
    bool linked = true;
    {
        NameWatch watch([&](const fs::path& name) {
            if (!c.every && !planted.empty()) return;
            if (c.link) {
                linked = linked && makeLink(victim, name);
            } else {
                temp.write(fs::relative(name, temp.path()), "planted");
            }
            planted.push_back(name);
        });
        Result<void> run;
        switch (c.writer) {
            case Writer::Write:
                run = writeFileAtomically(target, "new bytes");
                break;
            case Writer::Copy:
                run = copyFileAtomically(source, target);
                break;
            case Writer::StagedReplacing:
            case Writer::StagedUnnamed: {
                auto staged = StagedFile::begin(target, c.writer == Writer::StagedReplacing);
                run = staged ? staged->write("new bytes", 9) : Result<void>(fail(staged.error()));
                if (run) run = staged->commit();
                break;
            }
            case Writer::Keeping:
                run = writeFileKeepingItsKind(target, "new bytes");
                break;
        }
        if (!linked) GTEST_SKIP() << "this system cannot make links here";
        if (c.writer == Writer::StagedUnnamed && planted.empty()) {
            // Where the file went unnamed straight to a free name, no temporary name was used.
            ASSERT_TRUE(run) << run.error().describe();
        } else {
            ASSERT_FALSE(planted.empty());
        }
        if (c.every) {
            ASSERT_FALSE(run);
            EXPECT_EQ(run.error().kind, ErrorKind::Io);
            EXPECT_EQ(run.error().code, EEXIST);
            EXPECT_EQ(run.error().file, target.string());
            EXPECT_EQ(readBytes(target), "old bytes");
        } else {
            ASSERT_TRUE(run) << run.error().describe();
            EXPECT_EQ(readBytes(target), "new bytes");
        }
    }
    EXPECT_EQ(readBytes(victim), "root's own");
    EXPECT_FALSE(isLink(target));
    for (const fs::path& name : planted) {
        if (c.link) {
            EXPECT_TRUE(isLink(name)) << name;
        } else {
            EXPECT_EQ(readBytes(name), "planted") << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PlantedTemporaries,
    testing::Values(PlantCase{"WriteLinkAtFirstName", Writer::Write, true, false},
                    PlantCase{"WriteFileAtFirstName", Writer::Write, false, false},
                    PlantCase{"WriteLinksAtEveryName", Writer::Write, true, true},
                    PlantCase{"CopyLinkAtFirstName", Writer::Copy, true, false},
                    PlantCase{"CopyLinksAtEveryName", Writer::Copy, true, true},
                    PlantCase{"StagedLinkAtFirstName", Writer::StagedReplacing, true, false},
                    PlantCase{"StagedFilesAtEveryName", Writer::StagedReplacing, false, true},
                    PlantCase{"StagedUnnamedLinkAtFirstName", Writer::StagedUnnamed, true, false},
                    PlantCase{"KeepingLinkAtFirstName", Writer::Keeping, true, false},
                    PlantCase{"KeepingLinksAtEveryName", Writer::Keeping, true, true}),
    test::CaseName());

// A save over an existing file keeps what the file is: the link stays a link and its file gets
// the bytes, the permission bits stay, and a read-only file is refused until the caller says
// to write it all the same.
struct KeepCase {
    const char* name;
    std::uint32_t mode;
    int links;  // links in a row before the file (0: the file itself)
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
};

class KeptKinds : public testing::TestWithParam<KeepCase> {};

TEST_P(KeptKinds, KeepTheirLinksAndModes) {
    const KeepCase& c = GetParam();
#ifdef _WIN32
    if (c.mode != 0644)
        GTEST_SKIP() << "Windows has no permission bits but read-only, and replaces no read-only file";
#endif
    TempFolder temp;
    const fs::path real = temp.write("game/ai/real.txt", "old");
    fs::permissions(real, static_cast<fs::perms>(c.mode), fs::perm_options::replace);
    fs::path named = real;
    for (int i = 0; i < c.links; ++i) {
        const fs::path link = temp.path() / ("link" + std::to_string(i) + ".txt");
        // Relative to the link's folder, as players make them.
        if (!makeLink(fs::relative(named, temp.path()), link))
            GTEST_SKIP() << "this system cannot make links here";
        named = link;
    }
    const bool readOnly = (c.mode & 0200U) == 0;
    EXPECT_EQ(isReadOnlyFile(named), readOnly);
    auto saved = writeFileKeepingItsKind(named, "new");
    if (readOnly) {
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, kReadOnlyFile);
        EXPECT_EQ(saved.error().file, named.string());
        EXPECT_EQ(readBytes(real), "old");
        saved = writeFileKeepingItsKind(named, "new",
                                        {.overwriteReadOnly = true, .expected = nullptr, .otherWrite = {}});
    }
    ASSERT_TRUE(saved) << saved.error().describe();
    EXPECT_EQ(readBytes(real), "new");
#ifdef _WIN32
    constexpr std::uint32_t kKept = 0200U;  // Windows keeps only whether the file may be written
#else
    constexpr std::uint32_t kKept = 07777U;
#endif
    EXPECT_EQ(modeOf(real) & kKept, static_cast<std::uint32_t>(c.mode) & kKept);
    EXPECT_EQ(isLink(named), c.links > 0);
    // Nothing but the file (and the links) stands in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator()), 1);
    fs::permissions(real, fs::perms::owner_all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(Ways, KeptKinds,
                         testing::Values(KeepCase{"Private600", 0600, 0}, KeepCase{"Plain644", 0644, 0},
                                         KeepCase{"ReadOnly444", 0444, 0}, KeepCase{"LinkTo600", 0600, 1},
                                         KeepCase{"TwoLinksTo644", 0644, 2},
                                         KeepCase{"LinkToReadOnly444", 0444, 1}),
                         test::CaseName());

// Another program writes to the file between the check and the replace (the watch on the
// temporary names runs there): its write is kept beside the file and reported, never dropped.
struct OtherWriteCase {
    const char* name;
    bool byRename;  // as editors save: a new file renamed over the name; else appended in place
    friend void PrintTo(const OtherWriteCase& c, std::ostream* os) { *os << c.name; }
};

class OtherWrites : public testing::TestWithParam<OtherWriteCase> {};

TEST_P(OtherWrites, AreKeptOrReportedNeverDropped) {
    const OtherWriteCase& c = GetParam();
#ifdef _WIN32
    if (c.byRename) GTEST_SKIP() << "Windows renames nothing over a file the save holds open";
#endif
    TempFolder temp;
    const std::string old = "[A]\r\nWeight 1\r\n";
    const fs::path file = temp.write("ai.txt", old);
    const fs::path other = temp.path() / "ai.txt.other";
    bool wrote = false;
    Result<void> saved;
    {
        NameWatch watch([&](const fs::path&) {
            if (wrote) return;
            wrote = true;
            if (c.byRename) {
                const fs::path edited = temp.write("edited.tmp", old + "edited line\r\n");
                fs::rename(edited, file);
            } else {
                std::FILE* appender = std::fopen(file.string().c_str(), "ab");
                ASSERT_NE(appender, nullptr);
                std::fputs("appended line\r\n", appender);
                std::fclose(appender);
            }
        });
        saved = writeFileKeepingItsKind(file, "[A]\r\nWeight 2\r\n",
                                        {.overwriteReadOnly = false, .expected = &old, .otherWrite = other});
    }
    ASSERT_TRUE(wrote);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::Io);
    const std::string theirs = old + (c.byRename ? "edited line\r\n" : "appended line\r\n");
    // Kept beside the file, or (where the system cannot swap two names) the file left as the
    // other program wrote it.
    if (fs::exists(other)) {
        EXPECT_EQ(readBytes(other), theirs);
        EXPECT_EQ(readBytes(file), "[A]\r\nWeight 2\r\n");
        EXPECT_NE(saved.error().message.find("ai.txt.other"), std::string::npos) << saved.error().message;
    } else {
        EXPECT_EQ(readBytes(file), theirs);
    }

    // A file that no longer holds what was read is left alone.
    const auto refused = writeFileKeepingItsKind(
        file, "x", {.overwriteReadOnly = false, .expected = &old, .otherWrite = other});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("changed since it was read"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, OtherWrites,
                         testing::Values(OtherWriteCase{"AppendedInPlace", false},
                                         OtherWriteCase{"ReplacedByRename", true}),
                         test::CaseName());

TEST(CarefulWrites, AnUndisturbedSaveLeavesNothingBeside) {
    TempFolder temp;
    const std::string old = "old";
    const fs::path file = temp.write("ai.txt", old);
    ASSERT_TRUE(writeFileKeepingItsKind(
        file, "new",
        {.overwriteReadOnly = false, .expected = &old, .otherWrite = temp.path() / "ai.txt.other"}));
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

// While flushes wait (a dragged slider), each write still replaces the file at once; the
// flush afterwards takes each file written once.
TEST(CarefulWrites, DeferredFlushesStillReplaceAtOnceAndFlushEachFileOnce) {
    TempFolder temp;
    const fs::path store = temp.path() / "UnitInfo.dat";
    deferFlushes();
    for (int step = 0; step < 5; ++step) {
        ASSERT_TRUE(writeFileAtomically(store, "Weight=" + std::to_string(step)));
        EXPECT_EQ(readBytes(store), "Weight=" + std::to_string(step));
    }
    ASSERT_TRUE(writeFileAtomically(temp.path() / "other.dat", "x"));
    EXPECT_EQ(flushDeferred(), 2U);
    EXPECT_EQ(flushDeferred(), 0U);
    ASSERT_TRUE(writeFileAtomically(store, "Weight=9"));  // flushed at once again
    EXPECT_EQ(flushDeferred(), 0U);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace velmora::core
