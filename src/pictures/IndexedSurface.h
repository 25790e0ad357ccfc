// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/DrawingTarget.h"
#include "pictures/GamePalette.h"

#include <array>
#include <cstdint>
#include <memory>

namespace velmora::pictures {

/// An opaque window id; 0 stands for no window.
using WindowId = std::uintptr_t;

/// The header that describes the surface's bitmap: 8-bit indices, top row first.
struct IndexedBitmapHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  ///< always −|rows|: a negative height puts row 0 at the top
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPixelsPerMetre = 0;
    std::int32_t yPixelsPerMetre = 0;
    std::uint32_t coloursUsed = 256;
    std::uint32_t coloursImportant = 256;
};

/// The surface's description: header and colour table (copies of the game palette's entries).
struct IndexedBitmapInfo {
    IndexedBitmapHeader header;
    PaletteTable colours{};
};

/// One entry of the logical palette made current for the window: red, green, blue, flags.
struct LogicalPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;

    friend bool operator==(const LogicalPaletteEntry&, const LogicalPaletteEntry&) = default;
};

/// Flags of every logical palette entry: reserved for animation (1) and never collapsed (4).
inline constexpr std::uint8_t kLogicalPaletteFlags = 5;

struct LogicalPalette {
    std::uint16_t version = 0x300;
    std::uint16_t entryCount = 256;
    std::array<LogicalPaletteEntry, 256> entries{};
};

/// The drawing surface: an off-screen 8-bit indexed bitmap whose pixel memory the program writes
/// directly and copies into a picture box in one block. Its colour table is the game palette as
/// it was when create ran. The unit grid keeps one, 96 × 96, to draw the unit pictures through.
class IndexedSurface {
public:
    IndexedSurface() = default;
    IndexedSurface(const IndexedSurface&) = delete;
    IndexedSurface& operator=(const IndexedSurface&) = delete;

    /// Makes a `width` × |`height`| surface for window `window`, coloured by gamePalette, with
    /// all pixels 0. True when the surface has pixel memory; false (and no pixel memory) when
    /// `width` or |`height`| is 0, negative or above kMaxSide. Everything made before is dropped.
    bool create(std::int32_t width, std::int32_t height, WindowId window);

    /// Copies the surface's rectangle at (`srcLeft`, `srcTop`) into the rectangle (`destLeft`,
    /// `destTop`, `destWidth`, `destHeight`) of `target`. With `stretch` the source rectangle
    /// is `srcWidth` × `srcHeight` and is scaled to the destination (nearest pixel, no blending);
    /// without it the copy is unscaled and `srcWidth`, `srcHeight` are not used. Draws nothing
    /// before create, after a failed create and after release.
    void draw(DrawingTarget& target, std::int32_t destLeft, std::int32_t destTop, std::int32_t destWidth,
              std::int32_t destHeight, std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcWidth,
              std::int32_t srcHeight, bool stretch) const;

    /// Frees the pixel memory; what the main window does when the program ends. Afterwards
    /// pixels is null, width and height are 0 and draw draws nothing.
    void release();

    /// The pixel memory: height rows of width palette indices, top row first (offset
    /// width·y + x); null while there is none.
    [[nodiscard]] std::uint8_t* pixels() { return bits_.get(); }
    [[nodiscard]] const std::uint8_t* pixels() const { return bits_.get(); }
    /// The width the surface was made with; 0 while it has no pixel memory.
    [[nodiscard]] std::int32_t width() const { return width_; }
    /// The number of rows the surface was made with (|height|); 0 while it has no pixel memory.
    [[nodiscard]] std::int32_t height() const { return height_; }
    /// The window the surface was made for; 0 until create has run.
    [[nodiscard]] WindowId window() const { return window_; }
    [[nodiscard]] const IndexedBitmapInfo& bitmapInfo() const { return bitmapInfo_; }
    [[nodiscard]] const LogicalPalette& logicalPalette() const { return logicalPalette_; }

    /// The largest width or row count create accepts.
    static constexpr std::int32_t kMaxSide = 4096;

private:
    std::unique_ptr<std::uint8_t[]> bits_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    WindowId window_ = 0;
    IndexedBitmapInfo bitmapInfo_;
    LogicalPalette logicalPalette_;
};

}  // namespace velmora::pictures
