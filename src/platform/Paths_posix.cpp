// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Paths.h"

#include "platform/Process.h"

#include <system_error>

namespace velmora::platform {
namespace fs = std::filesystem;

fs::path textPath(std::string_view text) { return fs::path(std::string(text)); }

std::string systemText(std::string_view text) { return std::string(text); }

fs::path userDataBase() {
    // An empty XDG_DATA_HOME counts as unset, as a missing one does; when HOME is also empty or
    // unset, the result is /.local/share.
    fs::path base = environment("XDG_DATA_HOME").value_or("");
    if (base.empty()) {
        std::string home = environment("HOME").value_or("");
        if (home.empty()) home = "/";
        base = fs::path(home) / ".local" / "share";
    }
    return base;
}

fs::path executablePath(const char* argv0) {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, argv0 is made absolute against the current folder, and
    // a null argv0 counts as empty; if that fails too, ec is set and an empty path is returned.
    if (ec) executable = fs::absolute(argv0 == nullptr ? "" : argv0, ec);
    return executable;
}

}  // namespace velmora::platform
