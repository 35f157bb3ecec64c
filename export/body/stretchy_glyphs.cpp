/*
 * Draws stretchy symbols (fences, wide accents, integrals, long-division signs and integral
 * elements) into a `stretchy_glyph_sink`, one drawing record at a time through `for_each_epsf`.
 * Each `draw_*` function looks up the node's member table and its stretch choice. It then either
 * stretches one glyph over the record's rect with `glyph_in_box`, or builds the symbol from
 * pieces. Piece building puts the end pieces on the box edges, an optional middle piece at the
 * centre, and extenders in the gaps. The helpers share a `drawing`, which pairs the equation with
 * the sink. The `place_*` entry points give other code the same piece building over a box of its
 * own.
 */
#include "export/body/stretchy_glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_wide.h"
#include "layout/stretchy/delimiters/fence_stretch.h"
#include "platform/system/system.h"

namespace {

// The view points into `s`, so it is only valid while `s` lives. A string with no data gives an
// empty view rather than one built from a null pointer.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// Borrows the equation and the sink for one draw call and owns neither; every helper reaches both
// through it.
struct drawing {
    ceqn& eqn;
    stretchy_glyph_sink& sink;
};

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

// Measuring a piece at 100 % keeps its font size's units (layout units).
constexpr float k_piece_measure_scale = 100.0f;
// No gap needs more extenders than this; a longer run means the pieces cannot close it.
constexpr int k_max_extenders = 4096;
// An arrow contour is set this share of its width off the centre, against its turn.
constexpr float k_arrow_contour_shift = 0.07f;
// How far the curve of a long-division sign reaches into the bar: a share of the scale, and at least.
constexpr std::uint32_t k_division_overlap_share = 1000;
// The overlap is scale / share, but never below the least value. At a scale of 4000 this gives 4
// for the division sign and 5 (4000 / 800) for the other sign, whose floor is 2.
constexpr int k_division_least_overlap = 1;
constexpr std::uint32_t k_rdivision_overlap_share = 800;
constexpr int k_rdivision_least_overlap = 2;

// `abs` makes the size come out the same whichever way the box's edges are stored.
int ink_height(const mychar& c) { return std::abs(c.box.bottom - c.box.top); }
int ink_width(const mychar& c) { return std::abs(c.box.right - c.box.left); }
// The glyph-box edges with y upward: box.top is the ink bottom, box.bottom the ink top.
int ink_bottom_up(const mychar& c) { return c.box.top; }
int ink_top_up(const mychar& c) { return c.box.bottom; }

// One piece of a delimiter: the symbol entry's glyph in the font of its slot at the node's size,
// bold kept and italic dropped, measured in layout units.
mychar piece_char(ceqn& eqn, const ceq* node, int index) {
    // The code keeps 16 bits here, while the sink calls elsewhere keep only 8. A non-positive size
    // leaves `mychar`'s own size in place.
    const ceqn_symbol* symbol = ceqn_symbol_at(index);
    mychar c;
    if (const mystring* name = eqn.font_name_slot(symbol->font_slot)) c.name = *name;
    c.face = eqn.face_for_node(node) & myfont_bold;
    const float size = eqn.font_size_for_node(node);
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>(symbol->code & 0xFFFF);
    c.measure(k_piece_measure_scale);
    return c;
}

// The next position of a run of extenders, or `from` itself when the piece would not advance.
int next_step(int from, float advance) { return trunc_to_int(static_cast<float>(from) + advance); }

// Extenders from y down to y_end, each overlapping the one before by a point, then one more whose
// ink bottom lies on y_end. The run moves downward by at least a unit per extender and has a
// bounded count, so that a blank or missing glyph cannot keep it going.
void fill_vertical_gap(drawing& w, stretchy_glyph_sink& s, const mychar& ext, int x, int y, int y_end) {
    // `pt` is one point in layout units, which is how much each extender overlaps the next. The
    // loop runs while a whole extender still fits in the remaining gap. The last piece then closes
    // the gap flush with `y_end`, overlapping whatever is left over.
    const float pt = w.eqn.to_layout(1.0f);
    const int h = ink_height(ext);
    for (int i = 0; i < k_max_extenders && h < y_end - y; ++i) {
        s.piece(ext, x, y + ink_top_up(ext));
        // Each step moves by the extender's ink top less a point. With `y` = 100, an ink top of 30
        // and `pt` = 2, the next `y` is 128. If rounding or a blank glyph leaves `next` at or
        // before `y`, the step becomes the ink height, or 1 when that is 0.
        int next = next_step(y, static_cast<float>(ink_top_up(ext)) - pt);
        if (next <= y) next = y + std::max(h, 1);
        y = next;
    }
    s.piece(ext, x, y_end + ink_bottom_up(ext));
}

void fill_horizontal_gap(drawing& w, stretchy_glyph_sink& s, const mychar& ext, int baseline, int x, int x_end) {
    const float pt = w.eqn.to_layout(1.0f);
    const int wd = ink_width(ext);
    // This is the horizontal twin of the vertical fill. Each step is the extender's advance past
    // its origin, less a point. The final piece is set so that its ink ends exactly at `x_end`.
    for (int i = 0; i < k_max_extenders && wd < x_end - x; ++i) {
        s.piece(ext, x - ext.origin_x, baseline);
        int next = next_step(x, static_cast<float>(ext.advance - ext.origin_x) - pt);
        if (next <= x) next = x + std::max(wd, 1);
        x = next;
    }
    s.piece(ext, x_end - ext.origin_x - wd, baseline);
}

void vertical_pieces(drawing& w, const myrect& n, const ceq* node, int top, int extender, int bottom) {
    ceqn& eqn = w.eqn;
    const mychar t = piece_char(eqn, node, top), e = piece_char(eqn, node, extender), b = piece_char(eqn, node, bottom);
    const float pt = eqn.to_layout(1.0f);
    // The column's left edge is taken from the smaller origin of the top and bottom pieces, and
    // the extender shares that x.
    const int x = n.left - std::min(t.origin_x, b.origin_x);
    stretchy_glyph_sink& s = w.sink;
    s.begin_pieces();
    s.piece(t, x, n.top + ink_top_up(t));
    s.piece(b, x, n.bottom + ink_bottom_up(b));
    // The gap starts a point inside the top piece and ends a point inside the bottom piece, so the
    // extenders overlap both ends and no seam shows.
    const int y = trunc_to_int(static_cast<float>(n.top + ink_top_up(t)) - pt);
    const int y_end = trunc_to_int(static_cast<float>(n.bottom - ink_height(b)) + pt);
    fill_vertical_gap(w, s, e, x, y, y_end);
}

void vertical_brace_pieces(drawing& w, const myrect& n, const ceq* node, int top, int middle, int bottom,
                           int extender) {
    ceqn& eqn = w.eqn;
    const mychar t = piece_char(eqn, node, top), m = piece_char(eqn, node, middle);
    const mychar b = piece_char(eqn, node, bottom), e = piece_char(eqn, node, extender);
    const float pt = eqn.to_layout(1.0f);
    const int height = n.height();
    // A brace aligns its column on the middle and bottom pieces rather than on the top.
    const int x = n.left - std::min(m.origin_x, b.origin_x);
    stretchy_glyph_sink& s = w.sink;
    s.begin_pieces();
    s.piece(t, x, n.top + ink_top_up(t));
    s.piece(b, x, n.bottom + ink_bottom_up(b));
    // This centres the middle piece's ink on the box. With a height of 200 and middle ink 40 high,
    // the ink spans `n.top` + 80 to `n.top` + 120.
    s.piece(m, x, n.top + ink_bottom_up(m) + round_to_int(0.5f * static_cast<float>(ink_height(m) + height)));
    // There are two runs of extenders. One goes from under the top piece to the middle's upper ink
    // edge, the other from the middle's lower ink edge to the bottom piece. Each run end is pushed
    // a point into its neighbour.
    fill_vertical_gap(w, s, e, x, trunc_to_int(static_cast<float>(n.top + ink_top_up(t)) - pt),
                      trunc_to_int(static_cast<float>(n.top + (height - ink_height(m)) / 2) + pt));
    fill_vertical_gap(w, s, e, x, trunc_to_int(static_cast<float>(n.top + (height + ink_height(m)) / 2) - pt),
                      trunc_to_int(static_cast<float>(n.bottom - ink_height(b)) + pt));
}

void horizontal_pieces(drawing& w, const myrect& n, const ceq* node, int left, int extender, int right) {
    ceqn& eqn = w.eqn;
    const mychar l = piece_char(eqn, node, left), e = piece_char(eqn, node, extender), r = piece_char(eqn, node, right);
    const float pt = eqn.to_layout(1.0f);
    // All horizontal pieces sit on the node's baseline, measured from the top of the record's box.
    const int baseline = n.top + node->baseline;
    stretchy_glyph_sink& s = w.sink;
    s.begin_pieces();
    s.piece(l, n.left - l.origin_x, baseline);
    // The right piece is placed so that its ink ends on `n.right`; the left piece's origin sits on
    // `n.left` less its origin offset.
    s.piece(r, n.right - r.origin_x - ink_width(r), baseline);
    // The fill runs from the left piece's advance, less a point, to the right piece's ink start,
    // plus a point.
    fill_horizontal_gap(w, s, e, baseline, trunc_to_int(static_cast<float>(n.left - l.origin_x + l.advance) - pt),
                        trunc_to_int(static_cast<float>(n.right - r.origin_x - ink_width(r)) + pt));
}

void horizontal_brace_pieces(drawing& w, const myrect& n, const ceq* node, int left, int middle, int right,
                             int extender) {
    ceqn& eqn = w.eqn;
    const mychar l = piece_char(eqn, node, left), m = piece_char(eqn, node, middle);
    const mychar r = piece_char(eqn, node, right), e = piece_char(eqn, node, extender);
    const float pt = eqn.to_layout(1.0f);
    const int baseline = n.top + node->baseline;
    // This centres the middle piece's ink. With `n.left` = 0, a width of 300, ink 40 wide and an
    // origin of 5, `middle_x` is 150 − 20 − 5 = 125.
    const int middle_x = n.left + n.width() / 2 - ink_width(m) / 2 - m.origin_x;
    stretchy_glyph_sink& s = w.sink;
    s.begin_pieces();
    s.piece(l, n.left - l.origin_x, baseline);
    s.piece(r, n.right - r.origin_x - ink_width(r), baseline);
    s.piece(m, middle_x, baseline);
    fill_horizontal_gap(w, s, e, baseline, trunc_to_int(static_cast<float>(n.left - l.origin_x + l.advance) - pt),
                        trunc_to_int(static_cast<float>(middle_x) + pt));
    fill_horizontal_gap(w, s, e, baseline, trunc_to_int(static_cast<float>(middle_x + m.advance) - pt),
                        trunc_to_int(static_cast<float>(n.right - r.origin_x - ink_width(r)) + pt));
}

// The glyph of a symbol-table entry (plus `variant`) in its slot's font, stretched over `box`.
void slot_glyph_in_box(drawing& w, const myrect& box, int symbol, int variant, std::int32_t face, float size_pt) {
    // The glyph code is the entry's code plus the variant, kept to 8 bits. A slot with no font
    // name passes an empty family to the sink.
    const ceqn_symbol* entry = ceqn_symbol_at(symbol);
    const mystring* name = w.eqn.font_name_slot(entry->font_slot);
    w.sink.glyph_in_box(box, name != nullptr ? name_of(*name) : std::string_view(), face, size_pt,
                        static_cast<std::uint8_t>((entry->code + variant) & 0xFF));
}

// Null when the node's info is absent or is not a `cinfo_stretch`. The callers treat null as
// "stretch one glyph, variant 0".
const cinfo_stretch* choice_of(const ceq& n) { return dynamic_cast<const cinfo_stretch*>(n.info); }

// The point size of a node's size level.
float level_points(ceqn& eqn, const ceq* node) {
    // Falls back to the base size when the node's size level has no unit.
    const cunit* size = eqn.size_unit(node->size_index());
    return size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
}

// The row the equation's own INT shape gives an integral symbol.
const ceqn_symbol* shape_row(const ceqn& eqn, int symbol) {
    return ceqn_symbol_with_choices(symbol, eqn.sum_choice(), eqn.int_choice());
}

// The width the signs of an integral symbol take (as its sizing measured them).
int integral_signs_width(ceqn& eqn, const ceq& node) {
    // A single glyph is as wide as its glyph box. When the sign is built from pieces
    // (`variant_used` 0), the width instead runs from the bottom piece's origin to the cell's ink
    // right. Further signs then add an advance each: one sign 50 wide, three signs and an advance
    // of 40 give 50 + 2 × 40 = 130.
    const cinfo_stretch* choice = choice_of(node);
    int wd = node.cell.glyph_box().width();
    if (choice != nullptr && choice->variant_used == 0) {
        const ceqn_symbol* bottom_row = ceqn_symbol_at(ceqn_symbol_integralbt);
        mychar bottom = node.cell;
        if (const mystring* name = eqn.font_name_slot(bottom_row->font_slot)) bottom.name = *name;
        bottom.code = static_cast<std::uint16_t>(bottom_row->code & 0xFF);
        bottom.measure(static_cast<float>(eqn.scale));
        wd = node.cell.glyph_box().right + node.cell.origin_x - bottom.origin_x;
    }
    return wd + (cvariable_element::sign_count(&node) - 1) * node.cell.advance;
}

// A contour (of a stretchy integral or an integral node) `width` x `height`, centred on `box`.
myrect centred_on(const myrect& box, int width, int height) {
    // Integer halving is used: for a box from 0 to 100 and a width of 30, `left` is 50 − 15 = 35.
    const int left = (box.left + box.right) / 2 - width / 2;
    const int top = (box.top + box.bottom) / 2 - height / 2;
    myrect r;
    r.set(left, top, left + width, top + height);
    return r;
}

// The circulation arrow of a contour integral, stretched over the contour moved off its centre.
void arrow_contour(drawing& w, myrect r, bool turns_right, std::int32_t face, float size_pt) {
    // With a contour 200 wide the shift is round(14.0) = 14 units. A right turn moves the arrow
    // left, and a left turn moves it right.
    const int shift = round_to_int(k_arrow_contour_shift * static_cast<float>(r.width()));
    r.offset(turns_right ? -shift : shift, 0);
    slot_glyph_in_box(w, r, turns_right ? ceqn_symbol_circlearrowrightcenter : ceqn_symbol_circlearrowleftcenter, 0,
                      face, size_pt);
}

}  // namespace

