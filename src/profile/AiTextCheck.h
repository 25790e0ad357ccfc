// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"

#include <string>
#include <vector>

// What a player should know about the AI text beyond the text itself: unit keys that more than
// one unit file carries (each gives its own Weight and Limit lines) and included units that have
// no picture (their cells cannot be edited). Read only: nothing is stored.
namespace velmora::profile {

/// A unit key carried by more than one unit file, and those files in listing order.
struct SharedUnitKey {
    std::string unitKey;  ///< as the first of the files spells it, ";" included
    std::vector<std::string> files;
};

/// An included unit whose unit file has no picture in unitpics.
struct UnitWithoutPicture {
    std::string unitKey;
    std::string file;
};

struct AiTextNotes {
    std::vector<SharedUnitKey> sharedKeys;           ///< in the order of their first file
    std::vector<UnitWithoutPicture> withoutPicture;  ///< in listing order
};

/// Looks at every file of the units folder as generateAiText does (listAiTextUnitFiles): keys are compared
/// without regard to case, as the store matches its sections; a unit counts as included when its stored
/// BuildMe reads as 1, and as without a picture when
/// "\unitpics\" + its file name less "fbi" + "pcx" is no file.
AiTextNotes checkAiText(const core::AppFolder& app);

/// The notes as lines, shared keys first: "CORCV is the unit key of 2 unit files: CORCV.FBI,
/// CORCV2.FBI" and "ARMXYZ (ARMXYZ.FBI) is included but has no picture". Empty when all is well.
std::vector<std::string> aiTextNoteLines(const AiTextNotes& notes);

}  // namespace velmora::profile
