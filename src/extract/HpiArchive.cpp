// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/HpiArchive.h"

#include "core/FileIo.h"
#include "core/Text.h"
#include "extract/ChunkInflate.h"
#include "extract/HpiFormat.h"
#include "extract/Lz77.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

// Assembles a little-endian 32-bit value from four bytes, so bytes 01 02 00 00 give 0x0201 (513);
// the caller must make sure all four bytes lie in bounds.
std::uint32_t u32At(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Builds a Format error that records the archive name, the optional entry path and the byte offset
// where the damage was seen, stored as a signed 64-bit value; the final field is 0, unlike the
// ECANCELED that extract sets there.
Error damage(std::string message, std::uint64_t offset, const std::string& file,
             const std::string& entry = {}) {
    return Error{ErrorKind::Format, std::move(message), file, entry, -1, static_cast<std::int64_t>(offset), 0};
}

// Walks the directory region: every listing, entry, name and record must lie inside it, a listing
// is visited at most once (which stops loops and shared subtrees alike), and the depth and the
// number of entries are capped.
class DirectoryWalker {
public:
    // The region, file name and output vector are held by reference, so all three must outlive the
    // walker; end_ is one past the region in archive offsets, and maxEntries_ is how many 9-byte
    // entries the region could hold (a 900-byte region allows 100), which caps the total however
    // the listings are arranged.
    DirectoryWalker(const std::vector<std::uint8_t>& region, std::uint32_t start, const std::string& file,
                    std::vector<HpiEntry>& out)
        : region_(region),
          start_(start),
          end_(start + static_cast<std::uint32_t>(region.size())),
          file_(file),
          out_(out),
          maxEntries_(region.size() / hpi::kEntrySize) {}

    // Appends each entry of the listing at absolute offset `listing` to out_, descending into
    // folders depth-first, so a folder is always pushed before its contents; the first failure
    // ends the whole walk, and entries already pushed stay in out_.
    Result<void> walk(std::uint32_t listing, const std::string& parent, int depth) {
        if (depth > hpi::kMaxDepth)
            return fail(damage("folders are nested too deeply", listing, file_, parent));
        if (!holds(listing, hpi::kListingSize)) {
            return fail(damage("a folder listing lies outside the directory", listing, file_, parent));
        }
        // visited_ is shared across the whole recursion, so a listing referenced from two folders
        // fails just like a cycle.
        if (!visited_.insert(listing).second) {
            return fail(
                damage("a folder listing is reached twice (the directory loops)", listing, file_, parent));
        }
        // Both reads are in bounds because holds() has just confirmed all 8 listing bytes lie in
        // the region.
        const std::uint32_t count = u32(listing + hpi::kListingCount);
        const std::uint32_t first = u32(listing + hpi::kListingEntries);
        // Dividing instead of multiplying keeps count * 9 from overflowing; after this check every
        // entry's 9 bytes read below are known to lie inside the region.
        if (first < start_ || first > end_ || count > (end_ - first) / hpi::kEntrySize) {
            return fail(damage("a folder's entries lie outside the directory", listing, file_, parent));
        }
        // out_.size() never exceeds maxEntries_ because each listing is checked before its count
        // entries are pushed, so this subtraction cannot wrap.
        if (count > maxEntries_ - out_.size()) {
            return fail(damage("the directory lists more entries than it can hold", listing, file_, parent));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t entry = first + i * hpi::kEntrySize;
            const std::uint32_t nameOffset = u32(entry + hpi::kEntryName);
            const std::uint32_t data = u32(entry + hpi::kEntryData);
            const std::uint8_t flag = byte(entry + hpi::kEntryIsDirectory);
            auto name = nameAt(nameOffset, parent);
            if (!name) return fail(name.error());
            // Folder names are joined with a backslash; the root's children carry no prefix, so
            // "units" under the root becomes "units", and "ARMCOM.FBI" inside it becomes
            // "units\ARMCOM.FBI".
            std::string path = parent.empty() ? *name : parent + "\\" + *name;
            // The limit applies to the joined path, not to each name, and the error shows only its
            // first 64 characters.
            if (path.size() > hpi::kMaxEntryPath) {
                return fail(
                    damage("an entry path is longer than 255 characters", entry, file_, path.substr(0, 64)));
            }
            if (flag > 1) return fail(damage("an entry is neither a file nor a folder", entry, file_, path));
            if (flag == 1) {
                out_.push_back(HpiEntry{path, true, 0, 0, 0});
                // For a folder, the data field is the offset of its own listing, walked one level
                // deeper.
                if (auto inner = walk(data, path, depth + 1); !inner) return inner;
                continue;
            }
            // For a file, the data field points at a 9-byte record that must also lie in the
            // region.
            if (!holds(data, hpi::kRecordSize)) {
                return fail(damage("a file record lies outside the directory", entry, file_, path));
            }
            const std::uint8_t compression = byte(data + hpi::kRecordCompression);
            // Compression values 0 to 2 pass here, which lets readEntry treat anything other than
            // stored as chunked.
            if (compression > hpi::kCompressionZlib) {
                return fail(damage("a file has an unknown compression", data, file_, path));
            }
            out_.push_back(HpiEntry{std::move(path), false, u32(data + hpi::kRecordUnpacked),
                                    u32(data + hpi::kRecordData), compression});
        }
        return {};
    }

private:
    // Comparing offset with end_ first lets end_ - offset be computed without wrapping, so a huge
    // offset or length cannot slip through by overflow.
    [[nodiscard]] bool holds(std::uint32_t offset, std::uint32_t length) const {
        return offset >= start_ && offset <= end_ && length <= end_ - offset;
    }
    // Converts an absolute archive offset into an index in region_; the caller must already have
    // checked bounds with holds().
    [[nodiscard]] std::uint32_t u32(std::uint32_t offset) const { return u32At(&region_[offset - start_]); }
    [[nodiscard]] std::uint8_t byte(std::uint32_t offset) const { return region_[offset - start_]; }

    // A name may begin anywhere in the region and runs to the first NUL byte; an empty name is
    // accepted, and it only fails when no NUL follows before the region's end.
    Result<std::string> nameAt(std::uint32_t offset, const std::string& parent) const {
        if (!holds(offset, 1))
            return fail(damage("an entry name lies outside the directory", offset, file_, parent));
        const auto* begin = region_.data() + (offset - start_);
        const auto* stop = region_.data() + region_.size();
        const auto* nul = std::find(begin, stop, std::uint8_t{0});
        if (nul == stop) return fail(damage("an entry name runs past the directory", offset, file_, parent));
        return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
    }

    const std::vector<std::uint8_t>& region_;
    std::uint32_t start_;
    std::uint32_t end_;
    const std::string& file_;
    std::vector<HpiEntry>& out_;
    std::size_t maxEntries_;
    std::unordered_set<std::uint32_t> visited_;
};

// Sums the bytes into 32 bits, wrapping modulo 2^32, just as the stored checksum does.
std::uint32_t sumBytes(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    return sum;
}

// The stored bytes' sum, undoing the chunk-level scrambling on the way: byte i was stored as
// (plain ^ i) + i, i taken modulo 256.
std::uint32_t sumAndDescramble(std::span<std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto k = static_cast<std::uint8_t>(i);
        sum += bytes[i];
        // Descrambles in place: stored byte 0x10 at i = 3 gives (0x10 - 3) ^ 3 = 0x0E, and 0x0E
        // rescrambled is (0x0E ^ 3) + 3 = 0x10; the sum still uses the stored byte, as the
        // checksum requires.
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[i] - k) ^ k);
    }
    return sum;
}

