#pragma once

#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The archive library the archive helper calls: four functions over numbered archive handles,
// the folder maker, and the text helper TrimAtNul. Texts are the program's 8-bit texts; a
// text ends at its first NUL, as a C string would. On this platform "\" and "/" both separate
// folders in a path on disk.
namespace velmora::extract {

/// Size of the name buffer HPIGetFiles fills: 255 characters and the closing NUL.
inline constexpr std::size_t kHpiNameBuffer = 256;

/// Opens the archive at `archivePath` and returns its handle, never 0; 0 when the archive
/// cannot be opened (missing, unreadable, damaged directory, saved game, other game's archive).
std::int32_t HPIOpen(std::string_view archivePath);

/// Delivers one entry of the archive `handle`. Pass position 0 first and then each call's
/// result. A result other than 0 means an entry was delivered: its path (relative to the root,
/// "\" between folders) stands in `name` followed by a NUL, at most 255 characters of it and
/// never more than name.size() bytes in all; `kind` is 1 for a folder and 0 for a file;
/// `second` receives the unpacked size. A result of 0 means there is no further entry (also
/// for an unknown handle or a position that no earlier call returned); nothing is written then.
std::int32_t HPIGetFiles(std::int32_t handle, std::int32_t position, std::span<char> name, std::int32_t& kind,
                         std::int32_t& second);

/// Writes the unpacked entry at `entryPath` of archive `handle` to `destination`, replacing a
/// file that is there (through a temporary file renamed into place, so a failure leaves it as
/// it was). The entry is found by its exact path first, then without regard to case, with "\"
/// or "/" between folders. 1 on success; 0 for an unknown handle or entry, a folder, a damaged
/// entry or a file that cannot be written.
std::int32_t HPIExtractFile(std::int32_t handle, std::string_view entryPath, std::string_view destination);

/// HPIExtractFile saying why a file was not written: NotFound for an unknown handle or entry,
/// Usage for a folder, the archive's error for a damaged entry (Format) or an archive that
/// cannot be read, and Io with the system's error number in `code` when the destination
/// refuses the file.
Result<void> extractEntryFile(std::int32_t handle, std::string_view entryPath, std::string_view destination);

/// Releases the archive `handle`; the handle is not valid afterwards. 1 when it was open, 0 for
/// an unknown handle (which changes nothing).
std::int32_t HPIClose(std::int32_t handle);

/// Creates every folder of `path` up to its last separator that does not exist yet; what follows
/// that separator (a file name) is not created. 1 when all those folders exist afterwards, 0
/// when one could not be made (a file in the way, no permission) or the path has no separator.
std::int32_t MakeSureDirectoryPathExists(std::string_view path);

/// MakeSureDirectoryPathExists saying why a folder could not be made: Io naming that folder,
/// with the system's error number in `code` (ENOTDIR when a file stands in its place).
Result<void> makeFolderPath(std::string_view path);

/// The text before the first NUL, blanks before it kept; without a NUL, the text without its
/// trailing blanks.
std::string TrimAtNul(std::string_view text);

}  // namespace velmora::extract
