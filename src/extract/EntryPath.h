// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace velmora::extract {

/// True when `entryPath` may be written below a folder without leaving it: not empty, no NUL,
/// no separator ("\" or "/") at its start, no drive or other ":" anywhere, and no component
/// that is empty or that Windows would read as another name: one made only of dots ("." and
/// ".." among them) or one ending in a dot or a blank ("units." is "units" there, and "... "
/// the parent folder). The same parts are refused on every system, so an archive unpacks alike
/// everywhere; no real archive has them. Entries that fail this are never written to disk.
bool isSafeEntryPath(std::string_view entryPath);

}  // namespace velmora::extract
