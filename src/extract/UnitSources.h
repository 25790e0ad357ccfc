// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where each file of the unit cache came from: the record the extraction run keeps in
// UnitSources.txt, read by velmora-cli sources, the unit cells' tool tips and the status bars.
//
// The record is plain text, one line per file, fields separated by TABs:
//
//     # Velmora: where each file of the unit cache came from
//     # FILE, ARCHIVE, ENTRY, REPLACED ARCHIVES (oldest first, ";" between them); TABs between
//     # last run: archives 3, unit files 5, pictures 2, replaced 2
//     units/ARMCOM.FBI<TAB>rev31.gp3<TAB>units\ARMCOM.FBI<TAB>totala1.hpi
//
// FILE (relative to the application folder, "/" between folders, spelt as on disk), ARCHIVE (the
// archive's file name, or "loose file" for a file taken from the game folder's own units or
// unitpics folder, which no archive name can be), ENTRY (the path inside the archive, or below
// the game folder for a loose file: "Units\ARMVP.FBI") and REPLACED (the archives of the copies
// this file replaced, oldest first, ";" between them; empty when none). Names keep the
// archives' windows-1252 bytes; a control byte, "%" or ";" inside a name is written "%XX".
// Lines starting with "#" are comments, except the "# last run:" line, whose "taken back" and
// "loose files" counts follow the four others only when they are not 0. A line that does not read
// (wrong field count, a bad escape, a file outside units and unitpics, a name longer than
// kLongestRecordName, more than kMostReplacedArchives replaced archives, or more bytes than such
// a line can have) is no record, and the next record written leaves it out.
namespace velmora::extract {

/// The ARCHIVE of a file taken from the game folder's own units or unitpics folder. Archive
/// names end in an archive's ending (".hpi", ".ufo", ...), so no archive is named so.
inline constexpr std::string_view kLooseFileSource = "loose file";

/// True when `a` comes before `b` in the order the game reads its files, which the normal
/// extraction follows: totala1.hpi, ccdata.ccx, every other archive (by name, as the archive
/// list shows them), rev31.gp3, then the loose files. Names compare without regard to case.
/// A file of `b` replaced by one of `a` is taken back to an older copy.
bool isEarlierSource(std::string_view a, std::string_view b);

/// The longest name a record line carries (before "%XX" escapes): entry paths have at most 255
/// characters and file names as many, each of up to a few bytes.
inline constexpr std::size_t kLongestRecordName = 1024;
/// How many replaced archives a file's line keeps: the latest ones, older ones give way.
inline constexpr std::size_t kMostReplacedArchives = 64;
/// The longest line the program writes: FILE, ARCHIVE, ENTRY and every replaced archive at their
/// longest, each byte escaped, with a separator after each. A longer line is not read at all.
inline constexpr std::size_t kLongestRecordLine = (3 + kMostReplacedArchives) * (3 * kLongestRecordName + 1);

/// One file of the unit cache and where it came from.
struct UnitSource {
    std::string file;                   ///< "units/ARMCOM.FBI", relative to the application folder
    std::string archive;                ///< "rev31.gp3"
    std::string entry;                  ///< "units\ARMCOM.FBI"
    std::vector<std::string> replaced;  ///< archives of the replaced copies, oldest first

    friend bool operator==(const UnitSource&, const UnitSource&) = default;
};

/// What one extraction run put into the unit cache.
struct RunSummary {
    std::size_t archives = 0;    ///< archives that wrote at least one file into the unit cache
    std::size_t unitFiles = 0;   ///< .fbi files written (each file once)
    std::size_t pictures = 0;    ///< .pcx files written (each file once)
    std::size_t replaced = 0;    ///< of those, files that replaced a copy from a known earlier archive
    std::size_t takenBack = 0;   ///< of those, files that replaced a copy from a known later archive
    std::size_t looseFiles = 0;  ///< of those, files taken from the game folder's loose files

    friend bool operator==(const RunSummary&, const RunSummary&) = default;
};

/// The record: every file it knows, by FILE, and the last run's summary.
struct UnitSources {
    std::map<std::string, UnitSource> files;
    std::optional<RunSummary> lastRun;

