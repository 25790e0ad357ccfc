// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UnitIndex.h"

#include "core/FileIo.h"
#include "core/ProfileText.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "platform/File.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

// The texts of a row, in this order: the file name and the unit fields.
constexpr std::size_t kFields = 7;
constexpr std::size_t kFileNameField = 0;
// The keys of the unit fields, in the order of the row's texts after the file name.
constexpr std::array<std::string_view, kFields - 1> kKeys = {kUnitNameKey, kSideKey,        kCategoryKey,
                                                             kNameKey,     kDescriptionKey, kCategoryWordsKey};

constexpr std::uint8_t kOversized = 1;
constexpr std::uint8_t kUnreadable = 2;
constexpr std::uint8_t kStoredFlags = kOversized | kUnreadable;
constexpr std::uint8_t kMarked = 4;  // in memory only: noteChanged asked for a new read

}  // namespace

struct UnitIndexRow {
    std::size_t offset = 0;  // of the row's texts in the index's text
    std::array<std::uint32_t, kFields> length{};
    platform::FileStamp stamp;
    std::uint8_t flags = 0;

    [[nodiscard]] std::size_t textSize() const {
        std::size_t size = 0;
        for (const std::uint32_t l : length)
            size += l;
        return size;
    }
    [[nodiscard]] std::string_view field(const std::string& text, std::size_t field) const {
        std::size_t at = offset;
        for (std::size_t f = 0; f < field; ++f)
            at += length[f];
        return std::string_view(text).substr(at, length[field]);
    }
};

namespace {

// ---- The index file -------------------------------------------------------------------------
//
//   0  8  "VELMUIDX"
//   8  4  version
//  12  4  number of rows N
//  16  8  bytes of text T
//  24     N rows of kRowBytes: size (8), modification time: seconds (8) and nanoseconds (4),
//         change time: seconds (8) and nanoseconds (4), volume (8), identity (8), flags (4),
//         the length of each of the seven texts (4 each)
//         T bytes: the texts of every row, row after row, each row's in field order
//     8   checksum of everything before it
//
// Numbers are little-endian. The version changes whenever what a row holds or how a unit file
// is read changes, so an index of an older program is made afresh (version 2 had no change time
// and no volume).
constexpr std::string_view kMagic = "VELMUIDX";
constexpr std::uint32_t kVersion = 3;
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kRowBytes = 8 + 8 + 4 + 8 + 4 + 8 + 8 + 4 + 4 * kFields;
constexpr std::size_t kFlagsAt = 48;  // in a row
constexpr std::size_t kLengthsAt = 52;
constexpr std::size_t kChecksumBytes = 8;
// The largest index file read: a million unit files of 500 bytes each.
constexpr std::uintmax_t kLargestIndexFile = std::uintmax_t{512} << 20;

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
}
void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
}
std::uint64_t getU(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width; i-- > 0;) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A checksum that tells a file cut short or changed from the one written; eight bytes at a time.
std::uint64_t checksumOf(std::string_view bytes) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t sum = 0x243F6A8885A308D3ULL ^ bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        sum = (sum ^ word) * kMultiplier;
        sum ^= sum >> 29U;
    }
    for (; at < bytes.size(); ++at) {
        sum = (sum ^ static_cast<unsigned char>(bytes[at])) * kMultiplier;
        sum ^= sum >> 29U;
    }
    return sum;
}

std::unexpected<Error> foreign(std::string why) {
    return fail(ErrorKind::Format, "this is no unit index of this program: " + std::move(why));
}

struct Table {
    std::vector<UnitIndexRow> rows;
    std::string text;
};

