// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "core/UnitIndex.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The unit catalogue: the sides, the categories of a side and the units of a category, from
// the unit index (UnitIndex), which holds what each file of the units folder says. Nothing here
// reads a unit file or writes. Each function also takes a listing of the units folder: it then
// reads each listed file once.
namespace velmora::core {

/// The side list: for each listed .fbi file in listing order, the bare value of its "side"
/// key, unless an entry already in the list contains it (without regard to case, so CORE
/// blocks a later COR, and ARM blocks a later arm) or it contains one of "Monster", "npc",
/// "mission", "animal". Entries keep the spelling of the first file that had them. Files that
/// cannot be read, or have no side, add nothing; an empty listing gives an empty list.
std::vector<std::string> scanSides(const UnitIndex& units);
std::vector<std::string> scanSides(const FileList& units);

/// The category list of `side`: for each listed .fbi file whose whole "side" text equals
/// `side` followed by ";" without regard to case, the bare value of its "tedclass" key, each
/// category once (without regard to case, spelled as first met), in the order first met. A
/// "tedclass" of ";" alone gives the empty category; a missing one adds nothing. An empty
/// `side` lists the categories of units whose side text is ";" alone.
std::vector<std::string> categoriesOf(const UnitIndex& units, std::string_view side);
std::vector<std::string> categoriesOf(const FileList& units, std::string_view side);

/// One unit of a selection, in the order its cell is created.
struct SelectedUnit {
    std::string fileName;                 ///< the listed file's name
    std::string title;                    ///< bare "name"; "" when missing
    std::string side;                     ///< bare "side"; "" when missing
    std::string pictureName;              ///< file name less "fbi" + "pcx", spelled as in the pictures folder
    std::string unitKey;                  ///< "unitname" as read, ";" included; "" when missing
    std::string description;              ///< "description" as read, ";" included
};

/// How a unit's side and category texts are matched against the names asked for.
enum class NameMatch {
    /// The window's: the unit's whole text occurs, without regard to case, in the name followed
    /// by ";". For ordinary values that is equality; it also lets through a tail of the name ("M;"
    /// under ARM) and a missing key, which occurs in every text. The window's names come from
    /// its own lists.
    Within,
    /// For names a user types (velmora-cli): the unit's whole text is the name followed by ";",
    /// without regard to case, and nothing else: XARM finds no ARM unit.
    Whole,
};

/// The units of side `side` and category `category`, in listing order: every listed .fbi
/// file whose whole "side" text matches `side` and, unless `category` is empty, whose whole
/// "tedclass" text matches `category`, as `match` says. Files that cannot be read read as
/// having no keys; files too large to be unit files are skipped. The unit key and description
/// come with each unit, so a caller that fills cells need not open the files again. The
/// pictures are found in one look at the pictures folder's listing.
std::vector<SelectedUnit> selectUnits(const AppFolder& app, const UnitIndex& units, std::string_view side,
                                      std::string_view category, NameMatch match = NameMatch::Within);
std::vector<SelectedUnit> selectUnits(const AppFolder& app, const FileList& units, std::string_view side,
                                      std::string_view category, NameMatch match = NameMatch::Within);

/// Where the unit's picture is: the application folder + "\unitpics\" + its picture name.
std::filesystem::path picturePath(const AppFolder& app, const SelectedUnit& unit);

/// The units of `units` whose title, unit key or description holds `text`, without regard to
/// case, in their order; every unit for an empty text.
std::vector<SelectedUnit> unitsMatching(std::vector<SelectedUnit> units, std::string_view text);

}  // namespace velmora::core
