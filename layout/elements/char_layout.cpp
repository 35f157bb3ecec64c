/*
 * Lays out character nodes and their accents: it picks each glyph, measures it, and sets the
 * node's box, ink extent and baseline. ceqn_layout_char chooses the glyph (the symbol table's
 * code, passed through the Greek remap when the node is Greek-styled but not in a Greek font). It
 * keeps the last metrics when the font request is unchanged, and otherwise measures through a
 * 256-slot memo keyed by font name, face, size, code, scale, output quality and the display
 * context's generation. Accents are sized by ceqn_layout_accent before place_accents stacks them,
 * after which everything is shifted so the box starts at 0,0. A wider horizontal strut just before
 * the character can widen its box.
 */
#include "layout/elements/char_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/base/myvm.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/geometry/row_spacing.h"

namespace {

// Turns the baseline displacement setting into a share of the size.
constexpr float percent = 100.0f;
// Share of the point size that widens an italic character's ink when centring above accents; half
// of it moves the accent right, e.g. 0.15 × 12 pt = 1.8 pt, so about 0.9 pt.
constexpr float italic_shift_share = 0.15f;

// Symbols centred on the row's middle.
constexpr int centred_symbols[] = {ceqn_symbol_div, ceqn_symbol_equal, ceqn_symbol_minus, ceqn_symbol_plus,
                                   ceqn_symbol_times};

// A wider horizontal strut with code 3 centres the ink in the widened box, code 5 puts it at the
// right, and any other code leaves the ink where it is.
constexpr int strut_centre = 3;
constexpr int strut_right = 5;

// Greek letters of the program's Greek font layout moved to a standard symbol font's positions.
constexpr std::pair<std::uint16_t, std::uint16_t> greek_remap[] = {
    {67, 71},   {70, 90},   {71, 72},   {72, 81},   {74, 75},   {75, 76},   {76, 77},   {77, 78},
    {78, 88},   {81, 82},   {82, 83},   {83, 84},   {84, 85},   {85, 70},   {86, 67},   {87, 89},
    {88, 87},   {89, 161},  {90, 85},   {91, 98},   {92, 107},  {93, 121},  {99, 103},  {102, 101},
    {103, 122}, {105, 113}, {106, 74},  {107, 105}, {108, 107}, {109, 108}, {110, 109}, {111, 110},
    {112, 120}, {113, 111}, {114, 112}, {115, 118}, {116, 114}, {117, 182}, {118, 115}, {119, 86},
    {120, 116}, {121, 117}, {122, 102}, {123, 106}, {124, 99},  {125, 121}, {126, 119},
};

// Glyph metrics of recent cells, by everything that decides them (font name, face, size, code,
// scale, output quality and the measuring context): typing measures the same few glyphs again and
// again, and a hit here skips building and hashing a font request.
// Names are kept as plain bytes: the table outlives nothing (a static string could be freed after
// the allocator it came from). A font request reads at most the first 31 bytes of a name; longer
// names are measured every time.
constexpr std::uint32_t memo_name_bytes = 32;
// One memo slot; used stays false until the first miss fills it, and quality and generation make
// an entry miss once the font quality or display context changes.
struct glyph_memo_entry {
    bool used = false;
    char name[memo_name_bytes] = {};
    std::uint32_t name_length = 0;
    std::int32_t face = 0;
    float size = 0;
    std::uint16_t code = 0;
    float scale = 0;
    std::uint8_t quality = 0;
    std::uint32_t generation = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    float leading = 0;
    std::int32_t advance = 0;
    std::int32_t origin_x = 0;
    myrect box;
};
// Power of two so a hash picks its slot by masking with size − 1, e.g. 0x1234 & 255 = 0x34.
constexpr std::uint32_t glyph_memo_size = 256;  // a power of two
glyph_memo_entry glyph_memo[glyph_memo_size];

// Lengths are compared first, and memcmp runs only on non-empty names; stored names are always
// under 32 bytes, since longer ones never reach the memo.
bool same_name(const glyph_memo_entry& e, const mystring& name) {
    return e.name_length == name.length() && (e.name_length == 0 || std::memcmp(e.name, name.data(), e.name_length) == 0);
}

// Direct-mapped: each hash has exactly one slot, a hit copies the stored metrics into the cell,
// and a miss measures and overwrites that slot, evicting whatever held it.
void measure_cell(mychar& cell, float scale) {
    if (cell.name.length() >= memo_name_bytes) {
        cell.measure(scale);
        return;
    }
    const std::uint32_t generation = the_vm.display_dc_generation();
    const std::uint8_t quality = font_quality();
    std::uint32_t h = static_cast<std::uint32_t>(cell.name.hash());
    h = h * 31u + cell.code;
    h = h * 31u + static_cast<std::uint32_t>(cell.face);
    // The size's exact float bits go into the hash, so 12.0 and 12.5 pt usually land in different
    // slots.
    h = h * 31u + std::bit_cast<std::uint32_t>(cell.size);
    glyph_memo_entry& e = glyph_memo[h & (glyph_memo_size - 1)];
    // Every key field, the name bytes included, must match; a slot held by another glyph with the
    // same hash is treated as a miss.
    if (e.used && e.code == cell.code && e.face == cell.face && e.size == cell.size && e.scale == scale &&
        e.quality == quality && e.generation == generation && same_name(e, cell.name)) {
        cell.ascent = e.ascent;
        cell.descent = e.descent;
        cell.leading = e.leading;
        cell.advance = e.advance;
        cell.origin_x = e.origin_x;
        cell.box = e.box;
        return;
    }
    cell.measure(scale);
    e.used = true;
    e.name_length = cell.name.length();
    if (e.name_length != 0) std::memcpy(e.name, cell.name.data(), e.name_length);
    e.face = cell.face;
    e.size = cell.size;
    e.code = cell.code;
    e.scale = scale;
    e.quality = quality;
    e.generation = generation;
    e.ascent = cell.ascent;
    e.descent = cell.descent;
    e.leading = cell.leading;
    e.advance = cell.advance;
    e.origin_x = cell.origin_x;
    e.box = cell.box;
}

struct char_size {
    float points;  // the character's size level in points
    float units;   // the same in layout units
};

// Converts the node's size-level unit to points against the base size, falling back to the base
// size when there is no unit, and gives both points and layout units.
char_size size_of(const ceqn* eqn, const ceq* node) {
    const float base = eqn->base_size_pt();
    const cunit* size = const_cast<ceqn*>(eqn)->size_unit(node->size_index());
    const float points = size != nullptr ? size->to_points(base) : base;
    return {points, eqn->to_layout(points)};
}

// A spacing setting evaluated at the given point size and rounded to layout units.
int spacing_at(const ceqn* eqn, spacing_index i, float points) {
    return round_to_int(eqn->cunit_to_layout(eqn->spacings[i], points));
}

// Character nodes always carry a cinfo_char (or none).
cinfo_char* char_info(ceq* n) { return static_cast<cinfo_char*>(n->info); }

// Yields 0 for an accent node without an accent record.
std::int32_t accent_code(const ceq* accent) {
    const auto* info = dynamic_cast<const cinfo_accent*>(accent->info);
    return info != nullptr ? info->accent : 0;
}

bool is_line_accent(std::int32_t code) {
    return code == caccent_midbar || code == caccent_double_bar || code == caccent_vertical_bar ||
           code == caccent_double_vertical_bar;
}

// Unions r into into; the bottom grows only when bottom_too, which only through accents pass.
void grow_to(myrect& into, const myrect& r, bool bottom_too) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    if (bottom_too) into.bottom = std::max(into.bottom, r.bottom);
}

