// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FileList.h"

#include "core/Text.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

#include <algorithm>
#include <system_error>

namespace velmora::core {
namespace fs = std::filesystem;

bool listedBefore(std::string_view a, std::string_view b) {
    // Ties under compareNoCase fall back to plain byte order, so names that differ only in case
    // still get a fixed order instead of comparing equal.
    const int order = compareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

void FileList::setPath(const fs::path& folder) {
    // For "a/b/" the filename is empty, so parent_path yields "a/b" and path() has no trailing
    // separator.
    folder_ = folder.has_filename() ? folder : folder.parent_path();
    names_.clear();
    std::error_code ec;
    // An error opening or advancing the iterator ends the loop, leaving the names found so far.
    for (fs::directory_iterator dir(folder_, ec), end; !ec && dir != end; dir.increment(ec)) {
        std::string name = platform::pathText(dir->path().filename());
        if (name.empty() || platform::isHidden(*dir)) continue;
        std::error_code typeError;
        // An entry whose type cannot be read is skipped.
        if (!dir->is_regular_file(typeError)) continue;
        names_.push_back(std::move(name));
    }
    std::sort(names_.begin(), names_.end(),
              [](const std::string& a, const std::string& b) { return listedBefore(a, b); });
}

void FileList::take(const fs::path& folder, std::vector<std::string> names) {
    folder_ = folder.has_filename() ? folder : folder.parent_path();
    // The names are not sorted here; the caller must pass them in listedBefore order.
    names_ = std::move(names);
}

}  // namespace velmora::core
