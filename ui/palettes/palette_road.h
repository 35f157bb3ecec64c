// The road of a chosen palette cell: the palette item record that names it, its drag data, its
// insertion into the active document's equation, and what the palettes ask of the main frame
// (closing the other palettes' popups, the user-item strip).
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

namespace qv::app {
class CQuorvelixDoc;
}

namespace qv::ui {

class CUserItemPalette;

// A palette cell: palette kind (0 template, 1 symbol), button (palette group) and cell (item).
struct palette_item_record {
    std::int32_t kind = 0;
    std::int32_t button = 0;
    std::int32_t cell = 0;
    bool operator==(const palette_item_record&) const = default;
};

// The drag format of a record: its three fields, 32-bit little-endian, in this order (12 bytes).
inline constexpr const char* k_palette_item_mime = "application/x-quorvelix-item";
inline constexpr int k_palette_item_bytes = 12;
QByteArray encode_palette_item(const palette_item_record& item);
// False unless the data holds a record of exactly 12 bytes.
bool decode_palette_item(const QMimeData* data, palette_item_record& item);

inline constexpr const char* k_drag_failed_message = "Could not register Quorvelix equation to the Clipboard.";

// Bits of close_palette_popups: the template bar's popup, the symbol bar's popup, the user-item
// strip's insertion mark.
inline constexpr unsigned k_frame_bar_template = 1;
inline constexpr unsigned k_frame_bar_symbol = 2;
inline constexpr unsigned k_frame_bar_user_item = 4;
inline constexpr unsigned k_frame_bar_all = 7;

// What the palettes ask of the main frame.
class palette_frame {
public:
    virtual ~palette_frame() = default;
    virtual void close_palette_popups(unsigned bits) = 0;
    // The strip of the user's items; null when the frame has none.
    virtual CUserItemPalette* user_items() = 0;
    // Tears the grid of a palette button off into its own window at a point of the screen.
    virtual void open_detached_palette(int kind, int button, QPoint global) = 0;
};
palette_frame* get_palette_frame();
void set_palette_frame(palette_frame* frame);
// Closes what the bits name on the main frame; nothing without one.
void get_frame_bar(unsigned bits);

// After a palette put something into the active document's equation: the window shows it and
// the edit is reported as any edit of the view's own (the modified flag, the title's mark, Undo,
// the style, size and colour bars).
void finish_palette_edit(qv::app::CQuorvelixDoc& doc);
// Inserts the cell into the active document's equation at its caret (kind 0 the template
// command, kind 1 the symbol command), then finishes the edit (finish_palette_edit) and closes
// the palettes' popups. False when there is no active document with a window, or the
// editor refused the cell. `modifiers`: the keymap's modifiers of the click (Shift asks the
// integrals for a stretchy sign).
bool insert_palette_cell(int kind, int button, int cell, unsigned modifiers = 0);
// The tip over a cell of a grid (its name and shortcut keys) shown for a help event of `grid` over
// `cell` (-1: none) within `rect`; no tip over a blank cell or between cells.
void show_palette_cell_tip(QWidget* grid, const QPoint& global, int kind, int button, int cell, const QRect& rect);
// Adds the cell to the main frame's user-item strip; false without one.
bool add_user_item(int kind, int button, int cell);

// Starts dragging a cell out of `source`: the record travels as the drag's own data. False when
// the drag could not be started. Tests replace the modal drag loop.
bool start_item_drag(QWidget* source, int kind, int button, int cell);
// Starts dragging an equation (its QVF text, as the view drags a selection) out of `source`.
bool start_equation_drag(QWidget* source, const std::string& qvf);
using drag_runner = std::function<Qt::DropAction(QWidget* source, QMimeData* data)>;
// The drag loop in use (the real one when null); gives the previous one.
drag_runner set_drag_runner(drag_runner runner);

}  // namespace qv::ui
