// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiText.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/CategoryLines.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <system_error>

namespace velmora::profile {
namespace {

// saveAiText appends this after the text, so a saved file always ends in CR LF.
constexpr std::string_view kNewLine = "\r\n";
// readAiTextFile leaves this mark at the start, and the end-of-file mark below at the end, outside
// the text range; mergeStoreInto copies both around the new text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEndOfFileMark = '\x1A';

// A unit counts as included only when its BuildMe parses to exactly 1.0, so a missing value, "0"
// or any other number leaves it out.
bool included(const core::ProfileFile& store, std::string_view unitKey) {
    return core::parseNumber(store.value(unitKey, kBuildMeKey)) == 1.0;
}

}  // namespace

// Builds the list from the refreshed unit index, in its order. The side is stripped to its bare
// value, and is "" when it has none.
std::vector<AiTextUnitFile> listAiTextUnitFiles(const core::AppFolder& app) {
    std::vector<AiTextUnitFile> units;
    const core::UnitIndex& files = core::UnitIndex::refreshed(app);
    units.reserve(files.count());
    for (std::size_t i = 0; i < files.count(); ++i) {
        const core::IndexedUnit unit = files.unit(i);
        if (!isStorableUnitKey(unit.unitKey)) continue;  // no profile, and nothing stored for it
        units.push_back({std::string(files.name(i)), std::string(unit.unitKey),
                         core::bareValue(unit.side).value_or(std::string()),
                         categoryWords(unit.categoryWords)});
    }
    return units;
}

// Each file's category words plus its side go to addUnit, which returns the unit index. unitKeys
// is kept indexed like names. A key equal to one already listed for that unit, ignoring case, is
// not added again, so the first spelling stays first.
AiTextUnits aiTextUnits(const std::vector<AiTextUnitFile>& files) {
    AiTextUnits units;
    units.names.reserve(files.size());
    units.unitKeys.reserve(files.size());
    std::vector<std::string_view> words;
    for (const AiTextUnitFile& file : files) {
        // The views point into `files`, which outlives the loop; the vector is reused to avoid a
        // new allocation per file.
        words.assign(file.categories.begin(), file.categories.end());
        words.push_back(file.side);
        // The bare value is dereferenced without a check, so every unit key given here must have
        // one.
        const std::size_t unit = units.names.addUnit(*core::bareValue(file.unitKey), words);
        // A new unit may get an index past the end; growing the vector keeps unitKeys[unit] valid.
        if (unit >= units.unitKeys.size()) units.unitKeys.resize(unit + 1);
        auto& keys = units.unitKeys[unit];
        const bool known = std::ranges::any_of(
            keys, [&](const std::string& key) { return core::equalsNoCase(key, file.unitKey); });
        if (!known) keys.push_back(file.unitKey);
    }
    return units;
}

// Reads the Weight and then the Limit value for each difficulty. Text equal to kGameDefault leaves
// the value unset. A new text converts every weight through weightOfTenths and takes a limit as
// read. A merge takes a weight only when it is a plain decimal, and a limit only when it is a
// plain decimal without a point: a limit "3" is normalised, "2.5" stays unset.
AiUnitValues storedAiValues(const core::ProfileFile& store, std::string_view unitKey, bool forNewText) {
    AiUnitValues values;
    for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
        const StoredValue stored = readStoredValue(store, unitKey, keywordOf(keyword));
        for (const Difficulty difficulty : kDifficulties) {
            const std::string& text = stored.at(difficulty);
            auto& value = values.at(keyword, difficulty);
            if (text == kGameDefault) continue;
            if (keyword == AiKeyword::Weight) {
                if (forNewText || isPlainDecimal(text)) value = weightOfTenths(text);
            } else if (forNewText) {
                value = text;
            } else if (isPlainDecimal(text) && text.find('.') == std::string::npos) {
                value = normalDecimal(text);
            }
        }
    }
    return values;
}

namespace {

// The new AI text of the included units of `files`, in their order.
std::string newAiText(const core::ProfileFile& store, const std::vector<AiTextUnitFile>& files) {
    // Only included units are written, each with its bare name and its new-text values, followed
    // by the store's category lines.
    std::vector<AiTextUnit> units;
    for (const AiTextUnitFile& file : files) {
        if (!included(store, file.unitKey)) continue;
        units.push_back({*core::bareValue(file.unitKey), storedAiValues(store, file.unitKey, true)});
    }
    return writeAiText(units, storedCategoryLines(store));
}

}  // namespace

