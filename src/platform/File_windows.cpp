// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/File.h"

#include "platform/Random.h"
#include "platform/WindowsErrors.h"
#include "platform/WindowsTime.h"

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstring>

namespace velmora::platform {
namespace fs = std::filesystem;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::int64_t ticksOf(FILETIME time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) |
                                     time.dwLowDateTime);
}

// What the system knows of the open file `handle`: BY_HANDLE_FILE_INFORMATION, and the change
// time, which only FILE_BASIC_INFO has (0 where the file system keeps none).
FileInfo infoOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& data, bool link) {
    FileInfo info;
    info.type = link                                                      ? FileType::Link
                : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Folder
                                                                          : FileType::File;
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32U) | data.nFileSizeLow;
    setTime(ticksOf(data.ftLastWriteTime), info.seconds, info.nanoseconds);
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)) &&
        basic.ChangeTime.QuadPart != 0)
        setTime(basic.ChangeTime.QuadPart, info.changeSeconds, info.changeNanoseconds);
    info.device = data.dwVolumeSerialNumber;
    info.index = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32U) | data.nFileIndexLow;
    info.links = data.nNumberOfLinks;
    info.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444U : 0666U;
    return info;
}

bool isFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int openFile(const fs::path& path, OpenMode mode, int& fd) {
    fd = -1;
    const bool reading = mode == OpenMode::Read || mode == OpenMode::ReadNoWait;
    const DWORD access = reading ? GENERIC_READ : GENERIC_WRITE;
    const DWORD disposition = reading ? OPEN_EXISTING : mode == OpenMode::Write ? CREATE_ALWAYS : CREATE_NEW;
    // A new file never opens what a link at its name points to.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (mode == OpenMode::WriteNew ? static_cast<DWORD>(FILE_FLAG_OPEN_REPARSE_POINT) : 0U);
    HANDLE handle = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder refuses to open as a file; say so as POSIX systems do.
        if (error == ERROR_ACCESS_DENIED && isFolder(path)) return reading ? EISDIR : EISDIR;
        return errnoOf(error);
    }
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), (reading ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

int closeFile(int fd) {
    // Where a full disk or a network failure shows at last on POSIX systems; here the data is
    // flushed by the system, so only the close itself can fail.
    return ::_close(fd) == 0 ? 0 : errno;
}

int readSome(int fd, void* out, std::size_t size, std::size_t& got) {
    got = 0;
    DWORD done = 0;
    const DWORD ask = size > 0x40000000U ? 0x40000000U : static_cast<DWORD>(size);
    if (!::ReadFile(handleOf(fd), out, ask, &done, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        return errnoOf(error);
    }
    got = done;
    return 0;
}

int readAt(int fd, std::uint64_t offset, void* out, std::size_t size, std::size_t& got) {
    got = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffU);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
    DWORD done = 0;
    const DWORD ask = size > 0x40000000U ? 0x40000000U : static_cast<DWORD>(size);
    if (!::ReadFile(handleOf(fd), out, ask, &done, &at)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        return errnoOf(error);
    }
    got = done;
    return 0;
}

int writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD ask = size > 0x40000000U ? 0x40000000U : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!::WriteFile(handleOf(fd), next, ask, &done, nullptr)) return lastErrno();
        if (done == 0) return EIO;
        next += done;
        size -= done;
    }
    return 0;
}

std::FILE* openStream(const fs::path& path) { return ::_wfopen(path.c_str(), L"rb"); }

int fileInfo(const fs::path& path, bool followLinks, FileInfo& info) {
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0U : static_cast<DWORD>(FILE_FLAG_OPEN_REPARSE_POINT));
    HANDLE handle =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastErrno();
    BY_HANDLE_FILE_INFORMATION data{};
    const bool known = ::GetFileInformationByHandle(handle, &data) != 0;
    const int code = known ? 0 : lastErrno();
    if (known)
        info =
            infoOf(handle, data, !followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
    ::CloseHandle(handle);
    return code;
}

int fileInfo(int fd, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(handleOf(fd), &data)) return lastErrno();
    info = infoOf(handleOf(fd), data, false);
    return 0;
}

int removeFile(const fs::path& path) { return ::DeleteFileW(path.c_str()) ? 0 : lastErrno(); }

int replaceFile(const fs::path& from, const fs::path& to) {
    // ReplaceFileW takes the place of a file that readers hold open (with delete shared, as this
    // program opens files), where a rename over it is refused; MoveFileExW where nothing stands
    // yet. A file another program holds open without sharing is refused for that moment: try
    // again for up to two seconds before giving up.
    for (int attempt = 0;; ++attempt) {
        const DWORD standing = ::GetFileAttributesW(to.c_str());
        const bool isFile = standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (isFile && ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                     nullptr, nullptr)) {
            return 0;
        }
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED && isFolder(to)) return EISDIR;  // as rename says on POSIX systems
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt >= 200)
            return errnoOf(error);
        ::Sleep(10);
    }
}

int exchangeFiles(const fs::path& /*from*/, const fs::path& /*to*/) { return EOPNOTSUPP; }

int makeFolder(const fs::path& path) { return ::CreateDirectoryW(path.c_str(), nullptr) ? 0 : lastErrno(); }

int makeUniqueFolder(const fs::path& prefix, fs::path& made) {
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::wstring name = prefix.native();
        std::uint64_t bits = random64();
        for (int i = 0; i < 6; ++i, bits /= 36U)
            name += kLetters[bits % 36U];
        if (::CreateDirectoryW(name.c_str(), nullptr)) {
            made = fs::path(name);
            return 0;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return lastErrno();
    }
    return EEXIST;
}

// Windows has no unnamed files that take a name later: every file goes through a temporary name.
bool unnamedFilesUsable() { return false; }

int openUnnamed(const fs::path& /*folder*/, int& fd) {
    fd = -1;
    return EOPNOTSUPP;
}

int linkUnnamed(int /*fd*/, const fs::path& /*target*/) { return EOPNOTSUPP; }

bool userMayWrite(const FileInfo& info) { return (info.mode & 0200U) != 0; }

int copyModeAndOwner(int /*fd*/, const FileInfo& /*info*/) { return 0; }

int syncFile(int fd) { return ::FlushFileBuffers(handleOf(fd)) ? 0 : lastErrno(); }

int syncFolder(const fs::path& /*folder*/) { return 0; }

void flushAllFiles() {}

std::string errorText(int code) { return std::strerror(code); }

}  // namespace velmora::platform
