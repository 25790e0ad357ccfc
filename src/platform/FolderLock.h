// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace velmora::platform {

/// The file that stands for its folder's lock on Windows.
inline constexpr const wchar_t* kLockFileName = L".velmora-lock";

/// Holds an advisory lock on a folder for as long as it lives: every read-modify-write of a file
/// in the folder by this program, in any process, takes it, so two writers never lose each
/// other's changes. On POSIX systems it is flock on the folder itself; on Windows LockFileEx on
/// the whole of a hidden file in the folder, kLockFileName, made when missing and left there.
/// When the folder cannot be opened (it is missing) or take that file, nothing is locked and the
/// write that follows goes on as it would alone.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    void* handle_ = nullptr;  // the lock file on Windows
    int fd_ = -1;             // the folder's descriptor on POSIX systems
};

}  // namespace velmora::platform
