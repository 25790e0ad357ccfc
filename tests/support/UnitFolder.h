// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::test {

/// The "key=value" lines of a unit file's UnitInfo section, in order, written exactly as given
/// (so a value carries its own ";", or deliberately lacks it).
using UnitFields = std::vector<std::pair<std::string, std::string>>;

/// A unit file as the game's files look: "[UNITINFO]", "{", one tab-indented line per field,
/// "}", CR LF line ends.
std::string unitFileText(const UnitFields& fields);

/// The fields of an ordinary unit, each value followed by ";": UnitName, Name (`title`, or
/// "<unitName> unit" when empty), Side, TEDClass, Description ("<unitName> description"), and a
/// few lines of the kind every real unit file has.
UnitFields unitFields(std::string_view unitName, std::string_view side, std::string_view category,
                      std::string_view title = {});

/// A temporary application folder with a unit cache ("units" is created empty), removed at
/// the end of the test:
///
///     UnitFolder folder;
///     folder.addUnit("TANK1", "ARM", "TANK");                      // units/TANK1.fbi
///     folder.addUnit("odd.fbi", {{"UnitName", "ODD;"}, {"side", ";"}});
///     auto sides = core::scanSides(folder.listing());
class UnitFolder {
public:
    UnitFolder();

    [[nodiscard]] const std::filesystem::path& root() const { return temp_.path(); }
    [[nodiscard]] core::AppFolder app() const { return core::AppFolder(root()); }
    [[nodiscard]] std::filesystem::path unitsPath() const { return root() / "units"; }
    /// A fresh listing of the units folder, as the program takes it.
    [[nodiscard]] core::FileList listing() const { return core::FileList(unitsPath()); }

    /// Writes units/`fileName` holding `fields`; returns its path.
    std::filesystem::path addUnit(std::string_view fileName, const UnitFields& fields) const;
    /// Writes units/`unitName`.fbi holding unitFields(unitName, side, category, title).
    std::filesystem::path addUnit(std::string_view unitName, std::string_view side, std::string_view category,
                                  std::string_view title = {}) const;

    /// Writes any file below the folder ("UnitInfo.dat", "units/readme.txt").
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
        return temp_.write(relative, bytes);
    }
    /// The bytes of a file below the folder; "" when it cannot be read.
    [[nodiscard]] std::string read(const std::filesystem::path& relative) const { return readBytes(root() / relative); }
    /// The bytes of the unit profile store.
    [[nodiscard]] std::string store() const { return read("UnitInfo.dat"); }

private:
    TempFolder temp_;
};

}  // namespace velmora::test
