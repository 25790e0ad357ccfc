// SPDX-License-Identifier: GPL-3.0-or-later
// The game finder over folder trees built for each case, with a table for the registry.
#include "extract/GameFinder.h"

#include "app/Cli.h"
#include "core/Text.h"
#include "platform/Paths.h"
#include "support/CliRun.h"
#include "support/NamedCases.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

// Every "{root}" in `text` replaced by the case's folder.
std::string withRoot(std::string text, const fs::path& root) {
    // generic_string gives forward slashes, so a substituted root matches the forward-slash paths
    // used in the case texts on every platform.
    const std::string rootText = root.generic_string();
    // The search resumes just past the inserted root, so a root that itself contains "{root}" is
    // not expanded again; for example "{root}/a" with root "/t" becomes "/t/a", and the next
    // search starts at index 2.
    for (std::size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at)) {
        // 6 is the length of "{root}".
        text.replace(at, 6, rootText);
        at += rootText.size();
    }
    return text;
}

// One row of a table registry: a backslash-separated key path, the value's name under that key,
// and its text, which may hold "{root}".
struct RegistryValue {
    std::string key;
    std::string name;
    std::string text;
};

// A registry read from a table; keys and names match without regard to case, as on Windows.
class TableRegistry : public Registry {
public:
    // Key and name are folded before storing, so lookups ignore case, and a later row with the
    // same key and name replaces the earlier text. keys_ keeps every row's key in its own spelling
    // and table order, so subkeys can report names in that order.
    TableRegistry(const std::vector<RegistryValue>& values, const fs::path& root) {
        for (const RegistryValue& value : values) {
            texts_[core::fold(value.key)][core::fold(value.name)] = withRoot(value.text, root);
            keys_.push_back(value.key);
        }
    }
    // Gives the distinct next path component of every stored key lying below `key`, in the order
    // first seen. For example, stored keys "A\\B\\C" and "A\\B\\D" give just "B" for key "a".
    [[nodiscard]] std::vector<std::string> subkeys(std::string_view key) const override {
        std::vector<std::string> names;
        const std::string parent = core::fold(key) + "\\";
        for (const std::string& stored : keys_) {
            // The trailing backslash in `parent` means `key` itself, or a sibling such as "A\\Bx"
            // under "A\\B", is not taken as a child.
            if (!core::fold(stored).starts_with(parent)) continue;
            // The name is cut from the stored spelling rather than the folded one, so callers see
            // the table's own case.
            std::string name = stored.substr(parent.size());
            // Only the first component below the parent is kept, so a deeper key yields its
            // ancestor's name; with no further backslash, find gives npos and the whole rest is
            // kept.
            name = name.substr(0, name.find('\\'));
            // A linear search removes repeats, which happen when several rows share a key or lie
            // below one subkey.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        return names;
    }
    // Two folded lookups. The result is nullopt when either the key or the name is absent, and a
    // present value is returned even if its text is empty.
    [[nodiscard]] std::optional<std::string> text(std::string_view key,
                                                  std::string_view name) const override {
        const auto values = texts_.find(core::fold(key));
        if (values == texts_.end()) return std::nullopt;
        const auto value = values->second.find(core::fold(name));
        if (value == values->second.end()) return std::nullopt;
        return value->second;
    }

private:
    // Folded key to folded value name to text, with "{root}" already replaced.
    std::map<std::string, std::map<std::string, std::string>> texts_;
    // Keys in table spelling and order, with repeats; subkeys walks this list.
    std::vector<std::string> keys_;
};

// One folder tree and its expected finds. Every field but the name has a default, so a case may
// leave fields out, but its designators must follow this declaration order.
struct FinderCase {
    const char* name;
    // Copied into places.windows; Windows cases also use the registry table and the "c" folder as
    // system drive.
    bool windows = false;
    // Pairs of path below the case's folder and file contents.
    std::vector<std::pair<std::string, std::string>> files;  // below the case's folder, "{root}" replaced
    std::vector<RegistryValue> registry = {};
    // Null leaves places.winePrefix at its default.
    const char* winePrefix = nullptr;                             // below the case's folder
    // Each link is made as a directory symlink before the search. Its target is resolved against
    // the case's folder, not against the link's own folder.
    std::vector<std::pair<std::string, std::string>> links = {};  // a folder link and the folder it names
    // Pairs of root-relative folder, in forward-slash form, and the mark it was found by, in the
    // order findGames must return them.
    std::vector<std::pair<std::string, std::string>> expected =
        {};  // folder below the case's folder, found by
    // Lets GoogleTest print a failing case by its name instead of dumping its fields.
    friend void PrintTo(const FinderCase& c, std::ostream* os) { *os << c.name; }
};

class GameFinder : public testing::TestWithParam<FinderCase> {};

// Builds the case's tree, points every search place inside it, runs findGames and compares the
// root-relative results in order.
TEST_P(GameFinder, FindsTheGameFoldersInTheOrderOfTheirMarks) {
    const FinderCase& c = GetParam();
    const TempFolder root;
    // Contents get the root substituted as well, so list and config files can name absolute paths
    // inside the temporary tree.
    for (const auto& [file, bytes] : c.files)
        root.write(file, withRoot(bytes, root.path()));
    for (const auto& [link, target] : c.links) {
        std::error_code ec;
        // The link's parent folder must exist before the link can be made. The error_code
        // overloads report failure instead of throwing.
        fs::create_directories((root.path() / link).parent_path(), ec);
        fs::create_directory_symlink(root.path() / target, root.path() / link, ec);
        // ec from create_directories is overwritten by the symlink call, so only a failed link
        // skips the case, where folder links cannot be made.
        if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
    }
    // The table is built even for non-Windows cases; "{root}" in its texts resolves to this case's
    // folder.
    const TableRegistry registry(c.registry, root.path());
    GameSearchPlaces places;
    places.windows = c.windows;
    places.registry = &registry;
    // Every place lies inside the temporary tree, so the search reads the case's files rather than
    // the machine's own folders.
    places.systemDrive = root.path() / "c";
    places.home = root.path() / "home";
    // The data and config homes are given explicitly as the usual defaults below home.
    places.dataHome = places.home / ".local" / "share";
    places.configHome = places.home / ".config";
    if (c.winePrefix != nullptr) places.winePrefix = root.path() / c.winePrefix;

    std::vector<std::pair<std::string, std::string>> found;
    for (const FoundGame& game : findGames(places)) {
        // lexically_relative does not resolve links, so a folder reached through a link is
        // reported under the link's path, as in OneFolderReachedTwiceIsKeptOnce. Forward-slash
        // form keeps the comparison platform-neutral.
        found.emplace_back(game.folder.lexically_relative(root.path()).generic_string(), game.foundBy);
    }
    // Vector equality checks order as well as content.
    EXPECT_EQ(found, c.expected);
}

// The bytes written into every main archive in these tests.
const std::string kArchive = "HAPI";
// Registry key of per-program entries; cases add "\\" and an entry name below it.
const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// TwoInstallsInTheOrderOfTheirMarks writes its files in the reverse of the expected order, so the
// order must come from the marks. In OneFolderReachedTwiceIsKeptOnce, a link, the library list and
// the default prefix all reach folders already found, and each folder appears once.
// RegistryEntriesWithoutTheGameAreLeftOut drops entries whose folder lacks the archive or whose
// name does not match, and drops an empty path.
INSTANTIATE_TEST_SUITE_P(
    Trees, GameFinder,
    testing::Values(
        FinderCase{.name = "NothingInAnEmptyHome", .files = {{"home/readme.txt", "x"}}},
        FinderCase{
            .name = "SteamLibraryOfTheHomeFolder",
            .files = {{"home/.local/share/Steam/steamapps/common/Total Annihilation/totala1.hpi", kArchive}},
            .expected = {{"home/.local/share/Steam/steamapps/common/Total Annihilation", "Steam library"}}},
        FinderCase{
            .name = "LibraryListedInLibraryfoldersVdf",
            .files =
                {{"home/.steam/steam/steamapps/libraryfolders.vdf",
                  "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"{root}/home/.steam/steam\"\n\t}\n"
                  "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"{root}/games/SteamLibrary\"\n\t\t\"apps\"\n\t\t{\n"
                  "\t\t\t\"298030\"\t\t\"1\"\n\t\t}\n\t}\n}\n"},
                 {"games/SteamLibrary/steamapps/common/Total Annihilation/TOTALA1.HPI", kArchive}},
            .expected = {{"games/SteamLibrary/steamapps/common/Total Annihilation", "Steam library"}}},
        FinderCase{
            .name = "TwoInstallsInTheOrderOfTheirMarks",
            .files = {{"home/.wine/drive_c/CAVEDOG/TOTALA/totala1.hpi", kArchive},
                      {"home/.local/share/Steam/steamapps/common/Total Annihilation/totala1.hpi", kArchive}},
            .expected = {{"home/.local/share/Steam/steamapps/common/Total Annihilation", "Steam library"},
                         {"home/.wine/drive_c/CAVEDOG/TOTALA", "Wine prefix (~/.wine)"}}},
        FinderCase{
            .name = "AFolderWithoutTheMainArchiveIsLeftOut",
            .files = {{"home/.wine/drive_c/CAVEDOG/TOTALA/totala.exe", "game"},
                      {"home/.wine/drive_c/CAVEDOG/TOTALA/ccdata.ccx", kArchive},
                      {"home/.wine/drive_c/GOG Games/Total Annihilation/totala1.hpi", kArchive}},
            .expected = {{"home/.wine/drive_c/GOG Games/Total Annihilation", "Wine prefix (~/.wine)"}}},
        FinderCase{.name = "NamesOfAnyCase",
                   .files = {{"home/.wine/Drive_C/cavedog/TotalA/ToTaLa1.HpI", kArchive}},
                   .expected = {{"home/.wine/Drive_C/cavedog/TotalA", "Wine prefix (~/.wine)"}}},
        FinderCase{
            .name = "ProtonPrefix",
            .files = {{"home/.local/share/Steam/steamapps/compatdata/2580/pfx/drive_c/Program Files (x86)/"
                       "Cavedog/Total Annihilation/totala1.hpi",
                       kArchive}},
            .expected = {{"home/.local/share/Steam/steamapps/compatdata/2580/pfx/drive_c/Program Files (x86)/"
                          "Cavedog/Total Annihilation",
                          "Proton prefix 2580"}}},
        FinderCase{.name = "WinePrefixVariable",
                   .files = {{"prefixes/ta/drive_c/Program Files/Total Annihilation/totala1.hpi", kArchive}},
                   .winePrefix = "prefixes/ta",
                   .expected = {{"prefixes/ta/drive_c/Program Files/Total Annihilation",
                                 "Wine prefix (WINEPREFIX)"}}},
        FinderCase{
            .name = "LutrisPrefixesAndGameFiles",
            .files = {{"home/Games/total-annihilation/drive_c/GOG Games/Total Annihilation/totala1.hpi",
                       kArchive},
                      {"home/.config/lutris/games/ta-1234.yml",
                       "game:\n  exe: '{root}/elsewhere/TA/TotalA.exe'\n  prefix: {root}/pfx2\nname: TA\n"},
                      {"elsewhere/TA/totala1.hpi", kArchive},
                      {"pfx2/drive_c/CAVEDOG/TOTALA/totala1.hpi", kArchive}},
            .expected = {{"home/Games/total-annihilation/drive_c/GOG Games/Total Annihilation",
                          "Lutris (total-annihilation)"},
                         {"elsewhere/TA", "Lutris (ta-1234)"},
                         {"pfx2/drive_c/CAVEDOG/TOTALA", "Lutris (ta-1234)"}}},
        FinderCase{
            .name = "BottlesAndFlatpakSteam",
            .files = {{"home/.local/share/bottles/bottles/TA/drive_c/GOG Games/TA/totala1.hpi", kArchive},
                      {"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/"
                       "Total Annihilation/totala1.hpi",
                       kArchive}},
            .expected = {{"home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/"
                          "Total Annihilation",
                          "Steam library (Flatpak)"},
                         {"home/.local/share/bottles/bottles/TA/drive_c/GOG Games/TA", "Bottles (TA)"}}},
        FinderCase{
            .name = "OneFolderReachedTwiceIsKeptOnce",
            .files = {{"home/.local/share/Steam/steamapps/common/Total Annihilation/totala1.hpi", kArchive},
                      {"home/.local/share/Steam/steamapps/libraryfolders.vdf",
                       "\"libraryfolders\" { \"0\" { \"path\" \"{root}/home/.local/share/Steam\" } }"},
                      {"home/.wine/drive_c/CAVEDOG/TOTALA/totala1.hpi", kArchive}},
            .winePrefix = "home/.wine",
            .links = {{"home/.steam/steam", "home/.local/share/Steam"}},
            .expected = {{"home/.steam/steam/steamapps/common/Total Annihilation", "Steam library"},
                         {"home/.wine/drive_c/CAVEDOG/TOTALA", "Wine prefix (WINEPREFIX)"}}},
        FinderCase{
            .name = "RegistryMarksInTheirOrder",
            .windows = true,
            .files = {{"c/CAVEDOG/TOTALA/totala1.hpi", kArchive},
                      {"c/DirectPlay/TA/totala1.hpi", kArchive},
                      {"c/Commander/totala1.hpi", kArchive},
                      {"c/GOG Games/TA/totala1.hpi", kArchive},
                      {"c/Steam/steamapps/common/Total Annihilation/totala1.hpi", kArchive}},
            .registry = {{"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\Total Annihilation", "Path",
                          "{root}/c/DirectPlay/TA"},
                         {"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{12AB}",
                          "DisplayName", "Total Annihilation: Commander Pack"},
                         {"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{12AB}",
                          "InstallLocation", "\"{root}/c/Commander\""},
                         {"SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207658", "path", "{root}/c/GOG Games/TA"},
                         {std::string(kUninstall) + "\\Steam App 298030", "InstallLocation",
                          "{root}/c/Steam/steamapps/common/Total Annihilation"}},
            .expected = {{"c/Steam/steamapps/common/Total Annihilation", "Steam (registry)"},
                         {"c/GOG Games/TA", "GOG (registry)"},
                         {"c/Commander", "Installed programs (registry): Total Annihilation: Commander Pack"},
                         {"c/DirectPlay/TA", "DirectPlay (registry)"},
                         {"c/CAVEDOG/TOTALA", "Cavedog's folder"}}},
        FinderCase{
            .name = "RegistryEntriesWithoutTheGameAreLeftOut",
            .windows = true,
            .files = {{"c/Kingdoms/totala1.hpi", kArchive}, {"c/Editor/readme.txt", "x"}},
            .registry = {{std::string(kUninstall) + "\\Kingdoms", "DisplayName",
                          "Total Annihilation: Kingdoms"},
                         {std::string(kUninstall) + "\\Kingdoms", "InstallLocation", "{root}/c/Kingdoms"},
                         {std::string(kUninstall) + "\\Editor", "DisplayName", "Total Annihilation Editor"},
                         {std::string(kUninstall) + "\\Editor", "InstallLocation", "{root}/c/Editor"},
                         {std::string(kUninstall) + "\\Other", "DisplayName", "Another game"},
                         {std::string(kUninstall) + "\\Other", "InstallLocation", "{root}/c/Kingdoms"},
                         {"SOFTWARE\\GOG.com\\Games\\1", "path", ""}},
            .expected = {{"c/Kingdoms", "Installed programs (registry): Total Annihilation: Kingdoms"}}},
        FinderCase{
            .name = "WindowsSteamLibraries",
            .windows = true,
            .files = {{"c/Games/Steam/config/libraryfolders.vdf",
                       "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n"
                       "\t\"1\"\t\t\"{root}/d/SteamLibrary\"\n}\n"},
                      {"d/SteamLibrary/steamapps/common/Total Annihilation/totala1.hpi", kArchive},
                      {"c/Program Files (x86)/Steam/steamapps/common/Total Annihilation/totala1.hpi",
                       kArchive}},
            .registry = {{"SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath", "{root}/c/Games/Steam"}},
            .expected = {{"d/SteamLibrary/steamapps/common/Total Annihilation", "Steam library"},
                         {"c/Program Files (x86)/Steam/steamapps/common/Total Annihilation",
                          "Steam library"}}}),
    test::CaseName());

// Many places at once: each folder once, with the first mark that leads to it, in the order of
// the marks, however many marks there are.
struct ManyCase {
    // Shown as the case name when a case fails.
    const char* name;
    // Builds the tree below `root` and gives the folders to be found (below `root`, with their
    // marks) in their order.
    std::vector<std::pair<std::string, std::string>> (*build)(const TempFolder& root);
    // Lets GoogleTest print the case by name; a function pointer cannot be printed usefully.
    friend void PrintTo(const ManyCase& c, std::ostream* os) { *os << c.name; }
};

// Number of libraries or game files per case; numbered pads it to four digits.
constexpr int kMany = 150;

// Pads to four digits, so ("libraries/L", 7) gives "libraries/L0007". Equal-length names sort in
// numeric order. i must be from 0 to 9999.
std::string numbered(const char* stem, int i) {
    std::string digits = std::to_string(i);
    return stem + std::string(4 - digits.size(), '0') + digits;
}

// A libraryfolders.vdf of today's form naming `folders` (below `root`) in their order.
std::string libraryList(const fs::path& root, const std::vector<std::string>& folders) {
    // Writes the newer form: one block per index, each holding a "path". Repeated folders are
    // written as given.
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // Each entry is an absolute forward-slash path inside the tree.
        vdf +=
            "\"" + std::to_string(i) + "\" { \"path\" \"" + (root / folders[i]).generic_string() + "\" }\n";
    }
    return vdf + "}\n";
}

