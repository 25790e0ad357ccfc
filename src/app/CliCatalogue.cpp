// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli commands of the catalogue and the unit profiles: each one starts the program as
// the window program does (version stamp, units folder, overrides, sides), then runs the same
// functions as the window's command.
#include "app/Cli.h"
#include "core/Catalogue.h"
#include "core/FileList.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/AiText.h"
#include "profile/AiTextCheck.h"
#include "profile/AiTextReading.h"
#include "profile/CategoryLines.h"
#include "profile/CategoryOverrides.h"
#include "profile/ProfileTransfer.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace velmora::app {
namespace {

// The start of the program, as every command needs it, and the unit index it leaves.
struct Started {
    // Filled by startUp. The commands read its problems (each printed once, then turned into
    // kExitFailed by finish), its side names and its usable flag.
    profile::StartupState state;
    // Points at the index the command reads. start sets it to the index UnitIndex::of returns for
    // the folder, and startToRead sets it to a static empty index, so code after either call can
    // dereference it.
    const core::UnitIndex* units = nullptr;
};

// Runs the same start as the window program, then takes the folder's unit index. Problems do not
// stop the command: each is printed on standard error as it is found. The command then goes on,
// and finish reports them in the exit code.
Started start(CliContext& context) {
    Started started;
    core::FileList listing;
    // The listing is a local, empty FileList handed to startUp; nothing here reads it after the
    // call.
    started.state = profile::startUp(context.appFolder, listing);
    started.units = &core::UnitIndex::of(context.appFolder);
    for (const Error& problem : started.state.problems)
        context.err << "velmora-cli: " << problem.describe() << '\n';
    return started;
}

// The start of a command that only reads: a unit cache that was never made (no units folder)
// reads as empty and stays unmade, so that a list (or a completion) creates no folder.
Started startToRead(CliContext& context) {
    std::error_code ec;
    // An unreadable path counts as no folder here: is_directory gives false and the error code is
    // dropped, so the read-only path is taken.
    if (!std::filesystem::is_directory(context.appFolder.path(core::kUnitsFolder), ec)) {
        // Built once from an empty FileList and shared by every later read-only call that finds no
        // units folder; it is never filled.
        static const core::UnitIndex none = core::UnitIndex::ofListing(core::FileList());
        // A default state: no problems, so finish gives kExitOk.
        Started started;
        started.units = &none;
        return started;
    }
    return start(context);
}

// The exit code of a command that did its work: a failure of the start still counts.
int finish(const Started& started) { return started.state.problems.empty() ? kExitOk : kExitFailed; }

// Prints the error with the program's prefix and hands back kExitFailed, so a caller can write
// "return failed(...)" or keep the code for later.
int failed(CliContext& context, const Error& error) {
    context.err << "velmora-cli: " << error.describe() << '\n';
    return kExitFailed;
}

// The optional CATEGORY operand: the second argument, or an empty view when only SIDE was given.
// An empty category is passed on to selectUnits as it stands.
std::string_view categoryArgument(std::span<const std::string> args) {
    return args.size() > 1 ? std::string_view(args[1]) : std::string_view();
}

// Joins with ", " and no trailing separator: {"ARM", "CORE"} gives "ARM, CORE", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Says on standard error why `side` and `category` select no unit: no unit has the side, or the
// side has no unit of the category; each with the names the unit cache does have. kExitFailed,
// or nullopt when some unit has the side (and `category` is empty).
std::optional<int> unknownSelection(CliContext& context, const Started& started, std::string_view side,
                                    std::string_view category) {
    // Selecting the side with an empty category tells "no such side" apart from "no such
    // category". Only when this finds no unit is the side itself at fault.
    if (core::selectUnits(context.appFolder, *started.units, side, "", core::NameMatch::Whole).empty()) {
        context.err << "velmora-cli: no unit of the side \"" << side << "\" is in the unit cache; "
                    << (started.state.sides.empty() ? "the cache is empty"
                                                    : "its sides: " + joined(started.state.sides))
                    << '\n';
        return kExitFailed;
    }
    // The side exists and no category was asked for, so the caller's empty result is not an error
    // and it keeps its own exit code.
    if (category.empty()) return std::nullopt;
    context.err << "velmora-cli: the side \"" << side << "\" has no category \"" << category
                << "\" in the unit cache; its categories: "
                << joined(core::categoriesOf(*started.units, side)) << '\n';
    return kExitFailed;
}

// Prints one side per line. An empty cache still succeeds on standard output, with only a hint on
// standard error; the exit code comes from finish.
int sides(CliContext& context, std::span<const std::string> args) {
    if (!args.empty()) return kExitUsage;
    const Started started = startToRead(context);
    for (const std::string& side : started.state.sides)
        context.out << side << '\n';
    if (!started.state.usable) {
        context.err << "velmora-cli: the unit cache is empty; fill it from a game folder with "
                       "\"velmora-cli extract TADIR --original --cc --others --patch\"\n";
    }
    return finish(started);
}

// Needs exactly one SIDE. A side with categories prints them; an empty list is explained by
// unknownSelection, which fails on an unknown side.
int categories(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) return kExitUsage;
    const Started started = startToRead(context);
    const auto categories = core::categoriesOf(*started.units, args[0]);
    for (const std::string& category : categories)
        context.out << category << '\n';
    if (categories.empty()) {
        if (auto unknown = unknownSelection(context, started, args[0], {})) return *unknown;
    }
    return finish(started);
}