void draw_fence_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const fence_member* m = fence_member_of(n.subkind);
        if (m == nullptr) return;
        const cinfo_stretch* choice = choice_of(n);
        // A choice with `variant_used` 0 means the fence is built from pieces: four piece indices
        // make a brace with a middle piece, otherwise top, extender and bottom. Any other case
        // stretches the member's glyph plus the chosen variant.
        if (choice != nullptr && choice->variant_used == 0) {
            if (m->piece_count == 4)
                vertical_brace_pieces(w, r.rect, &n, m->pieces[0], m->pieces[1], m->pieces[2], m->pieces[3]);
            else
                vertical_pieces(w, r.rect, &n, m->pieces[0], m->pieces[1], m->pieces[2]);
            return;
        }
        slot_glyph_in_box(w, r.rect, m->glyph, choice != nullptr ? choice->variant : 0,
                          w.eqn.face_for_node(&n) & myfont_bold, w.eqn.font_size_pt_for_node(&n));
    });
}

void draw_wide_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const wide_member* m = wide_member_of(n.subkind);
        if (m == nullptr) return;
        const cinfo_stretch* choice = choice_of(n);
        // A single glyph is drawn when the member has no left piece, there is no choice, or a
        // sized variant was used. Otherwise the symbol is built from pieces, with a middle piece
        // only when the member gives one.
        if (m->left < 0 || choice == nullptr || choice->variant_used != 0) {
            slot_glyph_in_box(w, r.rect, m->series, choice != nullptr ? choice->variant : 0,
                              w.eqn.face_for_node(&n) & myfont_bold, w.eqn.font_size_pt_for_node(&n));
        } else if (m->middle >= 0) {
            horizontal_brace_pieces(w, r.rect, &n, m->left, m->middle, m->right, m->extension);
        } else {
            horizontal_pieces(w, r.rect, &n, m->left, m->extension, m->right);
        }
    });
}

