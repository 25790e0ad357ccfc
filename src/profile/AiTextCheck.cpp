// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiTextCheck.h"

#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "profile/AiText.h"
#include "profile/UnitProfile.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace velmora::profile {
namespace {

// The unit name as the AI text writes it: the key without its ";".
std::string shownKey(const std::string& unitKey) { return core::bareValue(unitKey).value_or(unitKey); }

}  // namespace

// Groups unit files by folded key, in first-seen order, keeping each group's first spelling. For
// included units only, it records those whose picture path is no regular file. Groups of a single
// file are dropped at the end.
AiTextNotes checkAiText(const core::AppFolder& app) {
    AiTextNotes notes;
    const core::ProfileFile store(app.path(core::kProfileStore));
    std::unordered_map<std::string, std::size_t> byFoldedKey;  // -> index in sharedKeys
    for (const AiTextUnitFile& unitFile : listAiTextUnitFiles(app)) {
        const std::string& unitKey = unitFile.unitKey;
        const std::string& file = unitFile.fileName;
        // Only the first key of each folded spelling inserts an entry, with the next index into
        // sharedKeys; later files join that entry.
        auto [found, fresh] = byFoldedKey.try_emplace(core::fold(unitKey), notes.sharedKeys.size());
        if (fresh) notes.sharedKeys.push_back({unitKey, {}});
        notes.sharedKeys[found->second].files.push_back(file);
        // Units that are not included still count towards shared keys; they only skip the picture
        // check.
        if (core::parseNumber(store.value(unitKey, kBuildMeKey)) != 1.0) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(app.path(core::unitPicturePath(file)), ec)) {
            notes.withoutPicture.push_back({unitKey, file});
        }
    }
    std::erase_if(notes.sharedKeys, [](const SharedUnitKey& key) { return key.files.size() < 2; });
    return notes;
}

// Shared-key lines come first, then the picture lines, for example "Tank is the unit key of 2 unit
// files: a.txt, b.txt".
std::vector<std::string> aiTextNoteLines(const AiTextNotes& notes) {
    std::vector<std::string> lines;
    for (const SharedUnitKey& key : notes.sharedKeys) {
        std::string line = shownKey(key.unitKey) + " is the unit key of " + std::to_string(key.files.size()) +
                           " unit files: ";
        for (std::size_t i = 0; i < key.files.size(); ++i) {
            if (i > 0) line += ", ";
            line += key.files[i];
        }
        lines.push_back(std::move(line));
    }
    for (const UnitWithoutPicture& unit : notes.withoutPicture) {
        lines.push_back(shownKey(unit.unitKey) + " (" + unit.file + ") is included but has no picture");
    }
    return lines;
}

}  // namespace velmora::profile
