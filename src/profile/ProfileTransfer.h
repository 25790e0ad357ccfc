// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <filesystem>
#include <string>
#include <string_view>

// AI profile files (.vel): copies of the unit profile store, written out and taken back in.
namespace velmora::profile {

inline constexpr std::string_view kImportQuestion =
    "This will overwrite your current settings, are you sure you wish to continue?";
inline constexpr std::string_view kImportQuestionTitle = "Are you sure?";
inline constexpr std::string_view kWrongVersionMessage = "Wrong version!";
inline constexpr std::string_view kWrongVersionTitle = "Wrong VEL version";

/// Copies the store byte for byte to `destination`, replacing an existing file through a
/// temporary file. NotFound when there is no store; Usage error, nothing written, when
/// `destination` is the store itself or any other file the program keeps in its application
/// folder, whatever its spelling (core::keptFileAt); Io error when the copy cannot be made (an
/// existing destination is then unchanged).
Result<void> exportProfile(const core::AppFolder& app, const std::filesystem::path& destination);

enum class ImportOutcome {
    Imported,      ///< the store now holds the chosen file
    WrongVersion,  ///< the file's Info/Version is not exactly "2.0": the store is unchanged
};

/// Makes the file at `source` the store, after the caller's question was answered Yes: copies
/// it to "\UnitInfo.tmp", checks its version there and renames the staging copy over the
/// store, so the old store stays whole until the new one takes its place. Every ProfileFile
/// user re-reads the store afterwards. The staging copy is removed when the version is wrong
/// or the rename fails. NotFound or Io error, store unchanged, when the file cannot be copied
/// or renamed. Not to be called while a ProfileBatch holds unwritten changes of the store.
Result<ImportOutcome> importProfile(const core::AppFolder& app, const std::filesystem::path& source);

/// Why importProfile finds the file at `source` of the wrong version, one line: that it is no
/// profile file at all (no Version in an [Info] section), or which version it is and which one
/// this program reads.
std::string wrongVersionReason(const std::filesystem::path& source);

}  // namespace velmora::profile
