// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <filesystem>
#include <functional>
#include <string_view>

// Which folder is the application folder. A copy unpacked anywhere keeps its files beside the
// executable; an installed copy (whose executable lies in a folder the user cannot write, such as
// /usr/bin) keeps them in a per-user data folder instead.
namespace velmora::core {

/// The name of the per-user data folder below the user's data home. It is the application name
/// that the window program gives Qt, so that Qt's AppDataLocation and the command-line
/// companion's folder are one folder.
inline constexpr std::string_view kApplicationName = "TA Velmora 2.0";

/// A file of this name beside the executable keeps the application folder there, writable or not.
inline constexpr std::string_view kPortableMarker = "portable";

/// Tells whether the program can create files in a folder.
using FolderWritable = std::function<bool(const std::filesystem::path&)>;

/// True when a file can be created (and is removed again) in `folder`. False for a missing
/// folder, a path that is not a folder, or a folder the user may not write.
bool canCreateFilesIn(const std::filesystem::path& folder);

/// The per-user data folder of the command-line companion, as Qt's AppDataLocation finds it for
/// the window program: $XDG_DATA_HOME when it is set and not empty, otherwise $HOME/.local/share
/// ("/" standing in for an unset or empty $HOME), followed by kApplicationName. Never fails.
std::filesystem::path userDataFolder();

/// Chooses the application folder for an executable in `executableFolder`:
/// - the executable's folder when a file named "portable" (any capitals) lies there, or when
///   `writable` says files can be created in it;
/// - otherwise `userDataFolder`, created with its parents if missing; a "palette.dat" beside the
///   executable is copied into it when it holds none yet (a palette there is never replaced).
/// The result is an absolute path. Errors: Usage when the per-user folder is needed but
/// `userDataFolder` is empty; Io when it cannot be created, or when the palette cannot be
/// copied into it.
Result<std::filesystem::path> chooseApplicationFolder(const std::filesystem::path& executableFolder,
                                                      const std::filesystem::path& userDataFolder,
                                                      const FolderWritable& writable = canCreateFilesIn);

}  // namespace velmora::core
