// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/MemoryCanvas.h"

#include <algorithm>
#include <vector>

namespace velmora::pictures {

// Negative sizes are clamped to 0 before the pixel vector is sized, so a canvas made as -5 × 3
// holds no pixels and every colourAt call on it returns 0.
MemoryCanvas::MemoryCanvas(std::int32_t width, std::int32_t height, std::uint32_t background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

std::uint32_t MemoryCanvas::colourAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Pixels are stored row after row, so (x, y) is at y × width + x: on a canvas 10 wide, (2, 1)
    // reads index 12.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void copyBlit(const Blit& blit, std::uint32_t* pixels, std::int32_t width, std::int32_t rows, std::int64_t stride,
              std::uint32_t alpha) {
    if (blit.pixels == nullptr || blit.colours == nullptr || pixels == nullptr || blit.destWidth <= 0 ||
        blit.destHeight <= 0 || blit.srcWidth <= 0 || blit.srcHeight <= 0) {
        return;
    }
    const PaletteTable& colours = *blit.colours;
    // Only the part of the destination rectangle that lies on the pixels is visited.
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{blit.destTop});
    // Rows past the bottom are cut off: with destTop 5, 8 rows and destHeight 10, endRow is 3, so
    // j = 0..2 writes rows 5..7.
    const std::int64_t endRow = std::min<std::int64_t>(blit.destHeight, std::int64_t{rows} - blit.destTop);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{blit.destLeft});
    const std::int64_t endColumn = std::min<std::int64_t>(blit.destWidth, std::int64_t{width} - blit.destLeft);
    if (firstRow >= endRow || firstColumn >= endColumn) return;
    // Each visible column's source column, worked out once for all rows (−1: off the surface).
    std::vector<std::int64_t> sourceColumns;
    sourceColumns.reserve(static_cast<std::size_t>(endColumn - firstColumn));
    for (std::int64_t i = firstColumn; i < endColumn; ++i) {
        const std::int64_t column = blit.sourceColumn(i);
        sourceColumns.push_back(column >= 0 && column < blit.surfaceWidth ? column : -1);
    }
    for (std::int64_t j = firstRow; j < endRow; ++j) {
        const std::int64_t sourceRow = blit.sourceRow(j);
        // A destination row whose source row lies off the surface is left as it was.
        if (sourceRow < 0 || sourceRow >= blit.surfaceHeight) continue;
        const std::uint8_t* source = blit.pixels + sourceRow * blit.surfaceWidth;
        std::uint32_t* out = pixels + (blit.destTop + j) * stride;
        for (std::int64_t i = firstColumn; i < endColumn; ++i) {
            const std::int64_t column = sourceColumns[static_cast<std::size_t>(i - firstColumn)];
            if (column < 0) continue;
            const PaletteEntry& c = colours[source[column]];
            // Red 0x12, green 0x34 and blue 0x56 with alpha 0 give 0x00123456.
            out[blit.destLeft + i] =
                alpha | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue};
        }
    }
}

void MemoryCanvas::blit(const Blit& blit) {
    // The count rises on every call, even when copyBlit draws nothing.
    ++blitCount_;
    // The stride is the width because the rows are packed, and alpha stays 0, so colourAt reads
    // plain 0xRRGGBB.
    copyBlit(blit, pixels_.data(), width_, height_, width_);
}

}  // namespace velmora::pictures
