// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderLock.h"

#include "platform/WindowsErrors.h"

namespace velmora::platform {
namespace fs = std::filesystem;

// Windows locks byte ranges of files, not folders: the whole of a hidden lock file in the
// folder stands for it. Folder listings leave hidden files out, so the unit cache does not see
// it. The system releases the lock when its holder ends, whatever way it ends.
FolderLock::FolderLock(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    const fs::path lockFile = folder / kLockFileName;
    HANDLE file = ::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        ::CloseHandle(file);
        return;
    }
    handle_ = file;
}

FolderLock::~FolderLock() {
    if (handle_ == nullptr) return;
    OVERLAPPED whole{};
    ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, MAXDWORD, MAXDWORD, &whole);
    ::CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace velmora::platform
