// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GameFolders.h"

#include "core/FileList.h"
#include "extract/ExtractionRun.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

#include <system_error>
#include <utility>

namespace velmora::ui {
namespace fs = std::filesystem;

namespace {

std::function<std::vector<extract::FoundGame>()>& finderForTests() {
    // A function-local static holds the test finder; while it is empty, foundGames searches the
    // system.
    static std::function<std::vector<extract::FoundGame>()> finder;
    return finder;
}

// The game folders whose missing "ai" folder the player chose not to make, this run.
QSet<QString>& declinedAiFolders() {
    // The set lasts for the whole run, so the player is asked about each game folder at most once
    // per run.
    static QSet<QString> declined;
    return declined;
}

constexpr std::string_view kSaveAiTitle = "Save AI";

// The folder and name of `file`, the file last used with a dialog, while its folder is there.
std::optional<DialogStart> startAt(const QString& file) {
    // An empty setting, or a file whose folder is gone, gives nullopt so that callers fall back to
    // other starts.
    if (file.isEmpty()) return std::nullopt;
    const fs::path path = pathFromQt(file);
    std::error_code ec;
    if (!path.has_parent_path() || !fs::is_directory(path.parent_path(), ec)) return std::nullopt;
    return DialogStart{pathToQt(path.parent_path()), pathToQt(path.filename())};
}

}  // namespace

std::vector<extract::FoundGame> foundGames() {
    if (finderForTests()) return finderForTests()();
    return extract::findGames(extract::systemGameSearchPlaces());
}

void useGameFinderForTests(std::function<std::vector<extract::FoundGame>()> finder) {
    finderForTests() = std::move(finder);
}

bool isGameFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    const fs::path path = pathFromQt(folder);
    return extract::holdsGame(path) || extract::isTaDirectory(core::FileList(path));
}

QString chosenGameFolder(const std::function<std::vector<extract::FoundGame>()>& found) {
    // The current folder is tried first, then the remembered game folder if it is still a folder.
    // `found` is called only when both fail, and its first game is used.
    if (const QString current = QDir::currentPath(); isGameFolder(current)) return current;
    const QString last =
        ProgramSettings::get(ProgramSettings::kPathsSection, ProgramSettings::kGameFolderKey, {});
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const std::vector<extract::FoundGame> games = found();
    return games.empty() ? QString() : pathToQt(games.front().folder);
}

DialogStart aiTextStart(const core::AppFolder& appFolder, UiPrompts& prompts, bool offerToMake) {
    const QString last =
        ProgramSettings::get(ProgramSettings::kPathsSection, ProgramSettings::kAiTextKey, {});
    // The folder of the last AI text wins while it exists. Otherwise only that file's name is
    // kept, to be offered in the fallback folder.
    if (auto there = startAt(last)) return *there;
    DialogStart start;
    start.name = QFileInfo(last).fileName();
    const QString game = chosenGameFolder(foundGames);
    if (game.isEmpty()) {
        start.folder = pathToQt(appFolder.root());
        return start;
    }
    // The game looks for its AI texts in its "ai" folder, in any spelling.
    const fs::path ai = core::resolveNoCase(pathFromQt(game), "ai");
    std::error_code ec;
    start.folder = fs::is_directory(ai, ec) ? pathToQt(ai) : game;
    // The start stays at the game folder when the "ai" folder exists, when no offer is wanted, or
    // when the player already declined for this game.
    if (fs::is_directory(ai, ec) || !offerToMake || declinedAiFolders().contains(game)) return start;
    const std::string question = "The game folder " + to8bit(QDir::toNativeSeparators(game)) +
                                 " has no \"ai\" folder, where the game looks for AI texts.\r\nMake it?";
    // Any answer other than Yes is remembered, so this game folder is not asked about again this
    // run.
    if (prompts.question(question, kSaveAiTitle) != core::Prompts::Answer::Yes) {
        declinedAiFolders().insert(game);
        return start;
    }
    // On failure the player is told why, and the start stays at the game folder.
    if (fs::create_directory(ai, ec); ec) {
        prompts.message("The folder " + to8bit(QDir::toNativeSeparators(pathToQt(ai))) +
                            " could not be made: " + ec.message() + ".",
                        kSaveAiTitle);
        return start;
    }
    start.folder = pathToQt(ai);
    return start;
}

void rememberAiText(const QString& file) {
    ProgramSettings::save(ProgramSettings::kPathsSection, ProgramSettings::kAiTextKey, file);
}

DialogStart profileStart(const core::AppFolder& appFolder) {
    const QString last =
        ProgramSettings::get(ProgramSettings::kPathsSection, ProgramSettings::kProfileKey, {});
    // Without a usable last profile, the dialog starts in the application folder with no name
    // offered.
    if (auto there = startAt(last)) return *there;
    return {pathToQt(appFolder.root()), {}};
}

void rememberProfile(const QString& file) {
    ProgramSettings::save(ProgramSettings::kPathsSection, ProgramSettings::kProfileKey, file);
}

}  // namespace velmora::ui
