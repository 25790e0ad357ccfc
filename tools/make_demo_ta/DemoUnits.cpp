// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_demo_ta/DemoUnits.h"

#include <array>

namespace velmora::demo {
namespace {

// Holds a fixed table of demo units and turns any one of them into the text of a unit definition.
// Each table entry pairs a unit's names with a Shape. figuresOf gives the base numbers for that
// Shape, and unitDefinitionFile scales most of them by shares taken from stableHash of the unit
// name, so each run writes the same text for the same unit. The Category line joins the unit's
// side with the words categoryWordsOf picks for its Shape. demoUnits hands out the table as a span
// over a static array, so the span stays valid for the life of the program.
constexpr Origin kMain = Origin::Main;
constexpr Origin kExpansion = Origin::Expansion;
constexpr Origin kThirdParty = Origin::ThirdParty;

// Being constexpr, this lets the table below be a constexpr array while most entries leave off the
// last two arguments. hasPicture then defaults to true and patchCategory to an empty view, so only
// entries such as ARMPIPIT (no picture) or ARMDRILL (patch category "BUILDING") spell them out.
constexpr DemoUnit unit(std::string_view unitName, std::string_view title, std::string_view side,
                        std::string_view category, std::string_view description, Origin origin, Shape shape,
                        bool hasPicture = true, std::string_view patchCategory = {}) {
    return DemoUnit{unitName, title, side, category, description, origin, shape, hasPicture, patchCategory};
}

// clang-format off
constexpr std::array kUnits{
    // ARM: the main archive.
    unit("ARMWREN", "Wren", "ARM", "KBOT", "Light Assault Kbot", kMain, Shape::Kbot),
    unit("ARMTERN", "Tern", "ARM", "KBOT", "Rocket Kbot", kMain, Shape::KbotMissile),
    unit("ARMQUILL", "Quill", "ARM", "KBOT", "Construction Kbot", kMain, Shape::KbotBuilder),
    unit("ARMBASALT", "Basalt", "ARM", "KBOT", "Heavy Plasma Kbot", kMain, Shape::KbotHeavy),
    unit("ARMTOLLER", "Toller", "ARM", "TANK", "Light Raider Tank", kMain, Shape::Tank),
    unit("ARMBRACKEN", "Bracken", "ARM", "TANK", "Medium Battle Tank", kMain, Shape::Tank),
    unit("ARMTRUNDLE", "Trundle", "ARM", "TANK", "Construction Vehicle", kMain, Shape::TankBuilder),
    unit("ARMCAIRN", "Cairn", "ARM", "TANK", "Mobile Artillery", kMain, Shape::TankArtillery),
    unit("ARMSWIFTLET", "Swiftlet", "ARM", "AIRCRAFT", "Interceptor", kMain, Shape::Fighter),
    unit("ARMGANNET", "Gannet", "ARM", "AIRCRAFT", "Bomber", kMain, Shape::Bomber),
    unit("ARMPIPIT", "Pipit", "ARM", "AIRCRAFT", "Scout Plane", kMain, Shape::Fighter, false),
    unit("ARMCORAL", "Coral", "ARM", "SHIP", "Patrol Boat", kMain, Shape::Boat),
    unit("ARMHALYARD", "Halyard", "ARM", "SHIP", "Construction Ship", kMain, Shape::Boat),
    unit("ARMNARWHAL", "Narwhal", "ARM", "SHIP", "Attack Submarine", kMain, Shape::Submarine),
    unit("ARMFOUNDRY", "Foundry", "ARM", "BUILDING", "Kbot Foundry", kMain, Shape::Factory),
    unit("ARMBULWARK", "Bulwark", "ARM", "BUILDING", "Light Laser Tower", kMain, Shape::Tower),
    unit("ARMSUNFIELD", "Sunfield", "ARM", "ENERGY", "Solar Collector", kMain, Shape::Solar),
    unit("ARMDRILL", "Drill", "ARM", "ENERGY", "Metal Extractor", kMain, Shape::Extractor, true, "BUILDING"),
    // ARM: the expansion.
    unit("ARMSPRIG", "Sprig", "ARM", "KBOT", "Fast Scout Kbot", kExpansion, Shape::Kbot),
    unit("ARMGRANITE", "Granite", "ARM", "TANK", "Heavy Assault Tank", kExpansion, Shape::TankHeavy),
    unit("ARMSKIFF", "Skiff", "ARM", "TANK", "Hover Raider", kExpansion, Shape::Hover, true, "HOVER"),
    unit("ARMOSPREY", "Osprey", "ARM", "AIRCRAFT", "Torpedo Bomber", kExpansion, Shape::Bomber),
    unit("ARMBASTION", "Bastion", "ARM", "BUILDING", "Heavy Defence Tower", kExpansion, Shape::Tower),
    unit("ARMBEACON", "Beacon", "ARM", "BUILDING", "Radar Tower", kExpansion, Shape::Radar),
    unit("ARMGALE", "Gale", "ARM", "ENERGY", "Wind Generator", kExpansion, Shape::Wind),
    // ARM: the third-party archive.
    unit("ARMSTILT", "Stilt", "ARM", "KBOT", "Long Legged Walker", kThirdParty, Shape::Kbot),
    unit("ARMZEPHYR", "Zephyr", "ARM", "AIRCRAFT", "Air Transport", kThirdParty, Shape::Transport),
    unit("ARMMONOLITH", "Monolith", "ARM", "SHIP", "Heavy Battleship", kThirdParty, Shape::Battleship),
    unit("ARMHEARTH", "Hearth", "ARM", "ENERGY", "Fusion Reactor", kThirdParty, Shape::Reactor),
    unit("ARMHANGAR", "Hangar", "ARM", "BUILDING", "Aircraft Plant", kThirdParty, Shape::Factory),

    // CORE: the main archive.
    unit("CORGRUNT", "Grunt", "CORE", "KBOT", "Infantry Kbot", kMain, Shape::Kbot),
    unit("CORBRUTE", "Brute", "CORE", "KBOT", "Heavy Assault Kbot", kMain, Shape::KbotHeavy),
    unit("CORFLINT", "Flint", "CORE", "KBOT", "Anti-Air Kbot", kMain, Shape::KbotMissile),
    unit("CORSPANNER", "Spanner", "CORE", "KBOT", "Construction Kbot", kMain, Shape::KbotBuilder),
    unit("CORGRIT", "Grit", "CORE", "TANK", "Light Tank", kMain, Shape::Tank),
    unit("CORANVIL", "Anvil", "CORE", "TANK", "Battle Tank", kMain, Shape::Tank),
    unit("CORMULE", "Mule", "CORE", "TANK", "Construction Vehicle", kMain, Shape::TankBuilder),
    unit("CORHOWLER", "Howler", "CORE", "TANK", "Rocket Artillery", kMain, Shape::TankArtillery),
    unit("CORGNAT", "Gnat", "CORE", "AIRCRAFT", "Fighter", kMain, Shape::Fighter),
    unit("CORVULTURE", "Vulture", "CORE", "AIRCRAFT", "Heavy Bomber", kMain, Shape::Bomber),
    unit("CORPIKE", "Pike", "CORE", "SHIP", "Gunboat", kMain, Shape::Boat),
    unit("CORBARGE", "Barge", "CORE", "SHIP", "Construction Ship", kMain, Shape::Boat),
    unit("CORMORAY", "Moray", "CORE", "SHIP", "Submarine", kMain, Shape::Submarine),
    unit("CORFORGE", "Forge", "CORE", "BUILDING", "Kbot Forge", kMain, Shape::Factory),
    unit("CORRAMPART", "Rampart", "CORE", "BUILDING", "Gun Tower", kMain, Shape::Tower),
    unit("CORWATCH", "Watchpost", "CORE", "BUILDING", "Radar Post", kMain, Shape::Radar),
    unit("CORCINDER", "Cinder", "CORE", "ENERGY", "Solar Array", kMain, Shape::Solar),
    unit("CORAUGER", "Auger", "CORE", "ENERGY", "Metal Extractor", kMain, Shape::Extractor, true, "BUILDING"),
    // CORE: the expansion.
    unit("CORSKIMMER", "Skimmer", "CORE", "TANK", "Hover Tank", kExpansion, Shape::Hover, true, "HOVER"),
    unit("CORTUSK", "Tusk", "CORE", "TANK", "Heavy Tank", kExpansion, Shape::TankHeavy),
    unit("CORGADFLY", "Gadfly", "CORE", "AIRCRAFT", "Scout Plane", kExpansion, Shape::Fighter),
    unit("CORIRONCLAD", "Ironclad", "CORE", "SHIP", "Battleship", kExpansion, Shape::Battleship),
    unit("CORFURNACE", "Furnace", "CORE", "ENERGY", "Fusion Reactor", kExpansion, Shape::Reactor),
    unit("CORBELLOWS", "Bellows", "CORE", "ENERGY", "Wind Generator", kExpansion, Shape::Wind, false),
    unit("CORROOST", "Roost", "CORE", "BUILDING", "Aircraft Plant", kExpansion, Shape::Factory),
    // CORE: the third-party archive.
    unit("CORMAUL", "Maul", "CORE", "KBOT", "Demolition Kbot", kThirdParty, Shape::KbotHeavy),
    unit("CORCONDOR", "Condor", "CORE", "AIRCRAFT", "Air Transport", kThirdParty, Shape::Transport),
    unit("CORBULKHEAD", "Bulkhead", "CORE", "BUILDING", "Heavy Gun Emplacement", kThirdParty, Shape::Tower),
    unit("CORSLAG", "Slag", "CORE", "TANK", "Flame Tank", kThirdParty, Shape::Tank, false),
    unit("CORHULK", "Hulk", "CORE", "SHIP", "Armoured Transport Ship", kThirdParty, Shape::Boat),
};
// clang-format on

// Rough figures of one kind of unit; each unit varies them by up to a fifth.
struct Figures {
    // The base build cost in metal, scaled per unit by varied with salt 1.
    int metal;
    int energy;
    int buildTime;
    int damage;
    // Speed in tenths, so 15 means 1.5. unitDefinitionFile varies it with salt 4 and then prints
    // it with one decimal place.
    int speedTenths;  // 0 for a building
    // Used unchanged for both FootprintX and FootprintZ, so every footprint is square.
    int footprint;
    // Written out unchanged, without being passed through varied.
    int sight;
};

// Gives the base figures for a shape as metal, energy, build time, damage, speed in tenths,
// footprint and sight, in that order. Buildings have speed 0, and Solar has energy cost 0, so
// varied keeps that energy cost at 0.
Figures figuresOf(Shape shape) {
    switch (shape) {
        case Shape::Kbot:
            return {60, 900, 1600, 420, 15, 2, 300};
        case Shape::KbotHeavy:
            return {180, 2600, 5200, 1900, 9, 2, 320};
        case Shape::KbotMissile:
            return {110, 1500, 2600, 600, 12, 2, 340};
        case Shape::KbotBuilder:
            return {120, 1400, 3400, 600, 11, 2, 280};
        case Shape::Tank:
            return {140, 1300, 2400, 1400, 17, 3, 320};
        case Shape::TankHeavy:
            return {380, 5200, 9000, 4600, 11, 3, 340};
        case Shape::TankArtillery:
            return {210, 2400, 4600, 900, 10, 3, 300};
        case Shape::TankBuilder:
            return {150, 1800, 4000, 1100, 13, 3, 260};
        case Shape::Hover:
            return {120, 1700, 3000, 900, 24, 3, 340};
        case Shape::Fighter:
            return {90, 3400, 6000, 300, 95, 2, 480};
        case Shape::Bomber:
            return {160, 6200, 9800, 900, 78, 3, 420};
        case Shape::Transport:
            return {130, 3800, 7400, 1100, 70, 3, 380};
        case Shape::Boat:
            return {190, 1700, 3200, 1500, 30, 3, 420};
        case Shape::Battleship:
            return {2300, 26000, 32000, 9800, 14, 6, 600};
        case Shape::Submarine:
            return {640, 7400, 11000, 1200, 26, 3, 380};
        case Shape::Factory:
            return {720, 1500, 7400, 3800, 0, 7, 260};
        case Shape::Tower:
            return {240, 3200, 5800, 2600, 0, 2, 480};
        case Shape::Radar:
            return {60, 600, 1200, 160, 0, 2, 720};
        case Shape::Solar:
            return {150, 0, 2600, 480, 0, 5, 240};
        case Shape::Wind:
            return {45, 170, 1600, 200, 0, 3, 240};
        case Shape::Reactor:
            return {4400, 22000, 104000, 4800, 0, 6, 260};
        case Shape::Extractor:
            return {50, 520, 1800, 290, 0, 3, 240};
    }
    // Only reached when shape holds a value outside the listed enumerators; it then gets middling
    // figures and a speed of 0.
    return {100, 1000, 2000, 500, 0, 2, 300};
}

// `value` scaled by 80 % to 120 %, the share picked by `salt`.
int varied(int value, std::uint32_t hash, unsigned salt) {
    // Each salt reads a different 5-bit-aligned slice of the hash: salt 0 starts at bit 0 and salt
    // 4 at bit 20. The slice modulo 41 gives 0 to 40, so the percentage runs from 80 to 120. For
    // example, a slice of 45 gives 45 % 41 = 4, so the percentage is 84.
    const auto percent = static_cast<int>(80 + ((hash >> (salt * 5)) % 41));
    // Integer division rounds down, so 60 at 84 % gives 5040 / 100 = 50. The largest product is
    // 104000 * 120, which fits easily in an int.
    return value * percent / 100;
}

// Appends one definition entry as a tab, key=value, then ";" and a CRLF line ending, matching the
// CRLF used for the braces around the block.
void line(std::string& file, std::string_view key, std::string_view value) {
    file += '\t';
    file += key;
    file += '=';
    file += value;
    file += ";\r\n";
}

// The words of the Category field that AI texts name for whole categories, after the side's.
std::string_view categoryWordsOf(Shape shape) {
    switch (shape) {
        case Shape::Kbot:
        case Shape::KbotHeavy:
        case Shape::KbotMissile:
            return "KBOT MOBILE WEAPON NOTAIR NOTSUB";
        case Shape::KbotBuilder:
            return "KBOT CONSTR MOBILE NOWEAPON NOTAIR NOTSUB";
        case Shape::Tank:
        case Shape::TankHeavy:
        case Shape::TankArtillery:
            return "TANK MOBILE WEAPON NOTAIR NOTSUB";
        case Shape::TankBuilder:
            return "TANK CONSTR MOBILE NOWEAPON NOTAIR NOTSUB";
        case Shape::Hover:
            return "HOVER MOBILE WEAPON NOTAIR NOTSUB";
        case Shape::Fighter:
        case Shape::Bomber:
            return "VTOL MOBILE WEAPON NOTLAND NOTSUB";
        case Shape::Transport:
            return "VTOL MOBILE NOWEAPON NOTLAND NOTSUB";
        case Shape::Boat:
        case Shape::Battleship:
            return "SHIP MOBILE WEAPON NOTAIR NOTSUB";
        case Shape::Submarine:
            return "UNDERWATER MOBILE WEAPON NOTAIR";
        case Shape::Factory:
            return "PLANT NOWEAPON NOTAIR NOTSUB";
        case Shape::Tower:
            return "WEAPON NOTAIR NOTSUB";
        case Shape::Radar:
            return "RADAR NOWEAPON NOTAIR NOTSUB";
        case Shape::Solar:
        case Shape::Wind:
        case Shape::Reactor:
            return "ENERGY NOWEAPON NOTAIR NOTSUB";
        case Shape::Extractor:
            return "METAL NOWEAPON NOTAIR NOTSUB";
    }
    // Only reached for a shape value outside the listed enumerators. The Category line would then
    // hold just the side followed by a space.
    return "";
}

}  // namespace

// The span views the static constexpr table, so it never dangles. Its order is the order in which
// the table lists the units.
std::span<const DemoUnit> demoUnits() { return kUnits; }

// This is 32-bit FNV-1a: each byte is XORed in and then multiplied by the FNV prime, with
// wrap-around modulo 2^32. An empty string returns the offset basis unchanged. The result depends
// only on the bytes, not on the platform's char signedness, so the figures are the same from run
// to run and machine to machine.
std::uint32_t stableHash(std::string_view text) {
    std::uint32_t hash = 2166136261U;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return hash;
}

// Builds the [UNITINFO] block for one unit. The hash of the unit name drives every varied figure,
// so the same name always gives the same numbers. Note that the category argument, not
// unit.category, is what goes into TEDClass.
std::string unitDefinitionFile(const DemoUnit& unit, std::string_view category) {
    const Figures figures = figuresOf(unit.shape);
    const std::uint32_t hash = stableHash(unit.unitName);
    // Salt 4 gives speed its own hash slice, separate from the cost and damage salts 0 to 3. So a
    // unit's speed does not move in step with its price.
    const int speed = varied(figures.speedTenths, hash, 4);

    std::string file = "[UNITINFO]\r\n{\r\n";
    line(file, "UnitName", unit.unitName);
    line(file, "Version", "1.0");
    line(file, "Side", unit.side);
    line(file, "Objectname", unit.unitName);
    line(file, "Name", unit.title);
    line(file, "Description", unit.description);
    line(file, "FootprintX", std::to_string(figures.footprint));
    line(file, "FootprintZ", std::to_string(figures.footprint));
    line(file, "BuildCostEnergy", std::to_string(varied(figures.energy, hash, 0)));
    line(file, "BuildCostMetal", std::to_string(varied(figures.metal, hash, 1)));
    line(file, "BuildTime", std::to_string(varied(figures.buildTime, hash, 2)));
    line(file, "MaxDamage", std::to_string(varied(figures.damage, hash, 3)));
    // Splits the tenths into whole and decimal parts. For example, Kbot speed 15 at 120 % becomes
    // 18, written as "1.8", and a building's 0 is written as "0.0".
    line(file, "MaxVelocity", std::to_string(speed / 10) + "." + std::to_string(speed % 10));
    line(file, "SightDistance", std::to_string(figures.sight));
    line(file, "TEDClass", category);
    // Prefixes the side, so an ARM Kbot gets "ARM KBOT MOBILE WEAPON NOTAIR NOTSUB".
    line(file, "Category", std::string(unit.side) + " " + std::string(categoryWordsOf(unit.shape)));
    file += "}\r\n";
    return file;
}

}  // namespace velmora::demo
