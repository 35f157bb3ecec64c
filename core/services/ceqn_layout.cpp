/*
 * Gives an equation the font, size, length and bounds services that layout and painting call, and
 * marks what must be laid out again after an edit. A node's font name, face and size follow from
 * its kind, size level and style, with script and script-script levels shifting into later font
 * slots and styles. Lengths in points become layout units by the equation's scale read as a
 * percent. The widths of a reference face are measured per size, scale and display-context
 * generation, and kept in a small ring cache. mark_dirty_upwards walks from an edited node to the
 * root, restyling typed letters, and moves each box's first dirty child back far enough to cover
 * the neighbours the edit affects.
 */
#include "core/services/ceqn_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/mychar.h"
#include "core/base/myvm.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceq_walk.h"
#include "core/services/ceqn_auto_style.h"
#include "platform/system/system.h"

namespace {

// The scale is a percentage: at scale 200, 12 points become 24 layout units.
constexpr float percent = 100.0f;
constexpr float fallback_base_pt = 12.0f;
// Start value of the minimum and maximum searches in the bar finders below; a bar that is found
// replaces it.
constexpr int no_bar = 99999;

// Script offsets of font slots and styles.
constexpr int slot_script_offset = 16;
// Added to a font slot at script-script size; 16 is added at script size and 0 at other sizes.
constexpr int slot_script_script_offset = 32;
// Added to a style index at script size, so a style's script variant lies 11 places on;
// script-script size adds 22.
constexpr int style_script_offset = 11;
constexpr int style_script_script_offset = 22;

// Font slot used for a null node and for a style index out of range.
constexpr int slot_default = 3;
constexpr int slot_other_kinds = 1;
constexpr int slot_stretchy_default = 9;
// Styles 33 to 37 take their font from fixed_style_fonts by style minus 33, and they bypass the
// style table and the size offsets.
constexpr int style_first_fixed = 33;
constexpr int style_last_regular = 32;
constexpr const char* fixed_style_fonts[] = {"QVa Fermat", "DOr Ududor", "ZIv Evuzoza", "Arial", "Courier New"};
constexpr int fixed_style_count = 5;
// A typed character outside this code range takes the sign style's font.
constexpr int first_plain_code = 32;
constexpr int last_plain_code = 127;

constexpr const char* dimension_font = "REDivur";
constexpr float dimension_measure_factor = 100.0f;
// Lower bound on the integral-circle spacing factor: a setting below 50 percent counts as 50.
constexpr float min_int_circle_factor = 0.5f;

// The row of a symbol as this equation shows it: its own SUM and INT choices, not the shared rows'.
const ceqn_symbol* sum_or_symbol(const ceqn& eqn, int index) {
    // Uses the equation's own SUM and INT choices when it resolves index to a row.
    return ceqn_symbol_with_choices(index, eqn.sum_choice(), eqn.int_choice());
}

// Widths of "M" and "n" and the space advance of the fallback face at one size. Rows lay out with a
// handful of sizes, so the last few measurements are kept, each for the fonts it was measured with.
struct dimension_widths {
    // An entry not filled yet holds size -1. Entries are matched on size, scale and font
    // generation together.
    float size = -1.0f;
    std::uint32_t scale = 0;
    std::uint32_t fonts = 0;  // the display context's generation
    int m_width = 0;
    int n_width = 0;
    int space_advance = 0;
};
// A ring of 8 entries; a miss overwrites the slot after the one written last.
constexpr int dimension_cache_size = 8;
dimension_widths dimension_cache[dimension_cache_size];
int dimension_cache_next = 0;

// Answers a reference into the static cache, which a later miss may overwrite; callers read the
// width they need at once. A size of 0 or below leaves the measuring character at its default
// size.
const dimension_widths& widths_at(float size, std::uint32_t scale) {
    const std::uint32_t fonts = the_vm.display_dc_generation();
    for (const auto& w : dimension_cache) {
        if (w.size == size && w.scale == scale && w.fonts == fonts) return w;
    }
    dimension_widths& w = dimension_cache[dimension_cache_next];
    // Wraps after the last slot: once slot 7 is written, slot 0 is the next to be replaced.
    dimension_cache_next = (dimension_cache_next + 1) % dimension_cache_size;
    mychar c;
    c.name = dimension_font;
    if (size > 0) c.size = size;
    c.code = 'M';
    c.measure(dimension_measure_factor);
    w.m_width = c.box.width();
    c.code = 'n';
    c.measure(dimension_measure_factor);
    w.n_width = c.box.width();
    c.code = ' ';
    c.measure(dimension_measure_factor);
    // M and n are taken by the width of their ink box, the space by its advance.
    w.space_advance = c.advance;
    w.size = size;
    w.scale = scale;
    w.fonts = fonts;
    return w;
}

// The gap kinds of the gap table and the codes of space elements: what each measures, in which
// unit. A length in points becomes layout units, keeping at least `minimum` of them; the widths of
// "M", "n" and the space are those of the fallback face at the font size, and they and the font
// size are divided by `amount`, a share of the size taken up to a whole unit where `round_up` says.
enum class length_unit { none, point, m_width, n_width, space_advance, font_size };
// One row of dimension_kinds; the rest of the file treats its index as the gap kind or space code.
struct dimension_kind {
    length_unit unit;
    float amount;  // points, or the divisor of a width or the size
    float minimum = 0.0f;
    bool round_up = false;
};
constexpr dimension_kind points(float pt, float minimum = 0.0f) { return {length_unit::point, pt, minimum}; }
constexpr dimension_kind share(length_unit of, float divisor) { return {of, divisor}; }
constexpr dimension_kind size_share_up(float divisor) { return {length_unit::font_size, divisor, 0.0f, true}; }
constexpr dimension_kind no_length{length_unit::none, 0.0f};
constexpr float one_q = 0.708661f;  // in points: a quarter millimetre

// Indexed by gap kind. For example kind 3 at an M width of 30 gives 10; kind 10 at size 13 gives
// ceil(13/6) = 3; kind 16 at scale 50 gives max(3, 1.5) = 3.
constexpr dimension_kind dimension_kinds[] = {
    no_length,                                // 0
    points(1.0f, 1.0f),                       // 1
    share(length_unit::m_width, 6.0f),        // 2
    share(length_unit::m_width, 3.0f),        // 3
    share(length_unit::m_width, 2.0f),        // 4
    share(length_unit::space_advance, 1.0f),  // 5
    share(length_unit::m_width, 1.0f),        // 6
    share(length_unit::m_width, 8.0f),        // 7
    share(length_unit::m_width, 4.0f),        // 8
    size_share_up(8.0f),                      // 9
    size_share_up(6.0f),                      // 10
    size_share_up(4.0f),                      // 11
    size_share_up(3.0f),                      // 12
    size_share_up(2.0f),                      // 13
    share(length_unit::font_size, 1.0f),      // 14
    points(2.0f, 2.0f),                       // 15
    points(3.0f, 3.0f),                       // 16
    points(4.0f, 4.0f),                       // 17
    points(one_q),                            // 18
    points(1.417322f),                        // 19: 2 Q
    points(2.125983f),                        // 20: 3 Q
    points(2.834644f),                        // 21: 4 Q
    points(3.543305f),                        // 22: 5 Q
    points(0.5f, 1.0f),                       // 23
    points(0.3543305f),                       // 24: half a Q
    share(length_unit::m_width, 16.0f),       // 25
    size_share_up(16.0f),                     // 26
    no_length,                                // 27
    share(length_unit::n_width, 1.0f),        // 28
    share(length_unit::n_width, 2.0f),        // 29
};
constexpr int dimension_kind_count = sizeof(dimension_kinds) / sizeof(dimension_kinds[0]);

// Grows into so that it covers r as well; both rectangles are taken as normalised, left before
// right and top before bottom.
void unite(myrect& into, const myrect& r) {
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

bool is_box(const ceq* n) { return n != nullptr && n->kind == ceq_kind_box; }

}  // namespace

bool ceq_is_script_size(std::int32_t size_index) { return size_index == ceq_level_script; }

// User level 4 is treated as a script-script size both here and in ceq_is_reduced_size.
bool ceq_is_script_script_size(std::int32_t size_index) {
    return size_index == ceq_level_script_script || size_index == ceq_level_user4;
}

bool ceq_is_reduced_size(std::int32_t size_index) {
    return size_index == ceq_level_script || size_index == ceq_level_script_script ||
           size_index == ceq_level_sub_symbol || size_index == ceq_level_integral_sub_symbol ||
           size_index == ceq_level_user4;
}

// At script size the font slot moves on by 16, at script-script size by 32; at other sizes it
// stays put.
int ceq_font_slot_offset(std::int32_t size_index) {
    if (ceq_is_script_size(size_index)) return slot_script_offset;
    if (ceq_is_script_script_size(size_index)) return slot_script_script_offset;
    return 0;
}

int ceq_style_offset(std::int32_t size_index) {
    if (ceq_is_script_size(size_index)) return style_script_offset;
    if (ceq_is_script_script_size(size_index)) return style_script_script_offset;
    return 0;
}

float cunit_in_points(const cunit& length, float base) { return length.to_points(base); }

// Level of a script whose base sits at level. For example a base at 1 gives a script at 2 and a
// base at 2 gives 10; any level not listed keeps its own value.
std::int32_t script_size_level(std::int32_t level) {
    switch (level) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 10;
        case 3:
            return 4;
        case 8:
            return 9;
        default:
            return level;
    }
}

