// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

namespace velmora::ui {

/// The fixed dialogs are laid out in twips (15 to the pixel at 96 dots per inch). Today's
/// desktop fonts are wider than the ones those layouts were made for, so fixed layouts are
/// drawn a third larger; positions keep their proportions.
inline constexpr double kDialogScale = 4.0 / 3.0;

inline int dialogPixels(int twips) { return static_cast<int>(twips * kDialogScale / 15.0 + 0.5); }

inline QRect dialogRect(int left, int top, int width, int height) {
    return QRect(dialogPixels(left), dialogPixels(top), dialogPixels(width), dialogPixels(height));
}

}  // namespace velmora::ui
