// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged pictures: every shortened copy and many randomly changed copies of valid pictures must
// give a picture of the declared size or an error, never a crash (the suite runs under the
// address and undefined-behaviour sanitizers).
#include "pictures/PcxDecoder.h"

#include "support/NamedCases.h"
#include "support/PcxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace velmora::pictures {
namespace {
using test::PcxLayout;

// On success this checks for a usable picture: both sides are at least 1, the area is within
// pcx::kMaxPixels and there are exactly width × height pixels. On failure it checks for a
// non-empty message and an offset from 0 up to and including size, because an error can sit at the
// very end of a cut-off copy.
void expectPictureOrError(const Result<PcxPicture>& result, std::size_t size) {
    if (result) {
        ASSERT_GE(result->width, 1);
        ASSERT_GE(result->height, 1);
        // The area is multiplied in 64 bits, so two large sides cannot overflow before the
        // comparison.
        ASSERT_LE(std::int64_t{result->width} * result->height, pcx::kMaxPixels);
        ASSERT_EQ(result->pixels.size(), static_cast<std::size_t>(result->width * result->height));
    } else {
        ASSERT_FALSE(result.error().message.empty());
        ASSERT_GE(result.error().offset, 0);
        ASSERT_LE(result.error().offset, static_cast<std::int64_t>(size));
    }
}

// A 6 × 6 × 6 colour cube, then greys: colours spread like a game's.
PaletteTable cubePalette() {
    PaletteTable palette{};
    for (std::size_t n = 0; n < palette.size(); ++n) {
        const auto level = [](std::size_t step) { return static_cast<std::uint8_t>(step * 51); };
        // grey is only used from index 216 on, where 216 gives 0 and 217 gives 6.
        const auto grey = static_cast<std::uint8_t>((n - 216) * 6);
        // Below 216, red, green and blue are the base-6 digits of n scaled by 51, so n = 100 gives
        // digits 4, 4, 2 and the colour (204, 204, 102).
        palette[n] = n < 216 ? PaletteEntry{level(n % 6), level(n / 6 % 6), level(n / 36), 0}
                             : PaletteEntry{grey, grey, grey, 0};
    }
    return palette;
}

struct SweptPicture {
    std::string name;
    // Builds the file bytes when a test asks for them, so each test starts from its own string.
    std::function<std::string()> file;
    friend void PrintTo(const SweptPicture& c, std::ostream* os) { *os << c.name; }
};

class Sweeps : public testing::TestWithParam<SweptPicture> {};

TEST_P(Sweeps, EveryShortenedCopyIsAPictureOrAnError) {
    const std::string file = GetParam().file();
    NearestColour nearest(cubePalette());
    // The intact file must decode first; otherwise every shortened copy would only exercise error
    // paths.
    ASSERT_TRUE(decodePcx(file, nearest));
    // Every length from 0, no bytes at all, up to one byte short of the whole file.
    for (std::size_t length = 0; length < file.size(); ++length) {
        const std::string_view prefix(file.data(), length);
        SCOPED_TRACE(length);
        expectPictureOrError(decodePcx(prefix, nearest), length);
    }
}

TEST_P(Sweeps, EveryChangedCopyIsAPictureOrAnError) {
    const std::string file = GetParam().file();
    NearestColour nearest(cubePalette());
    // A fixed seed changes the same bytes in the same rounds on every run, so a failure repeats.
    std::mt19937 random(0x5EED);
    for (int round = 0; round < 3000; ++round) {
        std::string copy = file;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Half of the changes hit the header, where sizes and layout are.
            const std::size_t at = random() % 2 == 0 ? random() % 128 : random() % copy.size();
            copy[at] = static_cast<char>(random());
        }
        SCOPED_TRACE(round);
        expectPictureOrError(decodePcx(copy, nearest), copy.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Sweeps,
    testing::Values(SweptPicture{"OnePlane",
                                 [] {
                                     PcxLayout layout;
                                     layout.width = 23;
                                     layout.height = 20;
                                     // With 24 bytes per line for 23 pixels, each row has one
                                     // padding byte, and the two junk bytes add more data, so
                                     // shortened copies also end inside those.
                                     layout.bytesPerLine = 24;
                                     layout.junk = "\x01\x02";
                                     return test::pcx8(layout, test::unitLikePixels(23, 20, 1));
                                 }},
                    SweptPicture{"ThreePlanes",
                                 [] {
                                     PcxLayout layout;
                                     layout.width = 17;
                                     layout.height = 12;
                                     layout.bytesPerLine = 18;
                                     std::vector<test::Rgb> colours;
                                     for (int i = 0; i < 17 * 12; ++i) {
                                         // Red steps by 20 per row (220 in row 11) and green by 15
                                         // per column (240 in column 16), so every value fits in a
                                         // byte.
                                         colours.push_back(test::Rgb{static_cast<std::uint8_t>(i / 17 * 20),
                                                                     static_cast<std::uint8_t>(i % 17 * 15), 90});
                                     }
                                     return test::pcx24(layout, colours);
                                 }}),
    test::CaseName());

}  // namespace
}  // namespace velmora::pictures
