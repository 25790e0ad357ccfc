// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Open archives by number: the extraction opens, lists, unpacks and closes archives through
// these handles. Also the folder maker and textBeforeNul. Texts are the program's 8-bit texts; a
// text ends at its first NUL, as a C string would. On this platform "\" and "/" both separate
// folders in a path on disk.
namespace velmora::extract {

class HpiArchive;

/// Size of the name buffer nextArchiveEntry fills: 255 characters and the closing NUL.
inline constexpr std::size_t kEntryNameBuffer = 256;

/// Opens the archive at `archivePath` and returns its handle, never 0; 0 when the archive
/// cannot be opened (missing, unreadable, damaged directory, saved game, other game's archive).
std::int32_t openArchive(std::string_view archivePath);

/// Delivers one entry of the archive `handle`. Pass position 0 first and then each call's
/// result. A result other than 0 means an entry was delivered: its path (relative to the root,
/// "\" between folders) stands in `name` followed by a NUL, at most 255 characters of it and
/// never more than name.size() bytes in all; `kind` is 1 for a folder and 0 for a file;
/// `size` receives the unpacked size. A result of 0 means there is no further entry (also
/// for an unknown handle or a position that no earlier call returned); nothing is written then.
std::int32_t nextArchiveEntry(std::int32_t handle, std::int32_t position, std::span<char> name, std::int32_t& kind,
                              std::int32_t& size);

/// Writes the unpacked entry at `entryPath` of archive `handle` to `destination`, replacing a
/// file that is there (through a temporary file renamed into place, so a failure leaves it as
/// it was). The entry is found by its exact path first, then without regard to case, with "\"
/// or "/" between folders. NotFound for an unknown handle or entry, Usage for a folder, the
/// archive's error for a damaged entry (Format) or an archive that cannot be read, and Io with
/// the system's error number in `code` when the destination refuses the file.
Result<void> extractEntry(std::int32_t handle, std::string_view entryPath, std::string_view destination);

/// The open archive `handle` itself, shared: it stays readable for as long as the caller holds
/// it, also after closeArchive (the unpacking threads of a run hold it so). Empty for an unknown
/// handle.
std::shared_ptr<const HpiArchive> sharedArchive(std::int32_t handle);

/// Releases the archive `handle`; the handle is not valid afterwards. 1 when it was open, 0 for
/// an unknown handle (which changes nothing).
std::int32_t closeArchive(std::int32_t handle);

/// Creates every folder of `path` up to its last separator that does not exist yet; what follows
/// that separator (a file name) is not created. Nothing to do for a path without a separator.
/// Io naming the folder that could not be made (a file in the way, no permission), with the
/// system's error number in `code` (ENOTDIR when a file stands in its place).
Result<void> makeParentFolders(std::string_view path);

/// The text before the first NUL, blanks before it kept; without a NUL, the text without its
/// trailing blanks.
std::string textBeforeNul(std::string_view text);

}  // namespace velmora::extract
