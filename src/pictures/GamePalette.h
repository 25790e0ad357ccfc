// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::pictures {

/// One colour of the game palette, stored blue, green, red, reserved: the byte order of a colour
/// table entry of an 8-bit indexed bitmap.
struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

/// 256 colours, indexed by the pixel values of unit pictures.
using PaletteTable = std::array<PaletteEntry, 256>;

/// Size of palette.dat: 256 entries of red, green, blue.
inline constexpr std::size_t kPaletteDatSize = 768;
/// Size of the game's own palette file (palettes\PALETTE.PAL): 256 entries of red, green, blue, 0.
inline constexpr std::size_t kGamePalSize = 1024;

/// The program-wide game palette, filled by loadGamePalette before the drawing surface is made.
/// All black until then.
extern PaletteTable gamePalette;

/// The palette held by the bytes of a palette.dat: entry n is red, green, blue at byte 3n.
/// Entries the bytes do not reach are black; bytes past 767 are ignored. Never fails.
PaletteTable paletteFromDat(std::string_view bytes);

/// Fills gamePalette from application folder + "\palette.dat". A missing, unreadable or short
/// file leaves the entries it does not hold black. A longer file is read to byte 767 only. True
/// when the file held a whole palette.
bool loadGamePalette(const core::AppFolder& appFolder);

/// The 768 bytes of palette.dat for the game's 1024-byte palette file (256 × red, green, blue, 0).
/// A Format error when `palBytes` is not exactly 1024 bytes long.
Result<std::string> paletteDatFromGamePal(std::string_view palBytes);

}  // namespace velmora::pictures
