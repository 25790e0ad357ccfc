// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Catalogue.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "platform/Paths.h"

#include <array>
#include <unordered_set>

namespace velmora::core {

namespace {

// Sides that belong to no player: monsters, neutral units, mission-only and animal units.
constexpr std::array<std::string_view, 4> kExcludedSideWords = {"Monster", "npc", "mission", "animal"};

// The four words may occur anywhere in the side and in any case, so "MONSTERS" or "ArmNpc" is
// excluded too.
bool isExcludedSide(std::string_view side) {
    for (std::string_view word : kExcludedSideWords) {
        if (containsNoCase(side, word)) return true;
    }
    return false;
}

}  // namespace

// Each file is visited once, in index order. A side first goes through the `decided` set by its
// folded spelling, then against the excluded words, then against every entry kept so far.
std::vector<std::string> scanSides(const UnitIndex& units) {
    std::vector<std::string> sides;
    // Small-letter sides whose fate is known. The list only grows, so a side once blocked stays
    // blocked, and one once listed blocks itself: each distinct value is tested against the
    // list once, the rest of the files cost one look-up.
    std::unordered_set<std::string> decided;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const IndexedUnit unit = units.unit(i);
        if (!isUnitDefinitionName(unit.fileName)) continue;
        const auto side = bareValue(unit.side);
        if (!side) continue;
        if (!decided.insert(fold(*side)).second) continue;
        bool blocked = isExcludedSide(*side);
        // Only an earlier, longer entry blocks a later one. With CORE listed first, COR is blocked
        // because "CORE" contains it. With COR listed first, CORE is not contained in "COR", so
        // both are kept.
        for (std::size_t s = 0; !blocked && s < sides.size(); ++s) blocked = containsNoCase(sides[s], *side);
        if (!blocked) sides.push_back(*side);
    }
    return sides;
}

std::vector<std::string> scanSides(const FileList& units) { return scanSides(UnitIndex::ofListing(units)); }

std::vector<std::string> categoriesOf(const UnitIndex& units, std::string_view side) {
    std::vector<std::string> categories;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const IndexedUnit unit = units.unit(i);
        if (!isUnitDefinitionName(unit.fileName)) continue;
        // The whole side text must be the side followed by ";".
        if (unit.side.empty() || unit.side.back() != ';' ||
            !equalsNoCase(unit.side.substr(0, unit.side.size() - 1), side)) {
            continue;
        }
        const auto category = bareValue(unit.category);
        if (!category) continue;
        // `seen` holds folded spellings, so a later "Tanks" after "TANKS" is dropped and the first
        // spelling stays in the list.
        if (seen.insert(fold(*category)).second) categories.push_back(*category);
    }
    return categories;
}

std::vector<std::string> categoriesOf(const FileList& units, std::string_view side) {
    return categoriesOf(UnitIndex::ofListing(units), side);
}

std::vector<SelectedUnit> selectUnits(const AppFolder& app, const UnitIndex& units, std::string_view side,
                                      std::string_view category, NameMatch match) {
    std::vector<SelectedUnit> selection;
    std::vector<std::string> pictures;
    const std::string sideText = std::string(side) + ";";
    const std::string categoryText = std::string(category) + ";";
    // Within asks whether `name` contains the unit's text. With `name` "ARM;", the unit texts
    // "arm;", "M;" and "" all pass. Whole asks for equality, so only "arm;" passes.
    const auto matches = [match](std::string_view name, std::string_view text) {
        return match == NameMatch::Whole ? equalsNoCase(text, name) : containsNoCase(name, text);
    };
    for (std::size_t i = 0; i < units.count(); ++i) {
        const IndexedUnit unit = units.unit(i);
        if (!isUnitDefinitionName(unit.fileName)) continue;
        // A unit file too large to be one reads as having no keys, which every side would take.
        if (unit.oversized) continue;
        if (!matches(sideText, unit.side)) continue;
        // An empty category skips this test, so every category of the side is selected.
        if (!category.empty() && !matches(categoryText, unit.category)) continue;
        SelectedUnit selected;
        selected.fileName = unit.fileName;
        selected.title = bareValue(unit.name).value_or(std::string());
        selected.side = bareValue(unit.side).value_or(std::string());
        selected.unitKey = unit.unitKey;
        selected.description = unit.description;
        // `pictures` grows in step with `selection`, so index i of one belongs to index i of the
        // other.
        pictures.push_back(unitPictureName(unit.fileName));
        selection.push_back(std::move(selected));
    }
    // One call respells every picture name from a single look at the pictures folder, rather than
    // one look per file.
    spellNamesNoCase(app.path(kUnitPicturesFolder), pictures);
    // Names are moved in only after the respelling, because spellNamesNoCase rewrites the strings
    // in `pictures`.
    for (std::size_t i = 0; i < selection.size(); ++i)
        selection[i].pictureName = std::move(pictures[i]);
    return selection;
}

std::vector<SelectedUnit> selectUnits(const AppFolder& app, const FileList& units, std::string_view side,
                                      std::string_view category, NameMatch match) {
    return selectUnits(app, UnitIndex::ofListing(units), side, category, match);
}

std::filesystem::path picturePath(const AppFolder& app, const SelectedUnit& unit) {
    return app.path(kUnitPicturesFolder) / platform::textPath(unit.pictureName);
}

// The vector is taken by value and filtered in place, keeping its order. An empty text returns it
// untouched.
std::vector<SelectedUnit> unitsMatching(std::vector<SelectedUnit> units, std::string_view text) {
    if (text.empty()) return units;
    std::erase_if(units, [&](const SelectedUnit& unit) {
        return !containsNoCase(unit.title, text) && !containsNoCase(unit.unitKey, text) &&
               !containsNoCase(unit.description, text);
    });
    return units;
}

}  // namespace velmora::core
