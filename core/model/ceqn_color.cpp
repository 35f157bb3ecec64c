/*
 * Keeps each equation's colour list and turns colours between their 16-bit RGB, CMYK and grey
 * forms and 8-bit or percent figures. ceqn_color_table holds its entries in a myarray and finds an
 * id either by scanning a short list or through a lazily built map from id to position. append
 * extends that map, and every change that moves entries or alters an id discards it. add hands out
 * ids from next_id upward, skipping taken ones. The tree walkers visit each node of a sibling
 * list, its character accents and its matrix rule lines, then recurse into the children to rename
 * or gather colour ids.
 */
#include "core/model/ceqn_color.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "platform/system/system.h"

namespace {

// Red goes in the low byte, so rgb_value(255, 0, 0) is 0xFF and rgb_value(0, 0, 255) is 0xFF0000,
// the layout to_gray_color unpacks.
constexpr std::uint32_t rgb_value(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | (g << 8) | (b << 16);
}

constexpr std::uint16_t F = color_full_scale;
constexpr std::uint16_t k_gray_50 = 32767;

// The name is copied up to k_color_name_size - 1 characters into the zero-filled u, so it always
// ends in a NUL; percent and option are fixed at 1.
constexpr color_unit_t standard(std::int32_t id, const char* name, std::uint32_t rgb, std::uint16_t space,
                                std::uint16_t flag, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2,
                                std::uint16_t c3) {
    color_unit_t u{};
    u.id = id;
    for (int i = 0; i < k_color_name_size - 1 && name[i] != '\0'; ++i) u.name[i] = name[i];
    u.rgb = rgb;
    u.space = space;
    u.flag = flag;
    u.components[0] = c0;
    u.components[1] = c1;
    u.components[2] = c2;
    u.components[3] = c3;
    u.percent = 1.0f;
    u.option = 1;
    return u;
}

// Each id equals its position, which color_standard indexes by.
const color_unit_t standard_colors[color_standard_count] = {
    standard(0, "Normal Text", rgb_value(0, 0, 0), color_space_gray, 0, 0, 0, 0, 0),
    standard(1, "White", rgb_value(255, 255, 255), color_space_gray, 0, F, 0, 0, 0),
    standard(2, "RGB-Red", rgb_value(255, 0, 0), color_space_rgb, 1, F, 0, 0, 0),
    standard(3, "RGB-Green", rgb_value(0, 255, 0), color_space_rgb, 1, 0, F, 0, 0),
    standard(4, "RGB-Blue", rgb_value(0, 0, 255), color_space_rgb, 1, 0, 0, F, 0),
    standard(5, "CMYK-Cyan", rgb_value(0, 255, 255), color_space_cmyk, 1, F, 0, 0, 0),
    standard(6, "CMYK-Magenta", rgb_value(255, 0, 255), color_space_cmyk, 1, 0, F, 0, 0),
    standard(7, "CMYK-Yellow", rgb_value(255, 255, 0), color_space_cmyk, 1, 0, 0, F, 0),
    standard(8, "Gray=50", rgb_value(127, 127, 127), color_space_gray, 0, k_gray_50, 0, 0, 0),
};

// color_space_rgb_alt passes every RGB test in this file.
bool is_rgb(const color_unit_t& u) { return u.space == color_space_rgb || u.space == color_space_rgb_alt; }

// Case-insensitive, so "Red" and "red" count as the same name.
bool same_name(const color_unit_t& a, const color_unit_t& b) {
    return qv::platform::compare_nocase(a.name, b.name) == 0;
}

// Only the first n components are compared; with n = 3 a CMYK black component is ignored.
bool same_components(const color_unit_t& a, const color_unit_t& b, int n) {
    return std::equal(a.components, a.components + n, b.components);
}

// Rounded to the nearest integer, halves up, within 0..limit.
int round_half_up(double v, int limit) {
    // For example, 2.5 gives 3 and 2.49 gives 2; a negative value gives 0 and anything above limit
    // gives limit.
    const double r = std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(limit)));
}

// A fraction of 0.5 gives floor(32767.5 + 0.5) = 32768, and 1.0 gives 65535.
std::uint16_t to_component(double fraction) { return static_cast<std::uint16_t>(round_half_up(fraction * F, F)); }

