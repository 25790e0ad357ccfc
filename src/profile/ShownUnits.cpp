// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/ShownUnits.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"

namespace velmora::profile {

bool ShownUnits::read(const core::AppFolder& app, std::span<const core::SelectedUnit> selection,
                      const Progress& progress, std::optional<Error>& storeError) {
    units_.clear();
    std::vector<ShownUnit> read;
    read.reserve(selection.size());
    core::ProfileBatch batch;  // the zeros of every new unit: one write of the store
    for (const core::SelectedUnit& unit : selection) {
        if (progress && !progress(read.size())) return false;
        ProfileStep step = profileStep(app, unit);
        if (step.writeError && !storeError) storeError = std::move(step.writeError);
        read.push_back({unit, step.weight, step.limit, step.buildMe});
    }
    if (auto written = batch.commit(); !written && !storeError) storeError = written.error();
    units_ = std::move(read);
    return true;
}

void ShownUnits::rereadStored(const core::AppFolder& app) {
    const core::ProfileFile store(app.path(core::kProfileStore));
    for (ShownUnit& shown : units_) {
        if (!isStorableUnitKey(shown.unit.unitKey)) continue;
        shown.weight = core::parseWholeNumber(store.value(shown.unit.unitKey, kWeightKey));
        shown.limit = core::parseWholeNumber(store.value(shown.unit.unitKey, kLimitKey));
        shown.buildMe = core::parseWholeNumber(store.value(shown.unit.unitKey, kBuildMeKey));
    }
}

Result<void> ShownUnits::set(const core::AppFolder& app, std::size_t i, std::string_view key, int value) {
    ShownUnit& shown = units_[i];
    if (auto written = writeThrough(app, shown.unit.unitKey, key, value); !written) return written;
    if (core::equalsNoCase(key, kWeightKey)) {
        shown.weight = value;
    } else if (core::equalsNoCase(key, kLimitKey)) {
        shown.limit = value;
    } else {
        shown.buildMe = value;
    }
    return {};
}

}  // namespace velmora::profile
