// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-usage-files: writes, at build time, the files made from the programs' usage (the
// manual pages and the bash completion of velmora-cli), so that they say what --help says.
//
//   velmora-usage-files manual velmora|velmora-cli|velmora-make-demo OUT [DATE]
//   velmora-usage-files completion TEMPLATE OUT
#include "app/Cli.h"
#include "app/Usage.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velmora::app::Usage;

// Reads in binary so the template's line endings reach the output byte for byte; a file that
// cannot be opened gives nullopt.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeText(const std::string& path, const std::string& text) {
    // Truncates any earlier output; closing before the test makes a failed flush at close count as
    // a failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::cerr << "velmora-usage-files: " << path << ": cannot be written\n";
    return static_cast<bool>(out);
}

// One bash word per command: its words, a colon and its arguments, "ini get:FILE SECTION KEY".
std::string completionTable() {
    // Each entry is one single-quoted bash word: a quote inside becomes '\'' (close, escaped
    // quote, reopen). A command with words "ini" and "get" and arguments "FILE SECTION KEY" gives
    // the line   'ini get:FILE SECTION KEY'.
    std::string table;
    for (const velmora::app::CliCommand& command : velmora::app::cliCommands()) {
        std::string entry;
        // Words are joined by one space, with none before the first.
        for (std::string_view word : command.words)
            entry += (entry.empty() ? "" : " ") + std::string(word);
        entry += ':';
        entry += command.arguments;
        std::string quoted;
        for (char c : entry)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        table += "  '" + quoted + "'\n";
    }
    return table;
}

// Exit status 2 for arguments that match neither form; 1 is kept for files that cannot be read or
// written.
int usageError() {
    std::cerr << "usage: velmora-usage-files manual velmora|velmora-cli|velmora-make-demo OUT [DATE]\n"
                 "       velmora-usage-files completion TEMPLATE OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "manual") {
        Usage usage;
        if (args[1] == "velmora") {
            usage = velmora::app::windowProgramUsage();
        } else if (args[1] == "velmora-cli") {
            usage = velmora::app::cliUsage();
        } else if (args[1] == "velmora-make-demo") {
            usage = velmora::app::demoProgramUsage();
        } else {
            return usageError();
        }
        // Without the fourth argument the date is empty, and manualPage then puts no date in the
        // title line.
        const std::string date = args.size() == 4 ? args[3] : std::string();
        return writeText(args[2], velmora::app::manualPage(usage, date)) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "completion") {
        auto text = readText(args[1]);
        constexpr std::string_view kMark = "@VELMORA_CLI_COMMANDS@\n";
        // An unreadable template and one without the mark get the same message and exit 1. The
        // mark includes its line break, so it matches only where a line break follows it.
        const std::size_t at = text ? text->find(kMark) : std::string::npos;
        if (at == std::string::npos) {
            std::cerr << "velmora-usage-files: " << args[1] << ": no line " << kMark;
            return 1;
        }
        // Replaces the first mark only, its line break with it; every table line ends in its own
        // line break, so the following line still starts on a line of its own.
        text->replace(at, kMark.size(), completionTable());
        return writeText(args[2], *text) ? 0 : 1;
    }
    return usageError();
}
