/*
 * Turns the game's 1024-byte palette into the 768-byte palette.dat by keeping the first three
 * bytes of each four-byte entry, after checking the exact length.
 */
#include "extract/PaletteDat.h"

namespace velmora::extract {

Result<std::string> paletteDatFromGamePal(std::string_view pal) {
    if (pal.size() != kGamePalSize) {
        return fail(ErrorKind::Format, "the game palette is " + std::to_string(pal.size()) +
                                           " bytes long instead of " + std::to_string(kGamePalSize));
    }
    std::string dat;
    dat.reserve(kPaletteDatSize);
    for (std::size_t entry = 0; entry < kGamePalSize; entry += 4)
        dat.append(pal.substr(entry, 3));
    return dat;
}

}  // namespace velmora::extract
