// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ChunkInflate.h"

#define ZLIB_CONST
#include <zlib.h>

#ifdef VELMORA_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace velmora::extract {

// Holds one zlib stream, reset for each chunk rather than set up anew, and, in builds with
// libdeflate, one decompressor; both live as long as the inflater.
struct ChunkInflater::State {
    z_stream stream{};
    bool zlibReady = false;
#ifdef VELMORA_HAVE_LIBDEFLATE
    libdeflate_decompressor* fast = nullptr;
#endif

    // zlib's inflate of the whole chunk, and its verdict.
    std::string inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
        inflateReset(&stream);
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // The qualified name reaches zlib's function rather than this member of the same name;
        // Z_FINISH asks for the whole chunk in one call.
        const int status = ::inflate(&stream, Z_FINISH);
        if (status == Z_STREAM_END) {
            // Success needs the stream to end with the output exactly filled; input bytes left
            // after the stream's end are ignored.
            if (stream.avail_out == 0) return {};
            return "the zlib data ends before the chunk's declared size";
        }
        // The output is full while input remains, so the stream wanted more room: for example,
        // 5000 bytes for a 4096-byte chunk.
        if (status == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0) {
            return "the zlib data gives more bytes than the chunk declares";
        }
        // Output room is left but the input ran out before the stream's end.
        if (status == Z_BUF_ERROR) return "the zlib data ends before its end";
        return std::string("the zlib data is damaged") +
               (stream.msg != nullptr ? std::string(": ") + stream.msg : "");
    }
};

bool libdeflateBuiltIn() {
#ifdef VELMORA_HAVE_LIBDEFLATE
    return true;
#else
    return false;
#endif
}

ChunkInflater::ChunkInflater() : ChunkInflater(InflateEngine::Libdeflate) {}

ChunkInflater::ChunkInflater(InflateEngine engine) : state_(std::make_unique<State>()) {
    // A failed init leaves zlibReady false, which ready() reports and the destructor honours by
    // skipping inflateEnd.
    state_->zlibReady = inflateInit(&state_->stream) == Z_OK;
#ifdef VELMORA_HAVE_LIBDEFLATE
    // A failed allocation leaves fast null, so engine() says Zlib and every chunk goes to zlib
    // alone.
    if (engine == InflateEngine::Libdeflate) state_->fast = libdeflate_alloc_decompressor();
#else
    (void)engine;
#endif
}

ChunkInflater::~ChunkInflater() {
    if (state_->zlibReady) inflateEnd(&state_->stream);
#ifdef VELMORA_HAVE_LIBDEFLATE
    if (state_->fast != nullptr) libdeflate_free_decompressor(state_->fast);
#endif
}

bool ChunkInflater::ready() const { return state_->zlibReady; }

InflateEngine ChunkInflater::engine() const {
#ifdef VELMORA_HAVE_LIBDEFLATE
    if (state_->fast != nullptr) return InflateEngine::Libdeflate;
#endif
    return InflateEngine::Zlib;
}

std::string ChunkInflater::inflateChunk(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
#ifdef VELMORA_HAVE_LIBDEFLATE
    // Without a place for the count, libdeflate succeeds only for exactly out.size() bytes.
    if (state_->fast != nullptr && libdeflate_zlib_decompress(state_->fast, in.data(), in.size(), out.data(),
                                                              out.size(), nullptr) == LIBDEFLATE_SUCCESS) {
        return {};
    }
#endif
    // Reached also when libdeflate rejects the chunk, so zlib gives the verdict and its words.
    return state_->inflate(in, out);
}

}  // namespace velmora::extract
