// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiText.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/UnitProfile.h"

namespace velmora::profile {
namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kCreatedBy = "//Created By Velmora 2.0 ";
constexpr std::string_view kWeightsHeader = "//--->Weights for all units ";
constexpr std::string_view kLimitsHeader = "//--->Limits for all units ";

}  // namespace

AiText generateAiText(const core::AppFolder& app, char decimalSeparator) {
    AiText result;
    core::ProfileBatch batch;
    core::ProfileFile store(app.path(core::kProfileStore));
    const core::UnitIndex& files = core::UnitIndex::refreshed(app);
    // One pass over the files fills both lists, which hold the same units in the same order.
    std::string weights;
    std::string limits;
    for (std::size_t i = 0; i < files.count(); ++i) {
        const std::string unitKey(files.unit(i).unitKey);
        if (!isStorableUnitKey(unitKey)) continue;  // no profile, and nothing stored for it
        const auto name = core::bareValue(unitKey);
        if (store.value(unitKey, kBuildMeKey).empty()) {
            if (auto written = store.set(unitKey, kBuildMeKey, "0"); !written && !result.storeError) {
                result.storeError = written.error();
            }
        }
        if (core::parseNumber(store.value(unitKey, kBuildMeKey)) != 1.0) continue;
        const double weight = core::parseNumber(store.value(unitKey, kWeightKey)).value_or(0.0) * 0.1;
        weights += "Weight ";
        weights += *name;
        weights += ' ';
        weights += core::formatGeneral(weight, decimalSeparator);
        weights += kNewLine;
        limits += "Limit ";
        limits += *name;
        limits += ' ';
        limits += store.value(unitKey, kLimitKey);
        limits += kNewLine;
    }
    if (auto committed = batch.commit(); !committed && !result.storeError) result.storeError = committed.error();

    std::string& text = result.text;
    text.reserve(weights.size() + limits.size() + 128);
    text += kCreatedBy;
    text += kNewLine;
    text += kNewLine;
    text += kWeightsHeader;
    text += kNewLine;
    text += kNewLine;
    text += weights;
    text += kNewLine;
    text += kNewLine;
    text += kLimitsHeader;
    text += kNewLine;
    text += kNewLine;
    text += limits;
    return result;
}

Result<void> saveAiText(const core::AppFolder& app, const std::filesystem::path& file,
                        std::string_view text) {
    if (auto refused = core::refuseKeptFile(app, file, "the AI text"); !refused) return refused;
    std::string bytes(text);
    bytes += kNewLine;
    return core::writeFileAtomically(file, bytes);
}

}  // namespace velmora::profile
