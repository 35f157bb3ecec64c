#include "layout/elements/chars/char_layout.h"

#include <algorithm>
#include <utility>

#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/geometry/placement.h"
#include "layout/geometry/row_spacing.h"

namespace {

constexpr float percent = 100.0f;
constexpr float italic_shift_share = 0.15f;

// Symbols centred on the row's middle.
constexpr int centred_symbols[] = {ceqn_symbol_div, ceqn_symbol_equal, ceqn_symbol_minus, ceqn_symbol_plus,
                                   ceqn_symbol_times};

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

struct char_size {
    float points;  // the character's size level in points
    float units;   // the same in layout units
};

char_size size_of(const ceqn* eqn, const ceq* node) {
    const float base = eqn->base_size_pt();
    const cunit* size = const_cast<ceqn*>(eqn)->size_unit(node->size_index());
    const float points = size != nullptr ? size->to_points(base) : base;
    return {points, eqn->to_layout(points)};
}

int spacing_at(const ceqn* eqn, spacing_index i, float points) {
    return round_to_int(eqn->cunit_to_layout(eqn->spacings[i], points));
}

std::int32_t accent_code(const ceq* accent) {
    const auto* info = dynamic_cast<const cinfo_accent*>(accent->info);
    return info != nullptr ? info->accent : 0;
}

bool is_line_accent(std::int32_t code) {
    return code == caccent_midbar || code == caccent_double_bar || code == caccent_vertical_bar ||
           code == caccent_double_vertical_bar;
}

// Sets a through accent on the character's ink: marks and strokes centred on the ink's middle,
// vertical bars standing a point beyond the ink at the top and the bottom.
void place_through(ceq* node, ceq* accent, int thickness, int point) {
    const myrect& ink = node->extent;
    const mypoint middle = middle_of(ink);
    auto centre = [&](int w, int h) {
        accent->box.set(0, 0, w, h);
        put_middle_at(accent->box, middle);
    };
    switch (accent_code(accent)) {
        case 0:
        case 17:
        case 18:
            centre(accent->extent.width(), accent->extent.height());
            break;
        case caccent_midbar:
            accent->extent.set(0, 0, ink.width(), thickness);
            centre(ink.width(), thickness);
            break;
        case caccent_double_bar:
            accent->extent.set(0, 0, ink.width(), thickness + point + thickness);
            centre(ink.width(), thickness + point + thickness);
            break;
        case caccent_vertical_bar:
        case caccent_double_vertical_bar: {
            const int w = accent_code(accent) == caccent_vertical_bar ? thickness : thickness + point + thickness;
            const int h = ink.height() + 2 * point;
            accent->extent.set(0, 0, w, h);
            accent->box.set(0, 0, w, h);
            put_top_left_at(accent->box, middle.x - w / 2, line_above(ink, point));
            break;
        }
        default:
            break;
    }
}

// Sets the accents around the character. The character's box starts at its ink's bottom and takes
// each accent in as it is placed: upwards and to the sides, and downwards only for an accent
// through the character. Accents below keep the place their own layout gave them.
void place_accents(ceqn* eqn, ceq* node, cinfo_char* info, const char_size& size) {
    node->box.set(0, 0, node->box.width(), node->extent.bottom);
    const int point = trunc_to_int(eqn->to_layout(1.0f));
    auto length = [&](spacing_index i) { return spacing_at(eqn, i, size.points); };

    // Above: the first accent centred on the ink (an italic ink leans right, so the centre moves
    // right by half the lean), at least the minimum gap clear of the ink and at least the
    // embellishment height above the baseline; each further one centred on the box as it has grown,
    // a point above the one before.
    const int lean =
        (node->cell.face & myfont_italic) != 0 ? trunc_to_int(eqn->to_layout(italic_shift_share * size.points)) : 0;
    const ceq* below = nullptr;
    for (ceq* a = info->accent_slot[caccent_above]; a != nullptr; a = a->next) {
        int left, bottom;
        if (below == nullptr) {
            left = centred_start_rounded(node->extent.left, node->extent.width() + lean, a->box.width());
            bottom = bottom_above(node->extent.top, length(spacing_accent_min_gap), node->baseline,
                                  length(spacing_embellishment_height));
        } else {
            left = centred_start_rounded(node->box.left, node->box.width() + lean, a->box.width());
            bottom = line_above(below->box, point);
        }
        put_bottom_left_at(a->box, left, bottom);
        extend_up_and_across(node->box, a->box);
        below = a;
    }
    // Before and after: primes on a line at the prime height above the baseline, the first one the
    // prime offset clear of the ink, each further one as far beyond the one before.
    const int prime_bottom = node->baseline - length(spacing_prime_height);
    const int left_gap = length(spacing_left_prime_offset);
    int right_edge = line_left_of(node->extent, left_gap);
    for (ceq* a = info->accent_slot[caccent_before]; a != nullptr; a = a->next) {
        put_bottom_right_at(a->box, right_edge, prime_bottom);
        right_edge = line_left_of(a->box, left_gap);
        extend_up_and_across(node->box, a->box);
    }
    const int right_gap = length(spacing_prime_offset);
    int left_edge = line_right_of(node->extent, right_gap);
    for (ceq* a = info->accent_slot[caccent_after]; a != nullptr; a = a->next) {
        put_bottom_left_at(a->box, left_edge, prime_bottom);
        left_edge = line_right_of(a->box, right_gap);
        extend_up_and_across(node->box, a->box);
    }
    const int thickness = std::max(length(spacing_through_line_thickness), 1);
    for (ceq* a = info->accent_slot[caccent_through]; a != nullptr; a = a->next) {
        place_through(node, a, thickness, point);
        extend_by(node->box, a->box);
    }
    for (ceq* a = info->accent_slot[caccent_below]; a != nullptr; a = a->next) extend_up_and_across(node->box, a->box);

    // The box now holds the character and its accents: move it, and all in it, to the origin. The
    // ink reaches up to the highest accent's ink.
    const int dx = -node->box.left;
    const int dy = -node->box.top;
    for (ceq* a = info->accents; a != nullptr; a = a->next_accent) a->box.offset(dx, dy);
    node->extent.offset(dx, dy);
    node->box.offset(dx, dy);
    node->baseline += dy;
    for (ceq* a = info->accents; a != nullptr; a = a->next_accent)
        node->extent.top = std::min(node->extent.top, ink_top(a));
}

}  // namespace

