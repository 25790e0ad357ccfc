// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/GameFinder.h"

#include "core/AppFolder.h"
#include "core/FileIo.h"
#include "core/Text.h"
#include "extract/ExtractionRun.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

// The files the finder reads (libraryfolders.vdf, a Lutris game file) are small; a larger one
// is no such file.
constexpr std::uintmax_t kLongestListFile = std::uintmax_t{1} << 20;

// The game's folder in a Steam library, and its Steam app id.
constexpr std::string_view kSteamGameFolder = "steamapps/common/Total Annihilation";
constexpr std::string_view kSteamAppId = "298030";
constexpr std::string_view kGameName = "Total Annihilation";

constexpr std::string_view kUninstallKey = "Microsoft\\Windows\\CurrentVersion\\Uninstall";

class SystemRegistry : public Registry {
public:
    [[nodiscard]] std::vector<std::string> subkeys(std::string_view key) const override {
        return platform::registrySubkeys(key);
    }
    [[nodiscard]] std::optional<std::string> text(std::string_view key,
                                                  std::string_view name) const override {
        return platform::registryText(key, name);
    }
};

// `relative` below `base`, each folder name found without regard to case.
fs::path below(const fs::path& base, std::string_view relative) {
    return core::resolveNoCase(base, relative);
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The folders in `folder` (links to folders too) whose names begin with `prefix` without regard
// to case, in the order of their names.
std::vector<fs::path> subfolders(const fs::path& folder, std::string_view prefix = {}) {
    std::vector<fs::path> found;
    if (!isFolder(folder)) return found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_directory(kind)) continue;
        if (core::startsWithNoCase(platform::pathText(it->path().filename()), prefix))
            found.push_back(it->path());
    }
    std::ranges::sort(found, [](const fs::path& a, const fs::path& b) {
        return core::compareNoCase(platform::pathText(a.filename()), platform::pathText(b.filename())) < 0;
    });
    return found;
}