// Level of a symbol beside content at level: 0 gives 3, 1 and 2 give 4, any other level keeps its
// own value.
std::int32_t symbol_size_level(std::int32_t level) {
    switch (level) {
        case 0:
            return 3;
        case 1:
        case 2:
            return 4;
        default:
            return level;
    }
}

bool ceq_is_template(const ceq* node, std::int32_t code) {
    return node != nullptr && node->kind == ceq_kind_template && node->subkind == code;
}

static bool is_fraction_template(const ceq* n) {
    return n != nullptr && n->kind == ceq_kind_template && ctempl_in_family(n->subkind, ctempl_family_fraction);
}

// A node is at the script fraction level when its parent is a fraction template, when it is itself
// a script fraction, or when it is a child of a box at script or script-script size. Any other
// node, or null, is at the normal level.
int ceq_fraction_level(const ceq* node) {
    if (node == nullptr) return ceq_fraction_level_normal;
    if (is_fraction_template(node->parent)) return ceq_fraction_level_script;
    if (ceq_is_template(node, ctempl_code_script_vertical_fraction) ||
        ceq_is_template(node, ctempl_code_script_diagonal_fraction))
        return ceq_fraction_level_script;
    if (is_box(node->parent)) {
        const std::int32_t s = node->size_index();
        if (ceq_is_script_size(s) || ceq_is_script_script_size(s)) return ceq_fraction_level_script;
    }
    return ceq_fraction_level_normal;
}