// How much a chunked file's first read may take beyond its chunk table: a small file's table and
// chunks come in one read, a large file's first chunk or two.
constexpr std::uint32_t kReadAhead = 2 * hpi::kChunkPiece;

}  // namespace

struct HpiArchive::Buffers::State {
    std::vector<std::uint8_t> window;  // bytes read from the archive, unmasked
    std::vector<std::uint8_t> chunk;   // a chunk beyond the window
    // Sized once to a full piece, since the code accepts no chunk that declares more than 65536
    // decompressed bytes, so chunkOut always fits without a resize.
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(hpi::kChunkPiece);
    ChunkInflater inflater;
};

HpiArchive::Buffers::Buffers() : state_(std::make_unique<State>()) {}
// Defined here because State is complete only in this file, which unique_ptr's destructor needs.
HpiArchive::Buffers::~Buffers() = default;

// key_ stays 0 until readDirectory reads the header, which openSource always runs before an
// archive is handed out.
HpiArchive::HpiArchive(std::unique_ptr<ArchiveSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)) {}
HpiArchive::HpiArchive(HpiArchive&&) noexcept = default;
HpiArchive& HpiArchive::operator=(HpiArchive&&) noexcept = default;
HpiArchive::~HpiArchive() = default;

Result<HpiArchive> HpiArchive::open(const fs::path& path) {
    auto source = ArchiveSource::openFile(path);
    if (!source) return fail(source.error());
    // The path's string form becomes the name every later error carries.
    return openSource(std::move(*source), path.string());
}

