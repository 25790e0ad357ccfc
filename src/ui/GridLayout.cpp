// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GridLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora::ui {

GridLayout computeGridLayout(int clientWidth, int clientHeight, int cellCount, int cellWidth, int cellHeight,
                             int scrollBarWidth) {
    GridLayout layout;
    layout.columns = static_cast<int>(
        std::floor(static_cast<float>(clientWidth - scrollBarWidth) / static_cast<float>(cellWidth + 9)));
    if (layout.columns < 1 || cellCount < 0) {
        layout.columns = std::max(layout.columns, 0);
        return layout;
    }
    const int c = layout.columns;
    layout.positions.reserve(static_cast<std::size_t>(cellCount));
    for (int i = 0; i < cellCount; ++i) {
        layout.positions.push_back(cellPosition(i, c, cellWidth, cellHeight));
    }
    layout.slideWidth = c * (cellWidth + 12);
    const int rows = cellCount / c + (cellCount % c != 0 ? 1 : 0);
    // Each row takes its pitch, and the last one 11 pixels more below it: one row's area is
    // H + 20 high, and a thousand rows still end right below the last one.
    layout.slideHeight = rows * (cellHeight + 9) + 11;
    const int maximum = layout.slideHeight - clientHeight;
    if (maximum < 0) return layout;
    layout.scrollEnabled = true;
    layout.scrollMaximum = maximum;
    layout.smallStep = cellHeight + 9;
    layout.pageStep = clientHeight;
    return layout;
}

}  // namespace velmora::ui