bool ceq_is_script_template(const ceq* node) {
    return node != nullptr && node->kind == ceq_kind_template && ctempl_in_family(node->subkind, ctempl_family_script);
}

bool ceq_is_left_script_template(const ceq* node) {
    return ceq_is_script_template(node) && ctempl_scripts_of(node->subkind).before;
}

namespace {

// What a script template looks past when it seeks its base. Phantoms and line spaces are bases.
bool passed_by_scripts(const ceq* n) {
    // Expects a non-null node; both of its callers check for null before they call it.
    switch (n->kind) {
        case ceq_kind_mathstrut:
        case ceq_kind_align:
        case ceq_kind_tab:
        case ceq_kind_space:
        case ceq_kind_hfill:
        case ceq_kind_mathstrut_ascent:
        case ceq_kind_mathstrut_descent:
            return true;
        default:
            return ceq_is_script_template(n);
    }
}

// Sets both the change mark and the layout flag, so the row lays the node out again rather than
// reusing its old placement.
void mark_for_layout(ceq* n) {
    n->mark_changed();
    n->set_flag(CEQ_NEEDS_LAYOUT, true);
}

// A script template is placed against its base's boxes, so when a node changes (or comes or goes)
// the script templates that attach to it, or to what now stands in its place, are placed again:
// those after it at once (the row reaches them after it), those before it (left scripts) by moving
// the row's first changed child back to the earliest of them. Answers the new first changed child.
ceq* mark_attached_scripts(ceq* p, ceq* start) {
    // Right scripts after p get marked. The walk passes over spacing kinds and other script
    // templates, left scripts included, without marking those, and stops at the first node that
    // could be a base.
    for (ceq* n = p->next; n != nullptr && passed_by_scripts(n); n = n->next) {
        if (ceq_is_script_template(n) && !ceq_is_left_script_template(n)) mark_for_layout(n);
    }
    ceq* earliest = nullptr;
    // Walks left from p. earliest ends on the farthest-left left script before p.
    for (ceq* n = p->previous; n != nullptr && passed_by_scripts(n); n = n->previous) {
        if (ceq_is_left_script_template(n)) {
            mark_for_layout(n);
            earliest = n;
        }
    }
    // start moves back only when it stands after earliest among the siblings. When start already
    // lies before earliest, or in another row, it is kept as it is.
    if (earliest == nullptr) return start;
    for (const ceq* n = earliest->next; n != nullptr; n = n->next) {
        if (n == start) return earliest;
    }
    return start;
}

}  // namespace

// A left script looks forward for its base, any other script looks back; both skip what
// passed_by_scripts lets them pass. Answers null when no base is found before the row ends.
ceq* ceq_script_base(const ceq* script) {
    if (script == nullptr) return nullptr;
    const bool forwards = ceq_is_left_script_template(script);
    ceq* p = forwards ? script->next : script->previous;
    while (p != nullptr && passed_by_scripts(p)) p = forwards ? p->next : p->previous;
    return p;
}

// The first extent is copied rather than united, so a default rectangle cannot pull the union out
// to its own corners.
void ceq_add_child_extent(const ceq* child, myrect& u, bool& any) {
    const myrect r = ceq_child_extent_rect(child);
    if (!any) {
        u = r;
        any = true;
    } else {
        unite(u, r);
    }
}

namespace {

void clamp_rect(myrect& r) {
    r.set(ceqn_clamp_coordinate(r.left), ceqn_clamp_coordinate(r.top), ceqn_clamp_coordinate(r.right),
          ceqn_clamp_coordinate(r.bottom));
}

bool within_limit(std::int64_t v) { return v > -ceqn_coordinate_limit && v < ceqn_coordinate_limit; }

// Walks the tree with each node's box made absolute in 64 bits.
bool fits_at(const ceq* node, std::int64_t x, std::int64_t y) {
    const std::int64_t left = x + node->box.left;
    const std::int64_t top = y + node->box.top;
    const std::int64_t edges[] = {left,
                                  top,
                                  x + node->box.right,
                                  y + node->box.bottom,
                                  left + node->extent.left,
                                  top + node->extent.top,
                                  left + node->extent.right,
                                  top + node->extent.bottom,
                                  top + node->baseline};
    for (const std::int64_t e : edges)
        if (!within_limit(e)) return false;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next)
        if (!fits_at(c, left, top)) return false;
    return true;
}

}  // namespace

