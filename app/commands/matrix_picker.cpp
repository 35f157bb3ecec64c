/*
 * Lays out the matrix dialog's grid picture and edits the rules of a ceqn_matrix_choice from mouse
 * events. compute_matrix_grid derives the cell sizes, the gaps and the centring offsets from the
 * counts, and the zone and cell functions turn that grid into rectangles. matrix_picker keeps the
 * last valid grid and its counts, maps a point to a rule zone, and writes rule changes straight
 * into the choice it borrows. A press can start a drag, which move extends until release ends it.
 */
#include "app/commands/matrix_picker.h"

#include <algorithm>

namespace qv::app {

namespace {

constexpr int k_least_count = 1;
constexpr int k_most_count = 31;
constexpr double k_most_aspect = 1.5;

bool count_fits(int n) { return n >= k_least_count && n <= k_most_count; }

// The cells' length along a side of `count` cells, and the gap between them, shrinking the gap by 2
// while the cells would be 1 pixel or less.
void fit_side(int count, int& length, int& gap) {
    // Integer division can go negative when the gaps overrun the square. For example, with 31
    // cells and a gap of 7, (165 - 210) / 31 gives -1; a gap of 5 gives 0; a gap of 3 gives 75 /
    // 31 = 2, so the loop stops at length 2 and gap 3.
    gap = k_matrix_first_gap;
    length = (k_matrix_picture_side - (count - 1) * gap) / count;
    while (length <= 1 && gap > 1) {
        gap -= 2;
        length = (k_matrix_picture_side - (count - 1) * gap) / count;
    }
}

// The shorter side's cells are stretched by the count ratio, capped at 1.5. For example, 4 columns
// and 2 rows with a cell width of 36 give a height of 1.5 * 36 = 54.
int stretched(int length, int longer_count, int shorter_count) {
    const double ratio =
        std::min(static_cast<double>(longer_count) / static_cast<double>(shorter_count), k_most_aspect);
    return static_cast<int>(ratio * length);
}

}  // namespace

std::optional<matrix_grid> compute_matrix_grid(int columns, int rows) {
    if (!count_fits(columns) || !count_fits(rows)) return std::nullopt;
    matrix_grid g;
    // Only the side with more cells is fitted to the square. Its gap is reused for the other side,
    // whose cells are stretched from the fitted length.
    if (rows < columns) {
        fit_side(columns, g.cell_width, g.column_gap);
        g.cell_height = stretched(g.cell_width, columns, rows);
        g.row_gap = g.column_gap;
    } else if (columns < rows) {
        fit_side(rows, g.cell_height, g.row_gap);
        g.cell_width = stretched(g.cell_height, rows, columns);
        g.column_gap = g.row_gap;
    } else {
        fit_side(columns, g.cell_width, g.column_gap);
        fit_side(rows, g.cell_height, g.row_gap);
    }
    // The leftover space is split evenly to centre the grid. For 4 columns and 2 rows, the cells
    // are 36 by 54 with gaps of 7, so top = (165 - 7 - 108) / 2 + 7 = 32 and left = (165 - 21 -
    // 144) / 2 + 7 = 7.
    g.top = (k_matrix_picture_side - g.row_gap * (rows - 1) - g.cell_height * rows) / 2 + k_matrix_picture_origin;
    g.left =
        (k_matrix_picture_side - g.column_gap * (columns - 1) - g.cell_width * columns) / 2 + k_matrix_picture_origin;
    return g;
}

matrix_rect horizontal_rule_zone(const matrix_grid& g, int columns, int i) {
    // The zone is the row gap directly under row i and spans every column and column gap. For the
    // 4 by 2 grid, rule 0 covers y from 86 to 93 and x from 7 to 172.
    const int top = g.top + (i + 1) * g.cell_height + i * g.row_gap;
    return {g.left, top, g.left + columns * (g.cell_width + g.column_gap) - g.column_gap, top + g.row_gap};
}

matrix_rect vertical_rule_zone(const matrix_grid& g, int rows, int j) {
    const int left = g.left + (j + 1) * g.cell_width + j * g.column_gap;
    return {left, g.top, left + g.column_gap, g.top + rows * (g.cell_height + g.row_gap) - g.row_gap};
}

matrix_rect matrix_cell(const matrix_grid& g, int column, int row) {
    const int left = g.left + column * (g.cell_width + g.column_gap);
    const int top = g.top + row * (g.cell_height + g.row_gap);
    return {left, top, left + g.cell_width, top + g.cell_height};
}

matrix_picker::matrix_picker(ceqn_matrix_choice& choice) : m_choice(choice) { set_counts(choice.columns, choice.rows); }

void matrix_picker::set_counts(int columns, int rows) {
    const std::optional<matrix_grid> g = compute_matrix_grid(columns, rows);
    // With invalid counts the grid, the counts and the choice are all left untouched.
    if (!g) return;
    m_grid = *g;
    m_columns = columns;
    m_rows = rows;
    m_choice.columns = columns;
    m_choice.rows = rows;
}

bool matrix_picker::inside_picture(int x, int y) {
    // The range is half-open, from 7 up to but not including 172, matching matrix_rect::contains.
    constexpr int far = k_matrix_picture_origin + k_matrix_picture_side;
    return x >= k_matrix_picture_origin && x < far && y >= k_matrix_picture_origin && y < far;
}

std::optional<matrix_picker::hit> matrix_picker::rule_at(int x, int y) const {
    // m_columns stays 0 until set_counts first succeeds, so a picker built from invalid counts
    // reports no hits. Horizontal zones are tested first, so a point where two zones cross picks
    // the horizontal rule.
    if (m_columns == 0 || !inside_picture(x, y)) return std::nullopt;
    for (int i = 0; i < m_rows; ++i)
        if (horizontal_rule_zone(m_grid, m_columns, i).contains(x, y)) return hit{true, i};
    for (int j = 0; j < m_columns; ++j)
        if (vertical_rule_zone(m_grid, m_rows, j).contains(x, y)) return hit{false, j};
    return std::nullopt;
}

ceqn_matrix_rule& matrix_picker::rule(bool horizontal, int i) {
    return horizontal ? m_choice.horizontal[i] : m_choice.vertical[i];
}

int matrix_picker::cell_across(bool horizontal, int x, int y) const {
    // Along a horizontal rule the cells are told apart by the right edges of the vertical zones,
    // along a vertical one by the bottom edges of the horizontal zones.
    const int count = horizontal ? m_columns : m_rows;
    const int at = horizontal ? x : y;
    const auto edge = [&](int k) {
        return horizontal ? vertical_rule_zone(m_grid, m_rows, k).right
                          : horizontal_rule_zone(m_grid, m_columns, k).bottom;
    };
    // In the 4 by 2 grid the vertical zones' right edges are 50, 93, 136 and 179. So x = 60 gives
    // cell 1, anything below 50 gives 0, and anything past 179 gives 3.
    if (at < edge(0)) return 0;
    if (at > edge(count - 1)) return count - 1;
    for (int k = 1; k < count; ++k)
        if (edge(k - 1) < at && at <= edge(k)) return k;
    return 0;
}

bool matrix_picker::press(int x, int y) {
    const std::optional<hit> h = rule_at(x, y);
    if (!h) return false;
    ceqn_matrix_rule& r = rule(h->horizontal, h->index);
    const int across = h->horizontal ? m_columns : m_rows;
    // A present rule whose span starts inside the current count is removed by the click. A rule
    // whose span starts beyond the count, left over from larger counts, is replaced as if absent.
    if (r.present && std::min(r.from, r.to) < across) {
        r = ceqn_matrix_rule{};
        return true;
    }
    const int cell = cell_across(h->horizontal, x, y);
    // The new rule covers just the cell under the pointer. Dragging then moves only its `to` end,
    // while `from` stays at the cell first pressed.
    r = ceqn_matrix_rule{true, 0, cell, cell};
    m_dragged = h->index;
    m_dragged_horizontal = h->horizontal;
    return true;
}

bool matrix_picker::move(int x, int y) {
    if (m_dragged < 0) return false;
    ceqn_matrix_rule& r = rule(m_dragged_horizontal, m_dragged);
    const int cell = cell_across(m_dragged_horizontal, x, y);
    // Returning false here lets the caller skip a repaint when the pointer has not crossed into
    // another cell.
    if (cell == r.to) return false;
    r.to = cell;
    return true;
}

void matrix_picker::release() { m_dragged = -1; }

bool matrix_picker::press_right(int x, int y) {
    const std::optional<hit> h = rule_at(x, y);
    if (!h) return false;
    ceqn_matrix_rule& r = rule(h->horizontal, h->index);
    const int across = h->horizontal ? m_columns : m_rows;
    if (!r.present || std::min(r.from, r.to) >= across) return false;
    // Styles step through 0 to k_matrix_rule_styles - 1 and wrap back to 0. A style outside that
    // range also restarts at 0.
    r.style = r.style >= 0 && r.style < k_matrix_rule_styles - 1 ? r.style + 1 : 0;
    return true;
}

}  // namespace qv::app
