// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The made-up units of the demo game folder: two sides, several categories, spread over the
// main archive, the expansion, a third-party archive and the patch. Nothing here comes from the
// game; every name, number and description is invented.
namespace velmora::demo {

/// The archive that first brings a unit.
enum class Origin { Main, Expansion, ThirdParty };

/// The silhouette of a unit's picture.
enum class Shape {
    Kbot,
    KbotHeavy,
    KbotMissile,
    KbotBuilder,
    Tank,
    TankHeavy,
    TankArtillery,
    TankBuilder,
    Hover,
    Fighter,
    Bomber,
    Transport,
    Boat,
    Battleship,
    Submarine,
    Factory,
    Tower,
    Radar,
    Solar,
    Wind,
    Reactor,
    Extractor,
};

struct DemoUnit {
    std::string_view unitName;     ///< UnitName, also the file name: units\UNITNAME.fbi
    std::string_view title;        ///< Name
    std::string_view side;         ///< "ARM" or "CORE"
    std::string_view category;     ///< TEDClass as the unit's first archive has it
    std::string_view description;  ///< Description
    Origin origin = Origin::Main;
    Shape shape = Shape::Kbot;
    bool hasPicture = true;          ///< false: no unitpics\ entry at all
    std::string_view patchCategory;  ///< TEDClass of the patch's later version; "" when the patch leaves it

    /// The category that holds after every archive, the patch last, was read.
    [[nodiscard]] std::string_view finalCategory() const {
        return patchCategory.empty() ? category : patchCategory;
    }
};

/// Every demo unit, ARM first, each side in the order of its archives.
std::span<const DemoUnit> demoUnits();

/// A number that stands for `text` and never changes between runs (32-bit FNV-1a).
std::uint32_t stableHash(std::string_view text);

/// The unit definition file of `unit` with `category` as its TEDClass: "[UNITINFO]", "{", one
/// tab-indented "Key=value;" line per field, "}", every line ending in CR LF.
std::string unitDefinitionFile(const DemoUnit& unit, std::string_view category);

}  // namespace velmora::demo
