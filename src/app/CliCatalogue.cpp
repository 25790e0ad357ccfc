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
#include "profile/CategoryOverrides.h"
#include "profile/ProfileTransfer.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"

#include <charconv>
#include <limits>
#include <optional>

namespace velmora::app {
namespace {

// The start of the program, as every command needs it, and the unit index it leaves.
struct Started {
    profile::StartupState state;
    const core::UnitIndex* units = nullptr;
};

Started start(CliContext& context) {
    Started started;
    core::FileList listing;
    started.state = profile::startUp(context.appFolder, listing);
    started.units = &core::UnitIndex::of(context.appFolder);
    for (const Error& problem : started.state.problems) context.err << problem.describe() << '\n';
    return started;
}

// The exit code of a command that did its work: a failure of the start still counts.
int finish(const Started& started) { return started.state.problems.empty() ? kExitOk : kExitFailed; }

int failed(CliContext& context, const Error& error) {
    context.err << error.describe() << '\n';
    return kExitFailed;
}

std::string_view categoryArgument(std::span<const std::string> args) {
    return args.size() > 1 ? std::string_view(args[1]) : std::string_view();
}

int sides(CliContext& context, std::span<const std::string> args) {
    if (!args.empty()) return kExitUsage;
    const Started started = start(context);
    for (const std::string& side : started.state.sides) context.out << side << '\n';
    if (!started.state.usable) {
        context.err << "velmora-cli: the unit cache is empty; fill it from a game folder with "
                       "\"velmora-cli extract TADIR --original --cc --others --patch\"\n";
    }
    return finish(started);
}

int categories(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) return kExitUsage;
    const Started started = start(context);
    for (const std::string& category : core::categoriesOf(*started.units, args[0])) {
        context.out << category << '\n';
    }
    return finish(started);
}

int units(CliContext& context, std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) return kExitUsage;
    const Started started = start(context);
    for (const auto& unit :
         core::selectUnits(context.appFolder, *started.units, args[0], categoryArgument(args))) {
        context.out << unit.fileName << '\t' << unit.title << '\n';
    }
    return finish(started);
}

int show(CliContext& context, std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) return kExitUsage;
    const Started started = start(context);
    const auto selection =
        core::selectUnits(context.appFolder, *started.units, args[0], categoryArgument(args));
    int code = finish(started);
    core::ProfileBatch batch;  // the whole selection's missing keys: one write of the store
    const core::ProfileFile store(context.appFolder.path(core::kProfileStore));
    for (const auto& unit : selection) {
        const auto step = profile::profileStep(context.appFolder, unit);
        if (step.writeError) code = failed(context, *step.writeError);
        context.out << unit.fileName << '\t' << step.unitKey;
        for (std::string_view key : {profile::kWeightKey, profile::kLimitKey, profile::kBuildMeKey}) {
            const bool stored = profile::isStorableUnitKey(step.unitKey);
            context.out << '\t' << (stored ? store.value(step.unitKey, key) : std::string());
        }
        context.out << '\n';
    }
    if (auto committed = batch.commit(); !committed) code = failed(context, committed.error());
    return code;
}

std::optional<int> wholeArgument(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// True when a file of the unit cache has `unitKey` as its unit key (without regard to case, as
// the store matches its sections).
bool someCachedUnitHas(const core::UnitIndex& units, std::string_view unitKey) {
    for (std::size_t i = 0; i < units.count(); ++i) {
        if (core::equalsNoCase(units.unit(i).unitKey, unitKey)) return true;
    }
    return false;
}

int set(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 3) return kExitUsage;
    const auto value = wholeArgument(args[2]);
    if (!value) return kExitUsage;
    const Started started = start(context);
    if (auto written = profile::writeThrough(context.appFolder, args[0], args[1], *value); !written) {
        context.err << written.error().describe() << '\n';
        return written.error().kind == ErrorKind::Usage ? kExitUsage : kExitFailed;
    }
    // Still stored: the profile waits for a unit extracted later. A typo shows here.
    if (!someCachedUnitHas(*started.units, args[0])) {
        context.err << "velmora-cli: no cached unit has the unit key \"" << args[0]
                    << "\"; the value is stored for a unit extracted later\n";
    }
    return finish(started);
}

int allUnits(CliContext& context, std::span<const std::string> args, bool included) {
    if (!args.empty()) return kExitUsage;
    const Started started = start(context);
    if (auto done = profile::setAllUnitsIncluded(context.appFolder, included); !done) {
        return failed(context, done.error());
    }
    return finish(started);
}