void ceq_clamp_geometry(ceq* node) {
    if (node == nullptr) return;
    clamp_rect(node->box);
    clamp_rect(node->extent);
    node->baseline = ceqn_clamp_coordinate(node->baseline);
}

// A null root counts as fitting.
bool ceqn_layout_fits(const ceq* root) { return root == nullptr || fits_at(root, 0, 0); }

// A node without children keeps its old extent. With children, the union is clamped before it is
// stored.
void ceq_extent_from_children(ceq* node) {
    if (node == nullptr) return;
    bool any = false;
    myrect u;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) ceq_add_child_extent(c, u, any);
    if (any) {
        clamp_rect(u);
        node->extent = u;
    }
}

// The box runs from the origin to the farthest right and bottom edges of the children. Since both
// start at 0, a negative edge never shrinks it, and a box without children becomes empty at 0,0.
void ceq_fit_box_to_children(ceq* node) {
    if (node == nullptr) return;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) {
        right = std::max(right, c->box.right);
        bottom = std::max(bottom, c->box.bottom);
    }
    node->box.set(0, 0, ceqn_clamp_coordinate(right), ceqn_clamp_coordinate(bottom));
}

// Among the children that are over-arrow or over templates and have a second child (their bar),
// finds the highest bar, the smallest baseline y. It answers false when no such child exists, or
// when some other child's ink reaches higher than the ink of the bars that won. For example, a bar
// at 10 with ink top 2 beside a plain child with ink top 5 gives h = 10; a plain child with ink
// top 0 gives false.
bool ceq_find_nested_over_bar(const ceqn* eqn, const ceq* box, int& h) {
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return false;
    int best_bar = no_bar;
    int winner_ink_top = no_bar;
    int other_ink_top = no_bar;
    bool found = false;
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) {
        const bool bar_template = ceq_is_template(c, ctempl_code_overarrow) || ceq_is_template(c, ctempl_code_over);
        const ceq* bar = bar_template && c->first_child != nullptr ? c->first_child->next : nullptr;
        if (bar != nullptr) {
            found = true;
            // The bar's baseline in the box's coordinates: the child's top, plus the bar's top
            // within the child, plus the bar's own baseline.
            const int baseline = c->box.top + bar->box.top + bar->baseline;
            if (baseline < best_bar) {
                best_bar = baseline;
                winner_ink_top = std::min(winner_ink_top, c->box.top + c->extent.top);
            }
        } else {
            other_ink_top = std::min(other_ink_top, c->box.top + c->extent.top);
        }
    }
    if (!found || other_ink_top < winner_ink_top) return false;
    h = best_bar;
    return true;
}

// The mirror of the over finder: the lowest bar among under-arrow and under templates, refused
// when another child's ink reaches lower than the winning bars' ink.
bool ceq_find_nested_under_bar(const ceqn* eqn, const ceq* box, int& h) {
    if (eqn == nullptr || box == nullptr || box->first_child == nullptr) return false;
    int best_bar = -no_bar;
    int winner_ink_bottom = -no_bar;
    int other_ink_bottom = -no_bar;
    bool found = false;
    for (const ceq* c = box->first_child; c != nullptr; c = c->next) {
        const bool bar_template = ceq_is_template(c, ctempl_code_underarrow) || ceq_is_template(c, ctempl_code_under);
        const ceq* bar = bar_template && c->first_child != nullptr ? c->first_child->next : nullptr;
        if (bar != nullptr) {
            found = true;
            const int baseline = c->box.top + bar->box.top + bar->baseline;
            if (baseline > best_bar) {
                best_bar = baseline;
                winner_ink_bottom = std::max(winner_ink_bottom, c->box.top + c->extent.bottom);
            }
        } else {
            other_ink_bottom = std::max(other_ink_bottom, c->box.top + c->extent.bottom);
        }
    }
    if (!found || other_ink_bottom > winner_ink_bottom) return false;
    h = best_bar;
    return true;
}

// ---- equation services ----

float ceqn::to_layout(float points) const { return points * static_cast<float>(scale) / percent; }

float ceqn::cunit_to_layout(const cunit& length, float base) const { return to_layout(cunit_in_points(length, base)); }

// sizes[0] read in points; a percentage counts against 12 points.
float ceqn::base_size_pt() const { return cunit_in_points(sizes[0], fallback_base_pt); }

// A base size of 0 answers 0 rather than dividing by it. For example a value of 6 with base 12 and
// factor 100 gives 50.
float ceqn::scale_by_base_size(float value, float factor) const {
    const float base = base_size_pt();
    if (base == 0.0f) return 0.0f;
    return value / base * factor;
}