void draw_integral_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const int count = cvariable_element::sign_count(&n);
        const int advance = n.cell.advance;
        const cinfo_stretch* choice = choice_of(n);
        // A box widened for its contour holds the signs in its middle.
        const int left = r.rect.left + std::max(r.rect.width() - integral_signs_width(eqn, n), 0) / 2;
        const float size_pt = eqn.font_size_pt_for_node(&n);
        if (choice != nullptr && choice->variant_used == 0) {
            // Each sign gets its own column one advance wide, built from the integral's top,
            // extender and bottom pieces.
            for (int i = 0; i < count; ++i) {
                myrect one;
                one.set(left + i * advance, r.rect.top, left + (i + 1) * advance, r.rect.bottom);
                vertical_pieces(w, one, &n, ceqn_symbol_integraltp, ceqn_symbol_integralex, ceqn_symbol_integralbt);
            }
        } else {
            // The sized glyph comes from the row the equation's own shape choices give
            // `ceqn_symbol_xint`, plus the chosen variant. Each sign box is as wide as the cell's
            // ink and steps by one advance.
            const ceqn_symbol* series = shape_row(eqn, ceqn_symbol_xint);
            const mystring* name = eqn.font_name_slot(series->font_slot);
            const int variant = choice != nullptr ? choice->variant : 0;
            const int ink = n.cell.glyph_box().width();
            for (int i = 0; i < count; ++i) {
                myrect one;
                one.set(left + i * advance, r.rect.top, left + i * advance + ink, r.rect.bottom);
                w.sink.glyph_in_box(one, name != nullptr ? name_of(*name) : std::string_view(), eqn.face_for_node(&n),
                                    size_pt, static_cast<std::uint8_t>((series->code + variant) & 0xFF));
            }
        }
        // A plain integral has no contour. Any other subkind gets a contour `int_sign_advance`
        // high and as wide as the signs' span plus that height.
        if (n.subkind == cvariable_code_integral) return;
        const int height = eqn.int_sign_advance(&n);
        const myrect contour = centred_on(r.rect, (count - 1) * advance + height, height);
        if (n.subkind == cvariable_code_ointegral) {
            // The ellipse's stroke is the bar thickness at the node's size level, and never
            // thinner than 1.
            const float exact = eqn.cunit_to_layout(eqn.spacings[spacing_bar_thickness], level_points(eqn, &n));
            w.sink.ellipse(contour, std::max(static_cast<double>(exact), 1.0));
        } else {
            arrow_contour(w, contour, n.subkind == cvariable_code_oint_arrow_r, eqn.face_for_node(&n) & myfont_bold,
                          size_pt);
        }
    });
}

