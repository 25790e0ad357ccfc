// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Usage.h"
#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/AppFolderChoice.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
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
    /// Where the command's arguments after "--" begin (the "--" itself taken out): from there on
    /// none is an option, even one that begins with "-". The count of arguments when there is no
    /// "--".
    std::size_t operandsFrom = std::numeric_limits<std::size_t>::max();
    /// Whether the argument at `index` may be an option: it stands before "--".
    [[nodiscard]] bool mayBeOption(std::size_t index) const { return index < operandsFrom; }
};

/// Exit codes of velmora-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// One command: its words ("ini get"), the usage line of its arguments, the function that runs
/// it with the arguments after its words, and what it does in the application folder. The
/// function returns the exit code; it returns kExitUsage for wrong arguments and the caller
/// prints the usage then. A command that stores files in the application folder finds it
/// created; one that only reads it (FolderUse::Read) may find it missing, and creates nothing.
struct CliCommand {
    std::vector<std::string_view> words;
    std::string_view arguments;
    int (*run)(CliContext& context, std::span<const std::string> arguments);
    core::FolderUse folderUse = core::FolderUse::Write;
};

/// Each group of commands lives in a file of its own and is listed here.
std::vector<CliCommand> iniCommands();
std::vector<CliCommand> archiveCommands();
std::vector<CliCommand> catalogueCommands();
std::vector<CliCommand> extractCommands();
std::vector<CliCommand> sourcesCommands();
std::vector<CliCommand> gamesCommands();

/// Every command of velmora-cli, group by group.
std::vector<CliCommand> cliCommands();

/// The usage of velmora-cli, made from the commands above: what --help prints and what its
/// manual page says.
Usage cliUsage();

/// Finds the application folder when --app-folder names none, for a command that uses it as
/// told; asked only once a command was recognised, so a usage error creates nothing.
using DefaultAppFolder = std::function<Result<std::filesystem::path>(core::FolderUse)>;

/// Runs velmora-cli with `arguments` (without the program name). The options before the
/// command (--app-folder DIR or --app-folder=DIR, --help, --version) stand in any order; "--"
/// ends the options, before the command or among its arguments. The application folder is
/// the one --app-folder names (the last one given), or else `defaultFolder`'s; when that fails, its error
/// goes to `err` and the exit code is kExitFailed. For a command that stores files there, a missing
/// application folder is created first (exit code kExitFailed, with the reason on `err`, when
/// it cannot be). "--help", "-h" and "help" print the usage on `out`
/// and "--version" the version, both with kExitOk; a word that is no command is named on `err`
/// above the usage, with kExitUsage.
int runCli(std::span<const std::string> arguments, const DefaultAppFolder& defaultFolder, std::ostream& out,
           std::ostream& err);

/// The same with `executableFolder` as the application folder unless --app-folder names another.
int runCli(std::span<const std::string> arguments, const std::filesystem::path& executableFolder,
           std::ostream& out, std::ostream& err);

}  // namespace velmora::app
