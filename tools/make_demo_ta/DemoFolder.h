// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "make_demo_ta/DemoUnits.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The demo game folder: a TA folder made only of invented content, for trying the program (and
// taking its screenshots) without the game.
namespace velmora::demo {

inline constexpr std::string_view kGameExecutable = "totala.exe";
inline constexpr std::string_view kMainArchive = "totala1.hpi";
inline constexpr std::string_view kExpansionArchive = "ccdata.ccx";
inline constexpr std::string_view kThirdPartyArchive = "frontier.ufo";
inline constexpr std::string_view kPatchArchive = "rev31.gp3";
/// The palette entry of the main archive.
inline constexpr std::string_view kPaletteEntry = "palettes\\PALETTE.PAL";
/// The obfuscation keys of the archives (0: plain).
inline constexpr std::uint32_t kMainArchiveKey = 0x7D;
inline constexpr std::uint32_t kThirdPartyArchiveKey = 0x2B;

/// One archive of the demo folder.
struct DemoArchive {
    std::string fileName;
    std::string bytes;
};

/// The entry path of a unit's definition file: "units\NAME.fbi", or "Units\NAME.FBI" in the
/// third-party archive, whose packer wrote capitals.
std::string unitFileEntry(const DemoUnit& unit);

/// The entry path of a unit's picture: "unitpics\NAME.pcx", "unitpics\NAME.PCX" in the
/// third-party archive.
std::string unitPictureEntry(const DemoUnit& unit);

/// The four archives, in the order a full extraction reads them: the main archive (LZ77, with
/// a key, holding the palette), the expansion (zlib), the third-party archive (zlib, with a
/// key) and the patch (LZ77), which holds later versions of the units whose category it changes.
/// Io when an archive cannot be packed.
Result<std::vector<DemoArchive>> buildDemoArchives();

/// Writes the demo folder into `folder`, creating it and its parents: the archives, then an
/// empty totala.exe, so that a folder holding totala.exe is complete. Files of the same names are
/// replaced; nothing else in the folder is touched. Io when a folder or file cannot be written.
Result<void> makeDemoFolder(const std::filesystem::path& folder);

}  // namespace velmora::demo
