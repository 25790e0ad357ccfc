// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"

#include "core/Text.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::app {
namespace {

// The pointer to the whole help under a message about the words given.
constexpr std::string_view kTryHelp = "Try \"velmora-cli --help\" for more information.\n";

// What each command does, by its words, for the usage text and the manual page. Every command
// of the groups has a line here (the usage tests check it).
constexpr std::pair<std::string_view, std::string_view> kCommandTexts[] = {
    {"ini get", "print the value of KEY in SECTION of the profile file FILE"},
    {"ini set", "write VALUE under KEY in SECTION of the profile file FILE"},
    {"archive list",
     "list every entry of ARCHIVE: its path, d or f, and its unpacked size, separated by TABs"},
    {"archive unpack", "unpack every file of ARCHIVE below DIR"},
    {"extract",
     "extract the units of the game folder TADIR into the unit cache, as Load Units does: --original, "
     "--cc, --others and --patch are the dialog's four options (--others also takes the loose unit files "
     "and pictures of the folder's units and unitpics, last, as the game prefers them), --delete empties "
     "the unit cache and UnitInfo.dat first, --advanced extracts just the named archives; a chosen archive "
     "that is missing, and cached files that earlier archives take back from later ones, are named as "
     "warnings on standard error; exits 0 when units were extracted"},
    {"sides", "list the sides of the unit cache"},
    {"categories", "list the categories of SIDE"},
    {"units", "list FILE and TITLE of each unit of SIDE in CATEGORY (every unit of SIDE without CATEGORY)"},
    {"show",
     "list FILE, UNITKEY, WEIGHT, LIMIT and BUILDME of the same units, after the profile step; with "
     "--difficulty, the weight and limit that count in that difficulty"},
    {"set",
     "store the Weight, Limit or BuildMe of the unit UNITKEY; a weight is in tenths and may have decimals "
     "(2.5 for 0.25), a weight or limit may be default (no line in the AI text); with --difficulty, the "
     "weight or limit of that difficulty alone"},
    {"include-all", "let the computer player build every unit, with weights and limits 0"},
    {"exclude-all", "let the computer player build no unit, with weights and limits 0"},
    {"ai-text",
     "write the AI text into FILE, or without --output (or with --output -) on standard output; --into "
     "instead writes the "
     "included units' values into the AI text FILE that exists, keeping every other line as it is and the "
     "old file as FILE.bak the first time; either writes through a link to the file it names and keeps the "
     "file's permissions and owner, refuses a read-only FILE unless --force is given, and replaces the file, "
     "which parts it from its other hard links; when another program writes to FILE while --into saves, "
     "the file as that program left it is kept as FILE.other and the exit status is 1; --check also lists "
     "on standard error the unit keys that more than one unit file carries and the included units without "
     "a picture"},
    {"ai-open",
     "take the Weight and Limit lines of the AI text FILE into the unit profiles, per difficulty where its "
     "plan sections differ, each unit named included; prints UNITKEY, then Weight, Limit and BuildMe as "
     "OLD -> NEW, and the per-difficulty values that change (WeightEasy ...), separated by TABs, for each "
     "unit that changes, and on standard error, one line each, the lines for whole categories (stored as "
     "category-line stores them), the names of "
     "nothing cached, units whose category line comes first, lines an earlier one overrules and the damaged "
     "lines, at most 200 of each; --dry-run writes nothing"},
    {"effective",
     "list what the game takes from the AI text that ai-text writes (with --text, from FILE as ai-text "
     "--into "
     "FILE would leave it) for every cached unit: DIFFICULTY, NAME, WEIGHT, LIMIT, WEIGHT_LINE and "
     "LIMIT_LINE, "
     "one line per unit and difficulty (only that difficulty with --difficulty); a value is written as its "
     "deciding line writes it, or default where no line decides (the game's own default), a line is the "
     "deciding line's number, or - for none; a line for a whole category (Weight ENERGY 0.25) decides for "
     "every unit it names that no earlier line does"},
    {"category-line",
     "set the line for the whole category WORD (a word of the units' Category fields, a side or ALL, in any "
     "case) that the AI text writes: a weight as the text writes it (0.25) or a whole limit, or default to "
     "take the line away (the game's default); with --difficulty, for that difficulty alone; a word no "
     "cached unit carries is refused with the words known; Save into an AI text changes that line where it "
     "stands, adds it or takes it out, and a new AI text writes it after the units' own lines"},
    {"category-lines",
     "list the lines for whole categories that are set: DIFFICULTY WORD KEYWORD VALUE, one line each, "
     "DIFFICULTY any for a line that counts in every difficulty, VALUE default for a line taken away"},
    {"ai-diff",
     "list where the game takes another weight or limit from the AI text B than from the AI text A, per "
     "cached unit and difficulty: DIFFICULTY, NAME, KEYWORD, A_VALUE and B_VALUE (default where no line "
     "decides); exits 0 when they agree, 1 when they differ and 2 when a text cannot be read"},
    {"export", "export every unit profile into the profile file FILE (.vel)"},
    {"import", "replace the unit profiles by those of the profile file FILE"},
    {"recategorise", "give the unit UNITKEY the category CATEGORY"},
    {"reindex",
     "read every unit file of the unit cache again into the unit index UnitIndex.dat, whatever it held, "
     "and print how many were read; needed only after a unit file was changed in a way that leaves its "
     "size, times and identity as they were (a file system that keeps no change time or identity)"},
    {"sources",
     "list FILE, ARCHIVE, ENTRY and REPLACED for each file of the unit cache: the archive and the path in it "
     "that the file was extracted from, and the archives whose copies it replaced (\";\" between them); with "
     "UNITKEY just that unit's files and pictures"},
    {"games",
     "list PATH and where it was found for each Total Annihilation folder in the usual places (the registry "
     "and "
     "C:\\CAVEDOG\\TOTALA on Windows; Steam libraries, Proton, Wine, Lutris and Bottles prefixes on Linux), "
     "separated by TABs; only folders that hold totala1.hpi are listed"},
};

// Finds the text whose key equals the command's joined words by a linear search; a command with no
// entry gets an empty view, which the usage list and commandHelp then show as no description.
std::string_view commandText(const CliCommand& command) {
    const std::string words = core::joinWords(command.words);
    for (const auto& [name, text] : kCommandTexts) {
        if (name == words) return text;
    }
    return {};
}

// Why `arguments` name no command: the first word that no command continues with, or the
// missing word of a command begun.
std::string unknownCommand(std::span<const std::string> arguments, const std::vector<CliCommand>& commands) {
    // For commands "ini get" and "ini set": arguments "ini" match one word, all there are, and
    // give "\"ini\" needs one more word (one of: get, set)"; "ini del" gives "unknown command word
    // \"del\" after \"ini\" (one of: get, set)"; and "foo" gives unknown command "foo".
    if (arguments.empty()) return "no command given";
    // The longest run of leading words that begins some command.
    std::size_t matched = 0;
    // Counts, for each command, how many leading arguments equal its words, and keeps the largest
    // count over all commands.
    for (const CliCommand& command : commands) {
        std::size_t n = 0;
        while (n < command.words.size() && n < arguments.size() && command.words[n] == arguments[n])
            ++n;
        matched = std::max(matched, n);
    }
    std::string nextWords;
    // Collects the next word of every command that begins with the matched words and is longer
    // than them, in the order that cliCommands lists them.
    for (const CliCommand& command : commands) {
        if (command.words.size() <= matched ||
            !std::equal(command.words.begin(), command.words.begin() + static_cast<std::ptrdiff_t>(matched),
                        arguments.begin())) {
            continue;
        }
        if (!nextWords.empty()) nextWords += ", ";
        nextWords += command.words[matched];
    }
    if (matched == 0) return "unknown command \"" + arguments[0] + "\"";
    std::string begun;
    for (std::size_t i = 0; i < matched; ++i)
        begun += (i == 0 ? "" : " ") + arguments[i];
    // Every argument was used up inside a command's words, so the command stops short rather than
    // holding a wrong word.
    if (matched == arguments.size())
        return "\"" + begun + "\" needs one more word (one of: " + nextWords + ")";
    return "unknown command word \"" + arguments[matched] + "\" after \"" + begun +
           "\" (one of: " + nextWords + ")";
}

// What "COMMAND --help" prints: the command's usage line and what it does.
std::string commandHelp(const CliCommand& command) {
    // Builds the usage line, such as "[--app-folder DIR] sides" followed by the command's
    // arguments, and turns "list the sides of the unit cache" into "List the sides of the unit
    // cache." as the description; a command without a text gets no description and no full stop.
    std::string synopsis = "[--app-folder DIR] " + core::joinWords(command.words);
    if (!command.arguments.empty()) synopsis += " " + std::string(command.arguments);
    std::string text(commandText(command));
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return helpText(Usage{.program = "velmora-cli",
                          .summary = {},
                          .synopsis = std::move(synopsis),
                          .description = text.empty() ? text : text + ".",
                          .sections = {}});
}

// Looks at every word it is given; runCli passes only the words before a "--", so an operand
// spelled -h is not taken as a request for help.
bool asksForHelp(std::span<const std::string> arguments) {
    return std::ranges::any_of(arguments, [](const std::string& a) { return a == "--help" || a == "-h"; });
}

}  // namespace