// Grey, and any space other than RGB or CMYK, repeats component 0 in all three channels.
void rgb_components_of(const color_unit_t& u, std::uint16_t rgb[3]) {
    if (is_rgb(u)) {
        std::copy(u.components, u.components + 3, rgb);
    } else if (u.space == color_space_cmyk) {
        color_cmyk_to_rgb(u.components, rgb);
    } else {
        rgb[0] = rgb[1] = rgb[2] = u.components[0];
    }
}

// The top byte holds the temporary mark and the low 24 bits hold the id.
constexpr std::uint32_t k_temporary_id_bits = 0xFF000000u;
constexpr std::uint32_t k_id_bits = 0x00FFFFFFu;

// Any set top-byte bit clears the whole top byte; otherwise all eight bits are set. For example,
// 130 becomes 0xFF000082 (negative as int32) and then 130 again.
std::int32_t toggle_temporary(std::int32_t id) {
    const auto u = static_cast<std::uint32_t>(id);
    const std::uint32_t marked = (u & k_temporary_id_bits) != 0 ? (u & k_id_bits) : (u | k_temporary_id_bits);
    return static_cast<std::int32_t>(marked);
}

// Tests use "> k_no_back_color", so negative ids are passed over too.
constexpr std::int32_t k_no_back_color = 1;  // background ids of 0 and 1 mean none

// back_color is read or renamed only for these two kinds in ceq_replace_color_id.
bool carries_back_color(const ceq* n) { return n->kind == ceq_kind_box || n->kind == ceq_kind_stretchy; }

bool is_matrix(const ceq* n) { return n->kind == ceq_kind_template && n->subkind == ctempl_code_matrix; }

template <typename Fn>
void for_each_rule_node(const ceq* matrix, Fn fn) {
    // A node whose info is not a cinfo_matrix has no rules visited.
    const auto* m = dynamic_cast<const cinfo_matrix*>(matrix->info);
    if (m == nullptr) return;
    // Up to rows - 1 horizontal and columns - 1 vertical rule nodes are visited, each capped at
    // k_matrix_rule_count, and null ones are skipped; 3 rows and 2 columns give hlines 0 and 1 and
    // vline 0.
    for (int i = 0; i < m->rows - 1 && i < k_matrix_rule_count; ++i) {
        if (ceq* line = m->hline_node(i)) fn(line);
    }
    for (int i = 0; i < m->columns - 1 && i < k_matrix_rule_count; ++i) {
        if (ceq* line = m->vline_node(i)) fn(line);
    }
}

template <typename Fn>
void for_each_accent(const ceq* character, Fn fn) {
    if (character->kind != ceq_kind_char) return;
    const auto* c = dynamic_cast<const cinfo_char*>(character->info);
    if (c == nullptr) return;
    // Accents are chained through next_accent, starting from cinfo_char::accents.
    for (ceq* a = c->accents; a != nullptr; a = a->next_accent) fn(a);
}

void add_distinct(myarray<unsigned long>& ids, std::int32_t id) {
    // The id is widened through uint32, so -1 is stored as 4294967295 and a marked id keeps its
    // top byte instead of being sign-extended.
    const auto value = static_cast<unsigned long>(static_cast<std::uint32_t>(id));
    // Linear search, so gathering n distinct ids costs on the order of n squared comparisons.
    for (std::uint32_t i = 0; i < ids.count(); ++i) {
        unsigned long seen = 0;
        if (ids.get(i, &seen) && seen == value) return;
    }
    ids.append(&value, 1);
}

}  // namespace

void color_unit_set_name(color_unit_t& entry, const char* name) {
    // The whole buffer is zeroed first, so no bytes of the old name survive. A null name leaves it
    // empty, and longer names are cut to 63 characters.
    std::memset(entry.name, 0, sizeof entry.name);
    if (name == nullptr) return;
    const std::size_t n = std::min(std::strlen(name), sizeof entry.name - 1);
    std::memcpy(entry.name, name, n);
}

// Out-of-range indices such as -1 or 9 give entry 0, "Normal Text".
const color_unit_t& color_standard(int i) { return standard_colors[(i >= 0 && i < color_standard_count) ? i : 0]; }