// A kind outside the table answers 0. Point kinds scale by the equation's scale and keep at least
// their minimum in layout units, so kind 1 at scale 50 still gives 1. Width kinds divide the
// cached width measured at size.
float ceqn::dimension(int kind, float size) const {
    if (kind < 0 || kind >= dimension_kind_count) return 0.0f;
    const dimension_kind& k = dimension_kinds[kind];
    switch (k.unit) {
        case length_unit::point:
            return std::max(k.minimum, k.amount * static_cast<float>(scale) / percent);
        case length_unit::m_width:
            return static_cast<float>(widths_at(size, scale).m_width) / k.amount;
        case length_unit::n_width:
            return static_cast<float>(widths_at(size, scale).n_width) / k.amount;
        case length_unit::space_advance:
            return static_cast<float>(widths_at(size, scale).space_advance) / k.amount;
        case length_unit::font_size:
            // Rounds up where the kind says: kind 9 at size 13 gives ceil(1.625) = 2, while kind
            // 14 gives 13.
            return k.round_up ? std::ceil(size / k.amount) : size / k.amount;
        case length_unit::none:
            break;
    }
    return 0.0f;
}

namespace {

// Builds the names on the first call and keeps them. i must lie in 0 to 4, which the style check
// in font_name_ref ensures.
const mystring& fixed_style_font(int i) {
    static const mystring names[fixed_style_count] = {fixed_style_fonts[0], fixed_style_fonts[1], fixed_style_fonts[2],
                                                      fixed_style_fonts[3], fixed_style_fonts[4]};
    return names[i];
}

}  // namespace

void ceqn::font_name_for_node(const ceq* node, mystring& out) const { out = font_name_ref(node); }

// Answers a reference to a name held by the equation (font_names, styles) or by the node's own
// cell, never to a temporary.
const mystring& ceqn::font_name_ref(const ceq* node) const {
    if (node == nullptr) return font_names[slot_default];
    const std::int32_t index = node->size_index();
    const int t = ceq_font_slot_offset(index);
    const int u = ceq_style_offset(index);
    auto style_font = [&](int style) -> const mystring& {
        return style >= 0 && style < ceqn_style_count ? styles[style].name : font_names[slot_default];
    };
    auto slot_font = [&](int slot) -> const mystring& {
        return slot >= 0 && slot < ceqn_font_slot_count ? font_names[slot] : font_names[slot_other_kinds];
    };
    // A node's own font counts only when its flag is set and its name is not empty.
    const bool own_font = node->has_flag(CEQ_HAS_FONT) && !node->cell.name.empty();
    switch (node->kind) {
        case ceq_kind_char:
            // A symbol in a Greek or relation style takes that style's font, shifted for script
            // sizes. Plus, minus and equal keep an explicit font. Any other symbol takes its row's
            // font slot, shifted by the slot offset.
            if (node->subkind == ceq_char_symbol) {
                if (node->style == ceqn_style_lower_greek || node->style == ceqn_style_upper_greek ||
                    node->style == ceqn_style_relation)
                    return style_font(node->style + u);
                const int c = node->cell.code;
                if ((c == '+' || c == '-' || c == '=') && own_font) return node->cell.name;
                return slot_font(ceqn_symbol_at(node->code)->font_slot + t);
            }
            if (own_font) return node->cell.name;
            // Checked before the fixed styles, so a character outside 32 to 127 takes the sign
            // font whatever its style.
            if (node->code < first_plain_code || node->code > last_plain_code) return style_font(ceqn_style_sign + u);
            if (node->style >= style_first_fixed && node->style < style_first_fixed + fixed_style_count)
                return fixed_style_font(node->style - style_first_fixed);
            // For example the variable style 2 at script size reads style 13.
            return style_font(node->style + u);
        case ceq_kind_accent:
            return slot_font(ceqn_symbol_at(node->code)->font_slot + t);
        case ceq_kind_stretchy: {
            // Only a stretchy symbol that used a variant takes the font class of its code;
            // otherwise it takes slot 9, shifted by the slot offset.
            const auto* stretch = dynamic_cast<const cinfo_stretch*>(node->info);
            if (stretch != nullptr && stretch->variant_used != 0)
                return slot_font(ceqn_stretchy_font_class(node->subkind) + t);
            return slot_font(slot_stretchy_default + t);
        }
        case ceq_kind_largeop: {
            const auto* op = dynamic_cast<const cinfo_largeop*>(node->info);
            const int symbol = op != nullptr ? op->symbol : 0;
            return slot_font(sum_or_symbol(*this, symbol)->font_slot + t);
        }
        case ceq_kind_widesymbol:
            return slot_font(sum_or_symbol(*this, node->subkind)->font_slot + t);
        case ceq_kind_integral:
            // int_choice counts from 1 while the symbol rows count from 0.
            return slot_font(ceqn_int_symbol_at(int_choice() - 1)->font_slot + t);
        default:
            return slot_font(slot_other_kinds);
    }
}

std::int32_t ceqn::face_for_node(const ceq* node) const {
    if (node == nullptr) return 0;
    switch (node->kind) {
        case ceq_kind_char:
            if (node->has_flag(CEQ_HAS_FACE)) return node->cell.face;
            // Styles outside 0 to 32, the fixed styles included, give the plain face 0.
            if (node->style < 0 || node->style > style_last_regular) return 0;
            return styles[node->style].value;
        case ceq_kind_accent:
            return node->has_flag(CEQ_HAS_FACE) ? node->cell.face : 0;
        case ceq_kind_stretchy:
        case ceq_kind_largeop:
        case ceq_kind_integral:
            // Of the cell's face, only the bold bit is kept for these kinds.
            return node->cell.face & myfont_bold;
        default:
            return 0;
    }
}

