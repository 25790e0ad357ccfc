// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ArchiveUnpack.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "extract/EntryPath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "platform/File.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

namespace velmora::extract {
namespace fs = std::filesystem;

namespace {

// Files in flight per thread, and outcomes waiting to be taken per thread: enough to keep every
// thread busy, few enough that the memory does not grow with the archive.
constexpr std::size_t kJobsPerWorker = 8;
constexpr std::size_t kSlotsPerWorker = 64;

std::string withoutTrailingSeparators(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? folder + name : folder + platform::kSeparator + name;
}

bool startsWith(const std::vector<std::string>& path, const std::vector<std::string>& head) {
    return path.size() >= head.size() && std::equal(head.begin(), head.end(), path.begin());
}

}  // namespace

unsigned defaultUnpackWorkers() {
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1U, 4U);
}

// What the kept-file question needs to know once per unpack. A file is asked the full question
// (core::keptFileAt) only when it might be a kept file: it lies in the application folder (by
// its names, or by the identity of a folder on its way: a second mount), a kept name is a link,
// or it exists and shares its identity with a kept file or has a second name. Every other file
// is plainly none, known with a look at its folder once.
struct ArchiveUnpack::KeptPaths {
    std::vector<std::string> root;
    bool anyLink = false;
    std::set<std::pair<std::uint64_t, std::uint64_t>> identities;
};

ArchiveUnpack::ArchiveUnpack(std::shared_ptr<const HpiArchive> archive, fs::path folder, Options options)
    : archive_(std::move(archive)),
      folder_(platform::textPath(withoutTrailingSeparators(platform::pathText(folder)))),
      options_(options) {
    knownFolders_.insert(platform::pathText(folder_));
    if (options_.keptFilesOf != nullptr) {
        kept_ = std::make_unique<KeptPaths>();
        kept_->root = core::reachedNames(options_.keptFilesOf->root());
        for (const std::string_view name :
             {core::kProfileStore, core::kProfileStaging, core::kOverridesFile, core::kPaletteFile,
              core::kUnitSourcesFile, core::kUnitsFolder, core::kUnitPicturesFolder}) {
            const fs::path path = options_.keptFilesOf->path(name);
            std::error_code ec;
            if (fs::is_symlink(path, ec)) kept_->anyLink = true;
            const std::string text = withoutTrailingSeparators(platform::pathText(path));
            platform::FileInfo info;
            if (platform::fileInfo(platform::textPath(text), true, info) == 0) {
                kept_->identities.emplace(info.device, info.index);
            }
        }
    }
    const unsigned workers = std::max(1U, options_.workers);
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ArchiveUnpack::~ArchiveUnpack() {
    stop();
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    jobReady_.notify_all();
    threads_.clear();  // joins; a file still being written is dropped, never named
}

void ArchiveUnpack::work() {
    HpiArchive::Buffers buffers;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Result<void> result;
        if (stopped()) {
            result = fail(Error{ErrorKind::Io, "the unpacking was stopped", job.target.string(), {}, -1, -1,
                                ECANCELED});
        } else {
            result = archive_->extract(job.index, job.target, buffers, job.replacing, &stop_);
        }
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            done_.push_back(Done{job.ticket, std::move(result)});
            wake = wanted_ != 0 && done_.size() >= wanted_;
        }
        if (wake) jobDone_.notify_one();
    }
}

void ArchiveUnpack::stop() { stop_.store(true, std::memory_order_relaxed); }

void ArchiveUnpack::cancelIfAsked() {
    if (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed)) stop();
}

ArchiveUnpack::Slot& ArchiveUnpack::slot(std::size_t ticket) { return slots_[ticket - firstSlot_]; }

void ArchiveUnpack::submit(Job job) {
    ++inFlight_;
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    jobReady_.notify_one();
}

void ArchiveUnpack::settle(const Done& done) {
    --inFlight_;
    UnpackedEntry& entry = slot(done.ticket).entry;
    slot(done.ticket).known = true;
    const bool written = done.result.has_value();
    if (!written) {
        entry.error = done.result.error();
        entry.outcome = entry.error.code == ECANCELED && stopped() ? UnpackedEntry::Outcome::Stopped
                                                                  : UnpackedEntry::Outcome::Failed;
    }
    const auto it = pending_.find(done.ticket);
    if (it == pending_.end()) return;
    Listing& listing = listingOf(it->second.folder);
    if (written) {
        listing.names[it->second.name] = NameKind::File;
    } else if (it->second.before) {
        listing.names[it->second.name] = *it->second.before;
    } else {
        removeName(listing, it->second.name);
    }
    pending_.erase(it);
}

void ArchiveUnpack::collect(std::size_t atLeast) {
    std::deque<Done> done;
    {
        std::unique_lock lock(mutex_);
        atLeast = std::min(atLeast, inFlight_);
        if (done_.size() < atLeast) {
            // The threads wake this one only once that many files are done, not for each.
            wanted_ = atLeast;
            jobDone_.wait(lock, [&] { return done_.size() >= atLeast; });
            wanted_ = 0;
        }
        done.swap(done_);
    }
    for (const Done& each : done) settle(each);
}

