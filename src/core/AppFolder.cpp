// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppFolder.h"

#include "core/Text.h"
#include "platform/Paths.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

struct FoldedName {
    std::string folded;
    std::string name;
};

// One folder's names by their small-letter form; the first in name order wins. `spellings`
// holds every name whose small-letter form another name shares, so that an exact spelling
// among several is found too. `sorted` is byFolded in order of the small-letter forms, made at
// the first look at many names since the listing changed: walked in step with names asked for
// in that order, it is read from one end to the other, where looking each name up in the hash
// table would jump about in memory far larger than the processor's caches.
struct FolderIndex {
    fs::file_time_type stamp;
    std::unordered_map<std::string, std::string> byFolded;
    std::unordered_set<std::string> spellings;
    std::vector<FoldedName> sorted;
};

const std::vector<FoldedName>& sortedNames(FolderIndex& index) {
    if (index.sorted.size() == index.byFolded.size()) return index.sorted;
    index.sorted.clear();
    index.sorted.reserve(index.byFolded.size());
    for (const auto& [folded, name] : index.byFolded)
        index.sorted.push_back({folded, name});
    std::sort(index.sorted.begin(), index.sorted.end(),
              [](const FoldedName& a, const FoldedName& b) { return a.folded < b.folded; });
    return index.sorted;
}

// The first name of [from, end) whose small-letter form is not before `key`: found by steps
// that double from `from`, so that keys asked for in order cost a few steps each.
std::vector<FoldedName>::const_iterator stepTo(std::vector<FoldedName>::const_iterator from,
                                               std::vector<FoldedName>::const_iterator end,
                                               const std::string& key) {
    const auto before = [](const FoldedName& entry, const std::string& wanted) {
        return entry.folded < wanted;
    };
    if (from == end || !before(*from, key)) return from;
    std::ptrdiff_t step = 1;
    while (end - from > step && before(from[step], key)) {
        from += step;
        step *= 2;
    }
    return std::lower_bound(from + 1, end - from > step ? from + step + 1 : end, key, before);
}

std::unordered_map<std::string, FolderIndex>& folderCache() {
    static std::unordered_map<std::string, FolderIndex> cache;
    return cache;
}

void addName(FolderIndex& index, const std::string& name) {
    auto [it, inserted] = index.byFolded.try_emplace(fold(name), name);
    if (inserted) index.sorted.clear();
    if (inserted || it->second == name) return;
    index.spellings.insert(it->second);
    index.spellings.insert(name);
    if (name < it->second) {
        it->second = name;
        index.sorted.clear();
    }
}

FolderIndex* indexOf(const fs::path& folder) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(folder, ec);
    if (ec) return nullptr;
    auto& cache = folderCache();
    auto it = cache.find(platform::pathText(folder));
    if (it != cache.end() && it->second.stamp == stamp) return &it->second;
    FolderIndex index{stamp, {}, {}, {}};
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

void spellNamesNoCase(const fs::path& folder, std::span<std::string> names) {
    // The listing is cached under the folder's name without a trailing separator.
    FolderIndex* index = indexOf(folder.has_filename() ? folder : folder.parent_path());
    if (index == nullptr) return;
    const std::vector<FoldedName>& sorted = sortedNames(*index);
    auto at = sorted.cbegin();
    std::string key;
    for (std::string& name : names) {
        std::string previous = std::exchange(key, fold(name));
        if (key < previous) at = sorted.cbegin();  // out of order: look from the start again
        at = stepTo(at, sorted.cend(), key);
        if (at == sorted.cend() || at->folded != key || at->name == name) continue;
        // The exact spelling first where the system tells spellings apart, as resolveNoCase
        // finds it by looking.
        if (platform::kNamesIgnoreCase || !index->spellings.contains(name)) name = at->name;
    }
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
