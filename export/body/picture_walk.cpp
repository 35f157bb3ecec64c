#include "export/body/picture_walk.h"

#include <algorithm>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/stretchy/arrows/arrow_geometry.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/stretchy/delimiters/fence_draw.h"
#include "layout/stretchy/frames/frame_draw.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

// The stretchy-symbol thickness of a node, at least one unit.
int thickness_of(const ceq* n) { return std::max(n->code, 1); }

// The origin of a node's glyph at a record (characters and accents).
double glyph_x(const epsf_t& r, const ceq& n) { return n.extent.left + r.rect.left - n.cell.origin_x; }
double glyph_y(const epsf_t& r, const ceq& n) { return n.extent.bottom + r.rect.top + n.cell.glyph_box().top + 1; }

// --- Boxes ---

// Lines of content: the background in the box's fill colour, then the rule between lines.
void draw_box_rules(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        if (static_cast<std::uint32_t>(n.back_color) > 1)
            sink.background(b.left, b.top, b.right, b.bottom, n.back_color);
        box_rule_rect rule;
        if (epsf_box_rule(eqn, r, rule)) sink.fill_rect(rule.left, rule.top, rule.right, rule.bottom);
    });
}

// Box templates whose frame has a fill colour: the inside of the frame, as the screen fills it.
void draw_box_background(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq* content = r->node->first_child;
        const ceq* frame = content != nullptr ? content->next : nullptr;
        if (frame == nullptr || static_cast<std::uint32_t>(frame->back_color) <= 1) continue;
        // The frame's box is relative to its template's.
        myrect box = frame->box;
        box.offset(r->rect.left, r->rect.top);
        const frame_fill_path fill = frame_fill_figure(eqn, frame, box, r->rect);
        if (fill.path.is_empty()) continue;
        sink.background(fill.path, fill.outline, frame->back_color);
    }
}

// --- Glyphs ---

template <picture_glyph_run run>
void draw_glyph_run(ceqn&, const epsf_t* first, picture_sink& sink) {
    sink.glyph_run(first, run);
}

// Accents: bars as rectangles, the others as glyphs.
void draw_accent(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* info = dynamic_cast<const cinfo_accent*>(n.info);
        const int accent = info != nullptr ? info->accent : -1;
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        switch (accent) {
            case caccent_midbar:
            case caccent_vertical_bar:
                sink.fill_rect(b.left, b.top, b.right, b.bottom);
                break;
            case caccent_double_bar:
                sink.fill_rect(b.left, b.top, b.right, b.top + t);
                sink.fill_rect(b.left, b.bottom - t, b.right, b.bottom);
                break;
            case caccent_double_vertical_bar:
                sink.fill_rect(b.left, b.top, b.left + t, b.bottom);
                sink.fill_rect(b.right - t, b.top, b.right, b.bottom);
                break;
            default:
                sink.node_glyph(n, glyph_x(r, n), glyph_y(r, n), n.cell.code);
                break;
        }
    });
}

// Large operators: every sign the layout made room for, side by side.
void draw_largeop(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const int count = glyph_sign_count(&n);
        for (int i = 0; i < count; ++i)
            sink.node_glyph(n, r.rect.left + i * n.cell.advance - n.cell.origin_x,
                            n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void draw_widesymbol(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        sink.node_glyph(n, r.rect.left - n.cell.origin_x, n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

// --- Stretchy symbols drawn from glyphs (the placement every picture shares) ---

void draw_fences(ceqn& eqn, const epsf_t* first, picture_sink& sink) { draw_fence_glyphs(eqn, first, sink); }
void draw_wide(ceqn& eqn, const epsf_t* first, picture_sink& sink) { draw_wide_glyphs(eqn, first, sink); }
void draw_integral(ceqn& eqn, const epsf_t* first, picture_sink& sink) { draw_integral_glyphs(eqn, first, sink); }
void draw_division(ceqn& eqn, const epsf_t* first, picture_sink& sink) { draw_division_glyphs(eqn, first, sink); }
void draw_integral_element(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    draw_integral_element_glyphs(eqn, first, sink);
}

// --- Stretchy symbols drawn as figures ---

// The angle brackets, the slash and the backslash: the figure the screen fills, its arms as thick
// as the layout's exact stroke.
void draw_fence_figure(const epsf_t* first, picture_sink& sink, std::int32_t code) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const qv::platform::draw_path figure = fence_screen_figure(code, r.rect, fence_painted_stroke(&n));
        if (!figure.is_empty()) sink.fill_path(figure);
    });
}

void draw_langle(ceqn&, const epsf_t* first, picture_sink& sink) {
    draw_fence_figure(first, sink, cvariable_code_langle);
}
void draw_rangle(ceqn&, const epsf_t* first, picture_sink& sink) {
    draw_fence_figure(first, sink, cvariable_code_rangle);
}
void draw_slash(ceqn&, const epsf_t* first, picture_sink& sink) {
    draw_fence_figure(first, sink, cvariable_code_slash);
}
void draw_backslash(ceqn&, const epsf_t* first, picture_sink& sink) {
    draw_fence_figure(first, sink, cvariable_code_backslash);
}
void draw_cross(ceqn&, const epsf_t* first, picture_sink& sink) {
    draw_fence_figure(first, sink, cvariable_code_slash);
    draw_fence_figure(first, sink, cvariable_code_backslash);
}

void draw_line(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        // The transparent line takes its room and shows nothing.
        if (n.subkind == cvariable_code_horizontal_transparent_line) return;
        sink.fill_rect(r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
    });
}