// The library list of the default data home, where the finder reads listed libraries.
const std::string kSteamList = "home/.local/share/Steam/steamapps/libraryfolders.vdf";
// Appended to a library folder to give its game folder.
const std::string kSteamGame = "/steamapps/common/Total Annihilation";

class ManyPlaces : public testing::TestWithParam<ManyCase> {};

// Only the home-side places are set here; the build function alone decides what the tree holds.
TEST_P(ManyPlaces, KeepsEachFolderOnceWithItsFirstMark) {
    const TempFolder root;
    // build writes the whole tree before findGames runs, and returns the expected finds in order.
    const auto expected = GetParam().build(root);
    GameSearchPlaces places;
    places.home = root.path() / "home";
    places.dataHome = places.home / ".local" / "share";
    places.configHome = places.home / ".config";
    std::vector<std::pair<std::string, std::string>> found;
    for (const FoundGame& game : findGames(places)) {
        found.emplace_back(game.folder.lexically_relative(root.path()).generic_string(), game.foundBy);
    }
    // One comparison covers both order and the absence of repeats.
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManyPlaces,
    testing::Values(
        // Every library listed twice, every third one without the game.
        ManyCase{"SteamLibrariesListedTwice",
                 [](const TempFolder& root) {
                     std::vector<std::string> listed;
                     std::vector<std::pair<std::string, std::string>> expected;
                     // Libraries L0000 to L0149 are listed once in ascending order.
                     for (int i = 0; i < kMany; ++i) {
                         const std::string library = numbered("libraries/L", i);
                         listed.push_back(library);
                         // Every index divisible by 3 (0, 3, ..., 147: 50 libraries) gets no game,
                         // so 100 folders are expected.
                         if (i % 3 == 0) {
                             // The readme makes steamapps/common exist without the game folder, so
                             // an existing but empty library is still passed over.
                             root.write(library + "/steamapps/common/readme.txt", "no game");
                             continue;
                         }
                         root.write(library + kSteamGame + "/totala1.hpi", kArchive);
                         // Expected finds follow the first, ascending listing.
                         expected.emplace_back(library + kSteamGame, "Steam library");
                     }
                     // A second listing in reverse order reaches only folders already found, so it
                     // must add nothing and leave the order unchanged.
                     for (int i = kMany - 1; i >= 0; --i)
                         listed.push_back(numbered("libraries/L", i));
                     root.write(kSteamList, libraryList(root.path(), listed));
                     return expected;
                 }},
        // Links to libraries listed after them lead to the same folders.
        ManyCase{"SteamLibrariesAndLinksToThem",
                 [](const TempFolder& root) {
                     std::vector<std::string> listed;
                     std::vector<std::pair<std::string, std::string>> expected;
                     for (int i = 0; i < kMany; ++i) {
                         const std::string library = numbered("libraries/L", i);
                         root.write(library + kSteamGame + "/totala1.hpi", kArchive);
                         listed.push_back(library);
                         expected.emplace_back(library + kSteamGame, "Steam library");
                     }
                     // The links' parent folder is made once before the loop.
                     fs::create_directories(root.path() / "links");
                     for (int i = 0; i < kMany; ++i) {
                         const std::string link = numbered("links/L", i);
                         std::error_code ec;
                         // Link Li names library Li by an absolute target.
                         fs::create_directory_symlink(root.path() / numbered("libraries/L", i),
                                                      root.path() / link, ec);
                         // On the first failure the remaining links are skipped; links already
                         // listed stay, and the expected list is the same either way.
                         if (ec) break;  // no folder links here: the libraries alone
                         // Links are listed after all libraries, so each folder is first reached
                         // by its library path, and the expected list holds only those paths.
                         listed.push_back(link);
                     }
                     root.write(kSteamList, libraryList(root.path(), listed));
                     return expected;
                 }},
        // Lutris game files that name the same folders again and again, by program and by prefix.
        ManyCase{"LutrisGamesSharingFolders",
                 [](const TempFolder& root) {
                     std::vector<std::pair<std::string, std::string>> expected;
                     // 50 install folders and 50 prefixes, shared among the 150 game files.
                     constexpr int kFolders = kMany / 3;
                     // Every install and every prefix gets the main archive, so each would be
                     // found if named.
                     for (int i = 0; i < kFolders; ++i) {
                         root.write(numbered("installs/G", i) + "/totala1.hpi", kArchive);
                         root.write(numbered("prefixes/P", i) + "/drive_c/CAVEDOG/TOTALA/totala1.hpi",
                                    kArchive);
                     }
                     // Game files ta-0000 to ta-0149; the expected order assumes they are read in
                     // the order of their names.
                     for (int i = 0; i < kMany; ++i) {
                         const std::string game = numbered("ta-", i);
                         // i % 50 makes games i, i+50 and i+100 name the same install folder.
                         const std::string install = numbered("installs/G", i % kFolders);
                         // 7 and 50 share no factor, so i from 0 to 49 names each prefix once; for
                         // example i = 1 gives P0007 and i = 8 gives 56 % 50 = 6, P0006.
                         const std::string prefix = numbered("prefixes/P", (i * 7) % kFolders);
                         root.write("home/.config/lutris/games/" + game + ".yml",
                                    "game:\n  exe: " + (root.path() / install).generic_string() +
                                        "/TotalA.exe\n  prefix: " + (root.path() / prefix).generic_string() +
                                        "\nname: TA\n");
                         // Only the first 50 games name folders not yet found; every later game
                         // repeats an install and a prefix already taken, so it adds nothing.
                         if (i < kFolders) {
                             const std::string foundBy = "Lutris (" + game + ")";
                             // The install is found from the folder holding the named program,
                             // before the prefix's game folder.
                             expected.emplace_back(install, foundBy);
                             // Keeps a prefix from being listed twice. With the multiplier 7
                             // above, each prefix is first named by a different game, so every one
                             // is kept with that game's mark.
                             if (std::ranges::none_of(expected, [&](const auto& e) {
                                     return e.first == prefix + "/drive_c/CAVEDOG/TOTALA";
                                 })) {
                                 expected.emplace_back(prefix + "/drive_c/CAVEDOG/TOTALA", foundBy);
                             }
                         }
                     }
                     return expected;
                 }},
        // Lutris games installed in Steam libraries: found as Steam's, not again as Lutris's.
        ManyCase{"LutrisGamesInSteamLibraries",
                 [](const TempFolder& root) {
                     std::vector<std::string> listed;
                     std::vector<std::pair<std::string, std::string>> expected;
                     for (int i = 0; i < kMany; ++i) {
                         const std::string library = numbered("libraries/L", i);
                         root.write(library + kSteamGame + "/totala1.hpi", kArchive);
                         listed.push_back(library);
                         expected.emplace_back(library + kSteamGame, "Steam library");
                         // Each game file names a program inside a library's game folder, a folder
                         // the library list already reaches.
                         root.write("home/.config/lutris/games/" + numbered("ta-", i) + ".yml",
                                    "game:\n  exe: " + (root.path() / library).generic_string() + kSteamGame +
                                        "/TotalA.exe\n");
                     }
                     // A folder that only a game file names, so it must be found with the game
                     // file's mark.
                     root.write("mine/totala1.hpi", kArchive);
                     root.write("home/.config/lutris/games/zz-mine.yml",
                                "game:\n  exe: " + (root.path() / "mine").generic_string() + "/TotalA.exe\n");
                     // Expected after every library find: library marks come before game-file
                     // marks, and zz-mine sorts after the ta- files.
                     expected.emplace_back("mine", "Lutris (zz-mine)");
                     // Written last; the finder runs only after build returns, so the order of
                     // writes does not matter.
                     root.write(kSteamList, libraryList(root.path(), listed));
                     return expected;
                 }}),
    test::CaseName());

