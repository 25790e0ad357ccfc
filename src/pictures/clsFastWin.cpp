#include "pictures/clsFastWin.h"

#include <cstdlib>
#include <new>

namespace velmora::pictures {

bool clsFastWin::Initialize(std::int32_t Width, std::int32_t Height, WindowId ActiveWindow) {
    bits_.reset();
    bmpWidth_ = 0;
    bmpHeight_ = 0;
    hWindow_ = 0;

    // Computed in 64 bits: |INT32_MIN| does not fit in 32.
    const std::int64_t rows = std::llabs(std::int64_t{Height});
    bitmapInfo_ = IndexedBitmapInfo{};
    bitmapInfo_.header.width = Width;
    bitmapInfo_.header.height = rows <= kMaxSide ? -static_cast<std::int32_t>(rows) : 0;
    bitmapInfo_.colours = GamePalette;

    paletteInfo_ = LogicalPalette{};
    for (std::size_t n = 0; n < GamePalette.size(); ++n) {
        const PaletteEntry& c = GamePalette[n];
        paletteInfo_.entries[n] = LogicalPaletteEntry{c.red, c.green, c.blue, kLogicalPaletteFlags};
    }

    const bool sizeUsable = Width >= 1 && Width <= kMaxSide && rows >= 1 && rows <= kMaxSide;
    if (sizeUsable) {
        const std::size_t size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(rows);
        bits_.reset(new (std::nothrow) std::uint8_t[size]());
    }
    // The sizes always describe the pixel memory there is, so a surface without any is 0 × 0.
    if (bits_ != nullptr) {
        bmpWidth_ = Width;
        bmpHeight_ = static_cast<std::int32_t>(rows);
    }
    hWindow_ = ActiveWindow;
    // Palette realisation is left to the window layer: the displays drawn on here have no
    // hardware palette.
    return bits_ != nullptr;
}

void clsFastWin::Show(DrawingTarget& ScreenDC, std::int32_t DestLeft, std::int32_t DestTop, std::int32_t DestWidth,
                      std::int32_t DestHeight, std::int32_t SrcLeft, std::int32_t SrcTop, std::int32_t SrcWidth,
                      std::int32_t SrcHeight, bool StretchFlag) const {
    if (hWindow_ == 0 || bits_ == nullptr) return;
    Blit blit;
    blit.destLeft = DestLeft;
    blit.destTop = DestTop;
    blit.destWidth = DestWidth;
    blit.destHeight = DestHeight;
    blit.srcLeft = SrcLeft;
    blit.srcTop = SrcTop;
    // An unscaled copy takes the destination's size from the source origin on.
    blit.srcWidth = StretchFlag ? SrcWidth : DestWidth;
    blit.srcHeight = StretchFlag ? SrcHeight : DestHeight;
    blit.stretch = StretchFlag;
    blit.pixels = bits_.get();
    blit.surfaceWidth = bmpWidth_;
    blit.surfaceHeight = bmpHeight_;
    blit.colours = &bitmapInfo_.colours;
    ScreenDC.blit(blit);
}

void clsFastWin::deleteBitmap() {
    bits_.reset();
    bmpWidth_ = 0;
    bmpHeight_ = 0;
}

}  // namespace velmora::pictures