void draw_vertical_double_line(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        sink.fill_rect(b.left, b.top, b.left + t, b.bottom);
        sink.fill_rect(b.right - t, b.top, b.right, b.bottom);
    });
}

void draw_vertical_triple_line(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    const double point = eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.left + t + point);
        sink.fill_rect(b.left, b.top, b.left + t, b.bottom);
        sink.fill_rect(g, b.top, g + t, b.bottom);
        sink.fill_rect(b.right - t, b.top, b.right, b.bottom);
    });
}

void draw_horizontal_double_line(ceqn&, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        sink.fill_rect(b.left, b.top, b.right, b.top + t);
        sink.fill_rect(b.left, b.bottom - t, b.right, b.bottom);
    });
}

void draw_horizontal_triple_line(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    const double point = eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.top + t + point);
        sink.fill_rect(b.left, b.top, b.right, b.top + t);
        sink.fill_rect(b.left, g, b.right, g + t);
        sink.fill_rect(b.left, b.bottom - t, b.right, b.bottom);
    });
}

void draw_angle_division(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const qv::platform::draw_path figure = cvariable_division_sign::angle_figure(eqn, &n, r.rect, thickness_of(&n));
        if (!figure.is_empty()) sink.fill_path(figure);
    });
}

// The radical sign as the screen strokes it: each stroke of the sign's figure from the centre of the
// pixel it starts at to that of the pixel it ends at, with round ends, the slope and the bar at the
// exact thickness of the layout.
void draw_radical(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    std::vector<picture_stroke> lines;
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* sign = dynamic_cast<const cvariable_radical*>(cvariable_element::of(&n));
        if (sign == nullptr) return;
        const std::vector<radical_stroke> strokes = sign->strokes(eqn, &n);
        if (strokes.empty()) return;
        // The strokes are placed in the node's box; the record's is absolute.
        const double dx = r.rect.left - n.box.left + 0.5, dy = r.rect.top - n.box.top + 0.5;
        const int h = thickness_of(&n);
        const double exact = cvariable_element::painted_stroke(&n);
        lines.clear();
        for (const radical_stroke& s : strokes)
            lines.push_back({s.from.x + dx, s.from.y + dy, s.to.x + dx, s.to.y + dy,
                             s.pen == h ? exact : static_cast<double>(s.pen)});
        sink.strokes(lines);
    });
}

// Frame outlines (the frame box symbol): bands filled, lines stroked.
void draw_frame(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const frame_figure_path figure = frame_outline_figure(eqn, r->node, r->rect);
        if (figure.path.is_empty()) continue;
        if (figure.bands)
            sink.fill_path(figure.path);
        else
            sink.stroke_path(figure.path, figure.width);
    }
}

// Arrows, double arrows, arrow pairs, harpoons and harpoon pairs: each outline of the arrow's figure
// (heads from the equation's arrowhead glyphs, shafts reaching across the symbol's box).
void draw_arrows(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) {
        const ceq& n = *r->node;
        // The heads are scaled to the size level of the template that holds the arrow, and an
        // arrowhead record that cannot draw is replaced by the built-in head, as on the screen.
        const std::int32_t level = n.parent != nullptr ? n.parent->size_index() : n.size_index();
        for (const arrow_outline& outline : arrow_outlines(eqn, n.subkind, level, r->rect)) {
            if (outline.size() < 3) continue;
            qv::platform::draw_path p;
            // The outline names pixels; the figure runs through their centres.
            for (std::size_t i = 0; i < outline.size(); ++i) {
                if (i == 0)
                    p.move_to(outline[i].x + 0.5, outline[i].y + 0.5);
                else
                    p.line_to(outline[i].x + 0.5, outline[i].y + 0.5);
            }
            p.close();
            sink.fill_polygon(p);
        }
    }
}

// The vertical arrows, which the pictures draw nothing for.
void draw_nothing(ceqn&, const epsf_t*, picture_sink&) {}

