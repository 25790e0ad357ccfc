// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Cli.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

/// What one velmora-cli run gave: its exit code and everything it printed.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

/// Runs velmora-cli with `args` as if its executable lay in `executableFolder`.
inline CliRun runCliCapturing(const std::filesystem::path& executableFolder, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app::runCli(args, executableFolder, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace velmora::test
