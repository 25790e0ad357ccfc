// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace velmora::ui {

/// The pictures of the toolbar buttons, drawn by the program itself.
enum class ToolIcon { LoadUnits, Refresh, SaveAI, Help, Exit, Include, Exclude, Edit, Close, Undo, Redo };

/// The icon of a button; with `hover` it also carries the brighter picture shown while the
/// pointer is over the button.
QIcon toolIcon(ToolIcon which, bool hover = true);

/// The program's icon: a unit silhouette on a shield.
QIcon programIcon();

}  // namespace velmora::ui
