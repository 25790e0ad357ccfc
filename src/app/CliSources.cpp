// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli sources: where each file of the unit cache came from, as the extraction runs
// recorded it in UnitSources.txt.
#include "app/Cli.h"
#include "core/FileList.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "extract/UnitSources.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;

// True when `unitKey` is the key the user typed, with or without its ";", in any case.
bool isTypedKey(const std::string& unitKey, std::string_view typed) {
    if (core::equalsNoCase(unitKey, typed)) return true;
    const auto bare = core::bareValue(unitKey);
    return bare && core::equalsNoCase(*bare, typed);
}

// The unit files of `unitKey` and, after each, its picture when there is one.
std::vector<fs::path> filesOfUnit(const core::AppFolder& app, std::string_view unitKey) {
    std::vector<fs::path> files;
    const core::FileList units(app.path(core::kUnitsFolder));
    for (std::size_t i = 0; i < units.count(); ++i) {
        const core::ProfileFile unit(units.filePath(i));
        if (!isTypedKey(unit.value(core::kUnitInfoSection, core::kUnitNameKey), unitKey)) continue;
        files.push_back(units.filePath(i));
        const fs::path picture = app.path(core::unitPicturePath(units.name(i)));
        std::error_code ec;
        if (fs::is_regular_file(picture, ec)) files.push_back(picture);
    }
    return files;
}

std::vector<fs::path> cachedFiles(const core::AppFolder& app) {
    std::vector<fs::path> files;
    for (const std::string_view folder : {core::kUnitsFolder, core::kUnitPicturesFolder}) {
        const core::FileList listing(app.path(folder));
        for (std::size_t i = 0; i < listing.count(); ++i)
            files.push_back(listing.filePath(i));
    }
    return files;
}

int sources(CliContext& context, std::span<const std::string> args) {
    if (args.size() > 1) return kExitUsage;
    const std::vector<fs::path> files =
        args.empty() ? cachedFiles(context.appFolder) : filesOfUnit(context.appFolder, args[0]);
    if (!args.empty() && files.empty()) {
        context.err << "velmora-cli: no cached unit has the unit key \"" << args[0] << "\"\n";
        return kExitFailed;
    }
    const extract::UnitSources record = extract::readUnitSources(context.appFolder);
    for (const fs::path& path : files) {
        const auto file = extract::unitCacheFile(context.appFolder, path);
        if (!file) continue;
        // A file the record does not know (placed by hand, or cached before the record was
        // kept) is listed with empty fields.
        const extract::UnitSource* source = record.find(*file);
        context.out << extract::unitSourceLine(source != nullptr ? *source
                                                                 : extract::UnitSource{*file, {}, {}, {}})
                    << '\n';
    }
    return kExitOk;
}

}  // namespace

std::vector<CliCommand> sourcesCommands() {
    return {
        {{"sources"}, "[UNITKEY]", sources, core::FolderUse::Read},
    };
}

}  // namespace velmora::app
