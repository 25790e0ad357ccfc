// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/HpiArchive.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using namespace std::string_view_literals;
using namespace std::string_literals;
using test::HpiImage;
using test::HpiMethod;
using test::HpiWriter;
using test::putU32;

// Every in-memory archive is opened under the name "test.hpi", which the refusal tests expect to
// find again in error().file.
Result<HpiArchive> openBytes(std::string bytes) {
    return HpiArchive::fromBytes(std::move(bytes), "test.hpi");
}

// Unit-file-like text with repeats and some noise, so every compressor has work to do.
std::string content(std::size_t size, unsigned seed) {
    // The generator is seeded from the caller's argument, so the same size and seed always give
    // the same bytes; the round trip relies on this to rebuild the expected content instead of
    // storing it.
    std::mt19937 random(seed);
    std::string out;
    // Whole records plus one random byte are appended until the size is reached or passed. The
    // resize then cuts the last record, so a size of 0 skips the loop and gives an empty string.
    while (out.size() < size) {
        out +=
            "[UNITINFO]\r\n{\r\n\tUnitName=UNIT" + std::to_string(random() % 1000) + ";\r\n\tSide=ARM;\r\n";
        out.push_back(static_cast<char>(random() % 256));
    }
    out.resize(size);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The ready-made archives of the format notes, byte for byte.

struct FixtureCase {
    const char* name;
    std::string_view bytes;
    std::vector<std::pair<std::string, bool>> entries;  // path, is a folder
    // The spelling handed to find(); several rows use other case or forward slashes than the
    // listed path.
    std::string file;
    std::string text;
    // gtest prints only the case's name, not its raw bytes, when it reports a parameter.
    friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }
};

class HpiFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(HpiFixture, ListsAndUnpacks) {
    const auto& c = GetParam();
    auto archive = openBytes(std::string(c.bytes));
    ASSERT_TRUE(archive) << archive.error().describe();
    std::vector<std::pair<std::string, bool>> listed;
    // The whole listing is compared as one vector, so both the order of entries() and each
    // isDirectory flag must match.
    for (const auto& entry : archive->entries()) listed.emplace_back(entry.path, entry.isDirectory);
    EXPECT_EQ(listed, c.entries);
    // find() yields an index that is tested for presence before it is used with read().
    const auto index = archive->find(c.file);
    ASSERT_TRUE(index);
    auto bytes = archive->read(*index);
    ASSERT_TRUE(bytes) << bytes.error().describe();
    EXPECT_EQ(*bytes, c.text);
}

