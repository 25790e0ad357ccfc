// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/UnitSources.h"

#include "core/FileIo.h"
#include "core/FileList.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/File.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeading = "# Velmora: where each file of the unit cache came from";
constexpr std::string_view kFieldsComment =
    "# FILE, ARCHIVE, ENTRY, REPLACED ARCHIVES (oldest first, \";\" between them); TABs between";
// Prefix of the summary line; parseUnitSources must test for it before the general "#" comment
// rule, or the summary would be skipped as a comment.
constexpr std::string_view kLastRunLead = "# last run: ";
// The last run's line: these labels, each followed by a blank and its count, ", " between them.
// The first four are always there; the others follow when they are not 0.
constexpr std::array<std::string_view, 6> kLastRunLabels = {"archives", "unit files", "pictures",
                                                            "replaced", "taken back", "loose files"};
// Parsing needs at least this many parts and writing always emits them, so a zero among the first
// four is still written, as in "replaced 0".
constexpr std::size_t kLastRunLabelsAlways = 4;
// The largest record read: a few hundred bytes per file for tens of thousands of files.
constexpr std::uintmax_t kLargestRecord = std::uintmax_t{64} << 20;

// Bytes that would break the line format: control bytes (TAB, CR and LF among them), DEL, the
// escape sign itself and the REPLACED separator. Bytes from 0x80 up pass raw, so windows-1252
// names stay as they are.
bool needsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%' || c == ';'; }

// Each such byte becomes "%" and two uppercase hex digits: TAB (0x09) gives "%09" and ";" (0x3B)
// gives "%3B". A name therefore grows at most threefold, which kLongestRecordLine counts on.
std::string escaped(std::string_view name) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            out += '%';
            out += kHex[byte >> 4U];
            out += kHex[byte & 0x0FU];
        } else {
            out += c;
        }
    }
    return out;
}

// Value of one hex digit in either case, or -1 for anything else; lowercase is accepted on reading
// although escaped writes only uppercase.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses escaped, or nullopt for a field this program could not have written: one too long, a
// raw byte that needsEscape, a "%" without two hex digits after it, or a decoded name over
// kLongestRecordName.
std::optional<std::string> unescaped(std::string_view field) {
    // Escaped, a name takes at most three bytes for each of its own.
    if (field.size() > 3 * kLongestRecordName) return std::nullopt;
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte != '%') {
            if (needsEscape(byte)) return std::nullopt;  // written raw: not a line this program wrote
            out += field[i];
            continue;
        }
        // Testing i + 1 and i + 2 before reading keeps a trailing "%" or "%A" from reading past
        // the field; either one makes the field fail.
        const int high = i + 1 < field.size() ? hexDigit(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? hexDigit(field[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>((high << 4) | low);
        // Skips the two digits just used; the loop's ++i then moves past the last of them.
        i += 2;
    }
    // The first check bounds the escaped bytes; this one bounds the decoded name, so 1025 plain
    // bytes pass the first check but fail here.
    if (out.size() > kLongestRecordName) return std::nullopt;
    return out;
}

// Always yields at least one part, empty parts included: "a;;b" gives "a", "", "b", and "" gives a
// single empty part. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// True for "units/NAME" and "unitpics/NAME" (folders in any case, more folders allowed), with no
// empty, "." or ".." name on the way.
bool isCacheFile(std::string_view file) {
    // A FILE needs a folder and a name, so "units" alone is rejected, and "units/" fails on its
    // empty last part.
    const auto names = split(file, '/');
    if (names.size() < 2) return false;
    if (!core::equalsNoCase(names.front(), "units") && !core::equalsNoCase(names.front(), "unitpics"))
        return false;
    for (const std::string_view name : names) {
        if (name.empty() || name == "." || name == "..") return false;
    }
    return true;
}

// Reads "archives 3, unit files 5, pictures 2, replaced 2" into the six counts: four to six parts,
// with labels in kLastRunLabels order. A left-out optional count stays 0, and any mismatch makes
// the whole summary nullopt.
std::optional<RunSummary> parseLastRun(std::string_view text) {
    const auto parts = split(text, ',');
    if (parts.size() < kLastRunLabelsAlways || parts.size() > kLastRunLabels.size()) return std::nullopt;
    std::array<std::size_t, kLastRunLabels.size()> counts{};
    std::size_t label = 0;  // the labels come in their order; the optional ones may be left out
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = core::trimBlanks(parts[i]);
        // Only the optional labels can be skipped. In "..., replaced 2, loose files 1" the fifth
        // part moves label from 4 past "taken back" to 5. A required label that does not match
        // fails below.
        while (label >= kLastRunLabelsAlways && label < kLastRunLabels.size() &&
               !part.starts_with(kLastRunLabels[label]))
            ++label;
        // An optional part that matches no label still ahead, such as "taken back" after "loose
        // files", runs label off the end.
        if (label >= kLastRunLabels.size()) return std::nullopt;
        const std::string_view name = kLastRunLabels[label];
        // The label must be followed by one blank and at least one more character, so "archives3"
        // and "archives " both fail.
        if (!part.starts_with(name) || part.size() <= name.size() + 1 || part[name.size()] != ' ') {
            return std::nullopt;
        }
        const std::string_view number = part.substr(name.size() + 1);
        // from_chars takes no sign and no leading blank, and it must use up the whole rest. So
        // "3x" and " 3" fail, and a number too large for size_t gives an error code.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), counts[label]);
        if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
        ++label;
    }
    return RunSummary{counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]};
}