Result<HpiArchive> HpiArchive::fromBytes(std::string bytes, std::string name) {
    return openSource(ArchiveSource::fromBytes(std::move(bytes)), std::move(name));
}

Result<HpiArchive> HpiArchive::openSource(std::unique_ptr<ArchiveSource> source, std::string name) {
    HpiArchive archive(std::move(source), std::move(name));
    // A failed directory read discards the half-built archive, so callers never hold one without a
    // checked directory.
    if (auto read = archive.readDirectory(); !read) return fail(read.error());
    return archive;
}

void HpiArchive::unmask(std::span<std::uint8_t> bytes, std::uint64_t offset) const {
    // With a zero key the bytes are used exactly as stored, and the offset term is not applied
    // either.
    if (key_ == 0) return;
    // Each byte is stored XOR the low byte of its own absolute offset XOR the byte key.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Because the mask depends on the absolute offset, callers must pass the offset the span
        // was read from; for example, with key 0x2C the byte at offset 0x105 is XORed with 0x05 ^
        // 0x2C = 0x29.
        bytes[i] ^= static_cast<std::uint8_t>(static_cast<std::uint8_t>(offset + i) ^ key_);
    }
}

Result<void> HpiArchive::readDirectory() {
    const std::uint64_t fileSize = source_->size();
    std::array<std::uint8_t, hpi::kHeaderSize> header{};
    // The size test also keeps readAt from being asked for header bytes that the file does not
    // have.
    if (fileSize < hpi::kHeaderSize || !source_->readAt(0, header)) {
        return fail(damage("the file is too short to be an archive", 0, name_));
    }
    if (u32At(&header[hpi::kMagicOffset]) != hpi::kMagic) {
        return fail(damage("this is not an HPI archive (it does not begin with HAPI)", 0, name_));
    }
    const std::uint32_t version = u32At(&header[hpi::kVersionOffset]);
    if (version == hpi::kVersionSavedGame) {
        return fail(ErrorKind::Unsupported, "this is a saved game, not an archive", name_);
    }
    if (version == hpi::kVersionKingdoms) {
        return fail(ErrorKind::Unsupported, "this is a TA: Kingdoms archive, which the program does not read",
                    name_);
    }
    if (version != hpi::kVersionTA) {
        return fail(ErrorKind::Unsupported, "this archive has an unknown version", name_);
    }
    const std::uint32_t directoryEnd = u32At(&header[hpi::kDirectoryEndOffset]);
    const std::uint32_t start = u32At(&header[hpi::kStartOffset]);
    // Only the key's low byte counts; the period tools never wrote anything above it.
    key_ = hpi::byteKey(u32At(&header[hpi::kKeyOffset]));
    // These tests guarantee that the region is nonempty, lies after the header and inside the
    // file, and is at least large enough for the root listing at start; the smallest accepted
    // layout is start 20, directoryEnd 28.
    if (start < hpi::kHeaderSize || start > hpi::kMaxOffset || directoryEnd > hpi::kMaxOffset ||
        start > directoryEnd || directoryEnd - start < hpi::kListingSize || directoryEnd > fileSize) {
        return fail(
            damage("the directory's bounds in the header are impossible", hpi::kDirectoryEndOffset, name_));
    }
    std::vector<std::uint8_t> region(directoryEnd - start);
    if (!source_->readAt(start, region))
        return fail(ErrorKind::Io, "the archive's directory cannot be read", name_);
    // The whole directory is unmasked once using its absolute offsets, so the walker reads plain
    // bytes throughout.
    unmask(region, start);

    DirectoryWalker walker(region, start, name_, entries_);
    // The root listing sits at the very start of the region, at depth 0 with an empty parent path.
    if (auto walked = walker.walk(start, {}, 0); !walked) return walked;

    byPath_.reserve(entries_.size());
    byFoldedPath_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // try_emplace keeps the first index, so with duplicate paths or case-only variants, find
        // returns the entry that comes first in listing order.
        byPath_.try_emplace(entries_[i].path, i);
        byFoldedPath_.try_emplace(core::fold(entries_[i].path), i);
    }
    // Runs only after entries_ is complete, because the end of each file's data depends on every
    // other file's start.
    noteDataEnds();
    return {};
}

