// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a few tests need of the system beyond the program's own platform layer, one source per
// side (SystemSeams_posix.cpp, SystemSeams_windows.cpp). Where a system has no such thing, the
// seam says so and the test skips that part with a message.

#include <filesystem>
#include <functional>
#include <string>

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

/// What a run with a second mount gave: `ran` false when the system could not make one here
/// (`why` says why); otherwise what the body returned ("" when all was as it should be).
struct SecondMountRun {
    bool ran = false;
    std::string why;
    std::string result;
};

/// Runs `body` in a child process in a mount namespace of its own, in which the existing folder
/// `folder` is also reachable at the existing empty folder `mountPoint` (a bind mount): one
/// folder under two paths that no link joins, as a second mount of a disk gives. Nothing
/// outside the child sees the mount. Linux only; where namespaces or mounts are not allowed
/// (and on Windows) the body does not run. The body's gtest checks do not reach the test: it
/// returns what went wrong as text.
SecondMountRun withSecondMount(const std::filesystem::path& folder, const std::filesystem::path& mountPoint,
                               const std::function<std::string()>& body);

}  // namespace velmora::test
