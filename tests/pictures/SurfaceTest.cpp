// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/IndexedSurface.h"
#include "pictures/MemoryCanvas.h"

#include "PaletteChecks.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::pictures {
namespace {

// Any window id will do; create stores it and window() reports it back.
constexpr WindowId kWindow = 0x1234;
constexpr std::uint32_t kBackground = 0xFFFFFF;

// Palette entry k is (20k, 1, 2), so a canvas colour tells which index was drawn.
PaletteTable letterPalette() {
    PaletteTable palette{};
    // The colour table entry holds blue first (entry 1 in the next test shows this), so 20k
    // becomes the red of the drawn colour. Only indices 0 to 11 are read back, where 20k is at
    // most 220.
    for (std::size_t k = 0; k < palette.size(); ++k) palette[k] = PaletteEntry{2, 1, static_cast<std::uint8_t>(20 * k), 0};
    return palette;
}

// A 4 × 3 surface whose pixel (x, y) holds index 4y + x, drawn as the letter 'a' + 4y + x.
void makeLetterSurface(IndexedSurface& surface) {
    // The palette is set before create because the surface copies it at that point, as the end of
    // the next test shows.
    gamePalette = letterPalette();
    ASSERT_TRUE(surface.create(4, 3, kWindow));
    for (int i = 0; i < 12; ++i) surface.pixels()[i] = static_cast<std::uint8_t>(i);
}

// The canvas as rows of letters, '.' where nothing was drawn.
std::vector<std::string> letters(const MemoryCanvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.width(); ++x) {
            const std::uint32_t c = canvas.colourAt(x, y);
            // c >> 16 leaves the red byte, which letterPalette made 20 × index, so red 100 gives
            // 100 / 20 = 5, the letter 'f'.
            row += c == kBackground ? '.' : static_cast<char>('a' + (c >> 16) / 20);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(IndexedSurface, InitializeDescribesAnIndexedTopDownSurfaceInTheGamePalette) {
    // A blank palette with only entry 1 set lets one index show both the copy into the colour
    // table and the logical palette.
    gamePalette = PaletteTable{};
    gamePalette[1] = PaletteEntry{0, 0, 255, 0};
    IndexedSurface surface;
    ASSERT_TRUE(surface.create(96, 96, kWindow));

    ASSERT_NE(surface.pixels(), nullptr);
    EXPECT_EQ(surface.width(), 96);
    EXPECT_EQ(surface.height(), 96);
    EXPECT_EQ(surface.window(), kWindow);
    const IndexedBitmapHeader& header = surface.bitmapInfo().header;
    EXPECT_EQ(header.size, 40U);
    EXPECT_EQ(header.width, 96);
    // A negative height marks rows stored top-down, as in a Windows BITMAPINFOHEADER, whose size
    // is 40.
    EXPECT_EQ(header.height, -96);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 8);
    EXPECT_EQ(header.compression, 0U);
    EXPECT_EQ(header.coloursUsed, 256U);
    EXPECT_EQ(header.coloursImportant, 256U);
    EXPECT_EQ(surface.bitmapInfo().colours[1], (PaletteEntry{0, 0, 255, 0}));
    EXPECT_EQ(surface.logicalPalette().version, 0x300);
    EXPECT_EQ(surface.logicalPalette().entryCount, 256);
    // The logical palette holds the table's colour bytes in the other order, so {0, 0, 255}
    // becomes {255, 0, 0}, with 5 in the last byte of each entry checked.
    EXPECT_EQ(surface.logicalPalette().entries[1], (LogicalPaletteEntry{255, 0, 0, 5}));
    EXPECT_EQ(surface.logicalPalette().entries[0], (LogicalPaletteEntry{0, 0, 0, 5}));

    // The colour table is the palette as it was: later changes do not reach the surface.
    gamePalette[1] = PaletteEntry{};
    EXPECT_EQ(surface.bitmapInfo().colours[1], (PaletteEntry{0, 0, 255, 0}));
}

TEST(IndexedSurface, NegativeHeightMakesTheSameTopDownSurface) {
    IndexedSurface surface;
    // A negative height is taken as its size: the header still says -96, while height() says 96.
    ASSERT_TRUE(surface.create(96, -96, kWindow));
    EXPECT_EQ(surface.bitmapInfo().header.height, -96);
    EXPECT_EQ(surface.height(), 96);
}

TEST(IndexedSurface, PixelMemoryOffsetAddressesColumnAndRowFromTheTop) {
    gamePalette = letterPalette();
    IndexedSurface surface;
    ASSERT_TRUE(surface.create(96, 96, kWindow));
    // The row stride is the width, 96 bytes, and row 0 is the top row.
    surface.pixels()[96 * 5 + 7] = 3;  // column 7, row 5
    MemoryCanvas canvas(96, 96, kBackground);
    // The draw is unstretched, so the 1 × 1 source size is not used and the whole 96 × 96 is
    // copied.
    surface.draw(canvas, 0, 0, 96, 96, 0, 0, 1, 1, false);
    EXPECT_EQ(canvas.colourAt(7, 5), test::rgbOf(gamePalette[3]));
    // The mirrored point still shows index 0, so rows and columns are not exchanged.
    EXPECT_EQ(canvas.colourAt(5, 7), test::rgbOf(gamePalette[0]));
}

TEST(IndexedSurface, UnusableSizesGiveNoPixelMemory) {
    for (const auto& [width, height] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {0, 96}, {96, 0}, {-96, 96}, {IndexedSurface::kMaxSide + 1, 96}, {96, INT32_MIN}}) {
        IndexedSurface surface;
        EXPECT_FALSE(surface.create(width, height, kWindow)) << width << " x " << height;
        EXPECT_EQ(surface.pixels(), nullptr);
        EXPECT_EQ(surface.width(), 0);
        MemoryCanvas canvas(4, 4, kBackground);
        // blitCount stays 0 because a failed create leaves draw with nothing to copy.
        surface.draw(canvas, 0, 0, 4, 4, 0, 0, 4, 4, false);
        EXPECT_EQ(canvas.blitCount(), 0);
    }
}

