// The matrix dialog's picture of the grid without its window: the cells' geometry in a square of
// 165 pixels, the zones between rows and between columns where rule lines are drawn, and the mouse
// on it (a click adds a rule or removes the one there, a drag spans it over further cells, a right
// click cycles its pen style).
#pragma once

#include <optional>

#include "editing/palette/palette_handlers.h"

namespace qv::app {

inline constexpr int k_matrix_picture_side = 165;
inline constexpr int k_matrix_picture_origin = 7;
inline constexpr int k_matrix_first_gap = 7;
// The window the picture is drawn in.
inline constexpr int k_matrix_view_side = 179;

struct matrix_rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom lie outside
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const matrix_rect&) const = default;
};

struct matrix_grid {
    int cell_width = 0, cell_height = 0;
    int column_gap = 0, row_gap = 0;
    int left = 0, top = 0;
    bool operator==(const matrix_grid&) const = default;
};

// The grid of `columns` x `rows` cells (each 1 to 31; nullopt else): gaps start at 7 pixels and
// shrink by 2 while the cells would be 1 pixel or less; the shorter side's cells are at most 1.5
// times as long as the other's; the grid is centred in the square.
std::optional<matrix_grid> compute_matrix_grid(int columns, int rows);
// The zone of horizontal rule i (below row i) and of vertical rule j (right of column j).
matrix_rect horizontal_rule_zone(const matrix_grid& g, int columns, int i);
matrix_rect vertical_rule_zone(const matrix_grid& g, int rows, int j);
// A cell's rectangle.
matrix_rect matrix_cell(const matrix_grid& g, int column, int row);

class matrix_picker {
public:
    // Works on `choice`, which must outlive the picker.
    explicit matrix_picker(ceqn_matrix_choice& choice);
    // New counts: the grid follows when both are 1 to 31, else the picture stays as it was.
    void set_counts(int columns, int rows);
    const matrix_grid& grid() const { return m_grid; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    const ceqn_matrix_choice& choice() const { return m_choice; }

    // The mouse, in the view's pixels; each says whether the rules changed.
    bool press(int x, int y);
    bool move(int x, int y);
    void release();
    bool press_right(int x, int y);
    bool dragging() const { return m_dragged >= 0; }

private:
    struct hit {
        bool horizontal = false;
        int index = -1;
    };
    std::optional<hit> rule_at(int x, int y) const;
    ceqn_matrix_rule& rule(bool horizontal, int i);
    // The cell across a rule under the pointer: columns for a horizontal rule, rows for a vertical one.
    int cell_across(bool horizontal, int x, int y) const;
    static bool inside_picture(int x, int y);

    ceqn_matrix_choice& m_choice;
    matrix_grid m_grid;
    int m_columns = 0, m_rows = 0;  // the counts the grid was computed for
    int m_dragged = -1;
    bool m_dragged_horizontal = false;
};

}  // namespace qv::app
