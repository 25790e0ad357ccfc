#pragma once

#include "core/AppFolder.h"
#include "core/Prompts.h"

#include <cstdint>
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

/// The archive helper: holds one open archive, lists its entries and copies the unit files and
/// unit pictures among them into the application folder. It is a window the program never
/// shows, so it is kept here as plain state; its messages go through `Prompts` and its waits
/// ("let pending window events run") through `Yield`.
class frmHPI {
public:
    /// An item of a list box: its text, its 32-bit item data and, for an archive entry, the
    /// unpacked size the archive declares.
    struct ListItem {
        std::string text;
        std::int32_t itemData = 0;
        std::uint32_t size = 0;
    };

    /// A list box's items, unsorted, and its selected index (-1 for none).
    struct ListBox {
        std::vector<ListItem> items;
        int ListIndex = -1;

        void Clear() {
            items.clear();
            ListIndex = -1;
        }
        [[nodiscard]] int ListCount() const { return static_cast<int>(items.size()); }
    };

    /// The extraction dialog's hidden progress bar: its range and position.
    struct ProgressBar {
        int Min = 0;
        int Max = 100;
        int Value = 0;
    };

    /// `appFolder` receives the extracted files; `prompts` shows the messages; `yield` lets
    /// pending window events run (nothing when empty).
    frmHPI(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield = {});
    /// Unloading the window closes the open archive.
    ~frmHPI();
    frmHPI(const frmHPI&) = delete;
    frmHPI& operator=(const frmHPI&) = delete;

    /// Opens the archive at `HPIName` (its full path). On success the caption becomes the path,
    /// `Check1` 0, and `HPIList` receives the entries; otherwise "Error opening " and the path
    /// are shown with the title "Error" and `Check1` becomes 1. An archive opened before is not
    /// closed here.
    void OpenHPI(const std::string& HPIName);

    /// Appends every entry of the open archive to `HPIList` (path as text, kind as item data,
    /// non-zero for a folder, and the declared size), in the archive's order. Appends nothing
    /// when no archive is open.
    void FillList();

    /// Runs `Extract` for every item of `HPIList` that passes the extraction filter, letting
    /// window events run before each item and moving `ProgressBar1` along. Stops early when the
    /// list is emptied meanwhile (the archive was closed during a wait) and once the application
    /// folder has refused a file (every further file would fail the same way).
    void ExtractAIINfo();

    /// Copies item `FileNo` of `HPIList` to the application folder, "\" and its entry path (found
    /// without regard to case, so units\A.FBI and Units\b.fbi share one folder), creating the
    /// folders and replacing a file that is there. A negative or unknown index does nothing; a
    /// folder shows "That's a directory, not a file". An entry path that would leave the
    /// application folder is not written; a damaged entry is skipped silently. A unit file or
    /// picture too large for its kind (isOversizedEntry, by its declared size) is not unpacked
    /// at all: its path joins oversizedEntries(). A folder that cannot be made or a file that
    /// cannot be written there is recorded as the writeFailure(), the first one only.
    void Extract(int FileNo);

    /// Closes the open archive, empties `HPIList` and `DirList` and sets the caption to
    /// "HPI Demo". Does nothing when no archive is open.
    void CloseHPIFile();

    /// A double-click on `HPIList`: extracts the selected item (nothing when none is selected).
    void HPIList_DblClick();

    /// The open archive's handle, 0 while none is open.
    [[nodiscard]] std::int32_t handle() const { return handle_; }

    /// The first file or folder the application folder refused since the last clearRecord.
    [[nodiscard]] const std::optional<WriteFailure>& writeFailure() const { return writeFailure_; }
    /// The entry paths Extract skipped as too large since the last clearRecord, in order.
    [[nodiscard]] const std::vector<std::string>& oversizedEntries() const { return oversized_; }
    /// Forgets the write failure and the skipped entries.
    void clearRecord();

    ListBox HPIList;
    ListBox DirList;
    ListBox StatList;
    std::string Caption = "HPI Demo";
    /// The open-error flag the extraction dialog reads: 1 when the last OpenHPI failed.
    int Check1 = 0;
    ProgressBar ProgressBar1;

private:
    void letEventsRun() const;
    void noteWriteFailure(std::string folder, int code);

    core::AppFolder appFolder_;
    core::Prompts& prompts_;
    core::Yield yield_;
    std::int32_t handle_ = 0;
    std::optional<WriteFailure> writeFailure_;
    std::vector<std::string> oversized_;
};

}  // namespace velmora::extract
