// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "pictures/UnitPictureLoader.h"
#include "pictures/IndexedSurface.h"

#include <QCache>
#include <QImage>
#include <QPixmap>

#include <filesystem>

namespace velmora::ui {

/// The unit grid's pictures: the game palette, the 96 x 96 drawing surface `surface` and the
/// picture loader, turning each unit picture into the pixmap of a cell's picture box.
class UnitPictures : private pictures::PictureBoxes {
public:
    /// Loads the game palette from the application folder and makes the drawing surface.
    explicit UnitPictures(const core::AppFolder& appFolder);

    /// False when palette.dat held no whole game palette: pictures then show their own colours.
    [[nodiscard]] bool hasGamePalette() const { return hasGamePalette_; }
    /// False when the drawing surface could not be made.
    [[nodiscard]] bool initialized() const { return surface.pixels() != nullptr; }

    /// The unit picture at `pcx` as drawn into a picture box (top left, unscaled, at most
    /// 96 x 96), or a null pixmap when it cannot be read. A picture of three planes keeps its own
    /// colours; one of palette indices takes the game's colours, or its own without a game
    /// palette.
    QPixmap load(const std::filesystem::path& pcx);
    /// load, through a cache of the pictures read last (at most kCachedBytes of pixmaps).
    QPixmap cached(const std::filesystem::path& pcx);
    /// Empties the cache: the next request reads the file again.
    void forgetCached() { cache_.clear(); }

    static constexpr int kCachedBytes = 24 << 20;

    /// Frees the drawing surface; nothing is drawn afterwards.
    void release() { surface.release(); }

    pictures::IndexedSurface surface;

private:
    void setBusy(bool busy) override;
    void clearPicture(std::int32_t box) override;
    pictures::DrawingTarget* pictureTarget(std::int32_t box) override;
    void keepPicture(std::int32_t box) override;

    /// The picture box being drawn: its image, painted by the surface's Show.
    class BoxImage : public pictures::DrawingTarget {
    public:
        void blit(const pictures::Blit& blit) override;
        QImage image;
        QRect drawn;  ///< what the blits since the box was cleared covered
    };

    bool hasGamePalette_ = false;
    pictures::UnitPictureLoader loader_;
    QCache<QString, QPixmap> cache_{kCachedBytes};
    BoxImage box_;
    QPixmap kept_;
};

}  // namespace velmora::ui