// The place of an archive in the game's order: 0 totala1.hpi, 1 ccdata.ccx, 2 any other
// archive, 3 rev31.gp3, 4 the loose files.
int sourceClass(std::string_view name) {
    // kLooseFileSource is compared exactly, as written stores it. Archive names are compared after
    // core::fold, so an archive name's case does not change its class.
    if (name == kLooseFileSource) return 4;
    const std::string folded = core::fold(name);
    if (folded == "totala1.hpi") return 0;
    if (folded == "ccdata.ccx") return 1;
    if (folded == "rev31.gp3") return 3;
    return 2;
}

// Exactly three TABs give the four fields, so fields[0] to fields[3] exist after split. FILE is
// checked and filtered before the other fields are unescaped, so a dropped line costs little.
std::optional<UnitSource> parseLine(std::string_view line, const FileFilter& keep) {
    // A line longer than any this program writes is dropped before a field of it is looked at.
    if (line.size() > kLongestRecordLine) return std::nullopt;
    if (std::count(line.begin(), line.end(), '\t') != 3) return std::nullopt;
    const auto fields = split(line, '\t');
    auto file = unescaped(fields[0]);
    if (!file || !isCacheFile(*file) || (keep && !keep(*file))) return std::nullopt;
    auto archive = unescaped(fields[1]);
    auto entry = unescaped(fields[2]);
    if (!archive || !entry || archive->empty() || entry->empty()) return std::nullopt;
    UnitSource source{std::move(*file), std::move(*archive), std::move(*entry), {}};
    if (!fields[3].empty()) {
        // k separators mean k + 1 names, so at most kMostReplacedArchives names pass: 64 names
        // have 63 ";".
        if (static_cast<std::size_t>(std::count(fields[3].begin(), fields[3].end(), ';')) >=
            kMostReplacedArchives)
            return std::nullopt;
        for (const std::string_view name : split(fields[3], ';')) {
            auto replaced = unescaped(name);
            // An empty name, as from ";;" or a trailing ";", makes the whole line unreadable.
            if (!replaced || replaced->empty()) return std::nullopt;
            source.replaced.push_back(std::move(*replaced));
        }
    }
    return source;
}

// The singular is used only for exactly 1, so counted(0, "file", "files") gives "0 files".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Different classes decide by class alone, and within class 2 core::listedBefore decides. Within
// the other classes neither name is earlier, so the result is false both ways.
bool isEarlierSource(std::string_view a, std::string_view b) {
    const int classA = sourceClass(a);
    const int classB = sourceClass(b);
    if (classA != classB) return classA < classB;
    return classA == 2 && core::listedBefore(a, b);
}

// Builds a std::string key because the map's default comparator takes no string_view. The pointer
// stays valid until that entry is erased or the map is replaced.
const UnitSource* UnitSources::find(std::string_view file) const {
    const auto it = files.find(std::string(file));
    return it == files.end() ? nullptr : &it->second;
}