TEST(GameFinder, HoldsGameWantsTheMainArchiveAsAFile) {
    const TempFolder root;
    // The file name matches whatever its case.
    root.write("a/TotalA1.Hpi", kArchive);
    // A folder bearing the archive's name does not count.
    root.write("b/totala1.hpi/inner.txt", "a folder of that name");
    // The name must match whole; a longer name with the same start does not count.
    root.write("c/totala1.hpi.bak", kArchive);
    EXPECT_TRUE(holdsGame(root.path() / "a"));
    EXPECT_FALSE(holdsGame(root.path() / "b"));
    EXPECT_FALSE(holdsGame(root.path() / "c"));
    // A missing folder gives false rather than failing the test.
    EXPECT_FALSE(holdsGame(root.path() / "missing"));
}

// A Lutris game file writes a letter outside ASCII in a path as an escape: the folder is
// found under its real name.
TEST(GameFinder, LutrisPathsWithEscapesAreDecoded) {
    const TempFolder root;
    // The folder name is made from UTF-8 bytes through textPath, so it holds a letter outside
    // ASCII on disk.
    const fs::path game = root.path() / platform::textPath("TA d\xC3\xA9mo");
    const fs::path prefix = root.path() / platform::textPath("pfx \xE2\x82\xAC");
    root.write(game / "totala1.hpi", kArchive);
    root.write(prefix / "drive_c/CAVEDOG/TOTALA/totala1.hpi", kArchive);
    // The game file spells both folder names with double-quoted escapes, and its name value holds
    // escaped quotes. The folders are found only if those escapes decode to the same bytes as the
    // names built above.
    root.write("home/.config/lutris/games/ta-1.yml",
               "game:\n  exe: \"" + root.path().generic_string() + "/TA d\\xE9mo/totala.exe\"\n  prefix: \"" +
                   root.path().generic_string() + "/pfx \\u20AC\"\nname: \"TA \\\"d\\xE9mo\\\"\"\n");
    GameSearchPlaces places;
    places.home = root.path() / "home";
    places.dataHome = places.home / ".local" / "share";
    places.configHome = places.home / ".config";
    const std::vector<FoundGame> found = findGames(places);
    // ASSERT stops here, so the indexing below never reads past the vector.
    ASSERT_EQ(found.size(), 2U);
    // The mark takes the game file's stem, "ta-1", not its name value.
    EXPECT_EQ(found[0], (FoundGame{game, "Lutris (ta-1)"}));
    EXPECT_EQ(found[1], (FoundGame{prefix / "drive_c/CAVEDOG/TOTALA", "Lutris (ta-1)"}));
}

