// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "app/Usage.h"
#include "platform/Paths.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;

// One run's outcome: the exit code, all text written to each stream, and how many times the
// default-folder callback was called; a count of 0 shows the run never needed an application
// folder.
struct UsageRun {
    int code;
    std::string out;
    std::string err;
    int askedForFolder;
};

// Runs velmora-cli as its main does, counting how often the application folder is chosen.
UsageRun runWith(const std::vector<std::string>& args, const fs::path& folder) {
    // String streams take the place of standard output and error, so each test can compare the
    // exact text runCli wrote.
    std::ostringstream out;
    std::ostringstream err;
    int asked = 0;
    // The callback ignores which FolderUse is asked for and always returns the same path, so a
    // test sees only whether a folder was asked for, not why; it captures by reference, which is
    // fine because runCli returns before these locals end.
    const DefaultAppFolder defaultFolder = [&](core::FolderUse) -> Result<fs::path> {
        ++asked;
        return folder;
    };
    // runCli gets a way to choose the folder rather than a folder, so a command that needs none
    // never calls it; askedForFolder stays 0.
    const int code = runCli(args, defaultFolder, out, err);
    return {code, out.str(), err.str(), asked};
}

// The exact first line of the top-level help, newline included, which the help cases check with
// starts_with.
const std::string kUsageLine = "usage: velmora-cli [--app-folder DIR] COMMAND ...\n";

// --help, -h, help and --version: printed on standard output, exit 0, no folder chosen or made.
struct AnswerCase {
    const char* name;
    // May hold the word DIR, which the test swaps for a real path before running.
    std::vector<std::string> args;
    bool version;  // else the usage
    // Makes gtest print a failing case by its name rather than by its fields.
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class CliAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(CliAnswer, PrintsOnStandardOutputAndExitsZero) {
    test::TempFolder temp;
    // GetParam is const, so the arguments are copied before DIR is swapped; {"--app-folder",
    // "DIR", "--help"} becomes {"--app-folder", temp/app, "--help"}, a real place whose absence
    // afterwards is checked.
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args) {
        if (arg == "DIR") arg = (temp.path() / "app").string();
    }
    // A different default path from the DIR one, so the checks below can tell which folder, if
    // any, was made.
    const auto run = runWith(args, temp.path() / "default");
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.askedForFolder, 0);
    if (GetParam().version) {
        // Built from programVersion, so this check follows the project's version rather than a
        // fixed number.
        EXPECT_EQ(run.out,
                  "velmora-cli " + std::string(programVersion()) +
                      "\nCopyright (C) 2026 the Velmora developers.\n"
                      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                      "This is free software: you are free to change and redistribute it.\n"
                      "There is NO WARRANTY, to the extent permitted by law.\n");
    } else {
        // The same helpText that HelpTextLaysOutEachPart checks below, applied to the command-line
        // program's usage.
        EXPECT_EQ(run.out, helpText(cliUsage()));
        EXPECT_TRUE(run.out.starts_with(kUsageLine)) << run.out;
    }
    // Neither the folder named by --app-folder nor the default was created: help and version are
    // answered before any folder is made.
    EXPECT_FALSE(fs::exists(temp.path() / "app"));
    EXPECT_FALSE(fs::exists(temp.path() / "default"));
}

// Help and version are answered wherever they stand among the folder option, in the spaced or
// joined form; VersionBeforeTheFolder shows that a folder option after --version is not acted on
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliAnswer,
    testing::Values(AnswerCase{"LongHelp", {"--help"}, false}, AnswerCase{"ShortHelp", {"-h"}, false},
                    AnswerCase{"HelpCommand", {"help"}, false},
                    AnswerCase{"HelpAfterTheFolder", {"--app-folder", "DIR", "--help"}, false},
                    AnswerCase{"Version", {"--version"}, true},
                    AnswerCase{"VersionAfterTheFolder", {"--app-folder", "DIR", "--version"}, true},
                    AnswerCase{"HelpAfterAJoinedFolder", {"--app-folder=DIR", "--help"}, false},
                    AnswerCase{"VersionBeforeTheFolder", {"--version", "--app-folder", "DIR"}, true}),
    test::CaseName());