// Takes SIDE and an optional CATEGORY, and prints "FILE<TAB>TITLE" per selected unit. Whole-name
// matching applies, as in show.
int units(CliContext& context, std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) return kExitUsage;
    const Started started = startToRead(context);
    const auto selection = core::selectUnits(context.appFolder, *started.units, args[0],
                                             categoryArgument(args), core::NameMatch::Whole);
    for (const auto& unit : selection)
        context.out << unit.fileName << '\t' << unit.title << '\n';
    if (selection.empty()) {
        if (auto unknown = unknownSelection(context, started, args[0], categoryArgument(args)))
            return *unknown;
    }
    return finish(started);
}

// Takes "--difficulty easy|medium|hard" out of `args`, wherever it stands before "--" (and
// moves the context's start of the operands to match). False for a difficulty that is none of
// them, or one given twice, with the reason on standard error.
bool takeDifficulty(CliContext& context, std::vector<std::string>& args,
                    std::optional<profile::Difficulty>& difficulty) {
    // The index i is advanced only past arguments that are not "--difficulty". After an erase, the
    // same i is looked at again, because the next argument has moved into it.
    for (std::size_t i = 0; i < args.size() && context.mayBeOption(i);) {
        if (args[i] != "--difficulty") {
            ++i;
            continue;
        }
        if (difficulty) {
            context.err << "velmora-cli: --difficulty is given twice\n";
            return false;
        }
        // "--difficulty" as the last argument has no value to read. This is checked before args[i
        // + 1] is touched.
        if (i + 1 == args.size()) {
            context.err << "velmora-cli: --difficulty needs a difficulty: easy, medium or hard\n";
            return false;
        }
        difficulty = profile::difficultyNamed(args[i + 1]);
        if (!difficulty) {
            context.err << "velmora-cli: --difficulty: \"" << args[i + 1]
                        << "\" is none of the difficulties easy, medium and hard\n";
            return false;
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        // Two arguments left the list ahead of the operands, so the boundary moves with them. For
        // example, ["ARM", "--difficulty", "hard", "x"] with operandsFrom 3 becomes ["ARM", "x"]
        // with operandsFrom 1. The unlimited value means there is no "--" and stays as it is.
        if (context.operandsFrom != std::numeric_limits<std::size_t>::max()) context.operandsFrom -= 2;
    }
    return true;
}

// Works on a copy so takeDifficulty can erase the option before the operand count is checked. Note
// that takeDifficulty also shifts context.operandsFrom.
int show(CliContext& context, std::span<const std::string> given) {
    std::vector<std::string> args(given.begin(), given.end());
    std::optional<profile::Difficulty> difficulty;
    if (!takeDifficulty(context, args, difficulty)) return kExitUsage;
    if (args.empty() || args.size() > 2) return kExitUsage;
    // Uses the full start rather than startToRead. show is registered with the default folder use,
    // so the folder already exists.
    const Started started = start(context);
    const auto selection = core::selectUnits(context.appFolder, *started.units, args[0],
                                             categoryArgument(args), core::NameMatch::Whole);
    if (selection.empty()) {
        if (auto unknown = unknownSelection(context, started, args[0], categoryArgument(args)))
            return *unknown;
    }
    // Start problems set the code first. A write error in any unit's profile step changes it to
    // kExitFailed, but the remaining units are still printed.
    int code = finish(started);
    core::ProfileBatch batch;  // the whole selection's missing keys: one write of the store
    const core::ProfileFile store(context.appFolder.path(core::kProfileStore));
    for (const auto& unit : selection) {
        const auto step = profile::profileStep(context.appFolder, unit);
        if (step.writeError) code = failed(context, *step.writeError);
        // Each line is FILE, TAB, UNITKEY, then one tab-separated column each for the weight,
        // limit and BuildMe keys, in that order. A column is empty when the key is not storable or
        // nothing is stored.
        context.out << unit.fileName << '\t' << step.unitKey;
        const bool stored = profile::isStorableUnitKey(step.unitKey);
        for (std::string_view key : {profile::kWeightKey, profile::kLimitKey, profile::kBuildMeKey}) {
            std::string value;
            // With --difficulty, weight and limit are read through readStoredValue for that
            // difficulty. BuildMe has no per-difficulty value and is always read straight from the
            // store.
            if (stored && difficulty && key != profile::kBuildMeKey) {
                value = profile::readStoredValue(store, step.unitKey, key).at(difficulty);
            } else if (stored) {
                value = store.value(step.unitKey, key);
            }
            context.out << '\t' << value;
        }
        context.out << '\n';
    }
    if (auto committed = batch.commit(); !committed) code = failed(context, committed.error());
    return code;
}

// Why `text` is no value of `key`: out of the range a stored value has, or no number at all.
std::string valueProblem(std::string_view key, std::string_view text) {
    // The three flags pick the range sentence for the key, matched without regard to case. Any
    // other key gets the generic weight-or-limit sentence.
    const bool box = core::equalsNoCase(key, profile::kBuildMeKey);
    const bool weight = core::equalsNoCase(key, profile::kWeightKey);
    const bool limit = core::equalsNoCase(key, profile::kLimitKey);
    const std::string largest = std::to_string(std::numeric_limits<int>::max());
    const std::string range =
        box      ? "BuildMe is 1 or 0"
        : weight ? "a weight is a number of tenths from 0 to " + largest + " (2.5 for 0.25), or default"
        : limit  ? "a limit is a whole number from 0 to " + largest + ", or default"
                 : "a weight or limit is a whole number from 0 to " + largest;
    // Parsed into a long long only to tell a digit string too large for an int from text that is
    // no number at all.
    long long ignored = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ignored);
    // "Digits" means an optional leading '-' followed by decimal digits. For example "-12"
    // qualifies, while "1-2" and "2.5" do not.
    const bool digits = !text.empty() && text.find_first_not_of("-0123456789") == std::string_view::npos &&
                        text.find('-', 1) == std::string_view::npos;
    // "3000000000" parses in full as a long long but failed as an int, so it is out of range.
    // "99999999999999999999" overflows even a long long, which is also out of range. A lone "-"
    // parses nothing and is reported as not a value.
    const bool outOfRange =
        digits && (ec == std::errc::result_out_of_range || end == text.data() + text.size());
    return (outOfRange ? "out of range: " : "not a value: ") + range;
}