// A path as the registry or a list file writes it: without the quotes around it.
fs::path writtenPath(std::string_view text) {
    text = core::trimBlanks(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text.empty() ? fs::path() : platform::textPath(text);
}

// The search under way: the games found so far, each folder once.
class Search {
public:
    void consider(const fs::path& folder, const std::string& foundBy) {
        if (!isFolder(folder) || !holdsGame(folder)) return;
        for (const FoundGame& game : found_) {
            std::error_code ec;
            if (fs::equivalent(game.folder, folder, ec)) return;
        }
        found_.push_back({folder, foundBy});
    }

    // A Wine prefix's drive C: the game's own folder, GOG's games and the program folders.
    void searchDriveC(const fs::path& driveC, const std::string& foundBy) {
        if (!isFolder(driveC)) return;
        consider(below(driveC, "CAVEDOG/TOTALA"), foundBy);
        for (const fs::path& game : subfolders(below(driveC, "GOG Games")))
            consider(game, foundBy);
        for (const fs::path& programs : subfolders(driveC, "Program Files")) {
            for (const fs::path& program : subfolders(programs)) {
                consider(program, foundBy);
                for (const fs::path& inner : subfolders(program))
                    consider(inner, foundBy);
            }
            for (const fs::path& game : subfolders(below(programs, "GOG Galaxy/Games")))
                consider(game, foundBy);
            consider(below(below(programs, "Steam"), kSteamGameFolder), foundBy);
        }
    }

    void searchPrefix(const fs::path& prefix, const std::string& foundBy) {
        if (isFolder(prefix)) searchDriveC(below(prefix, "drive_c"), foundBy);
    }

    std::vector<FoundGame> take() { return std::move(found_); }

private:
    std::vector<FoundGame> found_;
};

// The libraries of the Steam folder `steam`: the folder itself, then those its
// libraryfolders.vdf lists.
void addSteamLibraries(const fs::path& steam, std::vector<fs::path>& libraries) {
    if (!isFolder(steam)) return;
    std::vector<fs::path> candidates{steam};
    for (std::string_view list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
        const auto text = core::readWholeFile(below(steam, list), kLongestListFile);
        if (!text) continue;
        for (const std::string& folder : steamLibraryFolders(*text))
            candidates.push_back(writtenPath(folder));
    }
    for (const fs::path& library : candidates) {
        if (!isFolder(library)) continue;
        const bool known = std::ranges::any_of(libraries, [&](const fs::path& other) {
            std::error_code ec;
            return fs::equivalent(other, library, ec);
        });
        if (!known) libraries.push_back(library);
    }
}

std::optional<std::string> registryText(const Registry& registry, const std::string& key,
                                        std::string_view name) {
    auto text = registry.text(key, name);
    if (text && core::trimBlanks(*text).empty()) return std::nullopt;
    return text;
}

// Each key is read as written under SOFTWARE and under SOFTWARE\WOW6432Node, where 64-bit
// Windows keeps the keys of 32-bit installers.
const std::string_view kSoftwareViews[] = {"SOFTWARE\\", "SOFTWARE\\WOW6432Node\\"};

void searchWindows(Search& search, const GameSearchPlaces& places) {
    if (places.registry != nullptr) {
        const Registry& registry = *places.registry;
        for (std::string_view view : kSoftwareViews) {
            const std::string key =
                std::string(view) + std::string(kUninstallKey) + "\\Steam App " + std::string(kSteamAppId);
            if (auto folder = registryText(registry, key, "InstallLocation")) {
                search.consider(writtenPath(*folder), "Steam (registry)");
            }
        }
        for (std::string_view view : kSoftwareViews) {
            const std::string games = std::string(view) + "GOG.com\\Games";
            for (const std::string& game : registry.subkeys(games)) {
                if (auto folder = registryText(registry, games + "\\" + game, "path")) {
                    search.consider(writtenPath(*folder), "GOG (registry)");
                }
            }
        }
        for (std::string_view view : kSoftwareViews) {
            const std::string uninstall = std::string(view) + std::string(kUninstallKey);
            for (const std::string& entry : registry.subkeys(uninstall)) {
                const std::string key = uninstall + "\\" + entry;
                const auto name = registryText(registry, key, "DisplayName");
                if (!name || !core::containsNoCase(*name, kGameName)) continue;
                if (auto folder = registryText(registry, key, "InstallLocation")) {
                    search.consider(writtenPath(*folder), "Installed programs (registry): " + *name);
                }
            }
        }
        for (std::string_view view : kSoftwareViews) {
            const std::string key =
                std::string(view) + "Microsoft\\DirectPlay\\Applications\\" + std::string(kGameName);
            if (auto folder = registryText(registry, key, "Path")) {
                search.consider(writtenPath(*folder), "DirectPlay (registry)");
            }
        }
    }
    search.consider(below(places.systemDrive, "CAVEDOG/TOTALA"), "Cavedog's folder");

    // Steam: where the registry says it is, or where its installer puts it.
    std::vector<fs::path> libraries;
    if (places.registry != nullptr) {
        for (std::string_view view : kSoftwareViews) {
            if (auto steam =
                    registryText(*places.registry, std::string(view) + "Valve\\Steam", "InstallPath")) {
                addSteamLibraries(writtenPath(*steam), libraries);
            }
        }
    }
    addSteamLibraries(below(places.systemDrive, "Program Files (x86)/Steam"), libraries);
    for (const fs::path& library : libraries)
        search.consider(below(library, kSteamGameFolder), "Steam library");
}

// The value of a "key: value" line of a Lutris game file, or nullopt.
std::optional<std::string_view> yamlValue(std::string_view line, std::string_view key) {
    line = core::trimBlanks(line);
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return std::nullopt;
    return core::trimBlanks(line.substr(key.size() + 1));
}

// Lutris: its prefixes in ~/Games, and the prefix and program of each of its game files.
void searchLutris(Search& search, const GameSearchPlaces& places) {
    for (const fs::path& prefix : subfolders(below(places.home, "Games"))) {
        search.searchPrefix(prefix, "Lutris (" + platform::pathText(prefix.filename()) + ")");
    }
    const fs::path flatpak = below(places.home, ".var/app/net.lutris.Lutris");
    for (const fs::path& games :
         {below(places.configHome, "lutris/games"), below(places.dataHome, "lutris/games"),
          below(flatpak, "config/lutris/games"), below(flatpak, "data/lutris/games")}) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(games, ec), end; !ec && it != end; it.increment(ec)) {
            if (core::endsWithNoCase(platform::pathText(it->path().filename()), ".yml"))
                files.push_back(it->path());
        }
        std::ranges::sort(files);
        for (const fs::path& file : files) {
            const auto text = core::readWholeFile(file, kLongestListFile);
            if (!text) continue;
            const std::string foundBy = "Lutris (" + platform::pathText(file.stem()) + ")";
            std::string_view rest = *text;
            while (!rest.empty()) {
                const std::size_t end = std::min(rest.find('\n'), rest.size());
                const std::string_view line = rest.substr(0, end);
                rest.remove_prefix(std::min(end + 1, rest.size()));
                if (const auto prefix = yamlValue(line, "prefix"))
                    search.searchPrefix(writtenPath(*prefix), foundBy);
                if (const auto program = yamlValue(line, "exe")) {
                    search.consider(writtenPath(*program).parent_path(), foundBy);
                }
            }
        }
    }
}