void ArchiveUnpack::settleAll() {
    while (inFlight_ > 0) collect(inFlight_);
}

ArchiveUnpack::Listing& ArchiveUnpack::listingOf(const std::string& folder) {
    const auto found = listings_.find(folder);
    if (found != listings_.end()) return found->second;
    Listing& listing = listings_[folder];
    // A folder that cannot be listed has no names, as core::resolveNoCase sees it.
    using Kind = platform::ListedName::Kind;
    for (const platform::ListedName& item : platform::listFolder(platform::textPath(folder))) {
        // What a killed unpack or extraction left half-written goes; a running one's stays.
        if (item.kind == Kind::File && core::isStaleTemporary(item.name) &&
            platform::removeFile(platform::textPath(joined(folder, item.name))) == 0) {
            continue;
        }
        const NameKind kind = item.kind == Kind::Folder ? NameKind::Folder
                              : item.kind == Kind::File ? NameKind::File
                                                        : NameKind::Other;
        addName(listing, item.name, kind);
    }
    return listing;
}

void ArchiveUnpack::addName(Listing& listing, const std::string& name, NameKind kind) {
    listing.names[name] = kind;
    auto [it, inserted] = listing.byFolded.try_emplace(core::fold(name), name);
    if (!inserted && name < it->second) it->second = name;
}

void ArchiveUnpack::removeName(Listing& listing, const std::string& name) {
    listing.names.erase(name);
    const std::string folded = core::fold(name);
    const auto it = listing.byFolded.find(folded);
    if (it == listing.byFolded.end() || it->second != name) return;
    // The next name in name order with the same small letters takes its place, if any.
    listing.byFolded.erase(it);
    for (const auto& [other, kind] : listing.names) {
        if (core::fold(other) != folded) continue;
        auto [slotIt, inserted] = listing.byFolded.try_emplace(folded, other);
        if (!inserted && other < slotIt->second) slotIt->second = other;
    }
}

ArchiveUnpack::Resolved ArchiveUnpack::resolve(std::string_view relative) {
    // As core::resolveNoCase: an exact spelling first, then the first name in name order equal
    // without regard to case; from the first component that does not exist on, the given
    // spelling.
    Resolved where;
    std::string current = platform::pathText(folder_);
    bool searching = true;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        std::string name = platform::systemText(relative.substr(start, end - start));
        start = end + 1;
        if (name.empty()) continue;
        std::optional<NameKind> kind;
        if (searching) {
            Listing& listing = listingOf(current);
            if (const auto exact = listing.names.find(name); exact != listing.names.end()) {
                kind = exact->second;
            } else if (const auto folded = listing.byFolded.find(core::fold(name)); folded != listing.byFolded.end()) {
                name = folded->second;
                kind = listing.names.at(name);
            } else {
                searching = false;
            }
        }
        if (kind == NameKind::Pending) where.touchesPending = true;
        where.folder = current;
        where.existing = kind;
        current = joined(current, name);
        where.chain.push_back(current);
        where.names.push_back(name);
        where.name = std::move(name);
    }
    where.target = platform::textPath(current);
    return where;
}

Result<void> ArchiveUnpack::makeFolders(const Resolved& where, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::string& path = where.chain[k];
        if (knownFolders_.contains(path)) continue;
        const std::string parentPath = k == 0 ? platform::pathText(folder_) : where.chain[k - 1];
        Listing* parent = nullptr;
        if (const auto it = listings_.find(parentPath); it != listings_.end()) parent = &it->second;
        if (parent != nullptr) {
            const auto named = parent->names.find(where.names[k]);
            if (named != parent->names.end() && named->second == NameKind::Folder) {
                knownFolders_.insert(path);
                continue;
            }
        }
        int code = platform::makeFolder(platform::textPath(path));
        if (code == 0) {
            core::noteCreated(platform::textPath(path));
            listings_.try_emplace(path);  // new and empty: everything in it comes from this unpack
            if (parent != nullptr) addName(*parent, where.names[k], NameKind::Folder);
            knownFolders_.insert(path);
            continue;
        }
        if (code == EEXIST) {
            platform::FileInfo info;
            const bool known = platform::fileInfo(platform::textPath(path), true, info) == 0;
            if (known && info.type == platform::FileType::Folder) {
                knownFolders_.insert(path);
                continue;
            }
            // "File exists" would puzzle: what stands there is a file where a folder must be.
            code = ENOTDIR;
        }
        std::string why = code == ENOTDIR
                              ? std::string("a file stands where the archive has a folder")
                              : "the folder cannot be created: " + std::generic_category().message(code);
        return fail(Error{ErrorKind::Io, std::move(why), path, {}, -1, -1, code});
    }
    return {};
}