std::optional<int> wholeArgument(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a decimal int: "12" gives 12, while "12x", "", "+3" and a value past
    // INT_MAX give nullopt.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The unit key of the unit cache that the user's `typed` key means, as the cache spells it: the
// key of a file that has `typed` as its unit key (without regard to case, as the store matches
// its sections); otherwise of one that has `typed` with the ";" that unit keys end in (as
// "sources" takes a key); nullopt when no file has either.
std::optional<std::string> foundUnitKey(const core::UnitIndex& units, std::string_view typed) {
    // Unit keys in the cache end in ";", so "ARMCOM" is also tried as "ARMCOM;".
    const std::string withSemicolon = std::string(typed) + ";";
    std::optional<std::string> withSemicolonFound;
    for (std::size_t i = 0; i < units.count(); ++i) {
        const std::string_view unitKey = units.unit(i).unitKey;
        // An exact match returns at once, even when a with-semicolon match came earlier in the
        // index.
        if (core::equalsNoCase(unitKey, typed)) return std::string(unitKey);
        // Only the first with-semicolon match is kept, and only if no exact match turns up in the
        // rest of the index.
        if (!withSemicolonFound && core::equalsNoCase(unitKey, withSemicolon)) withSemicolonFound = unitKey;
    }
    return withSemicolonFound;
}

// The same key as the user typed it: `typed`, or `typed` + ";" when only that is cached.
std::optional<std::string> cachedUnitKey(const core::UnitIndex& units, std::string_view typed) {
    const auto found = foundUnitKey(units, typed);
    if (!found) return std::nullopt;
    // Keeps the user's spelling and adds only the ";". A cached "ArmCom;" typed as "ARMCOM" gives
    // "ARMCOM;", not the cache's "ArmCom;".
    return core::equalsNoCase(*found, typed) ? std::string(typed) : std::string(typed) + ";";
}

// Takes UNITKEY KEY VALUE after --difficulty is removed. The value is checked before the start, so
// a malformed value exits with kExitUsage without touching the folder.
int set(CliContext& context, std::span<const std::string> given) {
    std::vector<std::string> args(given.begin(), given.end());
    std::optional<profile::Difficulty> difficulty;
    if (!takeDifficulty(context, args, difficulty) || args.size() != 3) return kExitUsage;
    // A weight in tenths may have decimals (2.5 for 0.25); a weight or limit may be "default".
    const bool text = args[2] == profile::kGameDefault ||
                      (profile::isPlainDecimal(args[2]) && args[2].find('.') != std::string::npos &&
                       core::equalsNoCase(args[1], profile::kWeightKey));
    // Also computed when the value is text; it is only dereferenced on the non-text branch.
    const auto value = wholeArgument(args[2]);
    // Neither the default word, nor a decimal weight, nor a whole int: the reason names the key's
    // range, as worked through in valueProblem.
    if (!text && !value) {
        context.err << "velmora-cli: " << args[2] << ": " << valueProblem(args[1], args[2]) << '\n';
        return kExitUsage;
    }
    const Started started = start(context);
    const auto cached = cachedUnitKey(*started.units, args[0]);
    // A key not in the cache is still written, spelled as typed. That case is only noted on
    // standard error after the write.
    const std::string& unitKey = cached ? *cached : args[0];
    auto written = text ? profile::writeThrough(context.appFolder, unitKey, args[1],
                                                std::string_view(args[2]), difficulty)
                        : profile::writeThrough(context.appFolder, unitKey, args[1], *value, difficulty);
    if (!written) {
        context.err << "velmora-cli: " << written.error().describe() << '\n';
        // A usage-kind error from the store (for example an unknown key) maps to kExitUsage, so
        // the caller prints the usage. Any other error maps to kExitFailed.
        return written.error().kind == ErrorKind::Usage ? kExitUsage : kExitFailed;
    }
    // Still stored: the profile waits for a unit extracted later. A typo shows here.
    if (!cached) {
        context.err << "velmora-cli: no cached unit has the unit key \"" << args[0]
                    << "\"; the value is stored for a unit extracted later\n";
    }
    return finish(started);
}

int categoryLine(CliContext& context, std::span<const std::string> given) {
    std::vector<std::string> args(given.begin(), given.end());
    std::optional<profile::Difficulty> difficulty;
    // Takes WORD KEYWORD VALUE once --difficulty is removed.
    if (!takeDifficulty(context, args, difficulty) || args.size() != 3) return kExitUsage;
    std::optional<profile::AiKeyword> keyword;
    // Only the weight and limit keywords are accepted, matched without regard to case. BuildMe or
    // any other word is a usage error.
    for (const profile::AiKeyword k : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
        if (core::equalsNoCase(args[1], profile::keywordOf(k))) keyword = k;
    }
    if (!keyword) return kExitUsage;
    const Started started = start(context);
    // The word is checked against the unit cache before anything is stored. On failure the known
    // words are listed on the same line, separated by spaces.
    if (!profile::isAiCategoryWord(*started.units, args[0])) {
        context.err << "velmora-cli: no cached unit carries the category word \"" << args[0]
                    << "\", and it is no side; the words known are:";
        for (const std::string& word : profile::aiCategoryWords(*started.units, ""))
            context.err << ' ' << word;
        context.err << '\n';
        return kExitFailed;
    }
    if (auto set = profile::setCategoryLine(context.appFolder, args[0], *keyword, args[2], difficulty);
        !set) {
        context.err << "velmora-cli: " << set.error().describe() << '\n';
        return set.error().kind == ErrorKind::Usage ? kExitUsage : kExitFailed;
    }
    return finish(started);
}

// Prints every stored category line, one per keyword and difficulty, as "DIFFICULTY WORD KEYWORD
// VALUE".
int categoryLines(CliContext& context, std::span<const std::string> args) {
    if (!args.empty()) return kExitUsage;
    const Started started = start(context);
    std::string out;
    const core::ProfileFile store(context.appFolder.path(core::kProfileStore));
    for (const profile::AiBlanketValues& line : profile::storedCategoryLines(store)) {
        for (const profile::AiKeyword keyword : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
            const auto& easy = line.at(keyword, profile::Difficulty::Easy);
            // When easy, medium and hard hold the same value, one line marked "any" stands for all
            // three.
            const bool same = easy == line.at(keyword, profile::Difficulty::Medium) &&
                              easy == line.at(keyword, profile::Difficulty::Hard);
            for (const profile::Difficulty d : profile::kDifficulties) {
                const auto& value = line.at(keyword, d);
                // An absent value prints no line. When all three are absent, the loop runs out
                // without printing, so the "any" break is never reached.
                if (!value) continue;
                out.append(same ? std::string_view("any") : profile::difficultyName(d))
                    .append(" ")
                    .append(line.word);
                out.append(" ").append(profile::keywordOf(keyword)).append(" ");
                // A value stored empty means the game's default, and it is written as
                // kGameDefault.
                out.append(value->empty() ? profile::kGameDefault : std::string_view(*value)).append("\n");
                if (same) break;
            }
        }
    }
    context.out << out;
    return finish(started);
}

// Shared body of include-all and exclude-all, which differ only in the flag passed to
// setAllUnitsIncluded.
int allUnits(CliContext& context, std::span<const std::string> args, bool included) {
    if (!args.empty()) return kExitUsage;
    const Started started = start(context);
    if (auto done = profile::setAllUnitsIncluded(context.appFolder, included); !done) {
        return failed(context, done.error());
    }
    return finish(started);
}

int includeAll(CliContext& context, std::span<const std::string> args) {
    return allUnits(context, args, true);
}
int excludeAll(CliContext& context, std::span<const std::string> args) {
    return allUnits(context, args, false);
}

// Notes of an AI text, one line each: KIND, TAB, "line N", TAB, TEXT; KIND, TAB, "and N more".
void appendNotes(std::string& out, std::span<const profile::AiTextNote> notes) {
    for (const profile::AiTextNote& note : notes) {
        out.append(note.kind).append("\t");
        if (note.line > 0) out.append("line ").append(std::to_string(note.line)).append("\t");
        out.append(note.text).append("\n");
    }
}

int aiText(CliContext& context, std::span<const std::string> args) {
    bool check = false;
    bool force = false;
    const std::string* output = nullptr;
    const std::string* into = nullptr;
    // Hand-parsed options. --check is accepted only as the first argument. --force is accepted
    // once. --output and --into exclude each other, take the next non-empty argument and consume
    // it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Anything after "--" is a usage error, because ai-text has no operands.
        if (!context.mayBeOption(i)) return kExitUsage;  // ai-text takes no operand
        if (args[i] == "--check" && i == 0) {
            check = true;
        } else if (args[i] == "--force" && !force) {
            force = true;
        } else if ((args[i] == "--output" || args[i] == "--into") && output == nullptr && into == nullptr &&
                   i + 1 < args.size() && !args[i + 1].empty()) {
            (args[i] == "--output" ? output : into) = &args[i + 1];
            ++i;
        } else {
            return kExitUsage;
        }
    }
    // --force only affects writing a file, so it needs --output or --into.
    if (force && output == nullptr && into == nullptr) return kExitUsage;
    if (output != nullptr && *output == "-") output = nullptr;  // "-": standard output
    const Started started = start(context);
    int code = finish(started);
    std::string notes;
    // The check notes are gathered first and printed on standard error before either the merge or
    // the generated text is written.
    if (check) {
        for (const std::string& line : profile::aiTextNoteLines(profile::checkAiText(context.appFolder))) {
            notes += line + '\n';
        }
    }
    // The --into path merges the store into an existing AI text and saves it. It returns early, so
    // no text is generated.
    if (into != nullptr) {
        const auto merged = profile::mergeStoreIntoAiText(context.appFolder, *into);
        if (!merged) return failed(context, merged.error());
        appendNotes(notes, merged->blanketFirst);
        context.err << notes;
        // The merge's own notes have already been printed; a failed save still exits with
        // kExitFailed.
        if (auto saved = profile::saveIntoAiText(context.appFolder, *merged, force); !saved)
            return failed(context, saved.error());
        context.err << "velmora-cli: " << *into << ": " << profile::mergeSummary(merged->merge) << '\n';
        return code;
    }
    const auto generated = profile::generateAiText(context.appFolder);
    // A store error during generation is reported, but the text is still written out, and the exit
    // code stays kExitFailed.
    if (generated.storeError) code = failed(context, *generated.storeError);
    context.err << notes;
    if (output == nullptr) {
        context.out << generated.text;
        return code;
    }
    // A file replaced that held lines of its own: what it lost, and where it is kept.
    const auto foreign = profile::foreignLinesOfFile(context.appFolder, *output);
    if (auto saved = profile::saveAiText(context.appFolder, *output, generated.text, force); !saved) {
        return failed(context, saved.error());
    }
    if (foreign && foreign->total() > 0) {
        context.err << "velmora-cli: " << *output
                    << ": replaced; the lines it held that Velmora does not write ("
                    << profile::foreignLinesText(*foreign) << ") are kept in " << *output
                    << ".bak the first time; ai-text --into keeps them in the file\n";
    }
    return code;
}