// Each row pairs a fixed byte image with the listing it must produce and one file it must unpack.
// The lookups "dir/b.txt" and "a.txt" also go through the case- and separator-insensitive path of
// find().
INSTANTIATE_TEST_SUITE_P(
    FormatNotes, HpiFixture,
    testing::Values(FixtureCase{"F1StoredPlain",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x34\x00\x00\x00\x00\x00\x00\x00"
                                "\x14\x00\x00\x00\x01\x00\x00\x00\x1C\x00\x00\x00\x25\x00\x00\x00"
                                "\x2B\x00\x00\x00\x00\x41\x2E\x54\x58\x54\x00\x34\x00\x00\x00\x05"
                                "\x00\x00\x00\x00\x48\x45\x4C\x4C\x4F"sv,
                                {{"A.TXT", false}},
                                "A.TXT",
                                "HELLO"},
                    FixtureCase{"F1eStoredWithKey",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x34\x00\x00\x00\x7D\x00\x00\x00"
                                "\x14\x00\x00\x00\xE0\xE0\xE3\xE2\xF1\xEC\xEF\xEE\xCC\xE8\xEB\xEA"
                                "\xFE\xD4\xD7\xD6\xD1\x91\xFD\x86\x85\x88\xDF\xEA\xD9\xD8\xDB\xDF"
                                "\xC5\xC4\xC7\xC6\x89\x85\x8F\x8E\x82"sv,
                                {{"A.TXT", false}},
                                "A.TXT",
                                "HELLO"},
                    FixtureCase{"F2Lz77InAFolder",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x49\x00\x00\x00\x00\x00\x00\x00"
                                "\x14\x00\x00\x00\x01\x00\x00\x00\x1C\x00\x00\x00\x25\x00\x00\x00"
                                "\x29\x00\x00\x00\x01\x44\x49\x52\x00\x01\x00\x00\x00\x31\x00\x00"
                                "\x00\x3A\x00\x00\x00\x40\x00\x00\x00\x00\x42\x2E\x54\x58\x54\x00"
                                "\x49\x00\x00\x00\x07\x00\x00\x00\x01\x1A\x00\x00\x00\x53\x51\x53"
                                "\x48\x02\x01\x00\x07\x00\x00\x00\x07\x00\x00\x00\xA2\x00\x00\x00"
                                "\x0C\x41\x42\x13\x00\x00\x00"sv,
                                {{"DIR", true}, {"DIR\\B.TXT", false}},
                                "DIR\\B.TXT",
                                "ABABABA"},
                    FixtureCase{"F2eLz77ScrambledWithKey",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x49\x00\x00\x00\x7D\x00\x00\x00"
                                "\x14\x00\x00\x00\xE0\xE0\xE3\xE2\xF1\xEC\xEF\xEE\xCC\xE8\xEB\xEA"
                                "\xFC\xD4\xD7\xD6\xD0\x94\x9A\x80\xDD\xDD\xDF\xDE\xD9\xE9\xDB\xDA"
                                "\xC5\xFE\xC7\xC6\xC1\x80\xC3\xC2\xCD\xCC\x8D\xE0\x9D\x90\x9F\xCA"
                                "\xFC\xB4\xB7\xB6\xB6\xB0\xB3\xB2\xBC\xA6\xBF\xBE\xB9\xEB\xEA\xE9"
                                "\xED\xA6\xA6\xA7\xA6\xA0\xA3\xA2\xAA\xAC\xAF\xAE\x69\xA8\xAB\xAA"
                                "\x99\xD5\xD5\x85\x99\x9A\x9F"sv,
                                {{"DIR", true}, {"DIR\\B.TXT", false}},
                                "dir/b.txt",
                                "ABABABA"},
                    FixtureCase{"F3Zlib",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x34\x00\x00\x00\x00\x00\x00\x00"
                                "\x14\x00\x00\x00\x01\x00\x00\x00\x1C\x00\x00\x00\x25\x00\x00\x00"
                                "\x2B\x00\x00\x00\x00\x5A\x2E\x54\x58\x54\x00\x34\x00\x00\x00\x05"
                                "\x00\x00\x00\x02\x20\x00\x00\x00\x53\x51\x53\x48\x02\x02\x00\x0D"
                                "\x00\x00\x00\x05\x00\x00\x00\x1B\x06\x00\x00\x78\x9C\xF3\x70\xF5"
                                "\xF1\xF1\x07\x00\x04\x4C\x01\x75"sv,
                                {{"Z.TXT", false}},
                                "Z.TXT",
                                "HELLO"},
                    FixtureCase{"F4StoredChunk",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x34\x00\x00\x00\x00\x00\x00\x00"
                                "\x14\x00\x00\x00\x01\x00\x00\x00\x1C\x00\x00\x00\x25\x00\x00\x00"
                                "\x2B\x00\x00\x00\x00\x53\x2E\x42\x49\x4E\x00\x34\x00\x00\x00\x03"
                                "\x00\x00\x00\x02\x16\x00\x00\x00\x53\x51\x53\x48\x02\x00\x00\x03"
                                "\x00\x00\x00\x03\x00\x00\x00\x06\x00\x00\x00\x01\x02\x03"sv,
                                {{"S.BIN", false}},
                                "S.BIN",
                                "\x01\x02\x03"},
                    // The root's entries lie away from its listing: the listing's offset is what counts.
                    FixtureCase{"EntriesAwayFromTheirListing",
                                "\x48\x41\x50\x49\x00\x00\x01\x00\x3D\x00\x00\x00\x00\x00\x00\x00"
                                "\x14\x00\x00\x00\x01\x00\x00\x00\x25\x00\x00\x00\xFF\xFF\xFF\xFF"
                                "\xFF\xFF\xFF\xFF\xFF\x2E\x00\x00\x00\x34\x00\x00\x00\x00\x41\x2E"
                                "\x54\x58\x54\x00\x3D\x00\x00\x00\x05\x00\x00\x00\x00\x48\x45\x4C"
                                "\x4C\x4F"sv,
                                {{"A.TXT", false}},
                                "a.txt",
                                "HELLO"}),
    test::CaseName());

// ---------------------------------------------------------------------------------------------
// Archives of every kind the writer makes read back to the bytes put in.

