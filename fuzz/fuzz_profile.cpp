// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the profile-file parser and its in-place writes. The file is parsed, every
// key is read, one key is written, and the file is parsed again from disk: the written value
// reads back, every other key is unchanged, and no byte outside the written line moved.
//
// What each key should read is worked out here by a plain reading of the lines: a section line
// starts with "[" after blanks and its name runs to the first "]"; a line holding "=" is a key;
// keys and values lose surrounding blanks and values a pair of surrounding quotes; names match
// without regard to case; the first section and the first key of a name win; lines before the
// first section belong to no section.
//
// Input: one byte choosing the key to write, a length byte and that many bytes of the value, a
// length byte and that many bytes of a name (a new key or a new section), then the file.
#include "FuzzSupport.h"
#include "core/ProfileFile.h"
#include "core/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace {
namespace fs = std::filesystem;
using velmora::core::fold;
using velmora::core::ProfileFile;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

struct Key {
    std::string name;   // as written, without blanks around it
    std::string value;  // as it reads
    std::size_t storedLength = 0;  // the value's bytes in the file, quotes included
};

struct Section {
    std::string name;
    std::map<std::string, Key> keys;  // by small-letter name
};

// Every section and key a reader can reach, by small-letter name.
using Model = std::map<std::string, Section>;

Model readModel(std::string_view bytes) {
    Model model;
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t stop = pos;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
        const std::string_view line = bytes.substr(pos, stop - pos);
        pos = stop;
        if (pos < bytes.size()) {
            pos += (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ? std::size_t{2} : std::size_t{1};
        }
        const std::string_view trimmed = trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            std::string_view name = trimmed.substr(1);
            name = trim(name.substr(0, name.find(']')));
            const auto [at, added] = model.try_emplace(fold(name), Section{std::string(name), {}});
            current = added ? &at->second : nullptr;  // a later section of the same name is never read
            continue;
        }
        const std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, equals));
        const std::string_view stored = trim(line.substr(equals + 1));
        current->keys.try_emplace(fold(name), Key{std::string(name), std::string(unquote(stored)), stored.size()});
    }
    return model;
}

// The bytes without those a name cannot hold, and without blanks around them; `fallback` when
// nothing is left.
std::string cleanName(std::string_view bytes, std::string_view refused, std::string_view fallback) {
    std::string name;
    for (const char c : bytes) {
        if (refused.find(c) == std::string_view::npos) name += c;
    }
    name = std::string(trim(name));
    return name.empty() ? std::string(fallback) : name;
}

std::string readValue(const fs::path& file, std::string_view section, std::string_view key) {
    return ProfileFile(file).value(section, key);
}

// Every key of the model reads as the model says, through a document parsed from `file`; names
// are given once as written and once in capitals, where that is the same name to the program.
void checkReads(const fs::path& file, const Model& model) {
    for (const auto& [foldedSection, section] : model) {
        for (const auto& [foldedKey, key] : section.keys) {
            if (readValue(file, section.name, key.name) != key.value) std::abort();
            const std::string upperSection = velmora::core::upper(section.name);
            const std::string upperKey = velmora::core::upper(key.name);
            if (fold(upperSection) == foldedSection && fold(upperKey) == foldedKey &&
                readValue(file, upperSection, upperKey) != key.value) {
                std::abort();
            }
        }
    }
}

