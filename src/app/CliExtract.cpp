// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli extract: the extraction run of the window program's "Load Units" dialog, from a
// script. The archive list is the TA directory's; status texts go to standard output, one line
// each (the blank ones that clear the dialog's status line left out), and messages to standard
// error as "title: text", followed by one line on what the run put into the unit cache.
#include "app/Cli.h"
#include "core/FileList.h"
#include "core/Prompts.h"
#include "extract/ExtractionRun.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using extract::ArchiveListItem;
using extract::ExtractionChoice;

// Answers the deletion question as the command line said; prints every message. A run that
// takes cached files back to earlier archives' copies goes on, as the command line asked for
// those archives, with the files named on standard error as a warning.
class CliPrompts : public core::Prompts {
public:
    CliPrompts(std::ostream& err, bool confirmDeletion) : err_(err), confirmDeletion_(confirmDeletion) {}

    void message(std::string_view text, std::string_view title) override {
        if (!title.empty()) err_ << title << ": ";
        // The program's texts break lines with CR LF; a terminal wants LF alone.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            err_ << text[i];
        }
        err_ << '\n';
    }
    Answer question(std::string_view text, std::string_view title) override {
        if (title == extract::kTakeBackTitle) {
            // The question's last line asks whether to go on; the command line has answered it.
            const std::size_t asked = text.rfind(extract::kTakeBackQuestion);
            if (asked != std::string_view::npos) text = text.substr(0, asked);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.remove_suffix(1);
            message(text, "warning");
            return Answer::Yes;
        }
        return confirmDeletion_ ? Answer::Yes : Answer::No;
    }
    std::string input(std::string_view, std::string_view, std::string_view) override { return {}; }

private:
    std::ostream& err_;
    bool confirmDeletion_;
};

int extractUnits(CliContext& context, std::span<const std::string> args) {
    std::optional<std::string> taDirectory;
    ExtractionChoice choice;
    std::vector<std::string> checked;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!context.mayBeOption(i)) {
            // After "--": the game folder, then (with --advanced) the archives, whatever they begin with.
            if (!taDirectory) {
                taDirectory = arg;
            } else if (choice.advanced) {
                checked.push_back(arg);
            } else {
                return kExitUsage;
            }
        } else if (arg == "--delete") {
            choice.deleteOld = true;
        } else if (arg == "--original") {
            choice.original = true;
        } else if (arg == "--cc") {
            choice.cc = true;
        } else if (arg == "--others") {
            choice.others = true;
        } else if (arg == "--patch") {
            choice.patch = true;
        } else if (arg == "--advanced") {
            choice.advanced = true;
        } else if (arg.starts_with("--")) {
            return kExitUsage;
        } else if (!taDirectory) {
            taDirectory = arg;
        } else if (choice.advanced) {
            checked.push_back(arg);
        } else {
            return kExitUsage;
        }
    }
    if (!taDirectory) return kExitUsage;
    const bool archivesChosen =
        choice.advanced ? !checked.empty() : choice.original || choice.cc || choice.others || choice.patch;
    if (!archivesChosen && !choice.deleteOld) {
        context.err
            << "velmora-cli: extract: no archive chosen; --original, --cc, --others and --patch choose "
               "the game's archives as Load Units does, --advanced NAME ... archives by name\n";
        return kExitUsage;
    }

    CliPrompts prompts(context.err, choice.deleteOld);
    const core::FileList gameFiles(fs::absolute(*taDirectory));
    if (!extract::confirmTaDirectory(gameFiles, prompts)) {
        // The dialog's message names no folder; a script wants to know which one was looked at.
        std::error_code ec;
        context.err << "velmora-cli: " << platform::pathText(gameFiles.path())
                    << (fs::is_directory(gameFiles.path(), ec) ? ": no totala.exe in this folder"
                                                               : ": no such folder")
                    << '\n';
        return kExitFailed;
    }

    std::vector<ArchiveListItem> list;
    for (const std::string& name : extract::archiveNames(gameFiles)) {
        list.push_back({name, std::find(checked.begin(), checked.end(), name) != checked.end()});
    }
    for (const std::string& name : checked) {
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&name](const ArchiveListItem& item) { return item.name == name; });
        if (!listed) {
            context.err << "velmora-cli: " << name << ": no archive of this name in "
                        << gameFiles.path().string() << '\n';
            return kExitFailed;
        }
    }

    extract::ExtractionRun run(context.appFolder, prompts);
    const auto outcome =
        run.run(gameFiles.path(), choice, std::move(list), [&context](const std::string& text) {
            // The dialog clears its status line with an empty text, or one of blanks: no line here.
            if (text.find_first_not_of(' ') == std::string::npos) return;
            context.out << text << '\n' << std::flush;
        });
    const bool restart = outcome.restartRequired();
    if (restart) prompts.message(extract::kRestartText, extract::kRestartTitle);
    // Standard output carries the status texts alone; what the run put into the cache follows
    // the messages.
    context.err << extract::runSummaryText(outcome.sources) << '\n';
    return restart ? kExitOk : kExitFailed;
}

}  // namespace

std::vector<CliCommand> extractCommands() {
    return {
        {{"extract"},
         "TADIR [--delete] [--original] [--cc] [--others] [--patch] [--advanced NAME ...]",
         extractUnits},
    };
}

}  // namespace velmora::app