struct RoundTripCase {
    const char* name;
    HpiMethod method;
    // Passed to build(); the StoredPlain and StoredWithKey rows differ only in this value.
    std::uint32_t key;
    // Passed to each addFile() call as its scrambled flag.
    bool scrambled;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class HpiRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(HpiRoundTrip, EverySizeReadsBackExactly) {
    const auto& c = GetParam();
    // 0, 1, one full piece, one byte into a second piece, several pieces.
    const std::vector<std::size_t> sizes = {0, 1, 65536, 65537, 200000};
    // One writer collects every size plus a nested file and an empty folder, so all of them share
    // a single directory.
    HpiWriter writer;
    for (const std::size_t size : sizes) {
        // Using the size as the seed gives each file its own content and lets the check below
        // regenerate it.
        writer.addFile("data\\F" + std::to_string(size) + ".BIN", content(size, static_cast<unsigned>(size)),
                       c.method, c.scrambled);
    }
    // addFile() returns the writer for chaining. addDirectory("empty") adds a folder that holds
    // nothing.
    writer.addFile("data\\deeper\\unit.fbi", "[UNITINFO]", c.method, c.scrambled).addDirectory("empty");
    // A trailer string is passed to build(); the archive must still open and list exactly the
    // entries below.
    auto archive = openBytes(writer.build(c.key, "HPIPack trailer"));
    ASSERT_TRUE(archive) << archive.error().describe();

    std::vector<std::string> paths;
    for (const auto& entry : archive->entries())
        paths.push_back(entry.path + (entry.isDirectory ? "\\" : ""));
    // The folders "data" and "data\\deeper" appear even though only files were added under them.
    // F200000 comes after F65537, so the order is the order of adding, not a sorted one.
    EXPECT_EQ(paths, (std::vector<std::string>{"data\\", "data\\F0.BIN", "data\\F1.BIN", "data\\F65536.BIN",
                                               "data\\F65537.BIN", "data\\F200000.BIN", "data\\deeper\\",
                                               "data\\deeper\\unit.fbi", "empty\\"}));
    for (const std::size_t size : sizes) {
        const auto index = archive->find("data\\F" + std::to_string(size) + ".BIN");
        ASSERT_TRUE(index);
        // The size stored in the listing must match the size that was written, including 0.
        EXPECT_EQ(archive->entries()[*index].size, size);
        auto bytes = archive->read(*index);
        ASSERT_TRUE(bytes) << bytes.error().describe();
        // Comparing with == inside EXPECT_TRUE means a failure does not print two strings of up to
        // 200000 bytes. The streamed size tells which file failed.
        EXPECT_TRUE(*bytes == content(size, static_cast<unsigned>(size))) << size;
    }
}

// The rows cover all four methods, zero and non-zero keys, and both scrambled settings. The last
// row's key 0x1237D has the low byte 0x7D, so it must read like the 0x7D rows.
INSTANTIATE_TEST_SUITE_P(
    Writer, HpiRoundTrip,
    testing::Values(RoundTripCase{"StoredPlain", HpiMethod::Stored, 0, false},
                    RoundTripCase{"StoredWithKey", HpiMethod::Stored, 0x7D, false},
                    RoundTripCase{"Lz77WithKeyScrambled", HpiMethod::Lz77, 0x7D, true},
                    RoundTripCase{"Lz77PlainUnscrambled", HpiMethod::Lz77, 0, false},
                    RoundTripCase{"ZlibPlainScrambled", HpiMethod::Zlib, 0, true},
                    RoundTripCase{"ZlibOtherKeyUnscrambled", HpiMethod::Zlib, 0xC0, false},
                    RoundTripCase{"StoredChunksWithKey", HpiMethod::StoredChunks, 0xFF, true},
                    // Only the key's low byte counts.
                    RoundTripCase{"KeyWithUpperBits", HpiMethod::Lz77, 0x1237D, true}),
    test::CaseName());

TEST(HpiArchive, FindsEntriesByExactSpellingThenWithoutRegardToCase) {
    // "Units" and "units" become two separate folders. The indexes are therefore 0 Units, 1
    // ARMCOM.FBI, 2 units, 3 armcom.fbi, 4 Other.fbi.
    auto archive = openBytes(HpiWriter()
                                 .addFile("Units\\ARMCOM.FBI", "capital")
                                 .addFile("units\\armcom.fbi", "small")
                                 .addFile("units\\Other.fbi", "other")
                                 .build());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->find("Units\\ARMCOM.FBI"), 1U);
    // An exact spelling wins even though the case-insensitive match would find index 1 first.
    EXPECT_EQ(archive->find("units\\armcom.fbi"), 3U);
    // Case and slash direction are both ignored here. Two entries match, and the lower index is
    // returned.
    EXPECT_EQ(archive->find("UNITS/ARMCOM.fbi"), 1U);  // the first of equal names wins
    EXPECT_EQ(archive->find("UNITS\\OTHER.FBI"), 4U);
    EXPECT_FALSE(archive->find("units\\missing.fbi"));
    // A prefix of a name is not a match; only whole paths are found.
    EXPECT_FALSE(archive->find("units\\Other"));
}