// The drawers of the stretchy symbols, indexed by cvariable_code; an entry is never null.
const picture_drawer k_stretchy_drawers[cvariable_code_count] = {
    draw_radical,                 // sqrt
    draw_integral,                // integral
    draw_integral,                // ointegral
    draw_fences,                  // lparen
    draw_fences,                  // rparen
    draw_fences,                  // lbracket
    draw_fences,                  // rbracket
    draw_fences,                  // lbrace
    draw_fences,                  // rbrace
    draw_langle,                  // langle
    draw_rangle,                  // rangle
    draw_fences,                  // lfloor
    draw_fences,                  // rfloor
    draw_fences,                  // lceil
    draw_fences,                  // rceil
    draw_wide,                    // overbrace
    draw_wide,                    // underbrace
    draw_wide,                    // overbracket
    draw_wide,                    // underbracket
    draw_wide,                    // overparen
    draw_wide,                    // underparen
    draw_slash,                   // slash
    draw_line,                    // vertical_line
    draw_line,                    // horizontal_line
    draw_vertical_double_line,    // vertical_double_line
    draw_horizontal_double_line,  // horizontal_double_line
    draw_nothing,                 // uparrow
    draw_nothing,                 // downarrow
    draw_nothing,                 // updownarrow
    draw_arrows,                  // leftarrow
    draw_arrows,                  // rightarrow
    draw_arrows,                  // leftrightarrow
    draw_division,                // division
    draw_fences,                  // lbbracket
    draw_fences,                  // rbbracket
    draw_division,                // rdivision
    draw_backslash,               // backslash
    draw_cross,                   // cross
    draw_frame,                   // box
    draw_fences,                  // lopenbracket
    draw_fences,                  // ropenbracket
    draw_wide,                    // overtilde
    draw_wide,                    // overhat
    draw_integral,                // oint_arrow_r
    draw_integral,                // oint_arrow_l
    draw_arrows,                  // sright_lleft_arrows
    draw_arrows,                  // lright_sleft_arrows
    draw_arrows,                  // lright_lleft_arrows
    draw_arrows,                  // sright_lleft_harpoons
    draw_arrows,                  // lright_sleft_harpoons
    draw_arrows,                  // lright_lleft_harpoons
    draw_arrows,                  // left_harpoon_up
    draw_arrows,                  // left_harpoon_down
    draw_arrows,                  // right_harpoon_up
    draw_arrows,                  // right_harpoon_down
    draw_angle_division,          // angle_division
    draw_angle_division,          // angle_division_variable
    draw_vertical_triple_line,    // vertical_triple_line
    draw_horizontal_triple_line,  // horizontal_triple_line
    draw_line,                    // horizontal_transparent_line
    draw_horizontal_double_line,  // horizontal_double_line_b
    draw_horizontal_double_line,  // horizontal_double_line_c
    draw_radical,                 // rsqrt
};

void draw_stretchy(ceqn& eqn, const epsf_t* first, picture_sink& sink) {
    picture_stretchy_drawer(first->node->subkind)(eqn, first, sink);
}

// The drawer of an entry whose head is this node; null for nodes that draw nothing.
picture_drawer drawer_of(const ceq& node) {
    switch (node.kind) {
        case ceq_kind_box:
            return draw_box_rules;
        case ceq_kind_template:
            return node.subkind == ctempl_code_box ? draw_box_background : nullptr;
        case ceq_kind_char:
            switch (node.subkind) {
                case ceq_char_typed:
                    return draw_glyph_run<picture_glyph_run::typed>;
                case ceq_char_symbol:
                    return draw_glyph_run<picture_glyph_run::symbol>;
                case ceq_char_double_byte:
                    return draw_glyph_run<picture_glyph_run::two_byte>;
                default:
                    return nullptr;
            }
        case ceq_kind_accent:
            return draw_accent;
        case ceq_kind_stretchy:
            return draw_stretchy;
        case ceq_kind_largeop:
            return draw_largeop;
        case ceq_kind_widesymbol:
            return draw_widesymbol;
        case ceq_kind_integral:
            return draw_integral_element;
        default:
            return nullptr;
    }
}

}  // namespace

picture_drawer picture_stretchy_drawer(int code) {
    return code >= 0 && code < cvariable_code_count ? k_stretchy_drawers[code] : draw_nothing;
}

void walk_picture(ceqn& eqn, const picture_records& records, picture_sink& sink) {
    records.for_each_entry([&](const epsf_t& head) {
        const ceq* node = head.node;
        if (node == nullptr) return;
        sink.begin_entry(*node);
        // Boxes name no colour for the entry: their backgrounds name their own, and a writer that
        // keeps a current colour draws their rules in it.
        if (node->kind != ceq_kind_box && node->kind != ceq_kind_multibox) sink.colour(node->color);
        const picture_drawer draw = drawer_of(*node);
        if (draw == nullptr) return;
        if (!sink.wants_records(*node)) {
            draw(eqn, &head, sink);
            return;
        }
        for (const epsf_t* r = &head; r != nullptr && r->node != nullptr; r = r->next) {
            epsf_t alone = *r;
            alone.next = nullptr;
            sink.begin_record(*r);
            draw(eqn, &alone, sink);
            sink.end_record(*r);
        }
    });
}
