// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/IndexedSurface.h"

#include <cstdlib>
#include <new>

namespace velmora::pictures {

bool IndexedSurface::create(std::int32_t width, std::int32_t height, WindowId window) {
    bits_.reset();
    width_ = 0;
    height_ = 0;
    window_ = 0;

    // Computed in 64 bits: |INT32_MIN| does not fit in 32.
    const std::int64_t rows = std::llabs(std::int64_t{height});
    bitmapInfo_ = IndexedBitmapInfo{};
    bitmapInfo_.header.width = width;
    bitmapInfo_.header.height = rows <= kMaxSide ? -static_cast<std::int32_t>(rows) : 0;
    bitmapInfo_.colours = gamePalette;

    logicalPalette_ = LogicalPalette{};
    for (std::size_t n = 0; n < gamePalette.size(); ++n) {
        const PaletteEntry& c = gamePalette[n];
        logicalPalette_.entries[n] = LogicalPaletteEntry{c.red, c.green, c.blue, kLogicalPaletteFlags};
    }

    const bool sizeUsable = width >= 1 && width <= kMaxSide && rows >= 1 && rows <= kMaxSide;
    if (sizeUsable) {
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
        bits_.reset(new (std::nothrow) std::uint8_t[size]());
    }
    // The sizes always describe the pixel memory there is, so a surface without any is 0 × 0.
    if (bits_ != nullptr) {
        width_ = width;
        height_ = static_cast<std::int32_t>(rows);
    }
    window_ = window;
    // Palette realisation is left to the window layer: the displays drawn on here have no
    // hardware palette.
    return bits_ != nullptr;
}

void IndexedSurface::draw(DrawingTarget& target, std::int32_t destLeft, std::int32_t destTop, std::int32_t destWidth,
                      std::int32_t destHeight, std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcWidth,
                      std::int32_t srcHeight, bool stretch) const {
    if (window_ == 0 || bits_ == nullptr) return;
    Blit blit;
    blit.destLeft = destLeft;
    blit.destTop = destTop;
    blit.destWidth = destWidth;
    blit.destHeight = destHeight;
    blit.srcLeft = srcLeft;
    blit.srcTop = srcTop;
    // An unscaled copy takes the destination's size from the source origin on.
    blit.srcWidth = stretch ? srcWidth : destWidth;
    blit.srcHeight = stretch ? srcHeight : destHeight;
    blit.stretch = stretch;
    blit.pixels = bits_.get();
    blit.surfaceWidth = width_;
    blit.surfaceHeight = height_;
    blit.colours = &bitmapInfo_.colours;
    target.blit(blit);
}

void IndexedSurface::release() {
    bits_.reset();
    width_ = 0;
    height_ = 0;
}

}  // namespace velmora::pictures
