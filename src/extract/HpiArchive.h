// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "extract/ArchiveSource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::extract {

/// One file or folder of an archive.
struct HpiEntry {
    std::string path;  ///< relative to the root, "\" between folders (units\ARMCOM.FBI)
    bool isDirectory = false;
    std::uint32_t size = 0;        ///< unpacked size in bytes; 0 for a folder
    std::uint32_t dataOffset = 0;  ///< where the file's bytes or chunk table begin
    std::uint8_t compression = 0;  ///< 0 stored, 1 LZ77 chunks, 2 zlib chunks
};

/// A game archive (.hpi, .ufo, .ccx, .gp3) opened for reading. Opening reads the header and
/// the directory once; file contents are read and unpacked only when asked for, chunk by chunk,
/// so the archive is never held in memory whole and one damaged file fails alone.
class HpiArchive {
public:
    /// Opens the archive at `path`. NotFound or Io when the file cannot be opened; Unsupported
    /// for a saved game, a TA: Kingdoms archive or an unknown version; Format when the header or
    /// the directory is damaged (the error's offset tells where).
    static Result<HpiArchive> open(const std::filesystem::path& path);

    /// The same for an archive already in memory; `name` stands for the file in errors.
    static Result<HpiArchive> fromBytes(std::string bytes, std::string name = "(archive in memory)");

    HpiArchive(HpiArchive&&) noexcept;
    HpiArchive& operator=(HpiArchive&&) noexcept;
    ~HpiArchive();

    /// Every file and folder, each exactly once, a folder before its contents, in the order of
    /// the archive's own listings.
    [[nodiscard]] const std::vector<HpiEntry>& entries() const { return entries_; }

    /// The archive's path (or the name given to fromBytes), as errors name it.
    [[nodiscard]] const std::string& name() const { return name_; }

    /// The index of the entry at `entryPath` ("\" or "/" between folders): the exact spelling
    /// first, then the first entry equal without regard to case. nullopt when there is none.
    [[nodiscard]] std::optional<std::size_t> find(std::string_view entryPath) const;

    /// Receives a file's unpacked bytes piece by piece (at most 64 KiB at a time).
    using Sink = std::function<Result<void>(std::span<const std::uint8_t>)>;

    /// The memory one reader thread unpacks with: the bytes read from the archive, one unpacked
    /// chunk and a zlib inflater, kept from file to file. Several threads may unpack files of
    /// one archive at once, each with buffers of its own; a file never needs more than a few
    /// chunks of memory, whatever its size.
    class Buffers {
    public:
        Buffers();
        ~Buffers();
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;

    private:
        friend class HpiArchive;
        struct State;
        std::unique_ptr<State> state_;
    };

    /// Unpacks the file at `index` into `sink`. NotFound for an index past the end, Usage for
    /// a folder, Format when the file's data is damaged (no byte past the declared size ever
    /// reaches the sink, but bytes before the damage may have), Io when the archive cannot be
    /// read, or the sink's own error.
    Result<void> readEntry(std::size_t index, const Sink& sink) const;
    /// The same with the calling thread's own buffers.
    Result<void> readEntry(std::size_t index, const Sink& sink, Buffers& buffers) const;

    /// The whole unpacked file at `index`; errors as readEntry.
    Result<std::string> read(std::size_t index) const;

    /// Writes the file at `index` to `destination`, replacing a file that is there: the bytes
    /// go to a temporary file beside it, which is renamed into place only when the whole
    /// entry was unpacked. The destination's folder must exist. Errors as readEntry, or Io with
    /// the system's error number in `code` when the file cannot be written there; `destination`
    /// is then left as it was.
    Result<void> extract(std::size_t index, const std::filesystem::path& destination) const;

    /// The same with the calling thread's own buffers. A file that did not stand at
    /// `destination` yet is written unnamed and linked into place when complete, so no
    /// temporary name is needed (core::StagedFile); `replacing` says that one probably stands
    /// there. While unpacking, `stop` (when given) is looked at before each piece: once it is
    /// set the file is dropped and the result is Io with ECANCELED.
    Result<void> extract(std::size_t index, const std::filesystem::path& destination, Buffers& buffers,
                         bool replacing = false, const std::atomic<bool>* stop = nullptr) const;

private:
    HpiArchive(std::unique_ptr<ArchiveSource> source, std::string name);
    static Result<HpiArchive> openSource(std::unique_ptr<ArchiveSource> source, std::string name);
    Result<void> readDirectory();
    Result<void> readStored(const HpiEntry& entry, const Sink& sink, Buffers::State& buffers) const;
    Result<void> readChunked(std::size_t index, const Sink& sink, Buffers::State& buffers) const;
    void noteDataEnds();
    void unmask(std::span<std::uint8_t> bytes, std::uint64_t offset) const;

    std::unique_ptr<ArchiveSource> source_;
    std::string name_;
    std::uint8_t key_ = 0;  // the byte key; 0 when nothing is obfuscated
    std::vector<HpiEntry> entries_;
    // Per entry, where the data of the next file in the archive begins (or the archive's end):
    // how far one read at its data offset may reach to take its chunk table and chunks at once.
    std::vector<std::uint32_t> dataEnds_;
    std::unordered_map<std::string, std::size_t> byPath_;
    std::unordered_map<std::string, std::size_t> byFoldedPath_;
};

}  // namespace velmora::extract
