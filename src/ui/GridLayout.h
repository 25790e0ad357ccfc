// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace velmora::ui {

/// Where the unit grid puts its cells for a given client size, in pixels.
struct GridLayout {
    int columns = 0;
    struct Position {
        int left;
        int top;
        bool operator==(const Position&) const = default;
    };
    std::vector<Position> positions;  ///< one per cell; empty when no column fits
    int slideWidth = 0;               ///< the scrolling area
    int slideHeight = 0;
    bool scrollEnabled = false;
    int scrollMaximum = 0;
    int smallStep = 0;
    int pageStep = 0;
};

inline constexpr int kCellWidth = 181;
inline constexpr int kCellHeight = 217;
inline constexpr int kScrollBarWidth = 17;

/// Where cell `index` lies in a grid of `columns` columns: 9 + column·(W + 9), 9 + row·(H + 9).
inline GridLayout::Position cellPosition(int index, int columns, int cellWidth = kCellWidth,
                                         int cellHeight = kCellHeight) {
    return {9 + (index % columns) * (cellWidth + 9), 9 + (index / columns) * (cellHeight + 9)};
}

/// The grid's arithmetic: columns of W + 9 pixels after the scroll bar is taken off the client
/// width, cells at 9 + column·(W + 9), 9 + row·(H + 9), a scrolling area c·(W + 12) wide and
/// (H + 9) high per row begun plus 11 pixels below the last, and a scroll range of the area's
/// height less the client height.
/// A column count below 1 lays nothing out. The scroll range has no 16-bit limit: a category of
/// thousands of units scrolls to its last row.
GridLayout computeGridLayout(int clientWidth, int clientHeight, int cellCount, int cellWidth = kCellWidth,
                             int cellHeight = kCellHeight, int scrollBarWidth = kScrollBarWidth);

}  // namespace velmora::ui