void searchLinux(Search& search, const GameSearchPlaces& places) {
    // Steam, natively and as Flatpak's; each library once, whichever folder leads to it.
    std::vector<fs::path> libraries;
    addSteamLibraries(below(places.home, ".steam/steam"), libraries);
    addSteamLibraries(below(places.home, ".local/share/Steam"), libraries);
    addSteamLibraries(below(places.dataHome, "Steam"), libraries);
    const std::size_t nativeLibraries = libraries.size();
    const fs::path flatpakSteam = below(places.home, ".var/app/com.valvesoftware.Steam");
    addSteamLibraries(below(flatpakSteam, ".local/share/Steam"), libraries);
    addSteamLibraries(below(flatpakSteam, "data/Steam"), libraries);
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        search.consider(below(libraries[i], kSteamGameFolder),
                        i < nativeLibraries ? "Steam library" : "Steam library (Flatpak)");
    }
    // Proton: one prefix per game that Steam runs through it.
    for (const fs::path& library : libraries) {
        for (const fs::path& game : subfolders(below(library, "steamapps/compatdata"))) {
            search.searchPrefix(below(game, "pfx"), "Proton prefix " + platform::pathText(game.filename()));
        }
    }
    if (places.winePrefix) search.searchPrefix(*places.winePrefix, "Wine prefix (WINEPREFIX)");
    search.searchPrefix(below(places.home, ".wine"), "Wine prefix (~/.wine)");
    searchLutris(search, places);
    for (const fs::path& bottles :
         {below(places.dataHome, "bottles/bottles"),
          below(places.home, ".var/app/com.usebottles.bottles/data/bottles/bottles")}) {
        for (const fs::path& bottle : subfolders(bottles)) {
            search.searchPrefix(bottle, "Bottles (" + platform::pathText(bottle.filename()) + ")");
        }
    }
}

}  // namespace

const Registry& systemRegistry() {
    static const SystemRegistry registry;
    return registry;
}

GameSearchPlaces systemGameSearchPlaces() {
    GameSearchPlaces places;
    places.windows = platform::kWindows;
    if (places.windows) {
        places.registry = &systemRegistry();
        places.systemDrive = platform::textPath("C:\\");
        return places;
    }
    const auto folder = [](const char* name) -> std::optional<fs::path> {
        const auto value = platform::environment(name);
        if (!value || value->empty()) return std::nullopt;
        return platform::textPath(*value);
    };
    places.home = folder("HOME").value_or(fs::path());
    places.dataHome = folder("XDG_DATA_HOME").value_or(places.home / ".local" / "share");
    places.configHome = folder("XDG_CONFIG_HOME").value_or(places.home / ".config");
    places.winePrefix = folder("WINEPREFIX");
    return places;
}

bool holdsGame(const fs::path& folder) {
    // Looked for in the folder's listing, not through the program's cache of listings: a search
    // passes many folders once.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!core::equalsNoCase(platform::pathText(it->path().filename()), kOriginalArchive)) continue;
        std::error_code kind;
        if (it->is_regular_file(kind)) return true;
    }
    return false;
}

std::vector<FoundGame> findGames(const GameSearchPlaces& places) {
    Search search;
    if (places.windows) {
        searchWindows(search, places);
    } else if (!places.home.empty()) {
        searchLinux(search, places);
    }
    return search.take();
}

std::vector<std::string> steamLibraryFolders(std::string_view vdf) {
    std::vector<std::string> folders;
    int depth = 0;
    std::optional<std::string> key;
    std::size_t at = 0;
    while (at < vdf.size()) {
        const char c = vdf[at];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++at;
        } else if (c == '/' && at + 1 < vdf.size() && vdf[at + 1] == '/') {
            at = std::min(vdf.find('\n', at), vdf.size());
        } else if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            key.reset();
            ++at;
        } else if (c == '"') {
            std::string token;
            ++at;
            bool closed = false;
            while (at < vdf.size()) {
                const char t = vdf[at++];
                if (t == '"') {
                    closed = true;
                    break;
                }
                if (t == '\\' && at < vdf.size()) {
                    token += vdf[at++];
                } else {
                    token += t;
                }
            }
            if (!closed) break;
            if (!key) {
                key = std::move(token);
                continue;
            }
            const bool numbered = !key->empty() && std::ranges::all_of(*key, [](char k) {
                return std::isdigit(static_cast<unsigned char>(k)) != 0;
            });
            if ((depth == 2 && core::equalsNoCase(*key, "path")) || (depth == 1 && numbered)) {
                folders.push_back(std::move(token));
            }
            key.reset();
        } else {
            break;  // not the form Steam writes
        }
    }
    return folders;
}

}  // namespace velmora::extract
