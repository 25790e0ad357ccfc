// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ExtractionRun.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "extract/ArchiveHandles.h"
#include "extract/EntryPath.h"
#include "extract/HpiArchive.h"
#include "pictures/GamePalette.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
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

std::vector<LooseFile> looseUnitFiles(const fs::path& taDirectory) {
    std::vector<LooseFile> files;
    const std::array<std::pair<std::string_view, std::string_view>, 2> kinds = {
        {{"units", ".fbi"}, {"unitpics", ".pcx"}}};
    for (const auto& [folderName, ending] : kinds) {
        const fs::path folder = core::resolveNoCase(taDirectory, folderName);
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        const std::string shownFolder = platform::pathText(folder.filename());
        const core::FileList listing(folder);
        for (std::size_t i = 0; i < listing.count(); ++i) {
            const std::string& name = listing.name(i);
            if (name.size() <= ending.size() || !core::endsWithNoCase(name, ending)) continue;
            files.push_back(
                {shownFolder + "\\" + name, std::string(folderName) + "\\" + name, listing.filePath(i)});
        }
    }
    return files;
}

namespace {

// What a missing archive of the game held, for the message that names it.
std::string whatItHolds(std::string_view name) {
    const std::string folded = core::fold(name);
    if (folded == kOriginalArchive) return ", the game's own units,";
    if (folded == kCoreContingencyArchive) return ", the Core Contingency units,";
    if (folded == kPatchArchive) return ", the 3.1 patch,";
    return "";
}

}  // namespace

std::string missingArchivesText(const std::vector<std::string>& missing,
                                const std::vector<std::string>& unreadable, const fs::path& taDirectory,
                                bool wroteFiles) {
    std::string text;
    const std::string folder = platform::pathText(taDirectory);
    for (const std::string& name : missing) {
        text += name + whatItHolds(name) + " is not in " + folder +
                ": it is not installed there, and nothing of it "
                "was extracted.\r\n";
    }
    for (const std::string& name : unreadable) {
        text += name +
                " cannot be read as an archive of the game (it may be damaged, or another kind of file): "
                "nothing of it was extracted.\r\n";
    }
    return text + (wroteFiles ? "The rest was extracted." : "Nothing was extracted.");
}

std::string takeBackText(const std::vector<TakenBack>& takenBack) {
    std::string text =
        "Extracting the archives chosen takes these files back to the copies of earlier archives:";
    for (const TakenBack& archive : takenBack) {
        const std::size_t count = archive.files.size();
        std::string lead;
        if (archive.archive == kLooseFileSource) {
            lead = count == 1 ? std::string("1 loose file: ") : std::to_string(count) + " loose files: ";
        } else {
            lead = (count == 1 ? std::string("1 file") : std::to_string(count) + " files") + " of " +
                   archive.archive + ": ";
        }
        text += "\r\n" + naming(lead, archive.files);
    }
    return text;
}

