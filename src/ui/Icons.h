// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace velmora::ui {

/// The pictures of the toolbar buttons, drawn by the program itself.
enum class ToolIcon { LoadUnits, Refresh, SaveAI, Help, Exit, Include, Exclude, Edit, Close, Undo, Redo };

/// The icon of a button; with `hover` it also carries the brighter picture shown while the
/// pointer is over the button.
QIcon toolIcon(ToolIcon which, bool hover = true);

/// The name of the program's icon in the desktop's icon theme, as the installed copy puts it
/// into hicolor (and as the desktop entry and the AppStream id name it).
inline constexpr const char* kProgramIconName = "com.velmora.velmora";

/// The program's icon: the one installed in the icon theme, or where there is none (Windows,
/// a build tree) drawnProgramIcon().
QIcon programIcon();

/// The program's icon drawn by the program: a unit silhouette on a shield.
QIcon drawnProgramIcon();

}  // namespace velmora::ui