// One scalar read. text starts at the value, after the key's colon; value is nullopt where the
// read must fail; indent is the key's indentation, which continuation lines must exceed.
struct YamlCase {
    const char* name;
    std::string text;  // from the value on
    std::optional<std::string> value;
    std::size_t indent = 0;
    friend void PrintTo(const YamlCase& c, std::ostream* os) { *os << c.name; }
};

class YamlScalar : public testing::TestWithParam<YamlCase> {};

TEST_P(YamlScalar, ReadsAsYamlDoes) {
    // Only the returned value is compared, not how much text was consumed.
    EXPECT_EQ(yamlScalar(GetParam().text, GetParam().indent), GetParam().value);
}

// In PlainOverTwoLines the indent is 2, so "    Annihilation" (indent 4) joins the value with a
// space and "  next: 1" ends it. A '#' starts a comment only after a blank, hence
// PlainWithAHashInside. In DoubleQuotedFoldedLines, blanks before a break are dropped, a single
// break becomes a space, an empty line becomes a newline, and an escaped break joins lines with no
// space. Unknown escapes, short hex, surrogates and unclosed quotes give nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, YamlScalar,
    testing::Values(YamlCase{"Plain", " /games/TA/totala.exe\n", "/games/TA/totala.exe"},
                    YamlCase{"PlainWithAComment", " /games/TA # mine\nnext: 1\n", "/games/TA"},
                    YamlCase{"PlainWithAHashInside", " /games/TA#2", "/games/TA#2"},
                    YamlCase{"PlainOverTwoLines", " /games/Total\n    Annihilation\n  next: 1\n",
                             "/games/Total Annihilation", 2},
                    YamlCase{"SingleQuoted", " '/games/it''s TA' # x", "/games/it's TA"},
                    YamlCase{"DoubleQuotedEscapes", R"( "d\xE9mo \u00e9\U000000E9 \"q\" \\ \/ \t|\n|\_|")",
                             "d\xC3\xA9mo \xC3\xA9\xC3\xA9 \"q\" \\ / \t|\n|\xC2\xA0|"},
                    YamlCase{"DoubleQuotedOutsideTheBasicPlane", R"("\u20AC \U0001F600")",
                             "\xE2\x82\xAC \xF0\x9F\x98\x80"},
                    YamlCase{"DoubleQuotedFoldedLines", "\"/games/Total  \n    Annihilation\n\n  /x\\\n  y\"",
                             "/games/Total Annihilation\n/xy"},
                    YamlCase{"DoubleQuotedEscapedBlankBeforeABreak", "\"a\\ \n  b\"", "a  b"},
                    YamlCase{"DoubleQuotedUnknownEscape", R"("\q")", std::nullopt},
                    YamlCase{"DoubleQuotedShortHex", R"("\xE")", std::nullopt},
                    YamlCase{"DoubleQuotedSurrogate", R"("\uD800")", std::nullopt},
                    YamlCase{"DoubleQuotedUnclosed", "\"/games/TA\n", std::nullopt},
                    YamlCase{"Empty", "", ""}),
    test::CaseName());

