// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the palette readers: palette.dat (any length) and the game's 1024-byte palette
// file. Each entry of a palette.dat is red, green, blue at byte 3n, missing bytes are black;
// only a 1024-byte game palette converts, and its conversion keeps every colour; the file read
// from the application folder gives the same palette as the bytes; and the nearest-colour map
// built on the palette finds a colour of it at the first index holding that colour.
//
// Input: the bytes of the palette file.
#include "FuzzSupport.h"
#include "core/AppFolder.h"
#include "pictures/GamePalette.h"
#include "pictures/NearestColour.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using velmora::pictures::PaletteEntry;
using velmora::pictures::PaletteTable;

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
    return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : std::uint8_t{0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pictures = velmora::pictures;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const PaletteTable table = pictures::paletteFromDat(bytes);
    for (std::size_t n = 0; n < table.size(); ++n) {
        const PaletteEntry expected{byteAt(bytes, 3 * n + 2), byteAt(bytes, 3 * n + 1), byteAt(bytes, 3 * n), 0};
        if (table[n] != expected) std::abort();
    }

    const auto dat = pictures::paletteDatFromGamePal(bytes);
    if (dat.has_value() != (size == pictures::kGamePalSize)) std::abort();
    if (dat) {
        if (dat->size() != pictures::kPaletteDatSize) std::abort();
        const PaletteTable converted = pictures::paletteFromDat(*dat);
        for (std::size_t n = 0; n < converted.size(); ++n) {
            const PaletteEntry expected{byteAt(bytes, 4 * n + 2), byteAt(bytes, 4 * n + 1), byteAt(bytes, 4 * n), 0};
            if (converted[n] != expected) std::abort();
        }
    } else if (dat.error().kind != velmora::ErrorKind::Format) {
        std::abort();
    }

    // The same bytes as the application folder's palette.dat.
    static const velmora::fuzz::PrivateFolder folder("velmora-fuzz-palette");
    velmora::fuzz::writeFile(folder.path() / "palette.dat", bytes);
    pictures::gamePalette.fill(PaletteEntry{1, 2, 3, 4});
    pictures::loadGamePalette(velmora::core::AppFolder(folder.path()));
    if (pictures::gamePalette != table) std::abort();

    // Each look-up fills a cell of the map, which is slow: a few colours per run, the first, the
    // last and two that the input picks.
    pictures::NearestColour nearest(table);
    for (const std::size_t n : {std::size_t{0}, table.size() - 1, std::size_t{byteAt(bytes, 768)},
                                std::size_t{byteAt(bytes, size / 2)}}) {
        const PaletteEntry colour = table[n];
        const std::uint8_t found = nearest.index(colour.red, colour.green, colour.blue);
        std::size_t first = 0;
        while (table[first] != colour) ++first;
        if (found != first) std::abort();
    }
    return 0;
}
