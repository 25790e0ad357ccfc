// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli archive list/unpack: the entries of a game archive, and all its files on disk.
#include "app/Cli.h"
#include "core/AppFolder.h"
#include "extract/ArchiveExtraction.h"
#include "extract/ArchiveUnpack.h"
#include "extract/HpiArchive.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using extract::HpiArchive;
using extract::HpiEntry;
using extract::UnpackedEntry;

int archiveList(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) return kExitUsage;
    auto archive = HpiArchive::open(args[0]);
    if (!archive) {
        context.err << "velmora-cli: " << archive.error().describe() << '\n';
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
        context.err << "velmora-cli: " << archive.error().describe() << '\n';
        return kExitFailed;
    }
    const fs::path folder = fs::absolute(args[1]);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code typeError;
    if (!fs::is_directory(folder, typeError)) {
        // The system's reason: a read-only mount, no permission, a file in the way.
        const std::error_code why = ec ? ec : std::make_error_code(std::errc::not_a_directory);
        context.err << "velmora-cli: " << args[1] << ": the folder cannot be created: " << why.message() << '\n';
        return kExitFailed;
    }
    const auto shared = std::make_shared<const HpiArchive>(std::move(*archive));
    // Unpacked into the application folder, no entry takes the place of a file it keeps. Paths
    // are found without regard to case, so Units\A.FBI and units\b.fbi share one folder; the
    // files are written by several threads, and the messages come in the archive's order.
    extract::ArchiveUnpack unpack(shared, folder, {.keptFilesOf = &context.appFolder});
    int failed = 0;
    std::optional<extract::WriteFailure> refused;
    const auto report = [&](const UnpackedEntry& done) {
        const std::string& path = shared->entries()[done.index].path;
        if (refused) return;  // the files after the refusal, stopped: the one message said it
        if (auto refusal = extract::destinationRefusal(done)) {
            // Every further file would be refused alike (a full disk, no permission): one
            // message, and the unpacking stops.
            refused = std::move(refusal);
            unpack.stop();
            context.err
                << "Velmora cannot write into " << refused->folder << ": " << refused->reason
                << ".\nThe unpacking stopped there; unpack again once the folder can take the files.\n";
            ++failed;
            return;
        }
        switch (done.outcome) {
            case UnpackedEntry::Outcome::Written:
                core::noteCreated(done.target);
                return;
            case UnpackedEntry::Outcome::FolderMade:
                return;
            case UnpackedEntry::Outcome::UnsafePath:
                context.err << "velmora-cli: " << shared->name() << ": " << path
                            << ": refused: the path leaves the folder\n";
                break;
            case UnpackedEntry::Outcome::PathClash:
                context.err << "velmora-cli: " << shared->name() << ": " << path << ": " << done.error.message
                            << " (" << done.error.file << ")\n";
                break;
            case UnpackedEntry::Outcome::FolderRefused:
                // The message says the system's reason ("Read-only file system").
                context.err << "velmora-cli: " << shared->name() << ": " << path << ": " << done.error.message
                            << '\n';
                break;
            case UnpackedEntry::Outcome::KeptFile:
                context.err << "velmora-cli: " << shared->name() << ": " << path << ": " << done.error.message
                            << '\n';
                break;
            case UnpackedEntry::Outcome::Failed:
            case UnpackedEntry::Outcome::Stopped:
                context.err << "velmora-cli: " << done.error.describe() << '\n';
                break;
        }
        ++failed;
    };
    const auto& entries = shared->entries();
    for (std::size_t i = 0; i < entries.size() && !refused; ++i) {
        unpack.add(i, entries[i].path);
        while (auto done = unpack.take()) report(*done);
    }
    while (auto done = unpack.wait()) report(*done);
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

std::vector<CliCommand> archiveCommands() {
    return {
        {{"archive", "list"}, "ARCHIVE", archiveList, core::FolderUse::Read},
        {{"archive", "unpack"}, "ARCHIVE DIR", archiveUnpack, core::FolderUse::Read},
    };
}

}  // namespace velmora::app
