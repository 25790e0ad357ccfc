// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PcxWriter.h"

#include <algorithm>
#include <cstddef>

namespace velmora::test {

namespace {

// Writes the low 16 bits of `value` low byte first, so 95 gives 0x5F then 0x00 and −1 gives 0xFF
// 0xFF.
void put16(std::string& bytes, std::size_t at, std::int32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A negative bytesPerLine (the −1 default) falls back to the width, so the header's line length
// and the encoded row length agree.
std::size_t lineLength(const PcxLayout& layout) {
    return static_cast<std::size_t>(layout.bytesPerLine >= 0 ? layout.bytesPerLine : layout.width);
}

}  // namespace

// Byte 0 is the PCX maker byte, byte 2 selects run-length encoding, and both resolutions are 72.
// Word 68 sets palette info to 1. With the defaults, Xmin 0 and width 96 give Xmax 95.
std::string pcxHeader(const PcxLayout& layout) {
    std::string header(128, '\0');
    header[0] = 10;
    header[1] = static_cast<char>(layout.version);
    header[2] = 1;
    header[3] = static_cast<char>(layout.bitsPerPixel);
    put16(header, 4, layout.xMin);
    put16(header, 6, layout.yMin);
    put16(header, 8, layout.xMin + layout.width - 1);
    put16(header, 10, layout.yMin + layout.height - 1);
    put16(header, 12, 72);
    put16(header, 14, 72);
    header[65] = static_cast<char>(layout.planes);
    put16(header, 66, static_cast<std::int32_t>(lineLength(layout)));
    put16(header, 68, 1);
    return header;
}

// A count byte is 0xC0 plus the run length, and only its low 6 bits carry the length, so runs stop
// at 63. For 5 5 5 0xC8 the output is C3 05 C1 C8.
std::string encodeRow(std::span<const std::uint8_t> row, bool runs) {
    std::string out;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t n = 1;
        while (runs && i + n < row.size() && n < 63 && row[i + n] == row[i]) ++n;
        // A single byte below 0xC0 is written bare. Without `runs`, n stays 1, so only bytes of
        // 0xC0 and more get a C1 prefix.
        if (n > 1 || row[i] >= 0xC0) out += static_cast<char>(0xC0 | n);
        out += static_cast<char>(row[i]);
        i += n;
    }
    return out;
}

std::string pcxWithData(const PcxLayout& layout, std::string_view encoded) {
    std::string file = pcxHeader(layout);
    file += encoded;
    file += layout.junk;
    // Only single-plane files get the marker and a 256-entry RGB palette. The palette's entries
    // follow (n·7+3) mod 256: 3, 10, 17 and so on.
    if (layout.planes == 1) {
        file += static_cast<char>(layout.marker);
        for (int n = 0; n < 768; ++n) file += static_cast<char>((n * 7 + 3) & 0xFF);
    }
    return file;
}

std::string pcx8(const PcxLayout& layout, std::span<const std::uint8_t> pixels) {
    const std::size_t width = static_cast<std::size_t>(layout.width);
    // The row is at least as long as both the width and bytesPerLine, and is prefilled with
    // padByte. Bytes past the width keep the pad, and only the first lineLength bytes are encoded.
    std::vector<std::uint8_t> row(std::max(lineLength(layout), width), layout.padByte);
    std::string encoded;
    for (std::size_t y = 0; y < static_cast<std::size_t>(layout.height); ++y) {
        // `pixels` must hold width × height indices. Row y starts at y·width.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width, row.begin());
        encoded += encodeRow(std::span(row).first(lineLength(layout)), layout.runs);
    }
    return pcxWithData(layout, encoded);
}

// `layout` is taken by value so that planes can be forced to 3 without touching the caller's copy.
std::string pcx24(PcxLayout layout, std::span<const Rgb> pixels) {
    layout.planes = 3;
    const std::size_t width = static_cast<std::size_t>(layout.width);
    const std::size_t line = lineLength(layout);
    // One row holds three planes of `line` bytes each, red, then green, then blue. Positions past
    // the width in each plane keep padByte.
    std::vector<std::uint8_t> row(3 * line, layout.padByte);
    std::string encoded;
    for (std::size_t y = 0; y < static_cast<std::size_t>(layout.height); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const Rgb& c = pixels[y * width + x];
            row[x] = c.red;
            row[line + x] = c.green;
            row[2 * line + x] = c.blue;
        }
        // All three planes are encoded in a single call, so a run can cross from one plane into
        // the next.
        encoded += encodeRow(row, layout.runs);
    }
    return pcxWithData(layout, encoded);
}

std::vector<std::uint8_t> unitLikePixels(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The state is an xorshift generator with shifts 13, 17 and 5, seeded from `seed` times an odd
    // constant, plus one. The same seed always gives the same picture.
    std::uint32_t state = seed * 2654435761U + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const std::int32_t cx = width / 2;
    const std::int32_t cy = height / 2;
    // The radius is a third of the shorter side plus 0 to 7, so 96 × 96 gives 32 to 39.
    const std::int32_t radius = std::min(width, height) / 3 + static_cast<std::int32_t>(next() % 8);
    // The backdrop index lies between 0 and 15.
    const auto background = static_cast<std::uint8_t>(next() % 16);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t dx = x - cx;
            const std::int32_t dy = y - cy;
            // A flat backdrop around a detailed unit in the middle.
            const bool unit = dx * dx + dy * dy < radius * radius;
            // About one unit pixel in four takes the low byte of a random value. The others take
            // 96 + (x+y)/8, for example 108 where x+y is 100. Each unit pixel draws one or two
            // values, so the sequence depends on the scan order.
            pixels[static_cast<std::size_t>(y * width + x)] =
                unit ? static_cast<std::uint8_t>(next() % 4 == 0 ? next() : 96U + static_cast<std::uint32_t>(x + y) / 8U)
                     : background;
        }
    }
    return pixels;
}

}  // namespace velmora::test
