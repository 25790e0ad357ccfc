// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/UnitDefinition.h"
#include "pictures/NearestColour.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::pictures {

/// The unit picture reader: the last picture decode read, kept for the copy into the
/// drawing surface; one buffer reused for every picture.
class PcxFile {
public:
    /// Reads the unit picture `file` (see decodePcx) in the colours of gamePalette. True when the
    /// picture was read completely; then pixels holds width × height palette indices,
    /// row after row from the top. False for a missing or unreadable file and for every picture
    /// decodePcx refuses; then the three are empty and 0, and lastError() tells why.
    bool decode(const std::filesystem::path& file);

    /// Why the last decode gave false.
    [[nodiscard]] const Error& lastError() const { return lastError_; }

    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    /// A picture of three planes: its own colours, red, green, blue per pixel; empty otherwise.
    std::vector<std::uint8_t> rgb;
    /// A picture of palette indices: the palette it carries.
    std::optional<PaletteTable> palette;

    /// Files larger than this are not read as pictures.
    static constexpr std::uintmax_t kMaxFileSize = core::kLargestUnitPicture;

private:
    NearestColour& nearestForGamePalette();
    /// The whole file, in fileBytes_.
    Result<std::string_view> readFile(const std::filesystem::path& file);

    std::optional<NearestColour> nearest_;
    std::vector<char> fileBytes_;
    Error lastError_;
};

}  // namespace velmora::pictures