void HpiArchive::noteDataEnds() {
    // The packers lay files out one after another, so a file's data ends where the next one's
    // begins. Only a hint for the size of the first read: the chunk table alone decides.
    const auto archiveEnd = static_cast<std::uint32_t>(std::min<std::uint64_t>(source_->size(), hpi::kMaxOffset));
    std::vector<std::uint32_t> starts;
    starts.reserve(entries_.size());
    for (const HpiEntry& entry : entries_) {
        if (!entry.isDirectory) starts.push_back(entry.dataOffset);
    }
    // Every start is gathered before the lookup, so the order of entries does not matter.
    std::sort(starts.begin(), starts.end());
    // Folders keep archiveEnd, and readChunked never looks at a folder's value.
    dataEnds_.resize(entries_.size(), archiveEnd);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].isDirectory) continue;
        // upper_bound finds the first start strictly greater, so files sharing an offset do not
        // end each other: with starts {100, 100, 900}, either file at 100 ends at 900.
        const auto next = std::upper_bound(starts.begin(), starts.end(), entries_[i].dataOffset);
        dataEnds_[i] = next == starts.end() ? archiveEnd : std::min(*next, archiveEnd);
    }
}

std::optional<std::size_t> HpiArchive::find(std::string_view entryPath) const {
    std::string path(entryPath);
    // Slashes are converted so "units/ARMCOM.FBI" matches the stored backslash form before either
    // lookup.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (const auto exact = byPath_.find(path); exact != byPath_.end()) return exact->second;
    if (const auto folded = byFoldedPath_.find(core::fold(path)); folded != byFoldedPath_.end()) {
        return folded->second;
    }
    return std::nullopt;
}

Result<void> HpiArchive::readEntry(std::size_t index, const Sink& sink) const {
    // Allocates fresh buffers, including a 64 KiB output piece and an inflater, for each call; the
    // three-argument form lets a thread reuse them.
    Buffers buffers;
    return readEntry(index, sink, buffers);
}

