// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include "platform/File.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace velmora::test {
namespace fs = std::filesystem;

// makeUniqueFolder adds a unique part after the "velmora-test-" prefix and fills path_. Any
// non-zero result throws.
TempFolder::TempFolder() {
    if (platform::makeUniqueFolder(fs::temp_directory_path() / "velmora-test-", path_) != 0) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

// Every step uses the error_code overloads, so the destructor never throws. The walk stops at the
// first error.
TempFolder::~TempFolder() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable again before removing.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); it.increment(ec)) {
        // Adding owner rwx to each entry lets remove_all open and empty folders that a test made
        // read-only.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// Names are compared exactly as listed, so a spelling that differs only in case gives false. A
// folder that cannot be listed also gives false.
bool hasExactName(const fs::path& path) {
    std::error_code ec;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == path.filename()) return true;
    }
    return false;
}

// An existing file is overwritten, and missing parent folders are created first.
fs::path TempFolder::write(const fs::path& relative, std::string_view bytes) const {
    const fs::path full = path_ / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Keys are sorted relative paths with "/". This iterator overload throws if the folder cannot be
// walked.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) files[fs::relative(item.path(), folder).generic_string()] = readBytes(item.path());
    }
    return files;
}

// VELMORA_REALDATA_DIR is fixed at build time. Anything but an existing folder gives an empty
// path.
fs::path realDataFolder() {
    const fs::path folder = VELMORA_REALDATA_DIR;
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

}  // namespace velmora::test