void move_to(ceq* accent, int left, int top) { accent->box.offset(left - accent->box.left, top - accent->box.top); }

// Puts a through accent on the character's ink.
void place_through(ceq* node, ceq* accent, int thickness, int point) {
    const myrect& e = node->extent;
    const int cx = e.left + e.width() / 2;
    const int cy = e.top + e.height() / 2;
    auto centre = [&](int w, int h) {
        accent->box.set(0, 0, w, h);
        move_to(accent, cx - w / 2, cy - h / 2);
    };
    switch (accent_code(accent)) {
    case 0:
    case 17:
    case 18:
        centre(accent->extent.width(), accent->extent.height());
        break;
    case caccent_midbar:
        accent->extent.set(0, 0, e.width(), thickness);
        centre(e.width(), thickness);
        break;
    case caccent_double_bar:
        accent->extent.set(0, 0, e.width(), thickness + point + thickness);
        centre(e.width(), thickness + point + thickness);
        break;
    case caccent_vertical_bar:
    case caccent_double_vertical_bar: {
        const int w = accent_code(accent) == caccent_vertical_bar ? thickness : thickness + point + thickness;
        const int h = e.height() + 2 * point;
        accent->extent.set(0, 0, w, h);
        accent->box.set(0, 0, w, h);
        move_to(accent, cx - w / 2, e.top - point);
        break;
    }
    default:
        break;
    }
}

