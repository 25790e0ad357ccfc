#pragma once

#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::core {

class ProfileDocument;

/// Reads and writes one value of a profile file (UnitInfo.dat, fubar.dat, the .fbi unit
/// files): "[Section]" lines, each followed by "key=value" lines.
///
/// Set Path, Section and Key, then read or assign the value. Reading follows the rules the
/// game's files were written for: a section line starts with "[" (after blanks) and its name
/// runs to the first "]", whatever follows on the line; lines without "=" are no keys; keys
/// and values lose surrounding blanks (and a pair of surrounding quotes); section and key names
/// match without regard to case; the first matching section and key win. A missing key,
/// section or file, or a file that cannot be read, reads as "".
///
/// Assigning replaces the value in place and keeps every other byte of the file; a new key goes
/// after the last key line of its section, a new section at the end of the file, with CR LF.
///
/// All instances share one parsed document per file, so a write is seen by the next read on any
/// instance. Setting Path re-reads the file when its size or modification time changed; a
/// write that reaches the disk goes through a temporary file renamed over the old one.
///
/// Several processes may write one file: each write holds the folder's lock (core::FolderLock),
/// reads the file again under it and, when another writer changed it, applies its assignments to
/// the newer content, so no value that was reported stored is lost. A unit file (.fbi) larger
/// than kLargestUnitFile, or any other file larger than 64 MiB, reads as empty and is never
/// written.
class ProfileFile {
public:
    ProfileFile();
    ~ProfileFile();
    ProfileFile(const ProfileFile&);
    ProfileFile& operator=(const ProfileFile&);

    /// Points the instance at a file; an existing file is found without regard to case of its
    /// name.
    void setPath(const std::filesystem::path& path);
    void setSection(std::string_view section) { section_ = section; }
    void setKey(std::string_view key) { key_ = key; }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] const std::string& section() const { return section_; }
    [[nodiscard]] const std::string& key() const { return key_; }

    /// The value of Key in Section of Path; "" when any of them is missing.
    [[nodiscard]] std::string value() const;

    /// True when the file at Path is too large to be read: readers skip it.
    [[nodiscard]] bool oversized() const;

    /// Stores `text` (creating file, section and key as needed); a file whose content would not
    /// change is not written again. On failure the file on disk is as it was, the error names
    /// it, and the next read sees the file's real content. A file that exists but cannot be read
    /// (or is too large to be a profile file) is never written: Io error. A Section that holds
    /// "]", a Key that holds "=" or begins with "[", an empty Key, and any of them or `text`
    /// holding a line break or NUL could not be read back: Usage error, nothing written.
    Result<void> setValue(std::string_view text);
    Result<void> setValue(const char* text) { return setValue(std::string_view(text)); }
    Result<void> setValue(std::int16_t number);
    Result<void> setValue(std::int32_t number);
    /// Stored in the general number format (2.0 as "2", 0.5 as "0.5").
    Result<void> setValue(double number);

    /// Forgets what is cached of `path`: for a file that the program replaced by other means
    /// (an import renamed over the store). Instances pointing at it re-read it on next use.
    static void forget(const std::filesystem::path& path);

private:
    ProfileDocument& document() const;

    std::filesystem::path path_;
    std::string section_;
    std::string key_;
    mutable std::shared_ptr<ProfileDocument> document_;
};

/// True when a "[...]" line can carry `section` so that it reads back as given: it holds no "]",
/// no line break and no NUL.
bool isStorableSection(std::string_view section);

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
