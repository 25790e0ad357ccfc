// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/GamePalette.h"

#include <fstream>

namespace velmora::pictures {

PaletteTable gamePalette{};

PaletteTable paletteFromDat(std::string_view bytes) {
    // Bytes the file does not hold count as 0, so a short file ends in black entries.
    std::array<std::uint8_t, kPaletteDatSize> raw{};
    const std::size_t count = bytes.size() < raw.size() ? bytes.size() : raw.size();
    for (std::size_t i = 0; i < count; ++i) raw[i] = static_cast<std::uint8_t>(bytes[i]);

    PaletteTable table{};
    for (std::size_t n = 0; n < table.size(); ++n) {
        table[n] = PaletteEntry{raw[3 * n + 2], raw[3 * n + 1], raw[3 * n], 0};
    }
    return table;
}

bool loadGamePalette(const core::AppFolder& appFolder) {
    std::string bytes(kPaletteDatSize, '\0');
    std::ifstream in(appFolder.path("\\palette.dat"), std::ios::binary);
    if (in) {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } else {
        // No palette: every colour black, and the run goes on.
        bytes.clear();
    }
    gamePalette = paletteFromDat(bytes);
    return bytes.size() == kPaletteDatSize;
}

Result<std::string> paletteDatFromGamePal(std::string_view palBytes) {
    if (palBytes.size() != kGamePalSize) {
        return fail(ErrorKind::Format, "a game palette holds 1024 bytes, this one " +
                                           std::to_string(palBytes.size()));
    }
    std::string dat;
    dat.reserve(kPaletteDatSize);
    for (std::size_t n = 0; n < 256; ++n) dat.append(palBytes.substr(4 * n, 3));
    return dat;
}

}  // namespace velmora::pictures
