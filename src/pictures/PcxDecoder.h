// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "pictures/NearestColour.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::pictures {

/// Where the fields of a PCX file lie (all numbers little-endian).
namespace pcx {
inline constexpr std::size_t kVersion = 1;        ///< must be 5
inline constexpr std::size_t kBitsPerPixel = 3;   ///< 8 per plane
inline constexpr std::size_t kXMin = 4;           ///< signed 16 bits, first column
inline constexpr std::size_t kYMin = 6;           ///< signed 16 bits, first row
inline constexpr std::size_t kXMax = 8;           ///< signed 16 bits, last column
inline constexpr std::size_t kYMax = 10;          ///< signed 16 bits, last row
inline constexpr std::size_t kPlanes = 65;        ///< 1 (palette indices) or 3 (red, green, blue)
inline constexpr std::size_t kBytesPerLine = 66;  ///< 16 bits, encoded bytes of one plane of one row
inline constexpr std::size_t kHeaderSize = 128;   ///< the run-length encoded rows follow
/// An 8-bit picture ends in a marker byte and 768 bytes of palette.
inline constexpr std::size_t kPaletteBlockSize = 769;
inline constexpr std::uint8_t kPaletteMarker = 12;
inline constexpr std::uint8_t kRequiredVersion = 5;
/// The most pixels a picture may have.
inline constexpr std::int64_t kMaxPixels = 32767;
}  // namespace pcx

/// A decoded picture: `width` × `height` palette indices, row after row from the top; for a
/// picture of three planes also its own colours (red, green, blue per pixel, in the same order),
/// for one of palette indices also the palette it carries.
struct PcxPicture {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;
    std::optional<PaletteTable> palette;
};

/// Decodes the bytes of a unit picture into game-palette indices.
///
/// Two layouts are read, both version 5 and run-length encoded, each encoded row `bytes per line`
/// long per plane (bytes past the picture's width are padding and skipped; a smaller value counts
/// as the width), runs going on across row ends:
/// - one plane of 8 bits: palette indices, taken as indices of the game palette (the file's own
///   palette is kept beside them, for when there is no game palette); the byte 769 before the
///   end must be 12, and the encoded rows lie between the header and it;
/// - three planes of 8 bits (red, green, blue rows): each pixel becomes the index of the nearest
///   colour of `nearest`'s palette, and its own colour is kept too; the encoded rows run to the
///   end of the file.
///
/// Errors: Format for a file shorter than its header or its palette block, a last column or row
/// before the first, a marker other than 12, pixel data that ends before the last pixel, and a
/// run that reaches past the last pixel; Unsupported for a version other than 5, any other layout
/// of planes and bits, and more than 32,767 pixels. Every error carries the offset concerned.
Result<PcxPicture> decodePcx(std::string_view bytes, NearestColour& nearest);

}  // namespace velmora::pictures