// Every unit with no BuildMe is first given "0" and the batch is committed. The text is then built
// from the same store. Only the first error is kept, and the text is produced whatever happens to
// the writes.
AiText generateAiText(const core::AppFolder& app) {
    AiText result;
    core::ProfileBatch batch;
    core::ProfileFile store(app.path(core::kProfileStore));
    const std::vector<AiTextUnitFile> files = listAiTextUnitFiles(app);
    for (const AiTextUnitFile& file : files) {
        // Any stored BuildMe, even one that is no number, is left as it is.
        if (!store.value(file.unitKey, kBuildMeKey).empty()) continue;
        if (auto written = store.set(file.unitKey, kBuildMeKey, "0"); !written && !result.storeError) {
            result.storeError = written.error();
        }
    }
    // A commit error is kept only when no earlier write failed.
    if (auto committed = batch.commit(); !committed && !result.storeError)
        result.storeError = committed.error();
    result.text = newAiText(store, files);
    return result;
}

namespace {

// Appends to the whole name, so "ai.txt" becomes "ai.txt.bak" rather than replacing the extension.
std::filesystem::path backupOf(const std::filesystem::path& file) {
    std::filesystem::path backup = file;
    backup += ".bak";
    return backup;
}

// Keeps `oldBytes` as FILE.bak unless a FILE.bak exists.
Result<void> keepFirstBackup(const std::filesystem::path& file, std::string_view oldBytes) {
    std::error_code ec;
    const std::filesystem::path backup = backupOf(file);
    // symlink_status makes a link named FILE.bak count as existing even when its target is
    // missing, so nothing is written through it.
    if (std::filesystem::exists(std::filesystem::symlink_status(backup, ec))) return {};
    return core::writeFileAtomically(backup, oldBytes);
}

// Removes what saves killed half-way left beside `file` (and beside the file its links lead to).
void removeStaleTemporariesBeside(const std::filesystem::path& file) {
    // A bare file name lies in the current folder.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    core::removeStaleTemporaries(folder);
    std::error_code ec;
    // When the file is a link into another folder, that folder is cleaned as well. If either
    // canonical call fails, only the first folder is cleaned.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return;
    if (real.parent_path() != std::filesystem::canonical(folder, ec) && !ec)
        core::removeStaleTemporaries(real.parent_path());
}

}  // namespace

// The kept-file check comes first. The following steps only apply when the target is already a
// regular file: the backup name is checked, the old bytes are read, an unchanged file returns at
// once, the read-only check runs and the backup is made. A missing target goes straight to the
// write.
Result<void> saveAiText(const core::AppFolder& app, const std::filesystem::path& file, std::string_view text,
                        bool overwriteReadOnly) {
    if (auto refused = core::refuseKeptFile(app, file, "the AI text"); !refused) return refused;
    removeStaleTemporariesBeside(file);
    std::string bytes(text);
    bytes += kNewLine;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        if (auto refused = core::refuseKeptFile(app, backupOf(file), "the AI text's old copy"); !refused)
            return refused;
        // The old file is kept as FILE.bak the first time, so it must be read first.
        auto old = core::readWholeFile(file, kLargestAiText);
        if (!old) return fail(std::move(old.error()));
        // The comparison is against the text plus CR LF, so saving identical content writes
        // nothing and makes no backup.
        if (*old == bytes) return {};
        if (!overwriteReadOnly && core::isReadOnlyFile(file)) {
            return fail(ErrorKind::Io, std::string(core::kReadOnlyFile), file.string());
        }
        if (auto kept = keepFirstBackup(file, *old); !kept) return kept;
    }
    return core::writeFileKeepingItsKind(
        file, bytes, {.overwriteReadOnly = overwriteReadOnly, .expected = nullptr, .otherWrite = {}});
}

