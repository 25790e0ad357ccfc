// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace velmora::extract {

/// The bytes of an archive, read piece by piece at absolute offsets: an open file (the archive
/// is never loaded whole) or bytes already in memory (tests, the fuzzer).
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;

    /// The archive's length in bytes.
    [[nodiscard]] virtual std::uint64_t size() const = 0;

    /// Fills `out` with the bytes at `offset`. False when they are not all there or the read
    /// fails; `out` is then unspecified.
    [[nodiscard]] virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

    /// Opens the file at `path` for reading. NotFound when it is missing, Io when it is not a
    /// regular file or cannot be opened.
    static Result<std::unique_ptr<ArchiveSource>> openFile(const std::filesystem::path& path);

    /// Serves `bytes` from memory.
    static std::unique_ptr<ArchiveSource> fromBytes(std::string bytes);
};

}  // namespace velmora::extract
