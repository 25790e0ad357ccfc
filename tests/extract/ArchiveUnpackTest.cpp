// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveUnpack.h"

#include "extract/ExtractionRun.h"
#include "extract/UnitSources.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/RecordingPrompts.h"
#include "support/SystemSeams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::filesBelow;
using test::HpiMethod;
using test::HpiWriter;
using test::TempFolder;
using Outcome = UnpackedEntry::Outcome;

// Unit files of some size, so several threads have something to do at once.
std::string unitBytes(int unit) {
    std::string text = "[UNITINFO]\r\n{\r\n\tUnitName=UNIT" + std::to_string(unit) + ";\r\n";
    for (int i = 0; i < 40 + unit % 50; ++i) text += "\tKey" + std::to_string(i) + "=" + std::to_string(i * unit) + ";\r\n";
    return text + "}\r\n";
}

std::shared_ptr<const HpiArchive> openShared(const fs::path& path) {
    auto archive = HpiArchive::open(path);
    EXPECT_TRUE(archive) << archive.error().describe();
    return std::make_shared<const HpiArchive>(std::move(*archive));
}

// Adds every entry in the archive's order and takes every outcome, as velmora-cli does.
std::vector<UnpackedEntry> unpackAll(const std::shared_ptr<const HpiArchive>& archive, const fs::path& folder,
                                     ArchiveUnpack::Options options,
                                     const std::function<void(const UnpackedEntry&)>& seen = {}) {
    ArchiveUnpack unpack(archive, folder, options);
    std::vector<UnpackedEntry> outcomes;
    const auto take = [&](UnpackedEntry done) {
        if (seen) seen(done);
        outcomes.push_back(std::move(done));
    };
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        unpack.add(i, archive->entries()[i].path);
        while (auto done = unpack.take()) take(std::move(*done));
    }
    while (auto done = unpack.wait()) take(std::move(*done));
    return outcomes;
}

struct SpellingCase {
    const char* name;
    unsigned workers;
    bool laterDamaged;  // then the earlier entry's file stays, as one after the other leaves it
    friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }
};

class SameFileInTwoSpellings : public testing::TestWithParam<SpellingCase> {};