// A missing file passes the status checks, and readWholeFile reports it. A size that cannot be
// read is ignored here, since readWholeFile has its own limit.
Result<AiTextFile> readAiTextFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        return fail(ErrorKind::Unsupported, "this is a folder, not an AI text", file.string());
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return fail(ErrorKind::Unsupported, "this is not a regular file, so not an AI text", file.string());
    }
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kLargestAiText) {
        return fail(ErrorKind::Unsupported, "the file is larger than 4 MiB; an AI text is a few KB",
                    file.string());
    }
    auto bytes = core::readWholeFile(file, kLargestAiText);
    if (!bytes) return fail(std::move(bytes.error()));
    AiTextFile read{std::move(*bytes), 0, 0};
    const std::string_view all = read.bytes;
    // For the bytes EF BB BF 'a' 1A, textBegin is 3 and textEnd is 4, so the text is "a". A file
    // that is only a BOM gives an empty text. Only one trailing 0x1A is dropped.
    read.textBegin = all.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    read.textEnd = all.size() > read.textBegin && all.back() == kEndOfFileMark ? all.size() - 1 : all.size();
    for (std::size_t i = read.textBegin; i < read.textEnd; ++i) {
        const auto byte = static_cast<unsigned char>(all[i]);
        // Control bytes are those below 0x20 except tab, CR and LF, plus 0x7F.
        const bool control = byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (control || byte == 0x7F || undefined) {
            auto error =
                fail(ErrorKind::Format,
                     byte == 0 ? "this is not a text file: it holds a NUL byte"
                               : "this is not a text file: it holds a byte that is no windows-1252 character",
                     file.string());
            // The offset counts from the start of the text, so a NUL at byte 5 after a three-byte
            // BOM is reported at offset 2.
            error.error().offset = static_cast<std::int64_t>(i - read.textBegin);
            return error;
        }
    }
    return read;
}

namespace {

// The first key of each unit decides, by its BuildMe, whether the unit gets values; excluded units
// stay nullopt. The merged text is then read back for its notes, and all kinds except
// kNoteBlanketFirst are cleared. newBytes is the prefix up to textBegin, the merged text, then the
// bytes from textEnd on.
Result<AiTextSaveInto> mergeStoreInto(const core::AppFolder& app, const AiTextUnits& units,
                                      const std::filesystem::path& file) {
    auto read = readAiTextFile(file);
    if (!read) return fail(std::move(read.error()));
    const core::ProfileFile store(app.path(core::kProfileStore));
    std::vector<std::optional<AiUnitValues>> values(units.unitKeys.size());
    for (std::size_t unit = 0; unit < values.size(); ++unit) {
        const std::string& unitKey = units.unitKeys[unit].front();  // the first file's
        if (included(store, unitKey)) values[unit] = storedAiValues(store, unitKey, false);
    }
    AiTextSaveInto saveInto{
        file, {}, {}, mergeIntoAiText(read->text(), units.names, values, storedCategoryLines(store)), {}};
    AiTextMeaning merged = readAiTextMeaning(saveInto.merge.text, units.names);
    for (std::size_t kind = 0; kind < kNoteKinds.size(); ++kind) {
        if (kNoteKinds[kind] != kNoteBlanketFirst) merged.notes[kind] = {};
    }
    saveInto.blanketFirst = merged.allNotes();
    const std::string_view bytes = read->bytes;
    // The old text lies within the bytes, so the unsigned sum cannot wrap.
    saveInto.newBytes.reserve(bytes.size() + saveInto.merge.text.size() - read->text().size());
    saveInto.newBytes.append(bytes.substr(0, read->textBegin));
    saveInto.newBytes.append(saveInto.merge.text);
    saveInto.newBytes.append(bytes.substr(read->textEnd));
    // This move comes last because `bytes` views read->bytes; moving it earlier would leave that
    // view dangling.
    saveInto.oldBytes = std::move(read->bytes);
    return saveInto;
}

}  // namespace

// The unit list is built fresh from the cache for each call.
Result<AiTextSaveInto> mergeStoreIntoAiText(const core::AppFolder& app, const std::filesystem::path& file) {
    return mergeStoreInto(app, aiTextUnits(listAiTextUnitFiles(app)), file);
}

// With no working text, the new text comes from a store that is only read, so no BuildMe "0" is
// written. Either way, decideAiText then decides the values from that text.
Result<AiTextTaken> takenFromSave(const core::AppFolder& app, const std::filesystem::path& workingText) {
    const std::vector<AiTextUnitFile> files = listAiTextUnitFiles(app);
    AiTextTaken taken{aiTextUnits(files), {}, {}};
    if (workingText.empty()) {
        taken.text = newAiText(core::ProfileFile(app.path(core::kProfileStore)), files);
    } else {
        auto merged = mergeStoreInto(app, taken.units, workingText);
        if (!merged) return fail(std::move(merged.error()));
        taken.text = std::move(merged->merge.text);
    }
    taken.decisions = decideAiText(taken.text, taken.units.names);
    return taken;
}

