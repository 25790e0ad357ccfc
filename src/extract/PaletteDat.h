#pragma once

#include "base/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::extract {

/// Size of the game's palette file palettes\PALETTE.PAL: 256 entries of red, green, blue, 0.
inline constexpr std::size_t kGamePalSize = 1024;
/// Size of the program's palette.dat: 256 entries of red, green, blue.
inline constexpr std::size_t kPaletteDatSize = 768;

/// The 768 bytes of palette.dat for the game's palette file `pal`: each entry's red, green and
/// blue, its fourth byte dropped. A Format error when `pal` is not exactly 1024 bytes long.
Result<std::string> paletteDatFromGamePal(std::string_view pal);

}  // namespace velmora::extract
