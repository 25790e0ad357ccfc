// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HpiWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velmora::test {

namespace {

// Largest chunk a file is split into: a file of 70000 bytes makes 65536 + 4464, two chunks.
constexpr std::size_t kPiece = 65536;
// First byte applyHpiKey masks; it equals kHeaderSize, so the header stays unmasked.
constexpr std::uint32_t kStart = 0x14;
constexpr std::uint32_t kHeaderSize = 20;

// Appends the value in little-endian order: 0x01020304 becomes 04 03 02 01.
void appendU32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The current end of the image as an offset; images past 0x7FFFFFFF bytes throw rather than wrap.
std::uint32_t offsetOf(const std::string& bytes) {
    if (bytes.size() > 0x7FFFFFFF) throw std::length_error("archive too large");
    return static_cast<std::uint32_t>(bytes.size());
}

// Sizes the buffer with compressBound, then shrinks it to the length compress2 wrote back through
// size. Any zlib failure throws.
std::string zlibChunk(std::string_view piece) {
    uLongf size = compressBound(static_cast<uLong>(piece.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(piece.data()),
                  static_cast<uLong>(piece.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    out.resize(size);
    return out;
}

// Sum of the payload's bytes as unsigned values, wrapping modulo 2^32.
std::uint32_t checksum(std::string_view payload) {
    std::uint32_t sum = 0;
    for (const char c : payload) sum += static_cast<unsigned char>(c);
    return sum;
}

// Splits on both "\\" and "/". Because the loop runs while start <= size, an empty path gives one
// empty part, and a trailing separator adds an empty last part: "a\\b/" gives "a", "b", "".
std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Appends one file's chunk table and chunks; returns the chunks' offsets. `pieceAt(i)` gives the
// bytes of chunk i; a piece equal to the one before is not packed again.
template <class PieceAt>
std::vector<std::uint32_t> appendChunks(std::string& out, std::size_t size, const PieceAt& pieceAt,
                                        HpiMethod method, bool scrambled) {
    // Chunk count rounded up: 70000 bytes gives 1 + 1 = 2.
    const std::size_t count = size / kPiece + (size % kPiece != 0 ? 1 : 0);
    const std::size_t table = out.size();
    // Reserves the table of chunk sizes now; each slot is patched once its chunk is written.
    out.append(4 * count, '\0');
    std::vector<std::uint32_t> offsets;
    const char chunkMethod = method == HpiMethod::Lz77 ? 1 : method == HpiMethod::Zlib ? 2 : 0;
    std::string lastPiece;
    std::string payload;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view piece = pieceAt(i);
        // An unchanged piece reuses the packed payload, so a filled file's full pieces are packed
        // once and only its shorter last piece again.
        if (i == 0 || piece != lastPiece) {
            payload = method == HpiMethod::Lz77   ? encodeLz77(piece)
                      : method == HpiMethod::Zlib ? zlibChunk(piece)
                                                  : std::string(piece);
            // Scrambling follows packing, so the sizes and checksum below describe the scrambled
            // bytes.
            if (scrambled) payload = scrambleChunk(payload);
            lastPiece = piece;
        }
        // The recorded offset is where this chunk's "SQSH" header begins.
        offsets.push_back(offsetOf(out));
        // The table size counts the 19 header bytes written below (4 + 1 + 1 + 1 + three 4-byte
        // fields) plus the payload.
        putU32(out, table + 4 * i, static_cast<std::uint32_t>(19 + payload.size()));
        out += "SQSH";
        out.push_back(2);
        out.push_back(chunkMethod);
        out.push_back(scrambled ? 1 : 0);
        appendU32(out, static_cast<std::uint32_t>(payload.size()));
        appendU32(out, static_cast<std::uint32_t>(piece.size()));
        appendU32(out, checksum(payload));
        out += payload;
    }
    return offsets;
}

}  // namespace

// A folder or file of the tree built before buildImage. A new Node is a directory until addFile
// clears the flag.
struct HpiWriter::Node {
    std::string name;
    bool isDirectory = true;
    std::string bytes;     // a filled file: one piece of its fill
    std::size_t size = 0;  // the file's length
    // When set, bytes holds a single piece and size the whole length.
    bool filled = false;
    HpiMethod method = HpiMethod::Zlib;
    bool scrambled = true;
    std::vector<std::unique_ptr<Node>> children;

    // Returns the child directory with this exact name, creating it when missing. A file of that
    // name does not match, so a directory is added beside it.
    Node* folder(const std::string& childName) {
        for (auto& child : children) {
            if (child->isDirectory && child->name == childName) return child.get();
        }
        children.push_back(std::make_unique<Node>());
        children.back()->name = childName;
        return children.back().get();
    }
};

HpiWriter::HpiWriter() : root_(std::make_unique<Node>()) {}
HpiWriter::~HpiWriter() = default;
HpiWriter::HpiWriter(HpiWriter&&) noexcept = default;
HpiWriter& HpiWriter::operator=(HpiWriter&&) noexcept = default;

// Creates each folder along the path, reusing existing ones.
HpiWriter& HpiWriter::addDirectory(std::string_view path) {
    Node* node = root_.get();
    for (const std::string& part : splitPath(path)) node = node->folder(part);
    return *this;
}

// All but the last part become folders. The last is pushed as a new file even if one of that name
// exists, giving two entries.
HpiWriter& HpiWriter::addFile(std::string_view path, std::string bytes, HpiMethod method, bool scrambled) {
    auto parts = splitPath(path);
    Node* node = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) node = node->folder(parts[i]);
    auto file = std::make_unique<Node>();
    file->name = parts.back();
    file->isDirectory = false;
    file->size = bytes.size();
    file->bytes = std::move(bytes);
    file->method = method;
    file->scrambled = scrambled;
    node->children.push_back(std::move(file));
    return *this;
}

// Stored is refused because stored data is copied as kept, and a filled file keeps only one piece.
HpiWriter& HpiWriter::addFilledFile(std::string_view path, std::uint32_t size, char fill, HpiMethod method) {
    if (method == HpiMethod::Stored) throw std::invalid_argument("a filled file needs chunks");
    // Keeps at most one piece: a size of 200000 stores 65536 fill bytes, and size is set to 200000
    // below.
    addFile(path, std::string(std::min<std::size_t>(size, kPiece), fill), method);
    // addFile made the file the last child of its folder.
    const auto parts = splitPath(path);
    // Walks the same folders again to reach the node addFile just appended.
    Node* node = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        node = node->folder(parts[i]);
    Node& file = *node->children.back();
    file.size = size;
    file.filled = true;
    return *this;
}

// Lays the image out in two passes: first the directory tree, with each file's 9-byte record left
// zero, then each file's data in listing order, patching its record. The header is filled last and
// masked up to dataEnd, so the trailer stays unmasked.
HpiImage HpiWriter::buildImage(std::uint32_t key, std::string_view trailer) const {
    HpiImage image;
    std::string& out = image.bytes;
    // The first 20 bytes stay zero until the header is written at the end.
    out.assign(kHeaderSize, '\0');
    std::vector<std::pair<const Node*, std::size_t>> files;  // node, index in image.entries

    // Depth-first: the listing and its entry array, then per entry its name and at once its
    // folder (recursively) or its file record.
    struct Lister {
        HpiImage& image;
        std::vector<std::pair<const Node*, std::size_t>>& files;

        // `parent` is a copy: the entries it may come from grow meanwhile.
        void list(const Node& folder, std::string parent) {
            std::string& out = image.bytes;
            // A listing is its entry count and the offset of its entry array, which follows at
            // once (listing + 8). Each entry is 9 bytes: name offset, data offset, directory flag.
            const std::uint32_t listing = offsetOf(out);
            appendU32(out, static_cast<std::uint32_t>(folder.children.size()));
            appendU32(out, listing + 8);
            const std::uint32_t entries = offsetOf(out);
            out.append(9 * folder.children.size(), '\0');
            for (std::size_t i = 0; i < folder.children.size(); ++i) {
                const Node& child = *folder.children[i];
                HpiEntryLayout layout;
                layout.path = parent.empty() ? child.name : parent + "\\" + child.name;
                layout.isDirectory = child.isDirectory;
                layout.entryOffset = entries + static_cast<std::uint32_t>(9 * i);
                layout.nameOffset = offsetOf(out);
                out += child.name;
                out.push_back('\0');
                // For a folder, the data offset is where its own listing starts, which the
                // recursive call appends right here; for a file, it is its 9-byte record.
                layout.dataOffset = offsetOf(out);
                putU32(out, layout.entryOffset, layout.nameOffset);
                putU32(out, layout.entryOffset + 4, layout.dataOffset);
                out[layout.entryOffset + 8] = child.isDirectory ? 1 : 0;
                const std::size_t index = image.entries.size();
                image.entries.push_back(layout);
                if (child.isDirectory) {
                    list(child, image.entries[index].path);
                } else {
                    out.append(9, '\0');
                    // Files are remembered by entry index, since entries grows and its elements
                    // may move.
                    files.emplace_back(&child, index);
                }
            }
        }
    };
    // The root's parent is empty, so top-level paths have no leading backslash.
    Lister{image, files}.list(*root_, {});
    image.directoryEnd = offsetOf(out);

    for (const auto& [node, index] : files) {
        HpiEntryLayout& layout = image.entries[index];
        layout.fileDataOffset = offsetOf(out);
        // File record: data offset, full length, then a compression byte (0 stored, 1 Lz77, 2
        // Zlib).
        putU32(out, layout.dataOffset, layout.fileDataOffset);
        putU32(out, layout.dataOffset + 4, static_cast<std::uint32_t>(node->size));
        const char compression = node->method == HpiMethod::Stored ? 0
                                 : node->method == HpiMethod::Lz77 ? 1
                                                                   : 2;
        out[layout.dataOffset + 8] = compression;
        if (node->method == HpiMethod::Stored) {
            out += node->bytes;
        } else {
            const std::string_view bytes = node->bytes;
            const bool filled = node->filled;
            const std::size_t size = node->size;
            layout.chunkOffsets = appendChunks(
                out, size,
                [bytes, filled, size](std::size_t i) {
                    // For a size of 200000 and i = 3, the length is min(65536, 200000 - 196608) =
                    // 3392. A filled file takes that many bytes from its one piece; other files
                    // take their i-th slice.
                    const std::size_t length = std::min(kPiece, size - i * kPiece);
                    return filled ? bytes.substr(0, length) : bytes.substr(i * kPiece, kPiece);
                },
                node->method, node->scrambled);
        }
    }
    image.dataEnd = offsetOf(out);

    // Offsets 0, 4, 8 and 16 are set here; applyHpiKey writes the key at 12.
    out.replace(0, 4, "HAPI");
    putU32(out, 4, 0x00010000);
    putU32(out, 8, image.directoryEnd);
    putU32(out, 16, kStart);
    applyHpiKey(out, key, image.dataEnd);
    out += trailer;
    return image;
}

// Linear search by the full backslash-joined path built in list; an unknown path throws
// out_of_range.
const HpiEntryLayout& HpiImage::entry(std::string_view path) const {
    for (const auto& layout : entries) {
        if (layout.path == path) return layout;
    }
    throw std::out_of_range("no entry " + std::string(path));
}

// The key is stored at offset 12 whatever its value. Only its low byte masks, and a low byte of 0
// leaves the bytes as they are.
void applyHpiKey(std::string& archive, std::uint32_t key, std::size_t end) {
    putU32(archive, 12, key);
    const auto k = static_cast<unsigned>(key & 0xFF);
    if (k == 0) return;
    // The low byte rotated left by two: k = 0x81 gives 0x204 | 0x02 = 0x206, kept as 0x06.
    const auto r = static_cast<unsigned char>(((k << 2) | (k >> 6)) & 0xFF);
    // Each byte from kStart up to end is XORed with its position's low byte and with r, so
    // applying the same key twice gives back the input.
    for (std::size_t pos = kStart; pos < end && pos < archive.size(); ++pos) {
        archive[pos] = static_cast<char>(static_cast<unsigned char>(archive[pos]) ^ (pos & 0xFF) ^ r);
    }
}

// Byte i becomes (b XOR k) + k modulo 256, with k = i & 0xFF: byte 0x10 at i = 1 gives 0x11 + 1 =
// 0x12.
std::string scrambleChunk(std::string_view payload) {
    std::string out(payload);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto k = static_cast<unsigned char>(i & 0xFF);
        out[i] = static_cast<char>(static_cast<unsigned char>((static_cast<unsigned char>(out[i]) ^ k) + k));
    }
    return out;
}

