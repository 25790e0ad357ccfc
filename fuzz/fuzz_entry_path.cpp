// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the check that keeps extraction inside its folder. Whatever the entry path of
// an archive holds, an accepted path has no NUL, no ":", no separator at its start and no
// component that is empty, made only of dots, or ending in a dot or a blank (names Windows reads
// as other names); every path that has none of those is accepted; and an accepted path joined
// below a folder the way extraction joins it stays strictly below it.
//
// Input: the entry path's bytes.
#include "FuzzSupport.h"
#include "core/AppFolder.h"
#include "extract/EntryPath.h"
#include "platform/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The components between "\" and "/" separators, empty ones included.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    for (;;) {
        const std::size_t separator = rest.find_first_of("\\/");
        parts.push_back(rest.substr(0, separator));
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    return parts;
}

bool plainlySafe(std::string_view path) {
    if (path.empty()) return false;
    for (const char c : path) {
        if (c == '\0' || c == ':') return false;
    }
    for (const std::string_view part : components(path)) {
        if (part.empty()) return false;
        bool onlyDots = true;
        for (const char c : part)
            onlyDots = onlyDots && c == '.';
        if (onlyDots || part.back() == '.' || part.back() == ' ') return false;
    }
    return true;
}

// True when `joined` names something strictly below `base`, with nothing in the part below it
// that could climb back or that Linux would take as part of a name.
bool strictlyBelow(const fs::path& base, const fs::path& joined) {
    const fs::path normal = joined.lexically_normal();
    auto at = normal.begin();
    for (const fs::path& part : base) {
        if (at == normal.end() || *at != part) return false;
        ++at;
    }
    if (at == normal.end()) return false;
    for (; at != normal.end(); ++at) {
        const std::string& name = velmora::platform::pathText(*at);
        if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const bool safe = velmora::extract::isSafeEntryPath(path);
    if (safe != plainlySafe(path)) std::abort();
    if (!safe) return 0;

    if (path.find('\0') != std::string_view::npos) std::abort();
    if (path.front() == '\\' || path.front() == '/') std::abort();
    if (path.size() >= 2 && path[1] == ':') std::abort();  // a drive
    for (const std::string_view part : components(path)) {
        if (part == "..") std::abort();
    }

    // An empty application folder: the joins below find nothing there and keep the spelling.
    static const velmora::fuzz::PrivateFolder folder("velmora-fuzz-entry-path");
    const fs::path base = folder.path().lexically_normal();
    if (!strictlyBelow(base, velmora::core::resolveNoCase(base, path))) std::abort();
    const velmora::core::AppFolder appFolder(base);
    if (!strictlyBelow(base, appFolder.path("\\" + std::string(path)))) std::abort();
    return 0;
}