// A stored value in the change list: "none" when none is stored.
std::string_view shownValue(const std::string& stored) {
    // Empty means nothing is stored. For example, before "" and after "5" print as "none -> 5".
    return stored.empty() ? std::string_view("none") : stored;
}

void printChange(std::string& out, std::string_view key, const std::string& before,
                 const std::string& after) {
    // Appends TAB, KEY, a space, BEFORE, " -> ", AFTER to the unit's line.
    out.append("\t")
        .append(key)
        .append(" ")
        .append(shownValue(before))
        .append(" -> ")
        .append(shownValue(after));
}

int aiOpen(CliContext& context, std::span<const std::string> args) {
    bool dryRun = false;
    const std::string* file = nullptr;
    // Before "--", only --dry-run (once) is an option. The one FILE is a non-empty argument that
    // does not start with "--", unless it comes after "--", where any non-empty argument is
    // accepted. A second FILE is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = context.mayBeOption(i);
        if (option && arg == "--dry-run" && !dryRun) {
            dryRun = true;
        } else if (file == nullptr && !arg.empty() && (!option || !arg.starts_with("--"))) {
            file = &arg;
        } else {
            return kExitUsage;
        }
    }
    if (file == nullptr) return kExitUsage;
    const Started started = start(context);
    const auto plan = profile::planAiTextFile(context.appFolder, *file);
    if (!plan) return failed(context, plan.error());
    std::string out;
    for (const profile::AiUnitChange& unit : plan->units) {
        // Units the plan names but does not change get no line. The count on standard error still
        // includes them in its total.
        if (!unit.changes()) continue;
        out += unit.unitKey;
        printChange(out, profile::kWeightKey, unit.oldWeight.own, unit.weight.own);
        printChange(out, profile::kLimitKey, unit.oldLimit.own, unit.limit.own);
        // The unit's own weight, limit and BuildMe are always printed for a changed unit, even
        // when unchanged. The per-difficulty keys follow only where they differ.
        printChange(out, profile::kBuildMeKey, unit.oldBuildMe, unit.buildMe);
        for (const profile::Difficulty d : profile::kDifficulties) {
            // The difficulty's value indexes its slot in perDifficulty.
            const auto i = static_cast<std::size_t>(d);
            if (unit.oldWeight.perDifficulty[i] != unit.weight.perDifficulty[i]) {
                printChange(out, profile::difficultyKey(profile::kWeightKey, d),
                            unit.oldWeight.perDifficulty[i], unit.weight.perDifficulty[i]);
            }
            if (unit.oldLimit.perDifficulty[i] != unit.limit.perDifficulty[i]) {
                printChange(out, profile::difficultyKey(profile::kLimitKey, d),
                            unit.oldLimit.perDifficulty[i], unit.limit.perDifficulty[i]);
            }
        }
        out += '\n';
    }
    context.out << out;
    // Written at once: a damaged text may give many notes.
    std::string notes;
    appendNotes(notes, profile::notesOf(*plan));
    // Reports "N of M units named", and the verb below completes it according to the outcome.
    const std::size_t changed = plan->changeCount();
    notes += "velmora-cli: " + std::to_string(changed) + " of " + std::to_string(plan->units.size()) +
             " units named ";
    if (dryRun) {
        // With --dry-run the plan is shown and reported, but applyAiTextPlan is never called.
        context.err << notes << "would change; dry run, nothing written\n";
        return finish(started);
    }
    if (auto applied = profile::applyAiTextPlan(context.appFolder, *plan); !applied) {
        // The notes still print, with "would change", because nothing was applied.
        context.err << notes << "would change\n";
        return failed(context, applied.error());
    }
    context.err << notes << "changed\n";
    return finish(started);
}

