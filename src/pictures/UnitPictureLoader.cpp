// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/UnitPictureLoader.h"

#include <algorithm>
#include <cstring>

namespace velmora::pictures {

namespace {

// Shows the hourglass for as long as it lives, whichever way loadPicture ends.
class BusyPointer {
public:
    explicit BusyPointer(PictureBoxes& boxes) : boxes_(boxes) { boxes_.setBusy(true); }
    ~BusyPointer() { boxes_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    PictureBoxes& boxes_;
};

}  // namespace

bool UnitPictureLoader::loadPicture(std::int32_t box, const std::filesystem::path& file) {
    const BusyPointer busy(boxes_);
    boxes_.clearPicture(box);
    if (!pcx_.decode(file)) return false;

    std::uint8_t* bits = surface_.pixels();
    if (bits == nullptr) return false;
    DrawingTarget* target = boxes_.pictureTarget(box);
    if (target == nullptr) return false;

    // Row r of the picture goes to row r of the surface, so pictures of any width stay upright.
    const std::int32_t width = std::min(pcx_.width, surface_.width());
    const std::int32_t height = std::min(pcx_.height, surface_.height());
    for (std::int32_t row = 0; row < height; ++row) {
        std::memcpy(bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(surface_.width()),
                    pcx_.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(pcx_.width),
                    static_cast<std::size_t>(width));
    }
    surface_.draw(*target, 0, 0, width, height, 0, 0, 1, 1, false);
    boxes_.keepPicture(box);
    return true;
}

}  // namespace velmora::pictures