// The decisions are made on the file's text without its marks.
Result<AiTextTaken> takenFromAiTextFile(const core::AppFolder& app, const std::filesystem::path& file) {
    auto read = readAiTextFile(file);
    if (!read) return fail(std::move(read.error()));
    AiTextTaken taken{aiTextUnits(listAiTextUnitFiles(app)), std::string(read->text()), {}};
    taken.decisions = decideAiText(taken.text, taken.units.names);
    return taken;
}

// A missing file has no foreign lines. The words of the store's category lines are passed along,
// because those lines would be written again.
Result<AiForeignLines> foreignLinesOfFile(const core::AppFolder& app, const std::filesystem::path& file) {
    auto read = readAiTextFile(file);
    if (!read) {
        if (read.error().kind == ErrorKind::NotFound) return AiForeignLines{};
        return fail(std::move(read.error()));
    }
    std::vector<std::string> kept;
    for (const AiBlanketValues& line : storedCategoryLines(core::ProfileFile(app.path(core::kProfileStore))))
        kept.push_back(line.word);
    return foreignLinesOf(read->text(), aiTextUnits(listAiTextUnitFiles(app)).names, kept);
}

// Only units present in both decision lists are compared. The nesting yields differences by unit,
// then difficulty, then Weight before Limit.
std::vector<AiTakenDifference> takenDifferences(const AiTextTaken& a, const AiTextTaken& b) {
    std::vector<AiTakenDifference> differences;
    const std::size_t units = std::min(a.decisions.size(), b.decisions.size());
    for (std::size_t unit = 0; unit < units; ++unit) {
        for (const Difficulty d : kDifficulties) {
            for (const AiKeyword keyword : {AiKeyword::Weight, AiKeyword::Limit}) {
                if (!sameTaken(a.decisions[unit].at(keyword, d), b.decisions[unit].at(keyword, d)))
                    differences.push_back({unit, d, keyword});
            }
        }
    }
    return differences;
}

// For 3 changed lines and 1 removed line this gives "3 lines new or changed, 1 line taken out".
// With 2 removed lines alone it gives "2 lines taken out".
std::string mergeSummary(const AiTextMerge& merge) {
    if (!merge.changed()) return "nothing to change";
    const auto lines = [](std::size_t count) {
        return std::to_string(count) + (count == 1 ? " line" : " lines");
    };
    std::string summary;
    if (!merge.changedLines.empty()) summary = lines(merge.changedLines.size()) + " new or changed";
    if (!merge.removedLines.empty()) {
        summary += (summary.empty() ? "" : ", ") + lines(merge.removedLines.size()) + " taken out";
    }
    return summary;
}

// All three kept-file checks come before anything else. Then come the unchanged check, the
// read-only check and a re-read of the file. Temporaries are removed, the backup is made, and the
// write passes oldBytes as expected content, with FILE.other as the place for another program's
// write.
Result<void> saveIntoAiText(const core::AppFolder& app, const AiTextSaveInto& saveInto,
                            bool overwriteReadOnly) {
    const std::filesystem::path& file = saveInto.file;
    std::filesystem::path otherWrite = file;
    otherWrite += ".other";
    if (auto refused = core::refuseKeptFile(app, file, "the AI text"); !refused) return refused;
    if (auto refused = core::refuseKeptFile(app, backupOf(file), "the AI text's old copy"); !refused)
        return refused;
    if (auto refused = core::refuseKeptFile(app, otherWrite, "another program's copy of the AI text");
        !refused)
        return refused;
    if (saveInto.newBytes == saveInto.oldBytes) return {};
    if (!overwriteReadOnly && core::isReadOnlyFile(file)) {
        return fail(ErrorKind::Io, std::string(core::kReadOnlyFile), file.string());
    }
    // A file that can no longer be read, or whose bytes differ from those merged into, is left
    // alone.
    const auto now = core::readWholeFile(file, kLargestAiText);
    if (!now || *now != saveInto.oldBytes) {
        return fail(ErrorKind::Io,
                    "the file changed since it was read, so it is left as it is; save into it again",
                    file.string());
    }
    removeStaleTemporariesBeside(file);
    if (auto kept = keepFirstBackup(file, saveInto.oldBytes); !kept) return kept;
    // The file stays what it is (a link, its mode and owner); another program's write that lands
    // meanwhile is kept beside it as FILE.other and reported.
    return core::writeFileKeepingItsKind(
        file, saveInto.newBytes,
        {.overwriteReadOnly = overwriteReadOnly, .expected = &saveInto.oldBytes, .otherWrite = otherWrite});
}

}  // namespace velmora::profile
