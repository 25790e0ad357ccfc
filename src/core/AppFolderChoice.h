// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <filesystem>
#include <functional>
#include <string_view>

// Which folder is the application folder. A copy unpacked anywhere (a build tree, the Windows zip)
// keeps its files beside the executable while it can write there; an installed copy (the
// package, or cmake --install) keeps them in the per-user data folder of whoever runs it, even
// when it could write beside itself (root and /usr/bin).
namespace velmora::core {

/// The name of the per-user data folder below the user's data home. It is the application name
/// that the window program gives Qt, so that Qt's AppDataLocation and the command-line
/// companion's folder are one folder.
inline constexpr std::string_view kApplicationName = "TA Velmora 2.0";

/// A file of this name beside the executable keeps the application folder there, writable or not.
inline constexpr std::string_view kPortableMarker = "portable";

/// The file that an installation puts beside the programs' data, as a path relative to the
/// executable's folder ("../share/velmora/installed"): where it lies, the program is installed.
/// It follows the install folders CMake uses (src/core/CMakeLists.txt installs the file).
std::string_view installedMarker();

/// What the program is about to do in its application folder.
enum class FolderUse {
    Write,  ///< store files there: a per-user data folder is created when it is the one chosen
    Read,   ///< only read (or work on files named elsewhere): nothing is created
};

/// Tells whether the program can create files in a folder.
using FolderWritable = std::function<bool(const std::filesystem::path&)>;

/// True when a file can be created (and is removed again) in `folder`. False for a missing
/// folder, a path that is not a folder, or a folder the user may not write.
bool canCreateFilesIn(const std::filesystem::path& folder);

/// The per-user data folder of the command-line companion, as Qt's AppDataLocation finds it for
/// the window program: $XDG_DATA_HOME when it is set and not empty, otherwise $HOME/.local/share
/// ("/" standing in for an unset or empty $HOME), followed by kApplicationName. Never fails.
std::filesystem::path userDataFolder();

/// True when the executable in `executableFolder` was installed: installedMarker() names a file.
bool isInstalled(const std::filesystem::path& executableFolder);

/// Chooses the application folder for an executable in `executableFolder`:
/// - the executable's folder when a file named "portable" (any capitals) lies there;
/// - `userDataFolder` when the executable is installed (isInstalled);
/// - the executable's folder when `writable` says files can be created in it;
/// - otherwise `userDataFolder`.
/// For FolderUse::Write a chosen `userDataFolder` is created with its parents if missing, and a
/// "palette.dat" beside the executable is copied into it when it holds none yet (a palette
/// there is never replaced); FolderUse::Read creates and copies nothing, so the folder returned
/// may not exist. The result is an absolute path. Errors: Usage when the per-user folder is
/// needed but `userDataFolder` is empty; Io when it cannot be created, or when the palette
/// cannot be copied into it.
Result<std::filesystem::path> chooseApplicationFolder(const std::filesystem::path& executableFolder,
                                                      const std::filesystem::path& userDataFolder,
                                                      const FolderWritable& writable = canCreateFilesIn,
                                                      FolderUse use = FolderUse::Write);

}  // namespace velmora::core