TEST(CliUsage, TheVersionIsTheProjectVersion) {
    // regex_match needs the whole string to match: "1.2" and "1.2.3" pass, while "1" or "1.2-rc"
    // fail.
    EXPECT_TRUE(std::regex_match(std::string(programVersion()), std::regex(R"(\d+\.\d+(\.\d+)*)")))
        << programVersion();
}

// "COMMAND --help" (or -h, anywhere after the command's words): the command's usage line and what
// it does, on standard output, exit 0; the command does not run and no folder is chosen.
struct CommandHelpCase {
    const char* name;
    std::vector<std::string> args;
    // Compared with starts_with, so it may hold only the first part of the help.
    const char* start;  // how the help begins
    // Looked for anywhere in the output with find.
    const char* says;   // a part of what it says
    friend void PrintTo(const CommandHelpCase& c, std::ostream* os) { *os << c.name; }
};

class CliCommandHelp : public testing::TestWithParam<CommandHelpCase> {};

TEST_P(CliCommandHelp, SaysWhatTheCommandDoes) {
    test::TempFolder temp;
    const auto run = runWith(GetParam().args, temp.path() / "default");
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.err, "");
    // A command's help begins with its own usage line, which carries its argument names, e.g.
    // "units SIDE [CATEGORY]".
    EXPECT_TRUE(run.out.starts_with(GetParam().start)) << run.out;
    EXPECT_NE(run.out.find(GetParam().says), std::string::npos) << run.out;
    // "commands:" heads the list of commands in the whole help; its absence shows only this
    // command's help was printed.
    EXPECT_EQ(run.out.find("commands:"), std::string::npos) << "the whole help";
    EXPECT_EQ(run.askedForFolder, 0);
    EXPECT_FALSE(fs::exists(temp.path() / "default"));
}

// The third case passes the word DIR unchanged: the folder is never asked for, and set X Weight
// does not run because --help comes after its arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliCommandHelp,
    testing::Values(CommandHelpCase{"OneWord",
                                    {"units", "--help"},
                                    "usage: velmora-cli [--app-folder DIR] units SIDE [CATEGORY]\n\n",
                                    "List FILE and TITLE of each unit"},
                    CommandHelpCase{"TwoWords",
                                    {"ini", "get", "-h"},
                                    "usage: velmora-cli [--app-folder DIR] ini get FILE SECTION KEY\n\n",
                                    "Print the value of KEY"},
                    CommandHelpCase{"AfterItsArguments",
                                    {"--app-folder", "DIR", "set", "X", "Weight", "--help"},
                                    "usage: velmora-cli [--app-folder DIR] set UNITKEY",
                                    "Store the Weight"}),
    test::CaseName());

// Words that name no command: the word is named on standard error with a pointer to the help,
// exit 2.
struct UnknownCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
    friend void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }
};

class CliUnknownCommand : public testing::TestWithParam<UnknownCase> {};

TEST_P(CliUnknownCommand, NamesTheWordAndPointsToTheHelp) {
    test::TempFolder temp;
    const auto run = runWith(GetParam().args, temp.path() / "default");
    // The same exit code for every case below, from an unknown word to a missing folder argument.
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_EQ(run.out, "");
    // One line on what was wrong and where to read more, not the whole help.
    EXPECT_EQ(run.err, "velmora-cli: " + std::string(GetParam().message) +
                           "\nTry \"velmora-cli --help\" for more information.\n");
    // Even a run that names a folder but no command never asks for the default folder.
    EXPECT_EQ(run.askedForFolder, 0);
    EXPECT_FALSE(fs::exists(temp.path() / "default"));
}

