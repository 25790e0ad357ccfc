// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// How the program reads the text of a profile file (UnitInfo.dat, fubar.dat, the .fbi unit
// files): the rules that ProfileFile and the unit index share, on bytes in memory.
//
// A section line starts with "[" (after blanks) and its name runs to the first "]", whatever
// follows on the line; lines without "=" are no keys; keys and values lose surrounding blanks
// (and a value a pair of surrounding quotes); section and key names match without regard to
// case; the first matching section and key win.
namespace velmora::core {

/// The largest file the program reads as a profile file: kLargestUnitFile for a unit file
/// (a name ending in ".fbi"), 64 MiB for any other. A larger file reads as empty.
std::uintmax_t largestProfileFile(std::string_view fileName);

/// Calls `line(text, end)` for each line of `bytes` (end: "\r\n", "\n", "\r" or "" for a last
/// line without one) until it returns false.
template <class Visit>
void forEachLine(std::string_view bytes, Visit&& line) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t stop = bytes.find_first_of("\r\n", pos);
        std::string_view end;
        if (stop == std::string_view::npos) {
            stop = bytes.size();
        } else if (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') {
            end = bytes.substr(stop, 2);
        } else {
            end = bytes.substr(stop, 1);
        }
        const std::string_view text = bytes.substr(pos, stop - pos);
        pos = stop + end.size();
        if (!line(text, end)) return;
    }
}

/// The name of a "[...]" line, without the blanks around it; nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line);

/// The key and the stored value of a key line, each without the blanks around it (the value
/// with its quotes, if any); nullopt for a line without "=".
std::optional<std::pair<std::string_view, std::string_view>> keyLine(std::string_view line);

/// A stored value without a pair of surrounding quotes: the value as read.
std::string_view unquoted(std::string_view stored);

/// The values of `keys` in the first section named `section` of `bytes`, as a ProfileFile reads
/// them one by one: `values[i]` receives the value of `keys[i]`, or "" when the key (or the
/// section) is missing. `values` holds as many texts as `keys`.
void readSectionValues(std::string_view bytes, std::string_view section,
                       std::span<const std::string_view> keys, std::span<std::string> values);

}  // namespace velmora::core