// A value the game takes, as the effective and ai-diff lines write it.
std::string_view takenValue(const profile::AiDecision& decision) {
    return decision.line == 0 ? std::string_view("default") : std::string_view(decision.value);
}

std::string takenLine(const profile::AiDecision& decision) {
    return decision.line == 0 ? std::string("-") : std::to_string(decision.line);
}

// Prints one line per unit and difficulty: DIFFICULTY, UNIT, WEIGHT, LIMIT, WEIGHT LINE, LIMIT
// LINE, tab-separated. --difficulty limits it to one difficulty.
int effective(CliContext& context, std::span<const std::string> given) {
    std::vector<std::string> args(given.begin(), given.end());
    std::optional<profile::Difficulty> difficulty;
    if (!takeDifficulty(context, args, difficulty)) return kExitUsage;
    std::filesystem::path text;
    // --text must be the first argument, must stand before "--", and must be followed by a
    // non-empty FILE. Without it, an empty path is passed to takenFromSave.
    if (args.size() == 2 && context.mayBeOption(0) && args[0] == "--text" && !args[1].empty()) {
        text = args[1];
    } else if (!args.empty()) {
        return kExitUsage;
    }
    const Started started = start(context);
    const auto taken = profile::takenFromSave(context.appFolder, text);
    if (!taken) return failed(context, taken.error());
    std::string out;
    for (std::size_t unit = 0; unit < taken->decisions.size(); ++unit) {
        for (const profile::Difficulty d : profile::kDifficulties) {
            if (difficulty && d != *difficulty) continue;
            const profile::AiDecision& weight = taken->decisions[unit].at(profile::AiKeyword::Weight, d);
            const profile::AiDecision& limit = taken->decisions[unit].at(profile::AiKeyword::Limit, d);
            out.append(profile::difficultyName(d)).append("\t").append(taken->units.names.unitName(unit));
            out.append("\t").append(takenValue(weight)).append("\t").append(takenValue(limit));
            out.append("\t").append(takenLine(weight)).append("\t").append(takenLine(limit)).append("\n");
        }
    }
    context.out << out;
    return finish(started);
}

