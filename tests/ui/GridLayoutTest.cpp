// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GridLayout.h"

#include <gtest/gtest.h>

namespace velmora::ui {
namespace {

// Five items in two columns fill three rows. Rows are 226 pixels apart and columns 190, both
// starting at 9, so the area is 3 * 226 + 11 = 689 high and scrolls up to 689 - 300 = 389. A line
// step is one row and a page step is the client height.
TEST(GridLayout, ClientWidth400GivesTwoColumns) {
    const GridLayout layout = computeGridLayout(400, 300, 5);
    EXPECT_EQ(layout.columns, 2);
    ASSERT_EQ(layout.positions.size(), 5U);
    EXPECT_EQ(layout.positions[0], (GridLayout::Position{9, 9}));
    EXPECT_EQ(layout.positions[1], (GridLayout::Position{199, 9}));
    EXPECT_EQ(layout.positions[2], (GridLayout::Position{9, 235}));
    EXPECT_EQ(layout.positions[3], (GridLayout::Position{199, 235}));
    EXPECT_EQ(layout.slideWidth, 386);
    EXPECT_EQ(layout.slideHeight, 3 * 226 + 11);
    EXPECT_TRUE(layout.scrollEnabled);
    EXPECT_EQ(layout.scrollMaximum, 3 * 226 + 11 - 300);
    EXPECT_EQ(layout.smallStep, 226);
    EXPECT_EQ(layout.pageStep, 300);
}

// With a client 800 high, the same 689-pixel area fits whole, so the scroll bar is off and its
// maximum stays zero.
TEST(GridLayout, ScrollBarOffWhenEverythingFits) {
    const GridLayout layout = computeGridLayout(400, 800, 5);
    EXPECT_FALSE(layout.scrollEnabled);
    EXPECT_EQ(layout.scrollMaximum, 0);
}

// 206 pixels hold no column and 207 hold one, so the test checks both sides of that boundary, with
// an empty layout below it.
TEST(GridLayout, NarrowWindowLaysNothingOut) {
    for (int width : {0, 100, 206}) {
        const GridLayout layout = computeGridLayout(width, 300, 3);
        EXPECT_EQ(layout.columns, 0) << width;
        EXPECT_TRUE(layout.positions.empty());
        EXPECT_EQ(layout.slideWidth, 0);
    }
    EXPECT_EQ(computeGridLayout(207, 300, 3).columns, 1);
}

// 1000 items in two columns make 500 rows, 500 * 226 + 11 = 113011 pixels, far above 65535. One
// item still takes a full row plus the 11-pixel margin, 237.
TEST(GridLayout, HugeCategoriesScrollToTheirLastRow) {
    const GridLayout layout = computeGridLayout(400, 300, 1000);
    // The area ends right below the last row, however many rows there are.
    EXPECT_EQ(layout.slideHeight, 500 * 226 + 11);
    EXPECT_EQ(layout.scrollMaximum, 500 * 226 + 11 - 300);  // beyond 16 bits
    EXPECT_EQ(computeGridLayout(400, 300, 1).slideHeight, 237);
}

}  // namespace
}  // namespace velmora::ui
