// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Builds game archives (HPI) from content made in code: the fixtures of the reader's tests, the
// benchmarks' large archives and the demo game folder. The layout is the one the period packer
// writes: the directory depth-first (listing, its entries, then each entry's name followed by
// its folder or file record), then the files' data in the same order.
namespace velmora::test {

/// How one file is stored.
enum class HpiMethod {
    Stored,        ///< the bytes as they are (record compression 0)
    Lz77,          ///< 64 KiB chunks packed with the LZ77 variant (compression 1)
    Zlib,          ///< 64 KiB chunks packed with zlib (compression 2)
    StoredChunks,  ///< compression 2, but every chunk stored as is (method 0); readers take it,
                   ///< the game may not
};

/// Where the builder put each entry, so tests can damage one structure on purpose.
struct HpiEntryLayout {
    std::string path;  ///< "\" between folders
    bool isDirectory = false;
    std::uint32_t entryOffset = 0;  ///< the 9-byte entry in its parent's listing
    std::uint32_t nameOffset = 0;
    std::uint32_t dataOffset = 0;             ///< the folder's listing or the file's record
    std::uint32_t fileDataOffset = 0;         ///< a file's bytes or chunk table
    std::vector<std::uint32_t> chunkOffsets;  ///< each chunk's "SQSH" header
};

struct HpiImage {
    std::string bytes;
    std::uint32_t directoryEnd = 0;
    std::uint32_t dataEnd = 0;            ///< one past the last file's data (the trailer follows)
    std::vector<HpiEntryLayout> entries;  ///< in the archive's order

    /// The layout of the entry at `path`; throws std::out_of_range when there is none.
    [[nodiscard]] const HpiEntryLayout& entry(std::string_view path) const;
};

class HpiWriter {
public:
    HpiWriter();
    ~HpiWriter();
    HpiWriter(HpiWriter&&) noexcept;
    HpiWriter& operator=(HpiWriter&&) noexcept;

    /// Adds the folder `path` ("\" or "/" between folders) and any missing parent. Adding an
    /// existing folder again changes nothing.
    HpiWriter& addDirectory(std::string_view path);

    /// Adds a file with `bytes`, creating its folders. `scrambled` applies the chunk-level
    /// scrambling to every chunk payload (the period packer always does). Entries keep the order
    /// in which they were added within their folder; a path added twice gives two entries.
    HpiWriter& addFile(std::string_view path, std::string bytes, HpiMethod method = HpiMethod::Zlib,
                       bool scrambled = true);

    /// Adds a file of `size` bytes, every one `fill`, in chunks (any method but Stored) of which
    /// one is packed and then repeated: hundreds of MiB in an archive of a few hundred KB, the
    /// way hostile archives declare huge files. Nothing of that size is held in memory.
    HpiWriter& addFilledFile(std::string_view path, std::uint32_t size, char fill = '\0',
                             HpiMethod method = HpiMethod::Zlib);

    /// The archive, obfuscated with `key` (0: plain), with `trailer` appended in plain text.
    [[nodiscard]] HpiImage buildImage(std::uint32_t key = 0, std::string_view trailer = {}) const;
    [[nodiscard]] std::string build(std::uint32_t key = 0, std::string_view trailer = {}) const {
        return buildImage(key, trailer).bytes;
    }

private:
    struct Node;
    std::unique_ptr<Node> root_;
};

/// Obfuscates (or, applied again, restores) the bytes [0x14, end) of `archive` with the byte key
/// of `key` and writes `key` into the header. Key 0 writes the key and changes nothing else.
void applyHpiKey(std::string& archive, std::uint32_t key, std::size_t end);

/// One LZ77 chunk payload for `data` (at most 65536 bytes), using back-references into the
/// 4095 bytes before each position (lengths 2 to 17) and the end marker.
std::string encodeLz77(std::string_view data);

/// The chunk-level scrambling of a payload: byte i becomes (byte ^ i) + i, i modulo 256.
std::string scrambleChunk(std::string_view payload);

/// Little-endian helpers for patching built archives.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t getU32(std::string_view bytes, std::size_t offset);

}  // namespace velmora::test