int includeAll(CliContext& context, std::span<const std::string> args) { return allUnits(context, args, true); }
int excludeAll(CliContext& context, std::span<const std::string> args) { return allUnits(context, args, false); }

int aiText(CliContext& context, std::span<const std::string> args) {
    const bool check = !args.empty() && args[0] == "--check";
    if (check) args = args.subspan(1);
    const bool toFile = args.size() == 2 && args[0] == "--output";
    if (!args.empty() && !toFile) return kExitUsage;
    const Started started = start(context);
    const auto generated = profile::generateAiText(context.appFolder);
    int code = finish(started);
    if (generated.storeError) code = failed(context, *generated.storeError);
    if (check) {
        for (const std::string& line : profile::aiTextNoteLines(profile::checkAiText(context.appFolder)))
            context.err << line << '\n';
    }
    if (!toFile) {
        context.out << generated.text;
        return code;
    }
    if (auto saved = profile::saveAiText(context.appFolder, args[1], generated.text); !saved) {
        return failed(context, saved.error());
    }
    return code;
}

// A stored value in the change list: "none" when none is stored.
std::string_view shownValue(const std::string& stored) { return stored.empty() ? std::string_view("none") : stored; }

int aiOpen(CliContext& context, std::span<const std::string> args) {
    bool dryRun = false;
    const std::string* file = nullptr;
    for (const std::string& arg : args) {
        if (arg == "--dry-run" && !dryRun) {
            dryRun = true;
        } else if (file == nullptr && !arg.empty() && !arg.starts_with("--")) {
            file = &arg;
        } else {
            return kExitUsage;
        }
    }
    if (file == nullptr) return kExitUsage;
    const Started started = start(context);
    const auto plan = profile::planAiTextFile(context.appFolder, *file);
    if (!plan) return failed(context, plan.error());
    for (const profile::AiUnitChange& unit : plan->units) {
        if (!unit.changes()) continue;
        context.out << unit.unitKey << "\tWeight " << shownValue(unit.oldWeight) << " -> " << unit.weight
                    << "\tLimit " << shownValue(unit.oldLimit) << " -> " << unit.limit << "\tBuildMe "
                    << shownValue(unit.oldBuildMe) << " -> " << unit.buildMe << '\n';
    }
    for (const profile::AiTextNote& note : profile::notesOf(*plan)) {
        context.err << note.kind << "\tline " << note.line << '\t' << note.text << '\n';
    }
    const std::size_t changed = plan->changeCount();
    if (dryRun) {
        context.err << "velmora-cli: " << changed << " of " << plan->units.size()
                    << " units named would change; dry run, nothing written\n";
        return finish(started);
    }
    if (auto applied = profile::applyAiTextPlan(context.appFolder, *plan); !applied) {
        return failed(context, applied.error());
    }
    context.err << "velmora-cli: " << changed << " of " << plan->units.size() << " units named changed\n";
    return finish(started);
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
    if (*imported == profile::ImportOutcome::WrongVersion) {
        context.err << profile::kWrongVersionMessage << '\n';
        return kExitFailed;
    }
    return finish(started);
}

int recategorise(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 2) return kExitUsage;
    const Started started = start(context);
    if (args[1].empty()) return finish(started);  // the input box left empty: nothing changes
    if (auto recorded = profile::appendOverride(context.appFolder, args[0], args[1]); !recorded) {
        return failed(context, recorded.error());
    }
    if (auto applied = profile::applyCategoryOverrides(context.appFolder); !applied) {
        return failed(context, applied.error());
    }
    return finish(started);
}

}  // namespace

std::vector<CliCommand> catalogueCommands() {
    return {
        {{"sides"}, "", sides},
        {{"categories"}, "SIDE", categories},
        {{"units"}, "SIDE [CATEGORY]", units},
        {{"show"}, "SIDE [CATEGORY]", show},
        {{"set"}, "UNITKEY Weight|Limit|BuildMe VALUE", set},
        {{"include-all"}, "", includeAll},
        {{"exclude-all"}, "", excludeAll},
        {{"ai-text"}, "[--check] [--output FILE]", aiText},
        {{"ai-open"}, "FILE [--dry-run]", aiOpen},
        {{"export"}, "FILE", exportCommand},
        {{"import"}, "FILE", importCommand},
        {{"recategorise"}, "UNITKEY CATEGORY", recategorise},
    };
}

}  // namespace velmora::app
