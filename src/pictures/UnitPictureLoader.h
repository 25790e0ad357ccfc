// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/DrawingTarget.h"
#include "pictures/IndexedSurface.h"
#include "pictures/PcxFile.h"

#include <cstdint>
#include <filesystem>

namespace velmora::pictures {

/// The picture boxes of the unit grid's cells, numbered from 0; the unit grid implements it over
/// its widgets.
class PictureBoxes {
public:
    virtual ~PictureBoxes() = default;
    /// Shows the hourglass mouse pointer (true) or the default one again (false).
    virtual void setBusy(bool busy) = 0;
    /// Picture box `box` has no picture from now on.
    virtual void clearPicture(std::int32_t box) = 0;
    /// The image of picture box `box` to draw into, or nullptr when there is no such box.
    virtual DrawingTarget* pictureTarget(std::int32_t box) = 0;
    /// Makes what was drawn into picture box `box` its picture.
    virtual void keepPicture(std::int32_t box) = 0;
};

/// Puts unit pictures into the picture boxes of unit cells, through the drawing surface.
class UnitPictureLoader {
public:
    UnitPictureLoader(IndexedSurface& surface, PictureBoxes& boxes) : surface_(surface), boxes_(boxes) {}

    /// Clears the picture of `box`, reads the unit picture `file`, copies it row by row
    /// into the top left of the surface (rows and columns beyond the surface are cut off), draws
    /// that part unscaled at the box's top left corner and makes it the box's picture. The
    /// hourglass shows meanwhile. True when the box got a picture; false, with the box left
    /// without one, when the file cannot be read as a picture (pcx().lastError() tells why),
    /// when the surface has no pixel memory or when there is no such box.
    bool loadPicture(std::int32_t box, const std::filesystem::path& file);

    /// The reader's state after the last loadPicture.
    [[nodiscard]] const PcxFile& pcx() const { return pcx_; }

private:
    IndexedSurface& surface_;
    PictureBoxes& boxes_;
    PcxFile pcx_;
};

}  // namespace velmora::pictures