ExtractionRun::ExtractionRun(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield)
    : appFolder_(appFolder),
      prompts_(prompts),
      yield_(yield),
      extraction_(std::move(appFolder), prompts, std::move(yield)) {
    // The run names the archives it could not open in one message at its end.
    extraction_.showOpenErrors = false;
}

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

    std::vector<Planned> plan;
    if (!choice.advanced) {
        // The game's own archives are found without regard to case, as the game finds them.
        if (choice.original)
            plan.push_back(
                {core::resolveNoCase(taDirectory, kOriginalArchive), std::string(kOriginalStatus)});
        if (choice.cc)
            plan.push_back({core::resolveNoCase(taDirectory, kCoreContingencyArchive),
                            std::string(kCoreContingencyStatus)});
        if (choice.others) {
            for (const ArchiveListItem& item : list) {
                const std::string name = core::fold(item.name);
                if (name == kOriginalArchive || name == kCoreContingencyArchive || name == kPatchArchive) {
                    continue;
                }
                plan.push_back({taDirectory / item.name, extractingStatus(item.name), true});
            }
        }
        if (choice.patch)
            plan.push_back({core::resolveNoCase(taDirectory, kPatchArchive), std::string(kPatchStatus)});
    } else {
        for (const ArchiveListItem& item : list) {
            if (item.checked) plan.push_back({taDirectory / item.name, extractingStatus(item.name), true});
        }
    }
    // The game reads a loose file before any archive's copy: they come last, so they win.
    const std::vector<LooseFile> loose =
        !choice.advanced && choice.others ? looseUnitFiles(taDirectory) : std::vector<LooseFile>{};

    // Files of later archives that earlier ones would take back: said before anything happens.
    if (!deleteOld) {
        outcome.takenBack = filesTakenBack(plan, loose);
        if (!outcome.takenBack.empty() &&
            prompts_.question(takeBackText(outcome.takenBack) + "\r\n" + std::string(kTakeBackQuestion),
                              kTakeBackTitle) != core::Prompts::Answer::Yes) {
            sources_.reset();
            outcome.cancelled = true;
            return outcome;
        }
    }

    if (deleteOld) deleteUnitInformation(outcome);

    for (const Planned& archive : plan) {
        if (!writable()) break;
        setStatus(archive.status);
        process(archive.path, outcome);
        if (archive.clearStatus) setStatus("");
    }
    if (!loose.empty() && writable()) {
        setStatus(kLooseStatus);
        processLooseFiles(loose, outcome);
        setStatus("");
    }
    if (!choice.advanced) setStatus(kNormalModeEndStatus);

    outcome.openError = extraction_.openError;
    outcome.sources = sources_->summary();
    sources_.reset();
    if (!outcome.oversized.empty()) prompts_.message(oversizedText(outcome.oversized), kSkippedTitle);
    if (!outcome.clashing.empty()) prompts_.message(clashingText(outcome.clashing), kSkippedTitle);
    if (outcome.writeFailure) prompts_.message(writeFailureText(*outcome.writeFailure), kWriteFailureTitle);
    if (!outcome.missing.empty() || !outcome.unreadable.empty()) {
        prompts_.message(
            missingArchivesText(outcome.missing, outcome.unreadable, taDirectory, outcome.wroteFiles),
            kMissingArchivesTitle);
    }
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
    if (!opened) {
        std::error_code ec;
        (fs::exists(archive, ec) ? outcome.unreadable : outcome.missing)
            .push_back(archive.filename().string());
    }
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

void ExtractionRun::processLooseFiles(const std::vector<LooseFile>& files, ExtractionOutcome& outcome) {
    outcome.processed = true;
    const std::string source(kLooseFileSource);
    std::vector<fs::path> targets;
    targets.reserve(files.size());
    for (const LooseFile& file : files)
        targets.push_back(appFolder_.path("\\" + file.cacheEntry));
    // The files about to be replaced are unknown on record until the loose files are done.
    if (!sources_->sources().files.empty()) {
        if (auto marked = sources_->replacing(targets); !marked) {
            outcome.writeFailure = writeFailureOf(marked.error(), appFolder_.path(core::kUnitSourcesFile));
        }
    }
    for (std::size_t i = 0; i < files.size() && !outcome.writeFailure; ++i) {
        if (yield_) yield_();
        const LooseFile& file = files[i];
        const fs::path& target = targets[i];
        // Nothing is ever written outside the application folder, and a loose file that is one
        // the program keeps (the game folder is the application folder) is left as it is.
        if (!isSafeEntryPath(file.cacheEntry) || core::keptFileAt(appFolder_, file.source)) continue;
        const bool unitFile = core::endsWithNoCase(file.cacheEntry, ".fbi");
        const std::uintmax_t largest = unitFile ? core::kLargestUnitFile : core::kLargestUnitPicture;
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file.source, ec);
        if (ec) continue;  // gone, or no file: skipped as a damaged entry is
        const std::string named = file.entry + " (" + source + ")";
        if (size > largest) {
            outcome.oversized.push_back(named);
            continue;
        }
        if (auto made = makeParentFolders(target.string()); !made) {
            // A file standing where the folder must be is named itself.
            const Error& error = made.error();
            const fs::path folder(error.file);
            outcome.writeFailure =
                WriteFailure{(error.code == ENOTDIR ? folder : folder.parent_path()).string(),
                             std::generic_category().message(error.code), error.code};
            break;
        }
        if (fs::is_directory(fs::symlink_status(target, ec))) {
            outcome.clashing.push_back(named);
            continue;
        }
        // Read whole under the cap: a file that grew meanwhile is skipped.
        auto bytes = core::readWholeFile(file.source, largest);
        if (!bytes) continue;
        if (auto written = core::writeFileAtomically(target, *bytes); !written) {
            outcome.writeFailure = writeFailureOf(written.error(), target);
            continue;
        }
        core::noteCreated(target);
        sources_->written(source, file.entry, target);
        core::noteUnitFileChanged(target);  // a unit index of this process reads it again
        outcome.wroteFiles = true;
    }
    if (auto recorded = sources_->archiveDone(); !recorded && !outcome.writeFailure) {
        outcome.writeFailure = writeFailureOf(recorded.error(), appFolder_.path(core::kUnitSourcesFile));
    }
}

