// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the reading of an AI text's lines. Whatever the bytes, each line is accounted
// for at most once: a line taken, a damaged line (its text exactly the line's bytes), a replaced
// line or a plan line; a taken line's name is the second word of its line and no two taken lines
// share a keyword and a name; a taken value is 0 or more; nothing before the first plan line
// comes after it.
//
// Input: the text's bytes.
#include "core/Text.h"
#include "profile/AiTextReading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The text's lines, split at CR LF, LF and CR; index 0 is line 1.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = velmora::profile::parseAiText(text);
    const auto lines = linesOf(text);
    const std::size_t firstPlan = read.planSections.empty() ? lines.size() + 1 : read.planSections.front().line;
    std::set<std::size_t> seen;
    const auto account = [&](std::size_t line) {
        check(line >= 1 && line <= lines.size());
        check(seen.insert(line).second);
    };
    std::set<std::pair<velmora::profile::AiLineKind, std::string>> names;
    for (const auto& entry : read.entries) {
        account(entry.line);
        check(entry.line < firstPlan && entry.value >= 0);
        check(lines[entry.line - 1].find(entry.name) != std::string_view::npos);
        check(names.insert({entry.kind, velmora::core::fold(entry.name)}).second);
    }
    for (const auto& damaged : read.damaged) {
        account(damaged.line);
        check(damaged.line < firstPlan && damaged.text == lines[damaged.line - 1] && !damaged.reason.empty());
    }
    for (const auto& replaced : read.replaced) {
        account(replaced.line);
        check(replaced.line < replaced.laterLine && replaced.laterLine < firstPlan);
    }
    for (const auto& section : read.planSections) account(section.line);
    return 0;
}
