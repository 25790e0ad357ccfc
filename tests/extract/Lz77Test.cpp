// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/Lz77.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velmora::extract {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each character of `text` as one byte, so the writer's string output can be fed to the
// decoder.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Sizes the output buffer to `expected` before decoding, so `expected` is the declared size the
// decoder must fill exactly; a failure passes its error up unchanged, and a success comes back as
// a string so mismatches print as text.
Result<std::string> decode(const Bytes& in, std::size_t expected) {
    Bytes out(expected);
    if (auto done = decodeLz77(in, out); !done) return fail(done.error());
    return std::string(out.begin(), out.end());
}

// The length of `out` is also the declared size handed to the decoder, so each case checks the
// bytes and the size together.
struct DecodeCase {
    const char* name;
    Bytes in;
    std::string out;
    // GoogleTest prints a parameter through PrintTo; printing only the name keeps failure output
    // to the case name rather than a dump of the byte vector.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Lz77Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Lz77Decode, GivesTheExpectedBytes) {
    const auto& c = GetParam();
    auto got = decode(c.in, c.out.size());
    // Asserting first shows the decoder's own description on failure and keeps the dereference
    // below from running on an error.
    ASSERT_TRUE(got) << got.error().describe();
    EXPECT_EQ(*got, c.out);
}

// Beyond plain decoding, these cases pin down edge behaviour: a trailing byte after the end marker
// is ignored, and a stream can decode to a zero-size output.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Lz77Decode,
    testing::Values(
        DecodeCase{"LiteralsOnly", {0x08, 'A', 'B', 'C', 0x00, 0x00}, "ABC"},
        DecodeCase{"OverlappingReference", {0x0C, 'A', 'B', 0x13, 0x00, 0x00, 0x00}, "ABABABA"},
        // Offset 16 needs both bytes of the word, and its low byte is 0x00.
        DecodeCase{"OffsetAboveFifteen",
                   {0x00, 'a', 'b', 'c', 'd', 'e', 'f',  'g', 'h',  0x00, 'i',  'j',
                    'k',  'l', 'm', 'n', 'o', 'p', 0x06, 'q', 0x00, 0x01, 0x00, 0x00},
                   "abcdefghijklmnopqpq"},
        DecodeCase{"SpareByteAfterTheEndMarker", {0x0C, 'A', 'B', 0x13, 0x00, 0x00, 0x00, 0x4C}, "ABABABA"},
        // Slots not yet written hold the window's initial zeros.
        DecodeCase{"UnwrittenSlotsReadAsZero", {0x03, 0x51, 0x00, 0x00, 0x00}, std::string(3, '\0')},
        DecodeCase{"EmptyChunk", {0x01, 0x00, 0x00}, ""}),
    test::CaseName());

// The declared size is kept apart from the input so one stream can be checked against sizes that
// do not match it.
struct DamagedCase {
    const char* name;
    Bytes in;
    std::size_t expected;
    std::int64_t offset;  // where the decoder notices
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class Lz77Damaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(Lz77Damaged, IsRefusedWithTheOffset) {
    const auto& c = GetParam();
    auto got = decode(c.in, c.expected);
    // A refusal must be a Format error at exactly the recorded offset, not merely any failure.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ErrorKind::Format);
    EXPECT_EQ(got.error().offset, c.offset);
}

// An empty stream fails at offset 0 even with size 0, so it is not the same as an empty chunk. The
// six bytes that decode to "ABC" with size 3 are refused at offset 3 with size 2 and at offset 4
// with size 4.
INSTANTIATE_TEST_SUITE_P(
    Streams, Lz77Damaged,
    testing::Values(DamagedCase{"Empty", {}, 0, 0},
                    DamagedCase{"MissingEndMarker", {0x00, 'A', 'B', 'C'}, 3, 4},
                    DamagedCase{"ReferenceCutInHalf", {0x08, 'A', 'B', 'C', 0x00}, 3, 4},
                    DamagedCase{"LiteralPastDeclaredSize", {0x08, 'A', 'B', 'C', 0x00, 0x00}, 2, 3},
                    DamagedCase{"ReferencePastDeclaredSize", {0x0C, 'A', 'B', 0x13, 0x00, 0x00, 0x00}, 6, 3},
                    DamagedCase{"EndMarkerBeforeDeclaredSize", {0x08, 'A', 'B', 'C', 0x00, 0x00}, 4, 4}),
    test::CaseName());

// Text with repeats near and far, runs, and noise: every path of the encoder and decoder.
std::string mixedContent(std::size_t size, unsigned seed) {
    // Seeding from the caller makes every run produce the same content for a given seed.
    std::mt19937 random(seed);
    std::string out;
    static const char* const kWords[] = {"[UNITINFO]\r\n", "\tUnitName=ARMCOM;\r\n", "\tSide=ARM;\r\n",
                                         "\tBuildCostEnergy=1200;\r\n", "\tTEDClass=TANK;\r\n"};
    while (out.size() < size) {
        // Each pass picks one of four pieces: a line from the table, a run of 0 to 39 copies of
        // one random byte, a single random byte, or a 20-character copy taken from 51 to 100
        // characters back.
        switch (random() % 4) {
            case 0:
                out += kWords[random() % 5];
                break;
            case 1:
                out.append(random() % 40, static_cast<char>(random() % 256));
                break;
            case 2:
                out.push_back(static_cast<char>(random() % 256));
                break;
            default:
                // The copy starts at size − 100 + r with r below 50, so it ends at least 30
                // characters before the end and never reads past the string. It only happens once
                // the text is over 100 characters.
                if (out.size() > 100) out += out.substr(out.size() - 100 + random() % 50, 20);
        }
    }
    // The last piece can overshoot the target, so the text is cut back to exactly `size`.
    out.resize(size);
    return out;
}

TEST(Lz77RoundTrip, WriterOutputDecodesToTheSameBytesWithBackReferences) {
    // These sizes cover empty and one-byte input and the values just around 4096, and 20000 and
    // 65536 go well past it.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                   std::size_t{4097}, std::size_t{20000}, std::size_t{65536}}) {
        // Using the size as the seed gives each size its own content, repeatable from run to run.
        const std::string data = mixedContent(size, static_cast<unsigned>(size));
        const std::string packed = test::encodeLz77(data);
        auto got = decode(bytesOf(packed), data.size());
        ASSERT_TRUE(got) << size << ": " << got.error().describe();
        EXPECT_EQ(*got, data) << size;
        // Real references, not literals only (which would need n + n/8 + 2 bytes or more).
        if (size > 4096) {
            // For 20000 bytes, the limit is 15000, while literals alone would need at least 20000
            // + 2500 + 2 = 22502 bytes.
            EXPECT_LT(packed.size(), data.size() * 3 / 4) << size;
        }
    }
}

}  // namespace
}  // namespace velmora::extract
