// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/GameFinder.h"

#include "core/AppFolder.h"
#include "core/FileIo.h"
#include "core/Text.h"
#include "extract/ExtractionRun.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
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

// What identifies a folder on this machine, whatever path leads to it (a link, another
// spelling on Windows): its device and its index there. nullopt when the system cannot tell.
using FolderIdentity = std::pair<std::uint64_t, std::uint64_t>;

std::optional<FolderIdentity> identityOf(const fs::path& folder) {
    platform::FileInfo info;
    if (platform::fileInfo(folder, true, info) != 0) return std::nullopt;
    return FolderIdentity{info.device, info.index};
}

// Folders kept each once, by identity: one look at the system for each folder offered, however
// many are kept (comparing each with every one kept takes time that grows with the square of
// their number). A folder whose identity cannot be told is kept as another.
class FolderSet {
public:
    // True when `folder` is new, which it then no longer is.
    bool add(const fs::path& folder) {
        const auto identity = identityOf(folder);
        return !identity || seen_.insert(*identity).second;
    }

private:
    std::set<FolderIdentity> seen_;
};

// The search under way: the games found so far, each folder once.
class Search {
public:
    void consider(const fs::path& folder, const std::string& foundBy) {
        if (!isFolder(folder) || !holdsGame(folder)) return;
        if (found_.add(folder)) games_.push_back({folder, foundBy});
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

    std::vector<FoundGame> take() { return std::move(games_); }

private:
    std::vector<FoundGame> games_;
    FolderSet found_;
};

// Steam libraries in the order found, each once.
struct SteamLibraries {
    std::vector<fs::path> folders;
    FolderSet known;
};

// The libraries of the Steam folder `steam`: the folder itself, then those its
// libraryfolders.vdf lists.
void addSteamLibraries(const fs::path& steam, SteamLibraries& libraries) {
    if (!isFolder(steam)) return;
    std::vector<fs::path> candidates{steam};
    for (std::string_view list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
        const auto text = core::readWholeFile(below(steam, list), kLongestListFile);
        if (!text) continue;
        for (const std::string& folder : steamLibraryFolders(*text))
            candidates.push_back(writtenPath(folder));
    }
    for (fs::path& library : candidates) {
        if (isFolder(library) && libraries.known.add(library))
            libraries.folders.push_back(std::move(library));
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
    SteamLibraries libraries;
    if (places.registry != nullptr) {
        for (std::string_view view : kSoftwareViews) {
            if (auto steam =
                    registryText(*places.registry, std::string(view) + "Valve\\Steam", "InstallPath")) {
                addSteamLibraries(writtenPath(*steam), libraries);
            }
        }
    }
    addSteamLibraries(below(places.systemDrive, "Program Files (x86)/Steam"), libraries);
    for (const fs::path& library : libraries.folders)
        search.consider(below(library, kSteamGameFolder), "Steam library");
}

// The value of a "key: value" line that starts `text` (a Lutris game file from that line on),
// or nullopt.
std::optional<std::string> yamlValue(std::string_view text, std::string_view key) {
    const std::size_t indent = text.find_first_not_of(" \t");
    if (indent == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(indent);
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return std::nullopt;
    return yamlScalar(line.substr(key.size() + 1), indent);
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
                const auto prefix = yamlValue(rest, "prefix");
                if (prefix && !prefix->empty()) search.searchPrefix(platform::textPath(*prefix), foundBy);
                const auto program = yamlValue(rest, "exe");
                if (program && !program->empty())
                    search.consider(platform::textPath(*program).parent_path(), foundBy);
                rest.remove_prefix(std::min(rest.find('\n'), rest.size() - 1) + 1);
            }
        }
    }
}

void searchLinux(Search& search, const GameSearchPlaces& places) {
    // Steam, natively and as Flatpak's; each library once, whichever folder leads to it.
    SteamLibraries steam;
    std::vector<fs::path>& libraries = steam.folders;
    addSteamLibraries(below(places.home, ".steam/steam"), steam);
    addSteamLibraries(below(places.home, ".local/share/Steam"), steam);
    addSteamLibraries(below(places.dataHome, "Steam"), steam);
    const std::size_t nativeLibraries = libraries.size();
    const fs::path flatpakSteam = below(places.home, ".var/app/com.valvesoftware.Steam");
    addSteamLibraries(below(flatpakSteam, ".local/share/Steam"), steam);
    addSteamLibraries(below(flatpakSteam, "data/Steam"), steam);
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

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isBreak(char c) { return c == '\n' || c == '\r'; }

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point of `digits` hexadecimal digits at `at`, or nullopt; surrogates and values past
// U+10FFFF are no characters.
std::optional<std::uint32_t> hexCode(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c)) return std::nullopt;
        code =
            code * 16 + static_cast<std::uint32_t>(std::isdigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
    return code;
}

