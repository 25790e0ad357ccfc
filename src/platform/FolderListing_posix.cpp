// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace velmora::platform {
namespace fs = std::filesystem;

std::vector<ListedName> listFolder(const fs::path& folder) {
    std::vector<ListedName> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    const std::string& base = folder.native();
    while (const dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            const std::string full = base == "/" ? base + name : base + "/" + name;
            if (::lstat(full.c_str(), &info) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
            }
        }
        const auto kind = type == DT_DIR   ? ListedName::Kind::Folder
                          : type == DT_REG ? ListedName::Kind::File
                                           : ListedName::Kind::Other;
        names.push_back(ListedName{std::move(name), kind});
    }
    ::closedir(dir);
    return names;
}

bool isHidden(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().native();
    return !name.empty() && name.front() == '.';
}

}  // namespace velmora::platform
