// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Builds PCX files in test code: valid pictures and pictures with one chosen fault. Plain C++,
// so that the benchmarks use it too.
namespace velmora::test {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// How a made-up PCX file is laid out; the defaults give a valid 96 × 96 picture of one 8-bit plane.
struct PcxLayout {
    std::int16_t xMin = 0;
    std::int16_t yMin = 0;
    std::int32_t width = 96;   ///< Xmax = Xmin + width − 1 (0 or less puts Xmax before Xmin)
    std::int32_t height = 96;  ///< Ymax likewise
    std::uint8_t version = 5;
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    std::int32_t bytesPerLine = -1;  ///< −1: the width
    std::uint8_t padByte = 0xEE;     ///< fills each plane of a row past the width
    bool runs = true;                ///< false: every byte on its own (192 and more as runs of 1)
    std::uint8_t marker = 12;        ///< one 8-bit plane only: the byte before the palette block
    std::string junk;                ///< bytes between the pixel data and the palette block
};

/// The 128-byte header of `layout`.
std::string pcxHeader(const PcxLayout& layout);

/// Run-length encodes the bytes of one row (all its planes): runs of up to 63 equal bytes, a
/// byte of 192 or more as a run of 1, and without `runs` no longer runs at all.
std::string encodeRow(std::span<const std::uint8_t> row, bool runs);

/// Header, `encoded` pixel data, junk and, for one plane, the marker and a 768-byte palette that
/// differs from any game palette.
std::string pcxWithData(const PcxLayout& layout, std::string_view encoded);

/// A picture of one 8-bit plane: `pixels` are width × height palette indices, top row first.
std::string pcx8(const PcxLayout& layout, std::span<const std::uint8_t> pixels);

/// A picture of three 8-bit planes (planes is set to 3): `pixels` are width × height colours.
std::string pcx24(PcxLayout layout, std::span<const Rgb> pixels);

/// A picture that looks like a unit picture: areas of one colour and areas of detail, different
/// for each `seed`. width × height indices.
std::vector<std::uint8_t> unitLikePixels(std::int32_t width, std::int32_t height, std::uint32_t seed);

}  // namespace velmora::test
