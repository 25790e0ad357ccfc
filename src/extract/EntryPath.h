// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace velmora::extract {

/// True when `entryPath` may be written below a folder without leaving it: not empty, no NUL,
/// no separator ("\" or "/") at its start, no drive or other ":" anywhere, and no component
/// that is empty, "." or "..". Entries that fail this are never written to disk.
bool isSafeEntryPath(std::string_view entryPath);

}  // namespace velmora::extract