void place_accents(ceqn* eqn, ceq* node, cinfo_char* info, const char_size& size) {
    node->box.set(0, 0, node->box.width(), node->extent.bottom);
    // One point in layout units: the gap between stacked above accents and the gap in double bars.
    const int point = trunc_to_int(eqn->to_layout(1.0f));

    // Above.
    int previous_top = 0;
    // The first above accent is centred on the ink and sits the accent gap above it, yet at least
    // the embellishment height above the baseline (min takes the higher). Each later one is
    // centred on the box grown so far and sits one point above the previous accent's top.
    for (ceq* a = info->accent_slot[caccent_above]; a != nullptr; a = a->next) {
        const bool first = a == info->accent_slot[caccent_above];
        const int left = first ? node->extent.left : node->box.left;
        const int ink = first ? node->extent.width() : node->box.width();
        int x;
        if ((node->cell.face & myfont_italic) != 0) {
            const int shift = trunc_to_int(eqn->to_layout(italic_shift_share * size.points));
            x = left + round_to_int(static_cast<float>(ink + shift - a->box.width()) * 0.5f);
        } else {
            x = left + round_to_int(static_cast<float>(ink - a->box.width()) * 0.5f);
        }
        int bottom;
        if (first) {
            bottom = std::min(node->extent.top - spacing_at(eqn, spacing_accent_min_gap, size.points),
                              node->baseline - spacing_at(eqn, spacing_embellishment_height, size.points));
        } else {
            bottom = previous_top - point;
        }
        move_to(a, x, bottom - a->box.height());
        previous_top = a->box.top;
        grow_to(node->box, a->box, false);
    }
    // Before and after: primes at their own height beside the ink.
    const int prime_bottom = node->baseline - spacing_at(eqn, spacing_prime_height, size.points);
    const int left_gap = spacing_at(eqn, spacing_left_prime_offset, size.points);
    int right_edge = node->extent.left - left_gap;
    for (ceq* a = info->accent_slot[caccent_before]; a != nullptr; a = a->next) {
        move_to(a, right_edge - a->box.width(), prime_bottom - a->box.height());
        right_edge = a->box.left - left_gap;
        grow_to(node->box, a->box, false);
    }
    const int right_gap = spacing_at(eqn, spacing_prime_offset, size.points);
    int left_edge = node->extent.right + right_gap;
    for (ceq* a = info->accent_slot[caccent_after]; a != nullptr; a = a->next) {
        move_to(a, left_edge, prime_bottom - a->box.height());
        left_edge = a->box.right + right_gap;
        grow_to(node->box, a->box, false);
    }
    // At least 1 unit, so a through line still shows at sizes where the setting rounds to 0.
    const int thickness = std::max(spacing_at(eqn, spacing_through_line_thickness, size.points), 1);
    for (ceq* a = info->accent_slot[caccent_through]; a != nullptr; a = a->next) {
        place_through(node, a, thickness, point);
        grow_to(node->box, a->box, true);
    }
    // Below accents are not moved here; they only widen and lift the box.
    for (ceq* a = info->accent_slot[caccent_below]; a != nullptr; a = a->next) grow_to(node->box, a->box, false);

    // Accents above give the box a negative top, so everything (accents, extent, box, baseline)
    // shifts together to put the box's top-left at 0,0; an accent top at −30 moves the baseline
    // down by 30.
    const int dx = -node->box.left;
    const int dy = -node->box.top;
    for (ceq* a = info->accents; a != nullptr; a = a->next_accent) a->box.offset(dx, dy);
    node->extent.offset(dx, dy);
    node->box.offset(dx, dy);
    node->baseline += dy;
    // The ink extent reaches up to the highest accent's ink.
    for (ceq* a = info->accents; a != nullptr; a = a->next_accent)
        node->extent.top = std::min(node->extent.top, a->box.top + a->extent.top);
}

}  // namespace

// Linear search over the pairs; a code not in the table comes back unchanged.
std::uint16_t ceqn_symbol_glyph_remap(std::uint16_t code) {
    for (const auto& [from, to] : greek_remap) {
        if (from == code) return to;
    }
    return code;
}

void ceqn_layout_accent(ceqn* eqn, ceq* accent) {
    if (eqn == nullptr || accent == nullptr) return;
    const std::int32_t code = accent_code(accent);
    // Bar accents have no glyph: they take the owner's box and store the bar thickness in code, at
    // the owner's size or the base size without an owner.
    if (is_line_accent(code)) {
        const ceq* owner = accent->parent;
        if (owner != nullptr) accent->box = owner->box;
        const float points = owner != nullptr ? eqn->font_size_pt_for_node(owner) : eqn->base_size_pt();
        accent->code = spacing_at(eqn, spacing_bar_thickness, points);
        return;
    }
    // A glyph accent measures its symbol through the memo; box and extent are both the glyph's
    // size at the origin.
    accent->cell.face = eqn->face_for_node(accent);
    accent->cell.code = static_cast<std::uint16_t>(ceqn_symbol_at(accent->code)->code);
    const float points = eqn->font_size_pt_for_node(accent);
    if (points > 0) accent->cell.size = points;
    eqn->font_name_for_node(accent, accent->cell.name);
    measure_cell(accent->cell, static_cast<float>(eqn->scale));
    const myrect& g = accent->cell.box;
    accent->box.set(0, 0, g.width(), g.height());
    accent->extent = accent->box;
}