// Unknown options are reported as unknown commands; matching is case-sensitive (SIDES); after "--"
// even --help and help are plain command words; two-word commands list their second words when one
// is wrong or missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUnknownCommand,
    testing::Values(
        UnknownCase{"AWordThatIsNoCommand", {"nonsense"}, "unknown command \"nonsense\""},
        UnknownCase{"AnUnknownOption", {"--bogus"}, "unknown command \"--bogus\""},
        UnknownCase{"ACommandInOtherCase", {"SIDES"}, "unknown command \"SIDES\""},
        UnknownCase{"AnUnknownSecondWord",
                    {"ini", "del", "f"},
                    "unknown command word \"del\" after \"ini\" (one of: get, set)"},
        UnknownCase{
            "AMissingSecondWord", {"archive"}, "\"archive\" needs one more word (one of: list, unpack)"},
        UnknownCase{"NoCommand", {}, "no command given"},
        UnknownCase{"NoCommandAfterTheFolder", {"--app-folder", "x"}, "no command given"},
        UnknownCase{"TheFolderOptionWithoutFolder", {"--app-folder"}, "--app-folder needs a folder"},
        UnknownCase{"HelpAfterTheEndOfOptions", {"--", "--help"}, "unknown command \"--help\""},
        UnknownCase{"HelpWordAfterTheEndOfOptions", {"--", "help"}, "unknown command \"help\""}),
    test::CaseName());

TEST(CliUsage, EveryCommandIsListedWithWhatItDoes) {
    const Usage usage = cliUsage();
    // The last section titled "commands" wins if there are several; the ASSERT below stops the
    // test if there is none.
    const UsageSection* commands = nullptr;
    for (const UsageSection& section : usage.sections) {
        if (section.title == "commands") commands = &section;
    }
    ASSERT_NE(commands, nullptr);
    const auto all = cliCommands();
    // One item per command, and the loop below also expects the items in the same order as
    // cliCommands.
    ASSERT_EQ(commands->items.size(), all.size());
    const std::string help = helpText(usage);
    const std::string page = manualPage(usage);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const UsageItem& item = commands->items[i];
        // Each item's term starts with the command's first word and contains its arguments text,
        // so "ini get FILE SECTION KEY" matches the ini get command.
        EXPECT_TRUE(item.term.starts_with(std::string(all[i].words.front()))) << item.term;
        EXPECT_NE(item.term.find(all[i].arguments), std::string::npos) << item.term;
        EXPECT_FALSE(item.text.empty()) << item.term << " says nothing about what it does";
        // Items appear in the help indented by two spaces, as the layout test shows.
        EXPECT_NE(help.find("  " + item.term), std::string::npos) << item.term;
        std::string escaped;
        // Roff reads a bare hyphen as a hyphenation point, so each one is escaped as manualPage
        // does: "--x" becomes "\-\-x".
        for (char c : item.term)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        // Each command is a tagged paragraph in the manual page with its term in bold.
        EXPECT_NE(page.find(".TP\n\\fB" + escaped + "\\fR\n"), std::string::npos) << item.term;
    }
}

// The text --help prints: synopsis, summary, paragraphs and items, wrapped to 79 columns where
// a blank allows it.
TEST(CliUsage, HelpTextLaysOutEachPart) {
    // The long term is 34 characters, too wide to share a line with its text, so the text goes
    // below it, indented by six; 6 + 70 w's + " end" would reach column 80, past 79, so the line
    // breaks at the blank before "end".
    const Usage usage{
        .program = "tool",
        .summary = "do one thing",
        .synopsis = "[-x] FILE",
        .description = "First paragraph\nwith two lines.\n\nSecond paragraph.",
        .sections = {{.title = "options",
                      .paragraph = {},
                      .items = {{"-x", "the short one"},
                                {"--a-rather-long-option-name VALUE", std::string(70, 'w') + " end"}}},
                     {.title = "exit status", .paragraph = "0 or 1.", .items = {}}},
    };
    // The summary gains a capital and a full stop ("do one thing" becomes "Do one thing."), single
    // newlines inside a paragraph become spaces, section titles gain a colon and a section's
    // paragraph is indented by two.
    EXPECT_EQ(helpText(usage),
              "usage: tool [-x] FILE\n"
              "Do one thing.\n"
              "\n"
              "First paragraph with two lines.\n"
              "\n"
              "Second paragraph.\n"
              "\n"
              "options:\n"
              "  -x  the short one\n"
              "  --a-rather-long-option-name VALUE\n"
              "      " +
                  std::string(70, 'w') +
                  "\n"
                  "      end\n"
                  "\n"
                  "exit status:\n"
                  "  0 or 1.\n");
}

