/*
 * Holds, per palette kind, a table of each group's grid size, tear-off key and tip, plus
 * arithmetic that turns scale-100 constants into pixel rectangles. palette_layout is the lookup;
 * grid_picture_size and cell_grid build on it, and popup_cell_rect takes its pitch from a
 * cell_grid. Cell pitches truncate, while button pitches and sides go through round_to_int, so the
 * two round differently at scale 150.
 */
#include "ui/palettes/palette_geometry.h"

#include <algorithm>

#include <array>

namespace qv::ui {

namespace {

// Per group, in button order: the grid as columns x rows of cells, and the name under which the
// frame keeps the group's tear-off window, and what its button's tip says.
constexpr std::array<palette_group_layout, k_palette_group_count> k_template_layouts{{
    {4, 9, "Fence", "Fences and brackets"},
    {2, 4, "Fraction", "Fractions"},
    {3, 3, "Subscript", "Subscripts and superscripts"},
    {3, 8, "Accent", "Accents and marks"},
    {7, 2, "Not", "Negations and strike-throughs"},
    {2, 6, "Root", "Roots"},
    {5, 8, "Integral", "Integrals"},
    {3, 2, "Sum", "Sums"},
    {5, 8, "Product", "Products and unions"},
    {4, 3, "Limit", "Limits"},
    {4, 5, "Bar", "Bars and braces above and below"},
    {5, 3, "ArrowA", "Arrows with text"},
    {3, 9, "ArrowB", "Long arrows"},
    {3, 5, "Matrix", "Matrices"},
    {2, 5, "Box", "Boxes"},
    {7, 5, "TSpace", "Spaces"},
    {3, 2, "AlignV", "Vertical alignment"},
    {1, 1, "Align", "Alignment mark"},
}};
// Indexed by the same group number as the template table.
constexpr std::array<palette_group_layout, k_palette_group_count> k_symbol_layouts{{
    {4, 7, "GreekA", "Greek capital letters"},
    {4, 8, "GreekB", "Greek letters"},
    {8, 12, "SArrow", "Arrows"},
    {4, 8, "Cup", "Sets and containment"},
    {4, 9, "NCup", "Negated sets"},
    {4, 12, "Relation", "Relations"},
    {4, 7, "RelationC", "Negated relations"},
    {4, 10, "Triang", "Triangles and geometry"},
    {3, 8, "Ellipces", "Dots and ellipses"},
    {4, 11, "Logic", "Logic"},
    {4, 10, "Operator", "Operators"},
    {4, 6, "ExOperator", "Circled and more operators"},
    {4, 5, "RelationB", "Quantifiers and more relations"},
    {4, 11, "GreekC", "Calculus and other symbols"},
    {4, 7, "Shap", "Shapes"},
    {4, 7, "Blkbd", "Double-struck letters"},
    {4, 7, "Callig", "Script letters"},
    {4, 7, "Frakt", "Fraktur letters"},
}};
// Returned for an out-of-range group or an unknown kind; its zero column count is what
// grid_picture_size tests.
constexpr palette_group_layout k_no_layout{0, 0, "", ""};

}  // namespace

// The returned reference is to static storage and stays valid for the program's life.
const palette_group_layout& palette_layout(int kind, int group) {
    if (group < 0 || group >= k_palette_group_count) return k_no_layout;
    if (kind == k_palette_kind_template) return k_template_layouts[static_cast<std::size_t>(group)];
    if (kind == k_palette_kind_symbol) return k_symbol_layouts[static_cast<std::size_t>(group)];
    return k_no_layout;
}

QSize grid_picture_size(int kind, int group) {
    const palette_group_layout& l = palette_layout(kind, group);
    if (l.columns == 0) return {};
    // Fence, with 4 x 9 cells, gives 30 * 4 + 3 = 123 by 30 * 9 + 3 = 273.
    return {k_cell_pitch * l.columns + k_grid_border, k_cell_pitch * l.rows + k_grid_border};
}

palette_family family_of_kind(int kind) {
    // Every kind other than symbol, unknown ones included, maps to templates.
    return kind == k_palette_kind_symbol ? palette_family::symbols : palette_family::templates;
}

// For non-negative v this rounds half up: 49.5 gives 50.
int round_to_int(double v) { return static_cast<int>(v + 0.5); }

// At scale 150 the pitch is 45, and a 123 x 273 picture scales to 184 x 409, giving 4 columns and
// 9 rows; the 3-pixel border never adds a cell. A scale that makes the pitch 0 leaves 0 columns
// and 0 rows.
cell_grid::cell_grid(QSize picture, int scale) {
    const double s = scale / 100.0;
    pitch = static_cast<int>(k_cell_pitch * s);
    if (pitch <= 0) return;
    columns = static_cast<int>(picture.width() * s) / pitch;
    rows = static_cast<int>(picture.height() * s) / pitch;
}

int cell_grid::cell_at(QPoint p, QSize client) const {
    // A point outside the client area, or a zero pitch, hits no cell.
    if (p.x() < 0 || p.y() < 0 || p.x() >= client.width() || p.y() >= client.height() || pitch <= 0) return -1;
    const int column = p.x() / pitch;
    const int row = p.y() / pitch;
    // Points in the border past the last column or row hit no cell.
    if (column >= columns || row >= rows) return -1;
    // Row-major numbering, which matches column_of and row_of.
    return row * columns + column;
}

// With pitch 45, cell 5 of 4 columns is column 1, row 1, giving (49, 49) to (93, 92): 45 pixels
// wide and 44 high.
QRect popup_cell_rect(const cell_grid& grid, int cell) {
    const int column = grid.column_of(cell);
    const int row = grid.row_of(cell);
    const int c = grid.pitch;
    // (4 + column c, 4 + row c) to (4 + (column + 1) c, 3 + (row + 1) c), right and bottom outside.
    return QRect(QPoint(4 + column * c, 4 + row * c), QPoint(4 + (column + 1) * c - 1, 3 + (row + 1) * c - 1));
}

QSize popup_size(QSize picture, int scale) {
    const double s = scale / 100.0;
    // A 123 x 273 picture at scale 150 gives 189 x 413.
    return {static_cast<int>(picture.width() * s) + 5, static_cast<int>(picture.height() * s) + 4};
}

int palette_buttons_per_row(int client_width, int scale) {
    // At scale 150 the pitch is round(49.5) = 50, so a client 205 wide holds (205 - 5) / 50 = 4
    // buttons.
    const int pitch = round_to_int(k_button_pitch * scale / 100.0);
    // The row's ends: 3 before the first button, 2 after the last.
    return pitch > 0 ? std::max(1, (client_width - 5) / pitch) : 1;
}

// Index 5, 4 to a row, scale 150, height 120, 2 rows: row 1, x = 1 + 50 + 2 = 53, band 60, top =
// 60 + (60 - 48) / 2 - 1 = 65, side 48 + 1 = 49.
QRect palette_button_rect(int index, int scale, int client_height, int per_row, int rows) {
    const double s = scale / 100.0;
    const int side = round_to_int(k_button_picture_side * s) + 1;
    // Clamped so that the division and modulo below never divide by zero.
    per_row = std::max(1, per_row);
    rows = std::max(1, rows);
    const int row = index / per_row;
    int x = 1;
    for (int i = 0; i < index % per_row; ++i) x += round_to_int(k_button_pitch * s);
    const int band = client_height / rows;
    const int top = row * band + static_cast<int>(band - k_button_picture_side * s) / 2 - 1;
    return QRect(x + 2, top, side, side);
}

}  // namespace qv::ui