// Exit codes of ai-diff, as diff has them.
constexpr int kTextsAgree = 0;
// Following diff: 1 when the texts differ, and 2 when either text cannot be read. Usage errors
// still use kExitUsage, which is also 2.
constexpr int kTextsDiffer = 1;
constexpr int kTextsUnread = 2;

int aiDiff(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) return kExitUsage;
    // The start result is not kept, so start problems are printed but do not change ai-diff's exit
    // code.
    start(context);
    const auto a = profile::takenFromAiTextFile(context.appFolder, args[0]);
    // If A cannot be read, B is not opened.
    if (!a) {
        failed(context, a.error());
        return kTextsUnread;
    }
    const auto b = profile::takenFromAiTextFile(context.appFolder, args[1]);
    if (!b) {
        failed(context, b.error());
        return kTextsUnread;
    }
    std::string out;
    // Each difference is printed as DIFFICULTY, UNIT, KEYWORD, A's value, B's value. The unit name
    // is taken from A's unit list.
    for (const profile::AiTakenDifference& at : profile::takenDifferences(*a, *b)) {
        out.append(profile::difficultyName(at.difficulty))
            .append("\t")
            .append(a->units.names.unitName(at.unit));
        out.append("\t").append(profile::keywordOf(at.keyword));
        out.append("\t").append(takenValue(a->decisions[at.unit].at(at.keyword, at.difficulty)));
        out.append("\t").append(takenValue(b->decisions[at.unit].at(at.keyword, at.difficulty))).append("\n");
    }
    context.out << out;
    // Any printed difference means the texts differ. An empty result means every decision agreed.
    return out.empty() ? kTextsAgree : kTextsDiffer;
}

