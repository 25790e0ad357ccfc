// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Catalogue.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"

#include <array>
#include <unordered_set>

namespace velmora::core {

namespace {

// Sides that belong to no player: monsters, neutral units, mission-only and animal units.
constexpr std::array<std::string_view, 4> kExcludedSideWords = {"Monster", "npc", "mission", "animal"};

bool isExcludedSide(std::string_view side) {
    for (std::string_view word : kExcludedSideWords) {
        if (containsNoCase(side, word)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> scanSides(const FileList& units) {
    std::vector<std::string> sides;
    // Small-letter sides whose fate is known. The list only grows, so a side once blocked stays
    // blocked, and one once listed blocks itself: each distinct value is tested against the
    // list once, the rest of the files cost one look-up.
    std::unordered_set<std::string> decided;
    for (std::size_t i = 0; i < units.count(); ++i) {
        if (!isUnitDefinitionName(units.name(i))) continue;
        const auto side = bareValue(ProfileFile(units.filePath(i)).value(kUnitInfoSection, kSideKey));
        if (!side) continue;
        if (!decided.insert(fold(*side)).second) continue;
        bool blocked = isExcludedSide(*side);
        for (std::size_t s = 0; !blocked && s < sides.size(); ++s) blocked = containsNoCase(sides[s], *side);
        if (!blocked) sides.push_back(*side);
    }
    return sides;
}

std::vector<std::string> categoriesOf(const FileList& units, std::string_view side) {
    std::vector<std::string> categories;
    std::unordered_set<std::string> seen;
    const std::string wanted = fold(side) + ";";
    for (std::size_t i = 0; i < units.count(); ++i) {
        if (!isUnitDefinitionName(units.name(i))) continue;
        const ProfileFile unit(units.filePath(i));
        if (fold(unit.value(kUnitInfoSection, kSideKey)) != wanted) continue;
        const auto category = bareValue(unit.value(kUnitInfoSection, kCategoryKey));
        if (!category) continue;
        if (seen.insert(fold(*category)).second) categories.push_back(*category);
    }
    return categories;
}

std::vector<SelectedUnit> selectUnits(const AppFolder& app, const FileList& units, std::string_view side,
                                     std::string_view category) {
    std::vector<SelectedUnit> selection;
    const std::string sideText = std::string(side) + ";";
    const std::string categoryText = std::string(category) + ";";
    for (std::size_t i = 0; i < units.count(); ++i) {
        const std::string& fileName = units.name(i);
        if (!isUnitDefinitionName(fileName)) continue;
        const ProfileFile unit(units.filePath(i));
        // A unit file too large to be one reads as having no keys, which every side would take.
        if (unit.oversized()) continue;
        std::string title = bareValue(unit.value(kUnitInfoSection, kNameKey)).value_or(std::string());
        const std::string unitCategory = unit.value(kUnitInfoSection, kCategoryKey);
        const std::string unitSide = unit.value(kUnitInfoSection, kSideKey);
        if (!containsNoCase(sideText, unitSide)) continue;
        if (!category.empty() && !containsNoCase(categoryText, unitCategory)) continue;
        SelectedUnit selected;
        selected.fileName = fileName;
        selected.title = std::move(title);
        selected.fbiPath = units.filePath(i);
        selected.picturePath = app.path(unitPicturePath(fileName));
        selected.unitKey = unit.value(kUnitInfoSection, kUnitNameKey);
        selected.description = unit.value(kUnitInfoSection, kDescriptionKey);
        selection.push_back(std::move(selected));
    }
    return selection;
}

std::vector<SelectedUnit> unitsMatching(std::vector<SelectedUnit> units, std::string_view text) {
    if (text.empty()) return units;
    const std::string wanted = fold(text);
    std::erase_if(units, [&](const SelectedUnit& unit) {
        return fold(unit.title).find(wanted) == std::string::npos &&
               fold(unit.unitKey).find(wanted) == std::string::npos &&
               fold(unit.description).find(wanted) == std::string::npos;
    });
    return units;
}

}  // namespace velmora::core