float ceqn::font_size_pt_for_node(const ceq* node) const {
    if (node == nullptr) return base_size_pt();
    auto by_level = [&]() {
        const cunit* size = const_cast<ceqn*>(this)->size_unit(node->size_index());
        if (size == nullptr) return base_size_pt();
        // Only a percentage is taken of the base size; the base is not worked out for the other
        // units, which do not read it. Layout asks this of every node.
        return cunit_in_points(*size, size->unit == cunit::unit_percent ? base_size_pt() : fallback_base_pt);
    };
    switch (node->kind) {
        case ceq_kind_box:
        case ceq_kind_multibox:
        case ceq_kind_rowbox:
        case ceq_kind_template:
        case ceq_kind_stretchy:
        case ceq_kind_integral:
        case ceq_kind_space:
            return by_level();
        // Spacing and phantom kinds always take the base size, whatever their level.
        case ceq_kind_mathstrut:
        case ceq_kind_vphantom:
        case ceq_kind_hphantom:
        case ceq_kind_align:
        case ceq_kind_tab:
        case ceq_kind_hfill:
        case ceq_kind_mathstrut_ascent:
        case ceq_kind_mathstrut_descent:
        case ceq_kind_mathstrut_h:
            return base_size_pt();
        default:
            // An explicit point size wins over the level's size unless it is 0.
            if (node->has_flag(CEQ_HAS_POINTSIZE) && node->cell.size != 0.0f) return node->cell.size;
            return by_level();
    }
}

float ceqn::font_size_for_node(const ceq* node) const { return to_layout(font_size_pt_for_node(node)); }

void ceqn::font_for_node(const ceq* node, myfont& font) const {
    font_name_for_node(node, font.name);
    font.face = face_for_node(node);
    const float size = font_size_pt_for_node(node);
    // A size of 0 or below leaves the font's current size.
    if (size > 0) font.size = size;
}

// For a character, this fills the node's own cell with its font and measures it, so it changes the
// node even though the method is const. The answer is halfway between the top of the ascent and
// the bottom of the descent: a baseline of 40 with ascent 30 and descent 10 gives 40 - 30 + 20 =
// 30. Other nodes use the middle of their extent below their box top.
int ceqn::node_center_y(ceq* node) const {
    if (node == nullptr) return 0;
    if (node->kind == ceq_kind_char) {
        font_name_for_node(node, node->cell.name);
        node->cell.face = face_for_node(node);
        const float size = font_size_pt_for_node(node);
        if (size > 0) node->cell.size = size;
        node->cell.myfont::measure(static_cast<float>(scale));
        return node->baseline - node->cell.ascent + ((node->cell.ascent + node->cell.descent) >> 1);
    }
    return node->box.top + node->extent.height() / 2;
}

// Any fraction template among the ancestors, however far up, puts the node at the script level;
// the node itself is not tested.
int ceqn::fraction_level_of_ancestors(const ceq* node) const {
    if (node == nullptr) return ceq_fraction_level_normal;
    for (const ceq* a = node->parent; a != nullptr; a = a->parent) {
        if (is_fraction_template(a)) return ceq_fraction_level_script;
    }
    return ceq_fraction_level_normal;
}

// True when the node's font name begins with the two letters "QV" and "Greek" occurs after them.
bool ceqn::is_greek_node(const ceq* node) const {
    mystring name;
    font_name_for_node(node, name);
    if (name.length() < 2 || name.char_at(0) != 'Q' || name.char_at(1) != 'V') return false;
    mystring rest;
    name.substring(2, name.length(), rest);
    int pos = 0;
    return rest.find("Greek", 5, pos);
}

// Measures the first integral glyph at the node's size, keeping only the bold bit of the face, and
// scales its advance by the circle-size setting as a fraction. For example an advance of 400 at 80
// percent gives 320; a setting of 30 percent is raised to 50 and gives 200.
int ceqn::int_sign_advance(const ceq* node) const {
    if (node == nullptr) return 0;
    const float k = std::max(min_int_circle_factor, spacings[spacing_integral_circle_size].value / percent);
    const ceqn_symbol* glyph = ceqn_int_symbol_at(0);
    mychar c;
    if (glyph->font_slot >= 0 && glyph->font_slot < ceqn_font_slot_count) c.name = font_names[glyph->font_slot];
    c.face = node->cell.face & myfont_bold;
    const float size = font_size_for_node(node);
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>(glyph->code);
    c.measure(dimension_measure_factor);
    return qv::platform::trunc_to_int(static_cast<float>(c.advance) * k);
}

