// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/AiTextReading.h"

#include "core/FileIo.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/UnitProfile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace velmora::profile {
namespace {

constexpr std::string_view kCommentStart = "//";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kEndOfFileMark = '\x1A';
constexpr std::int64_t kLargestValue = std::numeric_limits<std::int32_t>::max();

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// A value that is no number of the kind wanted: why, or nullopt when its form is right.
std::optional<std::string> valueFormProblem(std::string_view value, bool decimal) {
    if (value.front() == '-') return "the value is negative";
    if (value.front() == '+') return "the value has a sign";
    if (value.find(',') != std::string_view::npos) {
        return "the value has a decimal comma; the game reads a decimal point (0.25)";
    }
    const std::size_t point = value.find('.');
    if (!decimal && point != std::string_view::npos) return "a limit is a whole number";
    bool digit = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (isDigit(value[i])) {
            digit = true;
        } else if (i != point) {
            return decimal ? "the value is not a decimal number" : "the value is not a whole number";
        }
    }
    if (!digit) return "the value is not a decimal number";
    return std::nullopt;
}

// The whole digits of `digits` as a number; nullopt past kLargestValue.
std::optional<std::int64_t> wholeDigits(std::string_view digits) {
    std::int64_t number = 0;
    for (const char c : digits) {
        number = number * 10 + (c - '0');
        if (number > kLargestValue) return std::nullopt;
    }
    return number;
}

// A decimal of the right form × 10, rounded on its digits, halves to even; nullopt when too large.
std::optional<std::int64_t> tenthsOf(std::string_view value) {
    const std::size_t point = value.find('.');
    const std::string_view whole = value.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
    const auto number = wholeDigits(whole);
    if (!number) return std::nullopt;
    std::int64_t tenths = *number * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    const std::string_view rest = fraction.empty() ? fraction : fraction.substr(1);
    if (!rest.empty() && rest[0] >= '5') {
        const bool beyondHalf = rest[0] > '5' || rest.substr(1).find_first_not_of('0') != std::string_view::npos;
        if (beyondHalf || tenths % 2 == 1) ++tenths;
    }
    if (tenths > kLargestValue) return std::nullopt;
    return tenths;
}

// The lines of `text`, split at CR LF, LF and CR.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        visit(++number, text.substr(start, end - start));
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
    }
}

}  // namespace

std::string_view keywordOf(AiLineKind kind) { return kind == AiLineKind::Weight ? "Weight" : "Limit"; }

AiTextLines parseAiText(std::string_view text) {
    AiTextLines lines;
    std::vector<AiTextEntry> taken;
    std::vector<bool> replaced;
    std::unordered_map<std::string, std::size_t> takenAt;  // keyword and folded name
    forEachLine(text, [&](std::size_t number, std::string_view line) {
        const auto words = wordsOf(line.substr(0, line.find(kCommentStart)));
        if (words.empty()) return;
        const std::string keyword = core::fold(words[0]);
        if (keyword == "plan") {
            lines.planSections.push_back({core::joinWords(std::span(words).subspan(1)), number});
            return;
        }
        if (!lines.planSections.empty()) return;  // a section of one difficulty: not taken
        const auto damaged = [&](std::string reason) {
            lines.damaged.push_back({number, std::string(line), std::move(reason)});
        };
        if (keyword != "weight" && keyword != "limit") {
            damaged("the line is no Weight, Limit or plan line and no comment");
            return;
        }
        const bool weight = keyword == "weight";
        if (words.size() < 3) {
            damaged(words.size() == 1 ? "the name and the value are missing" : "the value is missing");
            return;
        }
        if (words.size() > 3) {
            damaged("more words follow the value");
            return;
        }
        if (auto problem = valueFormProblem(words[2], weight)) {
            damaged(std::move(*problem));
            return;
        }
        const auto value = weight ? tenthsOf(words[2]) : wholeDigits(words[2]);
        if (!value) {
            damaged("the value is too large");
            return;
        }
        const AiLineKind kind = weight ? AiLineKind::Weight : AiLineKind::Limit;
        const auto [at, fresh] = takenAt.try_emplace(keyword + ' ' + core::fold(words[1]), taken.size());
        if (!fresh) {
            replaced[at->second] = true;
            lines.replaced.push_back({kind, taken[at->second].name, taken[at->second].line, number});
            at->second = taken.size();
        }
        taken.push_back({kind, std::string(words[1]), static_cast<int>(*value), number});
        replaced.push_back(false);
    });
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (!replaced[i]) lines.entries.push_back(std::move(taken[i]));
    }
    std::ranges::sort(lines.replaced, {}, &ReplacedAiLine::line);
    return lines;
}

Result<std::string> readAiTextFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        return fail(ErrorKind::Unsupported, "this is a folder, not an AI text", file.string());
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return fail(ErrorKind::Unsupported, "this is not a regular file, so not an AI text", file.string());
    }
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kLargestAiText) {
        return fail(ErrorKind::Unsupported, "the file is larger than 4 MiB; an AI text is a few KB", file.string());
    }
    auto bytes = core::readWholeFile(file, kLargestAiText);
    if (!bytes) return bytes;
    std::string& text = *bytes;
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    if (text.ends_with(kEndOfFileMark)) text.pop_back();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool control = byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (control || byte == 0x7F || undefined) {
            auto error = fail(ErrorKind::Format,
                              byte == 0 ? "this is not a text file: it holds a NUL byte"
                                        : "this is not a text file: it holds a byte that is no windows-1252 character",
                              file.string());
            error.error().offset = static_cast<std::int64_t>(i);
            return error;
        }
    }
    return bytes;
}

