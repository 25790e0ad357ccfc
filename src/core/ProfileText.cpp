// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileText.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"

namespace velmora::core {

// The bound for a non-unit file is 64 << 20 = 67,108,864 bytes; a unit file is told only by its
// ".fbi" ending, in any mix of capitals.
std::uintmax_t largestProfileFile(std::string_view fileName) {
    // Anything else the program reads as a profile file is far below this; larger is not one.
    constexpr std::uintmax_t kLargestProfile = std::uintmax_t{64} << 20;
    return isUnitDefinitionName(fileName) ? kLargestUnitFile : kLargestProfile;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    std::string_view name = trimmed.substr(1);
    // Without a "]" the rest of the line is the name, so "[Units" reads as "Units"; with one,
    // anything after it is ignored, so "[Units] x" also reads as "Units".
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    return trimBlanks(name);
}

std::optional<std::pair<std::string_view, std::string_view>> keyLine(std::string_view line) {
    // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c", and "=x" gives an
    // empty key.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return std::pair{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))};
}

std::string_view unquoted(std::string_view stored) {
    // Both ends must hold the same quote character: "'x\"" stays as it is, and a lone quote is
    // kept because the size must be at least 2.
    if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') &&
        stored.back() == stored.front()) {
        return stored.substr(1, stored.size() - 2);
    }
    return stored;
}

void readSectionValues(std::string_view bytes, std::string_view section,
                       std::span<const std::string_view> keys, std::span<std::string> values) {
    for (std::string& value : values)
        value.clear();
    // Trimmed like the names of section lines, so " UnitInfo " still finds "[UnitInfo]".
    const std::string_view wanted = trimBlanks(section);
    std::size_t missing = keys.size();
    // Only the first 64 keys can be tracked: a key past 64 never gets a value and keeps `missing`
    // above 0, so the walk then runs to the end of the section.
    std::uint64_t found = 0;  // bit i: keys[i] has its value (the first key line wins)
    bool inside = false;
    forEachLine(bytes, [&](std::string_view text, std::string_view) {
        if (const auto name = sectionName(text)) {
            // Only the first section of the name counts: the next section line ends it.
            if (inside) return false;
            inside = equalsNoCase(*name, wanted);
            return true;
        }
        if (!inside) return true;
        const auto key = keyLine(text);
        if (!key) return true;
        for (std::size_t i = 0; i < keys.size() && i < 64; ++i) {
            if ((found & (std::uint64_t{1} << i)) != 0 || !equalsNoCase(key->first, trimBlanks(keys[i])))
                continue;
            found |= std::uint64_t{1} << i;
            values[i] = unquoted(key->second);
            --missing;
        }
        // Once every key is found, the rest of the file is skipped. With keys {"side", "name"} and
        // "side" found first, missing goes from 2 to 1 and the walk goes on.
        return missing > 0;
    });
}

}  // namespace velmora::core
