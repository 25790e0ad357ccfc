// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the *_windows.cpp sources only: the system's file times as the stamps hold them.

#include <cstdint>

namespace velmora::platform {

/// 100-nanosecond ticks since 1601 as seconds and nanoseconds since 1970.
inline void setTime(std::int64_t ticks1601, std::int64_t& seconds, std::int64_t& nanoseconds) {
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t ticks = ticks1601 - kTicksTo1970;
    seconds = ticks / 10000000;
    nanoseconds = (ticks % 10000000) * 100;
    if (nanoseconds < 0) {
        nanoseconds += 1000000000;
        --seconds;
    }
}

}  // namespace velmora::platform
