// velmora-cli ini get/set: one value of a profile file, read and written as the program does.
#include "app/Cli.h"
#include "core/ProfileFile.h"

namespace velmora::app {
namespace {

int iniGet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 3) return kExitUsage;
    core::ProfileFile file;
    file.setPath(args[0]);
    file.setSection(args[1]);
    file.setKey(args[2]);
    context.out << file.value() << '\n';
    return kExitOk;
}

int iniSet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 4) return kExitUsage;
    core::ProfileFile file;
    file.setPath(args[0]);
    file.setSection(args[1]);
    file.setKey(args[2]);
    if (auto written = file.setValue(args[3]); !written) {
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
