// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/FileList.h"

#include <string>
#include <vector>

namespace velmora::profile {

/// What the program's start leaves for the main window.
struct StartupState {
    /// The units folder holds at least one file (of any name): the side list, the category
    /// list and "Save AI" are usable.
    bool usable = false;
    /// The side list, in the order first met (see core::scanSides).
    std::vector<std::string> sides;
    /// What failed on the way (store or overrides not writable, units folder not creatable).
    /// The start goes on after each; the program shows none of them.
    std::vector<Error> problems;
};

/// The program's start: removes the temporary files that ended processes left in the
/// application folder, the units folder and the pictures folder, writes the version stamp
/// ("Info"/"Version" = "2.0") into the store, creates the units folder if it is missing,
/// refreshes the unit index (core::UnitIndex::refreshed) and points `units` at the folder with
/// the index's listing, applies the category overrides when the folder holds any file, and scans
/// the sides from the index. Every step runs even when an earlier one failed.
StartupState startUp(const core::AppFolder& app, core::FileList& units);

}  // namespace velmora::profile
