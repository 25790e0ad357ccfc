// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text values of the Windows registry under HKEY_LOCAL_MACHINE, read only. Keys are read in the
// 64-bit view, so "SOFTWARE\WOW6432Node\..." names the keys of 32-bit programs as it stands.
// Other systems have no registry: every key is missing there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

/// The names of the subkeys of HKEY_LOCAL_MACHINE\`key` (folders separated by "\"), as UTF-8;
/// empty when the key is missing or cannot be read.
std::vector<std::string> registrySubkeys(std::string_view key);

/// The text value `name` of HKEY_LOCAL_MACHINE\`key` as UTF-8 (an expandable text as stored);
/// nullopt when the key or the value is missing, or the value is no text.
std::optional<std::string> registryText(std::string_view key, std::string_view name);

}  // namespace velmora::platform
