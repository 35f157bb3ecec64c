/*
 * Sizes a vertical delimiter to the box it fences. fence_stretch reads the parent template's
 * lengths and computes the overhang and the height the fence mode asks for. choose_glyph_or_pieces
 * then picks one glyph of a ten-size series or falls back to pieces. Last, the baseline is placed
 * by mode, and the centred modes also reset the fenced box's baseline. The choice stays in the
 * node's cinfo_stretch and cell for fence_draw_glyphs. Angle brackets have no table member: they
 * get height and baseline the same way, but a computed width and no glyph.
 */
#include "layout/stretchy/delimiters/fence_stretch.h"

#include <algorithm>
#include <cmath>

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_stretchy_fit.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "platform/system/system.h"

namespace {

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;
using W = fence_piece_width;

// The nine larger sizes of a delimiter's glyph follow its code.
constexpr int k_larger_sizes = 9;
// The angle brackets are a quarter of the font size wide, or a seventh of what they fence.
constexpr float k_angle_width_share = 4.0f;
constexpr int k_angle_height_share = 7;
constexpr float k_percent = 100.0f;

// clang-format off
constexpr fence_member k_members[] = {
    {cvariable_code_lparen, ceqn_symbol_lparen,
     {ceqn_symbol_parenlefttp, ceqn_symbol_parenleftex, ceqn_symbol_parenleftbt}, 3, W::piece, 0,
     true, true, true, false, false},
    {cvariable_code_rparen, ceqn_symbol_rparen,
     {ceqn_symbol_parenrighttp, ceqn_symbol_parenrightex, ceqn_symbol_parenrightbt}, 3, W::piece, 2,
     true, false, true, false, false},
    {cvariable_code_lbracket, ceqn_symbol_lbracket,
     {ceqn_symbol_bracketlefttp, ceqn_symbol_bracketleftex, ceqn_symbol_bracketleftbt}, 3, W::piece, 2,
     false, false, false, false, false},
    {cvariable_code_rbracket, ceqn_symbol_rbracket,
     {ceqn_symbol_bracketrighttp, ceqn_symbol_bracketrightex, ceqn_symbol_bracketrightbt}, 3, W::piece, 2,
     false, false, false, false, false},
    {cvariable_code_lbrace, ceqn_symbol_lbrace,
     {ceqn_symbol_bracelefttp, ceqn_symbol_braceleftmid, ceqn_symbol_braceleftbt, ceqn_symbol_braceleftex}, 4,
     W::left_brace, 0, false, false, false, false, false},
    {cvariable_code_rbrace, ceqn_symbol_rbrace,
     {ceqn_symbol_bracerighttp, ceqn_symbol_bracerightmid, ceqn_symbol_bracerightbt, ceqn_symbol_bracerightex}, 4,
     W::right_brace, 0, false, false, false, false, false},
    // Floors take the bracket's extender as their top piece, ceilings as their bottom piece: a bar
    // with one foot.
    {cvariable_code_lfloor, ceqn_symbol_lfloor,
     {ceqn_symbol_bracketleftex, ceqn_symbol_bracketleftex, ceqn_symbol_bracketleftbt}, 3, W::variant0, 0,
     false, false, false, false, true},
    {cvariable_code_rfloor, ceqn_symbol_rfloor,
     {ceqn_symbol_bracketrightex, ceqn_symbol_bracketrightex, ceqn_symbol_bracketrightbt}, 3, W::variant0, 0,
     false, false, false, false, true},
    {cvariable_code_lceil, ceqn_symbol_lceil,
     {ceqn_symbol_bracketlefttp, ceqn_symbol_bracketleftex, ceqn_symbol_bracketleftex}, 3, W::variant0, 0,
     false, false, false, true, true},
    {cvariable_code_rceil, ceqn_symbol_rceil,
     {ceqn_symbol_bracketrighttp, ceqn_symbol_bracketrightex, ceqn_symbol_bracketrightex}, 3, W::variant0, 0,
     false, false, false, true, true},
    {cvariable_code_lbbracket, ceqn_symbol_lbbracket,
     {ceqn_symbol_bbracketlefttp, ceqn_symbol_bbracketleftex, ceqn_symbol_bbracketleftbt}, 3, W::piece, 2,
     false, false, false, false, false},
    {cvariable_code_rbbracket, ceqn_symbol_rbbracket,
     {ceqn_symbol_bbracketrighttp, ceqn_symbol_bbracketrightex, ceqn_symbol_bbracketrightbt}, 3, W::piece, 2,
     false, false, false, false, false},
    {cvariable_code_lopenbracket, ceqn_symbol_lopenbracket,
     {ceqn_symbol_openbracketlefttp, ceqn_symbol_openbracketleftex, ceqn_symbol_openbracketleftbt}, 3, W::piece, 2,
     false, false, false, false, false},
    {cvariable_code_ropenbracket, ceqn_symbol_ropenbracket,
     {ceqn_symbol_openbracketrighttp, ceqn_symbol_openbracketrightex, ceqn_symbol_openbracketrightbt}, 3, W::piece,
     2, false, false, false, false, false},
};
// clang-format on

// The glyph of a symbol-table entry in its font slot moved by the size offset, at the delimiter's
// point size and face, measured at the equation's scale.
mychar entry_cell(ceqn& eqn, int symbol, int slot_offset, float size_pt, std::int32_t face) {
    // A slot without a font name leaves the cell's name unset, and a non-positive size leaves its
    // size as it was. The code is cut to 16 bits.
    const ceqn_symbol* entry = ceqn_symbol_at(symbol);
    mychar c;
    if (const mystring* name = eqn.font_name_slot(entry->font_slot + slot_offset)) c.name = *name;
    if (size_pt > 0) c.size = size_pt;
    c.face = face;
    c.code = static_cast<std::uint16_t>(entry->code & 0xFFFF);
    c.measure(static_cast<float>(eqn.scale));
    return c;
}

int ink_width(const mychar& c) { return c.glyph_box().width(); }

// The overhang d0 at each end; a negative one never makes the delimiter shorter than the least
// height.
int overhang(ceqn& eqn, const fence_lengths& f, int fenced_height) {
    int d0 = round_to_int(eqn.cunit_to_layout(eqn.spacings[spacing_overhang_adjustment], f.size_pt));
    // Example: with least height 10, a fenced height of 6 and d0 -3, the delimiter would be 0
    // high. So d0 becomes trunc((10 - 6) / 2) = 2, which means the result can turn positive.
    if (d0 < 0 && static_cast<float>(fenced_height + 2 * d0) < f.least_height_exact)
        d0 = trunc_to_int((f.least_height_exact - static_cast<float>(fenced_height)) * 0.5f);
    return d0;
}

// The height by mode; false for a mode outside the table (the caller keeps the height it had).
bool delimiter_height(ceqn& eqn, const fence_lengths& f, ceq* fenced, int d0, bool angle, int& h) {
    const float v = static_cast<float>(f.level);
    const int steps = round_to_int(v * f.step);
    switch (f.mode) {
        case fence_mode_balanced: {
            // Balanced mode takes twice the larger half of the fenced box about its centre. Centre
            // 12 and bottom 30 give half 18; with d0 2 and level 0, h = 40.
            const int c = eqn.node_center_y(fenced);
            const int half = std::max(c, fenced->extent.bottom - c);
            h = 2 * (half + d0) + steps;
            break;
        }
        case fence_mode_adjusted:
        case fence_mode_centred:
            h = fenced->extent.bottom + steps + 2 * d0;
            break;
        case fence_mode_semi_fixed:
        case fence_mode_axis_semi_fixed: {
            int extra = 0;
            if (f.step > 0) {
                // k counts the whole steps, rounded, by which the fenced box exceeds the font
                // size, and a smaller box adds nothing. Size 20, step 5 and fenced height 32 give
                // k = round(12 / 5) = 2 and extra 10.
                const int k = round_to_int((static_cast<float>(fenced->extent.height()) - f.size) / f.step);
                extra = std::max(round_to_int(static_cast<float>(k) * f.step), 0);
            }
            h = trunc_to_int(f.size) + steps + 2 * d0 + extra;
            break;
        }
        case fence_mode_fixed:
            // Angle brackets truncate the whole sum once, while glyph delimiters round the level's
            // steps separately, so the two can differ by one unit.
            h = angle ? trunc_to_int(f.size + static_cast<float>(2 * d0) + v * f.step)
                      : trunc_to_int(f.size) + steps + 2 * d0;
            break;
        default:
            return false;
    }
    h = std::max(h, f.least_height);
    return true;
}

// The width of a delimiter built from pieces.
int pieces_width(ceqn& eqn, const fence_member& m, const fence_lengths& f, float size_pt, std::int32_t face,
                 const mychar& cell) {
    auto piece = [&](int i) { return entry_cell(eqn, m.pieces[i], f.slot_offset, size_pt, face); };
    switch (m.width) {
        case W::piece:
            return ink_width(piece(m.width_piece));
        case W::left_brace: {
            // The top piece is the cell.
            const mychar middle = piece(1);
            // A left brace is the top piece's ink width plus the difference between its origin and
            // the middle piece's origin.
            return ink_width(cell) + (cell.origin_x - middle.origin_x);
        }
        case W::right_brace:
            return ink_width(piece(1)) + ink_width(cell) - ink_width(piece(3));
        case W::variant0:
            // This is the series' first glyph, which fence_stretch has already measured into the
            // cell.
            return ink_width(cell);
    }
    return ink_width(cell);
}

// One glyph or pieces; answers the width. The node's box already has its height.
int choose_glyph_or_pieces(ceqn& eqn, const fence_member& m, const fence_lengths& f, ceq* node, float size_pt,
                           std::int32_t face) {
    auto* choice = dynamic_cast<cinfo_stretch*>(node->info);
    // One glyph is used when the ten-size series covers the height, or when the pieces cannot be
    // fitted. Pieces are used only when the series is too short and the pieces fit.
    bool one_glyph = ceqn_fit_stretchy_vertical(&eqn, node, m.glyph, k_larger_sizes);
    if (!one_glyph) {
        one_glyph = m.piece_count == 4
                        ? !ceqn_fit_four_part_vertical(&eqn, node, m.pieces[0], m.pieces[1], m.pieces[2], m.pieces[3])
                        : !ceqn_fit_three_part_vertical(&eqn, node, m.pieces[0], m.pieces[1], m.pieces[2]);
    }
    if (one_glyph) {
        const int n = ceqn_choose_variant_by_height(&eqn, node, m.glyph, k_larger_sizes);
        if (choice != nullptr) {
            choice->variant_used = 1;
            choice->variant = n;
        }
        // A member that keeps its smallest glyph leaves the cell at variant 0, so its width stays
        // that glyph's. The variant still goes into cinfo_stretch for drawing.
        if (!m.keeps_smallest_glyph) {
            node->cell.code = static_cast<std::uint16_t>(node->cell.code + n);
            node->cell.measure(static_cast<float>(eqn.scale));
        }
        return ink_width(node->cell);
    }
    if (choice != nullptr) {
        // variant_used 0 is what tells fence_draw_glyphs to paint the pieces.
        choice->variant_used = 0;
        choice->variant = 0;
    }
    if (m.piece_count == 4) {
        // A brace keeps its top piece in its cell.
        const mychar top = entry_cell(eqn, m.pieces[0], f.slot_offset, size_pt, face);
        // The brace's cell now holds the top piece, which the brace widths in pieces_width read as
        // the cell.
        top.copy_to(node->cell);
    }
    return pieces_width(eqn, m, f, size_pt, face, node->cell);
}

}  // namespace