TEST(HpiArchive, EmptyArchiveAndDeepFoldersOpen) {
    // An archive with no files still opens when a key is set, and it lists nothing.
    auto empty = openBytes(HpiWriter().build(0x7D));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries().empty());

    std::string path;
    // This builds 64 nested folders of one letter each; the path stays far below the 255-character
    // limit tested further down.
    for (int i = 0; i < 64; ++i) path += "d\\";
    auto deep = openBytes(HpiWriter().addFile(path + "x.fbi", "x").build());
    ASSERT_TRUE(deep) << deep.error().describe();
    // 64 folders plus the file give 65 entries. One more level is refused in
    // FoldersNestedTooDeeply.
    EXPECT_EQ(deep->entries().size(), 65U);
}

TEST(HpiArchive, EntryOperationsRefuseFoldersAndUnknownIndexes) {
    auto archive = openBytes(HpiWriter().addFile("units\\a.fbi", "a").build());
    ASSERT_TRUE(archive);
    // Index 0 is the folder "units", so reading it is a Usage error rather than a missing entry.
    EXPECT_EQ(archive->read(0).error().kind, ErrorKind::Usage);
    // Only indexes 0 and 1 exist, so 2 is NotFound.
    EXPECT_EQ(archive->read(2).error().kind, ErrorKind::NotFound);
}

// ---------------------------------------------------------------------------------------------
// Archives that are refused whole: one defect per row.

