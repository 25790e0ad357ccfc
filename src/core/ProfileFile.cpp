// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"

#include "core/AppFolder.h"
#include "core/FileIo.h"
#include "core/ProfileText.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <list>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "platform/Paths.h"

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
// Clean documents kept for reuse, by the memory they take; changed ones are kept until written.
constexpr std::size_t kCachedBytes = std::size_t{16} << 20;
// How many cached documents one look-up considers for dropping.
constexpr std::size_t kTrimScans = 64;

std::uintmax_t largestFile(const fs::path& path) {
    return largestProfileFile(platform::pathText(path.filename()));
}

std::size_t hashOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// One assignment held by a document until it reaches the disk, so that it can be applied again
// to the file's newer content when another writer changed the file meanwhile.
struct Edit {
    std::string section;
    std::string key;
    std::string value;
    bool remove = false;           // the key's line goes instead
    bool emptySectionToo = false;  // ... and its section when nothing else is left in it
};

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or "" (last line without one)
    std::string foldedKey;
    bool isKey = false;
    std::size_t valueBegin = 0;  // the stored value, quotes included
    std::size_t valueEnd = 0;
};

struct Section {
    std::string foldedName;
    std::vector<Line> lines;  // for every section but the first, lines[0] is its "[...]" line
    std::size_t lastKeyLine = kNoLine;
};

struct FileStamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// Only regular files count: a folder given as a profile file reads as a missing file.
FileStamp documentStamp(const platform::FileInfo& status) {
    if (status.type != platform::FileType::File) return {};
    return FileStamp{true, static_cast<std::uintmax_t>(status.size), status.seconds, status.nanoseconds};
}

FileStamp documentStamp(const fs::path& path) {
    platform::FileInfo status;
    if (platform::fileInfo(path, true, status) != 0) return {};
    return documentStamp(status);
}

// The file's stamp and bytes, read through one open descriptor. `bytes` is nullopt when the
// file exists but cannot be read whole.
struct LoadedFile {
    FileStamp stamp;
    std::optional<std::string> bytes;
};

LoadedFile loadFile(const fs::path& path, std::uintmax_t limit) {
    LoadedFile loaded;
    int fd = -1;
    if (const int code = platform::openFile(path, platform::OpenMode::Read, fd); code != 0) {
        if (code != ENOENT && code != ENOTDIR) loaded.stamp = documentStamp(path);  // there but not readable
        return loaded;
    }
    platform::FileInfo status;
    if (platform::fileInfo(fd, status) == 0) loaded.stamp = documentStamp(status);
    if (loaded.stamp.exists && loaded.stamp.size <= limit) {
        std::string bytes(static_cast<std::size_t>(loaded.stamp.size), '\0');
        std::size_t done = 0;
        bool failed = false;
        while (done < bytes.size()) {
            std::size_t got = 0;
            if (platform::readSome(fd, bytes.data() + done, bytes.size() - done, got) != 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            done += got;
        }
        bytes.resize(done);
        if (!failed) loaded.bytes = std::move(bytes);
    }
    platform::closeFile(fd);
    return loaded;
}

// A line of a section; a key line when it holds "=", its key and value found around it.
Line makeLine(std::string text, std::string end) {
    Line line{std::move(text), std::move(end), {}, false, 0, 0};
    const std::size_t equals = line.text.find('=');
    if (equals == std::string::npos) return line;
    const std::string_view whole(line.text);
    const std::string_view value = trimBlanks(whole.substr(equals + 1));
    line.isKey = true;
    line.foldedKey = fold(trimBlanks(whole.substr(0, equals)));
    line.valueBegin = value.empty() ? equals + 1 : static_cast<std::size_t>(value.data() - whole.data());
    line.valueEnd = line.valueBegin + value.size();
    return line;
}

}  // namespace

/// One profile file, shared by every ProfileFile instance that points at it. As loaded, it keeps
/// the file's bytes and where each section lies, and reads keys straight from the bytes: most
/// files (unit files) are only ever read. The first write turns it into lines that can be
/// edited in place.
class ProfileDocument {
public:
    explicit ProfileDocument(fs::path path) : path_(std::move(path)) { load(); }