int exportCommand(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1 || args[0].empty()) return kExitUsage;
    const Started started = start(context);
    if (auto exported = profile::exportProfile(context.appFolder, args[0]); !exported) {
        return failed(context, exported.error());
    }
    return finish(started);
}

int importCommand(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1 || args[0].empty()) return kExitUsage;
    const Started started = start(context);
    const auto imported = profile::importProfile(context.appFolder, args[0]);
    if (!imported) return failed(context, imported.error());
    // A file read without error can still be of the wrong version. Its reason is printed and the
    // exit code is kExitFailed.
    if (*imported == profile::ImportOutcome::WrongVersion) {
        context.err << "velmora-cli: " << args[0] << ": " << profile::wrongVersionReason(args[0]) << '\n';
        return kExitFailed;
    }
    return finish(started);
}

// The unit index made afresh: every unit file read again, whatever UnitIndex.dat held.
int reindex(CliContext& context, std::span<const std::string> args) {
    if (!args.empty()) return kExitUsage;
    // The index is rebuilt and saved before start, so the start runs with the fresh index. The
    // count printed is that of the rebuilt index.
    core::UnitIndex& index = core::UnitIndex::rebuilt(context.appFolder);
    // A folder that refused the index file: the next start would trust the old one.
    if (auto saved = index.save(); !saved) return failed(context, saved.error());
    const Started started = start(context);
    context.out << index.count() << " unit files read\n";
    return finish(started);
}

