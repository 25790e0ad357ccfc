// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchUtil.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A synthetic unit cache the size of the largest community collections: unit files of about
// 2 KB laid out like the game's own, several sides and categories, a unit profile store that
// knows half of the units and a fubar.dat with one override per hundred units.
namespace velmora::bench {

// Each unit's side is `i % 4`, so consecutive units cycle through all four sides.
inline constexpr std::array<const char*, 4> kSides = {"ARM", "CORE", "GOK", "Monsters"};
// Each unit's category is `(i / 4) % 9`, so every run of four units shares one category across the
// four sides; unit 13, for example, is CORE (13 % 4 = 1) and SHIP (13 / 4 = 3).
inline constexpr std::array<const char*, 9> kCategories = {"KBOT",   "TANK",  "VTOL",  "SHIP", "SPECIAL",
                                                           "METAL",  "ENERGY", "CNSTR", "PLANT"};

struct Collection {
    std::filesystem::path root;
    std::vector<std::filesystem::path> unitFiles;  // in no particular order
    std::filesystem::path store;
    std::filesystem::path overrides;
};

// Gives the unit's name in upper case, while its file name on disk may start with a lower-case
// "u".
inline std::string unitName(int i) {
    std::string name = "U";
    name += std::to_string(i);
    return name;
}

// Builds the unit text with CRLF line ends and tab-indented `key=value;` lines inside one UNITINFO
// block, about 2 KB per unit.
inline std::string unitFile(int i) {
    const std::string name = unitName(i);
    const std::string side = kSides[static_cast<std::size_t>(i) % kSides.size()];
    const std::string category = kCategories[static_cast<std::size_t>(i / 4) % kCategories.size()];
    const std::string n = std::to_string(i);
    std::string text = "[UNITINFO]\r\n\t{\r\n";
    auto line = [&text](const std::string& key, const std::string& value) {
        text += "\t" + key + "=" + value + ";\r\n";
    };
    line("UnitName", name);
    line("Version", "1");
    line("Side", side);
    line("Objectname", name);
    line("Designation", "XD-" + n);
    line("Name", "Unit number " + n);
    line("Description", "Generated " + category + " unit " + n);
    line("FootprintX", "2");
    line("FootprintZ", "2");
    // The value is followed by a `;//` tail holding more figures, so a reader meets text after the
    // terminating semicolon; unit 12345 costs 1000 + 3345 = 4345 energy.
    line("BuildCostEnergy", std::to_string(1000 + i % 9000) + ";//3234//4204");
    line("BuildCostMetal", std::to_string(50 + i % 900) + ";//99//110//143");
    line("MaxDamage", std::to_string(100 + i % 5000));
    line("MaxWaterDepth", "0");
    line("MaxSlope", "10");
    line("EnergyUse", "0.7");
    line("BuildTime", std::to_string(2000 + i % 20000));
    line("WorkerTime", "0");
    line("BMcode", "1");
    line("ThreeD", "1");
    line("ZBuffer", "1");
    line("NoAutoFire", "0");
    line("SightDistance", "500;//350//900//600");
    line("RadarDistance", "0");
    line("SoundCategory", side + "_" + category);
    line("EnergyStorage", "0");
    line("MetalStorage", "0");
    line("ExplodeAs", "SMALL_UNITEX");
    line("SelfDestructAs", "SMALL_UNIT");
    line("Category", side + " " + category + " NOTSUB NOTSHIP LOWVTOL");
    line("TEDClass", category);
    line("Copyright", "Copyright 1997 Humongous Entertainment. All rights reserved.");
    line("GermanName", "Einheit " + n);
    // The escapes are lone bytes above 127 followed by ASCII, so this line and the French name are
    // not valid UTF-8.
    line("GermanDescription", "J\xE4ger");
    line("UnitNumber", n);
    line("FrenchName", "Unit\xE9 " + n);
    line("Frenchdescription", "Chasseur");
    line("firestandorders", "1");
    line("StandingFireOrder", "2");
    line("mobilestandorders", "1");
    line("StandingMoveOrder", "1");
    line("canmove", "1");
    line("canpatrol", "1");
    line("canstop", "1");
    line("canguard", "1");
    line("MaxVelocity", "9.7");
    line("BrakeRate", "0.25");
    line("Acceleration", "0.12");
    line("TurnRate", "807");
    line("SteeringMode", "1");
    line("ShootMe", "1");
    line("Weapon1", "ARMVTOL_MISSILE_A2A");
    line("BadTargetCategory1", "NOTAIR");
    line("OnlyTargetCategory1", "VTOL");
    line("DefaultMissionType", "VTOL_standby");
    line("maneuverleashlength", "1280");
    line("Corpse", "heap");
    line("WPri_BadTargetCategory", "NOTAIR");
    text += "\t}\r\n";
    return text;
}

/// Writes `count` unit files (file names in mixed case), their pictures, the store and the
/// overrides below `root`.
inline Collection generateCollection(const std::filesystem::path& root, int count) {
    namespace fs = std::filesystem;
    Collection collection;
    collection.root = root;
    // Both folders must exist first, because writeRaw does not create parent folders and throws
    // when the write fails.
    fs::create_directories(root / "units");
    fs::create_directories(root / "unitpics");
    std::string store = "[Info]\r\nVersion=2.0\r\n";
    std::string overrides;
    int overrideCount = 0;
    for (int i = 0; i < count; ++i) {
        // Case alternates on two cycles: unit 0 is "U0.FBI", unit 1 "u1.fbi", unit 2 "U2.fbi" and
        // unit 3 "u3.FBI".
        std::string fileName = i % 2 == 0 ? "U" : "u";
        fileName += std::to_string(i);
        fileName += i % 3 == 0 ? ".FBI" : ".fbi";
        collection.unitFiles.push_back(root / "units" / fileName);
        writeRaw(collection.unitFiles.back(), unitFile(i));
        // Drops the three-letter extension but keeps the stem's case, so "u3.FBI" gets the picture
        // "u3.pcx".
        writeRaw(root / "unitpics" / (fileName.substr(0, fileName.size() - 3) + "pcx"), "P");
        // Only even units get a store section, headed by the name plus a semicolon; unit 6 gets
        // "[U6;]" with Weight=6, Limit=6 and BuildMe=0, since 6 % 4 is 2.
        if (i % 2 == 0) {
            store += '[';
            store += unitName(i) + ";]\r\nWeight=" + std::to_string(i % 101) + "\r\nLimit=" +
                     std::to_string(i % 51) + "\r\nBuildMe=" + std::to_string(i % 4 == 0 ? 1 : 0) + "\r\n";
        }
        // Units 7, 107, 207 and so on get an override, numbered Item0, Item1 and up; 10,000 units
        // give 100 items.
        if (i % 100 == 7) {
            overrides += "[Item";
            overrides += std::to_string(overrideCount++);
            overrides += "]\r\nUnitName=" + unitName(i) + "\r\nUnitCategory=HOVERCRAFT\r\n";
        }
    }
    collection.store = root / "UnitInfo.dat";
    writeRaw(collection.store, store);
    collection.overrides = root / "fubar.dat";
    // The header carries the item count, which is known only after the loop, so the items are
    // gathered apart and appended after it.
    std::string fubar = "[FubarUnits]\r\nitems=";
    fubar += std::to_string(overrideCount);
    fubar += "\r\n";
    writeRaw(collection.overrides, fubar + overrides);
    return collection;
}

}  // namespace velmora::bench
