/*
 * Stretches the over and under braces, brackets and parentheses and the wide tilde and hat to the
 * width of their content. stretch tries the member's series of ten widening glyphs first; when
 * none reaches the width and the member has pieces, it fits three pieces, or four for a brace, and
 * falls back to a glyph when even those lack room. The choice is written into the node's
 * cinfo_stretch, which draw reads back, so stretch must run before draw for the painting to match
 * the layout. The tilde and the hat have no pieces and are always one glyph.
 */
#include "layout/stretchy/cvariable_wide.h"

#include <cmath>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_stretchy_fit.h"
#include "core/tables/ceqn_tables.h"
#include "layout/glyphs/glyph_painter.h"

namespace {

// The series' glyph and the nine wider ones after it.
constexpr int k_larger_widths = 9;
// Glyph boxes come out in layout units when a cell of a size in layout units is measured at 100 %.
constexpr float k_measure_scale = 100.0f;
// Marks a piece a member lacks: the tilde and hat have no pieces, and only the braces have a
// middle piece.
constexpr int k_none = -1;

// clang-format off
constexpr wide_member k_members[] = {
    {cvariable_code_overbrace, ceqn_symbol_overbrace,
     ceqn_symbol_overbracetp, ceqn_symbol_overbracemid, ceqn_symbol_overbracebt, ceqn_symbol_overbraceex, false},
    {cvariable_code_underbrace, ceqn_symbol_underbrace,
     ceqn_symbol_underbracetp, ceqn_symbol_underbracemid, ceqn_symbol_underbracebt, ceqn_symbol_underbraceex, true},
    {cvariable_code_overbracket, ceqn_symbol_overbracket,
     ceqn_symbol_overbrackettp, k_none, ceqn_symbol_overbracketbt, ceqn_symbol_overbracketex, false},
    {cvariable_code_underbracket, ceqn_symbol_underbracket,
     ceqn_symbol_underbrackettp, k_none, ceqn_symbol_underbracketbt, ceqn_symbol_underbracketex, true},
    {cvariable_code_overparen, ceqn_symbol_overparen,
     ceqn_symbol_overparentp, k_none, ceqn_symbol_overparenbt, ceqn_symbol_overparenex, false},
    {cvariable_code_underparen, ceqn_symbol_underparen,
     ceqn_symbol_underparentp, k_none, ceqn_symbol_underparenbt, ceqn_symbol_underparenex, true},
    {cvariable_code_overtilde, ceqn_symbol_widetilde, k_none, k_none, k_none, k_none, false},
    {cvariable_code_overhat, ceqn_symbol_widevarhat, k_none, k_none, k_none, k_none, false},
};
// clang-format on

bool has_pieces(const wide_member& m) { return m.left != k_none; }
// Only braces have a middle piece, so only they take the four-part fit and painting.
bool is_brace(const wide_member& m) { return m.middle != k_none; }

// A symbol-table entry's glyph `code_offset` codes on, in the entry's own font slot (no script
// offset), at `size` layout units with the face bits given, measured in layout units.
// A size not above 0 leaves the cell's own.
mychar measured(const ceqn& eqn, const ceq* node, int symbol, int code_offset, std::int32_t face, float size) {
    // The cell keeps its own font name when the entry's slot has none, and the glyph code wraps
    // within 16 bits.
    const ceqn_symbol* entry = ceqn_symbol_at(symbol);
    mychar c = node->cell;
    if (const mystring* name = const_cast<ceqn&>(eqn).font_name_slot(entry->font_slot)) c.name = *name;
    c.face = face;
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>((entry->code + code_offset) & 0xFFFF);
    c.measure(k_measure_scale);
    return c;
}

// The ink extremes as the measured box holds them: the top is read from box.bottom and the bottom
// from box.top.
int ink_top(const mychar& c) { return c.box.bottom; }
int ink_bottom(const mychar& c) { return c.box.top; }
int ink_height(const mychar& c) { return c.box.height(); }

}  // namespace

// Null for a code outside the table, which stretch and draw then treat as nothing to do.
const wide_member* wide_member_of(std::int32_t code) {
    for (const wide_member& m : k_members) {
        if (m.code == code) return &m;
    }
    return nullptr;
}

