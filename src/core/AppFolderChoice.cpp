// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppFolderChoice.h"

#include "core/AppFolder.h"
#include "core/FileIo.h"
#include "core/UnitDefinition.h"

#include "platform/File.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace velmora::core {
namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// `folder` made absolute, without "." or ".." steps and without a separator at its end.
fs::path absoluteFolder(const fs::path& folder, std::error_code& ec) {
    fs::path result = fs::absolute(folder, ec).lexically_normal();
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

}  // namespace

bool canCreateFilesIn(const fs::path& folder) {
    // Asking the file system is the only answer that holds for access lists, read-only mounts
    // and the like: create a file nobody else uses, then remove it.
    const fs::path probe = temporarySibling(folder / "write-check");
    int descriptor = -1;
    if (platform::openFile(probe, platform::OpenMode::WriteNew, descriptor) != 0) return false;
    platform::closeFile(descriptor);
    platform::removeFile(probe);
    return true;
}

fs::path userDataFolder() {
    // The same rule as Qt's QStandardPaths, so both programs meet in one folder.
    return platform::userDataBase() / kApplicationName;
}

#ifndef VELMORA_INSTALLED_MARKER
#error "VELMORA_INSTALLED_MARKER must name the installed marker (src/core/CMakeLists.txt)"
#endif

std::string_view installedMarker() { return VELMORA_INSTALLED_MARKER; }

bool isInstalled(const fs::path& executableFolder) {
    return isFile((executableFolder / fs::path(installedMarker())).lexically_normal());
}

Result<fs::path> chooseApplicationFolder(const fs::path& executableFolder, const fs::path& userDataFolder,
                                         const FolderWritable& writable, FolderUse use) {
    std::error_code ec;
    const fs::path executable = absoluteFolder(executableFolder, ec);
    if (ec) return fail(ErrorKind::Io, "the program's folder cannot be found: " + ec.message());
    if (isFile(resolveNoCase(executable, kPortableMarker))) return executable;
    // An installed program never writes beside itself, even where it could (root, or a prefix
    // the user owns): the package manager owns that folder, and a removal would leave the
    // files behind.
    if (!isInstalled(executable) && writable(executable)) return executable;

    if (userDataFolder.empty()) {
        return fail(ErrorKind::Usage,
                    "the program's folder cannot be written and there is no per-user data folder",
                    executable.string());
    }
    const fs::path folder = absoluteFolder(userDataFolder, ec);
    if (ec) return fail(ErrorKind::Io, "the per-user data folder cannot be found: " + ec.message());
    if (use == FolderUse::Read) return folder;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        return fail(ErrorKind::Io,
                    "the per-user data folder cannot be created" + (ec ? ": " + ec.message() : ""),
                    folder.string());
    }

    // The palette that came with the program; one already in the per-user folder (perhaps
    // written from the game's own palette) stays.
    const AppFolder installed(executable);
    const AppFolder perUser(folder);
    const fs::path palette = installed.path(kPaletteFile);
    if (isFile(palette) && !fs::exists(perUser.path(kPaletteFile), ec)) {
        if (auto copied = copyFileAtomically(palette, folder / "palette.dat"); !copied) {
            return fail(copied.error());
        }
    }
    return folder;
}

}  // namespace velmora::core
