// SPDX-License-Identifier: GPL-3.0-or-later
// Unit pictures: decoding 10,000 generated 96 x 96 pictures from their files, next to reading the
// same files raw. Decoding should stay within twice the raw read.
#include "BenchUtil.h"
#include "pictures/UnitPictureLoader.h"
#include "pictures/GamePalette.h"
#include "pictures/MemoryCanvas.h"
#include "pictures/PcxFile.h"
#include "pictures/PcxDecoder.h"
#include "support/PcxWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench = velmora::bench;
namespace pictures = velmora::pictures;
namespace test = velmora::test;

namespace {

// A palette of spread colours standing in for the game's.
pictures::PaletteTable benchPalette() {
    // Each channel wraps through the uint8_t cast, so entry 7 becomes red 259 mod 256 = 3, green
    // 77, blue 21, with the fourth field left 0.
    pictures::PaletteTable palette{};
    for (std::size_t n = 0; n < palette.size(); ++n) {
        palette[n] = pictures::PaletteEntry{static_cast<std::uint8_t>(n * 37), static_cast<std::uint8_t>(n * 11),
                                            static_cast<std::uint8_t>(n * 3), 0};
    }
    return palette;
}

std::vector<std::filesystem::path> writePictures(const bench::Scratch& scratch, int count, bool trueColour) {
    std::vector<std::filesystem::path> files;
    std::size_t bytes = 0;
    // The file index goes to the pixel generator as its third argument, and each file's size is
    // added up so that the printed average is the total divided by the count.
    for (int i = 0; i < count; ++i) {
        const auto indices = test::unitLikePixels(96, 96, static_cast<std::uint32_t>(i));
        std::string file;
        if (trueColour) {
            // Shades around the palette colours, as a 24-bit painting of a unit would have.
            std::vector<test::Rgb> colours;
            colours.reserve(indices.size());
            for (std::size_t p = 0; p < indices.size(); ++p) {
                // The colours come from gamePalette, which main has already replaced with the
                // bench palette, so the 24-bit files are shades of those entries.
                const pictures::PaletteEntry& e = pictures::gamePalette[indices[p]];
                // The shade changes only the low three bits of red and blue; for example, pixel 7
                // gets shade 2, so red 3 becomes 1.
                const auto shade = static_cast<std::uint8_t>(p % 5);
                colours.push_back(test::Rgb{static_cast<std::uint8_t>(e.red ^ shade), e.green,
                                            static_cast<std::uint8_t>(e.blue ^ shade)});
            }
            file = test::pcx24(test::PcxLayout{}, colours);
        } else {
            file = test::pcx8(test::PcxLayout{}, indices);
        }
        bytes += file.size();
        files.push_back(scratch.path() / ("UNIT" + std::to_string(i) + ".PCX"));
        bench::writeRaw(files.back(), file);
    }
    std::printf("%d pictures of 96 x 96, %s, %zu bytes on average\n", count,
                trueColour ? "three 8-bit planes" : "one 8-bit plane", bytes / static_cast<std::size_t>(count));
    return files;
}

// Draws into a canvas of the cell's size, as the unit grid does.
class BenchBoxes : public pictures::PictureBoxes {
public:
    void setBusy(bool) override {}
    void clearPicture(std::int32_t) override {}
    // Every cell index gets the same canvas, so each load draws over the one before.
    pictures::DrawingTarget* pictureTarget(std::int32_t) override { return &canvas_; }
    void keepPicture(std::int32_t) override {}

private:
    pictures::MemoryCanvas canvas_{96, 96};
};

void run(int count, bool trueColour) {
    bench::Scratch scratch(trueColour ? "pcx24" : "pcx8");
    const auto files = writePictures(scratch, count, trueColour);

    // The checksum gathers file sizes and one pixel per decode across all passes and is only
    // tested for zero at the end.
    std::size_t checksum = 0;
    const double raw = bench::bestMs(5, [&] {
        for (const auto& file : files) checksum += bench::readRaw(file).size();
    });

    // The files are read once before the timing, so this figure covers decoding alone while still
    // being compared against the raw read.
    std::vector<std::string> contents;
    for (const auto& file : files) contents.push_back(bench::readRaw(file));
    pictures::NearestColour nearest(pictures::gamePalette);
    int failures = 0;
    const double inMemory = bench::bestMs(5, [&] {
        for (const auto& bytes : contents) {
            const auto picture = pictures::decodePcx(bytes, nearest);
            if (!picture) ++failures;
            // Index 4656 is 48 * 96 + 48: row 48, column 48, the picture's centre.
            checksum += picture ? picture->pixels[4656] : 0U;
        }
    });
    bench::report("decodePcx of the bytes alone (no file read)", inMemory, raw);

    // One PcxFile is reused for every file, and its pixel buffer is read after each decode whether
    // or not that decode succeeded.
    pictures::PcxFile pcx;
    const double decode = bench::bestMs(5, [&] {
        for (const auto& file : files) {
            if (!pcx.decode(file)) ++failures;
            checksum += pcx.pixels[4656];
        }
    });
    bench::report("decode (file read included)", decode, raw);

    pictures::IndexedSurface surface;
    (void)surface.create(96, 96, 1);
    BenchBoxes boxes;
    pictures::UnitPictureLoader loader(surface, boxes);
    const double load = bench::bestMs(5, [&] {
        for (const auto& file : files) {
            if (!loader.loadPicture(0, file)) ++failures;
        }
    });
    bench::report("loadPicture (decode, copy, draw into a cell)", load, raw);
    // The message also prints when nothing failed but the checksum stayed zero.
    if (failures != 0 || checksum == 0) std::printf("  %d pictures failed to decode\n", failures);
}

}  // namespace

int main() {
    // The palette must be set before either run, because the 24-bit files are built from it; the
    // 8-bit and 24-bit runs each use their own scratch folder.
    pictures::gamePalette = benchPalette();
    run(10000, false);
    run(10000, true);
    return 0;
}
