// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmora::core {

char foldChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // 'A' (0x41) + 32 gives 'a' (0x61).
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    // windows-1252: À..Þ fold to à..þ, except the multiplication sign 0xD7; Š, Œ, Ž to š, œ, ž
    // (16 further on) and Ÿ to ÿ.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    // Each of these capitals sits 16 below its small letter: 0x8A + 16 = 0x9A.
    if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
    if (u == 0x9F) return static_cast<char>(0xFF);
    return c;
}

std::string fold(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = foldChar(c);
    return out;
}

std::string joinWords(std::span<const std::string_view> words) {
    std::string joined;
    for (std::string_view word : words) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Both tests use the original byte `u`, not `c`, so a byte changed here is never changed
        // again by the tests below. 0xDF lies below 0xE0 and stays as it is.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
        if (u == 0x9A || u == 0x9C || u == 0x9E) c = static_cast<char>(u - 16);
        if (u == 0xFF) c = static_cast<char>(0x9F);
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    }
    return true;
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    if (needle.size() > haystack.size()) return false;
    // Every start position is compared: a haystack of 5 and a needle of 2 try positions 0 to 3.
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        if (equalsNoCase(haystack.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldChar(a[i]));
        const auto y = static_cast<unsigned char>(foldChar(b[i]));
        // The folded bytes are compared as unsigned, so 0xE0 sorts after 'z' and not below it, as
        // a signed char would.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one text is a prefix of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

bool endsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

bool startsWithNoCase(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && equalsNoCase(text.substr(0, head.size()), head);
}

std::string_view trimBlanks(std::string_view text) {
    // Only space and tab count as blanks; a CR or a NUL is kept.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trimBlanks(text);
    // std::from_chars does not take a leading '+', so it is dropped here first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used ("12abc" gives nullopt). A value out of range such as "1e999"
    // fails with an error code, and "inf" or "nan" fail the finiteness test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> roundHalfEven(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The check runs after rounding: 2147483647.4 rounds to 2147483647 and fits, while
    // 2147483648.0 gives nullopt.
    if (rounded < static_cast<double>(std::numeric_limits<int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

std::optional<int> parseWholeNumber(std::string_view text) {
    const auto number = parseNumber(text);
    if (!number) return std::nullopt;
    return roundHalfEven(*number);
}

std::string formatGeneral(double value) {
    // std::to_chars writes as printf's "%.15g" does in the C locale, whatever locale the
    // process has set: the files written here are read by the game, whose numbers take a point.
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // An error gives "0" and not a partial text.
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // -0.0 is written as "-0" by to_chars, so it is mapped to "0".
    if (text == "-0") text = "0";
    return text;
}

}  // namespace velmora::core
