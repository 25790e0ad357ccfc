// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "core/Prompts.h"
#include "extract/ArchiveExtraction.h"
#include "extract/UnitSources.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::extract {

/// What the extraction run says to the user.
inline constexpr std::string_view kTaDirectoryMissingText =
    "Please choose the TA directory before extracting!";
inline constexpr std::string_view kTaDirectoryMissingTitle = "TA Directory not found ";
inline constexpr std::string_view kDeleteQuestionText =
    "This will delete your current unit profile \r\nas well as the stored unit information.\r\n"
    " Are you sure you want to continue?\r\nYes deletes them first; No keeps the old data and extracts all "
    "the "
    "same; Cancel stops before anything happens.";
inline constexpr std::string_view kDeleteQuestionTitle = "Delete Unit Information";
inline constexpr std::string_view kRestartText = "The program must be restarted to load the new units";
inline constexpr std::string_view kRestartTitle = "Restart Needed";
inline constexpr std::string_view kWriteFailureTitle = "Extraction Stopped";
/// The title of the messages naming entries skipped: too large, or with no place to go.
inline constexpr std::string_view kSkippedTitle = "Files Skipped";
/// How many skipped entries the message names before it only counts the rest.
inline constexpr std::size_t kOversizedNamed = 5;

/// The message of a run the application folder stopped: "Velmora cannot write into FOLDER:
/// REASON." and what that meant for the run.
std::string writeFailureText(const WriteFailure& failure);

/// The message naming the entries skipped as too large (each "units\BIG.FBI (x.ufo)"): the
/// first kOversizedNamed of them and how many more there were.
std::string oversizedText(const std::vector<std::string>& entries);

/// The message naming the entries skipped because their path runs through a file, or a folder
/// stands where their file goes (each "units\A.FBI\x.fbi (odd.ufo)"), named as oversizedText
/// names its entries.
std::string clashingText(const std::vector<std::string>& entries);

/// The game's own archives, which the normal mode takes in a fixed place of its order.
inline constexpr std::string_view kOriginalArchive = "totala1.hpi";
inline constexpr std::string_view kCoreContingencyArchive = "ccdata.ccx";
inline constexpr std::string_view kPatchArchive = "rev31.gp3";

/// The status texts of the normal mode: the fixed archives', and the blanks it ends with.
inline constexpr std::string_view kOriginalStatus = "Extracting Data from totala1.hpi , please wait...";
inline constexpr std::string_view kCoreContingencyStatus = "Extracting Data from ccdata.ccx, please wait...";
inline constexpr std::string_view kPatchStatus = "Extracting Data from rev31.gp3, please wait...";
inline constexpr std::string_view kNormalModeEndStatus = "           ";

/// The status text while any other archive is extracted: "Extracting Data from ", the name and
/// ", please wait...".
std::string extractingStatus(std::string_view archiveName);

/// The status text while the game folder's loose unit files and pictures are taken.
inline constexpr std::string_view kLooseStatus =
    "Extracting the loose files of units and unitpics, please wait...";

/// A unit file or picture lying loose in the game folder, which the game reads before any
/// archive's copy.
struct LooseFile {
    std::string entry;             ///< its path below the game folder, "\" between: "Units\ARMVP.FBI"
    std::string cacheEntry;        ///< where it goes below the application folder: "units\ARMVP.FBI"
    std::filesystem::path source;  ///< the file itself
};

/// The loose files of the game folder `taDirectory`: the files of its units folder whose names end
/// in ".fbi" and those of its unitpics folder whose names end in ".pcx", folders and endings in
/// any case, hidden files left out, in the order of a listing. Empty when there are none.
std::vector<LooseFile> looseUnitFiles(const std::filesystem::path& taDirectory);

/// The message naming the chosen archives the run could not extract: those missing from
/// `taDirectory`, each with what it holds ("ccdata.ccx, the Core Contingency units, is not in
/// ..."), and those that are no archive the program can read; then whether the rest was
/// extracted (`wroteFiles`) or nothing was.
std::string missingArchivesText(const std::vector<std::string>& missing,
                                const std::vector<std::string>& unreadable,
                                const std::filesystem::path& taDirectory, bool wroteFiles);
inline constexpr std::string_view kMissingArchivesTitle = "Archives Not Extracted";

