#include "app/commands/matrix_picker.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::app;

TEST(MatrixPicker, TheGridFitsTheSquare) {
    struct grid_case {
        int columns, rows;
        matrix_grid expected;
    };
    const grid_case cases[] = {
        // Wider than high: the columns fix the cells, the rows are 1.5 times as high.
        {4, 1, {36, 54, 7, 7, 7, 62}},
        {1, 4, {54, 36, 7, 7, 62, 7}},
        {4, 4, {36, 36, 7, 7, 7, 7}},
        // The gaps shrink from 7 through 5 to 3 before the cells are more than a pixel.
        {31, 31, {2, 2, 3, 3, 13, 13}},
        // Wide and short: the row gap follows the column gap.
        {31, 2, {2, 3, 3, 3, 13, 85}},
    };
    for (const grid_case& c : cases) {
        const std::optional<matrix_grid> g = compute_matrix_grid(c.columns, c.rows);
        ASSERT_TRUE(g) << c.columns << "x" << c.rows;
        EXPECT_EQ(*g, c.expected) << c.columns << "x" << c.rows;
        // Every cell lies inside the square.
        const matrix_rect last = matrix_cell(*g, c.columns - 1, c.rows - 1);
        EXPECT_LE(last.right, k_matrix_picture_origin + k_matrix_picture_side);
        EXPECT_LE(last.bottom, k_matrix_picture_origin + k_matrix_picture_side);
    }
    for (const auto& [columns, rows] : {std::pair{0, 4}, {4, 32}, {-1, -1}}) {
        EXPECT_FALSE(compute_matrix_grid(columns, rows)) << columns << "x" << rows;
    }
}

// The middle of a zone and of the cell `cell` along it.
std::pair<int, int> on_horizontal_rule(const matrix_grid& g, int columns, int i, int cell) {
    const matrix_rect zone = horizontal_rule_zone(g, columns, i);
    const matrix_rect c = matrix_cell(g, cell, 0);
    return {(c.left + c.right) / 2, (zone.top + zone.bottom) / 2};
}
std::pair<int, int> on_vertical_rule(const matrix_grid& g, int rows, int j, int cell) {
    const matrix_rect zone = vertical_rule_zone(g, rows, j);
    const matrix_rect c = matrix_cell(g, 0, cell);
    return {(zone.left + zone.right) / 2, (c.top + c.bottom) / 2};
}

TEST(MatrixPicker, ClicksAddDragAndRemoveRulesAndRightClicksCycleTheirStyle) {
    ceqn_matrix_choice choice{4, 3, 1, 0};
    matrix_picker picker(choice);
    const matrix_grid& g = picker.grid();

    // A press below row 0 over column 1, dragged to column 3: the rule spans 1 to 3.
    auto [x, y] = on_horizontal_rule(g, 4, 0, 1);
    EXPECT_TRUE(picker.press(x, y));
    EXPECT_TRUE(picker.dragging());
    EXPECT_EQ(choice.horizontal[0].from, 1);
    EXPECT_EQ(choice.horizontal[0].to, 1);
    const auto [x3, y3] = on_horizontal_rule(g, 4, 0, 3);
    EXPECT_TRUE(picker.move(x3, y3));
    EXPECT_FALSE(picker.move(x3, y3)) << "no change, no repaint";
    // Far past the grid the span stops at the last column.
    EXPECT_FALSE(picker.move(170, y3));
    picker.release();
    EXPECT_FALSE(picker.dragging());
    EXPECT_FALSE(picker.move(x, y));
    EXPECT_TRUE(choice.horizontal[0].present);
    EXPECT_EQ(choice.horizontal[0].to, 3);

    // Right clicks cycle the pen style 0 to 4 and back.
    for (const int style : {1, 2, 3, 4, 0}) {
        EXPECT_TRUE(picker.press_right(x, y));
        EXPECT_EQ(choice.horizontal[0].style, style);
    }
    // A second click on the rule removes it; a right click there then does nothing.
    EXPECT_TRUE(picker.press(x, y));
    EXPECT_FALSE(picker.dragging());
    EXPECT_FALSE(choice.horizontal[0].present);
    EXPECT_FALSE(picker.press_right(x, y));

    // A vertical rule right of column 2, dragged upwards from row 2 to row 0.
    std::tie(x, y) = on_vertical_rule(g, 3, 2, 2);
    EXPECT_TRUE(picker.press(x, y));
    const auto [vx, vy] = on_vertical_rule(g, 3, 2, 0);
    EXPECT_TRUE(picker.move(vx, vy));
    picker.release();
    EXPECT_TRUE(choice.vertical[2].present);
    EXPECT_EQ(choice.vertical[2].from, 2);
    EXPECT_EQ(choice.vertical[2].to, 0);

    // Inside a cell, or outside the square, nothing happens.
    const matrix_rect cell = matrix_cell(g, 1, 1);
    EXPECT_FALSE(picker.press((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    EXPECT_FALSE(picker.press(2, 2));
    EXPECT_FALSE(picker.press_right(175, 175));
}

TEST(MatrixPicker, CountsOutsideTheRangeLeaveThePictureAsItWas) {
    ceqn_matrix_choice choice{4, 1, 1, 0};
    matrix_picker picker(choice);
    const matrix_grid before = picker.grid();
    picker.set_counts(32, 1);
    picker.set_counts(4, 0);
    EXPECT_EQ(picker.grid(), before);
    EXPECT_EQ(choice.columns, 4);
    picker.set_counts(31, 31);
    EXPECT_EQ(picker.grid().cell_width, 2);
    EXPECT_EQ(choice.columns, 31);
    EXPECT_EQ(choice.rows, 31);
}

}  // namespace
