// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/DrawingTarget.h"

#include <cstdint>
#include <vector>

namespace velmora::pictures {

/// Copies the rectangle `blit` describes into `rows` rows of 32-bit pixels, each row `stride`
/// pixels after the one before and `width` pixels wide, as 0xRRGGBB with `alpha` in the top
/// byte. What falls outside the pixels is left out.
void copyBlit(const Blit& blit, std::uint32_t* pixels, std::int32_t width, std::int32_t rows, std::int64_t stride,
              std::uint32_t alpha = 0);

/// A drawing target in plain memory: `width` × `height` true-colour pixels (0xRRGGBB), for
/// checking what a surface draws, and for drawing without a window.
class MemoryCanvas : public DrawingTarget {
public:
    /// A canvas filled with `background`. Sizes below 0 count as 0.
    MemoryCanvas(std::int32_t width, std::int32_t height, std::uint32_t background = 0);

    void blit(const Blit& blit) override;

    [[nodiscard]] std::int32_t width() const { return width_; }
    [[nodiscard]] std::int32_t height() const { return height_; }
    /// The colour at (x, y) as 0xRRGGBB; 0 outside the canvas.
    [[nodiscard]] std::uint32_t colourAt(std::int32_t x, std::int32_t y) const;
    /// How many rectangle copies reached the canvas.
    [[nodiscard]] int blitCount() const { return blitCount_; }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> pixels_;
    int blitCount_ = 0;
};

}  // namespace velmora::pictures
