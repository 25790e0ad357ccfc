// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveHandles.h"

#include "core/AppFolder.h"
#include "extract/HpiArchive.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

// The open archives by handle. Handles are opened, used and closed on one thread, like the
// window system it serves (unpacking threads only read an archive they hold a share of);
// handles count up from 1 and are not reused while open.
struct OpenArchives {
    std::map<std::int32_t, std::shared_ptr<const HpiArchive>> byHandle;
    std::int32_t next = 1;
};

// Never destroyed, so a helper that closes its archive while the program ends still finds it.
OpenArchives& openArchives() {
    static auto* archives = new OpenArchives;
    return *archives;
}

const HpiArchive* archiveOf(std::int32_t handle) {
    auto& archives = openArchives().byHandle;
    const auto it = archives.find(handle);
    return it == archives.end() ? nullptr : it->second.get();
}

// A C string's text: everything before the first NUL.
std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The path as this platform writes it: "\" becomes "/".
std::string diskPath(std::string_view text) {
    std::string path(beforeNul(text));
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

std::int32_t openArchive(std::string_view archivePath) {
    auto archive = HpiArchive::open(platform::textPath(beforeNul(archivePath)));
    if (!archive) return 0;
    auto& archives = openArchives();
    std::int32_t handle = archives.next;
    while (handle <= 0 || archives.byHandle.contains(handle)) {
        handle = handle <= 0 ? 1 : handle + 1;
    }
    archives.next = handle == INT32_MAX ? 1 : handle + 1;
    archives.byHandle.emplace(handle, std::make_shared<const HpiArchive>(std::move(*archive)));
    return handle;
}

std::int32_t nextArchiveEntry(std::int32_t handle, std::int32_t position, std::span<char> name, std::int32_t& kind,
                              std::int32_t& size) {
    const HpiArchive* archive = archiveOf(handle);
    if (archive == nullptr || position < 0 || name.empty()) return 0;
    const auto& entries = archive->entries();
    const auto index = static_cast<std::size_t>(position);
    if (index >= entries.size()) return 0;
    const HpiEntry& entry = entries[index];
    const std::size_t length = std::min({entry.path.size(), kEntryNameBuffer - 1, name.size() - 1});
    std::copy_n(entry.path.data(), length, name.data());
    name[length] = '\0';
    kind = entry.isDirectory ? 1 : 0;
    size = static_cast<std::int32_t>(entry.size);
    return position + 1;
}

Result<void> extractEntry(std::int32_t handle, std::string_view entryPath, std::string_view destination) {
    const HpiArchive* archive = archiveOf(handle);
    if (archive == nullptr) return fail(ErrorKind::NotFound, "no archive is open under this handle");
    const auto index = archive->find(beforeNul(entryPath));
    if (!index) {
        return fail(ErrorKind::NotFound, "the archive has no such entry", archive->name(),
                    std::string(beforeNul(entryPath)));
    }
    if (archive->entries()[*index].isDirectory) {
        return fail(ErrorKind::Usage, "this is a folder, not a file", archive->name(),
                    archive->entries()[*index].path);
    }
    const fs::path target = platform::textPath(diskPath(destination));
    if (auto written = archive->extract(*index, target); !written) return written;
    core::noteCreated(target);
    return {};
}

std::shared_ptr<const HpiArchive> sharedArchive(std::int32_t handle) {
    auto& archives = openArchives().byHandle;
    const auto it = archives.find(handle);
    return it == archives.end() ? nullptr : it->second;
}

std::int32_t closeArchive(std::int32_t handle) { return openArchives().byHandle.erase(handle) == 1 ? 1 : 0; }

Result<void> makeParentFolders(std::string_view path) {
    const std::string text = diskPath(path);
    const std::size_t last = text.rfind('/');
    if (last == std::string::npos) return {};  // a bare file name: no folder to make
    std::error_code ec;
    const fs::path whole = platform::textPath(std::string_view(text).substr(0, last));
    if (last == 0 || fs::is_directory(whole, ec)) return {};  // the usual case: all there
    // Folder by folder, so each new folder is known at once to the case-insensitive lookup.
    fs::path folder = whole.root_path();
    for (const fs::path& part : whole.relative_path()) {
        if (part.empty()) continue;
        folder /= part;
        if (fs::is_directory(folder, ec)) continue;
        if (!fs::create_directory(folder, ec) || ec) {
            // "File exists" would puzzle: what stands there is a file where a folder must be.
            int code = ec ? ec.value() : EEXIST;
            if (code == EEXIST) code = ENOTDIR;
            std::string why = "the folder cannot be created: " + std::generic_category().message(code);
            return fail(Error{ErrorKind::Io, std::move(why), folder.string(), {}, -1, -1, code});
        }
        core::noteCreated(folder);
    }
    return {};
}

std::string textBeforeNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) return std::string(text.substr(0, nul));
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace velmora::extract
