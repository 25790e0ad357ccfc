// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the fuzz target over the files named on the command line, and over every file in the
// folders named there (in name order), for compilers without libFuzzer: a saved crash, a whole
// corpus or the generated seeds can be replayed under the sanitizers. Exits 1 when a file
// cannot be read or a folder holds no file, so a replay of nothing does not pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.string().c_str());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::printf("%s: ok\n", file.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        std::error_code ec;
        if (!std::filesystem::is_directory(given, ec)) {
            allRead = replay(given) && allRead;
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(given, ec)) {
            if (entry.is_regular_file(ec)) files.push_back(entry.path());
        }
        if (files.empty()) {
            std::fprintf(stderr, "%s: no file to replay\n", given.string().c_str());
            allRead = false;
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) allRead = replay(file) && allRead;
    }
    return allRead ? 0 : 1;
}