// The length of the common start and of the common end of `a` and `b`, not overlapping.
std::pair<std::size_t, std::size_t> commonEnds(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head < shorter && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    return {head, tail};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 3) return 0;
    const auto choice = static_cast<std::uint8_t>(input[0]);
    std::size_t at = 1;
    const auto field = [&]() {
        const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(input[at]), input.size() - at - 1);
        const std::string_view bytes = input.substr(at + 1, length);
        at += 1 + length;
        return bytes;
    };
    const std::string_view valueBytes = field();
    if (at >= input.size()) return 0;
    const std::string_view nameBytes = field();
    const std::string_view before = input.substr(at);

    static const velmora::fuzz::PrivateFolder folder("velmora-fuzz-profile");
    const fs::path file = folder.path() / "profile.dat";
    ProfileFile::forget(file);
    velmora::fuzz::writeFile(file, before);

    const Model model = readModel(before);
    checkReads(file, model);

    // The key to write: one that is there, a new key in a section that is there, or a new section.
    std::size_t keyCount = 0;
    for (const auto& entry : model) keyCount += entry.second.keys.size();
    std::string section;
    std::string key;
    const std::size_t choiceOfKey = choice % (keyCount + 2);
    if (choiceOfKey < keyCount) {
        std::size_t pick = choiceOfKey;
        for (const auto& [foldedSection, known] : model) {
            if (pick < known.keys.size()) {
                section = known.name;
                key = std::next(known.keys.begin(), static_cast<std::ptrdiff_t>(pick))->second.name;
                break;
            }
            pick -= known.keys.size();
        }
    } else if (choiceOfKey == keyCount && !model.empty()) {
        section = std::next(model.begin(), static_cast<std::ptrdiff_t>(choice % model.size()))->second.name;
        key = cleanName(nameBytes, std::string_view("\r\n\0=[", 5), "NewKey");
    } else {
        section = cleanName(nameBytes, std::string_view("\r\n\0]", 4), "NewSection");
        key = cleanName(nameBytes, std::string_view("\r\n\0=[", 5), "NewKey");
    }
    // A value is one line of text (the file refuses line breaks and NUL); it reads back without
    // blanks and quotes around it.
    std::string value;
    for (const char c : valueBytes) {
        if (c != '\r' && c != '\n' && c != '\0') value += c;
    }
    const std::string readsAs(unquote(trim(value)));
    // A new name may still be one the file has, in other letters.
    const Key* old = nullptr;
    if (const auto known = model.find(fold(section)); known != model.end()) {
        if (const auto found = known->second.keys.find(fold(key)); found != known->second.keys.end()) {
            old = &found->second;
        }
    }

    ProfileFile profile(file);
    // A name the file holds may be empty or carry a NUL, which no line written by the program
    // may: such a write is refused and the file stays as it was.
    if (!velmora::core::isStorableSection(section) || key.empty() || key.find('\0') != std::string::npos) {
        if (profile.set(section, key, value) || velmora::fuzz::readFile(file) != before) std::abort();
        ProfileFile::forget(file);
        return 0;
    }
    if (!profile.set(section, key, value)) std::abort();
    if (profile.value(section, key) != readsAs) std::abort();

    // Parsed again from disk.
    ProfileFile::forget(file);
    const std::string after = velmora::fuzz::readFile(file);
    Model expected = model;
    Section& target = expected.try_emplace(fold(section), Section{section, {}}).first->second;
    Key& written = target.keys.try_emplace(fold(key), Key{key, {}, 0}).first->second;
    written.value = readsAs;
    const Model reread = readModel(after);
    const auto sameKeys = [](const Model& a, const Model& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first &&
                   std::equal(x.second.keys.begin(), x.second.keys.end(), y.second.keys.begin(), y.second.keys.end(),
                              [](const auto& k, const auto& l) { return k.first == l.first && k.second.value == l.second.value; });
        });
    };
    if (!sameKeys(reread, expected)) std::abort();
    checkReads(file, expected);

    // One stretch of bytes changed: the old value gave way to the new one, or one line (a new
    // key, or a new section and its key, with a line end for a last line that had none) came in.
    const auto [head, tail] = commonEnds(before, after);
    const std::size_t removed = before.size() - head - tail;
    const std::size_t inserted = after.size() - head - tail;
    if (old != nullptr) {
        if (removed > old->storedLength || inserted > value.size()) std::abort();
    } else if (removed != 0 || inserted > value.size() + key.size() + section.size() + 9) {
        std::abort();
    }
    ProfileFile::forget(file);
    return 0;
}
