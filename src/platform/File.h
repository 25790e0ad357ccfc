// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files through the system's own calls: open descriptors, reads at an offset, identities, folder
// creation, rename over a file, unnamed files. Errors are errno values (ENOENT, EACCES, ENOSPC,
// ...); on Windows the system's errors are mapped onto them, so callers test and word one set.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace velmora::platform {

enum class OpenMode {
    Read,        ///< an existing file, for reading
    ReadNoWait,  ///< the same, but a named pipe without a writer is not waited for
    Write,       ///< created or emptied, for writing
    WriteNew,    ///< created for writing; EEXIST when anything stands at the name, a link included
                 ///< (never followed: O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW)
};

/// Opens `path`; the descriptor is not inherited by child processes. 0 or an errno value.
int openFile(const std::filesystem::path& path, OpenMode mode, int& fd);
/// Closes `fd`; the last write errors (a full disk) may show here. 0 or an errno value.
int closeFile(int fd);
/// Reads up to `size` bytes at the current position; `got` 0 at the end. 0 or an errno value.
int readSome(int fd, void* out, std::size_t size, std::size_t& got);
/// Reads up to `size` bytes at `offset` without moving the position; safe from several threads
/// on one descriptor. 0 or an errno value.
int readAt(int fd, std::uint64_t offset, void* out, std::size_t size, std::size_t& got);
/// Writes all `size` bytes. 0 or an errno value.
int writeAll(int fd, const void* bytes, std::size_t size);

/// A C stream for reading `path` ("rb"), or nullptr with errno set.
std::FILE* openStream(const std::filesystem::path& path);

enum class FileType { Missing, File, Folder, Link, Other };

/// What the system knows of a file. `device` and `index` together identify it on this machine
/// (the inode; on Windows the volume serial number and the file index); `links` is how many
/// names it has.
struct FileInfo {
    FileType type = FileType::Missing;
    std::uint64_t size = 0;
    std::int64_t seconds = 0;  ///< modification time
    std::int64_t nanoseconds = 0;
    std::int64_t changeSeconds = 0;  ///< the inode's change time (ctime); on Windows the change time
    std::int64_t changeNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t links = 0;
    std::uint32_t mode = 0;   ///< permission bits (07777); on Windows 0444 when read-only, else 0666
    std::uint32_t owner = 0;  ///< user id; 0 on Windows
    std::uint32_t group = 0;  ///< group id; 0 on Windows
};

/// True when the permission bits of `info` let this process's user write the file (the owner's,
/// group's or others' write bit, whichever applies to the user; the read-only attribute on
/// Windows). An administrator who may write anyway still gets false for a read-only file.
bool userMayWrite(const FileInfo& info);
/// Gives the open file `fd` the permission bits of `info`, and its owner and group where this
/// process may (a refused owner change is no error). Does nothing on Windows. 0 or an errno value.
int copyModeAndOwner(int fd, const FileInfo& info);

/// The file at `path`, following links (`followLinks`) or not. 0 or an errno value.
int fileInfo(const std::filesystem::path& path, bool followLinks, FileInfo& info);
/// The open file `fd`. 0 or an errno value.
int fileInfo(int fd, FileInfo& info);

/// Removes a file. 0 or an errno value.
int removeFile(const std::filesystem::path& path);
/// Renames `from` to `to`, replacing a file at `to` in one step. 0 or an errno value.
int replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
/// Swaps the files at `from` and `to` in one step, both names standing before and after
/// (renameat2 RENAME_EXCHANGE on Linux). EOPNOTSUPP, EINVAL or ENOSYS where the system or the file
/// system cannot. 0 or an errno value.
int exchangeFiles(const std::filesystem::path& from, const std::filesystem::path& to);
/// Makes one folder. 0, EEXIST when anything stands at the name, or another errno value.
int makeFolder(const std::filesystem::path& path);

/// Makes a new folder `prefix` followed by six characters that no other folder there has
/// (mkdtemp). 0 or an errno value.
int makeUniqueFolder(const std::filesystem::path& prefix, std::filesystem::path& made);

/// True where this system can write files without a name that take one when complete.
bool unnamedFilesUsable();
/// Opens a file without a name in `folder`, for writing. 0; EOPNOTSUPP, EISDIR or EINVAL when
/// the folder's file system (or the system) has none; or another errno value.
int openUnnamed(const std::filesystem::path& folder, int& fd);
/// Gives the unnamed file `fd` the name `target`; EEXIST when something stands there.
int linkUnnamed(int fd, const std::filesystem::path& target);

/// Writes what the system holds of the open file `fd` to disk before it returns (fdatasync or
/// fsync; FlushFileBuffers on Windows). 0 or an errno value.
int syncFile(int fd);
/// Writes the folder's entries (a new name, a rename into it) to disk before it returns. Does
/// nothing on Windows, where a folder cannot be flushed that way. 0 or an errno value.
int syncFolder(const std::filesystem::path& folder);

/// Asks the system to write every changed file to disk before it returns (sync; benchmarks
/// call it before they time reads). Windows has no such call for a user and does nothing.
void flushAllFiles();

/// The system's words for an errno value ("No space left on device").
std::string errorText(int code);

}  // namespace velmora::platform
