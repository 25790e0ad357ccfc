// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/ShownUnits.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"

namespace velmora::profile {

namespace {

// The stored texts of a unit with a profile.
void readTexts(const core::ProfileFile& store, ShownUnit& shown) {
    // A unit whose key the store cannot hold keeps empty texts, and storedAt then returns those.
    if (!isStorableUnitKey(shown.unit.unitKey)) return;
    shown.storedWeight = readStoredValue(store, shown.unit.unitKey, kWeightKey);
    shown.storedLimit = readStoredValue(store, shown.unit.unitKey, kLimitKey);
}

}  // namespace

const std::string& ShownUnit::storedAt(std::string_view key, std::optional<Difficulty> difficulty) const {
    // Any key other than Limit, compared without regard to case, selects Weight; the difficulty
    // then picks its own text or falls back to the unit's (StoredValue::at).
    return (core::equalsNoCase(key, kLimitKey) ? storedLimit : storedWeight).at(difficulty);
}

std::optional<int> ShownUnit::sliderAt(std::string_view key, std::optional<Difficulty> difficulty) const {
    return core::parseWholeNumber(storedAt(key, difficulty));
}

bool ShownUnits::read(const core::AppFolder& app, std::span<const core::SelectedUnit> selection,
                      const Progress& progress, std::optional<Error>& storeError) {
    // Cleared first, so a read stopped by progress leaves nothing kept, not even the old
    // selection.
    units_.clear();
    std::vector<ShownUnit> read;
    read.reserve(selection.size());
    core::ProfileBatch batch;  // the zeros of every new unit: one write of the store
    for (const core::SelectedUnit& unit : selection) {
        if (progress && !progress(read.size())) return false;
        ProfileStep step = profileStep(app, unit);
        // Only the first failed write is reported; the later units are still read.
        if (step.writeError && !storeError) storeError = std::move(step.writeError);
        read.push_back({unit, step.weight, step.limit, step.buildMe, {}, {}});
    }
    // The texts are read after the commit, from one open of the store, so they include the zeros
    // just written.
    if (auto written = batch.commit(); !written && !storeError) storeError = written.error();
    const core::ProfileFile store(app.path(core::kProfileStore));
    for (ShownUnit& shown : read)
        readTexts(store, shown);
    units_ = std::move(read);
    return true;
}

void ShownUnits::rereadStored(const core::AppFolder& app) {
    const core::ProfileFile store(app.path(core::kProfileStore));
    for (ShownUnit& shown : units_) {
        if (!isStorableUnitKey(shown.unit.unitKey)) continue;
        // Values are parsed straight from the store here; unlike read, a missing value stays
        // nullopt rather than being written as 0.
        shown.weight = core::parseWholeNumber(store.value(shown.unit.unitKey, kWeightKey));
        shown.limit = core::parseWholeNumber(store.value(shown.unit.unitKey, kLimitKey));
        shown.buildMe = core::parseWholeNumber(store.value(shown.unit.unitKey, kBuildMeKey));
        readTexts(store, shown);
    }
}

Result<void> ShownUnits::set(const core::AppFolder& app, std::size_t i, std::string_view key, int value,
                             std::optional<Difficulty> difficulty) {
    ShownUnit& shown = units_[i];
    if (auto written = writeThrough(app, shown.unit.unitKey, key, value, difficulty); !written)
        return written;
    // Only a value for every difficulty changes the kept integer; a per-difficulty Weight or Limit
    // shows through the texts alone. A key that is neither Weight nor Limit gets this far only as
    // BuildMe, because writeThrough refuses every other key.
    if (core::equalsNoCase(key, kWeightKey)) {
        if (!difficulty) shown.weight = value;
    } else if (core::equalsNoCase(key, kLimitKey)) {
        if (!difficulty) shown.limit = value;
    } else {
        shown.buildMe = value;
    }
    readTexts(core::ProfileFile(app.path(core::kProfileStore)), shown);
    return {};
}

}  // namespace velmora::profile
