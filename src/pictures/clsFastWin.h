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
/// it was when Initialize ran. The program keeps one, 96 × 96, as the unit grid's `UnitPic`.
class clsFastWin {
public:
    clsFastWin() = default;
    clsFastWin(const clsFastWin&) = delete;
    clsFastWin& operator=(const clsFastWin&) = delete;

    /// Makes a `Width` × |`Height`| surface for window `ActiveWindow`, coloured by GamePalette, with
    /// all pixels 0. True when the surface has pixel memory; false (and no pixel memory) when
    /// `Width` or |`Height`| is 0, negative or above kMaxSide. Everything made before is dropped.
    bool Initialize(std::int32_t Width, std::int32_t Height, WindowId ActiveWindow);

    /// Copies the surface's rectangle at (`SrcLeft`, `SrcTop`) into the rectangle (`DestLeft`,
    /// `DestTop`, `DestWidth`, `DestHeight`) of `ScreenDC`. With `StretchFlag` the source rectangle
    /// is `SrcWidth` × `SrcHeight` and is scaled to the destination (nearest pixel, no blending);
    /// without it the copy is unscaled and `SrcWidth`, `SrcHeight` are not used. Draws nothing
    /// before Initialize, after a failed Initialize and after deleteBitmap.
    void Show(DrawingTarget& ScreenDC, std::int32_t DestLeft, std::int32_t DestTop, std::int32_t DestWidth,
              std::int32_t DestHeight, std::int32_t SrcLeft, std::int32_t SrcTop, std::int32_t SrcWidth,
              std::int32_t SrcHeight, bool StretchFlag) const;

    /// Frees the pixel memory; what the main window does when the program ends. Afterwards
    /// addrBits is null, BmpWidth and BmpHeight are 0 and Show draws nothing.
    void deleteBitmap();

    /// The pixel memory: BmpHeight rows of BmpWidth palette indices, top row first (offset
    /// BmpWidth·y + x); null while there is none.
    [[nodiscard]] std::uint8_t* addrBits() { return bits_.get(); }
    [[nodiscard]] const std::uint8_t* addrBits() const { return bits_.get(); }
    /// The width the surface was made with; 0 while it has no pixel memory.
    [[nodiscard]] std::int32_t BmpWidth() const { return bmpWidth_; }
    /// The number of rows the surface was made with (|Height|); 0 while it has no pixel memory.
    [[nodiscard]] std::int32_t BmpHeight() const { return bmpHeight_; }
    /// The window the surface was made for; 0 until Initialize has run.
    [[nodiscard]] WindowId hWindow() const { return hWindow_; }
    [[nodiscard]] const IndexedBitmapInfo& BitmapInfo() const { return bitmapInfo_; }
    [[nodiscard]] const LogicalPalette& PaletteInfo() const { return paletteInfo_; }

    /// The largest width or row count Initialize accepts.
    static constexpr std::int32_t kMaxSide = 4096;

private:
    std::unique_ptr<std::uint8_t[]> bits_;
    std::int32_t bmpWidth_ = 0;
    std::int32_t bmpHeight_ = 0;
    WindowId hWindow_ = 0;
    IndexedBitmapInfo bitmapInfo_;
    LogicalPalette paletteInfo_;
};

}  // namespace velmora::pictures
