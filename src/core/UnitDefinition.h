// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the program reads unit definition files (.fbi): every value ends with ";", the unit's
// fields live in the section "UnitInfo", and the unit picture is named after the file.
namespace velmora::core {

inline constexpr std::string_view kUnitInfoSection = "UnitInfo";
inline constexpr std::string_view kUnitNameKey = "UnitName";
inline constexpr std::string_view kNameKey = "name";
inline constexpr std::string_view kSideKey = "side";
inline constexpr std::string_view kCategoryKey = "tedclass";
inline constexpr std::string_view kDescriptionKey = "description";
/// The unit's category words ("ARM LEVEL1 WEAPON NOTAIR;"), which AI texts name.
inline constexpr std::string_view kCategoryWordsKey = "Category";

inline constexpr std::string_view kUnitsFolder = "\\units\\";
inline constexpr std::string_view kUnitPicturesFolder = "\\unitpics\\";
inline constexpr std::string_view kProfileStore = "\\UnitInfo.dat";
inline constexpr std::string_view kProfileStaging = "\\UnitInfo.tmp";
inline constexpr std::string_view kOverridesFile = "\\fubar.dat";
inline constexpr std::string_view kPaletteFile = "\\palette.dat";
/// Where each file of the unit cache came from: written by the extraction run.
inline constexpr std::string_view kUnitSourcesFile = "\\UnitSources.txt";
/// What the program uses of each unit file, kept between starts (core::UnitIndex).
inline constexpr std::string_view kUnitIndexFile = "\\UnitIndex.dat";

/// The largest unit file and unit picture the program takes from an archive or reads from the
/// unit cache. Real ones are a few KB and under 100 KB; anything far larger is damaged or
/// hostile, and reading it would only fill memory.
inline constexpr std::uintmax_t kLargestUnitFile = std::uintmax_t{1} << 20;
inline constexpr std::uintmax_t kLargestUnitPicture = std::uintmax_t{16} << 20;

/// The value without its last character (normally the ";"), whatever that character is.
/// nullopt for an empty value (a missing key): there is no bare value then.
std::optional<std::string> bareValue(std::string_view wholeValue);

/// True when the file name's last four characters are ".fbi" in any mix of capitals.
bool isUnitDefinitionName(std::string_view fileName);

/// "\unitpics\" + the file name without its last three characters + "pcx", to be appended
/// to the application folder: ABC.FBI has the picture "\unitpics\ABC.pcx".
std::string unitPicturePath(std::string_view unitFileName);
/// The picture's own name in the pictures folder: the file name without its last three
/// characters + "pcx" (ABC.pcx for ABC.FBI).
std::string unitPictureName(std::string_view unitFileName);

}  // namespace velmora::core