// Made from the entries when first needed by a list longer than scanned_colors; an append adds to it, and every other
// change that can move or renumber entries drops it, to be made again on the next look-up.
struct ceqn_color_table::id_index {
    // emplace keeps the first position when an id repeats, which agrees with the front-to-back
    // scan in find_id.
    std::unordered_map<std::int32_t, std::uint32_t> first;
};

ceqn_color_table::ceqn_color_table() = default;

ceqn_color_table::~ceqn_color_table() = default;

// It is const but builds index_ through the mutable member, filling entries in order so each id
// keeps its lowest position.
const ceqn_color_table::id_index& ceqn_color_table::index() const {
    if (!index_) {
        auto made = std::make_unique<id_index>();
        made->first.reserve(entries.count());
        for (std::uint32_t i = 0; i < entries.count(); ++i) made->first.emplace(entries.data()[i].id, i);
        index_ = std::move(made);
    }
    return *index_;
}

void ceqn_color_table::forget_index() { index_.reset(); }

bool ceqn_color_table::get(std::uint32_t i, color_unit_t* out) const { return entries.get(i, out); }

// Positions do not move here, so the index is dropped only when the id at i changes; out of range,
// nothing is written.
bool ceqn_color_table::set_at(std::uint32_t i, const color_unit_t& entry) {
    color_unit_t old{};
    if (!entries.get(i, &old)) return false;
    entries.set(i, &entry);
    if (old.id != entry.id) forget_index();
    return true;
}

// Both paths yield the lowest position holding the id. The scan is taken only while no index
// exists; once one is built it serves lists of any length until dropped.
bool ceqn_color_table::find_id(std::int32_t id, color_unit_t* out, std::uint32_t* index_out) const {
    std::uint32_t at = 0;
    if (!index_ && entries.count() <= scanned_colors) {
        // A list this short is looked through: most equations hold one or two colours, and making
        // the index cost more than every look-up in them.
        const color_unit_t* e = entries.data();
        while (at < entries.count() && e[at].id != id) ++at;
        if (at == entries.count()) return false;
    } else {
        const auto& first = index().first;
        const auto found = first.find(id);
        if (found == first.end()) return false;
        at = found->second;
    }
    // Either output may be null, which makes this a pure existence test.
    if (out != nullptr) entries.get(at, out);
    if (index_out != nullptr) *index_out = at;
    return true;
}

bool ceqn_color_table::replace(const color_unit_t& entry) {
    std::uint32_t index = 0;
    // The id and the position are unchanged, so the index stays valid.
    if (find_id(entry.id, nullptr, &index)) entries.set(index, &entry);
    return true;
}

bool ceqn_color_table::remove_at(std::uint32_t i) {
    // Removal shifts every later entry down one, which makes stored positions stale.
    if (!entries.remove(i, 1)) return false;
    forget_index();
    return true;
}

bool ceqn_color_table::remove_id(std::int32_t id) {
    std::uint32_t index = 0;
    // Only the first entry with that id is removed.
    return find_id(id, nullptr, &index) && remove_at(index);
}

// The selected tests are combined with AND, and with no flags the first readable entry matches.
// The RGB, CMYK and grey tests also demand that both colours be in that space, so an RGB red never
// matches a CMYK red.
bool ceqn_color_table::find_match(const color_unit_t& entry, std::int32_t* id_out, std::uint32_t flags) const {
    for (std::uint32_t i = 0; i < entries.count(); ++i) {
        color_unit_t e;
        if (!entries.get(i, &e)) continue;
        if ((flags & color_match_name) != 0 && !same_name(e, entry)) continue;
        if ((flags & color_match_other_id_same_name) != 0 && (e.id == entry.id || !same_name(e, entry))) continue;
        if ((flags & color_match_rgb) != 0 && !(is_rgb(e) && is_rgb(entry) && same_components(e, entry, 3))) continue;
        if ((flags & color_match_cmyk) != 0 &&
            !(e.space == color_space_cmyk && entry.space == color_space_cmyk && same_components(e, entry, 4))) {
            continue;
        }
        if ((flags & color_match_gray) != 0 &&
            !(e.space == color_space_gray && entry.space == color_space_gray && same_components(e, entry, 1))) {
            continue;
        }
        if ((flags & color_match_option) != 0 && e.option != entry.option) continue;
        if (id_out != nullptr) *id_out = e.id;
        return true;
    }
    return false;
}

