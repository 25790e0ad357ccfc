// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/KeptFiles.h"

#include "core/Text.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "core/UnitDefinition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

struct KeptName {
    std::string_view appended;  ///< as AppFolder::path takes it: "\UnitInfo.dat", "\units\"
    KeptFile kind;
    bool folder;  ///< everything below it is kept too
};

constexpr std::array<KeptName, 8> kKeptNames = {{
    {kProfileStore, KeptFile::ProfileStore, false},
    {kProfileStaging, KeptFile::ProfileStaging, false},
    {kOverridesFile, KeptFile::Overrides, false},
    {kPaletteFile, KeptFile::Palette, false},
    {kUnitSourcesFile, KeptFile::UnitSources, false},
    {kUnitIndexFile, KeptFile::UnitIndex, false},
    {kUnitsFolder, KeptFile::UnitFile, true},
    {kUnitPicturesFolder, KeptFile::UnitPicture, true},
}};

// "\units\" as a name in the application folder: "units".
std::string_view bareName(std::string_view appended) {
    while (!appended.empty() && appended.front() == '\\') appended.remove_prefix(1);
    while (!appended.empty() && appended.back() == '\\') appended.remove_suffix(1);
    return appended;
}

// The names of `path` below `folder`, or nullopt when `path` does not lie below it (or is it).
std::optional<std::span<const std::string>> below(std::span<const std::string> path,
                                                  std::span<const std::string> folder) {
    if (path.size() <= folder.size()) return std::nullopt;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (path[i] != folder[i]) return std::nullopt;
    }
    return path.subspan(folder.size());
}

// True when `rest`, the names below the application folder, names `kept`: its name in any case,
// and for a folder anything below it as well.
bool namesKept(std::span<const std::string> rest, const KeptName& kept) {
    if (rest.empty() || !equalsNoCase(rest.front(), bareName(kept.appended))) return false;
    return kept.folder || rest.size() == 1;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// True when the existing `target` is the very file at `kept`, or for a folder one of its files.
// The files of a folder are looked at only when `target` has a second name: a kept file can be
// reached under another name only through a hard link.
bool isTheKeptFile(const fs::path& target, const fs::path& kept, bool folder) {
    if (sameFile(target, kept)) return true;
    if (!folder) return false;
    // The system's own count of names (std::filesystem's is always 1 on Windows).
    platform::FileInfo info;
    if (platform::fileInfo(target, true, info) != 0) return false;
    if (info.type != platform::FileType::File || info.links < 2) return false;
    std::error_code ec;
    for (fs::directory_iterator it(kept, ec), end; !ec && it != end; it.increment(ec)) {
        if (sameFile(target, it->path())) return true;
    }
    return false;
}

// The path the system reaches for `path`: made absolute, the links of its existing part
// followed, "." and ".." taken away.
fs::path reachedPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    fs::path real = fs::weakly_canonical(absolute, ec);
    if (ec) real = absolute.lexically_normal();
    return real;
}

// The names along `real`, each part once; no empty name for a separator at its end.
std::vector<std::string> namesOf(const fs::path& real) {
    std::vector<std::string> names;
    for (const fs::path& part : real) {
        if (!part.empty()) names.push_back(platform::pathText(part));
    }
    return names;
}

using Identity = std::pair<std::uint64_t, std::uint64_t>;

std::optional<Identity> identityOf(const fs::path& path) {
    platform::FileInfo info;
    if (platform::fileInfo(path, true, info) != 0) return std::nullopt;
    return Identity{info.device, info.index};
}

// The first folder along `real` (from its end up, `real` itself included) that is the
// application folder (`kind` empty) or its units or unitpics folder by identity, and how many
// names of `real` lie below it.
struct FolderMatch {
    std::optional<KeptFile> kind;
    std::size_t namesBelow = 0;
};