std::uint16_t ceqn_symbol_glyph_remap(std::uint16_t code) {
    for (const auto& [from, to] : greek_remap) {
        if (from == code) return to;
    }
    return code;
}

void ceqn_layout_accent(ceqn* eqn, ceq* accent) {
    if (eqn == nullptr || accent == nullptr) return;
    const std::int32_t code = accent_code(accent);
    if (is_line_accent(code)) {
        const ceq* owner = accent->parent;
        if (owner != nullptr) accent->box = owner->box;
        const float points = owner != nullptr ? eqn->font_size_pt_for_node(owner) : eqn->base_size_pt();
        accent->code = spacing_at(eqn, spacing_bar_thickness, points);
        return;
    }
    accent->cell.face = eqn->face_for_node(accent);
    accent->cell.code = static_cast<std::uint16_t>(ceqn_symbol_at(accent->code)->code);
    const float points = eqn->font_size_pt_for_node(accent);
    if (points > 0) accent->cell.size = points;
    eqn->font_name_for_node(accent, accent->cell.name);
    accent->cell.measure(static_cast<float>(eqn->scale));
    const myrect& g = accent->cell.box;
    accent->box.set(0, 0, g.width(), g.height());
    accent->extent = accent->box;
}

void ceqn_layout_char(ceqn* eqn, ceq* node) {
    if (eqn == nullptr || node == nullptr) return;
    cinfo_char* info = ceq_char_info(node);
    const char_size size = size_of(eqn, node);
    const float displacement = eqn->spacings[spacing_baseline_displacement].value;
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
    // The character's own point size, else its size level's: size_of has worked the level's out.
    const float points = node->has_flag(CEQ_HAS_POINTSIZE) && node->cell.size != 0.0f ? node->cell.size : size.points;
    const bool same_request = node->has_flag(CEQ_LAID_OUT) && node->cell.code == glyph && node->cell.face == face &&
                              (points <= 0 || node->cell.size == points) && mystring_equal(node->cell.name, name);
    if (!same_request) {
        if (&name != &node->cell.name) node->cell.name = name;
        node->cell.face = face;
        if (points > 0) node->cell.size = points;
        node->cell.code = glyph;
        node->cell.measure(static_cast<float>(eqn->scale));
    }

    const myrect& g = node->cell.box;  // y up: top is the ink bottom, bottom the ink top
    const int ink_top = g.bottom;
    const int ink_width = g.width();
    const int ascent = std::max(ascent_floor, ink_top);
    node->box.set(0, 0, ink_width, node->cell.descent + ascent);
    node->extent.set(0, 0, ink_width, g.height());
    node->extent.offset(0, ascent - ink_top);
    node->baseline = ascent;
    if (node->subkind == ceq_char_symbol &&
        std::find(std::begin(centred_symbols), std::end(centred_symbols), node->code) != std::end(centred_symbols)) {
        const int descent_share = trunc_to_int(size.units * displacement / percent);
        node->baseline = axis_baseline(node->extent.top, node->extent.bottom, ascent_floor, descent_share);
    }

    if (info != nullptr && info->accents != nullptr) {
        // The accents are sized only now: a line accent starts from the character's box, and before
        // the measuring above that box still held the last layout's, grown by these same accents,
        // so every layout again would stack them higher.
        for (ceq* a = info->accents; a != nullptr; a = a->next_accent) ceqn_layout_accent(eqn, a);
        place_accents(eqn, node, info, size);
    }

    const ceq* strut = node->previous;
    if (strut != nullptr && strut->kind == ceq_kind_mathstrut_h && strut->extent.width() > node->box.width()) {
        const int wide = strut->extent.width();
        node->box.right = node->box.left + wide;
        const int ink = node->extent.width();
        if (strut->code == strut_centre) node->extent.offset((wide - ink) / 2 - node->extent.left, 0);
        if (strut->code == strut_right) node->extent.offset(wide - ink - node->extent.left, 0);
    }
}
