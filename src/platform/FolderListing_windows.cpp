// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/WindowsErrors.h"

#include <optional>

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

// 100-nanosecond ticks since 1601 as seconds and nanoseconds since 1970, as fileInfo gives them.
void setTime(FileStamp& stamp, FILETIME time) {
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) |
                                  time.dwLowDateTime) -
        kTicksTo1970;
    stamp.seconds = ticks / 10000000;
    stamp.nanoseconds = (ticks % 10000000) * 100;
    if (stamp.nanoseconds < 0) {
        stamp.nanoseconds += 1000000000;
        --stamp.seconds;
    }
}

FileStamp stampOfData(DWORD sizeHigh, DWORD sizeLow, FILETIME written) {
    FileStamp stamp;
    stamp.size = (static_cast<std::uint64_t>(sizeHigh) << 32U) | sizeLow;
    setTime(stamp, written);
    return stamp;
}

// A link's own data is not its target's: the target is asked.
std::optional<FileStamp> linkedStamp(const fs::path& link) {
    FileInfo info;
    if (fileInfo(link, true, info) != 0 || info.type != FileType::File) return std::nullopt;
    return platform::stampOf(info);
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
    forEachItem(folder, [&](const WIN32_FIND_DATAW& item) {
        const DWORD attributes = item.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) return;
        const fs::path name(item.cFileName);
        std::optional<FileStamp> stamp;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            stamp = linkedStamp(folder / name);
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            stamp = stampOfData(item.nFileSizeHigh, item.nFileSizeLow, item.ftLastWriteTime);
        }
        if (stamp) files.push_back(ListedFile{pathText(name), *stamp});
    });
    return files;
}

// The listing gives no identity: an open file's is left out too, so both stamps agree.
FileStamp stampOf(const FileInfo& info) { return FileStamp{info.size, info.seconds, info.nanoseconds, 0}; }

bool isHidden(const fs::directory_entry& entry) {
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace velmora::platform