std::optional<FolderMatch> matchByIdentity(const AppFolder& app, const fs::path& real) {
    const auto root = identityOf(app.root());
    if (!root) return std::nullopt;
    const auto units = identityOf(resolveNoCase(app.root(), bareName(kUnitsFolder)));
    const auto pictures = identityOf(resolveNoCase(app.root(), bareName(kUnitPicturesFolder)));
    fs::path folder = real;
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // "a/b/"
    for (std::size_t below = 0;; ++below) {
        if (const auto identity = identityOf(folder)) {
            if (identity == units) return FolderMatch{KeptFile::UnitFile, below};
            if (identity == pictures) return FolderMatch{KeptFile::UnitPicture, below};
            if (identity == root) return FolderMatch{std::nullopt, below};
        }
        if (!folder.has_relative_path()) return std::nullopt;
        folder = folder.parent_path();
    }
}

}  // namespace

std::vector<std::string> reachedNames(const fs::path& path) { return namesOf(reachedPath(path)); }

bool reachesAppFolder(const AppFolder& app, const fs::path& folder) {
    return matchByIdentity(app, reachedPath(folder)).has_value();
}

std::optional<KeptFile> keptFileAt(const AppFolder& app, const fs::path& path) {
    if (path.empty()) return std::nullopt;
    const fs::path reached = reachedPath(path);
    const auto target = namesOf(reached);
    const auto root = reachedNames(app.root());
    const auto rest = below(target, root);
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    for (const KeptName& kept : kKeptNames) {
        // Any spelling of its name in the application folder.
        if (rest && namesKept(*rest, kept)) return kept.kind;
        const fs::path keptPath = resolveNoCase(app.root(), bareName(kept.appended));
        // Where the kept name leads when it is itself a link.
        if (fs::is_symlink(keptPath, ec)) {
            const auto real = reachedNames(keptPath);
            if (target == real) return kept.kind;
            if (kept.folder && below(target, real)) return kept.kind;
        }
        if (exists && isTheKeptFile(path, keptPath, kept.folder)) return kept.kind;
    }
    // Another path to the same folders: a file in units or unitpics, or a kept name in the
    // application folder, reached through a second mount.
    const auto match = matchByIdentity(app, reached);
    if (!match) return std::nullopt;
    if (match->kind) return match->kind;
    const std::span<const std::string> inApp(target.end() - static_cast<std::ptrdiff_t>(match->namesBelow),
                                            target.end());
    for (const KeptName& kept : kKeptNames) {
        if (namesKept(inApp, kept)) return kept.kind;
    }
    return std::nullopt;
}

std::string_view describeKeptFile(KeptFile kept) {
    switch (kept) {
        case KeptFile::ProfileStore: return "the unit profile store (UnitInfo.dat)";
        case KeptFile::ProfileStaging: return "the copy an import checks (UnitInfo.tmp)";
        case KeptFile::Overrides: return "the category changes (fubar.dat)";
        case KeptFile::Palette: return "the game palette (palette.dat)";
        case KeptFile::UnitSources:
            return "the record of where the cached units came from (UnitSources.txt)";
        case KeptFile::UnitIndex:
            return "the index of the cached units (UnitIndex.dat)";
        case KeptFile::UnitFile: return "the unit cache (units)";
        case KeptFile::UnitPicture: return "the unit pictures (unitpics)";
    }
    return "a file of the application folder";
}

Error keptFileRefusal(KeptFile kept, const fs::path& path, std::string_view what) {
    std::string message(what);
    message += " cannot be saved over ";
    message += describeKeptFile(kept);
    message += ", which the program keeps; choose another file";
    return Error{ErrorKind::Usage, std::move(message), path.string(), {}, -1, -1, 0};
}

Result<void> refuseKeptFile(const AppFolder& app, const fs::path& path, std::string_view what) {
    if (const auto kept = keptFileAt(app, path)) return fail(keptFileRefusal(*kept, path, what));
    return {};
}

}  // namespace velmora::core