// Keys match without regard to case ("PATH"), "//" notes and "apps" blocks are passed over, and in
// the older form only numbered values count, so "TimeNextStatsReport" is skipped. Escaped
// backslashes and quotes are decoded.
TEST(GameFinder, SteamLibraryListsOfBothForms) {
    // Today's form: a block per library with its "path".
    EXPECT_EQ(steamLibraryFolders(
                  "\"libraryfolders\"\n{\n\"0\"\n{\n\"path\" \"/home/u/.local/share/Steam\"\n"
                  "\"apps\" { \"298030\" \"1\" }\n}\n// a note\n\"1\" { \"PATH\" \"/mnt/lib\" }\n}\n"),
              (std::vector<std::string>{"/home/u/.local/share/Steam", "/mnt/lib"}));
    // The older form: numbered values, Windows paths with their backslashes escaped.
    EXPECT_EQ(
        steamLibraryFolders("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"16\"\n"
                            "\t\"1\"\t\"D:\\\\Steam Library\"\n\t\"2\"\t\"E:\\\\Games\\\\\\\"x\\\"\"\n}\n"),
        (std::vector<std::string>{"D:\\Steam Library", "E:\\Games\\\"x\""}));
    // Text cut short or of another form gives what was read before it.
    EXPECT_EQ(steamLibraryFolders("\"LibraryFolders\" { \"1\" \"/a\" \"2\" \"/b"),
              (std::vector<std::string>{"/a"}));
    // Unquoted keys yield no folders.
    EXPECT_EQ(steamLibraryFolders("LibraryFolders { }"), std::vector<std::string>{});
    // Empty text yields no folders.
    EXPECT_EQ(steamLibraryFolders(""), std::vector<std::string>{});
}

