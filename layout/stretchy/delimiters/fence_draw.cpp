/*
 * Paints the vertical delimiters once fence_stretch has sized them. fence_draw_glyphs follows the
 * cinfo_stretch choice that sizing left: pieces when variant_used is 0, otherwise one glyph
 * advanced by the stored variant, both handed to glyph_painter. fence_draw_path draws the angle
 * brackets, slash and backslash. For vector output it strokes the open centre line from
 * fence_path_points at the stroke width; on screen it fills the closed outline from
 * fence_screen_figure at the fractional painted stroke.
 */
#include "layout/stretchy/delimiters/fence_draw.h"

#include <algorithm>
#include <utility>

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/delimiters/fence_stretch.h"
#include "platform/draw/draw_context.h"

using qv::platform::pixel_point;

namespace {

// The node's colour as painted; black when its id is not in the equation's table.
qv::platform::rgb_color node_color(const glyph_painter* painter, const ceq* node) {
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(painter->equation(), node->color, color);
    return color;
}

}  // namespace

qv::platform::draw_path fence_screen_figure(std::int32_t code, const myrect& box, double w) {
    // m is the vertical middle, and each arm is w thick horizontally. A left angle bracket in box
    // (0,0,10,20) with w 2 gives (8,0), (10,0), (2,10), (10,20), (8,20), (0,10): the outer edge
    // runs out to the right corners and the inner edge comes back through the tip.
    const double l = box.left, t = box.top, r = box.right, b = box.bottom, m = (t + b) / 2.0;
    std::vector<std::pair<double, double>> p;
    switch (code) {
        case cvariable_code_langle:
            p = {{r - w, t}, {r, t}, {l + w, m}, {r, b}, {r - w, b}, {l, m}};
            break;
        case cvariable_code_rangle:
            p = {{l, t}, {l + w, t}, {r, m}, {l + w, b}, {l, b}, {r - w, m}};
            break;
        case cvariable_code_slash:
            p = {{r - w, t}, {r, t}, {l + w, b}, {l, b}};
            break;
        case cvariable_code_backslash:
            p = {{l + w, t}, {l, t}, {r - w, b}, {r, b}};
            break;
        // Any other code leaves the point list empty, so the path stays empty.
        default:
            break;
    }
    qv::platform::draw_path path;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i == 0) {
            path.move_to(p[i].first, p[i].second);
        } else {
            path.line_to(p[i].first, p[i].second);
        }
    }
    if (!p.empty()) path.close();
    return path;
}

double fence_painted_stroke(const ceq* node) { return cvariable_element::painted_stroke(node); }

void fence_draw_glyphs(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    if (dc == nullptr || painter == nullptr || node == nullptr || painter->equation() == nullptr) return;
    const fence_member* m = fence_member_of(node->subkind);
    if (m == nullptr) return;
    ceqn& eqn = *painter->equation();
    const qv::platform::rgb_color previous = dc->set_text_color(node_color(painter, node));
    const auto* choice = dynamic_cast<const cinfo_stretch*>(node->info);
    // choose_glyph_or_pieces records variant_used 0 when it builds the delimiter from pieces. A
    // node without a cinfo_stretch takes the glyph branch with variant 0.
    if (choice != nullptr && choice->variant_used == 0) {
        // Braces have four pieces (top, middle, bottom, extension); the others have three (top,
        // extension, bottom).
        if (m->piece_count == 4)
            painter->draw_vertical_brace_pieces(dc, node, m->pieces[0], m->pieces[1], m->pieces[2], m->pieces[3]);
        else
            painter->draw_vertical_pieces(dc, node, m->pieces[0], m->pieces[1], m->pieces[2]);
    } else {
        const ceqn_symbol* entry = ceqn_symbol_at(m->glyph);
        myfont font;
        // The font slot is the entry's slot moved by the size level's offset, as in sizing. Only
        // the bold bit of the face is kept, and a non-positive size leaves the font's own size.
        if (const mystring* name = eqn.font_name_slot(entry->font_slot + ceq_font_slot_offset(node->size_index())))
            font.name = *name;
        font.face = eqn.face_for_node(node) & myfont_bold;
        const float size = eqn.font_size_for_node(node);
        if (size > 0) font.size = size;
        const int variant = choice != nullptr ? choice->variant : 0;
        // The drawn code is the series' first code advanced by the chosen variant, kept to its low
        // byte.
        painter->draw_glyph_in_rect(dc, font, node->box, (entry->code + variant) & 0xFF);
    }
    dc->set_text_color(previous);
}

// The stroke thickness is carried in the node's code field. A value of 0 or below gives 1, and so
// does a null node.
int fence_stroke_width(const ceq* node) { return node != nullptr ? std::max(node->code, 1) : 1; }

std::vector<pixel_point> fence_path_points(std::int32_t code, const myrect& box, int w, bool vector) {
    const int l = box.left, t = box.top, r = box.right, b = box.bottom, m = (box.top + box.bottom) / 2;
    switch (code) {
        case cvariable_code_langle:
            // Vector output gets an open centre line for a pen of width w to stroke. The screen
            // gets the same six outline corners as fence_screen_figure, in whole pixels.
            if (vector) return {{r - w, t}, {l, m}, {r - w, b}};
            return {{r - w, t}, {r, t}, {l + w, m}, {r, b}, {r - w, b}, {l, m}};
        case cvariable_code_rangle:
            if (vector) return {{l + w, t}, {r, m}, {l + w, b}};
            return {{l, t}, {l + w, t}, {r, m}, {l + w, b}, {l, b}, {r - w, m}};
        case cvariable_code_slash:
            if (vector) return {{r, t}, {l, b}};
            return {{r - w, t}, {r, t}, {l + w, b}, {l, b}};
        case cvariable_code_backslash:
            if (vector) return {{l, t}, {r, b}};
            return {{l + w, t}, {l, t}, {r - w, b}, {r, b}};
        default:
            return {};
    }
}

void fence_draw_path(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    if (node != nullptr) fence_draw_path(dc, painter, node, node->subkind);
}

void fence_draw_path(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node, std::int32_t figure_code) {
    if (dc == nullptr || painter == nullptr || node == nullptr) return;
    const int w = fence_stroke_width(node);
    const qv::platform::rgb_color color = node_color(painter, node);
    const bool vector = is_vector_output();
    qv::platform::scoped_brush brush(*dc, qv::platform::brush{qv::platform::brush_style::solid, color});
    // Only vector output widens the pen to the stroke; on screen the thickness is built into the
    // outline itself.
    qv::platform::scoped_pen pen(*dc, qv::platform::pen{qv::platform::pen_style::solid, vector ? w : 0, color});
    if (vector) {
        const auto line = fence_path_points(figure_code, node->box, w, true);
        // A figure code outside the four gives no points, so nothing is drawn.
        if (line.size() >= 2) dc->polyline(line);
        return;
    }
    // On the screen the figure is filled at its exact stroke thickness over the box's edges, smooth
    // as the glyphs beside it.
    const qv::platform::draw_path figure = fence_screen_figure(figure_code, node->box, fence_painted_stroke(node));
    if (!figure.is_empty()) dc->fill_path_smooth(figure, qv::platform::fill_mode::winding);
}
