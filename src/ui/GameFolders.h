// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "extract/GameFinder.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora::ui {

class UiPrompts;

/// The game folders in the usual places (extract::findGames on this system), searched afresh
/// at each call: it only reads.
std::vector<extract::FoundGame> foundGames();
/// Makes foundGames() ask `finder` instead (tests); an empty one restores the search.
void useGameFinderForTests(std::function<std::vector<extract::FoundGame>()> finder);

/// True when `folder` looks like the game's folder: it holds totala.exe or totala1.hpi.
bool isGameFolder(const QString& folder);

/// The game folder the program starts its dialogs in, or empty when none is known: the current
/// folder when the program was started inside a game folder, else the folder of the last Load
/// Units run while it is there, else the first of the games `found` gives (asked only then).
QString chosenGameFolder(const std::function<std::vector<extract::FoundGame>()>& found);

/// Where a file dialog starts, and the file name it offers.
struct DialogStart {
    QString folder;
    QString name;  ///< the name of the file last used with the dialog, or empty
};

/// Where a dialog of AI texts starts: the folder of the AI text last opened or saved, while
/// that folder is there. Else the chosen game's "ai" folder, where the game reads its AI texts;
/// when the game has none, its folder, and with `offerToMake` the player is first asked whether
/// to make the "ai" folder (once per game folder and run). Without a known game, the
/// application folder.
DialogStart aiTextStart(const core::AppFolder& appFolder, UiPrompts& prompts, bool offerToMake);

/// Remembers `file` as the AI text last opened or saved.
void rememberAiText(const QString& file);

/// Where Export AI Profile and Import AI Profile start: the folder of the profile last
/// exported or imported, with its name, while that folder is there; else the application folder.
DialogStart profileStart(const core::AppFolder& appFolder);

/// Remembers `file` as the profile last exported or imported.
void rememberProfile(const QString& file);

}  // namespace velmora::ui
