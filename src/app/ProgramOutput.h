// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string_view>

// Standard output and standard error of the programs, as std::ostreams that write the bytes
// exactly as given (Windows' C runtime would write CR LF for every LF, and CR CR LF for the AI
// text's own CR LF) and keep the first write the system refused, so that a program never reports
// success for output that went nowhere (a full disk, a closed pipe).
namespace velmora::app {

/// Writes all of `size` bytes somewhere: 0, or the errno value of the failure.
using ByteSink = std::function<int(const char* bytes, std::size_t size)>;

/// The sink of a file descriptor: 1 is standard output, 2 standard error, on Linux and Windows.
ByteSink descriptorSink(int fd);

/// An std::ostream over a ByteSink, buffered.
class ProgramStream {
public:
    explicit ProgramStream(ByteSink sink);
    ~ProgramStream();
    ProgramStream(const ProgramStream&) = delete;
    ProgramStream& operator=(const ProgramStream&) = delete;

    [[nodiscard]] std::ostream& stream() { return stream_; }

    /// Writes what is buffered. 0 when everything written so far reached the sink, otherwise
    /// the errno value of the first write that failed (later output is dropped).
    int finish();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(ByteSink sink);
        int flushBuffer();
        int error = 0;

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        ByteSink sink_;
        std::array<char, 4096> bytes_{};
    };

    Buffer buffer_;
    std::ostream stream_;
};

/// Ends a program: finishes `out` and, when its output did not all arrive, says so on `err`
/// ("PROGRAM: standard output cannot be written: No space left on device") and turns the exit
/// code 0 into 1. Returns the exit code.
int finishProgram(std::string_view program, ProgramStream& out, ProgramStream& err, int code);

}  // namespace velmora::app