std::vector<TakenBack> ExtractionRun::filesTakenBack(const std::vector<Planned>& plan,
                                                     const std::vector<LooseFile>& loose) const {
    const UnitSources& record = sources_->sources();
    if (record.files.empty()) return {};
    std::vector<std::string> order;  // the sources in the order the run takes them
    for (const Planned& archive : plan)
        order.push_back(archive.path.filename().string());
    if (!loose.empty()) order.emplace_back(kLooseFileSource);
    // Only a source taken after the last time a recorded archive is taken, and earlier than it,
    // can take one of its files back; most runs have none, and open no archive here.
    std::vector<std::string> recorded;
    for (const auto& [file, source] : record.files) {
        if (std::find(recorded.begin(), recorded.end(), source.archive) == recorded.end())
            recorded.push_back(source.archive);
    }
    const bool possible = std::any_of(recorded.begin(), recorded.end(), [&order](const std::string& archive) {
        const auto last = std::find(order.rbegin(), order.rend(), archive);
        return std::any_of(order.rbegin(), last,
                           [&archive](const std::string& later) { return isEarlierSource(later, archive); });
    });
    if (!possible) return {};

    // Which source each recorded file ends with, run as planned.
    std::map<std::string, std::string> last;
    const auto takes = [&](const fs::path& target, const std::string& source) {
        const auto file = unitCacheFile(appFolder_, target);
        if (file && record.find(*file) != nullptr) last[*file] = source;
    };
    for (const Planned& archive : plan) {
        auto opened = HpiArchive::open(archive.path);
        if (!opened) continue;
        const std::string name = archive.path.filename().string();
        for (const HpiEntry& entry : opened->entries()) {
            if (entry.isDirectory || !passesExtractionFilter(entry.path) || !isSafeEntryPath(entry.path) ||
                isOversizedEntry(entry.path, entry.size)) {
                continue;
            }
            takes(appFolder_.path("\\" + entry.path), name);
        }
    }
    for (const LooseFile& file : loose)
        takes(appFolder_.path("\\" + file.cacheEntry), std::string(kLooseFileSource));

    std::vector<TakenBack> takenBack;
    for (const auto& [file, source] : last) {
        const std::string& before = record.find(file)->archive;
        if (source == before || !isEarlierSource(source, before)) continue;
        auto it = std::find_if(takenBack.begin(), takenBack.end(),
                               [&before](const TakenBack& archive) { return archive.archive == before; });
        if (it == takenBack.end()) it = takenBack.insert(takenBack.end(), TakenBack{before, {}});
        it->files.push_back(file);
    }
    return takenBack;
}

}  // namespace velmora::extract
