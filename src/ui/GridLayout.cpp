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
        layout.positions.push_back({9 + (i % c) * (cellWidth + 9), 9 + (i / c) * (cellHeight + 9)});
    }
    layout.slideWidth = c * (cellWidth + 12);
    const int rows = cellCount / c + (cellCount % c != 0 ? 1 : 0);
    layout.slideHeight = rows * (cellHeight + 20);
    const int maximum = layout.slideHeight - clientHeight;
    if (maximum < 0) return layout;
    layout.scrollEnabled = true;
    layout.scrollMaximum = maximum;
    layout.smallStep = cellHeight + 9;
    layout.pageStep = clientHeight;
    return layout;
}

}  // namespace velmora::ui
