// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/FileList.h"
#include "platform/FolderListing.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The unit index: what the catalogue, the unit profiles and the AI text use of every file of
// the units folder, read once. A unit cache of tens of thousands of unit files is read at most
// once per start; every later command works from memory.
namespace velmora::core {

struct UnitIndexRow;

/// One file of the units folder as the index holds it: the texts of its "UnitInfo" keys as
/// ProfileFile reads them ("" for a missing key). The views stay valid until the index changes
/// (refresh, a change the program made to a unit file).
struct IndexedUnit {
    std::string_view fileName;
    std::string_view unitKey;      ///< "UnitName", ";" included
    std::string_view side;         ///< "side", ";" included
    std::string_view category;     ///< "tedclass", ";" included
    std::string_view name;         ///< "name": the unit's title is its bare value
    std::string_view description;  ///< "description"
    std::string_view categoryWords;  ///< "Category": the words AI texts name
    bool oversized = false;        ///< too large to be read (largestProfileFile): no keys
};

/// One file of an index in the form the index file keeps it: the texts, the file's stamp and
/// how it read.
struct UnitIndexEntry {
    std::string fileName;
    std::string unitKey;
    std::string side;
    std::string category;
    std::string name;
    std::string description;
    std::string categoryWords;
    platform::FileStamp stamp;
    bool oversized = false;
    bool unreadable = false;  ///< could not be read (or vanished): read again at every refresh
    bool operator==(const UnitIndexEntry&) const = default;
};

/// The index file's bytes for `entries`, which are in listing order (FileList) with distinct
/// names.
std::string unitIndexFileBytes(const std::vector<UnitIndexEntry>& entries);

/// The entries of an index file. Format error for anything this program did not write whole:
/// another file's bytes, a file cut short or changed (its checksum), sizes or counts that do not
/// fit the file, names out of listing order or twice, unknown flags. Such a file is never
/// trusted; the index is then made afresh from the unit files.
Result<std::vector<UnitIndexEntry>> readUnitIndexFile(std::string_view bytes);

/// `bytes` with their last eight bytes replaced by the checksum of the rest, as the index file
/// is written; shorter bytes unchanged. For fuzzing: changed bytes then get past the checksum
/// to the checks behind it.
std::string withUnitIndexChecksum(std::string_view bytes);

/// The files of one units folder, in listing order (as FileList lists them: regular files,
/// no hidden ones, by name without regard to case), each with its unit fields.
///
/// The index of the program's own units folder (of) is shared by everything in the process,
/// kept on disk beside the unit cache (UnitIndex.dat, written atomically) and checked at each
/// refresh against a listing of the folder: a file is read again when it is new or its stamp
/// (size, modification time, change time, identity: platform::FileStamp) differs from the index
/// (a change by hand), and a damaged or foreign index file (one of an older format too) counts
/// as no index. Between refreshes it follows every change the program
/// makes to unit files itself: every ProfileFile write (category overrides, undo) and every file
/// an extraction writes or deletes reach it through noteUnitFileChanged. A file the program
/// creates that the last listing did not hold waits for the next refresh, as a listing would.
class UnitIndex {
public:
    /// The index of `app`'s units folder, shared in this process: made on its first use from
    /// the index file and a listing of the folder (refresh), afterwards as it stands.
    static UnitIndex& of(const AppFolder& app);
    /// The same, refreshed unless it was made just now: what a command over the whole unit
    /// cache starts from.
    static UnitIndex& refreshed(const AppFolder& app);
    /// The same, rebuilt: every unit file read again, whatever the index or its file held
    /// (rebuild; a folder that cannot take the index file leaves it as it was).
    static UnitIndex& rebuilt(const AppFolder& app);
    /// Drops the shared index of `app` from memory: its next use reads the index file again, as
    /// a new start does.
    static void forget(const AppFolder& app);

    /// An index of exactly the files of `listing`, read now and kept nowhere.
    static UnitIndex ofListing(const FileList& listing);

    UnitIndex(const UnitIndex&) = delete;
    UnitIndex& operator=(const UnitIndex&) = delete;
    UnitIndex(UnitIndex&&) noexcept;
    UnitIndex& operator=(UnitIndex&&) noexcept;
    ~UnitIndex();

    /// Lists the folder again: new files and files whose stamp differs are read, files that are
    /// gone are dropped, and the index file is written when what it holds is no longer what the
    /// index holds (a folder that cannot take it only leaves it as it was).
    void refresh();
    /// Reads every file of the folder again, trusting nothing the index held, and writes the
    /// index file: for a change that the stamps do not show (a file system that keeps neither
    /// change times nor identities, a file put back with all of them). The error of writing the
    /// index file, if any; the index in memory is rebuilt all the same.
    Result<void> rebuild();
    /// Writes the index file when it differs from the index (nothing for an index of a listing).
    Result<void> save();

    /// The listed folder, without a trailing separator.
    [[nodiscard]] const std::filesystem::path& path() const { return folder_; }
    [[nodiscard]] std::size_t count() const;
    [[nodiscard]] std::string_view name(std::size_t i) const;
    /// The listed folder, a separator and the i-th name.
    [[nodiscard]] std::filesystem::path filePath(std::size_t i) const;
    [[nodiscard]] IndexedUnit unit(std::size_t i) const;
    /// The position of the file named `fileName` exactly; nullopt when the index has none.
    [[nodiscard]] std::optional<std::size_t> find(std::string_view fileName) const;

    /// The index as its file keeps it.
    [[nodiscard]] std::vector<UnitIndexEntry> entries() const;
    /// Roughly the memory the index takes, in bytes.
    [[nodiscard]] std::size_t memoryBytes() const;
    /// How many unit files the index has read since it was made (for tests and measurements).
    [[nodiscard]] std::size_t filesRead() const { return filesRead_; }

    /// Marks the file named `fileName` (and any other spelling of it) to be read again before
    /// the index is next used.
    void noteChanged(std::string_view fileName);

private:
    UnitIndex(std::filesystem::path folder, std::filesystem::path indexFile);
    // The shared index of `app`; one made now reads the index file when `loadFile` (else it is
    // empty until a refresh or a rebuild).
    static UnitIndex& shared(const AppFolder& app, bool& made, bool loadFile = true);
    // Reads the index file, then takes the listing.
    void load();

    // Takes a listing of the folder; `known` rows (with their texts in `knownText`) whose file
    // is listed with the same stamp are kept, every other listed file is read.
    void merge(std::vector<UnitIndexRow> known, std::string knownText);
    // Reads the rows that noteChanged marked.
    void settle() const;

    std::filesystem::path folder_;
    std::filesystem::path indexFile_;  // empty: kept nowhere
    // Every row's texts back to back; a row says where its own begin and how long each is.
    mutable std::string text_;
    mutable std::vector<UnitIndexRow> rows_;
    mutable std::size_t marked_ = 0;   // rows that noteChanged marked
    mutable std::size_t garbage_ = 0;  // bytes of text_ that no row uses any more
    mutable std::size_t filesRead_ = 0;
    mutable bool saved_ = false;  // the index file holds what the index holds
};

/// Tells the indexes of this process that the program wrote, replaced or removed `file`: an
/// index of its folder reads it again before its next use. Cheap for a file of any other
/// folder.
void noteUnitFileChanged(const std::filesystem::path& file);

}  // namespace velmora::core
