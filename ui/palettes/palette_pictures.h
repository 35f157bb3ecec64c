// The palette pictures, drawn from the equations the cells insert: every cell's item is inserted
// into a scratch editor and painted by our own painter, empty slots as slot boxes and spaces with
// their marks, at a size that fits the cell at the palette's scale. Grid pictures (all cells of a
// button in their grid) and button pictures are made from them. Everything is made on first use
// and kept per scale.
#pragma once

#include <QColor>
#include <QImage>
#include <map>
#include <tuple>
#include <utility>

#include "ui/palettes/palette_geometry.h"

namespace qv::ui {

// The colours of the pictures: grey and white, never the transparent magenta.
inline const QColor k_picture_face{236, 236, 236};
inline const QColor k_picture_cell{255, 255, 255};
inline const QColor k_picture_rule{196, 196, 196};

class palette_pictures {
public:
    // The pictures every palette of the program shares.
    static palette_pictures& shared();

    // The equation of item `item` of group `group` painted to fit a square of `side` pixels
    // (cropped to its ink), `enlarged` percent of the size it has in a cell of that side; null for
    // a cell that inserts nothing.
    QImage cell(int kind, int group, int item, int side, int enlarged = 100);
    // A box template of frame type `frame_type` (0-36) around two letters, painted as a cell's picture
    // to fit a square of `side` pixels; null when the box cannot be made.
    QImage frame(int frame_type, int side);
    // The grid picture of a button at `scale`: trunc(W s) x trunc(H s) for the group's picture of
    // W x H pixels at scale 100, every cell's picture centred in its cell.
    const QImage& grid(int kind, int group, int scale);
    // A button picture at `scale`: round(32 s) pixels square, showing the group's own cell.
    const QImage& button(int kind, int group, int scale);
    // The item a button shows.
    static int button_item(int kind, int group);

private:
    std::map<std::tuple<int, int, int, int, int>, QImage> m_cells;
    std::map<std::pair<int, int>, QImage> m_frames;
    std::map<std::tuple<int, int, int>, QImage> m_grids;
    std::map<std::tuple<int, int, int>, QImage> m_buttons;
};

// The cell picture's square inside a cell of pitch c: a pixel of room on every side.
int cell_picture_side(int pitch);

}  // namespace qv::ui
