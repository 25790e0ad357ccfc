// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <span>

namespace velmora::extract {

/// Decodes the payload of one LZ77 chunk (after the chunk descrambling) into `out`, which must
/// be filled exactly: a 4096-byte window whose writing starts at slot 1, one tag byte per eight
/// items read from its lowest bit, literals and 12-bit-slot/4-bit-length references, slot 0
/// ending the chunk. Bytes after the end marker are ignored.
/// A Format error, its offset counted from the start of `in`, when the input ends before the
/// end marker, when the output would pass out.size(), or when the end marker comes before
/// out.size() bytes were produced.
Result<void> decodeLz77(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace velmora::extract
