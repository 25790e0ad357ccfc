// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::core {

/// Finds `relative` below `base` without regard to case, component by component: an exact
/// spelling wins, then the first entry (in name order) that matches without regard to case.
/// From the first component that does not exist on, the given spelling is kept. `relative`
/// may separate folders with "\" or "/"; a separator at its end keeps a "/" at the end of the
/// result (a folder). Folder listings are cached and re-read when a folder's modification time
/// changes, so resolving many names in one big folder stays linear.
std::filesystem::path resolveNoCase(const std::filesystem::path& base, std::string_view relative);

/// Each of `names` (plain names, no separator) replaced by the name resolveNoCase(folder, name)
/// ends in, from one look at the folder's cached listing instead of a look at each file: for many
/// names in one big folder. A name the folder lacks is kept as given.
void spellNamesNoCase(const std::filesystem::path& folder, std::span<std::string> names);

/// Tells the listing cache that the program itself created `file`, so that the next
/// resolveNoCase in its folder finds it without re-reading the folder.
void noteCreated(const std::filesystem::path& file);

/// The application folder: every file the program keeps lies below it, and every path into it
/// is this folder plus a text that begins with "\" ("\units\", "\UnitInfo.dat").
class AppFolder {
public:
    explicit AppFolder(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    /// The folder plus `appended` ("\UnitInfo.dat"), found without regard to case;
    /// "\UnitInfo.dat" and "\UnitInfo.Dat" name one file, "\units\" a folder named "Units".
    [[nodiscard]] std::filesystem::path path(std::string_view appended) const;

private:
    std::filesystem::path root_;
};

}  // namespace velmora::core
