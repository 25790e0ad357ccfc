// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/CategoryOverrides.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_set>

namespace velmora::profile {
namespace {

// fubar.dat files written by hand may hold any count; counting past the records that such a
// file could hold would only read missing sections. A record takes more than one byte, so the
// file's size bounds the count; without a size (not written yet) this bound is taken.
constexpr double kCountBoundWithoutSize = 100000;

// The number of records that "items" announces: its value rounded down, 0 when it is not a
// number or below 0.
double recordCount(std::string_view items) {
    const auto number = core::parseNumber(items);
    if (!number || *number < 0) return 0;
    return std::floor(*number);
}

std::string recordSection(double k) { return std::string(kOverrideRecordPrefix) + core::formatGeneral(k); }

}  // namespace

bool isSafeUnitName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

Result<void> appendOverride(const core::AppFolder& app, std::string_view unitKey, std::string_view answer) {
    if (answer.empty()) return {};
    const auto unitName = core::bareValue(unitKey);
    if (!unitName)
        return fail(ErrorKind::Usage, "the unit has no UnitName, so it cannot be given a category");
    if (!isSafeUnitName(*unitName)) {
        return fail(ErrorKind::Unsafe, "this unit name cannot name a unit file", {}, *unitName);
    }
    if (answer.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return fail(ErrorKind::Usage, "a category is one line of text");
    }
    core::ProfileBatch batch;
    core::ProfileFile recat(app.path(core::kOverridesFile));
    const std::string items = recat.value(kOverridesSection, kOverrideCountKey);
    const double records = recordCount(items);
    // Held by the batch: its commit reports failures.
    if (items.empty()) {
        (void)recat.set(kOverridesSection, kOverrideCountKey, std::int16_t{1});
    } else {
        (void)recat.set(kOverridesSection, kOverrideCountKey, records + 1);
    }
    const std::string record = recordSection(records);
    (void)recat.set(record, kOverrideUnitKey, *unitName);
    (void)recat.set(record, kOverrideCategoryKey, core::upper(answer));
    return batch.commit();
}

Result<void> applyCategoryOverrides(const core::AppFolder& app) {
    const auto overridesPath = app.path(core::kOverridesFile);
    const core::ProfileFile iniclude(overridesPath);
    const std::string items = iniclude.value(kOverridesSection, kOverrideCountKey);
    if (items.empty()) return {};
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(overridesPath, ec);
    const double bound = ec ? kCountBoundWithoutSize : static_cast<double>(fileSize);
    const auto count = static_cast<std::size_t>(std::min(recordCount(items), bound));

    const core::UnitIndex& index = core::UnitIndex::of(app);
    std::unordered_set<std::string> changed;
    core::ProfileBatch batch;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string record = std::string(kOverrideRecordPrefix) + std::to_string(k);
        const std::string unitName = iniclude.value(record, kOverrideUnitKey);
        const std::string category = iniclude.value(record, kOverrideCategoryKey);
        if (!isSafeUnitName(unitName)) continue;
        const std::filesystem::path file = app.path(std::string(core::kUnitsFolder) + unitName + ".fbi");
        const std::string fileName = platform::pathText(file.filename());
        const std::string wanted = category + ";";
        // At most starts every file holds its category already: nothing to hold back or write.
        // The index tells that without opening the file, unless an earlier record changed it.
        const auto at = index.find(fileName);
        if (at && index.unit(*at).category == wanted && !changed.contains(fileName)) continue;
        core::ProfileFile unitFile(file);
        if (unitFile.value(core::kUnitInfoSection, core::kCategoryKey) == wanted) continue;
        // Held by the batch: its commit reports failures.
        (void)unitFile.set(core::kUnitInfoSection, core::kCategoryKey, wanted);
        changed.insert(fileName);
    }
    return batch.commit();
}

std::optional<std::size_t> categoryAfterRecategorise(std::size_t remembered, std::size_t categoryCount) {
    if (categoryCount == 0) return std::nullopt;
    return std::min(remembered, categoryCount - 1);
}

}  // namespace velmora::profile
