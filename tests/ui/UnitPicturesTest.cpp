// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UnitPictures.h"

#include "support/PcxWriter.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::ui {
namespace {

using test::PcxLayout;
using test::TempFolder;

// Entry n of the palette block the test writer puts in every 8-bit picture.
QColor writerColour(int n) { return {(3 * n * 7 + 3) & 0xFF, ((3 * n + 1) * 7 + 3) & 0xFF, ((3 * n + 2) * 7 + 3) & 0xFF}; }

// 4 x 3 makes 12 pixels, which is why the pixel vectors in these tests hold exactly 12 entries.
PcxLayout small() {
    PcxLayout layout;
    layout.width = 4;
    layout.height = 3;
    return layout;
}

TEST(UnitPictures, WithoutAGamePaletteAnIndexedPictureShowsItsOwnColours) {
    const TempFolder app;  // no palette.dat
    // Every pixel is index 5. With no palette.dat in the folder, the colour can only come from the
    // palette block the writer puts into the file.
    app.write("a.pcx", test::pcx8(small(), std::vector<std::uint8_t>(12, 5)));
    UnitPictures pictures{core::AppFolder(app.path())};
    EXPECT_FALSE(pictures.hasGamePalette());
    const QImage image = pictures.load(app.path() / "a.pcx").toImage();
    ASSERT_FALSE(image.isNull());
    // Both corners give the writer's entry 5, so every pixel was looked up in the file's own
    // palette.
    EXPECT_EQ(image.pixelColor(0, 0), writerColour(5));
    EXPECT_EQ(image.pixelColor(3, 2), writerColour(5));
    EXPECT_EQ(image.size(), QSize(4, 3));  // only the picture: the cell around it shows through
}

TEST(UnitPictures, ThreePlanesKeepTheirOwnColoursAndIndicesTakeTheGamePalette) {
    const TempFolder app;
    std::string palette;
    // Entry i is three equal bytes i, so index n reads as grey (n, n, n). That makes 256 entries
    // of 3 bytes each.
    for (int i = 0; i < 256; ++i) palette += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i)};
    app.write("palette.dat", palette);
    const std::vector<test::Rgb> orange(12, test::Rgb{255, 128, 0});
    app.write("true.pcx", test::pcx24(small(), orange));
    app.write("indexed.pcx", test::pcx8(small(), std::vector<std::uint8_t>(12, 5)));
    UnitPictures pictures{core::AppFolder(app.path())};
    EXPECT_TRUE(pictures.hasGamePalette());
    // A 24-bit picture carries its colours in its planes, so the game palette must not touch it.
    EXPECT_EQ(pictures.load(app.path() / "true.pcx").toImage().pixelColor(1, 1), QColor(255, 128, 0));
    // With the grey ramp loaded, index 5 reads as (5, 5, 5) and not as the writer's entry 5.
    EXPECT_EQ(pictures.load(app.path() / "indexed.pcx").toImage().pixelColor(1, 1), QColor(5, 5, 5));
}

}  // namespace
}  // namespace velmora::ui
