// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveExtraction.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "extract/ArchiveHandles.h"
#include "extract/ArchiveUnpack.h"
#include "extract/EntryPath.h"
#include "extract/HpiArchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace velmora::extract {

namespace {
constexpr std::string_view kDirectoryNotFile = "That's a directory, not a file";
constexpr std::string_view kExtractTitle = "Extract Unit Files";
constexpr std::string_view kOpenArchiveTitle = "Open Archive";
}  // namespace

bool passesExtractionFilter(std::string_view entryPath) {
    if (entryPath.size() < 4) return false;
    if (core::endsWithNoCase(entryPath, ".FBI")) return true;
    return core::endsWithNoCase(entryPath, ".pcx") && !core::startsWithNoCase(entryPath, "bit") &&
           !core::startsWithNoCase(entryPath, "palettes\\");
}

std::optional<WriteFailure> destinationRefusal(const UnpackedEntry& done) {
    const Error& error = done.error;
    if (error.kind != ErrorKind::Io || error.code == 0) return std::nullopt;
    std::filesystem::path folder;
    if (done.outcome == UnpackedEntry::Outcome::FolderRefused) {
        folder = std::filesystem::path(error.file).parent_path();  // the folder that was to hold the new one
    } else if (done.outcome == UnpackedEntry::Outcome::Failed) {
        folder = done.target.parent_path();
    } else {
        return std::nullopt;
    }
    return WriteFailure{folder.string(), std::generic_category().message(error.code), error.code};
}

bool isOversizedEntry(std::string_view entryPath, std::uint32_t size) {
    if (core::endsWithNoCase(entryPath, ".fbi")) return size > core::kLargestUnitFile;
    if (core::endsWithNoCase(entryPath, ".pcx")) return size > core::kLargestUnitPicture;
    return false;
}

ArchiveExtraction::ArchiveExtraction(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield)
    : appFolder_(std::move(appFolder)), prompts_(prompts), yield_(std::move(yield)) {}

ArchiveExtraction::~ArchiveExtraction() { close(); }

void ArchiveExtraction::letEventsRun() const {
    if (yield_) yield_();
}

void ArchiveExtraction::open(const std::string& archivePath) {
    letEventsRun();
    handle_ = openArchive(archivePath);
    if (handle_ != 0) {
        caption = archivePath;
        openError = 0;
        listEntries();
    } else {
        if (showOpenErrors) prompts_.message("Error opening " + archivePath, kOpenArchiveTitle);
        openError = 1;
    }
}

void ArchiveExtraction::listEntries() {
    std::int32_t position = 0;
    for (;;) {
        std::array<char, kEntryNameBuffer> buffer{};
        std::fill_n(buffer.begin(), kEntryNameBuffer - 1, ' ');
        std::int32_t kind = 0;
        std::int32_t size = 0;
        const std::int32_t next = nextArchiveEntry(handle_, position, buffer, kind, size);
        if (next == 0) return;
        // The size is unsigned in the archive; the library hands it over as a signed number.
        entries.items.push_back({textBeforeNul(std::string_view(buffer.data(), kEntryNameBuffer - 1)), kind,
                                 static_cast<std::uint32_t>(size)});
        position = next;
    }
}

