// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "platform/FolderLock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::core {

/// The whole file as bytes. NotFound when it is missing, Io when it cannot be read or is
/// larger than `limit` bytes.
Result<std::string> readWholeFile(const std::filesystem::path& path,
                                  std::uintmax_t limit = std::uintmax_t{1} << 30);

/// Writes `bytes` to a temporary file in the same folder, flushes it to disk, then renames it
/// over `path` and flushes the folder: a failure leaves the old file as it was and removes the
/// temporary file, and a power cut after the return leaves the new file. An Io error carries
/// the system's error number in `code` and its words in the message.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// How writeFileKeepingItsKind treats the file that stands at the name.
struct KeepingWrite {
    /// Write a file whose permission bits refuse the user writing all the same (the user said so).
    bool overwriteReadOnly = false;
    /// When set, the bytes the file holds now, as the caller read them: the write is refused
    /// when the file holds others, and a write by another program that lands while this one
    /// replaces the file is never dropped without a word (see writeFileKeepingItsKind).
    const std::string* expected = nullptr;
    /// Where the file as another program left it is kept when its write landed during the
    /// replace (with `expected`).
    std::filesystem::path otherWrite;
};

/// The words of the error for a file whose permission bits refuse the user writing.
inline constexpr std::string_view kReadOnlyFile = "the file is read-only, so it is left as it is";

/// True when `path` (through links) is a file whose permission bits refuse this user writing it.
bool isReadOnlyFile(const std::filesystem::path& path);

/// Writes `bytes` as the file at `path` as an editor saves a file it opened: through links to
/// the file they name (a link stays a link), with the old file's permission bits and owner and
/// group (where the process may change them), atomically (writeFileAtomically beside the file
/// the links lead to). A file whose bits refuse the user writing is refused (Io, kReadOnlyFile,
/// code EACCES) unless `how.overwriteReadOnly`. A file with other hard links is replaced, which
/// parts it from them. With `how.expected`: Io "the file changed since it was read" and nothing
/// written when the file does not hold those bytes; and when another program writes to the file
/// (in place, or by putting a new file at its name) between that check and the replace, its
/// file is kept at `how.otherWrite` and the result is an Io error that says so (the new bytes
/// are written all the same).
Result<void> writeFileKeepingItsKind(const std::filesystem::path& path, std::string_view bytes,
                                     const KeepingWrite& how = {});

/// Copies `from` over `to` the same way (temporary file, then rename). A source that cannot be
/// read names `from`, a destination that cannot be written names `to`; both say the system's
/// reason ("No space left on device").
Result<void> copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

/// A name for a temporary file beside `path` that no one can guess: ".velmora-", the process id
/// in eight hexadecimal digits (the sweep of removeStaleTemporaries reads it), "-" and 64 random
/// bits from the system in sixteen, so its length does not depend on the final name (a final
/// name of 250 characters still has a temporary name that fits). The file is always made new
/// and exclusive at it (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW), never through a link; a clash
/// takes another name.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

/// For tests: `watch` is called with every temporary name temporarySibling gives, before
/// anything is made at it, so a test can plant a link or a file there. An empty function ends
/// the watch.
void watchTemporaryNames(std::function<void(const std::filesystem::path&)> watch);

/// A new file that takes its final name only once it is complete, so a half-written file never
/// carries that name. Where nothing stands at the name yet, the bytes go to an unnamed file in
/// the target's folder (O_TMPFILE, Linux only) which commit() links into place; where a file is replaced,
/// or the system has no unnamed files, they go to a temporary file (temporarySibling) which
/// commit() renames over the target. A writer that is not committed leaves nothing behind.
/// The file is not flushed to disk: it serves files that can be written again (unpacked
/// archives, extracted units), where a flush each would cost more than it saves.
/// Errors are Io, name the target and carry the system's error number in `code`.
class StagedFile {
public:
    /// Starts the file that will be `target`; `replacing` says that a file (or anything else)
    /// probably stands there already. Either way the result is the same; the hint only spares
    /// a failed link.
    static Result<StagedFile> begin(const std::filesystem::path& target, bool replacing = false);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    ~StagedFile();

    /// Appends `size` bytes.
    Result<void> write(const void* bytes, std::size_t size);

    /// Closes the file (where a full disk may show at last) and gives it its final name,
    /// replacing what stood there.
    Result<void> commit();

    /// True when the bytes go to an unnamed file (for tests and measurements).
    [[nodiscard]] bool unnamed() const { return unnamed_; }

private:
    StagedFile() = default;
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty for an unnamed file
    int fd_ = -1;
    bool unnamed_ = false;
};

/// Holds an advisory lock on a folder for as long as it lives (platform/FolderLock.h): every
/// read-modify-write of a file in the folder by this program, in any process, takes it.
using FolderLock = platform::FolderLock;

/// Removes the temporary files in `folder` (not below it) that processes left behind which no
/// longer run: a process killed between writing a temporary file and renaming it into place.
/// Temporaries of running processes stay. Returns how many files were removed; a folder that
/// cannot be listed removes nothing.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder);

/// True when `name` (a file name, no folder) is a temporary file of this program whose process
/// no longer runs, as removeStaleTemporaries removes them.
bool isStaleTemporary(std::string_view name);

}  // namespace velmora::core