    [[nodiscard]] const fs::path& path() const { return path_; }
    [[nodiscard]] bool dirty() const { return !pending_.empty(); }
    [[nodiscard]] bool stale() const { return stale_; }
    void markStale() { stale_ = true; }
    // The file exists but could not be read: writing it would replace content never seen.
    [[nodiscard]] bool unreadable() const { return unreadable_; }
    [[nodiscard]] bool oversized() const { return stamp_.exists && stamp_.size > largestFile(path_); }
    // Roughly the memory the document takes.
    [[nodiscard]] std::size_t footprint() const {
        const auto size = static_cast<std::size_t>(std::min<std::uintmax_t>(stamp_.size, largestFile(path_)));
        return 256 + (editable_ ? 4 * size : size + spans_.size() * sizeof(Span));
    }

    // True when the file on disk is no longer what was read (and nothing unwritten is held).
    [[nodiscard]] bool changedOnDisk() const { return !dirty() && documentStamp(path_) != stamp_; }

    [[nodiscard]] std::string read(std::string_view section, std::string_view key) const {
        const auto raw = stored(section, key);
        return raw ? std::string(unquoted(*raw)) : std::string();
    }

    [[nodiscard]] bool exists() const { return stamp_.exists || dirty(); }
    [[nodiscard]] bool hasSection(std::string_view section) const {
        return firstSection_.contains(fold(trimBlanks(section)));
    }

    // The value of `key` as the file holds it, quotes included; nullopt when there is no such key.
    [[nodiscard]] std::optional<std::string> stored(std::string_view section, std::string_view key) const {
        const auto found = firstSection_.find(fold(trimBlanks(section)));
        if (found == firstSection_.end()) return std::nullopt;
        const std::string_view wanted = trimBlanks(key);
        if (!editable_) {
            const Span& span = spans_[found->second];
            std::optional<std::string_view> value;
            forEachLine(std::string_view(bytes_).substr(span.begin, span.end - span.begin),
                        [&](std::string_view text, std::string_view) {
                            const auto line = keyLine(text);
                            if (!line || !equalsNoCase(line->first, wanted)) return true;
                            value = line->second;
                            return false;
                        });
            return value ? std::optional<std::string>(*value) : std::nullopt;
        }
        const std::string foldedKey = fold(wanted);
        for (const Line& line : sections_[found->second].lines) {
            if (line.isKey && line.foldedKey == foldedKey) {
                return line.text.substr(line.valueBegin, line.valueEnd - line.valueBegin);
            }
        }
        return std::nullopt;
    }

    // Makes the change in the document and holds it until save().
    void write(Edit edit) {
        pending_.push_back(std::move(edit));
        apply(pending_.back());
    }

    // Writes what the document holds, under the folder's lock. The file is read again under the
    // lock: when another writer changed it since it was read here, the held assignments are
    // applied to its new content, so neither writer's values are lost. A file whose content
    // would not change is not written.
    Result<void> save() {
        const FolderLock lock(path_.parent_path());
        LoadedFile current = loadFile(path_, largestFile(path_));
        if (current.stamp.exists && !current.bytes) {
            drop();
            return fail(ErrorKind::Io, "the file cannot be read, so it is left unchanged", path_.string());
        }
        const std::string_view onDisk = current.bytes ? std::string_view(*current.bytes) : std::string_view();
        if (current.stamp.exists != stamp_.exists || hashOf(onDisk) != seenHash_) {
            std::vector<Edit> held = std::move(pending_);
            adopt(std::move(current));
            for (const Edit& edit : held) apply(edit);
            pending_ = std::move(held);
        }
        makeEditable();
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(stamp_.size) + 64);
        for (const Section& section : sections_) {
            for (const Line& line : section.lines) {
                bytes += line.text;
                bytes += line.end;
            }
        }
        if (stamp_.exists && bytes == onDisk) {
            pending_.clear();
            return {};
        }
        const bool existed = stamp_.exists;
        auto written = writeFileAtomically(path_, bytes);
        if (!written) {
            drop();
            return written;
        }
        if (!existed) noteCreated(path_);
        pending_.clear();
        stamp_ = documentStamp(path_);
        seenHash_ = hashOf(bytes);
        noteUnitFileChanged(path_);  // a unit file: the unit index reads it again
        return {};
    }

