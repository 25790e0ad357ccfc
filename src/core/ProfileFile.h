// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::core {

class ProfileDocument;

/// One profile file (UnitInfo.dat, fubar.dat, the .fbi unit files): "[Section]" lines, each
/// followed by "key=value" lines. An instance is bound to its file when made and reads or
/// stores any value of it by section and key.
///
/// Reading follows the rules the game's files were written for: a section line starts with "["
/// (after blanks) and its name runs to the first "]", whatever follows on the line; lines
/// without "=" are no keys; keys and values lose surrounding blanks (and a pair of surrounding
/// quotes); section and key names match without regard to case; the first matching section and
/// key win. A missing key, section or file, or a file that cannot be read, reads as "".
///
/// Storing replaces the value in place and keeps every other byte of the file; a new key goes
/// after the last key line of its section, a new section at the end of the file, with CR LF.
///
/// All instances share one parsed document per file, so a write is seen by the next read on any
/// instance. Making an instance re-reads the file when its size or modification time changed; a
/// write that reaches the disk goes through a temporary file renamed over the old one.
///
/// Several processes may write one file: each write holds the folder's lock (core::FolderLock),
/// reads the file again under it and, when another writer changed it, applies its assignments to
/// the newer content, so no value that was reported stored is lost. A unit file (.fbi) larger
/// than kLargestUnitFile, or any other file larger than 64 MiB, reads as empty and is never
/// written.
class ProfileFile {
public:
    /// Binds the instance to the file at `path`; an existing file is found without regard to
    /// case of its name.
    explicit ProfileFile(const std::filesystem::path& path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&);
    ProfileFile& operator=(const ProfileFile&);

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    /// The value of `key` in `section`; "" when the file, the section or the key is missing.
    [[nodiscard]] std::string value(std::string_view section, std::string_view key) const;

    /// True when the file is too large to be read: readers skip it.
    [[nodiscard]] bool oversized() const;

    /// Stores `text` as the value of `key` in `section` (creating file, section and key as
    /// needed); a file whose content would not change is not written again. On failure the file
    /// on disk is as it was, the error names it, and the next read sees the file's real content.
    /// A file that exists but cannot be read (or is too large to be a profile file) is never
    /// written: Io error. A section that holds "]", a key that holds "=" or begins with "[", an
    /// empty key, and any of them or `text` holding a line break or NUL could not be read back:
    /// Usage error, nothing written.
    Result<void> set(std::string_view section, std::string_view key, std::string_view text);
    Result<void> set(std::string_view section, std::string_view key, const char* text) {
        return set(section, key, std::string_view(text));
    }
    Result<void> set(std::string_view section, std::string_view key, std::int16_t number);
    Result<void> set(std::string_view section, std::string_view key, std::int32_t number);
    /// Stored in the general number format (2.0 as "2", 0.5 as "0.5").
    Result<void> set(std::string_view section, std::string_view key, double number);

    /// Removes the line of `key` in `section` (the first of each, as a reader finds them); with
    /// `emptySectionToo`, the section's "[...]" line goes too when no other line is left in it.
    /// Nothing happens when there is no such key. Errors as for set().
    Result<void> remove(std::string_view section, std::string_view key, bool emptySectionToo = false);

    /// Forgets what is cached of `path`: for a file that the program replaced by other means
    /// (an import renamed over the store). Instances bound to it re-read it on next use.
    static void forget(const std::filesystem::path& path);
    /// Deletes the file at `path` under its folder's lock and forgets it (forget). Io error when
    /// it cannot be deleted; nothing to do when it is missing.
    static Result<void> deleteFile(const std::filesystem::path& path);

private:
    ProfileDocument& document() const;
    static Result<void> saveUnlessBatched(ProfileDocument& target);

    std::filesystem::path path_;
    mutable std::shared_ptr<ProfileDocument> document_;
};

/// True when a "[...]" line can carry `section` so that it reads back as given: it holds no "]",
/// no line break and no NUL.
bool isStorableSection(std::string_view section);

/// One value as a ProfileFile::set changed it, with what it takes to change it back.
struct ProfileChange {
    std::filesystem::path file;
    std::string section;
    std::string key;
    std::optional<std::string> before;  ///< the stored text, quotes included; nullopt: no such key
    std::string after;
    bool sectionExisted = false;
    bool fileExisted = false;
};

/// Records every value that ProfileFile::set changes while it lives (a set that stores the text
/// already stored changes nothing). Logs nest: the innermost one records.
class ProfileChangeLog {
public:
    ProfileChangeLog();
    ~ProfileChangeLog();
    ProfileChangeLog(const ProfileChangeLog&) = delete;
    ProfileChangeLog& operator=(const ProfileChangeLog&) = delete;

    /// The changes recorded so far, first first; the log starts empty again.
    std::vector<ProfileChange> take();

private:
    std::vector<ProfileChange> changes_;
    std::vector<ProfileChange>* outer_ = nullptr;
};

/// Puts back what `changes` replaced, last change first: each value as it was stored before,
/// keys and sections that did not exist removed, files that did not exist deleted. Each file
/// is written once. The first failure is returned; the rest is still put back.
Result<void> revertChanges(std::span<const ProfileChange> changes);
/// Makes `changes` again, first first (each file written once).
Result<void> replayChanges(std::span<const ProfileChange> changes);

/// Holds back the disk writes of every ProfileFile assignment made while it lives, and writes
/// each changed file once at commit() (or at its end): bulk commands stay linear in the number
/// of units. Scopes nest; only the outermost one writes.
class ProfileBatch {
public:
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    /// Writes every changed file now (outermost scope only); the first failure is returned,
    /// the other files are still written. A second call does nothing.
    Result<void> commit();

private:
    bool committed_ = false;
};

}  // namespace velmora::core
