// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli ini get/set: one value of a profile file, read and written as the program does.
#include "app/Cli.h"
#include "core/ProfileFile.h"

namespace velmora::app {
namespace {

int iniGet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 3) return kExitUsage;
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
        {{"ini", "get"}, "FILE SECTION KEY", iniGet},
        {{"ini", "set"}, "FILE SECTION KEY VALUE", iniSet},
    };
}

}  // namespace velmora::app