// A later line for the same FILE replaces an earlier one. A later "# last run:" line replaces the
// summary, with nullopt when it does not read.
UnitSources parseUnitSources(std::string_view text, const FileFilter& keep) {
    UnitSources sources;
    // Line by line: nothing is held per line but what reads.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Records saved with CRLF line ends read the same as those with LF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(kLastRunLead)) {
            sources.lastRun = parseLastRun(line.substr(kLastRunLead.size()));
            continue;
        }
        if (line.empty() || line.starts_with('#')) continue;
        if (auto source = parseLine(line, keep)) {
            // The key is copied so it stays intact however insert_or_assign moves *source into the
            // entry.
            std::string file = source->file;
            sources.files.insert_or_assign(std::move(file), std::move(*source));
        }
    }
    return sources;
}

UnitSources readUnitSources(const core::AppFolder& app) {
    // When the record cannot be read, the recorder starts from an empty record instead of
    // returning an error.
    auto text = core::readWholeFile(app.path(core::kUnitSourcesFile), kLargestRecord);
    if (!text) return {};
    // Only a line of a file in the unit cache is worth keeping (a file deleted by hand since is
    // no copy a later archive could replace), so the record read is never larger than the
    // cache, whatever a hand-edited file holds. The two folders are listed once.
    std::unordered_set<std::string> cached;
    // Each listed name passes through unitCacheFile, so it is keyed exactly as record lines are,
    // as in "units/ARMCOM.FBI".
    for (const std::string_view folder : {core::kUnitsFolder, core::kUnitPicturesFolder}) {
        const fs::path path = app.path(folder);
        for (const platform::ListedName& item : platform::listFolder(path)) {
            if (auto file = unitCacheFile(app, path / platform::textPath(item.name)))
                cached.insert(std::move(*file));
        }
    }
    return parseUnitSources(*text, [&](const std::string& file) {
        // A FILE directly in units or unitpics is answered from the set, and a deeper one is
        // checked on disk. symlink_status counts a dangling link as present, and an error leaves
        // the status non-existent.
        if (std::count(file.begin(), file.end(), '/') == 1) return cached.contains(file);
        std::error_code ec;  // deeper in the cache: looked at itself
        return fs::exists(fs::symlink_status(app.root() / fs::path(file), ec));
    });
}

// The TAB after ENTRY is always written, so a line with nothing replaced ends in a TAB and
// parseLine still counts three.
std::string unitSourceLine(const UnitSource& source) {
    std::string line =
        escaped(source.file) + '\t' + escaped(source.archive) + '\t' + escaped(source.entry) + '\t';
    for (std::size_t i = 0; i < source.replaced.size(); ++i) {
        if (i > 0) line += ';';
        line += escaped(source.replaced[i]);
    }
    return line;
}

std::string unitSourcesText(const UnitSources& sources) {
    // File lines follow the map's key order, so the same record always gives the same text.
    std::string text = std::string(kHeading) + '\n' + std::string(kFieldsComment) + '\n';
    if (const auto& run = sources.lastRun) {
        const std::array<std::size_t, kLastRunLabels.size()> counts = {
            run->archives, run->unitFiles, run->pictures, run->replaced, run->takenBack, run->looseFiles};
        text += kLastRunLead;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Optional counts of 0 are left out, and parseLastRun reads them back as 0. With
            // takenBack 0 and looseFiles 1 the line ends "replaced 2, loose files 1".
            if (i >= kLastRunLabelsAlways && counts[i] == 0) continue;
            if (i > 0) text += ", ";
            text += std::string(kLastRunLabels[i]) + ' ' + std::to_string(counts[i]);
        }
        text += '\n';
    }
    for (const auto& [file, source] : sources.files)
        text += unitSourceLine(source) + '\n';
    return text;
}

Result<void> writeUnitSources(const core::AppFolder& app, const UnitSources& sources) {
    const fs::path target = app.path(core::kUnitSourcesFile);
    // Only a successful write is passed to core::noteCreated; a failed one returns its error and
    // the earlier record stays on disk.
    auto written = core::writeFileAtomically(target, unitSourcesText(sources));
    if (written) core::noteCreated(target);
    return written;
}