private:
    // The lines of a section in the loaded bytes, after its "[...]" line.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // Forgets what could not be written: the next user reads what the disk really holds.
    void drop() {
        stale_ = true;
        pending_.clear();
    }

    void load() {
        LoadedFile loaded = loadFile(path_, largestFile(path_));
        if (!loaded.stamp.exists && path_.has_parent_path()) {
            // Not there under this spelling: an existing file is found without regard to case,
            // a new one keeps the spelling it was given.
            fs::path found = resolveNoCase(path_.parent_path(), platform::pathText(path_.filename()));
            if (found != path_) {
                path_ = std::move(found);
                loaded = loadFile(path_, largestFile(path_));
            }
        }
        adopt(std::move(loaded));
    }

    // Takes `loaded` as the document's content, forgetting every edit made before.
    void adopt(LoadedFile loaded) {
        stamp_ = loaded.stamp;
        unreadable_ = stamp_.exists && !loaded.bytes;
        repeatedNames_ = false;
        bytes_ = loaded.bytes ? std::move(*loaded.bytes) : std::string();
        seenHash_ = hashOf(bytes_);
        editable_ = false;
        sections_.clear();
        indexSections();
    }

    void indexSections() {
        spans_.assign(1, Span{});
        firstSection_.clear();
        std::size_t pos = 0;
        forEachLine(bytes_, [&](std::string_view text, std::string_view end) {
            const std::size_t next = pos + text.size() + end.size();
            if (const auto name = sectionName(text)) {
                spans_.back().end = pos;
                if (!firstSection_.try_emplace(fold(*name), spans_.size()).second) repeatedNames_ = true;
                spans_.push_back(Span{next, next});
            }
            pos = next;
            return true;
        });
        spans_.back().end = bytes_.size();
    }

    // Turns the loaded bytes into lines that can be edited (once).
    void makeEditable() {
        if (editable_) return;
        editable_ = true;
        sections_.assign(1, Section{});
        forEachLine(bytes_, [&](std::string_view text, std::string_view end) {
            if (const auto name = sectionName(text)) {
                Section section;
                section.foldedName = fold(*name);
                section.lines.push_back(Line{std::string(text), std::string(end), {}, false, 0, 0});
                sections_.push_back(std::move(section));
                return true;
            }
            Section& current = sections_.back();
            current.lines.push_back(makeLine(std::string(text), std::string(end)));
            if (current.lines.back().isKey) current.lastKeyLine = current.lines.size() - 1;
            return true;
        });
        bytes_ = std::string();
        spans_ = std::vector<Span>();
    }

    // Replaces the value in place, adds the key after the last key line of its section, or
    // adds the section at the end of the file.
    void apply(const Edit& edit) {
        makeEditable();
        const std::string_view section = trimBlanks(edit.section);
        const std::string_view key = trimBlanks(edit.key);
        const std::string foldedSection = fold(section);
        const std::string foldedKey = fold(key);
        auto found = firstSection_.find(foldedSection);
        if (edit.remove) {
            if (found != firstSection_.end()) removeKey(found->second, foldedKey, edit.emptySectionToo);
            return;
        }
        if (found == firstSection_.end()) {
            appendSection(section, foldedSection, key, edit.value);
            return;
        }
        Section& target = sections_[found->second];
        for (Line& line : target.lines) {
            if (line.isKey && line.foldedKey == foldedKey) {
                line.text.replace(line.valueBegin, line.valueEnd - line.valueBegin, edit.value);
                // Found again as a reader finds it: blanks around the new value are not part of it.
                line = makeLine(std::move(line.text), std::move(line.end));
                return;
            }
        }
        const std::size_t at = target.lastKeyLine != kNoLine ? target.lastKeyLine + 1 : 1;
        Line& before = target.lines[at - 1];
        if (before.end.empty()) before.end = kNewLine;
        target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(at), makeKeyLine(key, edit.value));
        target.lastKeyLine = at;
    }

    void removeKey(std::size_t index, const std::string& foldedKey, bool emptySectionToo) {
        Section& target = sections_[index];
        const auto line = std::find_if(target.lines.begin(), target.lines.end(),
                                       [&](const Line& l) { return l.isKey && l.foldedKey == foldedKey; });
        if (line == target.lines.end()) return;
        target.lines.erase(line);
        target.lastKeyLine = kNoLine;
        for (std::size_t i = target.lines.size(); i-- > 0;) {
            if (target.lines[i].isKey) {
                target.lastKeyLine = i;
                break;
            }
        }
        if (!emptySectionToo || index == 0 || target.lines.size() > 1) return;
        // The section goes; its place stays, empty, so the indices of the others hold.
        target.lines.clear();
        firstSection_.erase(target.foldedName);
        if (!repeatedNames_) return;
        for (std::size_t i = index + 1; i < sections_.size(); ++i) {
            if (!sections_[i].lines.empty() && sections_[i].foldedName == target.foldedName) {
                firstSection_.emplace(target.foldedName, i);
                break;
            }
        }
    }

    static Line makeKeyLine(std::string_view key, std::string_view value) {
        std::string text(key);
        text += '=';
        text += value;
        return makeLine(std::move(text), std::string(kNewLine));
    }

    void appendSection(std::string_view name, const std::string& foldedName, std::string_view key,
                       std::string_view value) {
        for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
            if (it->lines.empty()) continue;
            if (it->lines.back().end.empty()) it->lines.back().end = kNewLine;
            break;
        }
        Section section;
        section.foldedName = foldedName;
        std::string header = "[";
        header += name;
        header += ']';
        section.lines.push_back(Line{std::move(header), std::string(kNewLine), {}, false, 0, 0});
        section.lines.push_back(makeKeyLine(key, value));
        section.lastKeyLine = 1;
        firstSection_.try_emplace(foldedName, sections_.size());
        sections_.push_back(std::move(section));
    }

    fs::path path_;
    FileStamp stamp_;
    // The hash of the file's bytes as last read or written here: another writer's change shows
    // as a different hash, whatever the file's times say.
    std::size_t seenHash_ = 0;
    // As loaded: the bytes, and spans_[i] the lines of section i (0: those before the first
    // section line). firstSection_ maps a small-letter name to its first section's index, in
    // either form.
    std::string bytes_;
    std::vector<Span> spans_;
    // Once written: sections_[0] holds the lines before the first section line.
    bool editable_ = false;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> firstSection_;
    bool repeatedNames_ = false;  // some section name occurs twice
    std::vector<Edit> pending_;
    bool stale_ = false;
    bool unreadable_ = false;
};

