// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::platform {

// An empty path, or a folder that cannot be opened, leaves fd_ at -1: nothing is locked and the
// destructor closes nothing.
FolderLock::FolderLock(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // flock waits until the lock is free and is asked again only on EINTR; any other failure
    // leaves fd_ open but unlocked.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace velmora::platform
