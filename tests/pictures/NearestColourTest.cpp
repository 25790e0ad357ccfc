// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/NearestColour.h"

#include "PaletteChecks.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace velmora::pictures {
namespace {

// make builds a fresh palette for each test.
struct PaletteKind {
    std::string name;
    std::function<PaletteTable()> make;
    friend void PrintTo(const PaletteKind& c, std::ostream* os) { *os << c.name; }
};

class NearestColourPalettes : public testing::TestWithParam<PaletteKind> {};

TEST_P(NearestColourPalettes, AgreesWithTryingEveryEntry) {
    const PaletteTable palette = GetParam().make();
    NearestColour nearest(palette);
    // A fixed seed gives the same 5000 colours on every run, so a failure printed as r,g,b can be
    // replayed.
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 5000; ++i) {
        const int r = channel(random), g = channel(random), b = channel(random);
        // ASSERT stops at the first mismatch and reports its colour.
        ASSERT_EQ(nearest.index(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)),
                  test::nearestByTryingAll(palette, r, g, b))
            << r << "," << g << "," << b;
    }
    // The palette's own colours and the corners of the colour cube.
    for (const PaletteEntry& e : palette) {
        // Exact hits and ties between equal entries are where a search that skips entries is most
        // likely to disagree.
        EXPECT_EQ(nearest.index(e.red, e.green, e.blue), test::nearestByTryingAll(palette, e.red, e.green, e.blue));
    }
    for (const int r : {0, 255}) {
        for (const int g : {0, 255}) {
            for (const int b : {0, 255}) {
                EXPECT_EQ(nearest.index(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                        static_cast<std::uint8_t>(b)),
                          test::nearestByTryingAll(palette, r, g, b));
            }
        }
    }
}

PaletteTable fewColoursManyTwins() {
    // Four colours, each repeated: the lowest index of equals must win.
    PaletteTable palette{};
    const PaletteEntry colours[] = {{0, 0, 200, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}, {90, 90, 90, 0}};
    // (n * 7) % 4 runs 0, 3, 2, 1, so each colour fills 64 entries, and the first copies sit at 0,
    // 3, 2 and 1; the answer must therefore be one of indices 0 to 3.
    for (std::size_t n = 0; n < palette.size(); ++n) palette[n] = colours[(n * 7) % 4];
    return palette;
}

PaletteTable seededRandom() {
    PaletteTable palette{};
    // Each channel keeps only the low 8 bits of one generator output.
    std::mt19937 random(7);
    for (PaletteEntry& e : palette) {
        e.red = static_cast<std::uint8_t>(random());
        e.green = static_cast<std::uint8_t>(random());
        e.blue = static_cast<std::uint8_t>(random());
    }
    return palette;
}

// All 256 entries are equal, so every query must answer 0.
PaletteTable allBlack() { return PaletteTable{}; }

INSTANTIATE_TEST_SUITE_P(Palettes, NearestColourPalettes,
                         testing::Values(PaletteKind{"FewColoursManyTwins", fewColoursManyTwins},
                                         PaletteKind{"SeededRandom", seededRandom},
                                         PaletteKind{"AllBlack", allBlack}),
                         test::CaseName());

TEST(NearestColourRealPalette, AgreesWithTryingEveryEntry) {
    VELMORA_REQUIRE_REALDATA();
    // Uses the real palette file, converted from its 1024-byte form.
    const auto dat = paletteDatFromGamePal(test::realGamePalBytes());
    ASSERT_TRUE(dat) << dat.error().describe();
    const PaletteTable palette = paletteFromDat(*dat);
    NearestColour nearest(palette);
    std::mt19937 random(99);
    for (int i = 0; i < 5000; ++i) {
        const auto value = random();
        // One 32-bit draw supplies red, green and blue from its three low bytes.
        const int r = static_cast<int>(value & 0xFF), g = static_cast<int>((value >> 8) & 0xFF),
                  b = static_cast<int>((value >> 16) & 0xFF);
        ASSERT_EQ(nearest.index(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)),
                  test::nearestByTryingAll(palette, r, g, b))
            << r << "," << g << "," << b;
    }
}

}  // namespace
}  // namespace velmora::pictures
