// SPDX-License-Identifier: GPL-3.0-or-later
// Unit pictures come from third-party archives: any bytes must give a picture of its declared
// size or an error.
#include "pictures/PcxDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

velmora::pictures::PaletteTable spreadPalette() {
    velmora::pictures::PaletteTable palette{};
    for (std::size_t n = 0; n < palette.size(); ++n) {
        palette[n] = velmora::pictures::PaletteEntry{static_cast<std::uint8_t>(n * 37), static_cast<std::uint8_t>(n * 11),
                                                     static_cast<std::uint8_t>(n), 0};
    }
    return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One map for all inputs, as the program keeps one for the game palette.
    static velmora::pictures::NearestColour nearest(spreadPalette());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto picture = velmora::pictures::decodePcx(bytes, nearest);
    if (picture) {
        const std::int64_t pixels = std::int64_t{picture->width} * picture->height;
        if (picture->width < 1 || picture->height < 1 || pixels > velmora::pictures::pcx::kMaxPixels ||
            picture->pixels.size() != static_cast<std::size_t>(pixels)) {
            std::abort();
        }
    } else if (picture.error().offset < 0 || picture.error().offset > static_cast<std::int64_t>(size)) {
        std::abort();
    }
    return 0;
}
