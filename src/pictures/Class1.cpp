#include "pictures/Class1.h"

#include <algorithm>
#include <cstring>

namespace velmora::pictures {

namespace {

// Shows the hourglass for as long as it lives, whichever way LoadPCXFile ends.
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

bool Class1::LoadPCXFile(std::int32_t Index, const std::filesystem::path& PCXNAME) {
    const BusyPointer busy(picUnit_);
    picUnit_.clearPicture(Index);
    if (!pcx_.DecodePCXFile(PCXNAME)) return false;

    std::uint8_t* bits = unitPic_.addrBits();
    if (bits == nullptr) return false;
    DrawingTarget* target = picUnit_.pictureTarget(Index);
    if (target == nullptr) return false;

    // Row r of the picture goes to row r of the surface, so pictures of any width stay upright.
    const std::int32_t width = std::min(pcx_.PCXWidth, unitPic_.BmpWidth());
    const std::int32_t height = std::min(pcx_.PCXHeight, unitPic_.BmpHeight());
    for (std::int32_t row = 0; row < height; ++row) {
        std::memcpy(bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(unitPic_.BmpWidth()),
                    pcx_.PCXPixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(pcx_.PCXWidth),
                    static_cast<std::size_t>(width));
    }
    unitPic_.Show(*target, 0, 0, width, height, 0, 0, 1, 1, false);
    picUnit_.keepPicture(Index);
    return true;
}

}  // namespace velmora::pictures
