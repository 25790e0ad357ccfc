// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UnitDefinition.h"

#include "core/Text.h"

namespace velmora::core {

std::optional<std::string> bareValue(std::string_view wholeValue) {
    if (wholeValue.empty()) return std::nullopt;
    // The last character goes whatever it is: "ARM;" gives "ARM", and a value of one character
    // gives "".
    wholeValue.remove_suffix(1);
    return std::string(wholeValue);
}

bool isUnitDefinitionName(std::string_view fileName) { return endsWithNoCase(fileName, ".fbi"); }

std::string unitPicturePath(std::string_view unitFileName) {
    return std::string(kUnitPicturesFolder) + unitPictureName(unitFileName);
}

std::string unitPictureName(std::string_view unitFileName) {
    // A name shorter than three characters keeps nothing: "ab" gives "pcx". For "ABC.FBI" (size 7)
    // keep is 4, which gives "ABC." + "pcx".
    const std::size_t keep = unitFileName.size() >= 3 ? unitFileName.size() - 3 : 0;
    std::string name(unitFileName.substr(0, keep));
    name += "pcx";
    return name;
}

}  // namespace velmora::core
