// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "core/AppFolderChoice.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    // What the commands print is what they write: an AI text on standard output keeps its own
    // line ends on Windows too.
    velmora::platform::writeOutputAsIs();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::filesystem::path executable = velmora::platform::executablePath(argv[0]);
    // The executable's folder, or the per-user data folder when that cannot be written (an
    // installed copy); --app-folder overrides both.
    const auto defaultFolder = [&] {
        return velmora::core::chooseApplicationFolder(executable.parent_path(),
                                                      velmora::core::userDataFolder());
    };
    const int code = velmora::app::runCli(arguments, defaultFolder, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