void draw_division_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        // `t` is the bar thickness, read from the node's code and never less than 1. The division
        // subkind puts the bar along the top, and the other subkind puts it along the bottom.
        const int t = std::max(n.code, 1);
        const myrect& b = r.rect;
        const bool over = n.subkind == cvariable_code_division;
        // The bar along the top (or the bottom), then the curve down the sign's left side.
        w.sink.fill_rect(b.left, over ? b.top : b.bottom - t, b.right, over ? b.top + t : b.bottom);
        const int curve_symbol = over ? ceqn_symbol_rparen : ceqn_symbol_lparen;
        mychar c;
        if (const mystring* name = eqn.font_name_slot(ceqn_symbol_at(curve_symbol)->font_slot)) c.name = *name;
        c.face = n.cell.face;
        const float size = eqn.font_size_pt_for_node(&n);
        if (size > 0) c.size = size;
        c.code = static_cast<std::uint16_t>(ceqn_symbol_at(ceqn_symbol_rparen)->code & 0xFFFF);
        c.measure(static_cast<float>(eqn.scale));
        myrect target;
        // The curve's box is one unit narrower than its ink. It reaches `overlap` units into the
        // bar so that the curve and the bar join. For example, with `t` = 3 and an overlap of 4,
        // it starts 1 unit above `b.top`.
        if (over) {
            const int overlap =
                std::max(static_cast<int>(eqn.scale / k_division_overlap_share), k_division_least_overlap);
            target.set(b.left, b.top + t - overlap, b.left + c.glyph_box().width() - 1, b.bottom);
        } else {
            const int overlap =
                std::max(static_cast<int>(eqn.scale / k_rdivision_overlap_share), k_rdivision_least_overlap);
            target.set(b.left, b.top, b.left + c.glyph_box().width() - 1, b.bottom - t + overlap);
        }
        w.sink.glyph_in_box(target, name_of(c.name), c.face, c.size, static_cast<std::uint8_t>(c.code & 0xFF));
    });
}

