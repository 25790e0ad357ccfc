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
    ProfileFile unit;
    for (std::size_t i = 0; i < units.count(); ++i) {
        if (!isUnitDefinitionName(units.name(i))) continue;
        unit.setPath(units.filePath(i));
        unit.setSection(kUnitInfoSection);
        unit.setKey(kSideKey);
        const auto side = bareValue(unit.value());
        if (!side) continue;
        if (!decided.insert(fold(*side)).second) continue;
        bool blocked = isExcludedSide(*side);
        for (std::size_t s = 0; !blocked && s < sides.size(); ++s) blocked = containsNoCase(sides[s], *side);
        if (!blocked) sides.push_back(*side);
    }
    return sides;
}

std::vector<std::string> GenerateCategoryList(const FileList& units, std::string_view race) {
    std::vector<std::string> categories;
    std::unordered_set<std::string> seen;
    const std::string wanted = fold(race) + ";";
    ProfileFile unit;
    for (std::size_t i = 0; i < units.count(); ++i) {
        if (!isUnitDefinitionName(units.name(i))) continue;
        unit.setPath(units.filePath(i));
        unit.setSection(kUnitInfoSection);
        unit.setKey(kSideKey);
        if (fold(unit.value()) != wanted) continue;
        unit.setKey(kCategoryKey);
        const auto category = bareValue(unit.value());
        if (!category) continue;
        if (seen.insert(fold(*category)).second) categories.push_back(*category);
    }
    return categories;
}

std::vector<SelectedUnit> ChooseRace(const AppFolder& app, const FileList& units, std::string_view racename,
                                     std::string_view catName) {
    std::vector<SelectedUnit> selection;
    const std::string sideText = std::string(racename) + ";";
    const std::string categoryText = std::string(catName) + ";";
    ProfileFile unit;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const std::string& fileName = units.name(i);
        if (!isUnitDefinitionName(fileName)) continue;
        unit.setPath(units.filePath(i));
        // A unit file too large to be one reads as having no keys, which every side would take.
        if (unit.oversized()) continue;
        unit.setSection(kUnitInfoSection);
        unit.setKey(kNameKey);
        std::string title = bareValue(unit.value()).value_or(std::string());
        unit.setKey(kCategoryKey);
        const std::string category = unit.value();
        unit.setKey(kSideKey);
        const std::string side = unit.value();
        if (!containsNoCase(sideText, side)) continue;
        if (!catName.empty() && !containsNoCase(categoryText, category)) continue;
        SelectedUnit selected;
        selected.fileName = fileName;
        selected.title = std::move(title);
        selected.fbiPath = units.filePath(i);
        selected.picturePath = app.path(unitPicturePath(fileName));
        unit.setKey(kUnitNameKey);
        selected.unitKey = unit.value();
        unit.setKey(kDescriptionKey);
        selected.description = unit.value();
        selection.push_back(std::move(selected));
    }
    return selection;
}

}  // namespace velmora::core
