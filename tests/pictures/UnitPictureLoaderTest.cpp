// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/UnitPictureLoader.h"
#include "pictures/MemoryCanvas.h"

#include "PaletteChecks.h"
#include "support/NamedCases.h"
#include "support/PcxWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::pictures {
namespace {
using test::PcxLayout;
using test::TempFolder;

// This is the canvases' starting colour; a pixel still holding it was never drawn.
constexpr std::uint32_t kBackground = 0x010203;

// Picture boxes in memory, recording what UnitPictureLoader asks of them.
class MemoryPictureBoxes : public PictureBoxes {
public:
    // Makes count square canvases of the given side, all background, with no box marked as holding
    // a picture.
    MemoryPictureBoxes(int count, std::int32_t side) : canvases(static_cast<std::size_t>(count), MemoryCanvas(side, side, kBackground)), hasPicture(static_cast<std::size_t>(count), false) {}

    // Pointer changes and the box calls below are recorded as words, so a test can compare the
    // order of the loader's calls.
    void setBusy(bool busy) override { events.push_back(busy ? "hourglass" : "default pointer"); }
    void clearPicture(std::int32_t box) override {
        events.push_back("clear " + std::to_string(box));
        // An out-of-range box is still recorded but changes no flag.
        if (valid(box)) hasPicture[static_cast<std::size_t>(box)] = false;
    }
    DrawingTarget* pictureTarget(std::int32_t box) override {
        // An out-of-range box has no target, so the loader gets null.
        return valid(box) ? &canvases[static_cast<std::size_t>(box)] : nullptr;
    }
    void keepPicture(std::int32_t box) override {
        events.push_back("keep " + std::to_string(box));
        hasPicture[static_cast<std::size_t>(box)] = true;
    }

    std::vector<MemoryCanvas> canvases;
    std::vector<bool> hasPicture;
    std::vector<std::string> events;

private:
    [[nodiscard]] bool valid(std::int32_t box) const {
        return box >= 0 && static_cast<std::size_t>(box) < canvases.size();
    }
};

PaletteTable distinctPalette() {
    PaletteTable palette{};
    for (std::size_t n = 0; n < palette.size(); ++n) {
        // The fields n, 255 - n and 7 differ for every index, so a drawn colour tells which index
        // was used.
        palette[n] = PaletteEntry{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(255 - n), 7, 0};
    }
    return palette;
}

class UnitPictureLoading : public testing::Test {
protected:
    void SetUp() override {
        // The palette is set before create because the surface copies it at that point.
        gamePalette = distinctPalette();
        ASSERT_TRUE(surface.create(96, 96, 1));
    }

    std::filesystem::path writePicture(const std::string& name, std::int32_t width, std::int32_t height,
                                       const std::vector<std::uint8_t>& pixels) {
        PcxLayout layout;
        layout.width = width;
        layout.height = height;
        return temp.write(name, test::pcx8(layout, pixels));
    }

