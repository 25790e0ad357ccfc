// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli ini get/set: one value of a profile file, read and written as the program does.
#include "app/Cli.h"
#include "core/ProfileFile.h"
#include "platform/File.h"
#include "platform/Paths.h"

namespace velmora::app {
namespace {

int iniGet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 3) return kExitUsage;
    // A missing section or key reads as an empty line, as the program reads it; a missing file
    // is most likely a wrong path, and says so.
    platform::FileInfo info;
    const int found = platform::fileInfo(platform::textPath(args[0]), true, info);
    if (found != 0 || info.type == platform::FileType::Folder) {
        context.err << "velmora-cli: " << args[0] << ": "
                    << (found != 0 ? platform::errorText(found) : std::string("a folder, not a profile file"))
                    << '\n';
        return kExitFailed;
    }
    context.out << core::ProfileFile(args[0]).value(args[1], args[2]) << '\n';
    return kExitOk;
}

int iniSet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 4) return kExitUsage;
    if (auto written = core::ProfileFile(args[0]).set(args[1], args[2], args[3]); !written) {
        context.err << written.error().describe() << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

std::vector<CliCommand> iniCommands() {
    return {
        {{"ini", "get"}, "FILE SECTION KEY", iniGet, core::FolderUse::Read},
        {{"ini", "set"}, "FILE SECTION KEY VALUE", iniSet, core::FolderUse::Read},
    };
}

}  // namespace velmora::app