struct RefusedCase {
    const char* name;
    const char* why;  // part of the error's message
    // The bytes are built lazily, so each row makes its own image when the test runs.
    std::function<std::string()> make;
    // The kind of error the refusal must carry.
    ErrorKind kind;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

// A small valid archive: a file in the root, a folder, a folder inside it.
HpiImage sample() {
    // Three methods sit at three depths, so both the header rows and the directory rows below have
    // a root file, a folder and a nested folder to patch.
    return HpiWriter()
        .addFile("A.TXT", "HELLO", HpiMethod::Stored)
        .addFile("DIR\\B.TXT", "ABABABA", HpiMethod::Lz77)
        .addFile("DIR\\SUB\\C.TXT", "zlib", HpiMethod::Zlib)
        .buildImage();
}

// The sample with one change made by `patch`.
std::function<std::string()> patched(std::function<void(HpiImage&)> patch) {
    // The patch is captured by value. Each call builds a fresh sample, so no row sees another
    // row's changes.
    return [patch] {
        HpiImage image = sample();
        patch(image);
        return image.bytes;
    };
}

class HpiRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(HpiRefused, OpenFailsWithAClearError) {
    const auto& c = GetParam();
    auto archive = openBytes(c.make());
    // Each row must be refused at open() time, before any entry is read.
    ASSERT_FALSE(archive);
    EXPECT_EQ(archive.error().kind, c.kind);
    EXPECT_EQ(archive.error().file, "test.hpi");
    EXPECT_NE(archive.error().message.find(c.why), std::string::npos) << archive.error().message;
    // Only Format errors are required to report where in the file the fault lies; Unsupported
    // refusals are not checked for an offset.
    if (c.kind == ErrorKind::Format) {
        EXPECT_GE(archive.error().offset, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Header, HpiRefused,
    testing::Values(
        RefusedCase{"TooShort", "too short", [] { return sample().bytes.substr(0, 19); }, ErrorKind::Format},
        RefusedCase{"NotHapi", "not an HPI archive", patched([](HpiImage& i) { i.bytes[3] = 'X'; }),
                    ErrorKind::Format},
        RefusedCase{"SavedGame", "saved game", patched([](HpiImage& i) { i.bytes.replace(4, 4, "BANK"); }),
                    ErrorKind::Unsupported},
        RefusedCase{"KingdomsArchive", "Kingdoms",
                    patched([](HpiImage& i) { putU32(i.bytes, 4, 0x00020000); }), ErrorKind::Unsupported},
        RefusedCase{"UnknownVersion", "unknown version",
                    patched([](HpiImage& i) { putU32(i.bytes, 4, 0x00010001); }), ErrorKind::Unsupported},
        RefusedCase{"DirectoryEndPastTheFile", "directory's bounds", patched([](HpiImage& i) {
                        // The word at offset 8 is set one byte past the image's end.
                        putU32(i.bytes, 8, static_cast<std::uint32_t>(i.bytes.size() + 1));
                    }),
                    ErrorKind::Format},
        RefusedCase{"DirectoryTooSmallForTheRoot", "directory's bounds",
                    patched([](HpiImage& i) { putU32(i.bytes, 8, 0x14 + 7); }), ErrorKind::Format},
        RefusedCase{"StartInsideTheHeader", "directory's bounds",
                    patched([](HpiImage& i) { putU32(i.bytes, 16, 0x10); }), ErrorKind::Format},
        RefusedCase{"StartPastDirectoryEnd", "directory's bounds",
                    patched([](HpiImage& i) { putU32(i.bytes, 16, i.directoryEnd + 4); }),
                    ErrorKind::Format}),
    test::CaseName());

// These rows patch through the offsets the writer records for each entry: entryOffset for the
// entry itself, dataOffset for what it points at, and directoryEnd for the end of the directory.
INSTANTIATE_TEST_SUITE_P(
    Directory, HpiRefused,
    testing::Values(
        RefusedCase{"RootCountBeyondTheDirectory", "entries lie outside",
                    patched([](HpiImage& i) { putU32(i.bytes, 0x14, 1000); }), ErrorKind::Format},
        RefusedCase{"EntriesBeforeTheDirectory", "entries lie outside",
                    patched([](HpiImage& i) { putU32(i.bytes, 0x18, 4); }), ErrorKind::Format},
        RefusedCase{"EntriesPastTheDirectory", "entries lie outside",
                    patched([](HpiImage& i) { putU32(i.bytes, 0x18, i.directoryEnd); }), ErrorKind::Format},
        RefusedCase{"NameOutsideTheDirectory", "name lies outside", patched([](HpiImage& i) {
                        // The first word of A.TXT's entry is set to directoryEnd, the first byte
                        // outside the directory.
                        putU32(i.bytes, i.entry("A.TXT").entryOffset, i.directoryEnd);
                    }),
                    ErrorKind::Format},
        RefusedCase{"NameWithoutNul", "name runs past", patched([](HpiImage& i) {
                        // A.TXT's first word now points at the directory's last byte. Overwriting
                        // that byte with 'x' leaves no NUL before the directory ends.
                        putU32(i.bytes, i.entry("A.TXT").entryOffset, i.directoryEnd - 1);
                        i.bytes[i.directoryEnd - 1] = 'x';
                    }),
                    ErrorKind::Format},
        RefusedCase{"EntryFlagSeven", "neither a file nor a folder",
                    patched([](HpiImage& i) { i.bytes[i.entry("A.TXT").entryOffset + 8] = 7; }),
                    ErrorKind::Format},
        RefusedCase{"FolderListingOutside", "listing lies outside", patched([](HpiImage& i) {
                        // DIR's second word is set to directoryEnd - 4, which the reader must
                        // judge too close to the end to hold the listing.
                        putU32(i.bytes, i.entry("DIR").entryOffset + 4, i.directoryEnd - 4);
                    }),
                    ErrorKind::Format},
        RefusedCase{"FileRecordOutside", "record lies outside", patched([](HpiImage& i) {
                        // Likewise, A.TXT's second word is set to directoryEnd - 8 for the file
                        // record.
                        putU32(i.bytes, i.entry("A.TXT").entryOffset + 4, i.directoryEnd - 8);
                    }),
                    ErrorKind::Format},
        RefusedCase{"UnknownCompression", "unknown compression",
                    patched([](HpiImage& i) { i.bytes[i.entry("A.TXT").dataOffset + 8] = 3; }),
                    ErrorKind::Format},
        RefusedCase{"FolderLoopsBackToTheRoot", "reached twice",
                    patched([](HpiImage& i) { putU32(i.bytes, i.entry("DIR\\SUB").entryOffset + 4, 0x14); }),
                    ErrorKind::Format},
        RefusedCase{"TwoFoldersShareOneListing", "reached twice", patched([](HpiImage& i) {
                        // Setting flag byte 1 turns A.TXT into a folder. Its second word is set to
                        // DIR's dataOffset, so two folders point at the same listing.
                        const auto& file = i.entry("A.TXT");
                        putU32(i.bytes, file.entryOffset + 4, i.entry("DIR").dataOffset);
                        i.bytes[file.entryOffset + 8] = 1;
                    }),
                    ErrorKind::Format},
        RefusedCase{"FoldersNestedTooDeeply", "nested too deeply",
                    [] {
                        std::string path;
                        // 65 levels, one more than EmptyArchiveAndDeepFoldersOpen accepts.
                        for (int i = 0; i < 65; ++i) path += "d\\";
                        return HpiWriter().addFile(path + "x.fbi", "x").build();
                    },
                    ErrorKind::Format},
        RefusedCase{
            "PathLongerThan255", "longer than 255",
            [] {
                // 200 + 1 + 60 = 261 characters in total, though no single name exceeds 255.
                return HpiWriter().addFile(std::string(200, 'd') + "\\" + std::string(60, 'f'), "x").build();
            },
            ErrorKind::Format}),
    test::CaseName());

// ---------------------------------------------------------------------------------------------
// Damage inside one file: the archive opens, that file fails alone, its neighbour reads.

void replaceLastPayload(HpiImage& image, std::string_view path, std::string_view payload,
                        std::uint32_t declared) {
    // The patched file must be the last in the image, because everything after its last chunk
    // header is thrown away.
    const auto& entry = image.entry(path);
    const std::uint32_t chunk = entry.chunkOffsets.back();
    // Only the last chunk's first 19 bytes are kept; the new payload is appended in place of the
    // old one.
    image.bytes.resize(chunk + 19);
    image.bytes += payload;
    std::uint32_t sum = 0;
    // The byte sum of the payload is taken over unsigned chars and may wrap in 32 bits.
    for (const char c : payload) sum += static_cast<unsigned char>(c);
    image.bytes[chunk + 6] = 0;  // not scrambled
    putU32(image.bytes, chunk + 7, static_cast<std::uint32_t>(payload.size()));
    // The declared size is set apart from the payload length, so rows can make the two disagree.
    putU32(image.bytes, chunk + 11, declared);
    putU32(image.bytes, chunk + 15, sum);
    // The chunk table word for the last chunk is rewritten to match the new chunk length of 19
    // plus the payload.
    putU32(image.bytes, entry.fileDataOffset + 4 * (entry.chunkOffsets.size() - 1),
           static_cast<std::uint32_t>(19 + payload.size()));
}

std::string zlibOf(std::string_view text) {
    // A single unscrambled zlib file. Since it is the only file, its first chunk runs to the end
    // of the image.
    HpiImage image = HpiWriter().addFile("Z", std::string(text), HpiMethod::Zlib, false).buildImage();
    const std::uint32_t chunk = image.entry("Z").chunkOffsets.front();
    // Only the compressed payload after the 19-byte chunk header is returned, ready for
    // lastPayload().
    return image.bytes.substr(chunk + 19);
}

struct DamagedEntryCase {
    const char* name;
    const char* why;  // part of the error's message
    HpiMethod method;
    // The content written for BAD.BIN before the patch is applied.
    std::string text;
    std::function<void(HpiImage&)> patch;
    friend void PrintTo(const DamagedEntryCase& c, std::ostream* os) { *os << c.name; }
};

class HpiDamagedEntry : public testing::TestWithParam<DamagedEntryCase> {};

TEST_P(HpiDamagedEntry, FailsAloneWithAnOffset) {
    const auto& c = GetParam();
    // GOOD.TXT is added first, so its data lies before BAD.BIN's and survives the truncation in
    // replaceLastPayload().
    HpiImage image = HpiWriter()
                         .addFile("GOOD.TXT", "still here", HpiMethod::Zlib)
                         .addFile("BAD.BIN", c.text, c.method, false)
                         .buildImage();
    // BAD.BIN is written unscrambled, so the patches land as plain bytes.
    c.patch(image);
    // The trailing text is appended after the patch, so the reader must not depend on BAD.BIN's
    // data ending the file.
    image.bytes += "HPIPack trailer, never read";
    auto archive = openBytes(image.bytes);
    ASSERT_TRUE(archive) << archive.error().describe();
    auto good = archive->read(*archive->find("GOOD.TXT"));
    ASSERT_TRUE(good) << good.error().describe();
    EXPECT_EQ(*good, "still here");
    auto bad = archive->read(*archive->find("BAD.BIN"));
    // The streamed message is built only when the assertion fails, that is, when bad holds a
    // value, so bad-> is valid there.
    ASSERT_FALSE(bad) << "read " << bad->size() << " bytes";
    EXPECT_EQ(bad.error().kind, ErrorKind::Format);
    EXPECT_NE(bad.error().message.find(c.why), std::string::npos) << bad.error().message;
    // The error must name the entry that failed as well as the offset.
    EXPECT_EQ(bad.error().entry, "BAD.BIN");
    EXPECT_GE(bad.error().offset, 0);
}

std::function<void(HpiImage&)> chunkByte(std::uint32_t at, char value) {
    // Offsets are counted from the start of BAD.BIN's first chunk.
    return [at, value](HpiImage& i) { i.bytes[i.entry("BAD.BIN").chunkOffsets.front() + at] = value; };
}
std::function<void(HpiImage&)> chunkU32(std::uint32_t at, std::uint32_t value) {
    return [at, value](HpiImage& i) { putU32(i.bytes, i.entry("BAD.BIN").chunkOffsets.front() + at, value); };
}
std::function<void(HpiImage&)> record(std::uint32_t at, std::uint32_t value) {
    // Offsets are counted from BAD.BIN's file record. Offset 0 and offset 4 are its first and
    // second words.
    return [at, value](HpiImage& i) { putU32(i.bytes, i.entry("BAD.BIN").dataOffset + at, value); };
}
std::function<void(HpiImage&)> lastPayload(std::string payload, std::uint32_t declared) {
    return [payload, declared](HpiImage& i) { replaceLastPayload(i, "BAD.BIN", payload, declared); };
}

INSTANTIATE_TEST_SUITE_P(
    Data, HpiDamagedEntry,
    testing::Values(
        DamagedEntryCase{"StoredRunsPastTheEnd", "runs past the end", HpiMethod::Stored, "HELLO",
                         record(4, 100000)},
        DamagedEntryCase{"StoredStartsPastTheEnd", "runs past the end", HpiMethod::Stored, "HELLO",
                         record(0, 0x00FFFFFF)},
        DamagedEntryCase{"SizeWithTheSignBit", "impossible offset or size", HpiMethod::Stored, "HELLO",
                         record(4, 0x80000000)},
        DamagedEntryCase{"ChunkTablePastTheEnd", "chunks run past the end", HpiMethod::Zlib, "HELLO",
                         record(4, 0x7FFF0000)},
        DamagedEntryCase{"TableEntryBelowAHeader", "impossible size", HpiMethod::Zlib, "HELLO",
                         [](HpiImage& i) { putU32(i.bytes, i.entry("BAD.BIN").fileDataOffset, 5); }},
        DamagedEntryCase{"TableEntryDisagreesWithTheChunk", "disagrees with the chunk table", HpiMethod::Zlib,
                         "HELLO",
                         [](HpiImage& i) {
                             const auto at = i.entry("BAD.BIN").fileDataOffset;
                             // The first chunk table word is increased by one, so the table and
                             // the chunk no longer agree on the length.
                             putU32(i.bytes, at, test::getU32(i.bytes, at) + 1);
                         }},
        DamagedEntryCase{"NoSqshMark", "SQSH", HpiMethod::Zlib, "HELLO", chunkByte(0, 'X')},
        DamagedEntryCase{"ChecksumMismatch", "checksum", HpiMethod::Zlib, "HELLO", chunkByte(19, '\x01')},
        DamagedEntryCase{"ChunkDeclaresMoreThanAPiece", "more than 65536", HpiMethod::Zlib, "HELLO",
                         chunkU32(11, 65537)},
        DamagedEntryCase{"ChunkDeclaresMoreThanTheFile", "more bytes than the file holds", HpiMethod::Zlib,
                         "HELLO", chunkU32(11, 6)},
        DamagedEntryCase{"UnknownChunkMethod", "unknown compression", HpiMethod::Zlib, "HELLO",
                         chunkByte(5, 7)},
        DamagedEntryCase{"StoredChunkSizesDisagree", "stored chunk's sizes disagree", HpiMethod::StoredChunks,
                         "HELLO", lastPayload("HELLO!", 5)},
        DamagedEntryCase{"Lz77WithoutEndMarker", "before its end marker", HpiMethod::Lz77, "ABC",
                         lastPayload("\x00"
                                     "ABC"s,
                                     3)},
        DamagedEntryCase{"Lz77EndsEarly", "before the chunk's declared size", HpiMethod::Lz77, "ABCD",
                         lastPayload("\x08"
                                     "ABC\x00\x00"s,
                                     4)},
        DamagedEntryCase{"ZlibGarbage", "zlib data is damaged", HpiMethod::Zlib, "HELLO",
                         lastPayload("not zlib at all", 5)},
        DamagedEntryCase{"ZlibGivesMore", "more bytes than the chunk declares", HpiMethod::Zlib, "HELLO",
                         lastPayload(zlibOf("HELLO!"), 5)},
        DamagedEntryCase{"ZlibGivesLess", "ends before the chunk's declared size", HpiMethod::Zlib, "HELLO",
                         lastPayload(zlibOf("HELL"), 5)},
        DamagedEntryCase{"ZlibCutShort", "ends before its end", HpiMethod::Zlib, "HELLO",
                         lastPayload(zlibOf("HELLO").substr(0, zlibOf("HELLO").size() - 3), 5)},
        DamagedEntryCase{"ChunksShortOfTheFileSize", "fewer bytes than its size", HpiMethod::StoredChunks,
                         "HELLO", lastPayload("HELL", 4)}),
    test::CaseName());

// ---------------------------------------------------------------------------------------------
// Sweeps: every truncation and many random corruptions of one archive. Nothing may crash or
// read out of bounds (the sanitizers watch), and what reads must have exactly its size.

HpiImage sweepArchive() {
    // The image mixes Stored, Lz77 and Zlib files with an empty folder and a key. BIG.PCX holds
    // 66200 bytes, so it needs more than one 65536-byte piece.
    return HpiWriter()
        .addFile("units\\ARMCOM.FBI", content(300, 1), HpiMethod::Stored)
        .addFile("units\\CORCOM.FBI", content(700, 2), HpiMethod::Lz77)
        .addDirectory("empty")
        .addFile("unitpics\\ARMCOM.PCX", content(900, 3), HpiMethod::Zlib)
        .addFile("unitpics\\BIG.PCX", std::string(66000, 'x') + content(200, 4), HpiMethod::Lz77)
        .buildImage(0x7D, "trailer");
}

// Opens and reads every file; returns how many files failed, or -1 when the open failed.
int readEverything(const std::string& bytes) {
    // Returning -1 keeps a failed open apart from per-file failures. Both count as nonzero for the
    // sweeps.
    auto archive = openBytes(bytes);
    if (!archive) return -1;
    int failed = 0;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const auto& entry = archive->entries()[i];
        if (entry.isDirectory) continue;
        std::size_t got = 0;
        // readEntry() hands the data over in parts. The running total is checked as it grows, so
        // an overrun is caught even when the read then fails.
        auto read = archive->readEntry(i, [&](std::span<const std::uint8_t> part) -> Result<void> {
            got += part.size();
            EXPECT_LE(got, entry.size) << "more bytes than declared";
            // An empty success lets readEntry() go on to the next part.
            return {};
        });
        if (!read) {
            ++failed;
        } else {
            // Only a successful read must deliver exactly the declared size; a failed one may stop
            // early.
            EXPECT_EQ(got, entry.size);
        }
    }
    return failed;
}

TEST(HpiSweep, EveryTruncationFailsCleanly) {
    const HpiImage image = sweepArchive();
    // The untouched image must read fully, or every truncation below would pass trivially.
    ASSERT_EQ(readEverything(image.bytes), 0);
    // Lengths from dataEnd onward are not tried; only cuts inside the data are required to be
    // noticed.
    for (std::size_t length = 0; length < image.dataEnd; ++length) {
        // Every byte up to the end of the data belongs to something that is needed.
        EXPECT_NE(readEverything(image.bytes.substr(0, length)), 0) << "length " << length;
    }
}

TEST(HpiSweep, RandomCorruptionNeverBreaksTheReader) {
    const HpiImage image = sweepArchive();
    // A fixed seed makes every run try the same corruptions.
    std::mt19937 random(20240611);
    int noticed = 0;
    constexpr int kRounds = 3000;
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes = image.bytes;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f) {
            // Only bytes before dataEnd are changed. The new value may equal the old one, so some
            // rounds change nothing at all.
            bytes[random() % image.dataEnd] = static_cast<char>(random() % 256);
        }
        if (readEverything(bytes) != 0) ++noticed;
    }
    // Stored bytes carry no checksum, so not every change can be noticed, but most are.
    EXPECT_GT(noticed, kRounds / 2);
}

