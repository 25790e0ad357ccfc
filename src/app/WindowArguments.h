// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

// What the window program's own arguments ask for, once Qt has taken its options (-platform NAME,
// -style NAME and the others every Qt program takes) out of them.
namespace velmora::app {

/// The kinds of file the window program opens when it is given one.
enum class WindowFile {
    None,
    Profile,  ///< a .vel profile file: imported, as Import AI Profile does
    AiText,   ///< a .txt AI text: opened, as Open AI Text does
};

/// What the window program does with its arguments.
struct WindowRequest {
    enum class Action {
        Run,      ///< open the window (and `file`, unless it is WindowFile::None)
        Help,     ///< print the help and exit 0
        Version,  ///< print the version and exit 0
        Error,    ///< print `message` on standard error and exit 2
    };
    Action action = Action::Run;
    WindowFile kind = WindowFile::None;
    std::string file;
    std::string message;  ///< one line starting "velmora: ", without its line break
};

/// Reads the window program's arguments (without the program name). "--help" or "-h" and
/// "--version" anywhere before "--" win over everything else, so that they are answered even
/// before Qt has taken its options out. "--" ends the options: what follows is a file even when
/// it begins with "-". At most one file, named by its extension (.vel or .txt, in any letters).
/// Anything else is an error: an unknown option, a second file, a file of another kind.
WindowRequest parseWindowArguments(std::span<const std::string> arguments);

}  // namespace velmora::app
