// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/Lz77.h"

#include <cstddef>
#include <string>
#include <utility>

namespace velmora::extract {
namespace {

constexpr std::size_t kWindowSize = 4096;
constexpr std::size_t kWindowMask = kWindowSize - 1;

std::unexpected<Error> damaged(std::string message, std::size_t offset) {
    Error error{ErrorKind::Format, std::move(message), {}, {}, -1, static_cast<std::int64_t>(offset)};
    return fail(std::move(error));
}

}  // namespace

// The window always mirrors the output: output byte p sits in slot (p + 1) mod 4096 until it
// is overwritten 4096 bytes later. So a reference to slot s, made when n bytes have been
// produced, reads the output byte `distance` places back, with distance = (n + 1 - s) mod 4096
// (4096 for 0), and a slot not yet written reads as the window's initial zero. Decoding
// straight into the output this way needs no window copy.
Result<void> decodeLz77(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    const std::uint8_t* src = in.data();
    const std::size_t inSize = in.size();
    std::uint8_t* dst = out.data();
    const std::size_t expected = out.size();
    std::size_t p = 0;
    std::size_t n = 0;
    for (;;) {
        if (p >= inSize) return damaged("the LZ77 data ends before its end marker", p);
        unsigned tag = src[p++];
        for (int item = 0; item < 8; ++item, tag >>= 1) {
            if ((tag & 1U) == 0) {
                if (p >= inSize) return damaged("the LZ77 data ends before its end marker", p);
                if (n >= expected)
                    return damaged("the LZ77 data gives more bytes than the chunk declares", p);
                dst[n++] = src[p++];
                continue;
            }
            if (inSize - p < 2) return damaged("the LZ77 data ends before its end marker", p);
            const unsigned word = static_cast<unsigned>(src[p]) | (static_cast<unsigned>(src[p + 1]) << 8);
            const std::size_t at = p;
            p += 2;
            const std::size_t slot = word >> 4;
            if (slot == 0) {
                if (n != expected) return damaged("the LZ77 data ends before the chunk's declared size", at);
                return {};
            }
            const std::size_t length = (word & 0xFU) + 2;
            if (length > expected - n) {
                return damaged("the LZ77 data gives more bytes than the chunk declares", at);
            }
            std::size_t distance = (n + 1 - slot) & kWindowMask;
            if (distance == 0) distance = kWindowSize;
            if (distance <= n) {
                const std::uint8_t* from = dst + (n - distance);
                std::uint8_t* to = dst + n;
                for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
            } else {
                // Reaches back before the chunk's first byte: those slots still hold zeros.
                for (std::size_t i = 0; i < length; ++i) {
                    const std::size_t at2 = n + i;
                    dst[at2] = at2 >= distance ? dst[at2 - distance] : std::uint8_t{0};
                }
            }
            n += length;
        }
    }
}

}  // namespace velmora::extract
