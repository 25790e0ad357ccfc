// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_demo_ta/DemoFolder.h"

#include "core/FileIo.h"
#include "make_demo_ta/DemoPictures.h"
#include "support/HpiWriter.h"

#include <exception>
#include <system_error>

namespace velmora::demo {
namespace fs = std::filesystem;

namespace {

// Units of the third-party origin are the ones given capitalised entry names by unitFileEntry and
// unitPictureEntry.
bool inThirdParty(const DemoUnit& unit) { return unit.origin == Origin::ThirdParty; }

// Adds the units of one origin in two passes: every definition file first, then the pictures of
// those units that have one. Each definition carries the unit's own category; only the patch uses
// another.
void addUnits(test::HpiWriter& archive, Origin origin, test::HpiMethod method) {
    for (const DemoUnit& unit : demoUnits()) {
        if (unit.origin != origin) continue;
        archive.addFile(unitFileEntry(unit), unitDefinitionFile(unit, unit.category), method);
    }
    for (const DemoUnit& unit : demoUnits()) {
        if (unit.origin != origin || !unit.hasPicture) continue;
        archive.addFile(unitPictureEntry(unit), unitPicturePcx(unit), method);
    }
}

// Packs the four archives in memory. The main and third-party archives are built with a key; the
// expansion and patch are built without one. Any packing failure escapes as an exception, which
// buildDemoArchives turns into an Io error.
std::vector<DemoArchive> packArchives() {
    test::HpiWriter main;
    addUnits(main, Origin::Main, test::HpiMethod::Lz77);
    main.addFile(kPaletteEntry, gamePaletteFile(), test::HpiMethod::Lz77);

    test::HpiWriter expansion;
    addUnits(expansion, Origin::Expansion, test::HpiMethod::Zlib);

    test::HpiWriter thirdParty;
    addUnits(thirdParty, Origin::ThirdParty, test::HpiMethod::Zlib);

    // The patch brings later versions of the units it files under another category.
    test::HpiWriter patch;
    // A unit with an empty patchCategory appears only in the archive of its origin. One with a
    // patchCategory appears twice: once with its category there, once here with the patch's.
    for (const DemoUnit& unit : demoUnits()) {
        if (unit.patchCategory.empty()) continue;
        patch.addFile(unitFileEntry(unit), unitDefinitionFile(unit, unit.patchCategory),
                      test::HpiMethod::Lz77);
    }

    // This push order is the order makeDemoFolder writes the files in.
    std::vector<DemoArchive> archives;
    archives.push_back({std::string(kMainArchive), main.build(kMainArchiveKey)});
    archives.push_back({std::string(kExpansionArchive), expansion.build()});
    archives.push_back({std::string(kThirdPartyArchive), thirdParty.build(kThirdPartyArchiveKey)});
    archives.push_back({std::string(kPatchArchive), patch.build()});
    return archives;
}

}  // namespace

std::string unitFileEntry(const DemoUnit& unit) {
    if (inThirdParty(unit)) return "Units\\" + std::string(unit.unitName) + ".FBI";
    return "units\\" + std::string(unit.unitName) + ".fbi";
}

std::string unitPictureEntry(const DemoUnit& unit) {
    if (inThirdParty(unit)) return "unitpics\\" + std::string(unit.unitName) + ".PCX";
    return "unitpics\\" + std::string(unit.unitName) + ".pcx";
}

Result<std::vector<DemoArchive>> buildDemoArchives() {
    // The archive writer reports a failed packing (zlib, an archive past 2 GiB) by exception.
    try {
        return packArchives();
    } catch (const std::exception& error) {
        // Any std::exception from packing becomes one Io failure carrying its message, so no
        // partial list of archives is ever returned.
        return fail(ErrorKind::Io, std::string("an archive cannot be packed: ") + error.what());
    }
}

Result<void> makeDemoFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // When create_directories fails, ec is set and is_directory is skipped. When the path exists
    // but is no folder, the message may carry no reason after it.
    if (ec || !fs::is_directory(folder, ec)) {
        return fail(ErrorKind::Io,
                    "the folder cannot be created" + (ec ? ": " + ec.message() : std::string()),
                    folder.string());
    }
    auto archives = buildDemoArchives();
    if (!archives) return fail(archives.error());
    // The first file that fails to write stops the loop. Archives written before it stay, and no
    // totala.exe is written, so the folder does not count as complete.
    for (const DemoArchive& archive : *archives) {
        if (auto written = core::writeFileAtomically(folder / archive.fileName, archive.bytes); !written) {
            return fail(written.error());
        }
    }
    // Last: the game's executable marks the folder as complete (an empty file; only its name counts).
    return core::writeFileAtomically(folder / kGameExecutable, "");
}

}  // namespace velmora::demo
