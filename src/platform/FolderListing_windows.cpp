// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/WindowsErrors.h"
#include "platform/WindowsTime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace velmora::platform {
namespace fs = std::filesystem;

namespace {

// Calls `visit` with every item of `folder` but "." and "..".
template <class Visit>
void forEachItem(const fs::path& folder, Visit&& visit) {
    WIN32_FIND_DATAW item{};
    const fs::path pattern = folder / L"*";
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = item.cFileName;
        if (name != L"." && name != L"..") visit(item);
    } while (::FindNextFileW(find, &item));
    ::FindClose(find);
}

// A link's own data is not its target's: the target is asked.
std::optional<FileStamp> linkedStamp(const fs::path& link) {
    FileInfo info;
    if (fileInfo(link, true, info) != 0 || info.type != FileType::File) return std::nullopt;
    return platform::stampOf(info);
}

// The files of `folder` with everything the stamp holds, read from the folder itself
// (FileIdBothDirectoryInfo: the file index and the change time beside size and time, which
// FindFirstFile leaves out). False when the folder cannot be read so (a file system that does
// not give that listing).
bool listWithIdentities(const fs::path& folder, std::vector<ListedFile>& files) {
    HANDLE dir = ::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION folderData{};
    if (!::GetFileInformationByHandle(dir, &folderData)) {
        ::CloseHandle(dir);
        return false;
    }
    // Entries are aligned to eight bytes; the buffer is too.
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    bool complete = false;
    while (::GetFileInformationByHandleEx(dir, FileIdBothDirectoryInfo, buffer.data(), bytes)) {
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        while (true) {
            FILE_ID_BOTH_DIR_INFO item;
            std::memcpy(&item, at, offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            const auto* chars =
                reinterpret_cast<const wchar_t*>(at + offsetof(FILE_ID_BOTH_DIR_INFO, FileName));
            const std::wstring name(chars, item.FileNameLength / sizeof(wchar_t));
            const DWORD attributes = item.FileAttributes;
            if (name != L"." && name != L".." && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0) {
                std::optional<FileStamp> stamp;
                if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    stamp = linkedStamp(folder / name);
                } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    stamp = FileStamp{};
                    stamp->size = static_cast<std::uint64_t>(item.EndOfFile.QuadPart);
                    setTime(item.LastWriteTime.QuadPart, stamp->seconds, stamp->nanoseconds);
                    // As fileInfo gives it: nothing where the file system keeps no change time.
                    if (item.ChangeTime.QuadPart != 0)
                        setTime(item.ChangeTime.QuadPart, stamp->changeSeconds, stamp->changeNanoseconds);
                    stamp->volume = folderData.dwVolumeSerialNumber;
                    stamp->id = static_cast<std::uint64_t>(item.FileId.QuadPart);
                }
                if (stamp) files.push_back(ListedFile{pathText(fs::path(name)), *stamp});
            }
            if (item.NextEntryOffset == 0) break;
            at += item.NextEntryOffset;
        }
    }
    complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::CloseHandle(dir);
    return complete;
}

}  // namespace

std::vector<ListedName> listFolder(const fs::path& folder) {
    std::vector<ListedName> names;
    forEachItem(folder, [&](const WIN32_FIND_DATAW& item) {
        const auto kind = (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                              ? ListedName::Kind::Other
                          : (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ListedName::Kind::Folder
                                                                                    : ListedName::Kind::File;
        names.push_back(ListedName{pathText(fs::path(item.cFileName)), kind});
    });
    return names;
}

std::vector<ListedFile> listFiles(const fs::path& folder, bool /*stamps: the listing has them*/) {
    std::vector<ListedFile> files;
    if (listWithIdentities(folder, files)) return files;
    // A file system without that listing: sizes and times alone, and no change time or identity.
    // The stamps of open files then differ from these, and such files are read again.
    files.clear();
    forEachItem(folder, [&](const WIN32_FIND_DATAW& item) {
        const DWORD attributes = item.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) return;
        const fs::path name(item.cFileName);
        std::optional<FileStamp> stamp;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            stamp = linkedStamp(folder / name);
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            stamp = FileStamp{};
            stamp->size = (static_cast<std::uint64_t>(item.nFileSizeHigh) << 32U) | item.nFileSizeLow;
            setTime(static_cast<std::int64_t>(
                        (static_cast<std::uint64_t>(item.ftLastWriteTime.dwHighDateTime) << 32U) |
                        item.ftLastWriteTime.dwLowDateTime),
                    stamp->seconds, stamp->nanoseconds);
        }
        if (stamp) files.push_back(ListedFile{pathText(name), *stamp});
    });
    return files;
}

FileStamp stampOf(const FileInfo& info) {
    return FileStamp{.size = info.size,
                     .seconds = info.seconds,
                     .nanoseconds = info.nanoseconds,
                     .changeSeconds = info.changeSeconds,
                     .changeNanoseconds = info.changeNanoseconds,
                     .volume = info.device,
                     .id = info.index};
}

bool isHidden(const fs::directory_entry& entry) {
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace velmora::platform
