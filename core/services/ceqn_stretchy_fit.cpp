/*
 * Measures symbol-table glyphs in a node's font to decide how a stretchy symbol covers the height
 * or width of the node's box, changing nothing in the tree. Every glyph goes through glyph(). It
 * takes the symbol's row as the equation shows it, shifts the row's font slot by the node's size
 * level, keeps only the bold bit of the node's face and measures at the node's font size. The fit
 * tests compare the box with the node's size or with a spacing threshold. The variant choice walks
 * consecutive codes until one is nearer the target, and the three- and four-part tests check
 * whether the middle or extender piece fits between the end pieces.
 */
#include "core/services/ceqn_stretchy_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/base/mychar.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "platform/system/system.h"

namespace {

// Every glyph here is measured with the same factor, so extents taken by different functions
// compare directly.
constexpr float measure_factor = 100.0f;
constexpr float horizontal_size_factor = 1.5f;

// The symbol's row as the equation shows it: the integral signs follow its own INT shape.
const ceqn_symbol* row_of(const ceqn& eqn, int symbol) {
    return ceqn_symbol_with_choices(symbol, eqn.sum_choice(), eqn.int_choice());
}

// The glyph `code` of the symbol's font in the node's font, measured.
mychar glyph(const ceqn& eqn, const ceq* node, int symbol, int code, bool whole_size) {
    const ceqn_symbol* entry = row_of(eqn, symbol);
    mychar c;
    // A slot outside the font table leaves the glyph's default font name in place.
    const int slot = entry->font_slot + ceq_font_slot_offset(node->size_index());
    if (slot >= 0 && slot < ceqn_font_slot_count) c.name = eqn.font_names[slot];
    c.face = eqn.face_for_node(node) & myfont_bold;
    float size = eqn.font_size_for_node(node);
    // Whole sizes drop the fraction, e.g. 10.8 points is measured at 10; a size of zero or less
    // keeps the glyph's default size.
    if (whole_size) size = std::trunc(size);
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>(code);
    c.measure(measure_factor);
    return c;
}

mychar symbol_glyph(const ceqn& eqn, const ceq* node, int symbol, bool whole_size) {
    return glyph(eqn, node, symbol, row_of(eqn, symbol)->code & 0xFFFF, whole_size);
}

// The node's size in points (its size level).
float node_points(ceqn& eqn, const ceq* node) {
    // Without a unit for the node's size level the base size is used unchanged.
    const cunit* size = eqn.size_unit(node->size_index());
    return size != nullptr ? cunit_in_points(*size, eqn.base_size_pt()) : eqn.base_size_pt();
}

// Rounds half up for non-negative values: 2.5 gives 3, 2.4 gives 2.
int rounded(float v) { return qv::platform::trunc_to_int(v + 0.5f); }

}  // namespace

// True when the box height is below the node's size in layout units, or below a threshold. The
// threshold is the spacing for variable integrals (xint) or for vertical fences; when that spacing
// rounds to zero, it is the height of the glyph at the row's code plus code_offset. Null arguments
// give false.
bool ceqn_fit_stretchy_vertical(ceqn* eqn, const ceq* node, int symbol, int code_offset) {
    if (eqn == nullptr || node == nullptr) return false;
    const float s = node_points(*eqn, node);
    const spacing_index index = symbol == ceqn_symbol_xint ? spacing_variable_integrals : spacing_vertical_fences;
    const int t = rounded(eqn->cunit_to_layout(eqn->spacings[index], s));
    const int h = node->box.height();
    if (eqn->to_layout(s) > static_cast<float>(h)) return true;
    int g = t;
    if (t == 0) {
        // The sum is cut to 8 bits, so it wraps: a code of 250 with offset 10 measures code 4.
        const int code = static_cast<std::uint8_t>(row_of(*eqn, symbol)->code + code_offset);
        g = glyph(*eqn, node, symbol, code, false).box.height();
    }
    return g > h;
}

// Same test on the width with the horizontal-fence spacing, except that the size is first scaled
// by 1.5: a node whose size is 100 layout units answers true for any width under 150.
bool ceqn_fit_stretchy_horizontal(ceqn* eqn, const ceq* node, int symbol, int code_offset) {
    if (eqn == nullptr || node == nullptr) return false;
    const float s = node_points(*eqn, node);
    const int t = rounded(eqn->cunit_to_layout(eqn->spacings[spacing_horizontal_fences], s));
    const int w = node->box.width();
    if (horizontal_size_factor * eqn->to_layout(s) > static_cast<float>(w)) return true;
    int g = t;
    if (t == 0) {
        const int code = static_cast<std::uint8_t>(row_of(*eqn, symbol)->code + code_offset);
        g = glyph(*eqn, node, symbol, code, false).box.width();
    }
    return g > w;
}

