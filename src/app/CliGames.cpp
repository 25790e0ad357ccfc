// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli games: the game folders found where Total Annihilation is usually installed.
#include "app/Cli.h"
#include "extract/GameFinder.h"
#include "platform/Paths.h"

namespace velmora::app {
namespace {

// Takes no arguments. Each game found prints as its folder, a tab and its foundBy text, one line
// per game.
int games(CliContext& context, std::span<const std::string> args) {
    if (!args.empty()) return kExitUsage;
    const auto found = extract::findGames(extract::systemGameSearchPlaces());
    for (const extract::FoundGame& game : found) {
        context.out << platform::pathText(game.folder) << '\t' << game.foundBy << '\n';
    }
    // Finding none is not a failure: the exit code stays kExitOk and the note goes to standard
    // error, so standard output stays empty.
    if (found.empty()) {
        context.err << "velmora-cli: no game folder found (none of the usual places holds totala1.hpi); "
                       "name yours to \"velmora-cli extract TADIR ...\"\n";
    }
    return kExitOk;
}

}  // namespace

std::vector<CliCommand> gamesCommands() { return {{{"games"}, "", games, core::FolderUse::Read}}; }

}  // namespace velmora::app
