// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

namespace velmora {

/// What went wrong, in words a caller can turn into one message for the user.
enum class ErrorKind {
    NotFound,     ///< a file, folder or entry that is not there
    Io,           ///< the operating system refused a read, write, rename or folder creation
    Format,       ///< outside bytes that do not follow their format (damaged archive, bad picture)
    Unsupported,  ///< a valid file of a kind the program does not read
    Unsafe,       ///< a path that would leave the folder it must stay in
    Usage,        ///< a caller passed arguments that make no sense
};

struct Error {
    ErrorKind kind = ErrorKind::Io;
    std::string message;    ///< one sentence, without the file name
    std::string file;       ///< the file concerned, if any
    std::string entry;      ///< the archive entry or profile key concerned, if any
    std::int64_t line = -1;    ///< 1-based line, or -1
    std::int64_t offset = -1;  ///< byte offset, or -1
    int code = 0;              ///< the system's error number (errno) behind an Io error, or 0

    /// "file: entry: message (offset N)", leaving out what is not known.
    [[nodiscard]] std::string describe() const {
        std::string text;
        if (!file.empty()) text += file + ": ";
        if (!entry.empty()) text += entry + ": ";
        text += message;
        if (line >= 0) text += " (line " + std::to_string(line) + ")";
        if (offset >= 0) text += " (offset " + std::to_string(offset) + ")";
        return text;
    }
};

template <class T>
using Result = std::expected<T, Error>;

/// Builds the error side of a Result: `return fail(ErrorKind::Io, "cannot write", path);`
inline std::unexpected<Error> fail(ErrorKind kind, std::string message, std::string file = {},
                                   std::string entry = {}) {
    return std::unexpected<Error>(
        Error{kind, std::move(message), std::move(file), std::move(entry), -1, -1, 0});
}

inline std::unexpected<Error> fail(Error error) { return std::unexpected<Error>(std::move(error)); }

}  // namespace velmora