// The order of the groups is the order in which runCli tries the commands, where the first command
// that matches wins, and the order of the command list in the usage text.
std::vector<CliCommand> cliCommands() {
    std::vector<CliCommand> commands;
    for (auto group :
         {iniCommands, archiveCommands, catalogueCommands, extractCommands, sourcesCommands, gamesCommands}) {
        auto more = group();
        commands.insert(commands.end(), more.begin(), more.end());
    }
    return commands;
}

Usage cliUsage() {
    Usage usage{
        .program = "velmora-cli",
        .summary = "run Velmora's functions from scripts",
        .synopsis = "[--app-folder DIR] COMMAND ...",
        .description =
            "velmora-cli runs the functions of the window program velmora from scripts: it reads and "
            "writes profile files, lists and unpacks the game's archives, extracts the units of a game "
            "folder, browses the unit catalogue and shapes the unit profiles that the AI text is made "
            "from. Each command of the catalogue and the unit profiles starts as the program does "
            "(version stamp, units folder, category overrides). Fields are separated by TABs.",
        .sections = {},
    };
    usage.sections.push_back(
        {.title = "options",
         .paragraph = {},
         .items = {{"--app-folder DIR, --app-folder=DIR",
                    "keep the unit cache and the profile files in DIR instead of the application folder"},
                   {"--",
                    "end the options: no word after it is taken for one, before the command or among "
                    "its arguments"},
                   {"-h, --help, help", "print this text and exit"},
                   {"--version", "print the version and exit"}}});
    UsageSection commandSection{.title = "commands", .paragraph = {}, .items = {}};
    // One item per command: its words and its argument synopsis as the term, and its text from
    // kCommandTexts as the explanation.
    for (const CliCommand& command : cliCommands()) {
        std::string term = core::joinWords(command.words);
        if (!command.arguments.empty()) term += " " + std::string(command.arguments);
        commandSection.items.push_back({std::move(term), std::string(commandText(command))});
    }
    usage.sections.push_back(std::move(commandSection));
    usage.sections.push_back(environmentSection(false));
    // The examples' folders as this system writes them.
    const std::string game = platform::kWindows ? "C:\\Games\\TA" : "~/TA";
    const std::string aiText = platform::kWindows ? game + "\\ai\\DEFAULT.TXT" : game + "/ai/DEFAULT.TXT";
    const std::string folder = platform::kWindows ? "C:\\Temp\\ta" : "/tmp/ta";
    usage.sections.push_back(
        {.title = "examples",
         .paragraph = {},
         .items = {
             {"velmora-cli games", "list the Total Annihilation folders found in the usual places"},
             {"velmora-cli extract " + game + " --original --cc --others --patch",
              "extract the units of the game folder " + game + ", as Load Units does with its four options"},
             {"velmora-cli show ARM KBOT", "list the weights and limits of ARM's kbots"},
             {"velmora-cli set ARMPW Weight 25 --difficulty hard",
              "give the unit ARMPW the weight 2.5 in the hard difficulty"},
             {"velmora-cli ai-text --into " + aiText,
              "write the included units' weights and limits into the game's AI text"},
             {"velmora-cli --app-folder=" + folder + " export mine.vel",
              "export the unit profiles of the application folder " + folder + " into mine.vel"},
             {"velmora-cli import -- -old.vel", "import a profile file whose name begins with -"}}});
    usage.sections.push_back(
        {.title = "exit status", .paragraph = "0 success, 1 failure, 2 usage error.", .items = {}});
    usage.sections.push_back(
        {.title = "files",
         .paragraph =
             "Without --app-folder, the application folder is the folder of the program when a file named "
             "portable lies beside it, or when the program is not installed (a build tree, an unpacked zip) "
             "and can write there; otherwise it is the per-user data folder " +
             std::string(userDataFolderText()) +
             ", the folder the window program uses. Commands that store nothing there (ini, archive, "
             "sides, categories, units, sources) create no folder. The application folder holds the unit "
             "cache (units, unitpics), the unit profile store UnitInfo.dat, the category overrides "
             "fubar.dat, the game palette palette.dat and UnitSources.txt, the record of the archive each "
             "cached file came from; ai-text --output and export never write over one of them.",
         .items = {}});
    usage.sections.push_back({.title = "see also",
                              .paragraph = seeAlso("velmora") + ", " + seeAlso("velmora-make-demo"),
                              .items = {}});
    return usage;
}

