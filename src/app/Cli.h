#pragma once

#include "core/AppFolder.h"

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::app {

/// What a command of velmora-cli works with.
struct CliContext {
    core::AppFolder appFolder;
    std::ostream& out;
    std::ostream& err;
};

/// Exit codes of velmora-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// One command: its words ("ini get"), the usage line of its arguments, and the function that
/// runs it with the arguments after its words. The function returns the exit code; it returns
/// kExitUsage for wrong arguments and the caller prints the usage then.
struct CliCommand {
    std::vector<std::string_view> words;
    std::string_view arguments;
    int (*run)(CliContext& context, std::span<const std::string> arguments);
};

/// Each group of commands lives in a file of its own and is listed here.
std::vector<CliCommand> iniCommands();
std::vector<CliCommand> archiveCommands();
std::vector<CliCommand> catalogueCommands();
std::vector<CliCommand> extractCommands();

/// Runs velmora-cli with `arguments` (without the program name). `executableFolder` is the
/// application folder unless --app-folder names another.
int runCli(std::span<const std::string> arguments, const std::filesystem::path& executableFolder,
           std::ostream& out, std::ostream& err);

}  // namespace velmora::app
