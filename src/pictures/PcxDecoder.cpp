// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/PcxDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velmora::pictures {

namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

std::uint16_t uint16At(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(byteAt(bytes, at) | byteAt(bytes, at + 1) << 8);
}

std::int16_t int16At(std::string_view bytes, std::size_t at) { return static_cast<std::int16_t>(uint16At(bytes, at)); }

std::unexpected<Error> refuse(ErrorKind kind, std::string message, std::size_t offset) {
    return fail(Error{kind, std::move(message), {}, {}, -1, static_cast<std::int64_t>(offset), 0});
}

// Room that RunReader::fill may write past the end of a row: each run is stored as a block of
// 16 or 64 bytes (at least the run) and later runs overwrite what lies past its end. Storing
// whole blocks keeps the loop nearly free of branches that depend on the picture's content.
constexpr std::size_t kRowSlack = 64;

// Reads run-length encoded bytes from `pos` up to `end`: a byte of 192 or more starts a run of
// (byte AND 63) copies of the byte after it, any other byte stands for itself. A run may go on
// into the next row.
class RunReader {
public:
    RunReader(std::string_view bytes, std::size_t pos, std::size_t end)
        : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), pos_(pos), end_(end) {}

    // Fills `row` with the next `length` decoded bytes; false when the data ends first. `row`
    // has room for kRowSlack more bytes, whose contents are left undefined.
    bool fill(std::uint8_t* row, std::size_t length) {
        // Worked on in locals: the writes into `row` could otherwise alias the members.
        const std::uint8_t* data = data_;
        const std::size_t end = end_;
        std::size_t pos = pos_;
        std::size_t filled = std::min(runLeft_, length);
        std::memset(row, runValue_, filled);
        runLeft_ -= filled;
        while (filled < length) {
            std::uint8_t value = 0;
            std::size_t count = 0;
            if (end - pos >= 2) {
                // Worked out without branches: runs and single bytes alternate unpredictably.
                const std::size_t b = data[pos];
                const std::size_t next = data[pos + 1];
                const std::size_t run = (b + 64) >> 8;  // 1 for 192 and more, else 0
                const std::size_t mask = 0 - run;
                value = static_cast<std::uint8_t>(b ^ ((b ^ next) & mask));
                // A run of length 0 stores nothing (the sum wraps to 0); its value byte is used
                // up all the same.
                count = 1 + (((b & 0x3FU) - 1) & mask);
                pos += 1 + run;
            } else if (pos < end && data[pos] < 0xC0) {
                value = data[pos++];
                count = 1;
            } else {
                break;  // no byte left, or a run without its value byte
            }
            // Most runs are short: one 16-byte store covers them; longer ones get the rest.
            std::memset(row + filled, value, 16);
            if (count > 16) std::memset(row + filled + 16, value, kRowSlack - 16);
            const std::size_t room = length - filled;
            if (count > room) {
                runLeft_ = count - room;
                runValue_ = value;
                count = room;
            }
            filled += count;
        }
        pos_ = pos;
        return filled == length;
    }

    [[nodiscard]] std::size_t runLeft() const { return runLeft_; }
    [[nodiscard]] std::size_t position() const { return pos_; }

private:
    const std::uint8_t* data_;
    std::size_t pos_;
    std::size_t end_;
    std::size_t runLeft_ = 0;
    std::uint8_t runValue_ = 0;
};

}  // namespace

