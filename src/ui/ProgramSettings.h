// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::ui {

/// The per-user settings of the program, kept under the application name
/// "TA Velmora 2.0". Sections and keys match without regard to case; a missing entry reads as
/// the caller's default. Nothing caches them: every reader reads afresh.
namespace ProgramSettings {

inline const QString kApplication = QStringLiteral("TA Velmora 2.0");
inline const QString kColorSection = QStringLiteral("Color");
inline const QString kNormalColorKey = QStringLiteral("BC");  ///< highlight of a cell with a picture
inline const QString kErrorColorKey = QStringLiteral("EC");   ///< highlight of a cell without one
inline const QString kUnitMaxSection = QStringLiteral("UnitMax");
inline const QString kLimitKey = QStringLiteral("Limit");    ///< the limit slider's maximum
inline const QString kWeightKey = QStringLiteral("Weight");  ///< a tenth of the weight slider's maximum
inline const QString kPathsSection = QStringLiteral("Paths");
inline const QString kGameFolderKey =
    QStringLiteral("GameFolder");                            ///< the folder of the last Load Units run
inline const QString kAiTextKey = QStringLiteral("AiText");  ///< the AI text last opened or saved
inline const QString kProfileKey = QStringLiteral("Profile");  ///< the profile last exported or imported
/// What the main window comes back to at the next start: its place and size, the difficulty, the
/// side and the category chosen.
inline const QString kWindowSection = QStringLiteral("Window");
inline const QString kGeometryKey = QStringLiteral("Geometry");
inline const QString kDifficultyKey = QStringLiteral("Difficulty");  ///< "All", "Easy", "Medium" or "Hard"
inline const QString kSideKey = QStringLiteral("Side");
inline const QString kCategoryKey = QStringLiteral("Category");

/// What the Load Units dialog's four options were ticked last: "1" ticked, "0" not.
inline const QString kLoadUnitsSection = QStringLiteral("LoadUnits");
inline const QString kOriginalKey = QStringLiteral("Original");
inline const QString kCoreContingencyKey = QStringLiteral("CoreContingency");
inline const QString kOthersKey = QStringLiteral("Others");
inline const QString kPatchKey = QStringLiteral("Patch");

inline constexpr int kDefaultNormalColor = 0;
inline constexpr int kDefaultErrorColor = 255;
inline constexpr int kDefaultLimitMax = 50;
inline constexpr int kDefaultWeightMax = 10;

/// The stored text, or `defaultValue` when there is none.
QString get(const QString& section, const QString& key, const QString& defaultValue);
/// The stored text as a whole number; `defaultValue` when missing or not a number.
int getInt(const QString& section, const QString& key, int defaultValue);
/// Stores `value`; false when the settings store could not be written.
bool save(const QString& section, const QString& key, const QString& value);

/// The file the settings are kept in, for the player to find.
QString fileName();

/// Keeps the settings in `iniFile` instead of the user's settings (tests); empty restores them.
void useFileForTests(const QString& iniFile);

}  // namespace ProgramSettings

}  // namespace velmora::ui
