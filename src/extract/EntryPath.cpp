// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/EntryPath.h"

namespace velmora::extract {

namespace {

// A part Windows turns into another name: it drops dots and blanks at the end of a name, so
// "units." reaches "units" and a part of dots alone ("...", ".. ") the folder or its parent.
bool readsAsAnotherName(std::string_view part) {
    return part.find_first_not_of('.') == std::string_view::npos || part.back() == '.' || part.back() == ' ';
}

}  // namespace

bool isSafeEntryPath(std::string_view entryPath) {
    if (entryPath.empty()) return false;
    if (entryPath.find('\0') != std::string_view::npos) return false;
    // A drive ("C:") or an alternate stream ("a:b"): never part of a name worth writing.
    if (entryPath.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= entryPath.size()) {
        std::size_t end = entryPath.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = entryPath.size();
        const std::string_view part = entryPath.substr(start, end - start);
        // An empty component is a leading separator, a doubled one or one at the end.
        if (part.empty() || readsAsAnotherName(part)) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace velmora::extract
