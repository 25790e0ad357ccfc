// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/GamePalette.h"
#include "pictures/PcxFile.h"

#include "PaletteChecks.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::pictures {
namespace {
using test::TempFolder;

// A pixel of a real picture: its palette index, or for three-plane pictures the colour the
// file holds there (read with a separate decoder written for this check).
struct Sample {
    std::int32_t x;
    std::int32_t y;
    int indexOrRed;
    int green = -1;
    int blue = -1;
};

struct RealPicture {
    std::string name;
    std::string file;
    std::int32_t width;
    std::int32_t height;
    std::vector<Sample> samples;
    friend void PrintTo(const RealPicture& c, std::ostream* os) { *os << c.name; }
};

class RealPictures : public testing::TestWithParam<RealPicture> {};

TEST_P(RealPictures, DecodeToTheirSizeInGamePaletteColours) {
    VELMORA_REQUIRE_REALDATA();
    const RealPicture& c = GetParam();
    TempFolder app;
    const auto dat = paletteDatFromGamePal(test::realGamePalBytes());
    ASSERT_TRUE(dat) << dat.error().describe();
    app.write("palette.dat", *dat);
    loadGamePalette(core::AppFolder(app.path()));

    PcxFile pcx;
    ASSERT_TRUE(pcx.decode(test::realDataFolder() / "unitpics" / c.file)) << pcx.lastError().describe();
    EXPECT_EQ(pcx.width, c.width);
    EXPECT_EQ(pcx.height, c.height);
    ASSERT_EQ(pcx.pixels.size(), static_cast<std::size_t>(c.width * c.height));

    for (const Sample& s : c.samples) {
        const std::uint8_t index = pcx.pixels[static_cast<std::size_t>(s.y * c.width + s.x)];
        if (s.green < 0) {
            EXPECT_EQ(index, s.indexOrRed) << "at " << s.x << "," << s.y;
            continue;
        }
        EXPECT_EQ(index, test::nearestByTryingAll(gamePalette, s.indexOrRed, s.green, s.blue))
            << "at " << s.x << "," << s.y;
        const PaletteEntry& e = gamePalette[index];
        const int distance = (e.red - s.indexOrRed) * (e.red - s.indexOrRed) + (e.green - s.green) * (e.green - s.green) +
                             (e.blue - s.blue) * (e.blue - s.blue);
        EXPECT_LE(distance, 60 * 60) << "at " << s.x << "," << s.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnitPics, RealPictures,
    testing::Values(
        // Junk between the pixel data and the palette block.
        RealPicture{"ARMBANI", "ARMBANI.pcx", 96, 96, {{0, 0, 130}, {48, 48, 71}, {32, 24, 81}, {95, 95, 81}}},
        RealPicture{"ArmLAB", "ArmLAB.PCX", 128, 96, {{0, 0, 66}, {64, 48, 149}, {85, 72, 193}, {127, 95, 67}}},
        RealPicture{"corak", "corak.pcx", 126, 96,
                    {{0, 0, 124, 101, 63}, {63, 48, 19, 16, 14}, {42, 24, 164, 83, 7}, {125, 95, 128, 109, 45}}},
        // Three planes, though a 12 lies 769 bytes before the end.
        RealPicture{"corvoyr", "corvoyr.pcx", 126, 96,
                    {{0, 0, 94, 50, 33}, {63, 48, 95, 81, 80}, {84, 72, 74, 44, 31}, {125, 95, 84, 39, 21}}},
        // 85 bytes per line: an odd width without padding.
        RealPicture{"armuwasp", "armuwasp.pcx", 85, 64,
                    {{0, 0, 61, 93, 122}, {42, 32, 20, 30, 39}, {28, 16, 55, 68, 75}, {84, 63, 63, 93, 121}}}),
    test::CaseName());

}  // namespace
}  // namespace velmora::pictures
