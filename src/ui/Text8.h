// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::ui {

/// The program's 8-bit texts (unit files, profile files) are windows-1252; widgets show Unicode.
/// Both directions take the program's own table of windows-1252, never a codec of the system.
QString toQt(std::string_view text8);
/// The user's decimal separator, for numbers shown ("." when it is not one byte). Nothing the
/// program writes takes it: AI texts and profile files have a decimal point in every locale.
char localeDecimalSeparator();
/// A number as the program writes it ("0.25"), shown the user's way ("0,25" in German).
std::string shownDecimal(std::string number);

/// Unicode back to windows-1252; characters it cannot hold become "?" (one for each).
std::string to8bit(const QString& text);

/// A path of the file system as the widgets show it, and back.
QString pathToQt(const std::filesystem::path& path);
std::filesystem::path pathFromQt(const QString& path);

}  // namespace velmora::ui