void ceqn_layout_char(ceqn* eqn, ceq* node) {
    if (eqn == nullptr || node == nullptr) return;
    cinfo_char* info = char_info(node);
    const char_size size = size_of(eqn, node);
    const float displacement = eqn->spacings[spacing_baseline_displacement].value;
    // The part of the size above the baseline, e.g. 100 units with displacement 25 gives a floor
    // of 75.
    const int ascent_floor = trunc_to_int(size.units * (percent - displacement) / percent);

    std::uint16_t glyph = static_cast<std::uint16_t>(node->code);
    if (node->subkind == ceq_char_symbol) {
        glyph = static_cast<std::uint16_t>(ceqn_symbol_at(node->code)->code);
        if ((node->style == ceqn_style_lower_greek || node->style == ceqn_style_upper_greek) &&
            !eqn->is_greek_node(node))
            glyph = ceqn_symbol_glyph_remap(glyph);
    }
    // A character laid out before at this scale (a new scale lays everything out afresh) keeps its
    // metrics while it asks for the same glyph of the same font.
    const mystring& name = eqn->font_name_ref(node);
    const std::int32_t face = eqn->face_for_node(node);
    const float points = eqn->font_size_pt_for_node(node);
    // With no positive point size there is nothing to compare, and the cell keeps its earlier
    // size.
    const bool same_request = node->has_flag(CEQ_LAID_OUT) && node->cell.code == glyph && node->cell.face == face &&
                              (points <= 0 || node->cell.size == points) && mystring_equal(node->cell.name, name);
    if (!same_request) {
        // The name reference can be the cell's own name, so the copy is skipped then.
        if (&name != &node->cell.name) node->cell.name = name;
        node->cell.face = face;
        if (points > 0) node->cell.size = points;
        node->cell.code = glyph;
        measure_cell(node->cell, static_cast<float>(eqn->scale));
    }

    const myrect& g = node->cell.box;  // y up: top is the ink bottom, bottom the ink top
    const int ink_top = g.bottom;
    const int ink_width = g.width();
    // A short glyph still gets the floor's height above the baseline: with floor 75 and ink top
    // 60, ascent is 75 and the ink extent moves down 15.
    const int ascent = std::max(ascent_floor, ink_top);
    node->box.set(0, 0, ink_width, node->cell.descent + ascent);
    node->extent.set(0, 0, ink_width, g.height());
    node->extent.offset(0, ascent - ink_top);
    node->baseline = ascent;
    // These symbols put their ink middle on the axis: baseline = ink middle + floor − (floor +
    // descent share) / 2, e.g. floor 75 and share 25 put the baseline 25 below the ink's middle.
    if (node->subkind == ceq_char_symbol &&
        std::find(std::begin(centred_symbols), std::end(centred_symbols), node->code) != std::end(centred_symbols)) {
        const int descent_share = trunc_to_int(size.units * displacement / percent);
        node->baseline = (node->extent.top + node->extent.bottom) / 2 + ascent_floor - (ascent_floor + descent_share) / 2;
    }

    if (info != nullptr && info->accents != nullptr) {
        // The accents are sized only now: a line accent starts from the character's box, and before
        // the measuring above that box still held the last layout's, grown by these same accents,
        // so every layout again would stack them higher.
        for (ceq* a = info->accents; a != nullptr; a = a->next_accent) ceqn_layout_accent(eqn, a);
        place_accents(eqn, node, info, size);
    }

    // A horizontal strut just before the character that is wider than the box widens the box to
    // the strut's width.
    const ceq* strut = node->previous;
    if (strut != nullptr && strut->kind == ceq_kind_mathstrut_h && strut->extent.width() > node->box.width()) {
        const int wide = strut->extent.width();
        node->box.right = node->box.left + wide;
        const int ink = node->extent.width();
        if (strut->code == strut_centre) node->extent.offset((wide - ink) / 2 - node->extent.left, 0);
        if (strut->code == strut_right) node->extent.offset(wide - ink - node->extent.left, 0);
    }
}
