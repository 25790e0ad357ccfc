// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "extract/HpiArchive.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora::extract {

/// How many threads unpack at once by default: one per processor, at most four.
unsigned defaultUnpackWorkers();

/// What became of one entry handed to ArchiveUnpack.
struct UnpackedEntry {
    enum class Outcome {
        Written,        ///< the file is in place, whole
        FolderMade,     ///< a folder entry: the folder is there
        UnsafePath,     ///< the path would leave the folder; nothing written
        PathClash,      ///< a file stands where the entry needs a folder, or a folder where it
                        ///< needs its file (`error.file` names it); nothing written
        FolderRefused,  ///< a folder on the way (or the folder entry itself) cannot be made
        KeptFile,       ///< the file or folder would take the place of one the program keeps
        Failed,         ///< the entry is damaged or the file cannot be written (see `error`)
        Stopped,        ///< the unpacking was stopped before the file was complete; nothing written
    };
    std::size_t ticket = 0;  ///< the position among the entries added, from 0
    std::size_t index = 0;   ///< the archive entry
    Outcome outcome = Outcome::Written;
    std::filesystem::path target;  ///< where the file or folder goes (empty when refused early)
    Error error;                   ///< why, for every outcome but Written and FolderMade
};

/// Unpacks entries of one archive below one folder with a few threads at once, with the result
/// on disk that unpacking them one after the other gives:
///
/// - Paths are found without regard to case as core::resolveNoCase finds them (exact spelling
///   first), from folder listings read once per unpack and kept up to date with what the unpack
///   itself creates; folders are created on this thread, in order.
/// - Entries that reach the same file (another spelling of one path) are written in the order
///   they were added, so the later one wins: before a path that touches a file still being
///   written is resolved, the unpack waits for the files in flight.
/// - Each file is written unnamed and linked into place when complete (a replaced one through a
///   temporary file and a rename), so a file that is not complete never carries its name, also
///   when the unpack is stopped or the program ends. The temporary files that an unpack or
///   extraction killed midway left in a folder (of processes that no longer run) are removed
///   when the folder is first looked at.
/// - An entry whose path runs through a file, or whose file would take the place of a folder, is
///   refused as PathClash: it is the archive's (or the folder's) oddity, not the system's.
///
/// The archive is only read, by every thread at once, each with buffers of its own; memory
/// stays at a few chunks per thread, whatever the archive's size. Outcomes come back in the
/// order the entries were added. Not thread-safe itself: one thread adds and takes.
class ArchiveUnpack {
public:
    struct Options {
        unsigned workers = defaultUnpackWorkers();
        /// When given, a file or folder entry that would take the place of one this application
        /// folder keeps, or lie in one (core::keptFileAt), is refused, and no folder is made for
        /// it.
        const core::AppFolder* keptFilesOf = nullptr;
        /// When given and set, the unpack stops as stop() does (looked at before each entry and
        /// by the threads before each piece of a file).
        const std::atomic<bool>* cancel = nullptr;
    };

    /// Unpacks below `folder`, which must exist. `archive` stays alive for as long as the
    /// unpack runs, even when its other owners let it go.
    ArchiveUnpack(std::shared_ptr<const HpiArchive> archive, std::filesystem::path folder, Options options);
    /// Stops, drops every file not complete and waits for the threads.
    ~ArchiveUnpack();
    ArchiveUnpack(const ArchiveUnpack&) = delete;
    ArchiveUnpack& operator=(const ArchiveUnpack&) = delete;

    /// Adds entry `index` of the archive at `relative` below the folder ("\" or "/" between
    /// folders): a folder entry makes its folder here, a file is handed to a thread. Waits while
    /// many files are in flight or the path touches one. Returns the entry's ticket. After
    /// stop(), the entry's outcome is Stopped.
    std::size_t add(std::size_t index, std::string_view relative);

    /// The next outcome in the order of add, once it is known (nothing waits).
    std::optional<UnpackedEntry> take();

    /// The next outcome in the order of add, waiting for it; nullopt once every added entry's
    /// outcome was taken.
    std::optional<UnpackedEntry> wait();

    /// No further file is started; files being written are dropped at their next piece.
    void stop();
    [[nodiscard]] bool stopped() const { return stop_.load(std::memory_order_relaxed); }

private:
    struct Job {
        std::size_t ticket;
        std::size_t index;
        std::filesystem::path target;
        bool replacing;
    };
    struct Done {
        std::size_t ticket;
        Result<void> result;
    };
    // What the unpack knows of a name in a folder.
    enum class NameKind : unsigned char { Folder, File, Other, Pending };
    struct Listing {
        std::unordered_map<std::string, NameKind> names;        // exact names
        std::unordered_map<std::string, std::string> byFolded;  // small letters -> first name in name order
    };
    struct Resolved {
        std::filesystem::path target;
        std::string folder;  // the resolved folder the file goes into
        std::string name;    // its name there
        std::optional<NameKind> existing;
        bool touchesPending = false;
        std::vector<std::string> chain;  // the resolved path of each component
        std::vector<std::string> names;  // each component's name in its folder
    };
    struct Slot {
        UnpackedEntry entry;
        bool known = false;
    };
    struct Pending {
        std::string folder;
        std::string name;
        std::optional<NameKind> before;  // what stood at the name before the file
    };

    void work();
    void submit(Job job);
    void settle(const Done& done);
    void collect(std::size_t atLeast);
    void settleAll();
    Listing& listingOf(const std::string& folder);
    static void addName(Listing& listing, const std::string& name, NameKind kind);
    void removeName(Listing& listing, const std::string& name);
    Resolved resolve(std::string_view relative);
    Result<void> makeFolders(const Resolved& where, std::size_t count);
    std::optional<Error> keptFileRefusal(const Resolved& where);
    Slot& slot(std::size_t ticket);
    void cancelIfAsked();

    std::shared_ptr<const HpiArchive> archive_;
    std::filesystem::path folder_;
    Options options_;

    // Main thread only.
    std::unordered_map<std::string, Listing> listings_;
    std::unordered_set<std::string> knownFolders_;
    std::unordered_map<std::size_t, Pending> pending_;  // by ticket: the files in flight
    std::deque<Slot> slots_;                            // outcomes not yet taken, from firstSlot_
    std::size_t firstSlot_ = 0;
    std::size_t nextTicket_ = 0;
    std::size_t inFlight_ = 0;
    // What the kept-file question knows of each folder files go into: the names the system
    // reaches, and whether the application folder, units or unitpics lie on the way by identity.
    struct SeenFolder {
        std::vector<std::string> names;
        bool reachesAppFolder = false;
    };
    std::unordered_map<std::string, SeenFolder> canonicalFolders_;
    struct KeptPaths;
    std::unique_ptr<KeptPaths> kept_;

    // Shared with the threads.
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable jobDone_;
    std::deque<Job> jobs_;
    std::deque<Done> done_;
    std::size_t wanted_ = 0;  // the main thread waits until this many files are done
    bool closing_ = false;
    std::atomic<bool> stop_{false};
    std::vector<std::jthread> threads_;
};

}  // namespace velmora::extract