namespace {

// The path made absolute and free of "." and ".." parts, without looking at the disk.
fs::path absoluteNormal(const fs::path& path) {
    std::error_code ec;
    fs::path full = path.is_absolute() ? path : fs::absolute(path, ec);
    if (ec) full = path;
    const std::string& text = platform::pathText(full);
    if (text.find("/.") != std::string::npos || text.find("//") != std::string::npos) {
        full = full.lexically_normal();
    }
    return full;
}

// Every document in use or recently used, by the small-letter form of its path, so that
// "UnitInfo.dat" and "UnitInfo.Dat" share one even before the file exists.
struct Registry {
    struct Slot {
        std::shared_ptr<ProfileDocument> document;
        std::size_t footprint = 0;
        std::list<std::string>::iterator place;  // in `recent`, once the slot has a document
    };
    std::unordered_map<std::string, Slot> documents;
    // Each cached document's key once, the least recently made first: a document made again
    // moves to the end, and a forgotten one leaves, so this never outgrows the cache.
    std::list<std::string> recent;
    std::size_t cachedBytes = 0;
    int batchDepth = 0;
    std::vector<ProfileChange>* changes = nullptr;  // of the innermost ProfileChangeLog

    std::shared_ptr<ProfileDocument> get(const fs::path& given) {
        const fs::path path = absoluteNormal(given);
        const std::string key = fold(platform::pathText(path));
        Slot& slot = documents[key];
        if (!slot.document || slot.document->stale() || slot.document->changedOnDisk()) {
            if (slot.document) {
                recent.splice(recent.end(), recent, slot.place);
            } else {
                slot.place = recent.insert(recent.end(), key);
            }
            cachedBytes -= slot.footprint;
            slot.document = std::make_shared<ProfileDocument>(path);
            slot.footprint = slot.document->footprint();
            cachedBytes += slot.footprint;
            std::shared_ptr<ProfileDocument> document = slot.document;
            trim();
            return document;
        }
        return slot.document;
    }

