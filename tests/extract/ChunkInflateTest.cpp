// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ChunkInflate.h"

#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace velmora::extract {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Text that packs well, like a unit file.
Bytes plain(std::size_t size) {
    // Builds whole lines until the bytes reach or pass size, then cuts them to exactly size, so
    // the same size always gives the same bytes; the test compares the output with
    // plain(c.declared) for that reason.
    Bytes bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        const std::string line = "\tBuildCostEnergy=" + std::to_string(i * 37 % 1000) + ";\r\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    bytes.resize(size);
    return bytes;
}

// compressBound gives the most room compress2 can need; size goes in as that room and comes back
// as the length written, which the resize keeps. Level 0 still gives a whole zlib stream, with
// header and checksum, but with its blocks stored as they are.
Bytes packed(const Bytes& data, int level = 6) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

struct ChunkCase {
    const char* name;
    Bytes in;
    std::size_t declared;  // the chunk's unpacked size
    std::string why;       // "" when it unpacks; otherwise how the answer begins
    friend void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<ChunkCase> chunkCases() {
    const Bytes data = plain(65536);
    const Bytes zipped = packed(data);
    std::vector<ChunkCase> cases;
    cases.push_back({"Exact", zipped, data.size(), ""});
    cases.push_back({"Stored", packed(data, 0), data.size(), ""});
    Bytes trailing = zipped;
    trailing.insert(trailing.end(), {1, 2, 3});
    cases.push_back({"BytesAfterTheEndIgnored", trailing, data.size(), ""});
    // One byte fewer is declared than the 65536 the stream gives, so the span is full before the
    // stream ends.
    cases.push_back({"MoreThanDeclared", zipped, data.size() - 1,
                     "the zlib data gives more bytes than the chunk declares"});
    // 1000 bytes are packed but 1001 declared; the output buffer is 65536 long, so the larger span
    // still fits in it.
    cases.push_back({"LessThanDeclared", packed(plain(1000)), 1001,
                     "the zlib data ends before the chunk's declared size"});
    cases.push_back({"CutShort",
                     Bytes(zipped.begin(), zipped.begin() + static_cast<std::ptrdiff_t>(zipped.size() / 2)),
                     data.size(), "the zlib data ends before its end"});
    Bytes header = zipped;
    // Changing this byte also breaks the header's own check, that its first two bytes read as one
    // number divide by 31; zlib tests that before the method, hence the words expected.
    header[0] = 0x79;  // no deflate
    cases.push_back({"BadHeader", header, data.size(), "the zlib data is damaged: incorrect header check"});
    Bytes check = zipped;
    // The stream ends with the Adler-32 of the data, so flipping one bit there lets inflation
    // finish but fails the check.
    check.back() = static_cast<std::uint8_t>(check.back() ^ 1U);
    cases.push_back({"BadChecksum", check, data.size(), "the zlib data is damaged: incorrect data check"});
    Bytes middle = zipped;
    // Only the start of this message is fixed: what zlib finds wrong in the overwritten block data
    // is left open.
    for (std::size_t i = 10; i < 40; ++i)
        middle[i] = 0xFF;
    cases.push_back({"DamagedMiddle", middle, data.size(), "the zlib data is damaged"});
    cases.push_back({"Empty", {}, 10, "the zlib data ends before its end"});
    return cases;
}

class ChunkInflation : public testing::TestWithParam<ChunkCase> {};

// Both engines give the same bytes and the same words, zlib's.
TEST_P(ChunkInflation, GivesZlibsAnswerWithEitherEngine) {
    const ChunkCase& c = GetParam();
    std::vector<InflateEngine> engines = {InflateEngine::Zlib};
    if (libdeflateBuiltIn()) engines.push_back(InflateEngine::Libdeflate);
    for (const InflateEngine engine : engines) {
        ChunkInflater inflater(engine);
        ASSERT_TRUE(inflater.ready());
        EXPECT_EQ(inflater.engine(), engine);
        // Twice: the inflater is used chunk after chunk.
        for (int round = 0; round < 2; ++round) {
            // Filled with 0xAA beforehand, so a byte the inflater never writes cannot pass for
            // plain text; only the first declared bytes are handed over and compared.
            Bytes out(65536, 0xAA);
            const std::string why =
                inflater.inflateChunk(c.in, std::span<std::uint8_t>(out.data(), c.declared));
            if (c.why.empty()) {
                EXPECT_EQ(why, "") << static_cast<int>(engine);
                EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.declared)),
                          plain(c.declared));
            } else {
                EXPECT_EQ(why.substr(0, c.why.size()), c.why) << static_cast<int>(engine) << ": " << why;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkInflation, testing::ValuesIn(chunkCases()), test::CaseName());

TEST(ChunkInflation, TheDefaultIsTheFastEngineWhereBuiltIn) {
    EXPECT_EQ(ChunkInflater().engine(),
              libdeflateBuiltIn() ? InflateEngine::Libdeflate : InflateEngine::Zlib);
}

}  // namespace
}  // namespace velmora::extract
