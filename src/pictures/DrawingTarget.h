// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/GamePalette.h"

#include <cstdint>

namespace velmora::pictures {

/// One rectangle copy out of an 8-bit indexed surface, as IndexedSurface::draw hands it over.
///
/// Destination pixel (destLeft + i, destTop + j), for 0 <= i < destWidth and 0 <= j < destHeight,
/// shows the source pixel at column srcLeft + (2i + 1)·srcWidth / (2·destWidth) and row
/// srcTop + (2j + 1)·srcHeight / (2·destHeight) (whole-number division): the source pixel under
/// the centre of the destination pixel, no blending. Without stretching srcWidth == destWidth and
/// srcHeight == destHeight, so that is column srcLeft + i, row srcTop + j. Destination pixels whose
/// source lies outside the surface, and rectangles with a width or height of 0 or less, are left
/// as they are.
struct Blit {
    std::int32_t destLeft = 0;
    std::int32_t destTop = 0;
    std::int32_t destWidth = 0;
    std::int32_t destHeight = 0;
    std::int32_t srcLeft = 0;
    std::int32_t srcTop = 0;
    std::int32_t srcWidth = 0;
    std::int32_t srcHeight = 0;
    bool stretch = false;

    /// The surface: `surfaceHeight` rows of `surfaceWidth` palette indices, top row first.
    const std::uint8_t* pixels = nullptr;
    std::int32_t surfaceWidth = 0;
    std::int32_t surfaceHeight = 0;
    /// The surface's colour table.
    const PaletteTable* colours = nullptr;

    /// The source column of destination column destLeft + i (see above); may lie outside the surface.
    [[nodiscard]] std::int64_t sourceColumn(std::int64_t i) const {
        return srcLeft + (2 * i + 1) * srcWidth / (2 * std::int64_t{destWidth});
    }
    /// The source row of destination row destTop + j; may lie outside the surface.
    [[nodiscard]] std::int64_t sourceRow(std::int64_t j) const {
        return srcTop + (2 * j + 1) * srcHeight / (2 * std::int64_t{destHeight});
    }
};

/// Where a surface draws to: the window layer wraps a picture box's image in one, tests a
/// MemoryCanvas. Stands for the device context that the surface copies into.
class DrawingTarget {
public:
    virtual ~DrawingTarget() = default;
    /// Copies the rectangle described by `blit` into this target.
    virtual void blit(const Blit& blit) = 0;
};

}  // namespace velmora::pictures
