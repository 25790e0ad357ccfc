// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ExtractionRun.h"

#include "core/FileIo.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "extract/ArchiveHandles.h"
#include "extract/EntryPath.h"
#include "extract/HpiArchive.h"
#include "pictures/GamePalette.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

// The spellings of archive names the list accepts, compared with case.
constexpr std::array<std::string_view, 10> kListedEndings = {".hpi", ".HPI", ".UFO", ".ufo", ".Hpi",
                                                             ".Ufo", ".ccx", ".CCX", ".Ccx", ".gp3"};

// Deletes every file of `folder` (not its folders). A file that cannot be deleted stays.
void deleteFilesIn(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator dir(folder, ec), end; !ec && dir != end; dir.increment(ec)) {
        std::error_code typeError;
        if (!dir->is_directory(typeError) || dir->is_symlink(typeError)) files.push_back(dir->path());
    }
    for (const fs::path& file : files) {
        // Cached unit files are forgotten while they still exist, which keeps forgetting cheap.
        core::ProfileFile::forget(file);
        std::error_code removeError;
        fs::remove(file, removeError);
    }
}

// The run holds its flag for as long as it lasts, whichever way it ends.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

// The refusal of `target` by its folder, when `error` carries the system's reason.
std::optional<WriteFailure> writeFailureOf(const Error& error, const fs::path& target) {
    if (error.kind != ErrorKind::Io || error.code == 0) return std::nullopt;
    return WriteFailure{target.parent_path().string(), std::generic_category().message(error.code),
                        error.code};
}

}  // namespace

std::string extractingStatus(std::string_view archiveName) {
    return "Extracting Data from " + std::string(archiveName) + ", please wait...";
}

std::string writeFailureText(const WriteFailure& failure) {
    return "Velmora cannot write into " + failure.folder + ": " + failure.reason +
           ".\r\nThe extraction stopped there; extract again once the folder can take the files.";
}

namespace {

// `text`, then the first kOversizedNamed of `entries`, how many more there were, and a full stop.
std::string naming(std::string text, const std::vector<std::string>& entries) {
    const std::size_t named = std::min(entries.size(), kOversizedNamed);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) text += ", ";
        text += entries[i];
    }
    if (entries.size() > named) text += " and " + std::to_string(entries.size() - named) + " more";
    return text + ".";
}

}  // namespace

std::string oversizedText(const std::vector<std::string>& entries) {
    return naming(entries.size() == 1
                      ? std::string("1 file was too large to be a unit file or picture and was skipped: ")
                      : std::to_string(entries.size()) +
                            " files were too large to be unit files or pictures and were skipped: ",
                  entries);
}

std::string clashingText(const std::vector<std::string>& entries) {
    return naming(entries.size() == 1
                      ? std::string("1 file was skipped because its path runs through a file, or a folder "
                                    "stands where it goes: ")
                      : std::to_string(entries.size()) +
                            " files were skipped because their paths run through a file, or a folder "
                            "stands where they go: ",
                  entries);
}

bool isListedArchiveName(std::string_view fileName) {
    if (fileName.size() < 4) return false;
    const std::string_view ending = fileName.substr(fileName.size() - 4);
    return std::find(kListedEndings.begin(), kListedEndings.end(), ending) != kListedEndings.end();
}

std::vector<std::string> archiveNames(const core::FileList& files) {
    std::vector<std::string> names;
    for (const std::string& name : files.names()) {
        if (isListedArchiveName(name)) names.push_back(name);
    }
    return names;
}

bool isTaDirectory(const core::FileList& files) {
    return std::any_of(files.names().begin(), files.names().end(),
                       [](const std::string& name) { return core::fold(name) == "totala.exe"; });
}

bool confirmTaDirectory(const core::FileList& files, core::Prompts& prompts) {
    if (isTaDirectory(files)) return true;
    prompts.message(kTaDirectoryMissingText, kTaDirectoryMissingTitle);
    return false;
}

ExtractionRun::ExtractionRun(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield)
    : appFolder_(appFolder), prompts_(prompts), extraction_(std::move(appFolder), prompts, std::move(yield)) {}

ExtractionOutcome ExtractionRun::run(const fs::path& taDirectory, const ExtractionChoice& choice,
                                     std::vector<ArchiveListItem> list, const StatusText& status) {
    ExtractionOutcome outcome;
    // ArchiveExtraction holds one archive at a time: a click that arrives during a wait of
    // this run must not start another one.
    if (running_) return outcome;
    const RunningFlag flag(running_);
    outcome.started = true;
    const auto setStatus = [&status](std::string_view text) {
        if (status) status(std::string(text));
    };
    // Yes deletes, No keeps the old data and extracts all the same, Cancel stops here.
    bool deleteOld = false;
    if (choice.deleteOld) {
        const auto answer = prompts_.questionOrCancel(kDeleteQuestionText, kDeleteQuestionTitle);
        if (answer == core::Prompts::Answer::Cancel) {
            outcome.cancelled = true;
            return outcome;
        }
        deleteOld = answer == core::Prompts::Answer::Yes;
    }
    extraction_.clearRecord();
    sources_.emplace(appFolder_);
    // Once the application folder has refused a file, every further one would fail alike: the
    // run copies nothing more.
    const auto writable = [&outcome] { return !outcome.writeFailure; };

    if (deleteOld) deleteUnitInformation(outcome);

    if (!choice.advanced) {
        // The game's own archives are found without regard to case, as the game finds them.
        if (choice.original && writable()) {
            setStatus(kOriginalStatus);
            process(core::resolveNoCase(taDirectory, kOriginalArchive), outcome);
        }
        if (choice.cc && writable()) {
            setStatus(kCoreContingencyStatus);
            process(core::resolveNoCase(taDirectory, kCoreContingencyArchive), outcome);
        }
        if (choice.others) {
            for (const ArchiveListItem& item : list) {
                if (!writable()) break;
                const std::string name = core::fold(item.name);
                if (name == kOriginalArchive || name == kCoreContingencyArchive || name == kPatchArchive) {
                    continue;
                }
                setStatus(extractingStatus(item.name));
                process(taDirectory / item.name, outcome);
                setStatus("");
            }
        }
        if (choice.patch && writable()) {
            setStatus(kPatchStatus);
            process(core::resolveNoCase(taDirectory, kPatchArchive), outcome);
        }
        setStatus(kNormalModeEndStatus);
    } else {
        for (const ArchiveListItem& item : list) {
            if (!writable()) break;
            if (!item.checked) continue;
            setStatus(extractingStatus(item.name));
            process(taDirectory / item.name, outcome);
            setStatus("");
        }
    }

    outcome.openError = extraction_.openError;
    outcome.sources = sources_->summary();
    sources_.reset();
    if (!outcome.oversized.empty()) prompts_.message(oversizedText(outcome.oversized), kOversizedTitle);
    if (!outcome.clashing.empty()) prompts_.message(clashingText(outcome.clashing), kOversizedTitle);
    if (outcome.writeFailure) prompts_.message(writeFailureText(*outcome.writeFailure), kWriteFailureTitle);
    return outcome;
}

