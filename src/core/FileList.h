// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::core {

/// The order of a listing: by name without regard to case, names that differ only in case by
/// their bytes.
bool listedBefore(std::string_view a, std::string_view b);

/// A listing of one folder: files only (no folders, no hidden files: on POSIX systems those whose
/// name starts with ".", on Windows those with the hidden attribute), in ascending order of name
/// compared without regard to case. The listing is taken when the folder is set and is not
/// refreshed by itself. A folder that is missing or cannot be read lists
/// nothing.
class FileList {
public:
    FileList() = default;
    explicit FileList(const std::filesystem::path& folder) { setPath(folder); }

    /// Points the list at `folder` and takes its listing.
    void setPath(const std::filesystem::path& folder);
    /// Points the list at `folder` with `names`, a listing of it taken otherwise (in the order
    /// of listedBefore).
    void take(const std::filesystem::path& folder, std::vector<std::string> names);

    /// The listed folder, without a trailing separator.
    [[nodiscard]] const std::filesystem::path& path() const { return folder_; }
    [[nodiscard]] std::size_t count() const { return names_.size(); }
    [[nodiscard]] const std::string& name(std::size_t i) const { return names_[i]; }
    [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
    /// The listed folder, a separator and the i-th name.
    [[nodiscard]] std::filesystem::path filePath(std::size_t i) const { return folder_ / names_[i]; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> names_;
};

}  // namespace velmora::core
