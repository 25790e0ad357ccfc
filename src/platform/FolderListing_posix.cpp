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

namespace {

FileStamp stampOf(const struct stat& info) {
    return FileStamp{static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::vector<ListedFile> listFiles(const fs::path& folder, bool stamps) {
    std::vector<ListedFile> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return files;
    const int fd = ::dirfd(dir);
    while (const dirent* item = ::readdir(dir)) {
        // Hidden names start with "."; so do "." and "..".
        if (item->d_name[0] == '.') continue;
        const unsigned char type = item->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) continue;
        ListedFile file{item->d_name, {}};
        if (stamps || type != DT_REG) {
            struct stat info {};
            if (::fstatat(fd, item->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
            file.stamp = stampOf(info);
        }
        files.push_back(std::move(file));
    }
    ::closedir(dir);
    return files;
}

FileStamp stampOf(const FileInfo& info) {
    return FileStamp{info.size, info.seconds, info.nanoseconds, info.index};
}

bool isHidden(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().native();
    return !name.empty() && name.front() == '.';
}

}  // namespace velmora::platform
