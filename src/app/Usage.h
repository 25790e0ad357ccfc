// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How to call each program, written once: `--help` prints it as text and the manual pages are
// made from the same description (velmora-usage-files), so the two always say the same.
namespace velmora::app {

/// The program's version: the project version that CMake builds ("2.0").
std::string_view programVersion();

/// What `--version` prints: "PROGRAM VERSION", then the copyright and the licence lines
/// (base/Licence.h), as GNU programs print them.
std::string versionText(std::string_view program);

/// One option or command and what it does.
struct UsageItem {
    std::string term;  ///< "--app-folder DIR", "units SIDE [CATEGORY]"
    std::string text;  ///< one sentence, without a full stop
};

/// A titled part of a usage text: paragraphs (separated by empty lines), items, or both.
struct UsageSection {
    std::string title;  ///< "options", "exit status"
    std::string paragraph;
    std::vector<UsageItem> items;
};

/// Everything a program says about how it is called.
struct Usage {
    std::string program;      ///< "velmora-cli"
    std::string summary;      ///< what the program is, one line without a full stop
    std::string synopsis;     ///< the arguments after the program name
    std::string description;  ///< paragraphs, separated by empty lines
    std::vector<UsageSection> sections;
};

/// The text that `--help` prints: "usage: PROGRAM SYNOPSIS", the description, then each section
/// with its title and its items, wrapped to 80 columns.
std::string helpText(const Usage& usage);

/// The manual page (section 1, roff) of `usage`: NAME, SYNOPSIS, DESCRIPTION, then each section
/// under its title in capitals. Every character that roff would read as markup is escaped.
/// `date` ("2026-12-13", the date of the sources) goes into the page's title line; empty for none.
std::string manualPage(const Usage& usage, std::string_view date = {});

/// The "environment" section of a program's usage: the variables that choose its folders (HOME
/// and the XDG folders on Linux, APPDATA on Windows) and where the game search looks.
/// `settings`: the program keeps settings of its own (the window program).
UsageSection environmentSection(bool settings);

/// The per-user data folder as the usage texts name it on this system: "~/.local/share/TA
/// Velmora 2.0 ($XDG_DATA_HOME/TA Velmora 2.0 when that is set)", or "%APPDATA%\TA Velmora 2.0"
/// on Windows.
std::string_view userDataFolderText();

/// How the usage texts point at another program's description: "velmora-cli(1)", a manual page,
/// or "velmora-cli --help" on Windows, which has none.
std::string seeAlso(std::string_view program);

/// The usage of the window program, velmora.
Usage windowProgramUsage();

/// The usage of velmora-make-demo, the demo game folder's writer.
Usage demoProgramUsage();

}  // namespace velmora::app