void ExtractionRun::deleteUnitInformation(ExtractionOutcome& outcome) {
    // The record goes first: a run stopped while the files go leaves none named that is gone. A
    // record that cannot go would name them all, so nothing is deleted then.
    if (auto cleared = sources_->clear(); !cleared) {
        outcome.writeFailure = writeFailureOf(cleared.error(), appFolder_.path(core::kUnitSourcesFile));
        return;
    }
    // Each step on its own: one that fails is skipped and the next one runs.
    (void)makeParentFolders(appFolder_.path("\\units\\").string());
    (void)makeParentFolders(appFolder_.path("\\unitpics\\").string());
    deleteFilesIn(appFolder_.path("\\units\\"));
    deleteFilesIn(appFolder_.path("\\unitpics\\"));
    const fs::path store = appFolder_.path("\\UnitInfo.dat");
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(store, ec))) {
        fs::remove(store, ec);
        core::ProfileFile::forget(store);
    }
}

void ExtractionRun::process(const fs::path& archive, ExtractionOutcome& outcome) {
    const std::string path = archive.string();
    outcome.archives.push_back(path);
    extraction_.open(path);
    const bool opened = extraction_.openError == 0;
    // The files this archive is about to replace are unknown on record until it is done.
    if (!sources_->sources().files.empty()) {
        if (auto marked = sources_->replacing(destinations()); !marked) {
            outcome.writeFailure = writeFailureOf(marked.error(), appFolder_.path(core::kUnitSourcesFile));
        }
    }
    if (!outcome.writeFailure) extraction_.extractUnitFiles();
    extraction_.close();
    outcome.processed = true;
    const std::string archiveName = archive.filename().string();
    for (const std::string& entry : extraction_.oversizedEntries())
        outcome.oversized.push_back(entry + " (" + archiveName + ")");
    for (const std::string& entry : extraction_.clashingEntries())
        outcome.clashing.push_back(entry + " (" + archiveName + ")");
    if (!outcome.writeFailure) outcome.writeFailure = extraction_.writeFailure();
    for (const auto& file : extraction_.writtenFiles()) {
        sources_->written(archiveName, file.entry, file.target);
        core::noteUnitFileChanged(file.target);  // a unit index of this process reads it again
    }
    outcome.wroteFiles = outcome.wroteFiles || !extraction_.writtenFiles().empty();
    extraction_.clearRecord();
    // What this archive wrote is on record before the next one starts, also when the run stops
    // here; a folder that refuses the record is reported like any other refusal, once.
    if (auto recorded = sources_->archiveDone(); !recorded && !outcome.writeFailure) {
        outcome.writeFailure = writeFailureOf(recorded.error(), appFolder_.path(core::kUnitSourcesFile));
    }
    if (opened && !outcome.writeFailure && core::fold(archiveName) == kOriginalArchive) {
        writeMissingPalette(archive, outcome);
    }
}

std::vector<fs::path> ExtractionRun::destinations() const {
    std::vector<fs::path> targets;
    for (const ArchiveExtraction::EntryItem& item : extraction_.entries.items) {
        if (item.kind != 0 || !passesExtractionFilter(item.path) || !isSafeEntryPath(item.path) ||
            isOversizedEntry(item.path, item.size)) {
            continue;
        }
        targets.push_back(appFolder_.path("\\" + item.path));
    }
    return targets;
}

void ExtractionRun::writeMissingPalette(const fs::path& archive, ExtractionOutcome& outcome) {
    // Unit pictures need the game's colours; the game's main archive carries them. A palette.dat
    // that is there already is the user's and stays as it is.
    const fs::path target = appFolder_.path("\\palette.dat");
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) return;
    auto opened = HpiArchive::open(archive);
    if (!opened) return;
    const auto index = opened->find("palettes\\PALETTE.PAL");
    if (!index) return;
    const HpiEntry& entry = opened->entries()[*index];
    if (entry.isDirectory || entry.size != pictures::kGamePalSize) return;
    auto pal = opened->read(*index);
    if (!pal) return;
    auto dat = pictures::paletteDatFromGamePal(*pal);
    if (!dat) return;
    auto written = core::writeFileAtomically(target, *dat);
    if (written) {
        core::noteCreated(target);
        outcome.wroteFiles = true;
    } else {
        outcome.writeFailure = writeFailureOf(written.error(), target);
    }
}

}  // namespace velmora::extract