Result<Table> parseTable(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes + kChecksumBytes || bytes.substr(0, kMagic.size()) != kMagic) {
        return foreign("it does not begin as one");
    }
    if (getU(bytes, 8, 4) != kVersion) return foreign("it was written by another version");
    const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
    if (getU(bytes, body.size(), 8) != checksumOf(body))
        return foreign("its checksum does not match (damaged)");
    const std::uint64_t count = getU(bytes, 12, 4);
    const std::uint64_t textBytes = getU(bytes, 16, 8);
    const std::size_t room = body.size() - kHeaderBytes;
    if (count > room / kRowBytes || textBytes != room - count * kRowBytes) {
        return foreign("its sizes do not fit the file");
    }
    Table table;
    table.rows.resize(static_cast<std::size_t>(count));
    const std::size_t textAt = kHeaderBytes + static_cast<std::size_t>(count) * kRowBytes;
    std::size_t offset = 0;
    std::string_view previous;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const std::size_t at = kHeaderBytes + i * kRowBytes;
        UnitIndexRow& row = table.rows[i];
        row.stamp.size = getU(bytes, at, 8);
        row.stamp.seconds = static_cast<std::int64_t>(getU(bytes, at + 8, 8));
        row.stamp.nanoseconds = static_cast<std::int64_t>(getU(bytes, at + 16, 4));
        row.stamp.changeSeconds = static_cast<std::int64_t>(getU(bytes, at + 20, 8));
        row.stamp.changeNanoseconds = static_cast<std::int64_t>(getU(bytes, at + 28, 4));
        row.stamp.volume = getU(bytes, at + 32, 8);
        row.stamp.id = getU(bytes, at + 40, 8);
        const std::uint64_t flags = getU(bytes, at + kFlagsAt, 4);
        if ((flags & ~std::uint64_t{kStoredFlags}) != 0) return foreign("a row has unknown flags");
        if (row.stamp.nanoseconds >= 1000000000 || row.stamp.changeNanoseconds >= 1000000000)
            return foreign("a row's time is no time");
        row.flags = static_cast<std::uint8_t>(flags);
        row.offset = offset;
        for (std::size_t f = 0; f < kFields; ++f) {
            const std::uint64_t length = getU(bytes, at + kLengthsAt + 4 * f, 4);
            if (length > textBytes - offset) return foreign("a row's texts run past the file");
            row.length[f] = static_cast<std::uint32_t>(length);
            offset += static_cast<std::size_t>(length);
        }
        const std::string_view name = bytes.substr(textAt + row.offset, row.length[kFileNameField]);
        if (name.empty()) return foreign("a row has no file name");
        if (i > 0 && !listedBefore(previous, name)) return foreign("its files are not in listing order");
        previous = name;
    }
    if (offset != textBytes) return foreign("its texts do not fill the file");
    table.text = std::string(bytes.substr(textAt, static_cast<std::size_t>(textBytes)));
    return table;
}

std::string tableBytes(const std::vector<UnitIndexRow>& rows, const std::string& text) {
    std::size_t textBytes = 0;
    for (const UnitIndexRow& row : rows)
        textBytes += row.textSize();
    std::string out;
    out.reserve(kHeaderBytes + rows.size() * kRowBytes + textBytes + kChecksumBytes);
    out += kMagic;
    putU32(out, kVersion);
    putU32(out, static_cast<std::uint32_t>(rows.size()));
    putU64(out, textBytes);
    for (const UnitIndexRow& row : rows) {
        putU64(out, row.stamp.size);
        putU64(out, static_cast<std::uint64_t>(row.stamp.seconds));
        putU32(out, static_cast<std::uint32_t>(row.stamp.nanoseconds));
        putU64(out, static_cast<std::uint64_t>(row.stamp.changeSeconds));
        putU32(out, static_cast<std::uint32_t>(row.stamp.changeNanoseconds));
        putU64(out, row.stamp.volume);
        putU64(out, row.stamp.id);
        putU32(out, row.flags & kStoredFlags);
        for (const std::uint32_t length : row.length)
            putU32(out, length);
    }
    for (const UnitIndexRow& row : rows)
        out.append(text, row.offset, row.textSize());
    putU64(out, checksumOf(out));
    return out;
}

// ---- Reading a unit file --------------------------------------------------------------------

// What one read of a unit file gave.
struct ReadUnit {
    platform::FileStamp stamp;
    std::uint8_t flags = 0;
    std::array<std::string, kFields - 1> values;
};

// Reads the unit fields of `file` (named `fileName`) as ProfileFile would: a file too large to
// be a profile file, or one that cannot be read, has no keys. The stamp is taken from the open
// file, so it is that of the bytes read.
ReadUnit readUnitFile(const fs::path& file, std::string_view fileName) {
    ReadUnit read;
    int fd = -1;
    // A named pipe put in a file's place while the folder was listed must not stop the read.
    if (platform::openFile(file, platform::OpenMode::ReadNoWait, fd) != 0) {
        read.flags = kUnreadable;
        return read;
    }
    platform::FileInfo info;
    if (platform::fileInfo(fd, info) != 0 || info.type != platform::FileType::File) {
        platform::closeFile(fd);
        read.flags = kUnreadable;
        return read;
    }
    read.stamp = platform::stampOf(info);
    if (info.size > largestProfileFile(fileName)) {
        platform::closeFile(fd);
        read.flags = kOversized;
        return read;
    }
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t got = 0;
        if (platform::readSome(fd, bytes.data() + done, bytes.size() - done, got) != 0) {
            platform::closeFile(fd);
            read.flags = kUnreadable;
            return read;
        }
        if (got == 0) break;
        done += got;
    }
    platform::closeFile(fd);
    bytes.resize(done);
    readSectionValues(bytes, kUnitInfoSection, kKeys, read.values);
    return read;
}