/// The cached files of one archive that a run will take back to an earlier archive's copy
/// (FILE names of the record, "units/ARMDRILL.FBI").
struct TakenBack {
    std::string archive;  ///< the later archive, or kLooseFileSource
    std::vector<std::string> files;

    friend bool operator==(const TakenBack&, const TakenBack&) = default;
};

/// "Extracting the archives chosen takes these files back to the copies of earlier archives:"
/// and a line per archive: how many files and the first kOversizedNamed of them.
std::string takeBackText(const std::vector<TakenBack>& takenBack);
/// Asked after takeBackText before such a run: Yes goes on, No stops it.
inline constexpr std::string_view kTakeBackQuestion =
    "Extract all the same? No stops before anything is extracted.";
inline constexpr std::string_view kTakeBackTitle = "Extract Earlier Archives";

/// True when the archive list shows a file of this name: its last four characters are exactly
/// one of ".hpi", ".HPI", ".UFO", ".ufo", ".Hpi", ".Ufo", ".ccx", ".CCX", ".Ccx" and ".gp3".
/// False for any other spelling (".GP3", ".hPi") and for names shorter than four characters.
bool isListedArchiveName(std::string_view fileName);

/// The archive list of a folder listing: the names that isListedArchiveName accepts, in
/// the order of `files`. Empty for an empty or unreadable folder.
std::vector<std::string> archiveNames(const core::FileList& files);

/// True when one of `files` is named "totala.exe" in small letters (TOTALA.EXE
/// counts; totala.exe.bak does not). False for an empty or unreadable folder.
bool isTaDirectory(const core::FileList& files);

/// True when `files` lists the TA directory; otherwise shows "Please choose the TA directory
/// before extracting!" titled "TA Directory not found " and returns false.
bool confirmTaDirectory(const core::FileList& files, core::Prompts& prompts);

/// One item of the archive list: a file name of the TA directory and its check box.
struct ArchiveListItem {
    std::string name;
    bool checked = false;
};

/// The dialog's choices as they stand when a run starts.
struct ExtractionChoice {
    bool deleteOld = false;  ///< "Delete old unit data "
    bool original = false;   ///< "Original Units": totala1.hpi first
    bool cc = false;         ///< "Core Contingency Units": ccdata.ccx second
    bool others = false;     ///< "Look for other units": every other listed archive next, and
                             ///< the game folder's loose files after everything
    bool patch = false;      ///< "I have the 3.1 patch installed": rev31.gp3 last
    bool advanced = false;   ///< "Advanced" pressed: the checked list items instead of the four options
};

/// How a run went.
struct ExtractionOutcome {
    /// False when the run was refused because another one was under way; nothing was done then.
    bool started = false;
    /// True when the deletion question was answered Cancel, or the question whether to take
    /// files back to earlier archives No: the run stopped before it did anything.
    bool cancelled = false;
    /// The cached files the run was to take back to earlier archives' copies, as it asked.
    std::vector<TakenBack> takenBack;
    /// The chosen archives that are not in the game folder, and those there that could not be
    /// opened as archives (file names, in order).
    std::vector<std::string> missing;
    std::vector<std::string> unreadable;
    /// The processed flag: true once an archive was handed to ArchiveExtraction.
    bool processed = false;
    /// The open-error flag after the run: 1 when the most recent archive open failed.
    int openError = 0;
    /// The full path of every archive handed to ArchiveExtraction, in order.
    std::vector<std::string> archives;
    /// The entries not taken because they are too large for a unit file or picture, each as
    /// "units\BIG.FBI (x.ufo)", in order.
    std::vector<std::string> oversized;
    /// The entries skipped because their path runs through a file, or a folder stands where
    /// their file goes (an odd archive, or one at odds with an earlier one), in the same form.
    std::vector<std::string> clashing;
    /// Set when the application folder refused a file: the run stopped copying there.
    std::optional<WriteFailure> writeFailure;
    /// What the run put into the unit cache (also kept in the record of UnitSources.txt).
    RunSummary sources;

    /// True once the run wrote a file into the application folder (an archive's file, or the
    /// game palette).
    bool wroteFiles = false;

    /// True exactly when the run processed an archive (or the loose files), wrote a file and
    /// nothing was refused by the application folder: the program must then say "The program
    /// must be restarted to load the new units" and end. An archive that was missing does not
    /// keep the others' units from being loaded. A run that wrote nothing (every entry too
    /// large, damaged or skipped) has nothing new to load.
    [[nodiscard]] bool restartRequired() const { return started && processed && !writeFailure && wroteFiles; }
};