int recategorise(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 2) return kExitUsage;
    const Started started = start(context);
    // An empty CATEGORY records nothing but still reports start problems through finish.
    if (args[1].empty()) return finish(started);  // the input box left empty: nothing changes
    // The key with or without its ";", as "set" takes it. A unit that is not cached gets no
    // record: its file would be made holding nothing but the category.
    const auto unitKey = foundUnitKey(*started.units, args[0]);
    if (!unitKey) {
        context.err << "velmora-cli: no cached unit has the unit key \"" << args[0]
                    << "\"; no category was recorded\n";
        return kExitFailed;
    }
    // The category goes into the file named after the unit name: it must be that unit's.
    const std::string fileName = core::bareValue(*unitKey).value_or(std::string()) + ".fbi";
    bool fileCached = false;
    // The file name and the unit key must both match the same cached unit, without regard to case.
    // A matching file with another unit key is refused.
    for (std::size_t i = 0; i < started.units->count() && !fileCached; ++i) {
        const core::IndexedUnit unit = started.units->unit(i);
        fileCached =
            core::equalsNoCase(unit.fileName, fileName) && core::equalsNoCase(unit.unitKey, *unitKey);
    }
    if (!fileCached) {
        context.err << "velmora-cli: the unit key \"" << *unitKey << "\" is not that of the unit file "
                    << fileName << ", which its category is written into; no category was recorded\n";
        return kExitFailed;
    }
    // The override is appended first and then every recorded override is applied. If applying
    // fails, the appended record stays and the exit code is kExitFailed.
    if (auto recorded = profile::appendOverride(context.appFolder, *unitKey, args[1]); !recorded) {
        return failed(context, recorded.error());
    }
    if (auto applied = profile::applyCategoryOverrides(context.appFolder); !applied) {
        return failed(context, applied.error());
    }
    return finish(started);
}

}  // namespace

// sides, categories, units and category-lines are read-only (FolderUse::Read), so running them
// creates no application folder. All other commands default to Write, which creates the folder
// before they run.
std::vector<CliCommand> catalogueCommands() {
    return {
        {{"sides"}, "", sides, core::FolderUse::Read},
        {{"categories"}, "SIDE", categories, core::FolderUse::Read},
        {{"units"}, "SIDE [CATEGORY]", units, core::FolderUse::Read},
        {{"show"}, "SIDE [CATEGORY] [--difficulty easy|medium|hard]", show},
        {{"set"}, "UNITKEY Weight|Limit|BuildMe VALUE [--difficulty easy|medium|hard]", set},
        {{"include-all"}, "", includeAll},
        {{"exclude-all"}, "", excludeAll},
        {{"ai-text"}, "[--check] [--force] [--output FILE] [--into FILE]", aiText},
        {{"ai-open"}, "FILE [--dry-run]", aiOpen},
        {{"effective"}, "[--difficulty easy|medium|hard] [--text FILE]", effective},
        {{"category-line"}, "[--difficulty easy|medium|hard] WORD Weight|Limit VALUE|default", categoryLine},
        {{"category-lines"}, "", categoryLines, core::FolderUse::Read},
        {{"ai-diff"}, "A B", aiDiff},
        {{"export"}, "FILE", exportCommand},
        {{"import"}, "FILE", importCommand},
        {{"recategorise"}, "UNITKEY CATEGORY", recategorise},
        {{"reindex"}, "", reindex},
    };
}

}  // namespace velmora::app
