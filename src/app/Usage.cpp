// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Usage.h"
#include "base/Licence.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must name the project version (src/app/CMakeLists.txt)"
#endif

namespace velmora::app {
namespace {

// A word that is too long for a fresh line is kept whole, so such a line overruns this width.
constexpr std::size_t kHelpWidth = 79;
// This many spaces stand before each section paragraph and each item term in the help text.
constexpr std::size_t kItemIndent = 2;
constexpr std::size_t kWidestTermColumn = 26;  // longer terms stand on a line of their own

// The paragraphs of `text`: runs of lines between empty lines, each joined into one line.
std::vector<std::string> paragraphsOf(std::string_view text) {
    std::vector<std::string> paragraphs;
    std::string current;
    std::size_t start = 0;
    // The test is <= so the piece after the last newline is read too. Leading spaces of each line
    // are dropped, and a line of spaces alone counts as empty. Example: "a\n  b\n\nc" gives "a b"
    // and "c"; an empty text gives no paragraphs.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.find_first_not_of(' ') == std::string_view::npos) {
            if (!current.empty()) paragraphs.push_back(std::move(current));
            current.clear();
        } else {
            if (!current.empty()) current += ' ';
            current += line.substr(line.find_first_not_of(' '));
        }
        start = end + 1;
    }
    if (!current.empty()) paragraphs.push_back(std::move(current));
    return paragraphs;
}

// `text` wrapped at word boundaries so that no line passes kHelpWidth where a break is possible;
// the first line continues a line that is already `column` wide, later lines start `indent` in.
std::string wrapped(std::string_view text, std::size_t column, std::size_t indent) {
    // at is the column the next character lands in. lineStarted says whether the current line
    // already holds a word, so the first word, after column or after a break, gets no leading
    // space.
    std::string out;
    std::size_t at = column;
    bool lineStarted = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        // Runs of spaces give empty words, which are skipped, so one space is left between words.
        if (word.empty()) continue;
        // The 1 counts the space before the word. Example: at 75, a five-letter word needs 75 + 1
        // + 5 = 81 > 79, so it starts a new line indent spaces in. An empty line is never broken,
        // so a first word is placed even when it passes 79.
        if (lineStarted && at + 1 + word.size() > kHelpWidth) {
            out += '\n';
            out.append(indent, ' ');
            at = indent;
            lineStarted = false;
        }
        if (lineStarted) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        lineStarted = true;
    }
    return out;
}

// Uppercases byte by byte. The cast keeps bytes above 127 from reaching std::toupper as negative
// values, which it does not accept.
std::string upperCase(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return out;
}

// Text as roff prints it literally: backslashes and minus signs escaped, and a leading "." or
// "'" (which would start a request) made harmless.
std::string roffText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // \e prints the escape character, a backslash by default, and \- prints a minus sign
        // rather than a hyphen, so options such as --help are set with minus signs.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // Only the first character of the whole text is checked, which matters where the text starts a
    // roff line. \& is a zero-width character that keeps the line from being read as a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// .PP goes between paragraphs only, so the first follows the .SH line directly; an empty text adds
// nothing.
void appendRoffParagraphs(std::string& page, std::string_view text) {
    bool first = true;
    for (const std::string& paragraph : paragraphsOf(text)) {
        if (!first) page += ".PP\n";
        page += roffText(paragraph) + '\n';
        first = false;
    }
}

}  // namespace

// The #error above stops the build when VELMORA_VERSION is not defined. It is returned here as a
// string.
std::string_view programVersion() { return VELMORA_VERSION; }

std::string versionText(std::string_view program) {
    return std::string(program) + " " + std::string(programVersion()) + "\n" + std::string(kCopyright) +
           "\n" + std::string(kLicenceLines);  // base/Licence.h
}

