#include "core/ProfileFile.h"

#include "core/AppFolder.h"
#include "core/FileIo.h"
#include "core/Text.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
// Clean documents kept for reuse; changed ones are kept until written.
constexpr std::size_t kCachedDocuments = 64;
// A profile file larger than this is not one the program wrote or reads; it reads as empty.
constexpr std::uintmax_t kLargestProfile = std::uintmax_t{256} << 20;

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
    fs::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& path) {
    std::error_code ec;
    FileStamp stamp;
    const auto size = fs::file_size(path, ec);
    if (ec) return stamp;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return stamp;
    return FileStamp{true, size, time};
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

// The name of a "[...]" line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view text) {
    const std::string_view trimmed = trimBlanks(text);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    std::string_view name = trimmed.substr(1);
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    return trimBlanks(name);
}

}  // namespace

/// One parsed profile file, shared by every ProfileFile instance that points at it.
class ProfileDocument {
public:
    explicit ProfileDocument(fs::path path) : path_(std::move(path)) { load(); }

    [[nodiscard]] const fs::path& path() const { return path_; }
    [[nodiscard]] bool dirty() const { return dirty_; }
    [[nodiscard]] bool stale() const { return stale_; }
    // The file exists but could not be read: writing it would replace content never seen.
    [[nodiscard]] bool unreadable() const { return unreadable_; }
    void markStale() { stale_ = true; }

    // True when the file on disk is no longer what was read (and nothing unwritten is held).
    [[nodiscard]] bool changedOnDisk() const { return !dirty_ && stampOf(path_) != stamp_; }

    [[nodiscard]] std::string read(std::string_view section, std::string_view key) const {
        const Line* line = find(section, key);
        if (line == nullptr) return {};
        std::string_view value(line->text);
        value = value.substr(line->valueBegin, line->valueEnd - line->valueBegin);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }

    // Stores the value; a value that is already stored as this very text changes nothing, so
    // applying the same edit again (overrides at every start) leaves the file alone.
    void write(std::string_view section, std::string_view key, std::string_view value) {
        const std::string foldedSection = fold(section);
        const std::string foldedKey = fold(trimBlanks(key));
        auto found = firstSection_.find(foldedSection);
        if (found == firstSection_.end()) {
            dirty_ = true;
            appendSection(section, foldedSection, key, value);
            return;
        }
        Section& target = sections_[found->second];
        for (Line& line : target.lines) {
            if (line.isKey && line.foldedKey == foldedKey) {
                const std::string_view stored =
                    std::string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin);
                if (stored == value) return;
                dirty_ = true;
                line.text.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
                line.valueEnd = line.valueBegin + value.size();
                return;
            }
        }
        dirty_ = true;
        const std::size_t at = target.lastKeyLine != kNoLine ? target.lastKeyLine + 1 : 1;
        Line& before = target.lines[at - 1];
        if (before.end.empty()) before.end = kNewLine;
        target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(at), makeKeyLine(key, value));
        target.lastKeyLine = at;
    }

    Result<void> save() {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(stamp_.size) + 64);
        for (const Section& section : sections_) {
            for (const Line& line : section.lines) {
                bytes += line.text;
                bytes += line.end;
            }
        }
        const bool existed = stamp_.exists;
        auto written = writeFileAtomically(path_, bytes);
        if (!written) {
            // Drop what could not be written: the next user reads what the disk really holds.
            stale_ = true;
            dirty_ = false;
            return written;
        }
        if (!existed) noteCreated(path_);
        dirty_ = false;
        stamp_ = stampOf(path_);
        return {};
    }

private:
    void load() {
        stamp_ = stampOf(path_);
        sections_.assign(1, Section{});
        firstSection_.clear();
        unreadable_ = false;
        if (!stamp_.exists) return;
        auto bytes = stamp_.size > kLargestProfile ? Result<std::string>(fail(ErrorKind::Io, "too large"))
                                                   : readWholeFile(path_, kLargestProfile);
        if (!bytes) {
            unreadable_ = true;
            return;
        }
        parse(*bytes);
    }

    void parse(std::string_view bytes) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t stop = bytes.find_first_of("\r\n", pos);
            std::string_view end;
            if (stop == std::string_view::npos) {
                stop = bytes.size();
            } else if (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') {
                end = bytes.substr(stop, 2);
            } else {
                end = bytes.substr(stop, 1);
            }
            const std::string_view text = bytes.substr(pos, stop - pos);
            pos = stop + end.size();
            if (const auto name = sectionName(text)) {
                Section section;
                section.foldedName = fold(*name);
                section.lines.push_back(Line{std::string(text), std::string(end), {}, false, 0, 0});
                firstSection_.try_emplace(section.foldedName, sections_.size());
                sections_.push_back(std::move(section));
                continue;
            }
            Section& current = sections_.back();
            current.lines.push_back(makeLine(std::string(text), std::string(end)));
            if (current.lines.back().isKey) current.lastKeyLine = current.lines.size() - 1;
        }
    }

    [[nodiscard]] const Line* find(std::string_view section, std::string_view key) const {
        const auto found = firstSection_.find(fold(section));
        if (found == firstSection_.end()) return nullptr;
        const std::string foldedKey = fold(trimBlanks(key));
        for (const Line& line : sections_[found->second].lines) {
            if (line.isKey && line.foldedKey == foldedKey) return &line;
        }
        return nullptr;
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
        section.lines.push_back(Line{"[" + std::string(name) + "]", std::string(kNewLine), {}, false, 0, 0});
        section.lines.push_back(makeKeyLine(key, value));
        section.lastKeyLine = 1;
        firstSection_.try_emplace(foldedName, sections_.size());
        sections_.push_back(std::move(section));
    }

    fs::path path_;
    FileStamp stamp_;
    std::vector<Section> sections_;  // sections_[0]: the lines before the first section line
    std::unordered_map<std::string, std::size_t> firstSection_;
    bool dirty_ = false;
    bool stale_ = false;
    bool unreadable_ = false;
};