std::optional<std::string> unitCacheFile(const core::AppFolder& app, const fs::path& target) {
    // A root ending in a separator normalizes with an empty file name; its parent is the folder
    // itself, so the relative path begins at "units" rather than with "..".
    fs::path base = app.root().lexically_normal();
    if (!base.has_filename()) base = base.parent_path();
    // A target outside the root gives a path starting with "..", and one on another root gives an
    // empty path; isCacheFile rejects both.
    std::string file = target.lexically_normal().lexically_relative(base).generic_string();
    if (!isCacheFile(file)) return std::nullopt;
    return file;
}

// The archive count shows when it is not 0 or when there are no loose files either. An empty run
// still reads "from 0 archives", and a run with both reads "from 3 archives and 2 loose files".
std::string runSummaryText(const RunSummary& summary) {
    std::string text = "Last extraction: " + counted(summary.unitFiles, "unit file", "unit files") + " and " +
                       counted(summary.pictures, "picture", "pictures") + " from ";
    if (summary.archives > 0 || summary.looseFiles == 0)
        text += counted(summary.archives, "archive", "archives");
    if (summary.archives > 0 && summary.looseFiles > 0) text += " and ";
    if (summary.looseFiles > 0) text += counted(summary.looseFiles, "loose file", "loose files");
    std::string replaced;
    if (summary.replaced > 0)
        replaced = counted(summary.replaced, "file", "files") + " replaced by a later archive";
    // Taken-back files join after a comma, as in "2 files replaced by a later archive, 1 file
    // replaced by an earlier archive".
    if (summary.takenBack > 0) {
        replaced += (replaced.empty() ? "" : ", ") + counted(summary.takenBack, "file", "files") +
                    " replaced by an earlier archive";
    }
    if (!replaced.empty()) text += "; " + replaced;
    return text;
}

std::string unitSourceText(const UnitSource& source) {
    // Records of earlier versions name an archive again when it wrote the file a second time.
    std::string text = "From ";
    const std::string* last = nullptr;
    // The loop walks the replaced archives oldest first, then the current archive as the item at i
    // == size, and skips a name equal to the one just named. So replaced {"totala1.hpi",
    // "totala1.hpi"} with archive "rev31.gp3" gives "From totala1.hpi, replaced by rev31.gp3".
    for (std::size_t i = 0; i <= source.replaced.size(); ++i) {
        const std::string& archive = i < source.replaced.size() ? source.replaced[i] : source.archive;
        if (last != nullptr && *last == archive) continue;
        if (last != nullptr) text += ", replaced by ";
        text += archive == kLooseFileSource ? "a loose file" : archive;
        last = &archive;
    }
    return text;
}

std::string unitFileSourceText(const UnitSources& sources, const core::AppFolder& app,
                               std::string_view unitFileName) {
    // The name is joined to the units folder and turned into a FILE the same way written stores
    // it. A name that leaves the cache, such as "../x", finds nothing and gives "".
    const auto file = unitCacheFile(app, app.path(core::kUnitsFolder) / std::string(unitFileName));
    const UnitSource* source = file ? sources.find(*file) : nullptr;
    return source != nullptr ? unitSourceText(*source) : std::string();
}

// sources_ is declared after app_, so app_ has already been moved in when readUnitSources reads
// it.
UnitSourcesRecorder::UnitSourcesRecorder(core::AppFolder app)
    : app_(std::move(app)), sources_(readUnitSources(app_)) {}

// Known targets are taken out of the map as nodes, the shortened record is written, and the same
// nodes go back in, so memory keeps the full record without copying entries. A target listed twice
// is found only once.
Result<void> UnitSourcesRecorder::replacing(const std::vector<fs::path>& targets) {
    std::vector<decltype(sources_.files)::node_type> unknown;
    for (const fs::path& target : targets) {
        const auto file = unitCacheFile(app_, target);
        if (!file) continue;
        if (auto node = sources_.files.extract(*file)) unknown.push_back(std::move(node));
    }
    // When no target is in the record, nothing is written and changed_ stays as it was.
    if (unknown.empty()) return {};
    // Until the archive is done the record on disk leaves these files out; the full record,
    // which the archive's own files then join, is written by archiveDone.
    auto written = writeUnitSources(app_, sources_);
    for (auto& node : unknown)
        sources_.files.insert(std::move(node));
    // Set even when the write failed, so archiveDone still writes the full record.
    changed_ = true;
    return written;
}

