// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include "platform/Paths.h"
#include "platform/WindowsErrors.h"

namespace velmora::platform {
namespace fs = std::filesystem;

std::vector<ListedName> listFolder(const fs::path& folder) {
    std::vector<ListedName> names;
    WIN32_FIND_DATAW item{};
    const fs::path pattern = folder / L"*";
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = item.cFileName;
        if (name == L"." || name == L"..") continue;
        const auto kind = (item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                              ? ListedName::Kind::Other
                          : (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ListedName::Kind::Folder
                                                                                    : ListedName::Kind::File;
        names.push_back(ListedName{pathText(fs::path(name)), kind});
    } while (::FindNextFileW(find, &item));
    ::FindClose(find);
    return names;
}

bool isHidden(const fs::directory_entry& entry) {
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace velmora::platform
