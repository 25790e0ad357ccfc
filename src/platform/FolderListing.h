// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names in one folder, read once, with the kind of each and whether it is hidden; the
// files of one folder with what tells one version of a file from another.

#include "platform/File.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::platform {

struct ListedName {
    enum class Kind { File, Folder, Other };
    std::string name;  ///< as pathText gives it
    Kind kind = Kind::Other;
};

/// Every name in `folder` but "." and ".."; links count as Other. A folder that cannot be read
/// lists nothing.
std::vector<ListedName> listFolder(const std::filesystem::path& folder);

/// What tells one version of a file from another without reading it: its size, its modification
/// time, its change time and its identity. The change time is the inode's (ctime) on POSIX
/// systems, the file's change time on Windows: the system sets it at every write and at every
/// change of the modification time, so a file written in place with its size and modification
/// time put back still shows another stamp. The identity is the inode on POSIX systems (volume
/// 0), the volume serial number and the file index on Windows: a file replaced through a rename
/// gets another identity even when everything else agrees. A file system that keeps none of
/// these (0 in the listing) tells versions apart by size and modification time alone.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;  ///< modification time
    std::int64_t nanoseconds = 0;
    std::int64_t changeSeconds = 0;  ///< change time
    std::int64_t changeNanoseconds = 0;
    std::uint64_t volume = 0;
    std::uint64_t id = 0;
    bool operator==(const FileStamp&) const = default;
};

struct ListedFile {
    std::string name;  ///< as pathText gives it
    FileStamp stamp;   ///< only when asked for
};

/// The regular files of `folder` that are not hidden (a link counts as what it leads to, as
/// std::filesystem::is_regular_file says), in no particular order; with `stamps`, each with its
/// stamp (on POSIX systems that costs a look at each file, which the names alone do not need). A
/// folder that cannot be read lists nothing.
std::vector<ListedFile> listFiles(const std::filesystem::path& folder, bool stamps);

/// The stamp listFiles gives for the file that `info` describes (an open file's, say).
FileStamp stampOf(const FileInfo& info);

/// True for a hidden file in a folder listing: a name starting with "." on POSIX systems, the
/// hidden attribute on Windows.
bool isHidden(const std::filesystem::directory_entry& entry);

}  // namespace velmora::platform
