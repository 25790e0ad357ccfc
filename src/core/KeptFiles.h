// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files the program keeps in its application folder. Nothing the user saves (the AI text,
// an exported profile, an unpacked archive) may take the place of one of them.
namespace velmora::core {

enum class KeptFile {
    ProfileStore,    ///< UnitInfo.dat
    ProfileStaging,  ///< UnitInfo.tmp, the copy an import checks before it becomes the store
    Overrides,       ///< fubar.dat
    Palette,         ///< palette.dat
    UnitSources,     ///< UnitSources.txt, where each file of the unit cache came from
    UnitIndex,       ///< UnitIndex.dat, what each file of the unit cache says (core::UnitIndex)
    UnitFile,        ///< anything in units/ (and the folder itself)
    UnitPicture,     ///< anything in unitpics/ (and the folder itself)
};

/// The names along the path the system would reach for `path`: made absolute, the links of its
/// existing part followed, "." and ".." taken away; no empty name for a separator at its end.
std::vector<std::string> reachedNames(const std::filesystem::path& path);

/// Which kept file `path` names, whatever its spelling: names below the application folder
/// match without regard to case, as the program finds them; "..", "." and symbolic links are
/// followed as the system would follow them; an existing file that is a kept file under another
/// name (a hard link, a link to it from elsewhere) is one too; and the folders along the path
/// are compared by identity (device and index) with the application folder, units and
/// unitpics, so a second path to them (a bind mount, a second mount of the same disk) names
/// the same kept files. nullopt for any other path, also for one that does not exist.
std::optional<KeptFile> keptFileAt(const AppFolder& app, const std::filesystem::path& path);

/// True when `folder`, or a folder above it, is the application folder, its units or its
/// unitpics folder by identity (device and index), whatever path leads there. A quick first
/// question for many files of one folder: only then can a path there be a kept file that its
/// names do not show.
bool reachesAppFolder(const AppFolder& app, const std::filesystem::path& folder);

/// The kept file in words: "the unit profile store (UnitInfo.dat)".
std::string_view describeKeptFile(KeptFile kept);

/// The Usage error, naming `path`, that refuses to save `what` over `kept`:
/// "<what> cannot be saved over <the kept file>, which the program keeps; choose another file".
Error keptFileRefusal(KeptFile kept, const std::filesystem::path& path, std::string_view what);

/// Nothing when `path` is no kept file, otherwise keptFileRefusal: every command that writes a
/// file the user names asks this first.
Result<void> refuseKeptFile(const AppFolder& app, const std::filesystem::path& path, std::string_view what);

}  // namespace velmora::core