std::string helpText(const Usage& usage) {
    // Example: "usage: velmora-make-demo DIR | --help | --version". With an empty synopsis the
    // line is just "usage: " and the program.
    std::string text = "usage: " + usage.program;
    if (!usage.synopsis.empty()) text += ' ' + usage.synopsis;
    text += '\n';
    std::string lead = usage.summary;
    // Only the first byte is raised and a period is added. So "write a demo Total Annihilation
    // folder of invented units" prints as "Write a demo Total Annihilation folder of invented
    // units."
    if (!lead.empty()) {
        lead[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(lead[0])));
        text += wrapped(lead + ".", 0, 0) + '\n';
    }
    for (const std::string& paragraph : paragraphsOf(usage.description)) {
        text += '\n' + wrapped(paragraph, 0, 0) + '\n';
    }
    for (const UsageSection& section : usage.sections) {
        text += '\n' + section.title + ":\n";
        for (const std::string& paragraph : paragraphsOf(section.paragraph)) {
            // The indent is appended first, so wrapped starts from column kItemIndent and indents
            // its later lines to match.
            text += std::string(kItemIndent, ' ') + wrapped(paragraph, kItemIndent, kItemIndent) + '\n';
        }
        // Terms longer than kWidestTermColumn are left out, so one long term does not push every
        // item's text right. Example: the window program's options, widest "-h, --help" at 10,
        // give column 10 + 2 + 2 = 14. When every term is too long, column is 4.
        std::size_t column = 0;
        for (const UsageItem& item : section.items) {
            if (item.term.size() <= kWidestTermColumn) column = std::max(column, item.term.size());
        }
        column += kItemIndent + 2;
        for (const UsageItem& item : section.items) {
            text += std::string(kItemIndent, ' ') + item.term;
            // Only a term left out above can pass column; it ends its line and its text starts on
            // the next line at column. Other terms are padded to column with at least two spaces:
            // "-h, --help" gets 14 - 2 - 10 = 2.
            if (item.term.size() + kItemIndent + 2 > column) {
                text += '\n' + std::string(column, ' ');
            } else {
                text.append(column - kItemIndent - item.term.size(), ' ');
            }
            // wrapped continues from column and indents later lines to it, so each item's text
            // forms one aligned block.
            text += wrapped(item.text, column, column) + '\n';
        }
    }
    return text;
}

std::string manualPage(const Usage& usage, std::string_view date) {
    // .TH takes the upper-cased name, section 1, the date the caller passes, the source "Velmora"
    // with the version, and the manual title. roffText escapes the minus signs in the name.
    std::string page = ".TH " + roffText(upperCase(usage.program)) + " 1 \"" + roffText(date) +
                       "\" \"Velmora " + roffText(programVersion()) + "\" \"User Commands\"\n";
    // \- is the minus sign that separates name and summary on the NAME line. The summary stays as
    // given, without the capital and period that helpText adds.
    page += ".SH NAME\n" + roffText(usage.program) + " \\- " + roffText(usage.summary) + '\n';
    page += ".SH SYNOPSIS\n\\fB" + roffText(usage.program) + "\\fR";
    if (!usage.synopsis.empty()) page += ' ' + roffText(usage.synopsis);
    page += '\n';
    // DESCRIPTION is left out for an empty description. Every section gets its .SH line, even with
    // no paragraph and no items.
    if (!usage.description.empty()) {
        page += ".SH DESCRIPTION\n";
        appendRoffParagraphs(page, usage.description);
    }
    for (const UsageSection& section : usage.sections) {
        page += ".SH " + roffText(upperCase(section.title)) + '\n';
        appendRoffParagraphs(page, section.paragraph);
        for (const UsageItem& item : section.items) {
            // Each item is a .TP tagged paragraph: the bold term on its own line, then its text.
            // The page adds a final period to the text, which the help text does not print.
            page += ".TP\n\\fB" + roffText(item.term) + "\\fR\n" + roffText(item.text) + ".\n";
        }
    }
    return page;
}

