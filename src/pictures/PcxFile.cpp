// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PcxFile.h"

#include "pictures/PcxDecoder.h"
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace velmora::pictures {

NearestColour& PcxFile::nearestForGamePalette() {
    // The colour map is kept while gamePalette stays the same, which it does after startup.
    if (!nearest_ || nearest_->palette() != gamePalette) nearest_.emplace(gamePalette);
    return *nearest_;
}

Result<std::string_view> PcxFile::readFile(const std::filesystem::path& file) {
    // One buffer for all pictures, read through plain C streams: opening a picture costs about
    // as much as decoding it, so the read is kept to open, read, close.
    std::FILE* in = platform::openStream(file);
    if (in == nullptr) {
        const int error = errno;
        return fail(error == ENOENT ? ErrorKind::NotFound : ErrorKind::Io,
                    std::string("the picture cannot be opened: ") + std::strerror(error), file.string());
    }
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    std::size_t used = 0;
    bool tooLarge = false;
    for (;;) {
        if (fileBytes_.size() - used < kChunk) fileBytes_.resize(used + kChunk);
        const std::size_t got = std::fread(fileBytes_.data() + used, 1, fileBytes_.size() - used, in);
        used += got;
        if (used > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        if (got == 0) break;
    }
    const bool readError = std::ferror(in) != 0;
    std::fclose(in);
    if (tooLarge) return fail(ErrorKind::Io, "the file is too large to be a picture", file.string());
    if (readError) return fail(ErrorKind::Io, "the picture cannot be read", file.string());
    return std::string_view(fileBytes_.data(), used);
}

bool PcxFile::decode(const std::filesystem::path& file) {
    pixels.clear();
    width = 0;
    height = 0;
    rgb.clear();
    palette.reset();
    const auto bytes = readFile(file);
    if (!bytes) {
        lastError_ = bytes.error();
        return false;
    }
    auto picture = decodePcx(*bytes, nearestForGamePalette());
    if (!picture) {
        lastError_ = std::move(picture.error());
        lastError_.file = file.string();
        return false;
    }
    pixels = std::move(picture->pixels);
    width = picture->width;
    height = picture->height;
    rgb = std::move(picture->rgb);
    palette = picture->palette;
    return true;
}

}  // namespace velmora::pictures
