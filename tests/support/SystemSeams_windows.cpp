// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SystemSeams.h"

#include <cerrno>

namespace velmora::test {

FileSizeLimit::FileSizeLimit(unsigned long /*bytes*/) {}

FileSizeLimit::~FileSizeLimit() = default;

bool FileSizeLimit::supported() { return false; }

int FileSizeLimit::errorCode() { return EFBIG; }

// Windows' named pipes live outside the file system (\\.\pipe\...).
bool makeNamedPipe(const std::filesystem::path& /*path*/) { return false; }

SecondMountRun withSecondMount(const std::filesystem::path& /*folder*/,
                               const std::filesystem::path& /*mountPoint*/,
                               const std::function<std::string()>& /*body*/) {
    return {false, "this system makes no private bind mounts", {}};
}

}  // namespace velmora::test