void draw_integral_element_glyphs(ceqn& eqn, const epsf_t* first, stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const mychar& c = n.cell;
        const int count = glyph_sign_count(&n);
        // The contour's height is the larger of the sign advance and the glyph's ink width.
        const int sign = std::max(eqn.int_sign_advance(&n), c.glyph_box().width());
        const bool contoured =
            n.subkind == k_contour_ellipse || n.subkind == k_contour_right_arrow || n.subkind == k_contour_left_arrow;
        const int signs = (count - 1) * c.advance + c.glyph_box().width();
        // Only a contoured element centres its signs in the rect; the others start at its left
        // edge.
        const int inset = contoured ? std::max(r.rect.width() - signs, 0) / 2 : 0;
        // The baseline is the rect's bottom shifted by the glyph box's lower edge, so the ink
        // rests on the rect's bottom.
        const int baseline = r.rect.bottom + c.glyph_box().top;
        for (int i = 0; i < count; ++i)
            w.sink.node_glyph(n, r.rect.left + inset + i * c.advance - c.origin_x, baseline, c.code);
        // An element with no signs draws no contour, even when its subkind asks for one.
        if (count == 0 || !contoured) return;
        const myrect contour = centred_on(r.rect, (count - 1) * c.advance + sign, sign);
        if (n.subkind == k_contour_ellipse) {
            // The stroke thickness follows the parent's size level when there is a parent, and the
            // node's own otherwise.
            const ceq* sized = n.parent != nullptr ? n.parent : &n;
            const float exact = eqn.cunit_to_layout(eqn.spacings[spacing_bar_thickness], level_points(eqn, sized));
            w.sink.ellipse(contour, std::max(static_cast<double>(exact), 1.0));
        } else {
            arrow_contour(w, contour, n.subkind == k_contour_right_arrow, c.face & myfont_bold, c.size);
        }
    });
}

// The `place_*` functions wrap the piece builders for callers that hold only an equation and a
// sink.
void place_vertical_pieces(ceqn& eqn, const myrect& box, const ceq* node, int top, int extender, int bottom,
                           stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    vertical_pieces(w, box, node, top, extender, bottom);
}

void place_horizontal_pieces(ceqn& eqn, const myrect& box, const ceq* node, int left, int extender, int right,
                             stretchy_glyph_sink& sink) {
    drawing w{eqn, sink};
    horizontal_pieces(w, box, node, left, extender, right);
}