void ArchiveExtraction::extractUnitFiles() {
    const int count = entries.count();
    // A listing of fewer than two entries has no range to show; the bar then stays at 0..0.
    progress.minimum = 0;
    progress.maximum = std::max(count - 1, 0);
    // The files are unpacked by a few threads while this one lists, checks and makes folders;
    // the threads share the archive, so closing it during a wait leaves them reading.
    const std::shared_ptr<const HpiArchive> archive = sharedArchive(handle_);
    std::optional<ArchiveUnpack> unpack;
    std::deque<int> items;  // the list item of each file in flight, in order
    const auto settle = [&](const UnpackedEntry& done) {
        const int item = items.front();
        items.pop_front();
        switch (done.outcome) {
            case UnpackedEntry::Outcome::Written:
                core::noteCreated(done.target);
                written_.push_back({archive->entries()[done.index].path, done.target});
                break;
            case UnpackedEntry::Outcome::PathClash:
                // Without its own folder the unit cache cannot take a single file: that stops
                // the run. Anywhere else only this entry cannot be placed.
                if (isUnitCacheFolder(done.error.file)) {
                    noteFolderRefused(done.error);
                } else {
                    clashing_.push_back(archive->entries()[done.index].path);
                }
                break;
            default:
                // A damaged entry stays a skipped entry; the destination's refusal stops the run.
                if (const auto refusal = destinationRefusal(done))
                    noteWriteFailure(refusal->folder, refusal->code);
                break;
        }
        progress.value = item;
        // Every further file would fail alike: the ones still being written are dropped whole.
        if (writeFailure_) unpack->stop();
    };
    bool folderNoted = false;
    for (int i = 0; i < count; ++i) {
        letEventsRun();
        // What ran during the wait may have closed the archive: then nothing is left to copy.
        if (i >= entries.count()) break;
        if (unpack) {
            while (auto done = unpack->take())
                settle(*done);
        }
        if (writeFailure_) break;
        const EntryItem& item = entries.items[static_cast<std::size_t>(i)];
        if (!passesExtractionFilter(item.path)) continue;
        const auto index = archive ? archive->find(item.path) : std::nullopt;
        // A folder whose name a unit file or picture could have says so once for the archive,
        // however many such folders it holds.
        if (item.kind != 0) {
            if (!folderNoted) prompts_.message(kDirectoryNotFile, kExtractTitle);
            folderNoted = true;
            progress.value = i;
            continue;
        }
        // Unsafe paths, oversized and unknown entries are decided here, as extractItem does.
        if (!index || archive->entries()[*index].isDirectory || !isSafeEntryPath(item.path) ||
            isOversizedEntry(item.path, item.size)) {
            extractItem(i);
            progress.value = i;
            continue;
        }
        if (!unpack) {
            if (auto made = makeParentFolders(appFolder_.root().string() + "/"); !made) {
                noteFolderRefused(made.error());
                break;
            }
            unpack.emplace(archive, appFolder_.root(), ArchiveUnpack::Options{});
        }
        items.push_back(i);
        unpack->add(*index, item.path);
    }
    if (unpack) {
        while (auto done = unpack->wait())
            settle(*done);
    }
    progress.value = 0;
}

void ArchiveExtraction::extractItem(int index) {
    if (index < 0 || index >= entries.count()) return;
    const EntryItem& item = entries.items[static_cast<std::size_t>(index)];
    if (item.kind != 0) {
        prompts_.message(kDirectoryNotFile, kExtractTitle);
        return;
    }
    const std::string entryPath = item.path;
    // Nothing is ever written outside the application folder.
    if (!isSafeEntryPath(entryPath)) return;
    // Entries may share their data, so a small archive can declare huge files: the declared
    // size decides before a single byte is unpacked.
    if (isOversizedEntry(entryPath, item.size)) {
        oversized_.push_back(entryPath);
        return;
    }
    const std::filesystem::path destination = appFolder_.path("\\" + entryPath);
    if (auto made = makeParentFolders(destination.string()); !made) {
        noteFolderRefused(made.error());
        return;
    }
    auto written = extractEntry(handle_, entryPath, destination.string());
    if (written) written_.push_back({entryPath, destination});
    // A damaged entry stays a skipped entry; only the destination's refusal carries a number.
    if (!written && written.error().kind == ErrorKind::Io && written.error().code != 0) {
        noteWriteFailure(destination.parent_path().string(), written.error().code);
    }
}

bool ArchiveExtraction::isUnitCacheFolder(const std::filesystem::path& path) const {
    const std::string name = path.filename().string();
    if (!core::equalsNoCase(name, "units") && !core::equalsNoCase(name, "unitpics")) return false;
    std::error_code ec;
    return std::filesystem::equivalent(path.parent_path(), appFolder_.root(), ec);
}

void ArchiveExtraction::noteFolderRefused(const Error& error) {
    // A file standing where the folder must be is named itself; otherwise the folder that was to
    // hold the new one refused it.
    const std::filesystem::path folder(error.file);
    noteWriteFailure((error.code == ENOTDIR ? folder : folder.parent_path()).string(), error.code);
}

void ArchiveExtraction::noteWriteFailure(std::string folder, int code) {
    if (writeFailure_) return;
    writeFailure_ = WriteFailure{std::move(folder), std::generic_category().message(code), code};
}

void ArchiveExtraction::clearRecord() {
    writeFailure_.reset();
    oversized_.clear();
    clashing_.clear();
    written_.clear();
}

void ArchiveExtraction::close() {
    if (handle_ == 0) return;
    closeArchive(handle_);
    entries.clear();
    handle_ = 0;
    caption = "HPI Demo";
}

void ArchiveExtraction::extractSelected() { extractItem(entries.selected); }

}  // namespace velmora::extract