// Appends a row for `fileName` as `read` gave it.
UnitIndexRow appendRead(std::string& text, std::string_view fileName, const ReadUnit& read) {
    UnitIndexRow row;
    row.offset = text.size();
    row.stamp = read.stamp;
    row.flags = read.flags;
    text += fileName;
    row.length[kFileNameField] = static_cast<std::uint32_t>(fileName.size());
    for (std::size_t f = 1; f < kFields; ++f) {
        text += read.values[f - 1];
        row.length[f] = static_cast<std::uint32_t>(read.values[f - 1].size());
    }
    return row;
}

// Runs `work(i)` for every i below `count`; many files are read by a few threads, since a read
// of a whole unit cache waits on the system's file calls, which several cores serve side by
// side. `work` must be safe to run for different i at once.
template <class Work>
void forEachShared(std::size_t count, Work&& work) {
    constexpr std::size_t kSharedFrom = 1024;
    constexpr std::size_t kBatch = 64;
    const std::size_t threads = std::min<std::size_t>(std::thread::hardware_concurrency(), 4);
    if (count < kSharedFrom || threads < 2) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next = 0;
    const auto share = [&] {
        for (std::size_t begin = next.fetch_add(kBatch); begin < count; begin = next.fetch_add(kBatch)) {
            for (std::size_t i = begin; i < std::min(begin + kBatch, count); ++i)
                work(i);
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(share);
    share();
}

// ---- The indexes of this process ------------------------------------------------------------

// The key of a folder: its absolute path in small letters, so every spelling finds one index.
std::string folderKey(const fs::path& folder) {
    std::error_code ec;
    fs::path full = fs::absolute(folder, ec);
    if (ec) full = folder;
    full = full.lexically_normal();
    std::string text = platform::pathText(full);
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return fold(text);
}

// The folder a units path names, without a trailing separator (as FileList keeps it).
fs::path listedFolder(const fs::path& folder) {
    return folder.has_filename() ? folder : folder.parent_path();
}

std::unordered_map<std::string, std::unique_ptr<UnitIndex>>& indexes() {
    static std::unordered_map<std::string, std::unique_ptr<UnitIndex>> shared;
    return shared;
}

}  // namespace

std::string withUnitIndexChecksum(std::string_view bytes) {
    if (bytes.size() < kChecksumBytes) return std::string(bytes);
    std::string fixed(bytes.substr(0, bytes.size() - kChecksumBytes));
    putU64(fixed, checksumOf(fixed));
    return fixed;
}

std::string unitIndexFileBytes(const std::vector<UnitIndexEntry>& entries) {
    std::vector<UnitIndexRow> rows;
    rows.reserve(entries.size());
    std::string text;
    for (const UnitIndexEntry& entry : entries) {
        ReadUnit read;
        read.stamp = entry.stamp;
        read.flags = static_cast<std::uint8_t>((entry.oversized ? kOversized : 0) |
                                               (entry.unreadable ? kUnreadable : 0));
        read.values = {entry.unitKey, entry.side, entry.category, entry.name, entry.description, entry.categoryWords};
        rows.push_back(appendRead(text, entry.fileName, read));
    }
    return tableBytes(rows, text);
}

Result<std::vector<UnitIndexEntry>> readUnitIndexFile(std::string_view bytes) {
    auto table = parseTable(bytes);
    if (!table) return fail(std::move(table.error()));
    std::vector<UnitIndexEntry> entries;
    entries.reserve(table->rows.size());
    for (const UnitIndexRow& row : table->rows) {
        const auto field = [&](std::size_t f) { return std::string(row.field(table->text, f)); };
        entries.push_back(UnitIndexEntry{field(0), field(1), field(2), field(3), field(4), field(5), field(6),
                                         row.stamp, (row.flags & kOversized) != 0,
                                         (row.flags & kUnreadable) != 0});
    }
    return entries;
}

UnitIndex::UnitIndex(fs::path folder, fs::path indexFile)
    : folder_(std::move(folder)), indexFile_(std::move(indexFile)) {}
UnitIndex::UnitIndex(UnitIndex&&) noexcept = default;
UnitIndex& UnitIndex::operator=(UnitIndex&&) noexcept = default;
UnitIndex::~UnitIndex() = default;

UnitIndex& UnitIndex::shared(const AppFolder& app, bool& made, bool loadFile) {
    const fs::path folder = listedFolder(app.path(kUnitsFolder));
    std::unique_ptr<UnitIndex>& slot = indexes()[folderKey(folder)];
    made = !slot;
    if (made) {
        slot.reset(new UnitIndex(folder, app.path(kUnitIndexFile)));
        if (loadFile) slot->load();
    } else if (slot->folder_ != folder) {
        // The folder is found under another spelling now: the next listing takes that one.
        slot->folder_ = folder;
        slot->indexFile_ = app.path(kUnitIndexFile);
    }
    return *slot;
}

UnitIndex& UnitIndex::of(const AppFolder& app) {
    bool made = false;
    return shared(app, made);
}

UnitIndex& UnitIndex::refreshed(const AppFolder& app) {
    bool made = false;
    UnitIndex& index = shared(app, made);
    if (!made) index.refresh();
    return index;
}

UnitIndex& UnitIndex::rebuilt(const AppFolder& app) {
    bool made = false;
    UnitIndex& index = shared(app, made, false);  // the index file is not worth reading
    (void)index.rebuild();
    return index;
}

void UnitIndex::forget(const AppFolder& app) {
    indexes().erase(folderKey(listedFolder(app.path(kUnitsFolder))));
}

UnitIndex UnitIndex::ofListing(const FileList& listing) {
    UnitIndex index(listing.path(), {});
    std::vector<ReadUnit> read(listing.count());
    forEachShared(read.size(), [&](std::size_t i) {
        read[i] = readUnitFile(index.path() / platform::textPath(listing.name(i)), listing.name(i));
    });
    index.rows_.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        index.rows_.push_back(appendRead(index.text_, listing.name(i), read[i]));
    }
    index.filesRead_ = read.size();
    return index;
}