const fence_member* fence_member_of(std::int32_t code) {
    for (const fence_member& m : k_members)
        if (m.code == code) return &m;
    return nullptr;
}

bool fence_is_angle(std::int32_t code) { return code == cvariable_code_langle || code == cvariable_code_rangle; }

void fence_stretch(ceqn* eqn, ceq* node, ceq* fenced) {
    if (eqn == nullptr || node == nullptr || node->parent == nullptr || fenced == nullptr) return;
    const fence_member* member = fence_member_of(node->subkind);
    const bool angle = fence_is_angle(node->subkind);
    if (member == nullptr && !angle) return;

    const fence_lengths f = fence_lengths_of(*eqn, node->parent);
    const int fenced_height = fenced->extent.height();
    const int d0 = overhang(*eqn, f, fenced_height);
    const float v = static_cast<float>(f.level);

    std::int32_t face = 0;
    float size_pt = 0;
    // Angle brackets skip the cell because they have no glyph, so their face and size stay 0 here.
    if (member != nullptr) {
        face = eqn->face_for_node(node);
        size_pt = eqn->font_size_pt_for_node(node);
        if (member->whole_point_size) size_pt = static_cast<float>(round_to_int(size_pt));
        const ceqn_symbol* entry = ceqn_symbol_at(member->glyph);
        if (const mystring* name = eqn->font_name_slot(entry->font_slot + f.slot_offset)) node->cell.name = *name;
        if (size_pt > 0) node->cell.size = size_pt;
        node->cell.face = face;
        node->cell.code = static_cast<std::uint16_t>(entry->code & 0xFFFF);
        node->cell.measure(static_cast<float>(eqn->scale));
    }

    // A mode outside the table keeps the height of the last layout; the box is moved to the
    // origin with its size.
    const int previous_height = node->box.height();
    // The box is rebuilt from the origin: height first, so the fitting calls see it, then width.
    node->box.left = 0;
    node->box.top = 0;
    int h = previous_height;
    const bool sized = delimiter_height(*eqn, f, fenced, d0, angle, h);
    node->box.bottom = h;

    int w = 0;
    if (member != nullptr) {
        w = choose_glyph_or_pieces(*eqn, *member, f, node, size_pt, face);
    } else {
        // Example: font size 20 gives 5; fencing a box 42 high raises it to 6, except in the fixed
        // mode.
        w = round_to_int(f.size / k_angle_width_share);
        if (f.mode != fence_mode_fixed) w = std::max(w, fenced_height / k_angle_height_share);
    }
    node->box.right = w;
    node->extent = node->box;
    // When the mode is unknown, the baseline from the last layout stays as it was.
    if (!sized) return;

    const float drop = f.drop;
    // The baseline is measured from the middle: h 40 and drop 5 give 25.
    auto from_middle = [&] { return trunc_to_int(static_cast<float>(h) * 0.5f + drop); };
    switch (f.mode) {
        case fence_mode_balanced:
            node->baseline = from_middle();
            break;
        case fence_mode_adjusted:
            // In adjusted mode the baseline is the fenced baseline, moved by half the level's
            // steps and by the top overhang.
            node->baseline = fenced->baseline + round_to_int(v * f.step * 0.5f) + d0;
            break;
        case fence_mode_centred:
            // Centred mode also rewrites the fenced box's baseline to its own middle plus drop, so
            // both middles share one line.
            fenced->baseline = trunc_to_int(static_cast<float>(fenced->box.height()) * 0.5f + drop);
            node->baseline = from_middle();
            break;
        case fence_mode_semi_fixed: {
            const int difference = fenced->box.height() - h;
            node->baseline =
                member != nullptr && member->halves_exactly
                    ? trunc_to_int(static_cast<float>(fenced->baseline) - static_cast<float>(difference) * 0.5f)
                    : fenced->baseline - difference / 2;
            break;
        }
        case fence_mode_axis_semi_fixed: {
            // Angle brackets take the minus sign at slot offset 0 with the node's own size and
            // face, because sizing left their face and size unset.
            const mychar minus = member != nullptr ? fence_minus_cell(*eqn, f.slot_offset, size_pt, face)
                                                   : fence_minus_cell(*eqn, 0, eqn->font_size_pt_for_node(node),
                                                                      eqn->face_for_node(node));
            fenced->baseline = trunc_to_int(static_cast<float>(fenced->box.height() / 2) + drop);
            node->baseline = fence_baseline_on_axis(minus, h);
            break;
        }
        case fence_mode_fixed:
            // Otherwise the baseline is the part of the font size above it, plus one overhang,
            // plus the above-baseline share of the level's steps.
            node->baseline = member != nullptr && member->fixed_from_middle
                                 ? from_middle()
                                 : trunc_to_int(f.above + static_cast<float>(d0) +
                                                v * f.step * (k_percent - f.below_pct) / k_percent);
            break;
        default:
            break;
    }
}
