#pragma once
// The editing state the screen painter reads and writes. The editor carries it (it derives from
// this record), so that the painter, which sits below the editor, reaches it without knowing the
// editor; a painter that renders a plain equation (pictures, clipboard) has none. It sits with the
// glyph toolkit because the elements read its display switches (empty slots, invisible marks).

#include <cstdint>
#include <memory>

#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "platform/draw/region.h"

// Where the picture is scrolled to, the caret, the selection and the display switches of one editor.
struct ceqn_paint_state {
    ceqn_paint_state() = default;
    ceqn_paint_state(const ceqn_paint_state&) = delete;
    ceqn_paint_state& operator=(const ceqn_paint_state&) = delete;

    // The drawing origin; the equation is drawn shifted by minus origin.
    mypoint origin;
    ceq* caret_box = nullptr;
    ceq* caret_after = nullptr;
    ceq* selection_start_box = nullptr;
    ceq* selection_start_node = nullptr;
    ceq* selection_end_box = nullptr;
    ceq* selection_end_node = nullptr;
    std::uint8_t selection_active = 0;
    std::uint8_t selection_drawn = 0;
    // The inverted area now on the picture.
    std::unique_ptr<qv::platform::region> selection_region;
    std::uint8_t caret_on = 1;
    std::uint8_t caret_drawn = 0;
    // Absolute rectangle of the caret's box, the caret relative to it (left = x offset, top and
    // bottom = its vertical extent) and an extra horizontal displacement of the caret line.
    myrect caret_box_rect;
    myrect caret_rect;
    int caret_dx = 0;
    int show_max_width = 0;
    // Marks of invisible elements (spaces, struts, fills, alignment marks); off while printing.
    std::uint8_t draw_invisible_marks = 1;
    // Outlines of empty slots.
    std::uint8_t show_empty_slots = 1;
};
