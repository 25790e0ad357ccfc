#pragma once

#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::core {

/// The whole file as bytes. NotFound when it is missing, Io when it cannot be read or is
/// larger than `limit` bytes.
Result<std::string> readWholeFile(const std::filesystem::path& path,
                                  std::uintmax_t limit = std::uintmax_t{1} << 30);

/// Writes `bytes` to a temporary file in the same folder, then renames it over `path`: a
/// failure leaves the old file as it was and removes the temporary file.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// Copies `from` over `to` the same way (temporary file, then rename).
Result<void> copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

/// A name for a temporary file beside `path` that no other caller of this function gets.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

}  // namespace velmora::core
