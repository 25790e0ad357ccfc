// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli ini get/set: one value of a profile file, read and written as the program does.
#include "app/Cli.h"
#include "core/ProfileFile.h"
#include "core/ProfileText.h"
#include "core/UnitDefinition.h"
#include "platform/File.h"
#include "platform/Paths.h"

#include <array>
#include <filesystem>
#include <optional>

namespace velmora::app {
namespace {

// Why the program cannot read `path` as a profile file, or nullopt when it can: it must be a
// file, no larger than a profile file may be, that opens and reads to its end.
std::optional<std::string> unreadableBecause(const std::filesystem::path& path) {
    platform::FileInfo info;
    if (const int code = platform::fileInfo(path, true, info); code != 0) return platform::errorText(code);
    if (info.type == platform::FileType::Folder) return "a folder, not a profile file";
    if (info.type != platform::FileType::File) return "not a regular file, so not a profile file";
    const std::string name = platform::pathText(path.filename());
    if (const std::uintmax_t largest = core::largestProfileFile(name); info.size > largest) {
        return "the file is larger than " + std::to_string(largest >> 20) + " MiB, too large to be read as " +
               (core::isUnitDefinitionName(name) ? "a unit file" : "a profile file");
    }
    int fd = -1;
    if (const int code = platform::openFile(path, platform::OpenMode::ReadNoWait, fd); code != 0) {
        return platform::errorText(code);
    }
    std::array<char, 65536> buffer{};
    int failure = 0;
    for (std::size_t got = 1; got != 0 && failure == 0;) {
        failure = platform::readSome(fd, buffer.data(), buffer.size(), got);
    }
    platform::closeFile(fd);
    if (failure != 0) return platform::errorText(failure);
    return std::nullopt;
}

int iniGet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 3) return kExitUsage;
    // A missing section or key reads as an empty line, as the program reads it; a file that is
    // missing or that the program would read as empty (no permission, too large) says why.
    if (const auto why = unreadableBecause(platform::textPath(args[0]))) {
        context.err << "velmora-cli: " << args[0] << ": " << *why << '\n';
        return kExitFailed;
    }
    context.out << core::ProfileFile(args[0]).value(args[1], args[2]) << '\n';
    return kExitOk;
}

int iniSet(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 4) return kExitUsage;
    if (auto written = core::ProfileFile(args[0]).set(args[1], args[2], args[3]); !written) {
        context.err << "velmora-cli: " << written.error().describe() << '\n';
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