void UnitSourcesRecorder::written(const std::string& archive, const std::string& entry,
                                  const fs::path& target) {
    const auto file = unitCacheFile(app_, target);
    if (!file) return;
    changed_ = true;
    // An entry that a record line could not carry is erased, so an older line does not go on
    // naming another archive for these bytes.
    if (file->size() > kLongestRecordName || archive.size() > kLongestRecordName ||
        entry.size() > kLongestRecordName) {
        // No line could carry it: the file is unknown rather than misrecorded.
        sources_.files.erase(*file);
        return;
    }
    UnitSource source{*file, archive, entry, {}};
    Replaced replaced = Replaced::Nothing;
    if (const UnitSource* before = sources_.find(*file)) {
        source.replaced = before->replaced;
        // The same archive writing the file again replaces nothing of another archive.
        if (before->archive != archive) {
            source.replaced.push_back(before->archive);
            // A copy of a later archive replaced by an earlier one, such as totala1.hpi over
            // rev31.gp3, is taken back; any other replacement counts as replaced by a later
            // archive.
            replaced = isEarlierSource(archive, before->archive) ? Replaced::ByEarlier : Replaced::ByLater;
        }
        // Only the latest kMostReplacedArchives names are kept: with 65 names the oldest is
        // dropped.
        if (source.replaced.size() > kMostReplacedArchives) {
            source.replaced.erase(source.replaced.begin(),
                                  source.replaced.end() - static_cast<std::ptrdiff_t>(kMostReplacedArchives));
        }
    }
    sources_.files.insert_or_assign(*file, std::move(source));
    // A file written again by the archive that wrote it keeps what its last replacement was.
    Replaced& known = runFiles_[*file];
    if (replaced != Replaced::Nothing) known = replaced;
    // Loose files are not counted as an archive, and each archive is counted once per run however
    // many files it wrote.
    if (archive != kLooseFileSource &&
        std::find(runArchives_.begin(), runArchives_.end(), archive) == runArchives_.end()) {
        runArchives_.push_back(archive);
    }
}

Result<void> UnitSourcesRecorder::archiveDone() {
    // The summary is rebuilt from the whole run so far on each call, not added to, so each file
    // counts once however often it was written.
    summary_ = RunSummary{runArchives_.size(), 0, 0, 0, 0, 0};
    for (const auto& [file, replaced] : runFiles_) {
        if (core::isUnitDefinitionName(file)) ++summary_.unitFiles;
        if (core::endsWithNoCase(file, ".pcx")) ++summary_.pictures;
        if (replaced == Replaced::ByLater) ++summary_.replaced;
        if (replaced == Replaced::ByEarlier) ++summary_.takenBack;
        const UnitSource* source = sources_.find(file);
        // A loose file is counted by its current record entry, so a file written from a loose file
        // and then by an archive counts only for the archive.
        if (source != nullptr && source->archive == kLooseFileSource) ++summary_.looseFiles;
    }
    // A stored summary that differs from this run's forces a write. With none stored and no
    // change, nothing is written and lastRun stays empty.
    const bool summaryStale = sources_.lastRun && *sources_.lastRun != summary_;
    if (!changed_ && !summaryStale) return {};
    // Cleared before the write, so after a failed write the next archiveDone writes only when more
    // files change or the summary differs.
    changed_ = false;
    sources_.lastRun = summary_;
    return writeUnitSources(app_, sources_);
}

Result<void> UnitSourcesRecorder::clear() {
    // Memory is emptied before the removal, so even when the removal fails, later writes hold none
    // of the old lines.
    sources_ = {};
    runFiles_.clear();
    runArchives_.clear();
    changed_ = false;
    const fs::path record = app_.path(core::kUnitSourcesFile);
    // A record that is already gone (ENOENT) counts as removed.
    if (const int code = platform::removeFile(record); code != 0 && code != ENOENT) {
        return fail(Error{ErrorKind::Io,
                          "the record cannot be removed: " + platform::errorText(code),
                          record.string(),
                          {},
                          -1,
                          -1,
                          code});
    }
    return {};
}

}  // namespace velmora::extract
