// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding the game: the folders where Total Annihilation is installed, found by the marks that
// its installers, Steam, GOG, Wine and its managers leave. Everything here only reads.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::extract {

/// The registry as the finder reads it: text values under HKEY_LOCAL_MACHINE, keys written with
/// "\" between their names ("SOFTWARE\\GOG.com\\Games"). The program passes systemRegistry();
/// tests pass a table.
class Registry {
public:
    virtual ~Registry() = default;
    /// The names of the subkeys of `key`; empty when it has none or is missing.
    [[nodiscard]] virtual std::vector<std::string> subkeys(std::string_view key) const = 0;
    /// The text value `name` of `key`; nullopt when it is missing or no text.
    [[nodiscard]] virtual std::optional<std::string> text(std::string_view key,
                                                          std::string_view name) const = 0;
};

/// This system's registry, through the platform layer: empty outside Windows.
const Registry& systemRegistry();

/// Where a search looks.
struct GameSearchPlaces {
    /// True: the marks of Windows (registry, C:\CAVEDOG\TOTALA, the Steam libraries). False:
    /// those of Linux (Steam libraries, Proton, Wine, Lutris and Bottles prefixes).
    bool windows = false;
    const Registry* registry = nullptr;               ///< Windows; none reads nothing
    std::filesystem::path systemDrive;                ///< Windows: the root of C:
    std::filesystem::path home;                       ///< Linux: the user's home folder ($HOME)
    std::filesystem::path dataHome;                   ///< Linux: $XDG_DATA_HOME, or ~/.local/share
    std::filesystem::path configHome;                 ///< Linux: $XDG_CONFIG_HOME, or ~/.config
    std::optional<std::filesystem::path> winePrefix;  ///< Linux: $WINEPREFIX when it is set
};

/// The places of this system: its registry and drive C: on Windows, the user's folders and
/// $WINEPREFIX elsewhere.
GameSearchPlaces systemGameSearchPlaces();

/// One game folder and the mark it was found by ("Steam library", "Wine prefix (~/.wine)",
/// "GOG (registry)", ...).
struct FoundGame {
    std::filesystem::path folder;
    std::string foundBy;
    bool operator==(const FoundGame&) const = default;
};

/// True when `folder` holds the game's main archive, totala1.hpi, in any spelling.
bool holdsGame(const std::filesystem::path& folder);

/// Every game folder the marks lead to, each once, in the order of the marks:
/// - Windows: the registry's uninstall entry "Steam App 298030" (InstallLocation), GOG's
///   "SOFTWARE\GOG.com\Games\*" (path), any uninstall entry whose DisplayName holds "Total
///   Annihilation" (InstallLocation), DirectPlay's "Total Annihilation" (Path), each also under
///   WOW6432Node; then C:\CAVEDOG\TOTALA and the Steam libraries.
/// - Linux: the Steam libraries of ~/.steam/steam, ~/.local/share/Steam and Flatpak's Steam
///   (each folder and those its libraryfolders.vdf lists: steamapps/common/Total Annihilation),
///   the Proton prefixes of those libraries, $WINEPREFIX, ~/.wine, the Lutris prefixes (~/Games/*
///   and those its game files name) and the Bottles prefixes. In a prefix: drive_c/CAVEDOG/TOTALA,
///   drive_c/GOG Games/*, and two levels of drive_c/Program Files*.
/// Folder names are matched without regard to case. Only folders that hold totala1.hpi are kept;
/// one folder reached by two marks (a link, a second library entry) is kept with the first.
/// Places that are missing or cannot be read give nothing.
std::vector<FoundGame> findGames(const GameSearchPlaces& places);

/// The library folders that a Steam libraryfolders.vdf names, in its order: the "path" of each
/// library (today's form) or the value of each numbered entry (the older form). Escapes ("\\\\",
/// "\\\"") are undone. Text that does not read gives what was read before it.
std::vector<std::string> steamLibraryFolders(std::string_view vdf);

/// The text of the YAML scalar that `text` starts with (the value of a "key: value" line and,
/// for a value folded over several lines, the lines after it), as YAML reads it, in UTF-8:
/// a double-quoted text with its escapes undone ("\\xE9", "\\u00e9" and "\\U000000e9" for é,
/// "\\\"", "\\\\", "\\n", ...), a single-quoted one with "''" for "'", a plain one without a
/// trailing " #" comment; the line breaks of a quoted text fold as YAML folds them, and a plain
/// text goes on over lines indented deeper than `indent` (the key's). nullopt for a quoted text
/// without its closing quote or with an escape YAML does not have. Lutris writes its game files
/// so: a letter outside ASCII in a path is an escape.
std::optional<std::string> yamlScalar(std::string_view text, std::size_t indent = 0);

}  // namespace velmora::extract