bool ceqn_color_table::add(const color_unit_t& entry, std::int32_t* id_out) {
    for (std::uint32_t i = 0; i < entries.count(); ++i) {
        color_unit_t e;
        // The duplicate test ignores the colour space: the first three components are compared as
        // stored.
        if (entries.get(i, &e) && same_name(e, entry) && same_components(e, entry, 3)) return false;
    }
    // The first id from next_id on that no entry has.
    while (find_id(next_id, nullptr, nullptr)) ++next_id;
    color_unit_t added = entry;
    added.id = next_id;
    if (!append(added)) return false;
    if (id_out != nullptr) *id_out = added.id;
    return true;
}

bool ceqn_color_table::add_with_id(const color_unit_t& entry) {
    // Taken ids are refused, so calling add_standard_colors twice adds nothing the second time.
    if (find_id(entry.id, nullptr, nullptr)) return false;
    return append(entry);
}

bool ceqn_color_table::append(const color_unit_t& entry) {
    if (!entries.append(&entry, 1)) return false;
    // The new entry goes last, so the existing positions stay right and the index is extended
    // rather than rebuilt.
    if (!index_) return true;  // made from all the entries when it is needed
    try {
        index_->first.emplace(entry.id, entries.count() - 1);
    } catch (...) {
        // If extending the index throws, the index is dropped so it is rebuilt with the new entry
        // on the next look-up; the exception still propagates.
        forget_index();
        throw;
    }
    return true;
}

bool ceqn_color_table::add_standard_colors() {
    bool all = true;
    // Every standard colour is tried even after one fails; the result is true only if all nine
    // were added, and already present ids count as failures.
    for (const auto& c : standard_colors) all = add_with_id(c) && all;
    return all;
}

void ceqn_color_table::add_default_color() {
    const color_unit_t& user = ceqn_program().default_color;
    // The user's colour is used only if its name is set and its id is free; otherwise "Normal
    // Text" (id 0) is tried.
    if (user.name[0] != '\0' && add_with_id(user)) return;
    add_with_id(standard_colors[0]);
}

void ceqn_color_table::remove_all() {
    entries.clear();
    forget_index();
}

void color_rgb_to_cmyk(const std::uint16_t rgb[3], std::uint16_t cmyk[4]) {
    // k is the least of c, m and y, and it is taken out of each. For rgb (65535, 32768, 0): c = 0,
    // m ≈ 0.49999, y = 1, k = 0, giving (0, 32767, 65535, 0). Black gives (0, 0, 0, 65535).
    const double c = 1.0 - rgb[0] / static_cast<double>(F);
    const double m = 1.0 - rgb[1] / static_cast<double>(F);
    const double y = 1.0 - rgb[2] / static_cast<double>(F);
    const double k = std::min({1.0, c, m, y});
    if (k < 1.0) {
        cmyk[0] = to_component(std::clamp(c - k, 0.0, 1.0));
        cmyk[1] = to_component(std::clamp(m - k, 0.0, 1.0));
        cmyk[2] = to_component(std::clamp(y - k, 0.0, 1.0));
    } else {
        cmyk[0] = cmyk[1] = cmyk[2] = 0;
    }
    cmyk[3] = to_component(std::clamp(k, 0.0, 1.0));
}

void color_cmyk_to_rgb(const std::uint16_t cmyk[4], std::uint16_t rgb[3]) {
    const double k = cmyk[3] / static_cast<double>(F);
    // Each channel is 1 - min(1, ink + k): full cyan with k 0 gives red 0 and green and blue
    // 65535.
    for (int i = 0; i < 3; ++i) rgb[i] = to_component(1.0 - std::min(1.0, cmyk[i] / static_cast<double>(F) + k));
}

void color_unit_rgb(const color_unit_t& entry, int* r, int* g, int* b) {
    std::uint16_t rgb[3];
    rgb_components_of(entry, rgb);
    constexpr int k_byte_max = 255;
    *r = round_half_up(rgb[0] * static_cast<double>(k_byte_max) / F, k_byte_max);
    *g = round_half_up(rgb[1] * static_cast<double>(k_byte_max) / F, k_byte_max);
    *b = round_half_up(rgb[2] * static_cast<double>(k_byte_max) / F, k_byte_max);
}