    /// The record of `file` ("units/ARMCOM.FBI"), or nullptr.
    [[nodiscard]] const UnitSource* find(std::string_view file) const;
};

/// The record in the application folder; empty when there is none or it cannot be read. Lines
/// that do not read are left out, and so are those of files no longer in the unit cache.
UnitSources readUnitSources(const core::AppFolder& app);

/// Says whether a file's line ("units/ARMCOM.FBI") is kept.
using FileFilter = std::function<bool(const std::string& file)>;

/// The record as it is read from `text`; with `keep`, only the lines of the files it keeps.
UnitSources parseUnitSources(std::string_view text, const FileFilter& keep = {});

/// The record's text: the comment lines, the last run's line when there is one, then one line per
/// file in the order of FILE.
std::string unitSourcesText(const UnitSources& sources);

/// One record line without its line end: FILE, ARCHIVE, ENTRY and REPLACED with TABs between.
std::string unitSourceLine(const UnitSource& source);

/// Writes the record atomically (temporary file and rename). Io error, with the system's error
/// number, when the folder refuses it; the old record stays then.
Result<void> writeUnitSources(const core::AppFolder& app, const UnitSources& sources);

/// The FILE of `target`, a path below the application folder, when it lies in the unit cache
/// (units or unitpics, in any case): "units/ARMCOM.FBI". nullopt for anything else.
std::optional<std::string> unitCacheFile(const core::AppFolder& app, const std::filesystem::path& target);

/// "Last extraction: 5 unit files and 2 pictures from 3 archives; 2 files replaced by a later
/// archive" (the part after ";" only when a file was replaced); loose files add " and 2 loose
/// files" after the archives, files taken back "1 file replaced by an earlier archive".
std::string runSummaryText(const RunSummary& summary);

/// The tool tip line of a unit file: "From rev31.gp3" or, when it replaced earlier copies,
/// "From totala1.hpi, replaced by rev31.gp3" (every archive in the order they wrote the file; an
/// archive that wrote the file again right after itself is named once). A loose file is "a
/// loose file": "From totala1.hpi, replaced by a loose file".
std::string unitSourceText(const UnitSource& source);

/// unitSourceText for the unit file `unitFileName` of the units folder; "" when the record does
/// not know it.
std::string unitFileSourceText(const UnitSources& sources, const core::AppFolder& app,
                               std::string_view unitFileName);

/// Keeps the record up to date during an extraction run: each archive's files join it, the
/// run's summary grows, and the record is written once per archive.
class UnitSourcesRecorder {
public:
    /// Reads the record of `app`; files no longer in the unit cache are dropped from it.
    explicit UnitSourcesRecorder(core::AppFolder app);

    /// Before an archive writes the files at `targets` (paths below the application folder):
    /// those the record names are left out of the record on disk until archiveDone, so a run
    /// stopped while they are replaced leaves them unknown rather than named after an archive
    /// whose bytes they may no longer hold. Writes the record only when it names one of them; Io
    /// error when the folder refuses it.
    Result<void> replacing(const std::vector<std::filesystem::path>& targets);

    /// A file that `archive` (or kLooseFileSource) wrote from `entry` at `target` (a path below
    /// the application folder). Files outside the unit cache are not recorded. A copy that the
    /// same archive wrote before is no replaced copy: the file is simply written again; a copy
    /// of a later archive (isEarlierSource) is taken back. The line keeps the latest
    /// kMostReplacedArchives replaced archives.
    void written(const std::string& archive, const std::string& entry, const std::filesystem::path& target);

    /// Writes the record when this archive added files or the stored summary is not this run's.
    /// Io error when the folder refuses it.
    Result<void> archiveDone();

    /// Forgets every file and removes the record: the deletion of the unit cache calls it before
    /// the first file goes, so a run stopped while it deletes leaves no line naming a file that is
    /// gone. Io error, with the system's error number, when the record stays.
    Result<void> clear();

    [[nodiscard]] const RunSummary& summary() const { return summary_; }
    [[nodiscard]] const UnitSources& sources() const { return sources_; }

private:
    core::AppFolder app_;
    UnitSources sources_;
    RunSummary summary_;
    // What the last write of a file in this run replaced: nothing known, a copy of an earlier
    // archive (the file replaced by a later one), or one of a later archive (taken back).
    enum class Replaced { Nothing, ByLater, ByEarlier };
    std::map<std::string, Replaced> runFiles_;  // FILE -> what it replaced during this run
    std::vector<std::string> runArchives_;
    bool changed_ = false;
};

}  // namespace velmora::extract
