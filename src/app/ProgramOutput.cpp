// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramOutput.h"

#include "platform/File.h"

#include <utility>

namespace velmora::app {

// The descriptor is captured by value. Each call passes the bytes to platform::writeAll and
// returns its result.
ByteSink descriptorSink(int fd) {
    return [fd](const char* bytes, std::size_t size) { return platform::writeAll(fd, bytes, size); };
}

ProgramStream::Buffer::Buffer(ByteSink sink) : sink_(std::move(sink)) {
    // The put area spans the whole 4096-byte array, so output is copied in until it fills and
    // overflow runs.
    setp(bytes_.data(), bytes_.data() + bytes_.size());
}

// The put area is reset before writing, so the buffer is empty afterwards even on failure. Once
// error is set, the sink is never called again and that first error is returned each time, so
// later output is dropped.
int ProgramStream::Buffer::flushBuffer() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    if (size == 0 || error != 0) return error;
    error = sink_(bytes_.data(), size);
    return error;
}

ProgramStream::Buffer::int_type ProgramStream::Buffer::overflow(int_type c) {
    // On a failed flush, eof makes the std::ostream set badbit; otherwise c goes into the now
    // empty buffer.
    if (flushBuffer() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ProgramStream::Buffer::sync() { return flushBuffer() == 0 ? 0 : -1; }

ProgramStream::ProgramStream(ByteSink sink) : buffer_(std::move(sink)), stream_(&buffer_) {}

ProgramStream::~ProgramStream() { buffer_.flushBuffer(); }

int ProgramStream::finish() { return buffer_.flushBuffer(); }

int finishProgram(std::string_view program, ProgramStream& out, ProgramStream& err, int code) {
    if (const int failed = out.finish(); failed != 0) {
        err.stream() << program << ": standard output cannot be written: " << platform::errorText(failed)
                     << '\n';
        if (code == 0) code = 1;
    }
    // Nowhere is left to report a failure of standard error itself.
    err.finish();
    return code;
}

}  // namespace velmora::app
