// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Unpacking the zlib chunks of an archive. A chunk's unpacked size is known before it is
// unpacked, so it can be inflated whole, in one call: libdeflate does that about twice as fast
// as zlib's streaming inflate. Builds without libdeflate (the Windows cross build) use zlib.
namespace velmora::extract {

enum class InflateEngine {
    Zlib,        ///< zlib's inflate
    Libdeflate,  ///< libdeflate's whole-buffer inflate; what zlib rejects is still judged by zlib
};

/// True when this build has libdeflate.
bool libdeflateBuiltIn();

/// Inflates one zlib chunk after another into buffers of the chunk's declared size; one per
/// thread. A chunk that the fast inflate rejects is inflated again by zlib, which says why, so
/// both engines give the same answer and the same words for every chunk zlib reads or rejects.
/// (libdeflate reads a few streams that zlib refuses, such as one reaching back further than
/// its header's window size; they are unpacked then.)
class ChunkInflater {
public:
    /// With libdeflate where the build has it, otherwise with zlib.
    ChunkInflater();
    /// With `engine`; Libdeflate in a build without it is zlib.
    explicit ChunkInflater(InflateEngine engine);
    ~ChunkInflater();
    ChunkInflater(const ChunkInflater&) = delete;
    ChunkInflater& operator=(const ChunkInflater&) = delete;

    /// False when an inflater could not be made (out of memory).
    [[nodiscard]] bool ready() const;
    [[nodiscard]] InflateEngine engine() const;

    /// Empty when `in` is one zlib stream that gives exactly out.size() bytes (bytes after its
    /// end are ignored), else why not: "the zlib data gives more bytes than the chunk declares",
    /// "... ends before the chunk's declared size", "... ends before its end", "the zlib data is
    /// damaged: " and zlib's words.
    std::string inflateChunk(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmora::extract