// ---------------------------------------------------------------------------------------------
// Extraction to a file. (The real community archives are checked through velmora-cli.)

TEST(HpiArchive, ExtractReplacesAFileAndAFailureLeavesItAlone) {
    test::TempFolder temp;
    // Index 0 is the folder "units", so index 1 below is units\\A.FBI.
    const fs::path archivePath = temp.write("a.hpi", HpiWriter()
                                                         .addFile("units\\A.FBI", "new", HpiMethod::Lz77)
                                                         .addFile("units\\B.FBI", "bbb", HpiMethod::Zlib)
                                                         .build(0x7D));
    // The target already exists with other content, so the extraction has to replace it.
    const fs::path target = temp.write("out/A.FBI", "old content");
    auto archive = HpiArchive::open(archivePath);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->extract(1, target));
    EXPECT_EQ(test::readBytes(target), "new");

    // B's chunk is damaged on disk: the old file stays, no temporary file is left behind.
    HpiImage image = HpiWriter().addFile("units\\B.FBI", "bbb", HpiMethod::Zlib).buildImage();
    // One bit of the second payload byte of B's first chunk is flipped. The archive still opens,
    // but the read fails.
    image.bytes[image.entry("units\\B.FBI").chunkOffsets.front() + 20] ^= 1;
    auto damaged = HpiArchive::open(temp.write("d.hpi", image.bytes));
    ASSERT_TRUE(damaged);
    auto result = damaged->extract(1, target);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Format);
    // Damage carries no system error number, unlike the Io case below.
    EXPECT_EQ(result.error().code, 0);
    EXPECT_EQ(test::readBytes(target), "new");
    // The folder "out" still holds only A.FBI, so the failed extraction left no extra file there.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "out"), fs::directory_iterator()), 1);

    // A destination the system refuses: Io with the system's error number, unlike damage.
    auto refused = archive->extract(1, temp.path() / "missing" / "A.FBI");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Io);
    EXPECT_EQ(refused.error().code, ENOENT);
}

TEST(HpiArchive, MissingFileIsNotFound) {
    test::TempFolder temp;
    // A missing archive is NotFound, while a missing destination folder in extract() is Io.
    auto archive = HpiArchive::open(temp.path() / "none.hpi");
    ASSERT_FALSE(archive);
    EXPECT_EQ(archive.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace velmora::extract
