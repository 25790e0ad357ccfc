// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowArguments.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace velmora::app {
namespace {

// Compares the last end.size() characters letter by letter after std::tolower, cast to unsigned
// char first so bytes above 127 are valid input. "MAP.VEL" ends with ".vel", and a text shorter
// than `end` is false before substr is reached.
bool endsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::ranges::equal(text.substr(text.size() - end.size()), end, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Leaves kind at WindowFile::None and file empty, so Help, Version and Error carry no file.
WindowRequest answer(WindowRequest::Action action, std::string message = {}) {
    WindowRequest request;
    request.action = action;
    request.message = std::move(message);
    return request;
}

WindowRequest error(const std::string& message) {
    return answer(WindowRequest::Action::Error, "velmora: " + message);
}

}  // namespace

// Only the arguments before "--" are searched for help or version, so "-- --help" names a file
// called "--help" and fails the extension check below.
WindowRequest parseWindowArguments(std::span<const std::string> arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") return answer(WindowRequest::Action::Help);
        if (argument == "--version") return answer(WindowRequest::Action::Version);
    }
    WindowRequest request;
    bool options = true;
    // Second pass: by now neither help nor version was asked for before "--".
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // A lone "-" is longer than nothing but not than one, so it is taken as a file name and
        // then refused for its extension.
        if (options && argument.size() > 1 && argument.front() == '-') {
            return error("unknown option \"" + argument + "\" (velmora --help lists the options)");
        }
        if (argument.empty()) return error("an empty file name");
        // A second name is refused whatever its kind: "a.vel b.png" reports two files, not the
        // wrong extension.
        if (!request.file.empty()) {
            return error("one file at a time: \"" + request.file + "\" and \"" + argument + "\"");
        }
        if (endsWithNoCase(argument, ".vel")) {
            request.kind = WindowFile::Profile;
        } else if (endsWithNoCase(argument, ".txt")) {
            request.kind = WindowFile::AiText;
        } else {
            return error("\"" + argument + "\" is neither a profile file (.vel) nor an AI text (.txt)");
        }
        request.file = argument;
    }
    // With no arguments, or only "--", this is Action::Run with no file.
    return request;
}

}  // namespace velmora::app
