// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PcxDecoder.h"

#include "support/NamedCases.h"
#include "support/PcxWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::pictures {
namespace {
using test::PcxLayout;
using test::Rgb;

// A grey ramp (entry n is n, n, n) with pure red, green and blue at 1, 2 and 3.
PaletteTable rampPalette() {
    // PaletteEntry lists blue, green and red, so entry 1 {0, 0, 255} is red, and entry 3 is blue.
    PaletteTable palette{};
    for (std::size_t n = 0; n < palette.size(); ++n) {
        const auto v = static_cast<std::uint8_t>(n);
        palette[n] = PaletteEntry{v, v, v, 0};
    }
    palette[1] = PaletteEntry{0, 0, 255, 0};
    palette[2] = PaletteEntry{0, 255, 0, 0};
    palette[3] = PaletteEntry{255, 0, 0, 0};
    return palette;
}

// Other fields keep their PcxLayout defaults.
PcxLayout sized(std::int32_t width, std::int32_t height) {
    PcxLayout layout;
    layout.width = width;
    layout.height = height;
    return layout;
}

// Takes ints so that bytes of 128 and above can be written as plain numbers.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

// file is a function, so each case builds its bytes only when its test runs.
struct DecodeCase {
    std::string name;
    std::function<std::string()> file;
    // Either the picture...
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
    // ...or the error.
    std::optional<ErrorKind> error;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

DecodeCase picture(std::string name, std::function<std::string()> file, std::int32_t width, std::int32_t height,
                   std::vector<std::uint8_t> pixels) {
    return DecodeCase{std::move(name), std::move(file), width, height, std::move(pixels), std::nullopt};
}

DecodeCase refused(std::string name, std::function<std::string()> file, ErrorKind kind) {
    return DecodeCase{std::move(name), std::move(file), 0, 0, {}, kind};
}

std::vector<std::uint8_t> sequence(std::size_t count) {
    std::vector<std::uint8_t> values(count);
    // 31 is odd, so for 256 values, i * 31 + 7 modulo 256 gives every byte value once, including
    // those of 192 and above.
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return values;
}

std::vector<DecodeCase> decodeCases() {
    std::vector<DecodeCase> cases;

    // --- Run-length decoding ---
    {
        // 0xC2 has its top two bits set, so it is a run of 2 of the next byte (5); the rest of the
        // default 96 by 96 picture is plain 7s.
        std::vector<std::uint8_t> pixels(96 * 96, 7);
        pixels[0] = pixels[1] = 5;
        cases.push_back(picture(
            "RunOfTwoThenPlainBytes",
            [] { return test::pcxWithData(PcxLayout{}, bytes({0xC2, 0x05}) + std::string(96 * 96 - 2, '\x07')); },
            96, 96, pixels));
    }
    cases.push_back(picture(
        "LengthZeroRunUsesItsValueByte", [] { return test::pcxWithData(sized(2, 2), bytes({0xC0, 0x09, 1, 2, 3, 4})); },
        2, 2, {1, 2, 3, 4}));
    cases.push_back(picture(
        "RunGoesOnIntoTheNextRow", [] { return test::pcxWithData(sized(3, 2), bytes({1, 2, 0xC3, 7, 8})); }, 3, 2,
        {1, 2, 7, 7, 7, 8}));
    cases.push_back(picture(
        "RunOf63EndsAtTheLastPixel", [] { return test::pcxWithData(sized(9, 7), bytes({0xFF, 200})); }, 9, 7,
        std::vector<std::uint8_t>(63, 200)));
    cases.push_back(refused(
        "RunPastTheLastPixel", [] { return test::pcxWithData(sized(2, 2), bytes({1, 2, 3, 0xC2, 4})); },
        ErrorKind::Format));
    cases.push_back(picture(
        "BytesAfterTheLastPixelAreIgnored",
        [] {
            PcxLayout layout = sized(2, 1);
            // The run 0xC5 would overflow, but decoding stops once every pixel is filled, so it is
            // never read.
            layout.junk = bytes({0xC5, 1, 9, 9});
            return test::pcxWithData(layout, bytes({4, 5}));
        },
        2, 1, {4, 5}));
    cases.push_back(refused(
        "DataEndsBeforeTheLastPixel", [] { return test::pcxWithData(sized(2, 2), bytes({1, 2, 3})); },
        ErrorKind::Format));
    cases.push_back(refused(
        "RunWithoutItsValueByte", [] { return test::pcxWithData(sized(2, 2), bytes({1, 2, 3, 0xC1})); },
        ErrorKind::Format));
    cases.push_back(picture(
        "RoundTripWithoutRuns",
        [] {
            PcxLayout layout = sized(16, 16);
            layout.runs = false;  // bytes of 192 and more still need a run of 1
            return test::pcx8(layout, sequence(256));
        },
        16, 16, sequence(256)));

    // --- Header and marker ---
    for (const int version : {0, 3, 4, 6}) {
        cases.push_back(refused(
            "Version" + std::to_string(version),
            [version] {
                PcxLayout layout = sized(2, 1);
                layout.version = static_cast<std::uint8_t>(version);
                return test::pcxWithData(layout, bytes({1, 2}));
            },
            ErrorKind::Unsupported));
    }
    cases.push_back(refused(
        "MarkerNot12",
        [] {
            PcxLayout layout = sized(2, 1);
            layout.marker = 0;
            layout.junk = std::string(3, '\x0C');  // a 12 elsewhere does not count
            return test::pcxWithData(layout, bytes({1, 2}));
        },
        ErrorKind::Format));
    cases.push_back(refused("EmptyFile", [] { return std::string(); }, ErrorKind::Format));
    // One byte short of the 128-byte header.
    cases.push_back(refused("ShorterThanAHeader", [] { return test::pcxHeader(sized(2, 1)).substr(0, 127); },
                            ErrorKind::Format));
    cases.push_back(refused(
        "TooShortForThePaletteBlock", [] { return test::pcxHeader(sized(1, 1)) + bytes({1}) + std::string(767, '\x0C'); },
        ErrorKind::Format));
    // A width of 0 puts the last column before the first.
    cases.push_back(refused("LastColumnBeforeFirst", [] { return test::pcxWithData(sized(0, 2), ""); },
                            ErrorKind::Format));
    cases.push_back(refused("LastRowBeforeFirst", [] { return test::pcxWithData(sized(2, -3), ""); },
                            ErrorKind::Format));
    cases.push_back(refused(
        "FourPlanesOfOneBit",
        [] {
            // Four planes of 1 bit is refused as Unsupported, even with enough data.
            PcxLayout layout = sized(8, 1);
            layout.planes = 4;
            layout.bitsPerPixel = 1;
            return test::pcxWithData(layout, bytes({0, 0, 0, 0}));
        },
        ErrorKind::Unsupported));
    cases.push_back(refused(
        "OnePlaneOfFourBits",
        [] {
            PcxLayout layout = sized(2, 1);
            layout.bitsPerPixel = 4;
            return test::pcxWithData(layout, bytes({0x12}));
        },
        ErrorKind::Unsupported));

    // --- Size, origin and padding ---
    cases.push_back(picture(
        "OriginElsewhere",
        [] {
            // The size comes from the extent, not the origin; a negative yMin is accepted.
            PcxLayout layout = sized(3, 2);
            layout.xMin = 10;
            layout.yMin = -20;
            return test::pcxWithData(layout, bytes({1, 2, 3, 4, 5, 6}));
        },
        3, 2, {1, 2, 3, 4, 5, 6}));
    cases.push_back(picture(
        "PaddingSkipped",
        [] {
            PcxLayout layout = sized(3, 2);
            // Each row of 3 pixels carries one padding byte, which is skipped.
            layout.bytesPerLine = 4;
            return test::pcx8(layout, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
        },
        3, 2, {1, 2, 3, 4, 5, 6}));
    // The run covers the last pixel of row 0, its padding byte and the first pixel of row 1.
    cases.push_back(picture(
        "RunThroughPadding",
        [] {
            PcxLayout layout = sized(3, 2);
            layout.bytesPerLine = 4;
            // Row 0 is 1, 2, 9, its padding takes one more 9, and row 1 takes the third 9; 0x11 is
            // row 1's padding.
            return test::pcxWithData(layout, bytes({1, 2, 0xC3, 9, 5, 6, 0x11}));
        },
        3, 2, {1, 2, 9, 9, 5, 6}));
    cases.push_back(refused(
        "LastRowWithoutItsPadding",
        [] {
            PcxLayout layout = sized(3, 1);
            layout.bytesPerLine = 4;
            // The last row's padding is needed too, so three bytes for a four-byte line is short.
            return test::pcxWithData(layout, bytes({1, 2, 3}));
        },
        ErrorKind::Format));
    cases.push_back(picture(
        "BytesPerLineBelowTheWidthCountsAsTheWidth",
        [] {
            PcxLayout layout = sized(3, 2);
            // A line length of 1, below the width of 3, is read as 3, so no padding is skipped.
            layout.bytesPerLine = 1;
            return test::pcxWithData(layout, bytes({1, 2, 3, 4, 5, 6}));
        },
        3, 2, {1, 2, 3, 4, 5, 6}));
    cases.push_back(picture(
        "MostPixelsAllowed", [] { return test::pcx8(sized(151, 217), std::vector<std::uint8_t>(32767, 4)); }, 151,
        217, std::vector<std::uint8_t>(32767, 4)));
    cases.push_back(refused(
        "OnePixelTooMany", [] { return test::pcx8(sized(128, 256), std::vector<std::uint8_t>(32768, 4)); },
        ErrorKind::Unsupported));
    cases.push_back(refused(
        "FullWidthAndHeight",
        [] {
            // A 65536 by 65536 extent starting at -32768 is refused before its missing data
            // matters.
            PcxLayout layout = sized(65536, 65536);
            layout.xMin = -32768;
            layout.yMin = -32768;
            return test::pcxWithData(layout, bytes({1}));
        },
        ErrorKind::Unsupported));

    // --- Three planes: nearest colour of the palette ---
    cases.push_back(picture(
        "ThreePlanesMapToTheNearestColour",
        [] {
            // Against rampPalette, 250,10,5 is nearest the red at 1, and 101,99,104 is nearest
            // grey 101, since the three channels average 101.3.
            const std::vector<Rgb> colours{{255, 0, 0}, {250, 10, 5}, {0, 240, 20}, {0, 0, 255},
                                           {100, 100, 100}, {101, 99, 104}};
            return test::pcx24(sized(3, 2), colours);
        },
        3, 2, {1, 1, 2, 3, 100, 101}));
    cases.push_back(picture(
        "ThreePlanesWithPaddingAndOrigin",
        [] {
            PcxLayout layout = sized(3, 2);
            layout.bytesPerLine = 4;
            layout.xMin = 5;
            layout.yMin = 7;
            // With four bytes per line, each plane's padding byte is skipped, so 0xFF never
            // reaches a colour.
            layout.padByte = 0xFF;
            const std::vector<Rgb> colours{{0, 0, 255}, {9, 9, 9}, {255, 0, 0}, {200, 200, 200},
                                           {0, 255, 0}, {0, 0, 0}};
            return test::pcx24(layout, colours);
        },
        3, 2, {3, 9, 1, 200, 2, 0}));
    // A red pixel and a green one: the runs of 0 cover the end of the red plane and the start of
    // the green one, and the whole blue plane.
    cases.push_back(picture(
        "RunAcrossPlanes",
        [] {
            PcxLayout layout = sized(2, 1);
            layout.planes = 3;
            return test::pcxWithData(layout, bytes({0xC1, 255, 0xC2, 0, 0xC1, 255, 0xC2, 0}));
        },
        2, 1, {1, 2}));
    // No palette block: whatever lies 769 bytes before the end is pixel data.
    cases.push_back(picture(
        "ThreePlanesNeedNoMarker",
        [] {
            std::vector<Rgb> colours(24 * 24, Rgb{0, 255, 0});
            return test::pcx24(sized(24, 24), colours);
        },
        24, 24, std::vector<std::uint8_t>(24 * 24, 2)));
    cases.push_back(refused(
        "ThreePlanesEndingEarly",
        [] {
            PcxLayout layout = sized(2, 1);
            layout.planes = 3;
            // Two pixels in three planes need 6 bytes, but only 5 are given.
            return test::pcxWithData(layout, bytes({1, 2, 3, 4, 5}));
        },
        ErrorKind::Format));
    cases.push_back(refused(
        "ThreePlanesOfFourBits",
        [] {
            PcxLayout layout = sized(2, 1);
            layout.planes = 3;
            layout.bitsPerPixel = 4;
            return test::pcxWithData(layout, bytes({1, 2, 3}));
        },
        ErrorKind::Unsupported));
    return cases;
}

class DecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, ReadsThePictureOrRefusesIt) {
    const DecodeCase& c = GetParam();
    // Every case decodes against rampPalette; 8-bit pictures keep their bytes as indices, as the
    // expected pixels show.
    NearestColour nearest(rampPalette());
    const std::string file = c.file();
    const auto result = decodePcx(file, nearest);
    if (c.error) {
        // If decoding wrongly succeeds, the failure message reports the size it produced.
        ASSERT_FALSE(result) << "decoded " << result->width << " x " << result->height;
        EXPECT_EQ(result.error().kind, *c.error) << result.error().describe();
        EXPECT_GE(result.error().offset, 0);
        // A refusal's offset must lie within the file, from 0 up to its size.
        EXPECT_LE(result.error().offset, static_cast<std::int64_t>(file.size()));
        return;
    }
    ASSERT_TRUE(result) << result.error().describe();
    EXPECT_EQ(result->width, c.width);
    EXPECT_EQ(result->height, c.height);
    EXPECT_EQ(result->pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DecodeCases, testing::ValuesIn(decodeCases()), test::CaseName());

}  // namespace
}  // namespace velmora::pictures