std::optional<Error> ArchiveUnpack::keptFileRefusal(const Resolved& where) {
    if (!kept_) return std::nullopt;
    auto [cached, fresh] = canonicalFolders_.try_emplace(where.folder);
    if (fresh) {
        const fs::path folder = platform::textPath(where.folder);
        cached->second =
            SeenFolder{core::reachedNames(folder), core::reachesAppFolder(*options_.keptFilesOf, folder)};
    }
    const SeenFolder& folder = cached->second;
    bool mightBeKept = kept_->anyLink || folder.reachesAppFolder || startsWith(folder.names, kept_->root);
    if (!mightBeKept && where.existing) {
        // One look at the existing file: a kept file under another name shares its identity.
        platform::FileInfo info;
        mightBeKept = *where.existing != NameKind::File ||
                      platform::fileInfo(where.target, false, info) != 0 || info.links > 1 ||
                      kept_->identities.contains({info.device, info.index});
    }
    if (!mightBeKept) return std::nullopt;
    if (auto refused = core::refuseKeptFile(*options_.keptFilesOf, where.target, "the entry"); !refused) {
        return refused.error();
    }
    return std::nullopt;
}

std::size_t ArchiveUnpack::add(std::size_t index, std::string_view relative) {
    using Outcome = UnpackedEntry::Outcome;
    cancelIfAsked();
    const std::size_t workers = threads_.size();
    // Room first: a few files per thread in flight, a bounded number of outcomes waiting.
    if (inFlight_ >= kJobsPerWorker * workers) collect(inFlight_ / 2);
    // Outcomes are taken in order: a long file at the front holds the ones behind it back.
    while (slots_.size() >= kSlotsPerWorker * workers && !slots_.front().known) collect(1);
    const std::size_t ticket = nextTicket_++;
    slots_.push_back(Slot{UnpackedEntry{ticket, index, Outcome::Written, {}, {}}, false});
    const auto decided = [&](Outcome outcome, Error error = {}) {
        Slot& entry = slot(ticket);
        entry.entry.outcome = outcome;
        entry.entry.error = std::move(error);
        entry.known = true;
        return ticket;
    };
    if (stopped()) {
        return decided(Outcome::Stopped, Error{ErrorKind::Io, "the unpacking was stopped", {}, {}, -1, -1, ECANCELED});
    }
    if (index >= archive_->entries().size()) {
        return decided(Outcome::Failed, Error{ErrorKind::NotFound, "the archive has no such entry", archive_->name(),
                                              {}, -1, -1, 0});
    }
    const HpiEntry& entry = archive_->entries()[index];
    if (!isSafeEntryPath(relative)) {
        return decided(Outcome::UnsafePath, Error{ErrorKind::Unsafe, "refused: the path leaves the folder",
                                                  archive_->name(), entry.path, -1, -1, 0});
    }
    Resolved where = resolve(relative);
    if (where.touchesPending) {
        // Another spelling of a file still being written, or a folder in its place: the files in
        // flight land first, so that this entry sees the disk as one after the other would.
        settleAll();
        where = resolve(relative);
    }
    slot(ticket).entry.target = where.target;
    // A folder is made only where a kept one may not be touched, and a file only where a folder
    // is not.
    if (auto refused = keptFileRefusal(where)) return decided(Outcome::KeptFile, std::move(*refused));
    const auto folderFailure = [&](Error error) {
        return decided(error.code == ENOTDIR ? Outcome::PathClash : Outcome::FolderRefused, std::move(error));
    };
    if (entry.isDirectory) {
        if (auto made = makeFolders(where, where.chain.size()); !made)
            return folderFailure(std::move(made.error()));
        return decided(Outcome::FolderMade);
    }
    if (where.existing == NameKind::Folder) {
        return decided(Outcome::PathClash, Error{ErrorKind::Io, "a folder stands where the archive has a file",
                                                 platform::pathText(where.target), {}, -1, -1, EISDIR});
    }
    if (auto made = makeFolders(where, where.chain.size() - 1); !made) {
        return folderFailure(std::move(made.error()));
    }
    Listing& listing = listingOf(where.folder);
    pending_[ticket] = Pending{where.folder, where.name, where.existing};
    addName(listing, where.name, NameKind::Pending);
    submit(Job{ticket, index, where.target, where.existing.has_value()});
    return ticket;
}

std::optional<UnpackedEntry> ArchiveUnpack::take() {
    cancelIfAsked();
    collect(0);
    if (slots_.empty() || !slots_.front().known) return std::nullopt;
    UnpackedEntry entry = std::move(slots_.front().entry);
    slots_.pop_front();
    ++firstSlot_;
    return entry;
}

std::optional<UnpackedEntry> ArchiveUnpack::wait() {
    for (;;) {
        cancelIfAsked();
        if (slots_.empty()) return std::nullopt;
        if (slots_.front().known) return take();
        collect(1);
    }
}

}  // namespace velmora::extract
