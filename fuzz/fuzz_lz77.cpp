// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the LZ77 decoder on its own, checked against a plain decoder written here
// straight from the description of the format (window, tag bits, references, end marker): both
// give the same bytes, or both fail.
//
// Input: three bytes little-endian, taken modulo 65537, give the size the chunk declares
// (0 to 65536, the largest chunk); the rest is the chunk's payload, already descrambled.
#include "extract/Lz77.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kLargestChunk = 65536;

// One step at a time, as the format describes it: a 4096-byte window of zeros whose writing
// starts at slot 1, every output byte also written to the window, references copied byte by
// byte from the window. nullopt wherever the decoder must fail.
std::optional<std::vector<std::uint8_t>> plainDecode(std::span<const std::uint8_t> in, std::size_t declared) {
    std::array<std::uint8_t, 4096> window{};
    std::size_t writeSlot = 1;
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint8_t byte) {
        out.push_back(byte);
        window[writeSlot] = byte;
        writeSlot = (writeSlot + 1) % window.size();
    };
    std::size_t p = 0;
    for (;;) {
        if (p + 1 > in.size()) return std::nullopt;
        const unsigned tag = in[p];
        p += 1;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (((tag >> bit) & 1U) == 0) {
                if (p + 1 > in.size()) return std::nullopt;
                if (out.size() + 1 > declared) return std::nullopt;
                put(in[p]);
                p += 1;
                continue;
            }
            if (p + 2 > in.size()) return std::nullopt;
            const unsigned word = unsigned{in[p]} | (unsigned{in[p + 1]} << 8);
            p += 2;
            std::size_t slot = word >> 4;
            if (slot == 0) {
                if (out.size() != declared) return std::nullopt;
                return out;
            }
            const std::size_t length = (word & 0xFU) + 2;
            if (out.size() + length > declared) return std::nullopt;
            for (std::size_t i = 0; i < length; ++i) {
                put(window[slot]);
                slot = (slot + 1) % window.size();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t sizeField =
        std::size_t{data[0]} | (std::size_t{data[1]} << 8) | (std::size_t{data[2]} << 16);
    const std::size_t declared = sizeField % (kLargestChunk + 1);
    const std::span<const std::uint8_t> in(data + 3, size - 3);

    std::vector<std::uint8_t> out(declared, 0xA5);
    const auto decoded = velmora::extract::decodeLz77(in, out);
    const auto expected = plainDecode(in, declared);

    if (decoded.has_value() != expected.has_value()) std::abort();
    if (decoded) {
        if (out != *expected) std::abort();
    } else {
        const auto& error = decoded.error();
        if (error.kind != velmora::ErrorKind::Format) std::abort();
        if (error.offset < 0 || error.offset > static_cast<std::int64_t>(in.size())) std::abort();
    }
    return 0;
}