    void forget(const fs::path& path) {
        const auto it = documents.find(fold(platform::pathText(absoluteNormal(path))));
        if (it == documents.end()) return;
        it->second.document->markStale();
        cachedBytes -= it->second.footprint;
        recent.erase(it->second.place);
        documents.erase(it);
    }

    // Drops the oldest clean documents that no instance holds until the cache fits its bytes.
    // Each call looks at a bounded number of entries: a batch that holds thousands of changed
    // files keeps them all, and scanning past them on every call would make the batch quadratic.
    void trim() {
        std::size_t scans = std::min(recent.size(), kTrimScans);
        while (cachedBytes > kCachedBytes && scans-- > 0) {
            const auto it = documents.find(recent.front());
            if (it->second.document.use_count() == 1 && !it->second.document->dirty()) {
                cachedBytes -= it->second.footprint;
                recent.pop_front();
                documents.erase(it);
            } else {
                recent.splice(recent.end(), recent, recent.begin());
            }
        }
    }

    // What a failed write did not store is no change.
    void forgetChanges(const fs::path& file) const {
        if (changes != nullptr) std::erase_if(*changes, [&](const ProfileChange& c) { return c.file == file; });
    }

    Result<void> saveDirty() {
        Result<void> first;
        for (auto& [key, slot] : documents) {
            if (!slot.document->dirty()) continue;
            auto saved = slot.document->save();
            if (!saved) forgetChanges(slot.document->path());
            if (!saved && first) first = saved;
        }
        return first;
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// A name that a "[...]" line or a "key=value" line cannot carry and read back as given.
bool fitsSectionLine(std::string_view name) {
    return name.find_first_of(std::string_view("]\r\n\0", 4)) == std::string_view::npos;
}
bool fitsKeyLine(std::string_view key) {
    const std::string_view trimmed = trimBlanks(key);
    return !trimmed.empty() && trimmed.front() != '[' &&
           key.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}
bool fitsValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

bool isStorableSection(std::string_view section) { return fitsSectionLine(section); }

ProfileFile::ProfileFile(const fs::path& path) : path_(path), document_(registry().get(path)) {}
ProfileFile::~ProfileFile() = default;
ProfileFile::ProfileFile(const ProfileFile&) = default;
ProfileFile& ProfileFile::operator=(const ProfileFile&) = default;

ProfileDocument& ProfileFile::document() const {
    if (!document_ || document_->stale()) document_ = registry().get(path_);
    return *document_;
}

std::string ProfileFile::value(std::string_view section, std::string_view key) const {
    if (path_.empty()) return {};
    return document().read(section, key);
}

bool ProfileFile::oversized() const { return !path_.empty() && document().oversized(); }

Result<void> ProfileFile::set(std::string_view section, std::string_view key, std::string_view text) {
    if (path_.empty()) return fail(ErrorKind::Usage, "no profile file chosen");
    if (!fitsSectionLine(section) || !fitsKeyLine(key) || !fitsValue(text)) {
        return fail(ErrorKind::Usage, "this name or value cannot be stored in the file", path_.string(),
                    std::string(section).append("/").append(key));
    }
    if (document_ && !document_->stale() && document_->changedOnDisk()) document_->markStale();
    ProfileDocument& target = document();
    if (target.unreadable()) {
        return fail(ErrorKind::Io, "the file cannot be read, so it is left unchanged", path_.string());
    }
    if (std::vector<ProfileChange>* changes = registry().changes) {
        auto before = target.stored(section, key);
        if (!before || *before != text) {
            changes->push_back(ProfileChange{target.path(), std::string(section), std::string(key), std::move(before),
                                             std::string(text), target.hasSection(section), target.exists()});
        }
    }
    target.write(Edit{std::string(section), std::string(key), std::string(text)});
    return saveUnlessBatched(target);
}

Result<void> ProfileFile::saveUnlessBatched(ProfileDocument& target) {
    if (registry().batchDepth > 0) return {};
    auto saved = target.save();
    if (!saved) registry().forgetChanges(target.path());
    return saved;
}

Result<void> ProfileFile::remove(std::string_view section, std::string_view key, bool emptySectionToo) {
    if (path_.empty()) return fail(ErrorKind::Usage, "no profile file chosen");
    if (document_ && !document_->stale() && document_->changedOnDisk()) document_->markStale();
    ProfileDocument& target = document();
    if (target.unreadable()) {
        return fail(ErrorKind::Io, "the file cannot be read, so it is left unchanged", path_.string());
    }
    if (!target.stored(section, key)) return {};
    target.write(Edit{std::string(section), std::string(key), {}, true, emptySectionToo});
    return saveUnlessBatched(target);
}

Result<void> ProfileFile::set(std::string_view section, std::string_view key, std::int16_t number) {
    return set(section, key, std::to_string(number));
}
Result<void> ProfileFile::set(std::string_view section, std::string_view key, std::int32_t number) {
    return set(section, key, std::to_string(number));
}
Result<void> ProfileFile::set(std::string_view section, std::string_view key, double number) {
    return set(section, key, formatGeneral(number));
}

void ProfileFile::forget(const fs::path& path) {
    registry().forget(path);
    noteUnitFileChanged(path);
}

Result<void> ProfileFile::deleteFile(const fs::path& path) {
    std::error_code ec;
    {
        const FolderLock lock(path.parent_path());
        fs::remove(path, ec);
    }
    forget(path);
    if (ec) return fail(ErrorKind::Io, "the file cannot be removed: " + ec.message(), path.string());
    return {};
}

ProfileChangeLog::ProfileChangeLog() : outer_(std::exchange(registry().changes, &changes_)) {}

ProfileChangeLog::~ProfileChangeLog() { registry().changes = outer_; }

std::vector<ProfileChange> ProfileChangeLog::take() { return std::exchange(changes_, {}); }

namespace {

void keepFirst(Result<void>& first, Result<void> result) {
    if (!result && first) first = std::move(result);
}

// The files that `changes` made: they did not exist before their first change.
std::unordered_set<std::string> madeFiles(std::span<const ProfileChange> changes) {
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> made;
    for (const ProfileChange& change : changes) {
        std::string text = platform::pathText(change.file);
        if (seen.insert(text).second && !change.fileExisted) made.insert(std::move(text));
    }
    return made;
}

}  // namespace

Result<void> revertChanges(std::span<const ProfileChange> changes) {
    const std::unordered_set<std::string> made = madeFiles(changes);
    Result<void> first;
    {
        ProfileBatch batch;
        std::optional<ProfileFile> file;
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            if (made.contains(platform::pathText(change->file))) continue;  // it goes whole, below
            if (!file || file->path() != change->file) file.emplace(change->file);
            keepFirst(first, change->before ? file->set(change->section, change->key, *change->before)
                                            : file->remove(change->section, change->key, !change->sectionExisted));
        }
        keepFirst(first, batch.commit());
    }
    for (const std::string& path : made) keepFirst(first, ProfileFile::deleteFile(path));
    return first;
}

Result<void> replayChanges(std::span<const ProfileChange> changes) {
    Result<void> first;
    ProfileBatch batch;
    std::optional<ProfileFile> file;
    for (const ProfileChange& change : changes) {
        if (!file || file->path() != change.file) file.emplace(change.file);
        keepFirst(first, file->set(change.section, change.key, change.after));
    }
    keepFirst(first, batch.commit());
    return first;
}

ProfileBatch::ProfileBatch() { ++registry().batchDepth; }

ProfileBatch::~ProfileBatch() { (void)commit(); }

Result<void> ProfileBatch::commit() {
    if (committed_) return {};
    committed_ = true;
    if (--registry().batchDepth > 0) return {};
    return registry().saveDirty();
}

}  // namespace velmora::core