// This is shown as text, not expanded: the Windows form names the %APPDATA% variable, the other
// form the XDG default and its override.
std::string_view userDataFolderText() {
    if (platform::kWindows) return "%APPDATA%\\TA Velmora 2.0";
    return "~/.local/share/TA Velmora 2.0 ($XDG_DATA_HOME/TA Velmora 2.0 when that is set)";
}

// Points to another program's text: "PROGRAM --help" on Windows, the manual-page reference
// "PROGRAM(1)" elsewhere.
std::string seeAlso(std::string_view program) {
    return std::string(program) + (platform::kWindows ? " --help" : "(1)");
}

// settings adds the parts about the settings file. The window program's page passes true. On
// Windows the section holds APPDATA alone.
UsageSection environmentSection(bool settings) {
    if (platform::kWindows) {
        return {.title = "environment",
                .paragraph = {},
                .items = {{"APPDATA", "the folder below which the per-user data folder " +
                                          std::string(userDataFolderText()) + " lies" +
                                          (settings ? ", with the settings file" : "")}}};
    }
    std::vector<UsageItem> items{
        {"HOME",
         "the home folder: the per-user data folder" + std::string(settings ? " and the settings" : "") +
             " lie below it when the variables below are not set, and the game search looks in its Steam "
             "libraries and Wine, Proton, Lutris and Bottles prefixes"},
        {"XDG_DATA_HOME",
         "the folder of the per-user data folder, ~/.local/share when it is not set: an installed copy keeps "
         "its files in $XDG_DATA_HOME/TA Velmora 2.0; the game search looks for Steam, Lutris and Bottles "
         "below it too"},
        {"XDG_CACHE_HOME",
         "not used: the unit cache is kept in the application folder beside UnitInfo.dat, never below "
         "~/.cache, as the profiles are made from it"},
        {"XDG_CONFIG_HOME",
         std::string(settings ? "the folder of the settings, ~/.config when it is not set; " : "") +
             "the game search reads the game files of Lutris below it"},
        {"WINEPREFIX", "a Wine prefix the game search looks in besides ~/.wine"},
    };
    return {.title = "environment", .paragraph = {}, .items = std::move(items)};
}

