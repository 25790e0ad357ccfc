// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/UnitProfile.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"

#include <array>
#include <cstdint>
#include <utility>

namespace velmora::profile {
namespace {

void keepFirst(std::optional<Error>& first, const Result<void>& result) {
    if (!result && !first) first = result.error();
}

// A unit key as a message shows it: the characters that break a line or end a text written out.
std::string printableKey(std::string_view unitKey) {
    std::string shown;
    for (const char c : unitKey) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return shown;
}

// Steps 2 to 5 of the profile step: a unit with a key gets its three values, 0 written first
// for each one missing.
ProfileStep fillFromStore(const core::AppFolder& app, ProfileStep step) {
    if (!isStorableUnitKey(step.unitKey)) return step;
    core::ProfileBatch batch;  // up to three missing keys: one write of the store
    core::ProfileFile aidat(app.path(core::kProfileStore));
    const std::array<std::pair<std::string_view, std::optional<int>*>, 3> keys = {
        {{kWeightKey, &step.weight}, {kLimitKey, &step.limit}, {kBuildMeKey, &step.buildMe}}};
    for (const auto& [key, slot] : keys) {
        if (aidat.value(step.unitKey, key).empty()) {
            keepFirst(step.writeError, aidat.set(step.unitKey, key, std::int32_t{0}));
        }
        *slot = core::parseWholeNumber(aidat.value(step.unitKey, key));
    }
    keepFirst(step.writeError, batch.commit());
    return step;
}

}  // namespace

bool isStorableUnitKey(std::string_view unitKey) {
    // The store reads a section's name up to the first "]", within one line, without the
    // blanks around it; a NUL would end the name wherever the text is handed on as a C string.
    if (unitKey.empty() || unitKey.find_first_of(std::string_view("]\r\n\0", 4)) != std::string_view::npos) {
        return false;
    }
    return core::trimBlanks(unitKey).size() == unitKey.size();
}

ProfileStep profileStep(const core::AppFolder& app, const std::filesystem::path& fbiPath) {
    const core::ProfileFile uinfo(fbiPath);
    ProfileStep step;
    step.description = uinfo.value(core::kUnitInfoSection, core::kDescriptionKey);
    step.unitKey = uinfo.value(core::kUnitInfoSection, core::kUnitNameKey);
    return fillFromStore(app, std::move(step));
}

ProfileStep profileStep(const core::AppFolder& app, const core::SelectedUnit& unit) {
    ProfileStep step;
    step.unitKey = unit.unitKey;
    step.description = unit.description;
    return fillFromStore(app, std::move(step));
}

Result<void> writeThrough(const core::AppFolder& app, std::string_view unitKey, std::string_view key, int value) {
    if (unitKey.empty()) return fail(ErrorKind::Usage, "the unit has no UnitName, so it has no profile");
    if (!isStorableUnitKey(unitKey)) {
        return fail(ErrorKind::Format,
                    "the unit's UnitName holds a \"]\", a line break or a NUL, or begins or ends with a "
                    "blank; UnitInfo.dat cannot hold it, so the unit has no profile",
                    {}, printableKey(unitKey));
    }
    std::string_view storedKey;
    for (std::string_view known : {kWeightKey, kLimitKey, kBuildMeKey}) {
        if (core::equalsNoCase(key, known)) storedKey = known;
    }
    if (storedKey.empty()) {
        return fail(ErrorKind::Usage, "a unit profile holds only Weight, Limit and BuildMe", {}, std::string(key));
    }
    const bool isBox = storedKey == kBuildMeKey;
    if (value < 0 || (isBox && value > 1)) {
        return fail(ErrorKind::Usage,
                    isBox ? "BuildMe is 1 or 0" : "a weight or limit is a whole number, 0 or more", {},
                    std::string(storedKey));
    }
    core::ProfileFile aidat(app.path(core::kProfileStore));
    if (isBox) return aidat.set(unitKey, storedKey, static_cast<std::int16_t>(value));
    return aidat.set(unitKey, storedKey, static_cast<std::int32_t>(value));
}

Result<void> setAllUnitsIncluded(const core::AppFolder& app, bool included) {
    core::ProfileBatch batch;
    const core::UnitIndex& files = core::UnitIndex::refreshed(app);
    core::ProfileFile store(app.path(core::kProfileStore));
    std::optional<Error> first;
    for (std::size_t i = 0; i < files.count(); ++i) {
        const std::string unitKey(files.unit(i).unitKey);
        if (!isStorableUnitKey(unitKey)) continue;  // no unit key the store can hold, no profile
        keepFirst(first, store.set(unitKey, kBuildMeKey, static_cast<std::int16_t>(included ? 1 : 0)));
        keepFirst(first, store.set(unitKey, kWeightKey, "0"));
        keepFirst(first, store.set(unitKey, kLimitKey, "0"));
    }
    keepFirst(first, batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

std::vector<BoxChange> boxChanges(BoxCommand command, std::span<const CellBox> cells) {
    const bool press = command == BoxCommand::IncludeFace || command == BoxCommand::IncludeCurrent;
    const bool disabledToo = command == BoxCommand::ExcludeFace;
    const int wanted = press ? 1 : 0;
    std::vector<BoxChange> changes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].enabled && !disabledToo) continue;
        if (cells[i].value != wanted) changes.push_back(BoxChange{i, wanted});
    }
    return changes;
}

std::string formatInfoText(int weight, int limit, std::string_view unitKey, char decimalSeparator) {
    std::string text = "\r\nWeight: ";
    text += core::formatGeneral(static_cast<double>(weight) * 0.1, decimalSeparator);
    text += "\r\nLimit: ";
    text += std::to_string(limit);
    text += "\r\n";
    text += core::bareValue(unitKey).value_or(std::string());
    return text;
}

}  // namespace velmora::profile