// The character of a one-letter escape of a double-quoted scalar (after the "\"), or nullopt.
std::optional<std::uint32_t> namedEscape(char c) {
    switch (c) {
        case '0':
            return 0x00;
        case 'a':
            return 0x07;
        case 'b':
            return 0x08;
        case 't':
        case '\t':
            return 0x09;
        case 'n':
            return 0x0A;
        case 'v':
            return 0x0B;
        case 'f':
            return 0x0C;
        case 'r':
            return 0x0D;
        case 'e':
            return 0x1B;
        case ' ':
            return 0x20;
        case '"':
            return 0x22;
        case '/':
            return 0x2F;
        case '\\':
            return 0x5C;
        case 'N':
            return 0x85;
        case '_':
            return 0xA0;
        case 'L':
            return 0x2028;
        case 'P':
            return 0x2029;
        default:
            return std::nullopt;
    }
}

// Past the line break at `at` ("\r\n", "\n" or "\r").
std::size_t pastBreak(std::string_view text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

// A quoted scalar's line break at `at` folded as YAML folds it: the blanks before it (from
// `kept` on, which escapes wrote) dropped, a space for the break alone or a "\n" for each empty
// line after it, and the next line's leading blanks dropped. Returns where the text goes on.
std::size_t foldBreak(std::string_view text, std::size_t at, std::string& out, std::size_t kept) {
    while (out.size() > kept && isBlank(out.back()))
        out.pop_back();
    at = pastBreak(text, at);
    std::size_t emptyLines = 0;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at >= text.size() || !isBreak(text[at])) break;
        ++emptyLines;
        at = pastBreak(text, at);
    }
    out.append(emptyLines == 0 ? std::string(" ") : std::string(emptyLines, '\n'));
    return at;
}

std::optional<std::string> doubleQuoted(std::string_view text) {
    std::string out;
    std::size_t kept = 0;  // what escapes wrote is never dropped as blanks before a break
    for (std::size_t at = 1; at < text.size();) {
        const char c = text[at];
        if (c == '"') return out;
        if (isBreak(c)) {
            at = foldBreak(text, at, out, kept);
        } else if (c != '\\') {
            out += c;
            ++at;
        } else if (at + 1 >= text.size()) {
            return std::nullopt;
        } else if (isBreak(text[at + 1])) {
            // An escaped line break joins the lines without a space.
            at = pastBreak(text, at + 1);
            while (at < text.size() && isBlank(text[at]))
                ++at;
            kept = out.size();
        } else {
            const char e = text[at + 1];
            const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
            const auto code = digits != 0 ? hexCode(text, at + 2, digits) : namedEscape(e);
            if (!code) return std::nullopt;
            appendUtf8(out, *code);
            kept = out.size();
            at += 2 + digits;
        }
    }
    return std::nullopt;
}

std::optional<std::string> singleQuoted(std::string_view text) {
    std::string out;
    for (std::size_t at = 1; at < text.size();) {
        const char c = text[at];
        if (c == '\'' && at + 1 < text.size() && text[at + 1] == '\'') {
            out += '\'';
            at += 2;
        } else if (c == '\'') {
            return out;
        } else if (isBreak(c)) {
            at = foldBreak(text, at, out, 0);
        } else {
            out += c;
            ++at;
        }
    }
    return std::nullopt;
}

// A plain scalar: up to a " #" comment or the line's end, going on over the next lines that are
// indented deeper than `indent`, each joined with a space.
std::string plain(std::string_view text, std::size_t indent) {
    std::string out;
    while (true) {
        std::size_t end = 0;
        while (end < text.size() && !isBreak(text[end]) &&
               !(text[end] == '#' && (end == 0 || isBlank(text[end - 1])))) {
            ++end;
        }
        const std::string_view line = core::trimBlanks(text.substr(0, end));
        if (!line.empty()) out.append(out.empty() ? "" : " ").append(line);
        while (end < text.size() && !isBreak(text[end]))
            ++end;  // the comment
        if (end >= text.size()) return out;
        const std::size_t next = pastBreak(text, end);
        const std::size_t first = text.find_first_not_of(" \t", next);
        if (first == std::string_view::npos || isBreak(text[first]) || text[first] == '#' ||
            first - next <= indent) {
            return out;
        }
        text = text.substr(first);
    }
}

}  // namespace

std::optional<std::string> yamlScalar(std::string_view text, std::size_t indent) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (text.starts_with('"')) return doubleQuoted(text);
    if (text.starts_with('\'')) return singleQuoted(text);
    return plain(text, indent);
}

}  // namespace velmora::extract
