// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "make_demo_ta/DemoUnits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The demo folder's palette and unit pictures: 96 x 96 pictures of palette indices, each a
// silhouette of its kind of unit in its side's colours on a dark ground.
namespace velmora::demo {

inline constexpr int kPictureSize = 96;

/// The palette is 16 ramps of 16 shades: index = ramp * 16 + shade, shade 0 the darkest.
enum class Ramp : std::uint8_t {
    Grey,      ///< black to white
    ArmBlue,   ///< ARM's team colour
    ArmSky,    ///< ARM's markings
    CoreRed,   ///< CORE's team colour
    CoreGold,  ///< CORE's markings
    Steel,     ///< guns, tracks, machinery
    ArmNight,  ///< the ground behind ARM units
    CoreDusk,  ///< the ground behind CORE units
    Water,
    Green,
    Orange,
    Glow,  ///< energy, lights
    Purple,
    Brown,
    Teal,
    Olive,
};

/// The palette index of `shade` (0 to 15, clamped) of `ramp`.
constexpr std::uint8_t paletteIndex(Ramp ramp, int shade) {
    return static_cast<std::uint8_t>(static_cast<int>(ramp) * 16 + std::clamp(shade, 0, 15));
}

/// The ramp that holds palette index `index`.
constexpr Ramp rampOf(std::uint8_t index) { return static_cast<Ramp>(index / 16); }

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// The demo's 256 colours.
std::array<Colour, 256> demoPalette();

/// The palette as the game keeps it in palettes\PALETTE.PAL: 256 entries of red, green, blue, 0
/// (1024 bytes).
std::string gamePaletteFile();

/// The picture of `unit`: kPictureSize * kPictureSize palette indices, top row first.
std::vector<std::uint8_t> drawUnitPicture(const DemoUnit& unit);

/// The picture of `unit` as a unit picture file: PCX version 5, one 8-bit plane, run-length
/// encoded, with the demo palette in its palette block.
std::string unitPicturePcx(const DemoUnit& unit);

}  // namespace velmora::demo