/// The extraction run: optionally deletes the unit cache and the unit profile store, then hands
/// the chosen archives of the TA directory one after another to ArchiveExtraction, which copies
/// their unit files and unit pictures into the application folder. The extraction dialog and
/// velmora-cli extract both drive it.
///
/// While the run waits for window events (before each archive and once per archive entry)
/// another click may arrive: a second run is refused, and the run works on the copies of the
/// folder, the choices and the list it was started with, so nothing changed meanwhile reaches it.
class ExtractionRun {
public:
    /// Receives each status text as it is set (the text of the dialog's status bar).
    using StatusText = std::function<void(const std::string&)>;

    /// `appFolder` receives the files; `prompts` asks the deletion question and shows the
    /// ArchiveExtraction's messages; `yield` lets pending window events run.
    ExtractionRun(core::AppFolder appFolder, core::Prompts& prompts, core::Yield yield = {});
    ExtractionRun(const ExtractionRun&) = delete;
    ExtractionRun& operator=(const ExtractionRun&) = delete;

    /// Runs once over `list`, the archive list of `taDirectory`, with `choice`; every status
    /// text goes to `status` (which may be empty). With "Delete old unit data " chosen it first
    /// asks whether to delete: Yes deletes, No keeps everything and goes on, Cancel ends the run
    /// before anything happens (outcome.cancelled). Without the deletion, when the archives
    /// chosen would take cached files of later archives (isEarlierSource) back to earlier
    /// copies, it says which (takeBackText) and asks kTakeBackQuestion: No ends the run before
    /// anything happens. With "Look for other units", the game folder's loose files
    /// (looseUnitFiles) are taken after every archive, as the game prefers them, under the same
    /// size caps; a loose file that is itself one the program keeps (the game folder is the
    /// application folder) is left alone. Steps that fail (a file that cannot be
    /// deleted, an archive that cannot be opened, a damaged entry) are skipped and the run goes
    /// on; the archives that were missing or could not be opened are named in one message at
    /// the end (missingArchivesText). Unit files and
    /// pictures too large for their kind are skipped and named in one message at the end, and so
    /// are entries whose path runs through a file or whose file would replace a folder. Once
    /// the application folder refuses a file or folder (no permission, no space, a name too
    /// long), the run copies nothing more and ends with one message naming the folder and the
    /// reason. After each archive the record of where each cached file came from
    /// (UnitSources.txt) is written; the deletion removes it with the unit cache. Returns an
    /// outcome with started false, having done nothing, while another run is under way. The
    /// restart message is left to the caller.
    ExtractionOutcome run(const std::filesystem::path& taDirectory, const ExtractionChoice& choice,
                          std::vector<ArchiveListItem> list, const StatusText& status);

    /// True while a run is under way (also during its waits).
    [[nodiscard]] bool running() const { return running_; }

    /// 1 when the most recent archive open failed.
    /// It keeps its value from run to run.
    [[nodiscard]] int openError() const { return extraction_.openError; }

private:
    // An archive the run is to extract, with the status text shown meanwhile and whether the
    // status line is emptied after it.
    struct Planned {
        std::filesystem::path path;
        std::string status;
        bool clearStatus = false;
    };

    void deleteUnitInformation(ExtractionOutcome& outcome);
    void process(const std::filesystem::path& archive, ExtractionOutcome& outcome);
    void processLooseFiles(const std::vector<LooseFile>& files, ExtractionOutcome& outcome);
    // The record's files that `plan` and then `loose` would leave with an earlier archive's copy.
    [[nodiscard]] std::vector<TakenBack> filesTakenBack(const std::vector<Planned>& plan,
                                                        const std::vector<LooseFile>& loose) const;
    // Where the open archive's unit files and pictures go, as extractUnitFiles finds them.
    [[nodiscard]] std::vector<std::filesystem::path> destinations() const;
    void writeMissingPalette(const std::filesystem::path& archive, ExtractionOutcome& outcome);

    core::AppFolder appFolder_;
    core::Prompts& prompts_;
    core::Yield yield_;
    ArchiveExtraction extraction_;
    std::optional<UnitSourcesRecorder> sources_;  // during a run
    bool running_ = false;
};

}  // namespace velmora::extract
