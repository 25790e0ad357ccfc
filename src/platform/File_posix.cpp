// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/File.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velmora::platform {
namespace fs = std::filesystem;

namespace {

FileInfo infoOf(const struct stat& status) {
    FileInfo info;
    info.type = S_ISREG(status.st_mode)   ? FileType::File
                : S_ISDIR(status.st_mode) ? FileType::Folder
                : S_ISLNK(status.st_mode) ? FileType::Link
                                          : FileType::Other;
    info.size = static_cast<std::uint64_t>(status.st_size);
    info.seconds = status.st_mtim.tv_sec;
    info.nanoseconds = status.st_mtim.tv_nsec;
    info.device = static_cast<std::uint64_t>(status.st_dev);
    info.index = static_cast<std::uint64_t>(status.st_ino);
    info.links = static_cast<std::uint64_t>(status.st_nlink);
    return info;
}

}  // namespace

int openFile(const fs::path& path, OpenMode mode, int& fd) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadNoWait:
            flags |= O_RDONLY | O_NONBLOCK;
            break;
        case OpenMode::Write:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case OpenMode::WriteNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
    }
    fd = ::open(path.c_str(), flags, 0666);
    return fd < 0 ? errno : 0;
}

int closeFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int readSome(int fd, void* out, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t done = ::read(fd, out, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        got = static_cast<std::size_t>(done);
        return 0;
    }
}

int readAt(int fd, std::uint64_t offset, void* out, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t done = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        got = static_cast<std::size_t>(done);
        return 0;
    }
}

int writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t done = ::write(fd, next, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        next += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

std::FILE* openStream(const fs::path& path) { return std::fopen(path.c_str(), "rb"); }

int fileInfo(const fs::path& path, bool followLinks, FileInfo& info) {
    struct stat status {};
    if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return errno;
    info = infoOf(status);
    return 0;
}

int fileInfo(int fd, FileInfo& info) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    info = infoOf(status);
    return 0;
}

int removeFile(const fs::path& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int replaceFile(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int makeFolder(const fs::path& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int makeUniqueFolder(const fs::path& prefix, fs::path& made) {
    std::string pattern = prefix.native() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return errno;
    made = pattern;
    return 0;
}

// Unnamed files are linked into place through their /proc/self/fd entry; without /proc they
// cannot be named and every file goes through a temporary name instead.
bool unnamedFilesUsable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

int openUnnamed(const fs::path& folder, int& fd) {
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
#else
    (void)folder;
    fd = -1;
    return EOPNOTSUPP;
#endif
}

int linkUnnamed(int fd, const fs::path& target) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void flushAllFiles() { ::sync(); }

std::string errorText(int code) { return std::strerror(code); }

}  // namespace velmora::platform
