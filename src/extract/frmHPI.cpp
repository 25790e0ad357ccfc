#include "extract/frmHPI.h"

#include "core/Text.h"
#include "extract/EntryPath.h"
#include "extract/HpiUtil.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora::extract {

bool passesExtractionFilter(std::string_view entryPath) {
    if (entryPath.size() < 4) return false;
    if (core::endsWithNoCase(entryPath, ".FBI")) return true;
    return core::endsWithNoCase(entryPath, ".pcx") && !core::startsWithNoCase(entryPath, "bit") &&
           !core::startsWithNoCase(entryPath, "palettes\\");
}

frmHPI::frmHPI(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield)
    : appFolder_(std::move(appFolder)), prompts_(prompts), yield_(std::move(yield)) {}

frmHPI::~frmHPI() { CloseHPIFile(); }

void frmHPI::letEventsRun() const {
    if (yield_) yield_();
}

void frmHPI::OpenHPI(const std::string& HPIName) {
    letEventsRun();
    handle_ = HPIOpen(HPIName);
    if (handle_ != 0) {
        Caption = HPIName;
        Check1 = 0;
        FillList();
    } else {
        prompts_.message("Error opening " + HPIName, "Error");
        Check1 = 1;
    }
}

void frmHPI::FillList() {
    std::int32_t position = 0;
    for (;;) {
        std::array<char, kHpiNameBuffer> buffer{};
        std::fill_n(buffer.begin(), kHpiNameBuffer - 1, ' ');
        std::int32_t kind = 0;
        std::int32_t second = 0;
        const std::int32_t next = HPIGetFiles(handle_, position, buffer, kind, second);
        if (next == 0) return;
        HPIList.items.push_back({TrimAtNul(std::string_view(buffer.data(), kHpiNameBuffer - 1)), kind});
        position = next;
    }
}

void frmHPI::ExtractAIINfo() {
    const int count = HPIList.ListCount();
    // A listing of fewer than two entries has no range to show; the bar then stays at 0..0.
    ProgressBar1.Min = 0;
    ProgressBar1.Max = std::max(count - 1, 0);
    for (int i = 0; i < count; ++i) {
        letEventsRun();
        // What ran during the wait may have closed the archive: then nothing is left to copy.
        if (i >= HPIList.ListCount()) break;
        const std::string path = HPIList.items[static_cast<std::size_t>(i)].text;
        if (passesExtractionFilter(path)) {
            Extract(i);
            ProgressBar1.Value = i;
        }
    }
    ProgressBar1.Value = 0;
}

void frmHPI::Extract(int FileNo) {
    if (FileNo < 0 || FileNo >= HPIList.ListCount()) return;
    const ListItem& item = HPIList.items[static_cast<std::size_t>(FileNo)];
    if (item.itemData != 0) {
        prompts_.message("That's a directory, not a file", "");
        return;
    }
    const std::string entryPath = item.text;
    // Nothing is ever written outside the application folder.
    if (!isSafeEntryPath(entryPath)) return;
    const std::string destination = appFolder_.path("\\" + entryPath).string();
    // Each step's failure is skipped: a folder that cannot be made lets the extraction fail.
    MakeSureDirectoryPathExists(destination);
    HPIExtractFile(handle_, entryPath, destination);
}

void frmHPI::CloseHPIFile() {
    if (handle_ == 0) return;
    HPIClose(handle_);
    HPIList.Clear();
    DirList.Clear();
    handle_ = 0;
    Caption = "HPI Demo";
}

void frmHPI::HPIList_DblClick() { Extract(HPIList.ListIndex); }

}  // namespace velmora::extract