// The content is the second child of a left-right, left or right fence and the third of a mid
// fence. Its height divided by the scale percent gives points: a height of 48 at scale 200 gives
// 24. Other nodes, and a scale of 0, give 0.
float ceqn::fence_content_height_percent(const ceq* node) const {
    if (node == nullptr || node->kind != ceq_kind_template || scale == 0) return 0.0f;
    const ceq* child = nullptr;
    if (node->subkind == ctempl_code_left_right || node->subkind == ctempl_code_left ||
        node->subkind == ctempl_code_right) {
        child = node->first_child != nullptr ? node->first_child->next : nullptr;
    } else if (node->subkind == ctempl_code_mid) {
        child = node->first_child != nullptr && node->first_child->next != nullptr ? node->first_child->next->next
                                                                                   : nullptr;
    }
    if (child == nullptr) return 0.0f;
    return static_cast<float>(child->extent.height()) * percent / static_cast<float>(scale);
}

// The box is moved by every ancestor's box top-left into equation coordinates. The extent stays
// relative to the node's own box.
void ceqn::absolute_boxes(const ceq* node, myrect& box_out, myrect& extent_out) const {
    box_out = myrect();
    extent_out = myrect();
    if (node == nullptr) return;
    extent_out = node->extent;
    box_out = node->box;
    for (const ceq* a = node->parent; a != nullptr; a = a->parent) box_out.offset(a->box.left, a->box.top);
}

// Adds the nudge of the node and of each of its ancestors, each converted to layout units at the
// equation's scale.
void ceqn::absolute_boxes_nudged(const ceq* node, myrect& box_out, myrect& extent_out) const {
    absolute_boxes(node, box_out, extent_out);
    for (const ceq* a = node; a != nullptr; a = a->parent) {
        box_out.offset(nudge_to_layout(a->nudge.x, scale), nudge_to_layout(a->nudge.y, scale));
    }
}

bool ceqn::nudged_in_tree(const ceq* node) const {
    if (node == nullptr || root == nullptr) return false;
    // The list may name a node an edit took out, and one its undo step has freed since: the node is
    // looked for in the tree by its address alone, and read only once found there (a node made since
    // at the same address is one of the tree's, and counts when it is nudged itself).
    const ceq* found = nullptr;
    const auto look = [&](const auto& self, const ceq* n) -> void {
        if (n == node) found = n;
        ceq_for_each_child(n, ceq_walk::all, [&](const ceq* child) {
            if (found == nullptr) self(self, child);
        });
    };
    // The walk stops going down once the node is found, but it still visits the remaining siblings
    // at each level above.
    look(look, root);
    return found != nullptr && !found->nudge.is_zero();
}

// Only the box grows to cover nudged nodes; the extent stays the root's. Entries whose node is no
// longer in the tree are skipped.
void ceqn::total_bounds(myrect& box_out, myrect& extent_out) const {
    absolute_boxes(root, box_out, extent_out);
    if (root == nullptr) return;
    for (const ceq_nudge* n = nudges.first(); n != nudges.end(); n = n->next) {
        if (!nudged_in_tree(n->node)) continue;
        myrect b;
        myrect e;
        absolute_boxes_nudged(n->node, b, e);
        unite(box_out, b);
    }
}

void ceqn::range_bounds(const ceq* first, const ceq* last, myrect& box_out, myrect& extent_out) const {
    box_out = myrect();
    extent_out = myrect();
    if (first == nullptr || last == nullptr || first->parent != last->parent) return;
    // Either order: walk forward from first; when last is not reached, start from last.
    const ceq* from = first;
    const ceq* to = last;
    const ceq* n = first;
    while (n != nullptr && n != last) n = n->next;
    if (n == nullptr) {
        from = last;
        to = first;
        // Neither order reaches the other node, so it is not a sibling and both outputs stay
        // empty.
        for (n = last; n != nullptr && n != first; n = n->next) {}
        if (n == nullptr) return;
    }
    bool any = false;
    int ink_top = 0;
    int ink_bottom = 0;
    for (n = from;; n = n->next) {
        myrect b;
        myrect e;
        absolute_boxes(n, b, e);
        if (!any) {
            box_out = b;
            ink_top = b.top + e.top;
            ink_bottom = b.top + e.bottom;
            any = true;
        } else {
            unite(box_out, b);
            ink_top = std::min(ink_top, b.top + e.top);
            ink_bottom = std::max(ink_bottom, b.top + e.bottom);
        }
        if (n == to) break;
    }
    // The extent spans the whole box width and the ink from the highest top to the lowest bottom,
    // relative to the united box's top.
    extent_out.set(0, ink_top - box_out.top, box_out.width(), ink_bottom - box_out.top);
}

// Clearing the laid-out bit also marks every node of the subtree changed and in need of layout, so
// none of them reuses its old placement.
void ceqn::set_flag_recursive(ceq* node, std::uint32_t bits, bool on) {
    if (node == nullptr) return;
    node->set_flag(bits, on);
    // A subtree laid out afresh may look otherwise: it has changed.
    if (!on && (bits & CEQ_LAID_OUT) != 0) {
        node->set_flag(CEQ_NEEDS_LAYOUT, true);
        node->mark_changed();
    }
    ceq_for_each_child(node, ceq_walk::all, [&](ceq* child) { set_flag_recursive(child, bits, on); });
}