void UnitIndex::load() {
    Table known;
    if (auto bytes = readWholeFile(indexFile_, kLargestIndexFile)) {
        if (auto table = parseTable(*bytes)) {
            known = std::move(*table);
            saved_ = true;
        }
    }
    // What the file held stays saved as long as the listing agrees with every row of it.
    merge(std::move(known.rows), std::move(known.text));
    (void)save();
}

void UnitIndex::refresh() {
    settle();
    std::vector<UnitIndexRow> known = std::move(rows_);
    std::string knownText = std::move(text_);
    rows_.clear();
    text_.clear();
    merge(std::move(known), std::move(knownText));
    (void)save();
}

Result<void> UnitIndex::rebuild() {
    // Rows marked for a new read are dropped with the rest: every file is read below.
    rows_.clear();
    text_.clear();
    garbage_ = 0;
    marked_ = 0;
    merge({}, {});
    saved_ = false;  // written even when it holds what the file held
    return save();
}

void UnitIndex::merge(std::vector<UnitIndexRow> known, std::string knownText) {
    // Without rows to compare with, the stamps come from the reads (on POSIX systems a look at
    // each file fewer).
    std::vector<platform::ListedFile> listed = platform::listFiles(folder_, !known.empty());
    std::unordered_map<std::string_view, std::size_t> listedAt;
    listedAt.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        listedAt.emplace(listed[i].name, i);

    // The rows of listed files, in listing order: the known ones are in that order already,
    // the files the index did not know are sorted and merged in.
    struct Place {
        std::string_view name;
        const UnitIndexRow* known = nullptr;
        const platform::ListedFile* file = nullptr;
    };
    std::vector<Place> kept;
    std::vector<bool> taken(listed.size(), false);
    bool changed = false;
    for (const UnitIndexRow& row : known) {
        const std::string_view name = row.field(knownText, kFileNameField);
        const auto at = listedAt.find(name);
        if (at == listedAt.end()) {
            changed = true;  // gone
            continue;
        }
        taken[at->second] = true;
        kept.push_back(Place{name, &row, &listed[at->second]});
    }
    std::vector<Place> fresh;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (!taken[i]) fresh.push_back(Place{listed[i].name, nullptr, &listed[i]});
    }
    std::sort(fresh.begin(), fresh.end(),
              [](const Place& a, const Place& b) { return listedBefore(a.name, b.name); });
    std::vector<Place> places(kept.size() + fresh.size());
    std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), places.begin(),
               [](const Place& a, const Place& b) { return listedBefore(a.name, b.name); });

    // A row is taken over only when its file is as it was read and was read whole; every other
    // listed file is read.
    std::vector<std::size_t> toRead;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const UnitIndexRow* row = places[i].known;
        if (row == nullptr || row->stamp != places[i].file->stamp ||
            (row->flags & (kUnreadable | kMarked)) != 0) {
            toRead.push_back(i);
        }
    }
    std::vector<ReadUnit> read(toRead.size());
    forEachShared(toRead.size(), [&](std::size_t i) {
        const std::string_view name = places[toRead[i]].name;
        read[i] = readUnitFile(folder_ / platform::textPath(name), name);
    });
    filesRead_ += toRead.size();
    if (!toRead.empty()) changed = true;

    rows_.clear();
    rows_.reserve(places.size());
    text_.clear();
    text_.reserve(knownText.size());
    garbage_ = 0;
    marked_ = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (next < toRead.size() && toRead[next] == i) {
            rows_.push_back(appendRead(text_, places[i].name, read[next++]));
            continue;
        }
        const UnitIndexRow& row = *places[i].known;
        UnitIndexRow copy = row;
        copy.offset = text_.size();
        text_.append(knownText, row.offset, row.textSize());
        rows_.push_back(copy);
    }
    if (changed) saved_ = false;
}

