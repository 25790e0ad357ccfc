#include "extract/frmHPI.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "extract/EntryPath.h"
#include "extract/HpiUtil.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace velmora::extract {

bool passesExtractionFilter(std::string_view entryPath) {
    if (entryPath.size() < 4) return false;
    if (core::endsWithNoCase(entryPath, ".FBI")) return true;
    return core::endsWithNoCase(entryPath, ".pcx") && !core::startsWithNoCase(entryPath, "bit") &&
           !core::startsWithNoCase(entryPath, "palettes\\");
}

bool isOversizedEntry(std::string_view entryPath, std::uint32_t size) {
    if (core::endsWithNoCase(entryPath, ".fbi")) return size > core::kLargestUnitFile;
    if (core::endsWithNoCase(entryPath, ".pcx")) return size > core::kLargestUnitPicture;
    return false;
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
        // The size is unsigned in the archive; the library hands it over as a signed number.
        HPIList.items.push_back({TrimAtNul(std::string_view(buffer.data(), kHpiNameBuffer - 1)), kind,
                                 static_cast<std::uint32_t>(second)});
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
            if (writeFailure_) break;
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
    // Entries may share their data, so a small archive can declare huge files: the declared
    // size decides before a single byte is unpacked.
    if (isOversizedEntry(entryPath, item.size)) {
        oversized_.push_back(entryPath);
        return;
    }
    const std::filesystem::path destination = appFolder_.path("\\" + entryPath);
    if (auto made = makeFolderPath(destination.string()); !made) {
        // A file standing where the folder must be is named itself; otherwise the folder that
        // was to hold the new one refused it.
        const std::filesystem::path folder(made.error().file);
        noteWriteFailure((made.error().code == ENOTDIR ? folder : folder.parent_path()).string(),
                         made.error().code);
        return;
    }
    auto written = extractEntryFile(handle_, entryPath, destination.string());
    // A damaged entry stays a skipped entry; only the destination's refusal carries a number.
    if (!written && written.error().kind == ErrorKind::Io && written.error().code != 0) {
        noteWriteFailure(destination.parent_path().string(), written.error().code);
    }
}

void frmHPI::noteWriteFailure(std::string folder, int code) {
    if (writeFailure_) return;
    writeFailure_ = WriteFailure{std::move(folder), std::generic_category().message(code), code};
}

void frmHPI::clearRecord() {
    writeFailure_.reset();
    oversized_.clear();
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
