#pragma once

#include <filesystem>

namespace velmora::platform {

/// Holds an advisory lock on a folder for as long as it lives: every read-modify-write of a file
/// in the folder by this program, in any process, takes it, so two writers never lose each
/// other's changes. On POSIX systems it is flock on the folder itself; on Windows a named mutex
/// per folder (its full path, without regard to case). When the folder cannot be opened (it is
/// missing), nothing is locked and the write that follows fails on its own.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    void* handle_ = nullptr;  // the mutex on Windows
    int fd_ = -1;             // the folder's descriptor on POSIX systems
};

}  // namespace velmora::platform
