// velmora-cli archive list/unpack: the entries of a game archive, and all its files on disk.
#include "app/Cli.h"
#include "core/AppFolder.h"
#include "core/KeptFiles.h"
#include "extract/EntryPath.h"
#include "extract/HpiArchive.h"
#include "extract/ArchiveHandles.h"

#include <filesystem>
#include <system_error>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using extract::HpiArchive;
using extract::HpiEntry;

int archiveList(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) return kExitUsage;
    auto archive = HpiArchive::open(args[0]);
    if (!archive) {
        context.err << archive.error().describe() << '\n';
        return kExitFailed;
    }
    for (const HpiEntry& entry : archive->entries()) {
        context.out << entry.path << '\t' << (entry.isDirectory ? 'd' : 'f') << '\t' << entry.size << '\n';
    }
    return kExitOk;
}

int archiveUnpack(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 2) return kExitUsage;
    auto archive = HpiArchive::open(args[0]);
    if (!archive) {
        context.err << archive.error().describe() << '\n';
        return kExitFailed;
    }
    const fs::path folder = fs::absolute(args[1]);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        context.err << args[1] << ": the folder cannot be created\n";
        return kExitFailed;
    }
    int failed = 0;
    const auto& entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HpiEntry& entry = entries[i];
        if (!extract::isSafeEntryPath(entry.path)) {
            context.err << archive->name() << ": " << entry.path << ": refused: the path leaves the folder\n";
            ++failed;
            continue;
        }
        // Found without regard to case, so Units\A.FBI and units\b.fbi share one folder.
        const fs::path target = core::resolveNoCase(folder, entry.path);
        if (entry.isDirectory) {
            if (!extract::makeParentFolders(target.string() + "/")) {
                context.err << archive->name() << ": " << entry.path << ": the folder cannot be created\n";
                ++failed;
            }
            continue;
        }
        // Unpacked into the application folder, no entry takes the place of a file it keeps.
        if (auto refused = core::refuseKeptFile(context.appFolder, target, "the entry"); !refused) {
            context.err << archive->name() << ": " << entry.path << ": " << refused.error().message << '\n';
            ++failed;
            continue;
        }
        if (!extract::makeParentFolders(target.string())) {
            context.err << archive->name() << ": " << entry.path << ": the folder cannot be created\n";
            ++failed;
            continue;
        }
        if (auto written = archive->extract(i, target); !written) {
            context.err << written.error().describe() << '\n';
            ++failed;
            continue;
        }
        core::noteCreated(target);
    }
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

std::vector<CliCommand> archiveCommands() {
    return {
        {{"archive", "list"}, "ARCHIVE", archiveList},
        {{"archive", "unpack"}, "ARCHIVE DIR", archiveUnpack},
    };
}

}  // namespace velmora::app
