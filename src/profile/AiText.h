// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The AI text: a Weight line and a Limit line for every included unit, for use in the game.
namespace velmora::profile {

/// A generated AI text and what went wrong on the way.
struct AiText {
    std::string text;
    /// Set when the "0" written for units without BuildMe could not be stored; the text is
    /// complete all the same.
    std::optional<Error> storeError;
};

/// Builds the AI text from every file of the units folder, whatever its name, in listing
/// order: the created-by header, the weights header, one "Weight NAME W" line per included
/// unit, two empty lines, the limits header, an empty line and one "Limit NAME L" line per
/// included unit; every line ends with CR LF and the headers with a blank. NAME is the unit
/// key less its last character, W the stored Weight × 0.1 in the general number format with
/// `decimalSeparator`, L the stored Limit text as read. A unit is included when its BuildMe
/// reads as the number 1; "0" is stored for each unit that has no BuildMe (one write of the
/// store). A BuildMe that is not a number counts as not included; an included unit whose
/// Weight is missing or not a number gets weight 0. Files without a unit key the store can hold
/// (isStorableUnitKey) or that cannot be read are left out and nothing is stored for them.
AiText generateAiText(const core::AppFolder& app, char decimalSeparator = '.');

/// Saves an AI text as "Save" does: the text, then CR LF, byte for byte, replacing an existing
/// file through a temporary file. Usage error, nothing written, when `file` is one of the files
/// the program keeps in `app`'s folder (core::keptFileAt); Io error (the old file kept) when it
/// cannot be written.
Result<void> saveAiText(const core::AppFolder& app, const std::filesystem::path& file, std::string_view text);

}  // namespace velmora::profile