Result<void> HpiArchive::readEntry(std::size_t index, const Sink& sink, Buffers& buffers) const {
    if (index >= entries_.size()) return fail(ErrorKind::NotFound, "the archive has no such entry", name_);
    const HpiEntry& entry = entries_[index];
    if (entry.isDirectory) return fail(ErrorKind::Usage, "this is a folder, not a file", name_, entry.path);
    // The directory walk checked only where the record lies, not the values it holds, so
    // impossible offsets and sizes are rejected here.
    if (entry.dataOffset > hpi::kMaxOffset || entry.size > hpi::kMaxOffset) {
        return fail(damage("the file's record holds an impossible offset or size", entry.dataOffset, name_,
                           entry.path));
    }
    // The record decides only stored versus chunked; each chunk's header then names its own
    // method.
    return entry.compression == hpi::kCompressionStored ? readStored(entry, sink, *buffers.state_)
                                                        : readChunked(index, sink, *buffers.state_);
}

Result<void> HpiArchive::readStored(const HpiEntry& entry, const Sink& sink, Buffers::State& buffers) const {
    const std::uint64_t fileSize = source_->size();
    // Written so that no subtraction wraps: dataOffset is checked against fileSize before fileSize
    // - dataOffset is formed.
    if (entry.dataOffset > fileSize || entry.size > fileSize - entry.dataOffset) {
        return fail(
            damage("the file's data runs past the end of the archive", entry.dataOffset, name_, entry.path));
    }
    std::vector<std::uint8_t>& piece = buffers.window;
    // Reuses the window buffer, capped at one piece; a zero-size file skips the loop and never
    // calls the sink.
    piece.resize(std::min<std::uint32_t>(entry.size, hpi::kChunkPiece));
    std::uint64_t offset = entry.dataOffset;
    std::uint32_t left = entry.size;
    while (left > 0) {
        const std::span<std::uint8_t> part(piece.data(), std::min<std::uint32_t>(left, hpi::kChunkPiece));
        if (!source_->readAt(offset, part)) {
            return fail(ErrorKind::Io, "the archive cannot be read", name_, entry.path);
        }
        // Each piece is unmasked with its own absolute offset, because the mask changes from byte
        // to byte.
        unmask(part, offset);
        if (auto taken = sink(part); !taken) return taken;
        offset += part.size();
        left -= static_cast<std::uint32_t>(part.size());
    }
    return {};
}