namespace {

// Every document in use or recently used, by the small-letter form of its path, so that
// "UnitInfo.dat" and "UnitInfo.Dat" share one even before the file exists.
struct Registry {
    std::unordered_map<std::string, std::shared_ptr<ProfileDocument>> documents;
    std::deque<std::string> recent;
    int batchDepth = 0;

    std::shared_ptr<ProfileDocument> get(const fs::path& path) {
        const std::string key = fold(path.native());
        auto& slot = documents[key];
        if (!slot || slot->stale() || slot->changedOnDisk()) {
            slot = std::make_shared<ProfileDocument>(path);
            recent.push_back(key);
            trim();
        }
        return slot;
    }

    void forget(const fs::path& path) {
        const auto it = documents.find(fold(path.native()));
        if (it == documents.end()) return;
        it->second->markStale();
        documents.erase(it);
    }

    // Drops the oldest clean documents that no instance holds. Each call looks at a bounded
    // number of entries: a batch that holds thousands of changed files keeps them all, and
    // scanning past them on every call would make the batch quadratic.
    void trim() {
        std::size_t scans = std::min(recent.size(), kCachedDocuments);
        while (documents.size() > kCachedDocuments && scans-- > 0) {
            std::string key = std::move(recent.front());
            recent.pop_front();
            const auto it = documents.find(key);
            if (it == documents.end()) continue;
            if (it->second.use_count() == 1 && !it->second->dirty()) {
                documents.erase(it);
            } else {
                recent.push_back(std::move(key));
            }
        }
    }

    Result<void> saveDirty() {
        Result<void> first;
        for (auto& [key, document] : documents) {
            if (!document->dirty()) continue;
            auto saved = document->save();
            if (!saved && first) first = saved;
        }
        return first;
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

fs::path absoluteCaseResolved(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    full = full.lexically_normal();
    if (fs::exists(full, ec) || !full.has_parent_path()) return full;
    return resolveNoCase(full.parent_path(), full.filename().native());
}

}  // namespace

ProfileFile::ProfileFile() = default;
ProfileFile::~ProfileFile() = default;
ProfileFile::ProfileFile(const ProfileFile&) = default;
ProfileFile& ProfileFile::operator=(const ProfileFile&) = default;

void ProfileFile::setPath(const fs::path& path) {
    path_ = path;
    document_ = registry().get(absoluteCaseResolved(path));
}

ProfileDocument& ProfileFile::document() const {
    if (!document_ || document_->stale()) document_ = registry().get(absoluteCaseResolved(path_));
    return *document_;
}

std::string ProfileFile::value() const {
    if (path_.empty()) return {};
    return document().read(section_, key_);
}

Result<void> ProfileFile::setValue(std::string_view text) {
    if (path_.empty()) return fail(ErrorKind::Usage, "no profile file chosen");
    if (document_ && !document_->stale() && document_->changedOnDisk()) document_->markStale();
    ProfileDocument& target = document();
    if (target.unreadable()) {
        return fail(ErrorKind::Io, "the file cannot be read, so it is left unchanged", path_.string());
    }
    target.write(section_, key_, text);
    if (registry().batchDepth > 0 || !target.dirty()) return {};
    return target.save();
}

Result<void> ProfileFile::setValue(std::int16_t number) { return setValue(std::to_string(number)); }
Result<void> ProfileFile::setValue(std::int32_t number) { return setValue(std::to_string(number)); }
Result<void> ProfileFile::setValue(double number) { return setValue(formatGeneral(number)); }

void ProfileFile::forget(const fs::path& path) { registry().forget(absoluteCaseResolved(path)); }

ProfileBatch::ProfileBatch() { ++registry().batchDepth; }

ProfileBatch::~ProfileBatch() { (void)commit(); }

Result<void> ProfileBatch::commit() {
    if (committed_) return {};
    committed_ = true;
    if (--registry().batchDepth > 0) return {};
    return registry().saveDirty();
}

}  // namespace velmora::core