void UnitIndex::noteChanged(std::string_view fileName) {
    // Every row whose name equals `fileName` without regard to case: a file the system finds
    // under another spelling is the same file there.
    const auto first = std::lower_bound(rows_.begin(), rows_.end(), fileName,
                                        [&](const UnitIndexRow& row, std::string_view name) {
                                            return compareNoCase(row.field(text_, kFileNameField), name) < 0;
                                        });
    for (auto row = first; row != rows_.end() && equalsNoCase(row->field(text_, kFileNameField), fileName);
         ++row) {
        if ((row->flags & kMarked) != 0) continue;
        row->flags |= kMarked;
        ++marked_;
    }
}

void UnitIndex::settle() const {
    if (marked_ == 0) return;
    for (UnitIndexRow& row : rows_) {
        if ((row.flags & kMarked) == 0) continue;
        const std::string name(row.field(text_, kFileNameField));
        garbage_ += row.textSize();
        row = appendRead(text_, name, readUnitFile(folder_ / platform::textPath(name), name));
        ++filesRead_;
    }
    marked_ = 0;
    saved_ = false;
    // Texts of rows read again stay behind in the text until they outweigh the living ones.
    if (garbage_ > text_.size() / 2) {
        std::string compact;
        compact.reserve(text_.size() - garbage_);
        for (UnitIndexRow& row : rows_) {
            const std::size_t size = row.textSize();
            compact.append(text_, row.offset, size);
            row.offset = compact.size() - size;
        }
        text_ = std::move(compact);
        garbage_ = 0;
    }
}

Result<void> UnitIndex::save() {
    settle();
    if (indexFile_.empty() || saved_) return {};
    if (auto written = writeFileAtomically(indexFile_, tableBytes(rows_, text_)); !written) return written;
    saved_ = true;
    return {};
}

std::size_t UnitIndex::count() const {
    settle();
    return rows_.size();
}

std::string_view UnitIndex::name(std::size_t i) const {
    settle();
    return rows_[i].field(text_, kFileNameField);
}

fs::path UnitIndex::filePath(std::size_t i) const { return folder_ / platform::textPath(name(i)); }

IndexedUnit UnitIndex::unit(std::size_t i) const {
    settle();
    const UnitIndexRow& row = rows_[i];
    return IndexedUnit{row.field(text_, 0), row.field(text_, 1), row.field(text_, 2), row.field(text_, 3),
                       row.field(text_, 4), row.field(text_, 5), row.field(text_, 6),
                       (row.flags & kOversized) != 0};
}

std::optional<std::size_t> UnitIndex::find(std::string_view fileName) const {
    settle();
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), fileName,
                                     [&](const UnitIndexRow& row, std::string_view name) {
                                         return listedBefore(row.field(text_, kFileNameField), name);
                                     });
    if (at == rows_.end() || at->field(text_, kFileNameField) != fileName) return std::nullopt;
    return static_cast<std::size_t>(at - rows_.begin());
}

std::vector<UnitIndexEntry> UnitIndex::entries() const {
    settle();
    auto read = readUnitIndexFile(tableBytes(rows_, text_));
    return read ? std::move(*read) : std::vector<UnitIndexEntry>();
}

std::size_t UnitIndex::memoryBytes() const {
    return sizeof(UnitIndex) + text_.capacity() + rows_.capacity() * sizeof(UnitIndexRow);
}

void noteUnitFileChanged(const fs::path& file) {
    auto& shared = indexes();
    if (shared.empty()) return;
    const auto found = shared.find(folderKey(file.parent_path()));
    if (found != shared.end()) found->second->noteChanged(platform::pathText(file.filename()));
}

}  // namespace velmora::core
