// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a few tests need of the system beyond the program's own platform layer, one source per
// side (SystemSeams_posix.cpp, SystemSeams_windows.cpp). Where a system has no such thing, the
// seam says so and the test skips that part with a message.

#include <filesystem>

namespace velmora::test {

/// Limits the size of files this process writes for as long as it lives, so a write past the
/// limit fails as on a full disk (RLIMIT_FSIZE, with SIGXFSZ ignored). Windows has no such limit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// False where the system cannot limit file sizes.
    [[nodiscard]] static bool supported();
    /// The errno value of a write past the limit (EFBIG).
    [[nodiscard]] static int errorCode();

private:
    unsigned long long saved_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

/// Makes a named pipe (FIFO) at `path`; false where the system has none in its file system.
bool makeNamedPipe(const std::filesystem::path& path);

}  // namespace velmora::test
