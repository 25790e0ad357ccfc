#pragma once

#include "core/AppFolder.h"
#include "core/Prompts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::extract {

/// True when the extraction run copies the archive entry at `entryPath`: a name ending in
/// ".FBI", or one ending in ".pcx" that does not begin with "bit" or "palettes\", all compared
/// without regard to case. A path of fewer than four characters never passes.
bool passesExtractionFilter(std::string_view entryPath);

/// The archive helper: holds one open archive, lists its entries and copies the unit files and
/// unit pictures among them into the application folder. It is a window the program never
/// shows, so it is kept here as plain state; its messages go through `Prompts` and its waits
/// ("let pending window events run") through `Yield`.
class frmHPI {
public:
    /// An item of a list box: its text and its 32-bit item data.
    struct ListItem {
        std::string text;
        std::int32_t itemData = 0;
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
    /// non-zero for a folder), in the archive's order. Appends nothing when no archive is open.
    void FillList();

    /// Runs `Extract` for every item of `HPIList` that passes the extraction filter, letting
    /// window events run before each item and moving `ProgressBar1` along. Stops early when the
    /// list is emptied meanwhile (the archive was closed during a wait).
    void ExtractAIINfo();

    /// Copies item `FileNo` of `HPIList` to the application folder, "\" and its entry path (found
    /// without regard to case, so units\A.FBI and Units\b.fbi share one folder), creating the
    /// folders and replacing a file that is there. A negative or unknown index does nothing; a
    /// folder shows "That's a directory, not a file". An entry path that would leave the
    /// application folder is not written; a damaged entry or a failed write is skipped silently.
    void Extract(int FileNo);

    /// Closes the open archive, empties `HPIList` and `DirList` and sets the caption to
    /// "HPI Demo". Does nothing when no archive is open.
    void CloseHPIFile();

    /// A double-click on `HPIList`: extracts the selected item (nothing when none is selected).
    void HPIList_DblClick();

    /// The open archive's handle, 0 while none is open.
    [[nodiscard]] std::int32_t handle() const { return handle_; }

    ListBox HPIList;
    ListBox DirList;
    ListBox StatList;
    std::string Caption = "HPI Demo";
    /// The open-error flag the extraction dialog reads: 1 when the last OpenHPI failed.
    int Check1 = 0;
    ProgressBar ProgressBar1;

private:
    void letEventsRun() const;

    core::AppFolder appFolder_;
    core::Prompts& prompts_;
    core::Yield yield_;
    std::int32_t handle_ = 0;
};

}  // namespace velmora::extract
