#include "app/Cli.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace velmora::app {
namespace {

std::vector<CliCommand> allCommands() {
    std::vector<CliCommand> commands;
    for (auto group : {iniCommands, archiveCommands, catalogueCommands, extractCommands}) {
        auto more = group();
        commands.insert(commands.end(), more.begin(), more.end());
    }
    return commands;
}

void printUsage(std::ostream& err, const std::vector<CliCommand>& commands) {
    err << "usage: velmora-cli [--app-folder DIR] COMMAND ...\n"
           "commands:\n";
    for (const CliCommand& command : commands) {
        err << " ";
        for (std::string_view word : command.words) err << " " << word;
        if (!command.arguments.empty()) err << " " << command.arguments;
        err << "\n";
    }
}

}  // namespace

int runCli(std::span<const std::string> arguments, const DefaultAppFolder& defaultFolder, std::ostream& out,
           std::ostream& err) {
    const auto commands = allCommands();
    std::optional<std::filesystem::path> folder;
    if (!arguments.empty() && arguments.front() == "--app-folder") {
        if (arguments.size() < 2) {
            printUsage(err, commands);
            return kExitUsage;
        }
        folder = arguments[1];
        arguments = arguments.subspan(2);
    }
    for (const CliCommand& command : commands) {
        if (arguments.size() < command.words.size() ||
            !std::equal(command.words.begin(), command.words.end(), arguments.begin())) {
            continue;
        }
        if (!folder) {
            auto chosen = defaultFolder();
            if (!chosen) {
                err << "velmora-cli: " << chosen.error().describe() << "\n";
                return kExitFailed;
            }
            folder = std::move(*chosen);
        }
        CliContext context{core::AppFolder(std::filesystem::absolute(*folder)), out, err};
        const int code = command.run(context, arguments.subspan(command.words.size()));
        if (code == kExitUsage) {
            err << "usage: velmora-cli [--app-folder DIR]";
            for (std::string_view word : command.words) err << " " << word;
            err << " " << command.arguments << "\n";
        }
        return code;
    }
    printUsage(err, commands);
    return kExitUsage;
}

int runCli(std::span<const std::string> arguments, const std::filesystem::path& executableFolder,
           std::ostream& out, std::ostream& err) {
    return runCli(arguments,
                  DefaultAppFolder([&]() -> Result<std::filesystem::path> { return executableFolder; }), out,
                  err);
}

}  // namespace velmora::app
