// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Random.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif

namespace velmora::platform {

namespace {

// The system's device of random bits, for systems without a call for them.
int readUrandom(unsigned char* next, std::size_t size) {
    // O_CLOEXEC keeps this descriptor out of any program the process starts.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = 0;
    while (size > 0) {
        const ssize_t got = ::read(fd, next, size);
        // Reads repeat until every byte has arrived: a signal retries, an error returns its errno,
        // and end of file before the end returns EIO.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            code = got < 0 ? errno : EIO;
            break;
        }
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    ::close(fd);
    return code;
}

}  // namespace

int randomBytes(void* out, std::size_t size) {
    auto* next = static_cast<unsigned char*>(out);
#if defined(__linux__)
    while (size > 0) {
        // getrandom may give fewer bytes than asked, for example after a signal, so the loop
        // continues from where it stopped.
        const ssize_t got = ::getrandom(next, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // ENOSYS means the kernel has no such call; /dev/urandom then fills only the bytes still
        // missing.
        if (got < 0) return errno == ENOSYS ? readUrandom(next, size) : errno;
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    return 0;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    ::arc4random_buf(next, size);
    return 0;
#else
    return readUrandom(next, size);
#endif
}

std::uint64_t random64() {
    std::uint64_t value = 0;
    // This point is reached only when the system gives no bytes. The counter makes each fallback
    // value differ even within one clock tick, and the process id separates processes; e.g. two
    // calls in the same tick get counts 1 and 2 and differ in bits 32 and 33.
    if (randomBytes(&value, sizeof value) == 0) return value;
    static std::atomic<std::uint64_t> counter = 0;
    const std::uint64_t count = counter.fetch_add(1) + 1;
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t process = static_cast<std::uint32_t>(::getpid());
    return (ticks * 0x9E3779B97F4A7C15ULL) ^ (count << 32U) ^ process;
}

}  // namespace velmora::platform