// Returns i in 0..count so that the glyph at code + i is the one nearest the target. It stops at
// the first i where the target falls below the midpoint of the extents of codes code + i and code
// + i + 1. With extents 10, 14, 20 and a target of 13, the first midpoint is 12 and the second 17,
// so 1 is returned. Null arguments or a count of zero or less give 0.
static int choose_variant(ceqn* eqn, const ceq* node, int symbol, int count, bool by_height) {
    if (eqn == nullptr || node == nullptr || count <= 0) return 0;
    // A count of 25 becomes 19, so at most twenty codes, the base and 19 variants, are measured.
    count = std::min(count, ceqn_max_stretchy_variants - 1);
    const int code = row_of(*eqn, symbol)->code & 0xFFFF;
    const std::uint32_t target = static_cast<std::uint32_t>(by_height ? node->box.height() : node->box.width());
    // The variants share the font and differ in their code alone: one cell is measured again for
    // each, and only as far as the first variant that is large enough, as fences are mostly small.
    mychar c = glyph(*eqn, node, symbol, code, false);
    const auto extent = [&] { return static_cast<std::uint32_t>(by_height ? c.box.height() : c.box.width()); };
    std::uint32_t smaller = extent();
    for (int i = 0; i < count; ++i) {
        c.code = static_cast<std::uint16_t>(code + i + 1);
        c.measure(measure_factor);
        const std::uint32_t larger = extent();
        if (target < (smaller + larger) / 2) return i;
        smaller = larger;
    }
    // A target past every midpoint takes the largest variant measured.
    return count;
}

int ceqn_choose_variant_by_height(ceqn* eqn, const ceq* node, int symbol, int count) {
    return choose_variant(eqn, node, symbol, count, true);
}

int ceqn_choose_variant_by_width(ceqn* eqn, const ceq* node, int symbol, int count) {
    return choose_variant(eqn, node, symbol, count, false);
}

// In cell coordinates (y down from the top of the cell): the glyph box's top and bottom.
static int cell_top(const mychar& c) { return c.ascent - c.box.bottom; }
static int cell_bottom(const mychar& c) { return c.ascent - c.box.top; }

// cell_top(b) - b.ascent comes to -b.box.bottom, so the room is the box height less the bottom
// piece's box.bottom and the top piece's cell bottom. With height 100, b.box.bottom 20 and a top
// piece of ascent 80 and box.top 50, the room is 100 - 20 - 30 = 50: a middle piece 50 tall fits,
// one 51 tall does not.
bool ceqn_fit_three_part_vertical(ceqn* eqn, const ceq* node, int top, int middle, int bottom) {
    if (eqn == nullptr || node == nullptr) return false;
    const mychar t = symbol_glyph(*eqn, node, top, true);
    const mychar m = symbol_glyph(*eqn, node, middle, true);
    const mychar b = symbol_glyph(*eqn, node, bottom, true);
    const int room = node->box.height() + (cell_top(b) - b.ascent) - cell_bottom(t);
    return m.box.height() <= room;
}

// The middle piece's ascent also comes out of the room, and the extender must fit in half of what
// is left, so a room of 41 allows an extender 20 tall.
bool ceqn_fit_four_part_vertical(ceqn* eqn, const ceq* node, int top, int middle, int bottom, int extender) {
    if (eqn == nullptr || node == nullptr) return false;
    const mychar t = symbol_glyph(*eqn, node, top, true);
    const mychar m = symbol_glyph(*eqn, node, middle, true);
    const mychar b = symbol_glyph(*eqn, node, bottom, true);
    const mychar e = symbol_glyph(*eqn, node, extender, true);
    const int room = node->box.height() + (cell_top(b) - b.ascent) - m.ascent - cell_bottom(t);
    return e.box.height() <= room / 2;
}

// The room is the box width corrected by the difference of the two origins, less the left piece's
// advance and the right piece's box width; the middle piece fits when its width is within it.
bool ceqn_fit_three_part_horizontal(ceqn* eqn, const ceq* node, int left, int middle, int right) {
    if (eqn == nullptr || node == nullptr) return false;
    const mychar l = symbol_glyph(*eqn, node, left, true);
    const mychar m = symbol_glyph(*eqn, node, middle, true);
    const mychar r = symbol_glyph(*eqn, node, right, true);
    const int room = node->box.width() + l.origin_x - r.origin_x - l.advance - r.box.width();
    return m.box.width() <= room;
}

// As in the three-part test, with the middle piece's advance also taken off and the extender held
// to half the room.
bool ceqn_fit_four_part_horizontal(ceqn* eqn, const ceq* node, int left, int middle, int right, int extender) {
    if (eqn == nullptr || node == nullptr) return false;
    const mychar l = symbol_glyph(*eqn, node, left, true);
    const mychar m = symbol_glyph(*eqn, node, middle, true);
    const mychar r = symbol_glyph(*eqn, node, right, true);
    const mychar e = symbol_glyph(*eqn, node, extender, true);
    const int room = node->box.width() + l.origin_x - r.origin_x - m.advance - l.advance - r.box.width();
    return e.box.width() <= room / 2;
}
