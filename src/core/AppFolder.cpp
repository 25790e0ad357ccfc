// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppFolder.h"

#include "core/Text.h"
#include "platform/Paths.h"

#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

// One folder's names by their small-letter form; the first in name order wins. `spellings`
// holds every name whose small-letter form another name shares, so that an exact spelling
// among several is found too.
struct FolderIndex {
    fs::file_time_type stamp;
    std::unordered_map<std::string, std::string> byFolded;
    std::unordered_set<std::string> spellings;
};

std::unordered_map<std::string, FolderIndex>& folderCache() {
    static std::unordered_map<std::string, FolderIndex> cache;
    return cache;
}

void addName(FolderIndex& index, const std::string& name) {
    auto [it, inserted] = index.byFolded.try_emplace(fold(name), name);
    if (inserted || it->second == name) return;
    index.spellings.insert(it->second);
    index.spellings.insert(name);
    if (name < it->second) it->second = name;
}

const FolderIndex* indexOf(const fs::path& folder) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(folder, ec);
    if (ec) return nullptr;
    auto& cache = folderCache();
    auto it = cache.find(platform::pathText(folder));
    if (it != cache.end() && it->second.stamp == stamp) return &it->second;
    FolderIndex index{stamp, {}, {}};
    for (fs::directory_iterator dir(folder, ec), end; !ec && dir != end; dir.increment(ec)) {
        addName(index, platform::pathText(dir->path().filename()));
    }
    if (ec) return nullptr;
    auto& slot = cache[platform::pathText(folder)];
    slot = std::move(index);
    return &slot;
}

// The name in `folder` that equals `name` without regard to case, or nullptr.
const std::string* findNoCase(const fs::path& folder, const std::string& name) {
    const FolderIndex* index = indexOf(folder);
    if (index == nullptr) return nullptr;
    const auto found = index->byFolded.find(fold(name));
    return found == index->byFolded.end() ? nullptr : &found->second;
}

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

fs::path resolveNoCase(const fs::path& base, std::string_view relative) {
    fs::path result = base;
    bool searching = true;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        fs::path next = result / platform::textPath(part);
        if (searching && platform::kNamesIgnoreCase) {
            // The system finds any spelling: the one on disk comes from the listing.
            if (const std::string* match = findNoCase(result, part)) {
                next = result / platform::textPath(*match);
            } else if (!entryExists(next)) {
                searching = false;
            }
        } else if (searching && !entryExists(next)) {
            if (const std::string* match = findNoCase(result, part)) {
                next = result / *match;
            } else {
                searching = false;
            }
        }
        result = std::move(next);
    }
    if (!relative.empty() && (relative.back() == '\\' || relative.back() == '/')) {
        result += "/";
    }
    return result;
}

std::vector<fs::path> resolveNamesNoCase(const fs::path& folder, std::span<const std::string> names) {
    std::vector<fs::path> paths;
    paths.reserve(names.size());
    // The listing is cached under the folder's name without a trailing separator.
    const fs::path base = folder.has_filename() ? folder : folder.parent_path();
    const FolderIndex* index = indexOf(base);
    for (const std::string& name : names) {
        const std::string* found = nullptr;
        if (index != nullptr) {
            const auto match = index->byFolded.find(fold(name));
            // The exact spelling first where the system tells spellings apart, as resolveNoCase
            // finds it by looking.
            if (match != index->byFolded.end()) {
                const bool exact =
                    !platform::kNamesIgnoreCase && (match->second == name || index->spellings.contains(name));
                found = exact ? &name : &match->second;
            }
        }
        paths.push_back(base / platform::textPath(found != nullptr ? *found : name));
    }
    return paths;
}

void noteCreated(const fs::path& file) {
    const fs::path folder = file.parent_path();
    auto& cache = folderCache();
    auto it = cache.find(platform::pathText(folder));
    if (it == cache.end()) return;
    std::error_code ec;
    const auto stamp = fs::last_write_time(folder, ec);
    if (ec) {
        cache.erase(it);
        return;
    }
    addName(it->second, platform::pathText(file.filename()));
    it->second.stamp = stamp;
}

AppFolder::AppFolder(fs::path root) : root_(std::move(root)) {
    // The folder is kept without a trailing separator, so appended texts begin with one.
    while (root_.native().size() > 1 && root_.native().back() == '/') {
        root_ = fs::path(root_.native().substr(0, root_.native().size() - 1));
    }
}

fs::path AppFolder::path(std::string_view appended) const { return resolveNoCase(root_, appended); }

}  // namespace velmora::core
