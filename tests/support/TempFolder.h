// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace velmora::test {

/// A fresh folder below the system's temporary folder, removed with everything in it at the
/// end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    /// Writes `bytes` to `relative` below the folder, creating folders; returns the full path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

/// The whole file as bytes ("" when it cannot be read).
std::string readBytes(const std::filesystem::path& path);

/// True when the folder of `path` lists a name spelt exactly as its file name. Where the file
/// system ignores case (Windows), fs::exists finds "UnitInfo.Dat" for "UnitInfo.dat"; this
/// tells whether a second spelling was written.
bool hasExactName(const std::filesystem::path& path);

/// Every regular file below `folder` (links to files followed, linked folders not entered) with
/// its bytes, by relative path with "/".
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder);

/// The folder of the real community files, or empty when it is absent (tests then skip).
std::filesystem::path realDataFolder();

}  // namespace velmora::test

/// Skips the current test when the real community files are not beside the project.
#define VELMORA_REQUIRE_REALDATA()                                                          \
    do {                                                                                    \
        if (::velmora::test::realDataFolder().empty())                                      \
            GTEST_SKIP() << "../shared/realdata is absent; real-file checks skipped";       \
    } while (false)