TEST(IndexedSurface, ShowDrawsNothingBeforeInitializeOrAfterTheBitmapIsDeleted) {
    IndexedSurface surface;
    MemoryCanvas canvas(4, 4, kBackground);
    surface.draw(canvas, 0, 0, 4, 4, 0, 0, 4, 4, true);
    EXPECT_EQ(canvas.blitCount(), 0);

    ASSERT_TRUE(surface.create(4, 4, kWindow));
    // After release the pixel memory is gone, and a later draw leaves every canvas pixel at the
    // background.
    surface.release();
    EXPECT_EQ(surface.pixels(), nullptr);
    surface.draw(canvas, 0, 0, 4, 4, 0, 0, 4, 4, false);
    EXPECT_EQ(canvas.blitCount(), 0);
    EXPECT_EQ(letters(canvas), (std::vector<std::string>{"....", "....", "....", "...."}));
}

struct ShowCase {
    std::string name;
    // These are in draw's argument order: the destination rectangle, then the source rectangle.
    std::int32_t destLeft, destTop, destWidth, destHeight, srcLeft, srcTop, srcWidth, srcHeight;
    bool stretch;
    std::vector<std::string> expected;  // the 6 × 4 canvas afterwards
    friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }
};

class ShowCases : public testing::TestWithParam<ShowCase> {};

// The surface, as letters:  abcd
//                           efgh
//                           ijkl
TEST_P(ShowCases, CopiesTheRectangleAsAsked) {
    const ShowCase& c = GetParam();
    IndexedSurface surface;
    makeLetterSurface(surface);
    MemoryCanvas canvas(6, 4, kBackground);
    surface.draw(canvas, c.destLeft, c.destTop, c.destWidth, c.destHeight, c.srcLeft, c.srcTop, c.srcWidth,
                 c.srcHeight, c.stretch);
    // letters turns the 6 × 4 canvas back into rows of letters, with '.' where nothing was drawn,
    // so each case can state its result as text.
    EXPECT_EQ(letters(canvas), c.expected);
}

// Some worked cases. UnscaledStopsAtTheSurfaceEdge starts at (2, 1), where only 2 columns and 2
// rows remain, giving "gh" and "kl". UnscaledStopsAtTheCanvasEdge puts source column 0 at x = -1,
// off the canvas, and only rows 2 and 3 fit. StretchHalves maps 4 source columns to 2 and takes
// the column under each centre, columns 1 and 3 of row 1, giving "fh". HugeRectangle ends at
// INT32_MIN + INT32_MAX = -1, just left of and above the canvas.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, ShowCases,
    testing::Values(
        ShowCase{"WholeSurfaceAtTopLeft", 0, 0, 4, 3, 0, 0, 1, 1, false, {"abcd..", "efgh..", "ijkl..", "......"}},
        // Without stretching the source size is not used: the destination size is copied.
        ShowCase{"UnscaledIgnoresSourceSize", 1, 1, 2, 2, 1, 0, 1, 1, false, {"......", ".bc...", ".fg...", "......"}},
        ShowCase{"UnscaledStopsAtTheSurfaceEdge", 0, 0, 6, 4, 2, 1, 1, 1, false, {"gh....", "kl....", "......", "......"}},
        ShowCase{"UnscaledStopsAtTheCanvasEdge", -1, 2, 4, 3, 0, 0, 9, 9, false, {"......", "......", "bcd...", "fgh..."}},
        ShowCase{"StretchDoubles", 0, 0, 4, 4, 1, 1, 2, 2, true, {"ffgg..", "ffgg..", "jjkk..", "jjkk.."}},
        // Shrinking drops whole columns and rows, no blending: each destination pixel shows the
        // source pixel under its centre.
        ShowCase{"StretchHalvesDroppingColumns", 0, 0, 2, 1, 0, 0, 4, 2, true, {"fh....", "......", "......", "......"}},
        ShowCase{"StretchedSourceSizeIsUsed", 0, 0, 6, 1, 0, 0, 3, 1, true, {"aabbcc", "......", "......", "......"}},
        ShowCase{"EmptyDestinationDrawsNothing", 0, 0, 0, 3, 0, 0, 4, 3, true, {"......", "......", "......", "......"}},
        ShowCase{"EmptySourceDrawsNothing", 0, 0, 4, 3, 0, 0, 0, 3, true, {"......", "......", "......", "......"}},
        ShowCase{"HugeRectangleStaysOnTheCanvas", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 1, 1, false,
                 {"......", "......", "......", "......"}}),
    test::CaseName());

}  // namespace
}  // namespace velmora::pictures
