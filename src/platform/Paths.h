// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Paths as the program's 8-bit text. On POSIX systems a path is bytes, and its text is those
// bytes. On Windows a path is UTF-16: its text is UTF-8, and text that is not valid UTF-8 (a
// name read from an archive, windows-1252 bytes) is taken as windows-1252, so every name of an
// archive reaches the file system as the game would write it.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::platform {

#ifdef _WIN32
std::string pathText(const std::filesystem::path& path);
#else
inline const std::string& pathText(const std::filesystem::path& path) { return path.native(); }
#endif

/// True where the file system finds a name whatever its capitals (Windows): "units" opens
/// "Units", so the spelling on disk must be read from the folder's listing.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

/// The separator the system writes between the names of a path; whether this is Windows.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
inline constexpr bool kWindows = true;
#else
inline constexpr char kSeparator = '/';
inline constexpr bool kWindows = false;
#endif

/// The path that `text` names.
std::filesystem::path textPath(std::string_view text);

/// `text` as pathText would give back the path textPath makes of it: unchanged on POSIX
/// systems; on Windows windows-1252 text becomes UTF-8.
std::string systemText(std::string_view text);

/// Where per-user program data goes, as Qt's QStandardPaths has it for AppDataLocation without
/// the program's own name: $XDG_DATA_HOME, or $HOME/.local/share, on POSIX systems; %APPDATA%
/// (the roaming application data) on Windows.
std::filesystem::path userDataBase();

/// The running program's file (/proc/self/exe, GetModuleFileNameW); `argv0` made absolute when
/// the system does not say.
std::filesystem::path executablePath(const char* argv0);

}  // namespace velmora::platform