    TempFolder temp;
    IndexedSurface surface;
};

TEST_F(UnitPictureLoading, DrawsThePictureUnscaledAtTheTopLeftInGamePaletteColours) {
    MemoryPictureBoxes boxes(2, 96);
    UnitPictureLoader loader(surface, boxes);
    // A 3 × 2 picture whose rows are 1 2 3 and 4 5 200.
    const auto file = writePicture("ARMCOM.PCX", 3, 2, {1, 2, 3, 4, 5, 200});

    ASSERT_TRUE(loader.loadPicture(1, file)) << loader.pcx().lastError().describe();

    // The busy pointer comes first and the default pointer last, and the box is cleared before the
    // picture is kept.
    EXPECT_EQ(boxes.events, (std::vector<std::string>{"hourglass", "clear 1", "keep 1", "default pointer"}));
    EXPECT_TRUE(boxes.hasPicture[1]);
    const MemoryCanvas& canvas = boxes.canvases[1];
    EXPECT_EQ(canvas.colourAt(0, 0), test::rgbOf(gamePalette[1]));
    EXPECT_EQ(canvas.colourAt(2, 1), test::rgbOf(gamePalette[200]));  // not the file's own colour
    // Column 3 and row 2 lie just outside the 3 × 2 picture, so they stay background.
    EXPECT_EQ(canvas.colourAt(3, 0), kBackground);
    EXPECT_EQ(canvas.colourAt(0, 2), kBackground);
    EXPECT_EQ(boxes.canvases[0].blitCount(), 0);
    EXPECT_EQ(loader.pcx().width, 3);
    EXPECT_EQ(loader.pcx().height, 2);
}

TEST_F(UnitPictureLoading, FailureLeavesTheBoxWithoutAPictureAndThePointerRestored) {
    MemoryPictureBoxes boxes(1, 96);
    UnitPictureLoader loader(surface, boxes);
    // A good picture is loaded first, so each failure has to clear a box that already holds one.
    ASSERT_TRUE(loader.loadPicture(0, writePicture("good.pcx", 2, 2, {1, 2, 3, 4})));
    PcxLayout oldVersion;
    oldVersion.version = 3;
    const auto versionThree = temp.write("old.pcx", test::pcx8(oldVersion, std::vector<std::uint8_t>(96 * 96, 1)));

    for (const auto& [file, kind] : std::vector<std::pair<std::filesystem::path, ErrorKind>>{
             {temp.path() / "missing.pcx", ErrorKind::NotFound}, {versionThree, ErrorKind::Unsupported}}) {
        boxes.events.clear();
        EXPECT_FALSE(loader.loadPicture(0, file));
        EXPECT_FALSE(boxes.hasPicture[0]);
        // On failure the box is cleared and never kept, and the pointer is still restored.
        EXPECT_EQ(boxes.events, (std::vector<std::string>{"hourglass", "clear 0", "default pointer"}));
        EXPECT_EQ(loader.pcx().lastError().kind, kind) << loader.pcx().lastError().describe();
        // A failed load keeps neither the size nor the pixels of the earlier good picture.
        EXPECT_EQ(loader.pcx().width, 0);
        EXPECT_TRUE(loader.pcx().pixels.empty());
    }
    // The single blit comes from the good load; neither failure drew anything.
    EXPECT_EQ(boxes.canvases[0].blitCount(), 1);
}

TEST_F(UnitPictureLoading, NothingIsDrawnWithoutPixelMemoryOrWithoutTheBox) {
    const auto file = writePicture("a.pcx", 2, 2, {1, 2, 3, 4});
    MemoryPictureBoxes boxes(1, 96);

    IndexedSurface neverMade;
    UnitPictureLoader withoutSurface(neverMade, boxes);
    // The surface was never created, so it has no pixel memory and loading fails.
    EXPECT_FALSE(withoutSurface.loadPicture(0, file));

    UnitPictureLoader loader(surface, boxes);
    // With only one box, both 1 and -1 are out of range.
    EXPECT_FALSE(loader.loadPicture(1, file));
    EXPECT_FALSE(loader.loadPicture(-1, file));

    EXPECT_FALSE(boxes.hasPicture[0]);
    EXPECT_EQ(boxes.canvases[0].blitCount(), 0);
}

struct SizeCase {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class PictureSizes : public UnitPictureLoading, public testing::WithParamInterface<SizeCase> {};

// Row r of the picture lands in row r of the surface whatever the width, cut off at 96 × 96.
TEST_P(PictureSizes, CopiedRowByRowAndCutToTheSurface) {
    const SizeCase& c = GetParam();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width * c.height));
    // x + 7y wraps modulo 256: for 300 × 100, x = 299 and y = 99 give 992, which is stored as 224.
    const auto pixel = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>(x + 7 * y); };
    for (std::int32_t y = 0; y < c.height; ++y) {
        for (std::int32_t x = 0; x < c.width; ++x) pixels[static_cast<std::size_t>(y * c.width + x)] = pixel(x, y);
    }
    // The 200 × 200 box is larger than the 96 × 96 surface, so canvas pixels past the surface must
    // stay background.
    MemoryPictureBoxes boxes(1, 200);
    UnitPictureLoader loader(surface, boxes);
    ASSERT_TRUE(loader.loadPicture(0, writePicture("unit.pcx", c.width, c.height, pixels)))
        << loader.pcx().lastError().describe();

    const std::int32_t shownWidth = std::min(c.width, 96);
    const std::int32_t shownHeight = std::min(c.height, 96);
    const MemoryCanvas& canvas = boxes.canvases[0];
    // Scanning 100 × 100 checks 4 pixels beyond the surface edge in each direction.
    for (std::int32_t y = 0; y < 100; ++y) {
        for (std::int32_t x = 0; x < 100; ++x) {
            const bool shown = x < shownWidth && y < shownHeight;
            if (shown) {
                // The surface row stride is 96 whatever the picture width, so picture row y starts
                // at 96y.
                ASSERT_EQ(surface.pixels()[96 * y + x], pixel(x, y)) << x << "," << y;
            }
            ASSERT_EQ(canvas.colourAt(x, y), shown ? test::rgbOf(gamePalette[pixel(x, y)]) : kBackground)
                << x << "," << y;
        }
    }
}

// The sizes cover an exact fit, wider, narrower with an odd width, taller, and both wider and
// taller than 96 × 96.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizes,
                         testing::Values(SizeCase{"Square96", 96, 96}, SizeCase{"Wide128x96", 128, 96},
                                         SizeCase{"Narrow85x64", 85, 64}, SizeCase{"Tall50x200", 50, 200},
                                         SizeCase{"Wide300x100", 300, 100}),
                         test::CaseName());

}  // namespace
}  // namespace velmora::pictures