// Reads the real machine's places, so only the fields needed by the current platform are checked
// as non-empty.
TEST(GameFinder, TheSystemsPlacesFollowTheEnvironment) {
    const GameSearchPlaces places = systemGameSearchPlaces();
    if (places.windows) {
        EXPECT_NE(places.registry, nullptr);
        EXPECT_FALSE(places.systemDrive.empty());
    } else {
        EXPECT_FALSE(places.home.empty());
        EXPECT_FALSE(places.dataHome.empty());
    }
}

// velmora-cli games prints what the finder finds in this user's places: PATH, TAB, where found.
TEST(CliGames, PrintsEachGameFolderAndWhereItWasFound) {
    // The home-based places below apply only off Windows.
    if (platform::kWindows) GTEST_SKIP() << "the Linux places; Windows reads the registry and drive C:";
    const TempFolder root;
    root.write("home/.local/share/Steam/steamapps/common/Total Annihilation/totala1.hpi", kArchive);
    root.write("home/.wine/drive_c/CAVEDOG/TOTALA/totala1.hpi", kArchive);
    root.write("home/.wine/drive_c/GOG Games/TA/totala.exe", "no archive: left out");
    // HOME points into the tree, and the XDG and WINEPREFIX variables are cleared, so the command
    // derives every place from HOME; hence the "~/.wine" mark below.
    const test::ScopedVariable home("HOME", platform::pathText(root.path() / "home"));
    const test::ScopedVariable data("XDG_DATA_HOME", std::nullopt);
    const test::ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    const test::ScopedVariable prefix("WINEPREFIX", std::nullopt);
    // A separate folder handed to the run as its app folder, kept apart from the searched tree.
    const TempFolder app;

    const test::CliRun run = test::runCliCapturing(app.path(), {"games"});
    EXPECT_EQ(run.code, 0);
    // Each find is one line: the native path, a tab and the mark, in finder order. The folder
    // without the archive is absent.
    EXPECT_EQ(
        run.out,
        platform::pathText(root.path() / "home/.local/share/Steam/steamapps/common/Total Annihilation") +
            "\tSteam library\n" + platform::pathText(root.path() / "home/.wine/drive_c/CAVEDOG/TOTALA") +
            "\tWine prefix (~/.wine)\n");
    EXPECT_EQ(run.err, "");

    // None found: nothing on standard output, a word on standard error, and still success.
    const test::ScopedVariable nowhere("HOME", platform::pathText(root.path() / "nowhere"));
    const test::CliRun none = test::runCliCapturing(app.path(), {"games"});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no game folder found"), std::string::npos);
    // An extra argument makes the command fail with exit code 2.
    EXPECT_EQ(test::runCliCapturing(app.path(), {"games", "extra"}).code, 2);
}

}  // namespace
}  // namespace velmora::extract