bool AiUnitChange::changes() const {
    return oldWeight != std::to_string(weight) || oldLimit != std::to_string(limit) ||
           oldBuildMe != std::to_string(buildMe);
}

std::size_t AiTextPlan::changeCount() const {
    std::size_t count = 0;
    for (const AiUnitChange& unit : units) if (unit.changes()) ++count;
    return count;
}

AiTextPlan planAiText(const core::AppFolder& app, const AiTextLines& lines) {
    AiTextPlan plan;
    plan.replaced = lines.replaced;
    plan.damaged = lines.damaged;
    plan.planSections = lines.planSections;

    // One pass over the unit files: each profile once, by folded unit key, and the names of
    // sides and categories.
    std::vector<std::string> unitKeys;
    std::unordered_map<std::string, std::size_t> keyAt;                    // folded unit key
    std::unordered_map<std::string, std::vector<std::size_t>> unitsNamed;  // folded name in the text
    std::unordered_set<std::string> groupNames;                            // folded sides and categories
    const core::UnitIndex& files = core::UnitIndex::refreshed(app);
    for (std::size_t i = 0; i < files.count(); ++i) {
        const core::IndexedUnit unit = files.unit(i);
        for (std::string_view group : {unit.side, unit.category}) {
            if (const auto name = core::bareValue(group)) groupNames.insert(core::fold(*name));
        }
        std::string unitKey(unit.unitKey);
        if (!isStorableUnitKey(unitKey)) continue;
        const auto [at, fresh] = keyAt.try_emplace(core::fold(unitKey), unitKeys.size());
        if (!fresh) continue;
        unitsNamed[core::fold(*core::bareValue(unitKey))].push_back(at->second);
        unitKeys.push_back(std::move(unitKey));
    }

    const core::ProfileFile store(app.path(core::kProfileStore));
    std::unordered_map<std::size_t, std::size_t> changeOf;  // unit index → index in plan.units
    std::vector<bool> limitGiven;  // by index in plan.units
    for (const AiTextEntry& entry : lines.entries) {
        const std::string name = core::fold(entry.name);
        const auto named = unitsNamed.find(name);
        if (named == unitsNamed.end()) {
            auto& list = groupNames.contains(name) ? plan.categoryNames : plan.unknownNames;
            list.push_back({entry.name, entry.line});
            continue;
        }
        for (const std::size_t unit : named->second) {
            const auto [at, fresh] = changeOf.try_emplace(unit, plan.units.size());
            if (fresh) {
                const std::string& key = unitKeys[unit];
                plan.units.push_back({key, store.value(key, kWeightKey), store.value(key, kLimitKey),
                                      store.value(key, kBuildMeKey), 0, 0, 1});
                limitGiven.push_back(false);
            }
            AiUnitChange& change = plan.units[at->second];
            if (entry.kind == AiLineKind::Weight) {
                change.weight = entry.value;  // 0 until a Weight line names the unit
            } else {
                change.limit = entry.value;
                limitGiven[at->second] = true;
            }
        }
    }
    for (std::size_t i = 0; i < plan.units.size(); ++i) {
        AiUnitChange& change = plan.units[i];
        if (!limitGiven[i]) change.limit = std::max(0, core::parseWholeNumber(change.oldLimit).value_or(0));
    }
    return plan;
}

std::vector<AiTextNote> notesOf(const AiTextPlan& plan) {
    std::vector<AiTextNote> notes;
    for (const AiNamedLine& named : plan.unknownNames) notes.push_back({kNoteUnknown, named.line, named.name});
    for (const AiNamedLine& named : plan.categoryNames) notes.push_back({kNoteCategory, named.line, named.name});
    for (const ReplacedAiLine& replaced : plan.replaced) {
        notes.push_back({kNoteReplaced, replaced.line,
                         std::string(keywordOf(replaced.kind)) + ' ' + replaced.name + ", by line " +
                             std::to_string(replaced.laterLine)});
    }
    for (const DamagedAiLine& damaged : plan.damaged) {
        notes.push_back({kNoteDamaged, damaged.line, damaged.reason + ": " + damaged.text});
    }
    for (const AiPlanSection& section : plan.planSections) notes.push_back({kNotePlan, section.line, section.name});
    return notes;
}

Result<AiTextPlan> planAiTextFile(const core::AppFolder& app, const std::filesystem::path& file) {
    auto text = readAiTextFile(file);
    if (!text) return fail(std::move(text.error()));
    return planAiText(app, parseAiText(*text));
}

Result<void> applyAiTextPlan(const core::AppFolder& app, const AiTextPlan& plan) {
    core::ProfileBatch batch;
    core::ProfileFile store(app.path(core::kProfileStore));
    std::optional<Error> first;
    const auto keepFirst = [&first](const Result<void>& written) {
        if (!written && !first) first = written.error();
    };
    for (const AiUnitChange& change : plan.units) {
        if (!change.changes()) continue;
        keepFirst(store.set(change.unitKey, kWeightKey, static_cast<std::int32_t>(change.weight)));
        keepFirst(store.set(change.unitKey, kLimitKey, static_cast<std::int32_t>(change.limit)));
        keepFirst(store.set(change.unitKey, kBuildMeKey, static_cast<std::int16_t>(change.buildMe)));
    }
    keepFirst(batch.commit());
    if (first) return fail(std::move(*first));
    return {};
}

}  // namespace velmora::profile