void color_unit_cmyk_percent(const color_unit_t& entry, int* c, int* m, int* y, int* k) {
    constexpr int k_hundred = 100;
    const auto pct = [](std::uint16_t v) { return round_half_up(v * static_cast<double>(k_hundred) / F, k_hundred); };
    std::uint16_t cmyk[4] = {0, 0, 0, 0};
    if (is_rgb(entry)) {
        color_rgb_to_cmyk(entry.components, cmyk);
    } else if (entry.space == color_space_cmyk) {
        std::copy(entry.components, entry.components + 4, cmyk);
    } else {
        *c = *m = *y = 0;
        *k = k_hundred - pct(entry.components[0]);
        return;
    }
    *c = pct(cmyk[0]);
    *m = pct(cmyk[1]);
    *y = pct(cmyk[2]);
    *k = pct(cmyk[3]);
}

void color_unit_gray_percent(const color_unit_t& entry, int* black, int* luminance) {
    constexpr double k_red = 0.30;
    constexpr double k_green = 0.59;
    constexpr double k_blue = 0.11;
    constexpr int k_hundred = 100;
    double l = 0.0;
    if (is_rgb(entry) || entry.space == color_space_cmyk) {
        std::uint16_t rgb[3];
        rgb_components_of(entry, rgb);
        // The weights sum to 1, so white gives 100; RGB-Red gives luminance 30 and black 70.
        l = (k_red * rgb[0] + k_green * rgb[1] + k_blue * rgb[2]) / F * k_hundred;
    } else {
        l = entry.components[0] / static_cast<double>(F) * k_hundred;
    }
    *luminance = round_half_up(l, k_hundred);
    *black = k_hundred - *luminance;
}

std::uint32_t to_gray_color(std::uint32_t color) {
    const double r = color & 0xFF;
    const double g = (color >> 8) & 0xFF;
    const double b = (color >> 16) & 0xFF;
    // Truncated, not rounded: pure red gives 76.5, which becomes 76, and the result is 0x4C4C4C.
    // Anything above the low three bytes is dropped.
    const auto grey = static_cast<std::uint32_t>(0.30 * r + 0.59 * g + 0.11 * b) & 0xFF;
    return grey * 0x010101u;
}

std::uint32_t display_color(std::uint32_t color) {
    // The setting is read on each call, so changing it affects the next paint.
    return ceqn_program().color_in_gray != 0 ? to_gray_color(color) : color;
}

void ceq_replace_color_id(ceq* list, std::int32_t old_id, std::int32_t new_id) {
    const auto recolor = [&](ceq* n) {
        if (n->color == old_id) n->color = new_id;
        // Only ids above 1 are renamed in backgrounds, so renaming 0 or 1 leaves backgrounds
        // alone.
        if (carries_back_color(n) && n->back_color > k_no_back_color && n->back_color == old_id) n->back_color = new_id;
    };
    for (ceq* n = list; n != nullptr; n = n->next) {
        recolor(n);
        for_each_accent(n, recolor);
        if (is_matrix(n)) for_each_rule_node(n, recolor);
        // Recursion depth follows the depth of the tree.
        ceq_replace_color_id(n->first_child, old_id, new_id);
    }
}

void ceq_collect_color_ids(const ceq* list, myarray<unsigned long>& ids) {
    for (const ceq* n = list; n != nullptr; n = n->next) {
        add_distinct(ids, n->color);
        // Unlike ceq_replace_color_id, only box nodes' backgrounds are gathered here, plus the
        // background of a box template's second child.
        if (n->kind == ceq_kind_box && n->back_color > k_no_back_color) add_distinct(ids, n->back_color);
        for_each_accent(n, [&](const ceq* a) { add_distinct(ids, a->color); });
        if (is_matrix(n)) for_each_rule_node(n, [&](const ceq* line) { add_distinct(ids, line->color); });
        if (n->kind == ceq_kind_template && n->subkind == ctempl_code_box && n->first_child != nullptr) {
            const ceq* frame = n->first_child->next;
            if (frame != nullptr && frame->back_color > k_no_back_color) add_distinct(ids, frame->back_color);
        }
        ceq_collect_color_ids(n->first_child, ids);
    }
}

std::int32_t color_toggle_temporary_id(std::int32_t id) { return toggle_temporary(id); }
