// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Random bits from the system (getrandom or arc4random, else /dev/urandom; BCryptGenRandom on
// Windows), for names no one can guess.

#include <cstddef>
#include <cstdint>

namespace velmora::platform {

/// Fills `size` bytes at `out` with the system's random bits. 0 or an errno value.
int randomBytes(void* out, std::size_t size);

/// 64 random bits; where the system gives none (it always should), bits of the clock and a
/// counter, so that a caller that retries on a clash still gets a new value each time.
std::uint64_t random64();

}  // namespace velmora::platform
