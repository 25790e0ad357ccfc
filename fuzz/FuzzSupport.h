// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: a private folder for the readers that work on files, and a
// plain way to put bytes into a file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/File.h"
#include "platform/Paths.h"

namespace velmora::fuzz {

/// A fresh folder below the system's temporary folder, made when the target first needs it and
/// removed with everything in it when the program ends normally.
class PrivateFolder {
public:
    explicit PrivateFolder(std::string_view prefix) {
        const auto base = std::filesystem::temp_directory_path() / (std::string(prefix) + "-");
        if (platform::makeUniqueFolder(base, path_) != 0) std::abort();
    }
    ~PrivateFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Replaces the file's content with `bytes`; a file that cannot be written stops the run, since
/// every later check would be about the wrong bytes.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::abort();
}

/// The whole file as bytes; a file that cannot be read stops the run.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::abort();
    std::string bytes;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

}  // namespace velmora::fuzz
