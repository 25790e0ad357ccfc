// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/EditHistory.h"

#include "core/FileIo.h"
#include "core/Text.h"
#include "platform/Paths.h"

#include <utility>

namespace velmora::profile {
namespace fs = std::filesystem;
namespace {

// The file's bytes, nullopt when there is no file; false when it is there but cannot be read.
bool bytesOf(const fs::path& file, std::optional<std::string>& bytes) {
    auto read = core::readWholeFile(file);
    bytes = read ? std::optional<std::string>(std::move(*read)) : std::nullopt;
    return read || read.error().kind == ErrorKind::NotFound;
}

// Makes the file hold `bytes`, or removes it for nullopt; every reader reads it again.
Result<void> restore(const fs::path& file, const std::optional<std::string>& bytes) {
    if (!bytes) return core::ProfileFile::deleteFile(file);
    Result<void> done;
    {
        const core::FolderLock lock(file.parent_path());
        done = core::writeFileAtomically(file, *bytes);
    }
    core::ProfileFile::forget(file);
    return done;
}

// Puts the step's files as `before` (or `after`) says; the first failure is returned.
Result<void> restoreFiles(const EditStep& step, bool before) {
    Result<void> first;
    for (const FileSnapshot& snapshot : step.files) {
        auto done = restore(snapshot.file, before ? snapshot.before : snapshot.after);
        if (!done && first) first = std::move(done);
    }
    return first;
}

}  // namespace

bool EditStep::changesOtherThan(const fs::path& file) const {
    // Names are matched as the program finds files: without regard to case.
    const auto spelling = [](const fs::path& path) {
        return core::fold(platform::pathText(fs::absolute(path).lexically_normal()));
    };
    const std::string wanted = spelling(file);
    // A step's changes come file by file: each file is looked at once, not once per value.
    const fs::path* checked = nullptr;
    for (const core::ProfileChange& change : changes) {
        if (checked != nullptr && change.file.native() == checked->native()) continue;
        if (spelling(change.file) != wanted) return true;
        checked = &change.file;
    }
    for (const FileSnapshot& snapshot : files) {
        if (spelling(snapshot.file) != wanted) return true;
    }
    return false;
}

void EditHistory::record(std::string name, const std::function<void()>& command,
                         const std::string& mergeKey) {
    EditStep step{std::move(name), {}, {}};
    {
        core::ProfileChangeLog log;
        command();
        step.changes = log.take();
    }
    if (!step.changes.empty()) keep(std::move(step), mergeKey);
}

void EditHistory::recordReplacement(std::string name, std::vector<fs::path> files,
                                    const std::function<void()>& command) {
    // A file that is there but cannot be read cannot be put back: no step, rather than one that
    // would delete it.
    EditStep step{std::move(name), {}, {}};
    bool readable = true;
    for (fs::path& file : files) {
        std::optional<std::string> before;
        readable = bytesOf(file, before) && readable;
        step.files.push_back({std::move(file), std::move(before), std::nullopt});
    }
    command();
    std::erase_if(step.files, [&](FileSnapshot& snapshot) {
        readable = bytesOf(snapshot.file, snapshot.after) && readable;
        return snapshot.after == snapshot.before;
    });
    if (readable && !step.files.empty()) keep(std::move(step), {});
}

void EditHistory::keep(EditStep step, const std::string& mergeKey) {
    undone_.clear();
    if (!mergeKey.empty() && mergeKey == mergeKey_ && !done_.empty()) {
        auto& joined = done_.back().changes;
        joined.insert(joined.end(), std::make_move_iterator(step.changes.begin()),
                      std::make_move_iterator(step.changes.end()));
        return;
    }
    mergeKey_ = mergeKey;
    done_.push_back(std::move(step));
}

Result<const EditStep*> EditHistory::undo() {
    mergeKey_.clear();
    if (done_.empty()) return fail(ErrorKind::Usage, "there is nothing to undo");
    const EditStep& step = done_.back();
    Result<void> done = restoreFiles(step, true);
    if (auto reverted = core::revertChanges(step.changes); !reverted && done) done = std::move(reverted);
    if (!done) return fail(done.error());
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return &undone_.back();
}

Result<const EditStep*> EditHistory::redo() {
    mergeKey_.clear();
    if (undone_.empty()) return fail(ErrorKind::Usage, "there is nothing to redo");
    const EditStep& step = undone_.back();
    Result<void> done = core::replayChanges(step.changes);
    if (auto restored = restoreFiles(step, false); !restored && done) done = std::move(restored);
    if (!done) return fail(done.error());
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return &done_.back();
}

}  // namespace velmora::profile
