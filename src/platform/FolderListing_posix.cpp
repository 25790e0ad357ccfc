// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <thread>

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
    return FileStamp{.size = static_cast<std::uint64_t>(info.st_size),
                     .seconds = info.st_mtim.tv_sec,
                     .nanoseconds = info.st_mtim.tv_nsec,
                     .changeSeconds = info.st_ctim.tv_sec,
                     .changeNanoseconds = info.st_ctim.tv_nsec,
                     .volume = 0,
                     .id = static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::vector<ListedFile> listFiles(const fs::path& folder, bool stamps) {
    std::vector<ListedFile> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return files;
    // 1: a regular file; 0: no regular file; 2: the listing's kind says nothing certain yet.
    std::vector<unsigned char> regular;
    while (const dirent* item = ::readdir(dir)) {
        // Hidden names start with "."; so do "." and "..".
        if (item->d_name[0] == '.') continue;
        const unsigned char type = item->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) continue;
        files.push_back(ListedFile{item->d_name, {}});
        regular.push_back(type == DT_REG ? 1 : 2);
    }
    const int fd = ::dirfd(dir);
    const auto look = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!stamps && regular[i] == 1) continue;
            struct stat info {};
            regular[i] = ::fstatat(fd, files[i].name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
            if (regular[i] == 1) files[i].stamp = stampOf(info);
        }
    };
    // Each file needs a look of its own: a big folder's are taken by two threads, which the
    // system serves side by side.
    constexpr std::size_t kSharedFrom = 4096;
    if (stamps && files.size() >= kSharedFrom && std::thread::hardware_concurrency() > 1) {
        std::thread other(look, files.size() / 2, files.size());
        look(0, files.size() / 2);
        other.join();
    } else {
        look(0, files.size());
    }
    ::closedir(dir);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (regular[i] != 1) continue;
        if (kept != i) files[kept] = std::move(files[i]);
        ++kept;
    }
    files.resize(kept);
    return files;
}

FileStamp stampOf(const FileInfo& info) {
    // The device stays out: a removable disk or a network share may be given another number at
    // its next mount, and the unit files on it are no other files for that.
    return FileStamp{.size = info.size,
                     .seconds = info.seconds,
                     .nanoseconds = info.nanoseconds,
                     .changeSeconds = info.changeSeconds,
                     .changeNanoseconds = info.changeNanoseconds,
                     .volume = 0,
                     .id = info.index};
}

bool isHidden(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().native();
    return !name.empty() && name.front() == '.';
}

}  // namespace velmora::platform