// The options before the command are read first, then "help", then the first command whose words
// lead the remaining arguments; the default folder is asked for only when no --app-folder was
// given, and a usage error from a command is followed by that command's usage line.
int runCli(std::span<const std::string> arguments, const DefaultAppFolder& defaultFolder, std::ostream& out,
           std::ostream& err) {
    const auto commands = cliCommands();
    std::optional<std::filesystem::path> folder;
    // The options before the command, in any order, as GNU programs take them.
    bool endOfOptions = false;
    // A lone "-" is not an option and so ends the loop as a command word; an unknown option also
    // ends it and is named by unknownCommand.
    while (!arguments.empty() && arguments.front().starts_with("-") && arguments.front() != "-") {
        const std::string& option = arguments.front();
        if (option == "--") {
            endOfOptions = true;
            arguments = arguments.subspan(1);
            break;
        }
        if (option == "--help" || option == "-h") {
            out << helpText(cliUsage());
            return kExitOk;
        }
        if (option == "--version") {
            out << versionText("velmora-cli");
            return kExitOk;
        }
        constexpr std::string_view kFolderOption = "--app-folder";
        // Takes "--app-folder DIR" and "--app-folder=DIR", and "--app-folder=/tmp/ta export x"
        // leaves folder /tmp/ta and the arguments "export x"; "--app-folder=" with nothing after
        // it, a final "--app-folder" or an empty next word is a usage error, and when the option
        // is given twice, the last one counts.
        if (option == kFolderOption || option.starts_with(std::string(kFolderOption) + "=")) {
            const bool joined = option.size() > kFolderOption.size();
            if ((joined && option.size() == kFolderOption.size() + 1) || (!joined && arguments.size() < 2) ||
                (!joined && arguments[1].empty())) {
                err << "velmora-cli: --app-folder needs a folder\n" << kTryHelp;
                return kExitUsage;
            }
            folder = joined ? option.substr(kFolderOption.size() + 1) : arguments[1];
            arguments = arguments.subspan(joined ? 1 : 2);
            continue;
        }
        break;  // named as an unknown command below
    }
    // The word "help" means help only when no "--" came before it, so "-- help" is looked up as a
    // command.
    if (!endOfOptions && !arguments.empty() && arguments.front() == "help") {
        out << helpText(cliUsage());
        return kExitOk;
    }
    for (const CliCommand& command : commands) {
        if (arguments.size() < command.words.size() ||
            !std::equal(command.words.begin(), command.words.end(), arguments.begin())) {
            continue;
        }
        // "--" among the command's arguments ends its options: it is taken out, and what follows
        // it is no option.
        std::vector<std::string> commandArguments(
            arguments.begin() + static_cast<std::ptrdiff_t>(command.words.size()), arguments.end());
        // `operandsFrom` is the index in commandArguments where operands begin: 0 when a "--" came
        // before the command, otherwise the position of the first "--" among the arguments; for
        // "import -- -old.vel" the list becomes ["-old.vel"] with operandsFrom 0, so that name is
        // not an option; only the first "--" is taken out.
        std::size_t operandsFrom = endOfOptions ? 0 : commandArguments.size();
        if (const auto dashes = std::ranges::find(commandArguments, "--");
            !endOfOptions && dashes != commandArguments.end()) {
            operandsFrom = static_cast<std::size_t>(dashes - commandArguments.begin());
            commandArguments.erase(dashes);
        }
        // Help is looked for only among the words before the operands, so a file named --help
        // after "--" reaches the command.
        if (asksForHelp(std::span<const std::string>(commandArguments).first(operandsFrom))) {
            out << commandHelp(command);
            return kExitOk;
        }
        if (!folder) {
            // The default folder depends on how the command uses it, and failing to choose one
            // ends the run with kExitFailed and the error's own description.
            auto chosen = defaultFolder(command.folderUse);
            if (!chosen) {
                err << "velmora-cli: " << chosen.error().describe() << "\n";
                return kExitFailed;
            }
            folder = std::move(*chosen);
        }
        std::error_code ec;
        *folder = std::filesystem::absolute(*folder, ec);
        // Only commands that write create the folder; the is_directory check also turns away a
        // path that exists as a plain file.
        if (command.folderUse == core::FolderUse::Write) {
            // A new folder named by --app-folder: every store begins in a folder that exists.
            std::filesystem::create_directories(*folder, ec);
            if (ec || !std::filesystem::is_directory(*folder, ec)) {
                err << "velmora-cli: " << platform::pathText(*folder)
                    << ": the application folder cannot be created"
                    << (ec ? ": " + ec.message() : std::string()) << '\n';
                return kExitFailed;
            }
        }
        // The context carries `operandsFrom`, so the command can tell its options from operands
        // that only look like options.
        CliContext context{core::AppFolder(*folder), out, err, operandsFrom};
        const int code = command.run(context, commandArguments);
        // The command has already written its own message, so only the usage line of this command
        // is added under it.
        if (code == kExitUsage) {
            err << "usage: velmora-cli [--app-folder DIR]";
            for (std::string_view word : command.words)
                err << " " << word;
            err << " " << command.arguments << "\n";
        }
        return code;
    }
    err << "velmora-cli: " << unknownCommand(arguments, commands) << '\n' << kTryHelp;
    return kExitUsage;
}

// Every folder use gets the executable's folder, so the default folder never fails to be chosen
// through this overload.
int runCli(std::span<const std::string> arguments, const std::filesystem::path& executableFolder,
           std::ostream& out, std::ostream& err) {
    return runCli(arguments, DefaultAppFolder([&](core::FolderUse) -> Result<std::filesystem::path> {
                      return executableFolder;
                  }),
                  out, err);
}

}  // namespace velmora::app
