// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace velmora::test {

/// The SHA-256 digest of `bytes` as 64 small hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace velmora::test
