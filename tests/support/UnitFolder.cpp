// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UnitFolder.h"

namespace velmora::test {
namespace fs = std::filesystem;

// Each pair becomes a tab, the key, "=", the value and CR LF, placed between the "{" and "}"
// lines. Pairs go out in order with no check, so a repeated key is written twice, and an empty
// list gives only the header and the braces.
std::string unitFileText(const UnitFields& fields) {
    std::string text = "[UNITINFO]\r\n\t{\r\n";
    for (const auto& [key, value] : fields) text += "\t" + key + "=" + value + "\r\n";
    text += "\t}\r\n";
    return text;
}

UnitFields unitFields(std::string_view unitName, std::string_view side, std::string_view category,
                      std::string_view title) {
    const std::string name(unitName);
    // An empty title falls back to the unit name, so "TANK1" gets Name "TANK1 unit;".
    const std::string shown = title.empty() ? name + " unit" : std::string(title);
    return {{"UnitName", name + ";"},
            {"Version", "1;"},
            {"Side", std::string(side) + ";"},
            {"Objectname", name + ";"},
            {"Name", shown + ";"},
            {"Description", name + " description;"},
            {"BuildCostEnergy", "4288;"},
            {"MaxDamage", "196;"},
            {"TEDClass", std::string(category) + ";"},
            {"Copyright", "Copyright 1997 Humongous Entertainment. All rights reserved.;"}};
}

// units/ exists from the start, so listing() reads an empty folder rather than none.
UnitFolder::UnitFolder() { fs::create_directories(unitsPath()); }

fs::path UnitFolder::addUnit(std::string_view fileName, const UnitFields& fields) const {
    return temp_.write(fs::path("units") / std::string(fileName), unitFileText(fields));
}

fs::path UnitFolder::addUnit(std::string_view unitName, std::string_view side, std::string_view category,
                             std::string_view title) const {
    // The file name is the unit name with ".fbi", so "TANK1" writes units/TANK1.fbi.
    return addUnit(std::string(unitName) + ".fbi", unitFields(unitName, side, category, title));
}

}  // namespace velmora::test
