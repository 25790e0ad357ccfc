// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace velmora::platform {
namespace fs = std::filesystem;

namespace {

// Anything neither regular, folder nor link becomes Other. The mode keeps only the permission
// bits, so a regular file's 0100644 becomes 0644.
FileInfo infoOf(const struct stat& status) {
    FileInfo info;
    info.type = S_ISREG(status.st_mode)   ? FileType::File
                : S_ISDIR(status.st_mode) ? FileType::Folder
                : S_ISLNK(status.st_mode) ? FileType::Link
                                          : FileType::Other;
    info.size = static_cast<std::uint64_t>(status.st_size);
    info.seconds = status.st_mtim.tv_sec;
    info.nanoseconds = status.st_mtim.tv_nsec;
    info.changeSeconds = status.st_ctim.tv_sec;
    info.changeNanoseconds = status.st_ctim.tv_nsec;
    info.device = static_cast<std::uint64_t>(status.st_dev);
    info.index = static_cast<std::uint64_t>(status.st_ino);
    info.links = static_cast<std::uint64_t>(status.st_nlink);
    info.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
    info.owner = static_cast<std::uint32_t>(status.st_uid);
    info.group = static_cast<std::uint32_t>(status.st_gid);
    return info;
}

}  // namespace

int openFile(const fs::path& path, OpenMode mode, int& fd) {
    // Every mode carries O_CLOEXEC, so the descriptor is closed across exec in child processes.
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
            // With O_EXCL the open fails with EEXIST on any existing name, a dangling link
            // included.
            flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
            break;
    }
    // The mode applies only when a file is created and is reduced by the umask: 0666 with umask
    // 022 gives 0644.
    fd = ::open(path.c_str(), flags, 0666);
    return fd < 0 ? errno : 0;
}

int closeFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int readSome(int fd, void* out, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t done = ::read(fd, out, size);
        // An interrupted read is retried. A short read is returned as it is, with got 0 only at
        // the end of the file.
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return errno;
        got = static_cast<std::size_t>(done);
        return 0;
    }
}

int readAt(int fd, std::uint64_t offset, void* out, std::size_t size, std::size_t& got) {
    for (;;) {
        // pread leaves the descriptor's position alone, which is what lets several threads read
        // one descriptor.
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
        // write may take fewer bytes than asked. With 10 bytes and 4 written, the next pass writes
        // the remaining 6 from next+4.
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
    // lstat describes a link itself, so infoOf reports Link; stat describes what it leads to.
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

int exchangeFiles(const fs::path& from, const fs::path& to) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // Compiled only where the headers define RENAME_EXCHANGE; elsewhere the answer is always
    // EOPNOTSUPP.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    (void)from;
    (void)to;
    return EOPNOTSUPP;
#endif
}

int makeFolder(const fs::path& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int makeUniqueFolder(const fs::path& prefix, fs::path& made) {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a writable std::string.
    std::string pattern = prefix.native() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return errno;
    made = pattern;
    return 0;
}

// Unnamed files are linked into place through their /proc/self/fd entry; without /proc they
// cannot be named and every file goes through a temporary name instead.
bool unnamedFilesUsable() {
    // A function-local static, so /proc is looked at once per process.
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

int openUnnamed(const fs::path& folder, int& fd) {
#ifdef O_TMPFILE
    // O_TMPFILE makes a file with no name on the folder's file system. File systems without it
    // fail here with EOPNOTSUPP, EISDIR or EINVAL.
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
#else
    (void)folder;
    fd = -1;
    return EOPNOTSUPP;
#endif
}

int linkUnnamed(int fd, const fs::path& target) {
    // Linking the descriptor's /proc entry with AT_SYMLINK_FOLLOW names the open file itself
    // rather than the link.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool userMayWrite(const FileInfo& info) {
    // A matching owner decides alone: mode 0070 on the user's own file gives false even for a
    // group member.
    if (info.owner == static_cast<std::uint32_t>(::geteuid())) return (info.mode & S_IWUSR) != 0;
    bool inGroup = info.group == static_cast<std::uint32_t>(::getegid());
    if (!inGroup) {
        // A count of 0 asks only for the number of supplementary groups; these are searched only
        // when the effective group differs.
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> groups(static_cast<std::size_t>(count));
            const int got = ::getgroups(count, groups.data());
            for (int i = 0; i < got && !inGroup; ++i)
                inGroup = static_cast<std::uint32_t>(groups[static_cast<std::size_t>(i)]) == info.group;
        }
    }
    // A group member is judged by the group bit alone, anyone else by the others bit.
    return (info.mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

int copyModeAndOwner(int fd, const FileInfo& info) {
    // The owner first: changing it may clear the set-user-id bits the mode then puts back.
    if (::fchown(fd, static_cast<uid_t>(info.owner), static_cast<gid_t>(info.group)) != 0 && errno != EPERM) {
        return errno;
    }
    return ::fchmod(fd, static_cast<mode_t>(info.mode & 07777)) == 0 ? 0 : errno;
}

int syncFile(int fd) {
    for (;;) {
#if defined(__linux__)
        // fdatasync flushes the data and the metadata needed to read it back; interrupted calls
        // are retried.
        const int done = ::fdatasync(fd);
#else
        const int done = ::fsync(fd);
#endif
        if (done == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

int syncFolder(const fs::path& folder) {
    // An empty path means the current folder; O_DIRECTORY refuses anything that is not a folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Some file systems cannot flush a folder (EINVAL); their renames are not delayed.
        if (errno != EINVAL && errno != EROFS) code = errno;
        break;
    }
    ::close(fd);
    return code;
}

void flushAllFiles() { ::sync(); }

std::string errorText(int code) { return std::strerror(code); }

}  // namespace velmora::platform