void ceqn::mark_changed_recursive(ceq* node) {
    if (node == nullptr) return;
    node->mark_changed();
    ceq_for_each_child(node, ceq_walk::all, [&](ceq* child) { mark_changed_recursive(child); });
}

namespace {

// The ink runs past the advance. For example an advance of 50 with origin 5 and width 48 reaches
// 53, so it overhangs.
bool overhangs(const ceq* s) { return s->cell.advance < s->cell.origin_x + s->cell.box.width(); }

// Whether `other` stands after `n` among n's siblings. The two are most often near each other in a
// row that may be long: the look goes both ways from n at once and stops where it finds `other`.
bool stands_after(const ceq* n, const ceq* other) {
    if (other == n) return false;
    const ceq* ahead = n->next;
    const ceq* behind = n->previous;
    while (ahead != nullptr || behind != nullptr) {
        if (ahead == other) return true;
        // Reaching other behind n answers false. When both directions run out, other is not a
        // sibling and the answer is also false.
        if (behind == other) return false;
        if (ahead != nullptr) ahead = ahead->next;
        if (behind != nullptr) behind = behind->previous;
    }
    return false;
}

}  // namespace

// For each step up whose parent is a box, this finds the earliest child that must be laid out
// again. It restyles letter runs, steps back over fills and an overhanging or unsettled previous
// character, marks following fills, an affected next character and attached scripts, and records
// the child as the box's first dirty one. Each node on the path is marked changed and in need of
// layout. The walk stops at a box that has no record.
void ceqn::mark_dirty_upwards(ceq* node) {
    bool first_step = true;
    for (ceq* p = node; p != nullptr; p = p->parent) {
        ceq* q = p->parent;
        if (q != nullptr && q->kind == ceq_kind_box) {
            ceq* start = p;
            // Letters are restyled around the edited node itself, and higher up only around a node
            // still flagged fresh.
            const bool restyles = first_step || p->has_flag(CEQ_FRESH);
            // The letters before p restyled with it (a function name p completes), when there are any.
            ceq* restyled_before = nullptr;
            if (restyles) {
                if (ceq* run = ceqn_restyle_letters_around(q, p)) {
                    // The run may begin after p (p itself not a letter); never start later than p.
                    if (!stands_after(p, run)) {
                        start = run;
                        if (run != p) restyled_before = run;
                    }
                }
            }
            // Fills before start take their width from the rest of the row, so they are laid out
            // again with it.
            while (start->previous != nullptr && start->previous->kind == ceq_kind_hfill) {
                start = start->previous;
                start->mark_changed();
            }
            bool overhang = false;
            if (ceq* s = start->previous) {
                if (s->kind == ceq_kind_char && overhangs(s)) {
                    s->mark_changed();
                    s->set_flag(CEQ_NEEDS_LAYOUT, true);
                    start = s;
                    overhang = true;
                }
                // A previous sibling that is not laid out, or still fresh, or waiting for layout
                // is taken into the relaid part instead of being reused.
                if (!s->has_flag(CEQ_LAID_OUT) || s->has_flag(CEQ_FRESH) || s->has_flag(CEQ_NEEDS_LAYOUT)) {
                    s->mark_changed();
                    start = s;
                }
            }
            ceq* after = p->next;
            while (after != nullptr && after->kind == ceq_kind_hfill) {
                after->mark_changed();
                after->set_flag(CEQ_NEEDS_LAYOUT, true);
                after = after->next;
            }
            // The next character is redrawn when the previous one overhangs into it, or when its
            // own ink starts left of its origin.
            if (after != nullptr && after->kind == ceq_kind_char && after->has_flag(CEQ_LAID_OUT) &&
                (overhang || after->cell.origin_x < 0)) {
                after->mark_changed();
            }
            start = mark_attached_scripts(p, start);
            // Letters restyled with p changed shape: the scripts attached to them are placed afresh.
            // Those after it (a function name completed in front of them), and those before it (a
            // function name p completes: a left script before the name is set by its first letter).
            for (ceq* n = p->next; restyles && ceqn_is_typed_letter(n); n = n->next)
                start = mark_attached_scripts(n, start);
            // Runs from the first letter restyled before p up to p, and stops early if the list
            // ends.
            for (ceq* n = restyled_before; n != nullptr && n != p; n = n->next) start = mark_attached_scripts(n, start);
            // A box's info is taken to be a box record or null; the cast does not check which.
            auto* record = static_cast<cinfo_box*>(q->info);  // a box's record, or none
            if (record == nullptr) {
                p->mark_changed();
                p->set_flag(CEQ_NEEDS_LAYOUT, true);
                // Without a record, the ancestors above are not marked by this call.
                return;
            }
            // Keep the earliest start when the row was already dirty further left.
            ceq* earlier = record->first_dirty;
            // The row's earlier first dirty child is kept only if it is still in this row and the
            // new start stands after it.
            const bool keep_earlier = earlier != nullptr && earlier->parent == q && stands_after(earlier, start);
            if (!keep_earlier) record->first_dirty = start;
        }
        p->mark_changed();
        p->set_flag(CEQ_NEEDS_LAYOUT, true);
        first_step = false;
    }
}