Result<PcxPicture> decodePcx(std::string_view bytes, NearestColour& nearest) {
    using namespace pcx;
    if (bytes.size() < kHeaderSize) {
        return refuse(ErrorKind::Format, "the file is shorter than a picture header", bytes.size());
    }
    if (byteAt(bytes, kVersion) != kRequiredVersion) {
        return refuse(ErrorKind::Unsupported,
                      "picture version " + std::to_string(byteAt(bytes, kVersion)) + " is not read, only 5",
                      kVersion);
    }
    const unsigned bits = byteAt(bytes, kBitsPerPixel);
    const unsigned planes = byteAt(bytes, kPlanes);
    const bool indexed = planes == 1 && bits == 8;
    const bool trueColour = planes == 3 && bits == 8;
    if (!indexed && !trueColour) {
        return refuse(ErrorKind::Unsupported,
                      "pictures of " + std::to_string(planes) + " planes of " + std::to_string(bits) +
                          " bits are not read",
                      kPlanes);
    }

    const std::int32_t xMin = int16At(bytes, kXMin);
    const std::int32_t yMin = int16At(bytes, kYMin);
    const std::int32_t xMax = int16At(bytes, kXMax);
    const std::int32_t yMax = int16At(bytes, kYMax);
    if (xMax < xMin || yMax < yMin) {
        return refuse(ErrorKind::Format, "the last column or row of the picture lies before the first", kXMin);
    }
    const std::int32_t width = xMax - xMin + 1;
    const std::int32_t height = yMax - yMin + 1;

    std::size_t dataEnd = bytes.size();
    if (indexed) {
        if (bytes.size() - kHeaderSize < kPaletteBlockSize) {
            return refuse(ErrorKind::Format, "the file is too short to hold its palette block", bytes.size());
        }
        const std::size_t markerAt = bytes.size() - kPaletteBlockSize;
        if (byteAt(bytes, markerAt) != kPaletteMarker) {
            return refuse(ErrorKind::Format, "the palette block does not begin with the marker 12", markerAt);
        }
        dataEnd = markerAt;
    }
    if (std::int64_t{width} * height > kMaxPixels) {
        return refuse(ErrorKind::Unsupported, "the picture has more than 32,767 pixels", kXMin);
    }

    // Rows may be encoded longer than the picture is wide (padding); the rest of a row is skipped.
    const std::size_t pixelWidth = static_cast<std::size_t>(width);
    const std::size_t bytesPerLine = std::max<std::size_t>(uint16At(bytes, kBytesPerLine), pixelWidth);
    std::vector<std::uint8_t> line(bytesPerLine * planes + kRowSlack);

    PcxPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(pixelWidth * static_cast<std::size_t>(height));
    if (indexed) {
        picture.palette = paletteFromDat(bytes.substr(dataEnd + 1, kPaletteBlockSize - 1));
    } else {
        picture.rgb.resize(3 * picture.pixels.size());
    }
    RunReader reader(bytes, kHeaderSize, dataEnd);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        if (!reader.fill(line.data(), bytesPerLine * planes)) {
            return refuse(ErrorKind::Format, "the pixel data ends before the last pixel", reader.position());
        }
        std::uint8_t* out = picture.pixels.data() + row * pixelWidth;
        if (indexed) {
            std::memcpy(out, line.data(), pixelWidth);
        } else {
            const std::uint8_t* red = line.data();
            const std::uint8_t* green = red + bytesPerLine;
            const std::uint8_t* blue = green + bytesPerLine;
            // Neighbouring pixels often share their colour: look each colour up once.
            std::uint32_t lastColour = 0xFFFFFFFF;
            std::uint8_t lastIndex = 0;
            std::uint8_t* own = picture.rgb.data() + 3 * row * pixelWidth;
            for (std::size_t x = 0; x < pixelWidth; ++x) {
                own[3 * x] = red[x];
                own[3 * x + 1] = green[x];
                own[3 * x + 2] = blue[x];
                const std::uint32_t colour = std::uint32_t{red[x]} << 16 | std::uint32_t{green[x]} << 8 | blue[x];
                if (colour != lastColour) {
                    lastColour = colour;
                    lastIndex = nearest.index(red[x], green[x], blue[x]);
                }
                out[x] = lastIndex;
            }
        }
    }
    if (reader.runLeft() > 0) {
        return refuse(ErrorKind::Format, "a run reaches past the last pixel", reader.position() - 1);
    }
    return picture;
}

}  // namespace velmora::pictures
