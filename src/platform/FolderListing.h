// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names in one folder, read once, with the kind of each and whether it is hidden.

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

/// True for a hidden file in a folder listing: a name starting with "." on POSIX systems, the
/// hidden attribute on Windows.
bool isHidden(const std::filesystem::directory_entry& entry);

}  // namespace velmora::platform