Usage windowProgramUsage() {
    const std::string settings = platform::kWindows ? "%APPDATA%\\TA Velmora 2.0\\TA Velmora 2.0.ini"
                                                    : "~/.config/TA Velmora 2.0/TA Velmora 2.0.ini";
    // Designated initializers must follow the member order of Usage and UsageSection. So the
    // fields stay program, summary, synopsis, description, sections, and title, paragraph, items.
    return {
        .program = "velmora",
        .summary =
            "choose which Total Annihilation units the computer player builds, with weights and limits",
        .synopsis = "[--help | --version] [QT-OPTION ...] [--] [FILE]",
        .description =
            "Velmora reads every unit definition and unit picture from the archives of a Total "
            "Annihilation folder (.hpi, .ufo, .ccx and .gp3 files, third-party units included), shows "
            "the units side by side and category by category, and lets you decide for each one whether "
            "the computer player may build it, how much it should want it (weight) and how many it may "
            "have (limit). Every change is stored at once; Save AI writes the AI text of Weight and "
            "Limit lines for the game.\n"
            "\n"
            "Press Load Units to extract the units of a game folder. The dialog opens on the game folder "
            "the program was started in, or else on the one extracted from last, or else on the first "
            "game found where Total Annihilation is usually installed (velmora-cli games lists them), and "
            "lists every game found. After an extraction the program starts again by itself with the new "
            "units. velmora-make-demo writes a demo game folder of invented units to try it without the "
            "game.",
        .sections =
            {
                {.title = "options",
                 .paragraph = {},
                 .items =
                     {{"-h, --help", "print this text and exit"},
                      {"--version", "print the version and exit"},
                      {"QT-OPTION", "the options that every Qt program takes, such as -platform NAME"},
                      {"--", "end the options: a FILE after it may begin with -"},
                      {"FILE",
                       "a profile file (.vel) to import, with the question Import AI Profile asks, or an "
                       "AI text (.txt) to open, as Open AI Text opens it, once the window shows"}}},
                {.title = "files",
                 .paragraph =
                     "Velmora keeps the unit cache (units, unitpics), the unit profile store UnitInfo.dat, "
                     "the category overrides fubar.dat, the game palette palette.dat and UnitSources.txt, "
                     "the record of the archive each cached file came from, in its application folder: the "
                     "folder of the program when a file named portable lies beside it, or when the "
                     "program is not installed (a build tree, an unpacked zip) and can write there; "
                     "otherwise the per-user data folder " +
                     std::string(userDataFolderText()) +
                     ".\n"
                     "\n"
                     "The options (highlight colours and slider maxima), the window's place, side and "
                     "category, the last game folder and the last AI text are kept in " +
                     settings + ".",
                 .items = {}},
                environmentSection(true),
                {.title = "examples",
                 .paragraph = {},
                 .items = {{"velmora", "open the window on the units extracted last"},
                           {"velmora mine.vel",
                            "import the profile file mine.vel, after the question Import AI Profile asks"},
                           {"velmora ai/pack.txt", "open the AI text ai/pack.txt, as Open AI Text does"},
                           {"velmora -style fusion", "open the window in Qt's Fusion style"},
                           {"velmora -- -odd-name.vel", "import a profile file whose name begins with -"}}},
                {.title = "exit status",
                 .paragraph =
                     "0 when the window is closed, 1 when no display or no folder for the files was found, 2 "
                     "when an argument is wrong (an unknown option, a second FILE, a FILE of another kind or "
                     "one that does not exist).",
                 .items = {}},
                {.title = "see also",
                 .paragraph = seeAlso("velmora-cli") + ", " + seeAlso("velmora-make-demo"),
                 .items = {}},
            },
    };
}

Usage demoProgramUsage() {
    // Built like windowProgramUsage but without an environment section. In its examples,
    // "velmora-make-demo ta-demo" (25 characters) sets the help column at 29, while the
    // velmora-cli line, over 26, takes a line of its own.
    return {
        .program = "velmora-make-demo",
        .summary = "write a demo Total Annihilation folder of invented units",
        .synopsis = "DIR | --help | --version",
        .description =
            "velmora-make-demo writes a made-up Total Annihilation folder into DIR, creating it and its "
            "parents, for trying Velmora without the game: an empty totala.exe beside the archives "
            "totala1.hpi, ccdata.ccx, the third-party frontier.ufo and the patch rev31.gp3, in the "
            "game's own archive formats, holding sixty invented ARM and CORE units with their pictures "
            "and a palette. Nothing in it is taken from the game. Files of the same names in DIR are "
            "replaced; nothing else there is touched. totala.exe is written last, so a folder that "
            "holds it is complete.",
        .sections =
            {
                {.title = "options",
                 .paragraph = {},
                 .items = {{"-h, --help", "print this text and exit"},
                           {"--version", "print the version and exit"}}},
                {.title = "examples",
                 .paragraph = {},
                 .items =
                     {{"velmora-make-demo ta-demo", "write the demo folder ta-demo in the current folder"},
                      {"cd ta-demo && velmora", "start Velmora there: Load Units opens on the demo folder"},
                      {"velmora-cli extract ta-demo --original --cc --others --patch",
                       "or extract its units from a script, as Load Units does"}}},
                {.title = "exit status",
                 .paragraph = "0 success, 1 when the folder or a file cannot be written, 2 usage error.",
                 .items = {}},
                {.title = "see also",
                 .paragraph = seeAlso("velmora") + ", " + seeAlso("velmora-cli"),
                 .items = {}},
            },
    };
}

}  // namespace velmora::app
