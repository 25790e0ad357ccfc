// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Random.h"

#include "platform/WindowsErrors.h"

#include <bcrypt.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace velmora::platform {

int randomBytes(void* out, std::size_t size) {
    auto* next = static_cast<unsigned char*>(out);
    while (size > 0) {
        // BCryptGenRandom takes a ULONG count, so large requests are split into pieces of at most
        // 0x40000000 bytes; e.g. three times that size takes three calls.
        const ULONG ask = size > 0x40000000U ? 0x40000000U : static_cast<ULONG>(size);
        const LONG status = ::BCryptGenRandom(nullptr, next, ask, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // Negative NTSTATUS values are failures, and every one of them is reported as EIO.
        if (status < 0) return EIO;  // an NTSTATUS error
        next += ask;
        size -= ask;
    }
    return 0;
}

std::uint64_t random64() {
    std::uint64_t value = 0;
    if (randomBytes(&value, sizeof value) == 0) return value;
    static std::atomic<std::uint64_t> counter = 0;
    const std::uint64_t count = counter.fetch_add(1) + 1;
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The fallback mixes clock ticks, a call counter and the process id, so a caller that retries
    // after a failure still gets a different value.
    const std::uint64_t process = static_cast<std::uint64_t>(::GetCurrentProcessId());
    return (ticks * 0x9E3779B97F4A7C15ULL) ^ (count << 32U) ^ process;
}

}  // namespace velmora::platform