void cvariable_wide::stretch(ceqn* eqn, ceq* node, ceq* content) const {
    if (eqn == nullptr || node == nullptr || content == nullptr || node->parent == nullptr) return;
    if (node->kind != ceq_kind_stretchy || node->subkind != code()) return;
    const wide_member* m = wide_member_of(code());
    auto* choice = dynamic_cast<cinfo_stretch*>(node->info);
    // A node without stretch info is left untouched, since the glyph-or-pieces choice has nowhere
    // to be kept.
    if (m == nullptr || choice == nullptr) return;

    // Every member measures at its font size in layout units, whole units, so that its cell and its
    // glyph boxes are in the units of its box.
    const std::int32_t face = eqn->face_for_node(node);
    // Whole layout units, so the measured glyph boxes line up with the node's integer box.
    const float size = std::trunc(eqn->font_size_for_node(node));
    node->box.left = 0;
    node->box.top = 0;
    // The width is always the content's; only the height and baseline depend on the choice below.
    node->box.right = content->box.width();

    // Pieces are tried only when the ten glyphs of the series cannot reach the content width.
    bool one_glyph = !has_pieces(*m) || ceqn_fit_stretchy_horizontal(eqn, node, m->series, k_larger_widths);
    if (!one_glyph) {
        const bool room = is_brace(*m)
                              ? ceqn_fit_four_part_horizontal(eqn, node, m->left, m->middle, m->right, m->extension)
                              : ceqn_fit_three_part_horizontal(eqn, node, m->left, m->extension, m->right);
        // Without room for the pieces the widest glyph the width allows is used instead.
        one_glyph = !room;
    }

    int height = 0;
    int baseline = 0;
    if (one_glyph) {
        const int v = ceqn_choose_variant_by_width(eqn, node, m->series, k_larger_widths);
        // variant_used 1 tells draw to paint one glyph; variant is its offset from the series'
        // first code.
        choice->variant_used = 1;
        choice->variant = v;
        const mychar glyph = measured(*eqn, node, m->series, v, face, size);
        height = ink_height(glyph);
        // Over members sit with their baseline at the bottom of their height; under members take
        // ink_top.
        baseline = m->under ? ink_top(glyph) : height;
        node->cell = glyph;
    } else {
        choice->variant_used = 0;
        choice->variant = 0;
        if (m->under) {
            // Under symbols stand on the baseline of their smallest glyph, whatever their pieces.
            const mychar glyph = measured(*eqn, node, m->series, 0, face, size);
            height = ink_height(glyph);
            baseline = ink_top(glyph);
            node->cell = glyph;
        } else if (is_brace(*m)) {
            const mychar left = measured(*eqn, node, m->left, 0, face, size);
            const mychar middle = measured(*eqn, node, m->middle, 0, face, size);
            // A brace's pieces span from the end piece's ink bottom to the middle piece's ink top,
            // the middle standing out past the ends.
            height = ink_top(middle) - ink_bottom(left);
            baseline = ink_top(middle);
            node->cell = left;
        } else {
            const mychar left = measured(*eqn, node, m->left, 0, face, size);
            height = ink_height(left);
            baseline = height;
            node->cell = left;
        }
    }
    set_stretched_box(node, node->box.right, height, baseline);
}

void cvariable_wide::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || node == nullptr || painter->equation() == nullptr) return;
    const wide_member* m = wide_member_of(code());
    if (m == nullptr) return;
    const ceqn& eqn = *painter->equation();
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(&eqn, node->color, color);
    const qv::platform::rgb_color previous = dc->set_text_color(color);
    const auto* choice = dynamic_cast<const cinfo_stretch*>(node->info);
    // With no stretch info the series' first glyph is painted, since the variant then falls back
    // to 0.
    if (!has_pieces(*m) || choice == nullptr || choice->variant_used != 0) {
        const ceqn_symbol* entry = ceqn_symbol_at(m->series);
        myfont font;
        if (const mystring* name = const_cast<ceqn&>(eqn).font_name_slot(entry->font_slot)) font.name = *name;
        // Only the bold bit of the node's face is kept for the glyph.
        font.face = eqn.face_for_node(node) & myfont_bold;
        const float size = eqn.font_size_for_node(node);
        if (size > 0) font.size = size;
        const int variant = choice != nullptr ? choice->variant : 0;
        // The painted code wraps within 8 bits, where measured wraps within 16.
        painter->draw_glyph_in_rect(dc, font, node->box, (entry->code + variant) & 0xFF);
    } else if (is_brace(*m)) {
        painter->draw_horizontal_brace_pieces(dc, node, m->left, m->middle, m->right, m->extension);
    } else {
        painter->draw_horizontal_pieces(dc, node, m->left, m->extension, m->right);
    }
    // The context's text colour is restored so that later painting is unaffected.
    dc->set_text_color(previous);
}
