// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/ProfileFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The undo history of the windows: every command that stores something is one step, which can
// be taken back and made again.
namespace velmora::profile {

/// A file as a step found it and left it, for a step that replaces files whole (an import).
struct FileSnapshot {
    std::filesystem::path file;
    std::optional<std::string> before;  ///< nullopt: there was no file
    std::optional<std::string> after;
};

/// What one command stored.
struct EditStep {
    std::string name;
    std::vector<core::ProfileChange> changes;
    std::vector<FileSnapshot> files;

    /// True when the step changed a file other than `file` (a category in a unit file, say).
    [[nodiscard]] bool changesOtherThan(const std::filesystem::path& file) const;
};

/// The steps done and undone, newest last. A new step forgets the steps undone.
class EditHistory {
public:
    /// Runs `command` and keeps every value it stored (core::ProfileChangeLog) as one step
    /// named `name`; nothing is kept when nothing was stored. Steps with the same non-empty
    /// `mergeKey` that follow each other join one step (a slider dragged through many values)
    /// until endMerging().
    void record(std::string name, const std::function<void()>& command, const std::string& mergeKey = {});
    /// Runs `command`, which replaces `files` whole by other means than ProfileFile, and keeps
    /// their bytes before and after as one step (none when no byte changed, or when one of the
    /// files was there but could not be read).
    void recordReplacement(std::string name, std::vector<std::filesystem::path> files,
                           const std::function<void()>& command);
    /// The next step starts a step of its own, whatever its merge key.
    void endMerging() { mergeKey_.clear(); }

    [[nodiscard]] bool canUndo() const { return !done_.empty(); }
    [[nodiscard]] bool canRedo() const { return !undone_.empty(); }
    /// The name of the step undo() or redo() would take, "" when there is none.
    [[nodiscard]] std::string undoName() const { return done_.empty() ? std::string() : done_.back().name; }
    [[nodiscard]] std::string redoName() const {
        return undone_.empty() ? std::string() : undone_.back().name;
    }

    /// Puts back what the last step stored and returns it, for the caller to show the values
    /// again. On failure the step stays where it was (whatever could be put back is).
    Result<const EditStep*> undo();
    /// Stores again what the last undone step stored.
    Result<const EditStep*> redo();

private:
    void keep(EditStep step, const std::string& mergeKey);

    std::vector<EditStep> done_;
    std::vector<EditStep> undone_;
    std::string mergeKey_;
};

}  // namespace velmora::profile