// The manual page: each part under its heading, and everything roff would read as markup escaped.
TEST(CliUsage, ManualPageEscapesWhatRoffWouldRead) {
    // Each field holds something roff would otherwise read as markup: hyphens, a backslash, and
    // lines starting with a dot or an apostrophe.
    const Usage usage{
        .program = "my-tool",
        .summary = "read C:\\TA",
        .synopsis = "[--x]",
        .description = ".hidden request\n\n'quoted request",
        .sections = {{.title = "see also", .paragraph = "other(1)", .items = {{"--x", "an option"}}}},
    };
    // The title is upper-cased, a backslash becomes \e, a line opening with . or ' is guarded by
    // \&, paragraphs are split by .PP, and an item's text gains a full stop; the summary keeps its
    // lower case here, unlike in helpText.
    EXPECT_EQ(manualPage(usage), ".TH MY\\-TOOL 1 \"\" \"Velmora " + std::string(programVersion()) +
                                     "\" \"User Commands\"\n"
                                     ".SH NAME\n"
                                     "my\\-tool \\- read C:\\eTA\n"
                                     ".SH SYNOPSIS\n"
                                     "\\fBmy\\-tool\\fR [\\-\\-x]\n"
                                     ".SH DESCRIPTION\n"
                                     "\\&.hidden request\n"
                                     ".PP\n"
                                     "\\&'quoted request\n"
                                     ".SH SEE ALSO\n"
                                     "other(1)\n"
                                     ".TP\n"
                                     "\\fB\\-\\-x\\fR\n"
                                     "an option.\n");
}

TEST(WindowProgramUsage, NamesItsOptionsAndTheCompanions) {
    const std::string help = helpText(windowProgramUsage());
    // The window program takes only --help or --version, shown as alternatives in its synopsis.
    EXPECT_TRUE(help.starts_with("usage: velmora [--help | --version]")) << help;
    EXPECT_NE(help.find("--version"), std::string::npos);
    // Whatever text seeAlso builds for the command-line program must appear in this help.
    EXPECT_NE(help.find(seeAlso("velmora-cli")), std::string::npos);
}

TEST(DemoProgramUsage, DescribesTheFolderAndGivesAnExample) {
    const Usage usage = demoProgramUsage();
    const std::string help = helpText(usage);
    // DIR is an alternative to --help and --version, not an option before them.
    EXPECT_TRUE(help.starts_with("usage: velmora-make-demo DIR | --help | --version\n")) << help;
    EXPECT_NE(help.find("totala1.hpi"), std::string::npos) << help;
    // An "examples" section prints as an ordinary section heading with its items indented by two.
    EXPECT_NE(help.find("examples:\n  velmora-make-demo ta-demo"), std::string::npos) << help;
    // In the manual page, section titles are upper-cased as .SH headings.
    EXPECT_NE(manualPage(usage).find(".SH EXAMPLES\n"), std::string::npos);
}

// Each system's usage names its own folders and its own way to read about a program: Linux has
// the XDG folders and manual pages, Windows %APPDATA% and --help.
TEST(SystemUsage, NamesTheFoldersOfThisSystem) {
    // platform::kWindows is fixed at build time, so each build checks only its own system's text.
    const std::string mine =
        platform::kWindows ? "%APPDATA%\\TA Velmora 2.0" : "~/.local/share/TA Velmora 2.0";
    // Text that would belong only to the other system: home and XDG paths, manual-page references
    // and .config on Windows builds; %APPDATA% and the Windows way of pointing to --help
    // elsewhere.
    const std::vector<std::string> others =
        platform::kWindows ? std::vector<std::string>{"~/", "$XDG_DATA_HOME", "(1)", ".config"}
                           : std::vector<std::string>{"%APPDATA%", " --help, velmora"};
    for (const Usage& usage : {cliUsage(), windowProgramUsage(), demoProgramUsage()}) {
        const std::string help = helpText(usage);
        // The demo program's help need not name the application folder; it is checked only for the
        // other system's text.
        if (usage.program != "velmora-make-demo") {
            EXPECT_NE(help.find(mine), std::string::npos) << help;
        }
        for (const std::string& other : others)
            EXPECT_EQ(help.find(other), std::string::npos) << other << " in\n" << help;
    }
}

}  // namespace
}  // namespace velmora::app
