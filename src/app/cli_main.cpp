#include "app/Cli.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code ec;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) executable = std::filesystem::absolute(argv[0], ec);
    const int code = velmora::app::runCli(arguments, executable.parent_path(), std::cout, std::cerr);
    std::cout.flush();
    return code;
}
