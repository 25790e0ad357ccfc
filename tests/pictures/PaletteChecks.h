// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/GamePalette.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <limits>
#include <string>

// Palettes and colour checks shared by the picture tests.
namespace velmora::test {

/// The index of the palette colour nearest to (red, green, blue), by trying every entry; the
/// lowest index among equals.
inline std::uint8_t nearestByTryingAll(const pictures::PaletteTable& palette, int red, int green, int blue) {
    int best = std::numeric_limits<int>::max();
    std::uint8_t bestIndex = 0;
    for (std::size_t n = 0; n < palette.size(); ++n) {
        const auto& e = palette[n];
        const int d = (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) +
                      (e.blue - blue) * (e.blue - blue);
        if (d < best) {
            best = d;
            bestIndex = static_cast<std::uint8_t>(n);
        }
    }
    return bestIndex;
}

/// The game's own palette file of the real community files ("" when absent).
inline std::string realGamePalBytes() {
    return realDataFolder().empty() ? std::string() : readBytes(realDataFolder() / "palettes" / "PALETTE.PAL");
}

/// 0xRRGGBB of a palette entry, as a MemoryCanvas stores it.
inline std::uint32_t rgbOf(const pictures::PaletteEntry& e) {
    return std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | std::uint32_t{e.blue};
}

}  // namespace velmora::test
