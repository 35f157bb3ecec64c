// Where things stand in the palettes: the size of every group's cell grid, the cell pitch and the
// button pitch at a palette scale, the cell under a point and the frame of a cell. All geometry is
// given at scale 100 and multiplied by scale / 100; conversions truncate toward zero.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string_view>

#include "editing/palette/palette_groups.h"

namespace qv::ui {

// Palette kinds, as the item record carries them.
inline constexpr int k_palette_kind_template = 0;
inline constexpr int k_palette_kind_symbol = 1;

// A cell picture's pitch at scale 100, and the frame a grid picture has beyond its cells.
inline constexpr int k_cell_pitch = 30;
inline constexpr int k_grid_border = 3;
// A button picture's side and the button pitch at scale 100.
inline constexpr int k_button_picture_side = 32;
inline constexpr int k_button_pitch = 33;
// The palette scales the bars and the tear-off windows offer (percent).
inline constexpr int k_palette_scales[] = {100, 150, 200};

struct palette_group_layout {
    int columns;
    int rows;
    std::string_view tear_off_key;
    std::string_view tip;  // what the group's button says when the pointer rests on it
};

// The grid of a group: columns and rows of cells, as the group's grid picture has them at scale 100.
const palette_group_layout& palette_layout(int kind, int group);
// The grid picture's size at scale 100 (30 per cell plus the frame).
QSize grid_picture_size(int kind, int group);
palette_family family_of_kind(int kind);

// The keys of the keyboard road: one per button, and one per cell for the first 36 cells.
inline constexpr std::string_view k_template_button_keys = "1234567890ABCDEFGH";
inline constexpr std::string_view k_symbol_button_keys = "IJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view k_cell_keys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// v + 0.5 truncated.
int round_to_int(double v);

// The buttons of a palette that fit one row of a client `client_width` wide at `scale` (at least one):
// a bar narrower than its buttons wraps them onto further rows rather than cutting groups off.
int palette_buttons_per_row(int client_width, int scale);
// Button `index` of a palette whose client area is `client_height` high and holds its buttons
// `per_row` to a row, each row centred in its share of the height.
QRect palette_button_rect(int index, int scale, int client_height, int per_row, int rows);

// The grid of a picture of `picture` pixels (scale 100) shown at `scale`.
struct cell_grid {
    int pitch = k_cell_pitch;
    int columns = 0;
    int rows = 0;

    cell_grid(QSize picture, int scale);
    // The cell under a point of the grid (client coordinates of the grid picture), -1 when none.
    int cell_at(QPoint p, QSize client) const;
    // Column and row of cell k.
    int column_of(int cell) const { return columns > 0 ? cell % columns : 0; }
    int row_of(int cell) const { return columns > 0 ? cell / columns : 0; }
};

// A popup's highlight frame of cell k (client coordinates of the popup).
QRect popup_cell_rect(const cell_grid& grid, int cell);
// The popup's window size for a grid picture of `picture` pixels at `scale`.
QSize popup_size(QSize picture, int scale);
// The rectangle of button i of a palette whose client area is `client_height` high.
QRect palette_button_rect(int index, int scale, int client_height);

}  // namespace qv::ui
