// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Prompts.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::extract {

/// True when the extraction run copies the archive entry at `entryPath`: a name ending in
/// ".FBI", or one ending in ".pcx" that does not begin with "bit" or "palettes\", all compared
/// without regard to case. A path of fewer than four characters never passes.
bool passesExtractionFilter(std::string_view entryPath);

/// True when an entry of `size` unpacked bytes is too large for its kind to be taken into the
/// unit cache: a unit file (".fbi") over core::kLargestUnitFile or a picture (".pcx") over
/// core::kLargestUnitPicture, endings compared without regard to case. Other files have no cap.
bool isOversizedEntry(std::string_view entryPath, std::uint32_t size);

/// Where and why the application folder refused a file: the folder the file or folder was to be
/// made in and the system's reason ("No space left on device").
struct WriteFailure {
    std::string folder;
    std::string reason;
    int code = 0;  ///< the system's error number
};

struct UnpackedEntry;

/// The destination's refusal behind what became of an unpacked entry: a folder that cannot be
/// made, or a file its folder will not take (no permission, no space, a name too long), with
/// the folder it was to go into. nullopt for every other outcome: a damaged entry, an unsafe
/// path, a path that runs through a file, a kept file, a stopped unpack.
std::optional<WriteFailure> destinationRefusal(const UnpackedEntry& done);

/// One archive at a time taken into the unit cache: opens it, lists its entries and copies the
/// unit files and unit pictures among them into the application folder. Its messages go through
/// `Prompts` and its waits ("let pending window events run") through `Yield`.
class ArchiveExtraction {
public:
    /// An entry of the open archive: its path, its kind (non-zero for a folder) and the unpacked
    /// size the archive declares.
    struct EntryItem {
        std::string path;
        std::int32_t kind = 0;
        std::uint32_t size = 0;
    };

    /// The entries in the archive's order, and the selected one (-1 for none).
    struct EntryList {
        std::vector<EntryItem> items;
        int selected = -1;

        void clear() {
            items.clear();
            selected = -1;
        }
        [[nodiscard]] int count() const { return static_cast<int>(items.size()); }
    };

    /// A file written into the application folder: the entry it came from and where it went.
    struct WrittenFile {
        std::string entry;
        std::filesystem::path target;
    };

    /// How far extractUnitFiles has come: its range and position.
    struct Progress {
        int minimum = 0;
        int maximum = 100;
        int value = 0;
    };

    /// `appFolder` receives the extracted files; `prompts` shows the messages; `yield` lets
    /// pending window events run (nothing when empty).
    ArchiveExtraction(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield = {});
    /// Closes the open archive.
    ~ArchiveExtraction();
    ArchiveExtraction(const ArchiveExtraction&) = delete;
    ArchiveExtraction& operator=(const ArchiveExtraction&) = delete;

    /// Opens the archive at `archivePath` (its full path). On success `caption` becomes the path,
    /// `openError` 0, and `entries` receives the entries; otherwise `openError` becomes 1 and,
    /// with `showOpenErrors`, "Error opening " and the path are shown with the title "Open Archive". An
    /// archive opened before is not closed here.
    void open(const std::string& archivePath);

    /// Appends every entry of the open archive to `entries`, in the archive's order. Appends nothing
    /// when no archive is open.
    void listEntries();

    /// Does what extractItem does for every item of `entries` that passes the extraction filter,
    /// letting window events run before each item and moving `progress` along (in the order the
    /// files are done). The files are unpacked by a few threads at once (ArchiveUnpack), with
    /// the result on disk of one after the other: of two entries that reach one file, the later
    /// one wins. Stops early when the list is emptied meanwhile (the archive was closed during a
    /// wait; the files already started are finished) and once the application folder has
    /// refused a file (every further file would fail the same way; files being written then are
    /// dropped, never left half-written). An entry whose path runs through a file, or whose file
    /// would take the place of a folder, is the archive's oddity: it is skipped and joins
    /// clashingEntries(), and the rest goes on; only when the unit cache's own folder (units,
    /// unitpics) is a file does that count as the application folder's refusal. Folders whose
    /// names pass the filter show "That's a directory, not a file" once for the archive.
    void extractUnitFiles();

    /// Copies item `index` of `entries` to the application folder, "\" and its entry path (found
    /// without regard to case, so units\A.FBI and Units\b.fbi share one folder), creating the
    /// folders and replacing a file that is there. A negative or unknown index does nothing; a
    /// folder shows "That's a directory, not a file". An entry path that would leave the
    /// application folder is not written; a damaged entry is skipped silently. A unit file or
    /// picture too large for its kind (isOversizedEntry, by its declared size) is not unpacked
    /// at all: its path joins oversizedEntries(). A folder that cannot be made or a file that
    /// cannot be written there is recorded as the writeFailure(), the first one only.
    void extractItem(int index);

    /// Closes the open archive, empties `entries` and sets `caption` to
    /// "HPI Demo". Does nothing when no archive is open.
    void close();

    /// Extracts the selected item of `entries` (nothing when none is selected).
    void extractSelected();

    /// The open archive's handle, 0 while none is open.
    [[nodiscard]] std::int32_t handle() const { return handle_; }

    /// The first file or folder the application folder refused since the last clearRecord.
    [[nodiscard]] const std::optional<WriteFailure>& writeFailure() const { return writeFailure_; }
    /// The entry paths extractItem skipped as too large since the last clearRecord, in order.
    [[nodiscard]] const std::vector<std::string>& oversizedEntries() const { return oversized_; }
    /// The entry paths extractUnitFiles skipped since the last clearRecord because their path
    /// runs through a file or a folder stands where their file goes, in order.
    [[nodiscard]] const std::vector<std::string>& clashingEntries() const { return clashing_; }
    /// The files written since the last clearRecord, in the order they were completed.
    [[nodiscard]] const std::vector<WrittenFile>& writtenFiles() const { return written_; }
    /// Forgets the write failure, the skipped entries and the files written.
    void clearRecord();

    EntryList entries;
    /// The open archive's path, "HPI Demo" while none is open.
    std::string caption = "HPI Demo";
    /// 1 when the last open failed, 0 otherwise.
    int openError = 0;
    /// Whether open shows its failure itself; the extraction run names every archive it could not
    /// open in one message at its end instead.
    bool showOpenErrors = true;
    Progress progress;

private:
    void letEventsRun() const;
    void noteWriteFailure(std::string folder, int code);
    void noteFolderRefused(const Error& error);
    [[nodiscard]] bool isUnitCacheFolder(const std::filesystem::path& path) const;

    core::AppFolder appFolder_;
    core::Prompts& prompts_;
    core::Yield yield_;
    std::int32_t handle_ = 0;
    std::optional<WriteFailure> writeFailure_;
    std::vector<std::string> oversized_;
    std::vector<std::string> clashing_;
    std::vector<WrittenFile> written_;
};

}  // namespace velmora::extract