Result<void> HpiArchive::readChunked(std::size_t index, const Sink& sink, Buffers::State& buffers) const {
    const HpiEntry& entry = entries_[index];
    const std::uint64_t fileSize = source_->size();
    // Rounds up, so a 150000-byte file has 3 chunks and a 12-byte table, and an empty file has no
    // chunks and produces nothing.
    const std::uint64_t chunks = entry.size / hpi::kChunkPiece + (entry.size % hpi::kChunkPiece != 0 ? 1 : 0);
    if (chunks == 0) return {};
    const std::uint64_t tableSize = 4 * chunks;
    // The table and a header per chunk must fit before anything is allocated for them.
    if (entry.dataOffset > fileSize || tableSize > fileSize - entry.dataOffset ||
        chunks * hpi::kChunkHeaderSize > fileSize - entry.dataOffset - tableSize) {
        return fail(
            damage("the file's chunks run past the end of the archive", entry.dataOffset, name_, entry.path));
    }
    // One read takes the table and as many chunks as lie before the next file's data (up to
    // kReadAhead beyond the table); chunks past that are read one by one.
    const std::uint64_t hinted = dataEnds_[index] > entry.dataOffset ? dataEnds_[index] - entry.dataOffset : 0;
    // For example, with dataOffset 1000, the next file starting at 5000 and a 12-byte table,
    // hinted is 4000 and the read is 4000 bytes; when no later start is known, hinted is 0 and
    // just the table is read. It is never less than the table, which the check above ensures fits.
    const std::uint64_t windowSize =
        std::min(fileSize - entry.dataOffset, std::max(tableSize, std::min(hinted, tableSize + kReadAhead)));
    std::vector<std::uint8_t>& window = buffers.window;
    window.resize(static_cast<std::size_t>(windowSize));
    if (!source_->readAt(entry.dataOffset, window)) {
        return fail(ErrorKind::Io, "the archive cannot be read", name_, entry.path);
    }
    unmask(window, entry.dataOffset);
    const std::uint8_t* const table = window.data();
    const std::uint64_t windowEnd = entry.dataOffset + windowSize;

    ChunkInflater& inflater = buffers.inflater;
    std::vector<std::uint8_t>& out = buffers.out;
    // position is the absolute offset of the current chunk, advanced by each chunk's stored size;
    // it never passes fileSize because each chunk is checked against fileSize - position before it
    // is taken.
    std::uint64_t position = entry.dataOffset + tableSize;
    std::uint32_t produced = 0;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        const std::uint32_t stored = u32At(&table[static_cast<std::size_t>(4 * i)]);
        // The table sizes include the 19-byte header; payloads above twice a piece are refused
        // before any allocation depends on them.
        if (stored < hpi::kChunkHeaderSize || stored - hpi::kChunkHeaderSize > hpi::kMaxChunkPayload) {
            return fail(damage("the chunk table gives a chunk an impossible size", entry.dataOffset + 4 * i,
                               name_, entry.path));
        }
        if (stored > fileSize - position) {
            return fail(damage("a chunk runs past the end of the archive", position, name_, entry.path));
        }
        std::uint8_t* chunk = nullptr;
        // The min stops the subtraction from wrapping once position has passed the window; a chunk
        // is taken from the window only when all of its stored bytes are there.
        if (stored <= windowEnd - std::min(position, windowEnd)) {
            chunk = window.data() + (position - entry.dataOffset);
        } else {
            // Header and payload in one read: the table has already said how long both are.
            buffers.chunk.resize(stored);
            if (!source_->readAt(position, buffers.chunk)) {
                return fail(ErrorKind::Io, "the archive cannot be read", name_, entry.path);
            }
            // Unmasked with the chunk's own absolute offset, matching how the window was unmasked.
            unmask(buffers.chunk, position);
            chunk = buffers.chunk.data();
        }
        // At least 19 bytes are present because stored was checked to be at least the header size.
        const std::uint8_t* header = chunk;
        if (u32At(&header[hpi::kChunkMarkerOffset]) != hpi::kChunkMarker) {
            return fail(damage("a chunk does not begin with SQSH", position, name_, entry.path));
        }
        const std::uint32_t compressed = u32At(&header[hpi::kChunkCompressedSize]);
        const std::uint32_t decompressed = u32At(&header[hpi::kChunkDecompressedSize]);
        // After this check the payload span built below ends exactly where the chunk ends.
        if (compressed != stored - hpi::kChunkHeaderSize) {
            return fail(damage("a chunk's size disagrees with the chunk table", position, name_, entry.path));
        }
        if (decompressed > hpi::kChunkPiece) {
            return fail(damage("a chunk declares more than 65536 bytes", position, name_, entry.path));
        }
        // produced never exceeds entry.size because of this check, so the subtraction cannot wrap
        // and no byte past the declared size reaches the sink.
        if (decompressed > entry.size - produced) {
            return fail(
                damage("a chunk declares more bytes than the file holds", position, name_, entry.path));
        }
        const std::uint64_t payloadAt = position + hpi::kChunkHeaderSize;
        const std::span<std::uint8_t> payload(chunk + hpi::kChunkHeaderSize, compressed);
        // The checksum is over the stored bytes; a scrambled payload is summed and undone in one pass.
        const std::uint32_t sum = header[hpi::kChunkScrambled] != 0 ? sumAndDescramble(payload) : sumBytes(payload);
        if (sum != u32At(&header[hpi::kChunkChecksum])) {
            return fail(damage("a chunk's checksum does not match its data", position, name_, entry.path));
        }

        const std::span<std::uint8_t> chunkOut(out.data(), decompressed);
        switch (header[hpi::kChunkMethod]) {
            case hpi::kCompressionStored:
                if (compressed != decompressed) {
                    return fail(damage("a stored chunk's sizes disagree", position, name_, entry.path));
                }
                std::copy(payload.begin(), payload.end(), chunkOut.begin());
                break;
            case hpi::kCompressionLz77:
                if (auto decoded = decodeLz77(payload, chunkOut); !decoded) {
                    // The decoder's offset is relative to the payload, so payloadAt turns it into
                    // an archive offset.
                    return fail(damage(decoded.error().message,
                                       payloadAt + static_cast<std::uint64_t>(decoded.error().offset), name_,
                                       entry.path));
                }
                break;
            case hpi::kCompressionZlib: {
                if (!inflater.ready())
                    return fail(ErrorKind::Io, "zlib cannot start (out of memory)", name_, entry.path);
                if (std::string why = inflater.inflateChunk(payload, chunkOut); !why.empty()) {
                    return fail(damage(std::move(why), payloadAt, name_, entry.path));
                }
                break;
            }
            default:
                return fail(damage("a chunk uses an unknown compression", position, name_, entry.path));
        }
        // The sink sees exactly the decompressed byte count, at most one piece per call.
        if (auto taken = sink(chunkOut); !taken) return taken;
        produced += decompressed;
        position += stored;
    }
    // Chunks may declare fewer bytes than the record's size; the shortfall is caught only after
    // every chunk has reached the sink.
    if (produced != entry.size) {
        return fail(
            damage("the file's chunks hold fewer bytes than its size", entry.dataOffset, name_, entry.path));
    }
    return {};
}

