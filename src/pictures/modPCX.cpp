/*
 * Decodes a PCX file into indices of GamePalette. The file is read whole up to kMaxFileSize and
 * decoded against a nearest-colour map cached per palette. On success the pixels and size move
 * into PCXPixels, PCXWidth and PCXHeight; on failure lastError_ holds the error.
 */
#include "pictures/modPCX.h"

#include "core/FileIo.h"
#include "pictures/PcxDecoder.h"

#include <utility>

namespace velmora::pictures {

NearestColour& modPCX::nearestForGamePalette() {
    // The colour map is kept while GamePalette stays the same, which it does after startup.
    if (!nearest_ || nearest_->palette() != GamePalette) nearest_.emplace(GamePalette);
    return *nearest_;
}

bool modPCX::DecodePCXFile(const std::filesystem::path& file) {
    // Cleared first, so a failed decode leaves an empty picture of size 0.
    PCXPixels.clear();
    PCXWidth = 0;
    PCXHeight = 0;
    auto bytes = core::readWholeFile(file, kMaxFileSize);
    if (!bytes) {
        lastError_ = std::move(bytes.error());
        return false;
    }
    auto picture = decodePcx(*bytes, nearestForGamePalette());
    if (!picture) {
        lastError_ = std::move(picture.error());
        lastError_.file = file.string();
        return false;
    }
    PCXPixels = std::move(picture->pixels);
    PCXWidth = picture->width;
    PCXHeight = picture->height;
    return true;
}

}  // namespace velmora::pictures