// Emits groups of up to eight items, each group behind a tag byte whose bit n is set when item n
// is a back reference. A literal is one byte, a reference two.
std::string encodeLz77(std::string_view data) {
    if (data.size() > kPiece) throw std::length_error("an LZ77 chunk holds at most 65536 bytes");
    constexpr std::size_t kHashSize = 1 << 14;
    constexpr std::size_t kMaxDistance = 4095;
    constexpr std::size_t kMaxLength = 17;
    constexpr int kChainDepth = 24;
    // head holds the newest position per 3-byte hash, and previous links each position to the
    // older one with the same hash, so chains are walked newest first.
    std::vector<int> head(kHashSize, -1);
    std::vector<int> previous(data.size(), -1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const auto hashAt = [&](std::size_t p) {
        return ((bytes[p] << 8) ^ (bytes[p + 1] << 4) ^ bytes[p + 2]) & (kHashSize - 1);
    };
    const auto insert = [&](std::size_t p) {
        // Positions with fewer than three bytes left cannot be hashed and never join a chain.
        if (p + 3 > data.size()) return;
        const auto h = hashAt(p);
        previous[p] = head[h];
        head[h] = static_cast<int>(p);
    };

    std::string out;
    out.reserve(data.size() + data.size() / 8 + 8);
    std::size_t tagAt = 0;
    // Starting at 8 makes the first item open a tag byte.
    int items = 8;
    const auto startItem = [&](bool reference) {
        if (items == 8) {
            tagAt = out.size();
            out.push_back(0);
            items = 0;
        }
        if (reference) out[tagAt] = static_cast<char>(static_cast<unsigned char>(out[tagAt]) | (1U << items));
        ++items;
    };

    std::size_t p = 0;
    while (p < data.size()) {
        std::size_t bestLength = 0;
        std::size_t bestFrom = 0;
        if (p + 3 <= data.size()) {
            int candidate = head[hashAt(p)];
            for (int depth = 0; candidate >= 0 && depth < kChainDepth;
                 ++depth, candidate = previous[static_cast<std::size_t>(candidate)]) {
                const auto from = static_cast<std::size_t>(candidate);
                // Chains run from newer to older positions, so once one candidate is too far,
                // every later one is too.
                if (p - from > kMaxDistance) break;
                // The window slot of output byte q is (q + 1) mod 4096; slot 0 cannot start a
                // reference because it means "end".
                if (((from + 1) & 0xFFF) == 0) continue;
                const std::size_t limit = std::min(kMaxLength, data.size() - p);
                std::size_t length = 0;
                while (length < limit && bytes[from + length] == bytes[p + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                    if (length == limit) break;
                }
            }
        }
        if (bestLength >= 2) {
            startItem(true);
            // Word layout: the source's window slot in the top 12 bits and length - 2 in the low
            // 4, so lengths run 2 to 17. from = 5 and length 4 give (6 << 4) | 2 = 0x62, written
            // as 0x62, 0x00.
            const auto word = static_cast<unsigned>((((bestFrom + 1) & 0xFFF) << 4) | (bestLength - 2));
            out.push_back(static_cast<char>(word & 0xFF));
            out.push_back(static_cast<char>((word >> 8) & 0xFF));
            // Every covered position enters the hash chains, so later matches can start inside
            // this one.
            for (std::size_t i = 0; i < bestLength; ++i) insert(p + i);
            p += bestLength;
        } else {
            startItem(false);
            out.push_back(static_cast<char>(bytes[p]));
            insert(p);
            ++p;
        }
    }
    // The closing item is a reference whose two bytes are zero, taking a tag bit like any
    // reference.
    startItem(true);
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Overwrites four existing bytes in little-endian order; offset + 4 must not exceed the string's
// size.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads back what putU32 wrote: bytes 04 03 02 01 give 0x01020304.
std::uint32_t getU32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

}  // namespace velmora::test