Result<std::string> HpiArchive::read(std::size_t index) const {
    std::string bytes;
    // Appends every piece; on failure the partial string is dropped and only the error is
    // returned.
    auto done = readEntry(index, [&bytes](std::span<const std::uint8_t> part) -> Result<void> {
        bytes.append(reinterpret_cast<const char*>(part.data()), part.size());
        return {};
    });
    if (!done) return fail(done.error());
    return bytes;
}

Result<void> HpiArchive::extract(std::size_t index, const fs::path& destination) const {
    Buffers buffers;
    // Uses fresh buffers and passes replacing as true, with no stop flag.
    return extract(index, destination, buffers, true);
}

Result<void> HpiArchive::extract(std::size_t index, const fs::path& destination, Buffers& buffers, bool replacing,
                                 const std::atomic<bool>* stop) const {
    if (index >= entries_.size()) return fail(ErrorKind::NotFound, "the archive has no such entry", name_);
    const std::string& entryPath = entries_[index].path;
    // The destination's failures carry the system's error number, which tells them apart from a
    // damaged entry (Format) and from the archive's own read failures (Io without a number).
    const auto named = [&](Error error) {
        error.entry = entryPath;
        return fail(std::move(error));
    };
    if (entries_[index].isDirectory) {
        return fail(ErrorKind::Usage, "this is a folder, not a file", name_, entryPath);
    }
    // The staged file opens before anything is unpacked, so a destination that cannot be written
    // fails before any archive reads.
    auto file = core::StagedFile::begin(destination, replacing);
    if (!file) return named(std::move(file.error()));
    auto unpacked = readEntry(
        index,
        [&](std::span<const std::uint8_t> part) -> Result<void> {
            // A relaxed load is enough because the flag is only polled, and it is polled before
            // each piece, so a stop takes effect within one piece.
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                return fail(Error{ErrorKind::Io, "the unpacking was stopped", destination.string(), entryPath,
                                  -1, -1, ECANCELED});
            }
            if (auto written = file->write(part.data(), part.size()); !written) return named(std::move(written.error()));
            return {};
        },
        buffers);
    if (!unpacked) return unpacked;  // the unfinished file goes with the writer
    // The destination changes only here, after every byte has been written.
    if (auto committed = file->commit(); !committed) return named(std::move(committed.error()));
    return {};
}

}  // namespace velmora::extract