TEST_P(SameFileInTwoSpellings, TheLaterEntryDecidesWhateverTheThreads) {
    const SpellingCase& c = GetParam();
    TempFolder temp;
    // The first spelling is a large file, so the second one is reached while it is still written;
    // many small files lie between them and after them.
    HpiWriter writer;
    writer.addFilledFile("units\\ARMCOM.FBI", 900'000, 'f');
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 60; ++i) {
        writer.addFile("units\\U" + std::to_string(i) + ".FBI", unitBytes(i), HpiMethod::Zlib);
        expected["units/U" + std::to_string(i) + ".FBI"] = unitBytes(i);
    }
    writer.addFile("UNITS\\armcom.fbi", "the later one", HpiMethod::Lz77);
    writer.addFile("Units\\ArmCom.Fbi", "the latest one", HpiMethod::Zlib);
    test::HpiImage image = writer.buildImage();
    if (c.laterDamaged) {
        image.bytes[image.entry("Units\\ArmCom.Fbi").chunkOffsets.front() + 20] ^= 0x55;
        expected["units/ARMCOM.FBI"] = "the later one";
    } else {
        expected["units/ARMCOM.FBI"] = "the latest one";
    }
    const auto archive = openShared(temp.write("a.hpi", image.bytes));
    for (int round = 0; round < 5; ++round) {
        const fs::path out = temp.path() / ("out" + std::to_string(round));
        fs::create_directories(out);
        const auto outcomes = unpackAll(archive, out, {.workers = c.workers});
        ASSERT_EQ(outcomes.size(), archive->entries().size());
        for (std::size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i].index, i);  // the archive's order
        EXPECT_EQ(outcomes.back().outcome, c.laterDamaged ? Outcome::Failed : Outcome::Written);
        EXPECT_EQ(filesBelow(out), expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, SameFileInTwoSpellings,
                         testing::Values(SpellingCase{"OneThread", 1, false}, SpellingCase{"TwoThreads", 2, false},
                                         SpellingCase{"FourThreads", 4, false},
                                         SpellingCase{"FourThreadsLaterDamaged", 4, true}),
                         test::CaseName());

TEST(ArchiveUnpack, AStoppedUnpackLeavesOnlyWholeFiles) {
    TempFolder temp;
    HpiWriter writer;
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 300; ++i) {
        const std::string path = "units\\U" + std::to_string(i) + ".FBI";
        const std::string bytes = i % 50 == 0 ? std::string(300'000 + static_cast<std::size_t>(i), 'b') : unitBytes(i);
        writer.addFile(path, bytes, i % 2 == 0 ? HpiMethod::Zlib : HpiMethod::Lz77);
        contents["units/U" + std::to_string(i) + ".FBI"] = bytes;
    }
    const auto archive = openShared(temp.write("a.hpi", writer.build(0x7D)));
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    std::atomic<bool> cancel = false;
    std::size_t written = 0;
    const auto outcomes = unpackAll(archive, out, {.workers = 3, .cancel = &cancel}, [&](const UnpackedEntry& done) {
        if (done.outcome == Outcome::Written && ++written == 3) cancel = true;  // stopped in the middle
    });
    ASSERT_EQ(outcomes.size(), archive->entries().size());
    const auto onDisk = filesBelow(out);
    EXPECT_GE(onDisk.size(), 3U);
    EXPECT_LT(onDisk.size(), contents.size());
    // Every file there is whole, and nothing else is there (no temporary or half-written file).
    for (const auto& [path, bytes] : onDisk) {
        ASSERT_TRUE(contents.contains(path)) << path;
        EXPECT_EQ(bytes, contents.at(path)) << path;
    }
    std::size_t stopped = 0;
    for (const UnpackedEntry& done : outcomes) {
        if (done.outcome == Outcome::Stopped) ++stopped;
        else EXPECT_TRUE(done.outcome == Outcome::Written || done.outcome == Outcome::FolderMade) << done.index;
    }
    EXPECT_EQ(stopped + onDisk.size() + 1, outcomes.size());  // the one folder entry
}

// A game folder whose totala1.hpi holds 200 unit files, those that `big` picks of 200,000 bytes
// (so a few threads are busy at once), and whose ccdata.ccx holds one: each file's bytes.
std::map<std::string, std::string> writeGameFolder(const TempFolder& ta,
                                                   const std::function<bool(int)>& big) {
    ta.write("TotalA.exe", "game");
    HpiWriter writer;
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 200; ++i) {
        const std::string bytes = big(i) ? std::string(200'000, 'x') : unitBytes(i);
        writer.addFile("units\\U" + std::to_string(i) + ".FBI", bytes, HpiMethod::Zlib);
        contents["units/U" + std::to_string(i) + ".FBI"] = bytes;
    }
    ta.write("totala1.hpi", writer.build());
    ta.write("ccdata.ccx", HpiWriter().addFile("units\\CC.FBI", "cc").build());
    contents["units/CC.FBI"] = "cc";
    return contents;
}

// A file the system refuses to one thread (here: past the size the process may write, as on a
// full disk) stops the run with one message; no file is left half-written.
TEST(ArchiveUnpack, AFileRefusedByOneThreadStopsTheRunWithOneMessageAndNoHalfFile) {
    if (!test::FileSizeLimit::supported()) GTEST_SKIP() << "this system cannot limit the size of files";
    TempFolder ta;
    TempFolder app;
    const auto contents = writeGameFolder(ta, [](int i) { return i == 100; });
    test::RecordingPrompts prompts;
    ExtractionRun run(core::AppFolder(app.path()), prompts);

    const test::FileSizeLimit limit(100'000);
    const auto outcome = run.run(ta.path(), {.original = true, .cc = true}, {}, {});

    EXPECT_FALSE(outcome.restartRequired());
    ASSERT_TRUE(outcome.writeFailure);
    EXPECT_EQ(outcome.archives.size(), 1U);  // the next archive is not started
    ASSERT_EQ(prompts.messages.size(), 1U);
    const int code = test::FileSizeLimit::errorCode();
    EXPECT_EQ(prompts.messages.front().text,
              writeFailureText(WriteFailure{(app.path() / "units").string(),
                                            std::generic_category().message(code), code}));
    // The files before the refused one are all there; whatever else is there is whole.
    auto onDisk = filesBelow(app.path());
    // The record names exactly the files that were written.
    const UnitSources record = parseUnitSources(onDisk["UnitSources.txt"]);
    onDisk.erase("UnitSources.txt");
    std::vector<std::string> recorded;
    for (const auto& [file, source] : record.files)
        recorded.push_back(file);
    std::vector<std::string> written;
    for (const auto& [path, bytes] : onDisk)
        written.push_back(path);
    EXPECT_EQ(recorded, written);
    for (int i = 0; i < 100; ++i) {
        const std::string path = "units/U" + std::to_string(i) + ".FBI";
        EXPECT_TRUE(onDisk.contains(path)) << path;
    }
    EXPECT_FALSE(onDisk.contains("units/U100.FBI"));
    for (const auto& [path, bytes] : onDisk) {
        ASSERT_TRUE(contents.contains(path)) << path;
        EXPECT_EQ(bytes, contents.at(path)) << path;
    }
}

// A folder standing where a unit file goes is no refusal of the application folder: that entry
// is skipped and named, every other file is written, and the next archive is extracted.
TEST(ArchiveUnpack, AFolderWhereAFileGoesSkipsThatFileAlone) {
    TempFolder ta;
    TempFolder app;
    auto contents = writeGameFolder(ta, [](int i) { return i % 40 == 0; });
    contents.erase("units/U100.FBI");
    app.write("units/U100.FBI/inside.txt", "a folder where a unit file goes");
    contents["units/U100.FBI/inside.txt"] = "a folder where a unit file goes";
    test::RecordingPrompts prompts;
    ExtractionRun run(core::AppFolder(app.path()), prompts);

    const auto outcome = run.run(ta.path(), {.original = true, .cc = true}, {}, {});

    EXPECT_TRUE(outcome.restartRequired());
    EXPECT_FALSE(outcome.writeFailure);
    EXPECT_EQ(outcome.clashing, std::vector<std::string>{"units\\U100.FBI (totala1.hpi)"});
    EXPECT_EQ(prompts.messages, (std::vector<test::RecordingPrompts::Shown>{
                                    {"Files Skipped", clashingText({"units\\U100.FBI (totala1.hpi)"})}}));
    auto onDisk = filesBelow(app.path());
    onDisk.erase("UnitSources.txt");
    EXPECT_EQ(onDisk, contents);
}

}  // namespace
}  // namespace velmora::extract
