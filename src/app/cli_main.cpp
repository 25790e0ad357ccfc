// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "app/ProgramOutput.h"
#include "core/AppFolderChoice.h"
#include "platform/Paths.h"

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::filesystem::path executable = velmora::platform::executablePath(argv[0]);
    // The executable's folder, or the per-user data folder for an installed copy or one that
    // cannot write beside itself; --app-folder overrides both.
    const auto defaultFolder = [&](velmora::core::FolderUse use) {
        return velmora::core::chooseApplicationFolder(
            executable.parent_path(), velmora::core::userDataFolder(), velmora::core::canCreateFilesIn, use);
    };
    velmora::app::ProgramStream out(velmora::app::descriptorSink(1));
    velmora::app::ProgramStream err(velmora::app::descriptorSink(2));
    const int code = velmora::app::runCli(arguments, defaultFolder, out.stream(), err.stream());
    return velmora::app::finishProgram("velmora-cli", out, err, code);
}
