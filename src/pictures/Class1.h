#pragma once

#include "pictures/DrawingTarget.h"
#include "pictures/clsFastWin.h"
#include "pictures/modPCX.h"

#include <cstdint>
#include <filesystem>

namespace velmora::pictures {

/// What Class1 needs of the unit grid's picture boxes (`picUnit`); the unit grid window
/// implements it over its widgets.
class PictureBoxes {
public:
    virtual ~PictureBoxes() = default;
    /// Shows the hourglass mouse pointer (true) or the default one again (false).
    virtual void setBusy(bool busy) = 0;
    /// Picture box `Index` has no picture from now on.
    virtual void clearPicture(std::int32_t Index) = 0;
    /// The image of picture box `Index` to draw into, or nullptr when there is no such box.
    virtual DrawingTarget* pictureTarget(std::int32_t Index) = 0;
    /// Makes what was drawn into picture box `Index` its picture.
    virtual void keepPicture(std::int32_t Index) = 0;
};

/// Puts unit pictures into the picture boxes of unit cells, through the drawing surface.
class Class1 {
public:
    Class1(clsFastWin& UnitPic, PictureBoxes& picUnit) : unitPic_(UnitPic), picUnit_(picUnit) {}

    /// Clears the picture of box `Index`, reads the unit picture `PCXNAME`, copies it row by row
    /// into the top left of the surface (rows and columns beyond the surface are cut off), draws
    /// that part unscaled at the box's top left corner and makes it the box's picture. The
    /// hourglass shows meanwhile. True when the box got a picture; false, with the box left
    /// without one, when the file cannot be read as a picture (pcx().lastError() tells why),
    /// when the surface has no pixel memory or when there is no box `Index`.
    bool LoadPCXFile(std::int32_t Index, const std::filesystem::path& PCXNAME);

    /// The reader's state after the last LoadPCXFile.
    [[nodiscard]] const modPCX& pcx() const { return pcx_; }

private:
    clsFastWin& unitPic_;
    PictureBoxes& picUnit_;
    modPCX pcx_;
};

}  // namespace velmora::pictures
