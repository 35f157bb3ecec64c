#include "export/body/picture_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceqn.h"
#include "core/services/ceq_walk.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/boxes/elem_multibox.h"

namespace {

template <typename T>
int order_of(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int order_of_names(const mystring& a, const mystring& b) {
    const std::uint32_t n = a.length() < b.length() ? a.length() : b.length();
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    return order_of(a.length(), b.length());
}

// Kinds whose records of one look tell apart by their boxes: a background inside another is drawn
// after it.
bool sorted_by_box(std::int32_t kind) {
    return kind == ceq_kind_box || kind == ceq_kind_template || kind == ceq_kind_stretchy;
}

// The fill colour of a box template: that of its frame (the second child); 0 for anything else.
std::int32_t frame_fill_color(const ceq* node) {
    if (node->kind != ceq_kind_template || node->subkind != ctempl_code_box || node->first_child == nullptr) return 0;
    const ceq* frame = node->first_child->next;
    return frame != nullptr ? frame->back_color : 0;
}

// A nudge in layout units; most nodes have none.
int nudge_units(std::int32_t nudge, std::uint32_t scale) { return nudge != 0 ? nudge_to_layout(nudge, scale) : 0; }

constexpr std::uint32_t k_sign_bit = 0x80000000u;

// Two 32-bit fields in one word whose unsigned order is that of (high, low) as signed integers.
std::uint64_t pair_word(std::int32_t high, std::int32_t low) {
    return std::uint64_t{static_cast<std::uint32_t>(high) ^ k_sign_bit} << 32 |
           (static_cast<std::uint32_t>(low) ^ k_sign_bit);
}

// A 32-bit field whose unsigned order is that of the point sizes (both zeros equal).
std::uint32_t size_bits(float size) {
    if (size == 0) return 0x80000000u;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &size, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

epsf_sort_key epsf_key_of(const ceqn& eqn, const epsf_t* record) {
    epsf_sort_key k;
    if (record == nullptr || record->node == nullptr) return k;
    const ceq* p = record->node;
    k.has_node = true;
    k.kind = p->kind;
    k.nudge_x = p->nudge.x;
    k.nudge_y = p->nudge.y;
    k.subkind = p->subkind;
    k.size_index = p->size_index();
    k.style = p->style & 0xFF;
    k.font = &eqn.font_name_ref(p);
    k.size = p->cell.size;
    k.face = p->cell.face;
    k.color = p->color;
    k.by_box = sorted_by_box(p->kind);
    if (k.by_box) {
        k.rect = record->rect;
        k.fill = frame_fill_color(p);
    }
    return k;
}

int epsf_compare_keys(const epsf_sort_key& a, const epsf_sort_key& b) {
    if (!a.has_node || !b.has_node) return -1;
    if (int c = order_of(a.kind, b.kind)) return c;
    if (int c = order_of(a.nudge_x, b.nudge_x)) return c;
    if (int c = order_of(a.nudge_y, b.nudge_y)) return c;
    if (int c = order_of(a.subkind, b.subkind)) return c;
    if (int c = order_of(a.size_index, b.size_index)) return c;
    if (int c = order_of(a.style, b.style)) return c;
    if (a.font != b.font)
        if (int c = order_of_names(*a.font, *b.font)) return c;
    if (int c = order_of(a.size, b.size)) return c;
    if (int c = order_of(a.face, b.face)) return c;
    if (int c = order_of(a.color, b.color)) return c;
    if (!a.by_box) return 0;
    // A box inside another sorts after it: by left, then top, then the larger right and the larger
    // bottom first, which is also a strict order for the collection.
    if (int c = order_of(a.rect.left, b.rect.left)) return c;
    if (int c = order_of(a.rect.top, b.rect.top)) return c;
    if (int c = order_of(b.rect.right, a.rect.right)) return c;
    if (int c = order_of(b.rect.bottom, a.rect.bottom)) return c;
    // The larger fill colour first.
    return order_of(b.fill, a.fill);
}

int epsf_compare(const ceqn& eqn, const epsf_t* a, const epsf_t* b) {
    return epsf_compare_keys(epsf_key_of(eqn, a), epsf_key_of(eqn, b));
}

namespace {

// Records most equations make: enough that the collection is allocated once.
constexpr std::size_t k_usual_records = 64;
constexpr std::size_t k_usual_fonts = 8;
// The entry table has at least twice as many slots as there are records, a power of two.
constexpr std::size_t k_least_slots = 16;

// A hash of a record's order words: each word multiplied in and turned, so that the high halves
// (the kind, the nudges, the sizes) reach the low bits the table is indexed by.
std::uint64_t hash_of_words(const std::uint64_t* words, std::uint32_t count) {
    constexpr std::uint64_t k_multiplier = 0x9E3779B97F4A7C15u;
    constexpr int k_turn = 29;
    std::uint64_t h = 0;
    for (std::uint32_t i = 0; i < count; ++i) h = std::rotl((h ^ words[i]) * k_multiplier, k_turn);
    return h ^ (h >> 32);
}

}  // namespace

void picture_records::clear() {
    wide_ = false;
    heads_.clear();
    tails_.clear();
    records_.clear();
    fonts_.clear();
}

bool picture_records::collect() {
    clear();
    ceq* root = eqn_.root;
    if (root == nullptr) return true;
    try {
        records_.reserve(k_usual_records);
        fonts_.reserve(k_usual_fonts);
        // The root's box is absolute already.
        collect_node(root, 0, 0);
        make_entries();
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    return true;
}

void picture_records::make_entries() {
    // Names in their order; equal names share a rank.
    std::sort(fonts_.begin(), fonts_.end(),
              [](const font_rank& a, const font_rank& b) { return order_of_names(*a.name, *b.name) < 0; });
    for (std::size_t i = 1; i < fonts_.size(); ++i)
        fonts_[i].rank = fonts_[i - 1].rank + (order_of_names(*fonts_[i - 1].name, *fonts_[i].name) != 0 ? 1 : 0);
    ranks_.assign(fonts_.size(), 0);
    for (const font_rank& f : fonts_) ranks_[f.index] = f.rank;

    // Records whose first words differ are told apart there; those whose first words are equal
    // have the same number of words.
    const auto same = [](const keyed_record* a, const keyed_record* b) {
        for (std::uint32_t i = 0; i < a->words; ++i)
            if (a->order[i] != b->order[i]) return false;
        return true;
    };
    std::size_t slot_count = k_least_slots;
    while (slot_count < 2 * records_.size()) slot_count *= 2;
    const std::size_t mask = slot_count - 1;
    slots_.assign(slot_count, 0);
    heads_.reserve(records_.size());
    tails_.reserve(records_.size());
    const int font_word = wide_ ? k_wide_font_word : k_packed_font_word;
    for (keyed_record& k : records_) k.order[font_word] |= std::uint64_t{ranks_[k.font]} << 32;
    // In tree order, so that each chain is in tree order too.
    for (keyed_record& k : records_) {
        for (std::size_t at = hash_of_words(k.order, k.words) & mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots_[at];
            if (slot == 0) {
                heads_.push_back(&k);
                tails_.push_back(&k.record);
                slot = static_cast<std::uint32_t>(heads_.size());
                break;
            }
            if (same(heads_[slot - 1], &k)) {
                tails_[slot - 1]->next = &k.record;
                tails_[slot - 1] = &k.record;
                break;
            }
        }
    }
    // Entries have distinct keys: their order is that of the words alone.
    std::sort(heads_.begin(), heads_.end(), [](const keyed_record* a, const keyed_record* b) {
        // Entries whose first words are equal are of a kind ordered by box too; the words after
        // are zero for the others.
        for (int i = 0; i < k_unboxed_order_words; ++i)
            if (a->order[i] != b->order[i]) return a->order[i] < b->order[i];
        for (int i = k_unboxed_order_words; i < k_order_words; ++i)
            if (a->order[i] != b->order[i]) return a->order[i] < b->order[i];
        return false;
    });
}

void picture_records::collect_node(ceq* node, int origin_left, int origin_top) {
    myrect at = node->box;
    at.offset(origin_left + nudge_units(node->nudge.x, eqn_.scale),
              origin_top + nudge_units(node->nudge.y, eqn_.scale));
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) { collect_node(child, at.left, at.top); });
    const bool leaf = node->first_child == nullptr;
    switch (node->kind) {
        case ceq_kind_char:
            if (!leaf) break;
            if (const cinfo_char* info = ceq_char_info(node)) {
                for (ceq* a = info->accents; a != nullptr; a = a->next_accent) {
                    myrect r = a->box;
                    r.offset(at.left + nudge_units(a->nudge.x, eqn_.scale),
                             at.top + nudge_units(a->nudge.y, eqn_.scale));
                    add(a, r);
                }
            }
            add(node, at);
            break;
        case ceq_kind_box:
            add(node, at);
            break;
        case ceq_kind_accent:
        case ceq_kind_stretchy:
        case ceq_kind_largeop:
        case ceq_kind_widesymbol:
        case ceq_kind_integral:
            if (leaf) add(node, at);
            break;
        case ceq_kind_template:
            if (frame_fill_color(node) != 0) add(node, at);
            break;
        default:
            break;
    }
}

inline void picture_records::set_keys(keyed_record& k, std::int32_t size_index) const {
    const ceq& node = *k.record.node;
    const myrect& rect = k.record.rect;
    // The fields of epsf_key_of, word by word in the order epsf_compare_keys takes them; the font's
    // rank joins the font's word once every name is known.
    for (std::uint64_t& word : k.order) word = 0;
    std::uint64_t* w = k.order;
    if (wide_) {
        *w++ = pair_word(node.kind, node.nudge.x);
        *w++ = pair_word(node.nudge.y, node.subkind);
        *w++ = pair_word(size_index, node.style & 0xFF);
    } else {
        // No nudges; the kind, subkind and size index in 16 bits each, the style in 8.
        constexpr std::uint64_t k_style_bits = 0xFF;
        *w++ = std::uint64_t(node.kind) << 48 | std::uint64_t(node.subkind) << 32 | std::uint64_t(size_index) << 16 |
               (node.style & k_style_bits);
    }
    *w++ = size_bits(node.cell.size);
    *w++ = pair_word(node.cell.face, node.color);
    if (sorted_by_box(node.kind)) {
        // The smaller left and top first, then the larger right, bottom and fill colour.
        *w++ = pair_word(rect.left, rect.top);
        *w++ = ~pair_word(rect.right, rect.bottom);
        *w++ = ~pair_word(frame_fill_color(&node), 0) >> 32;
    }
    k.words = static_cast<std::uint32_t>(w - k.order);
}

void picture_records::widen() {
    wide_ = true;
    for (keyed_record& k : records_) set_keys(k, k.record.node->size_index());
}

void picture_records::add(ceq* node, const myrect& rect) {
    keyed_record& k = records_.emplace_back();
    k.record.rect = rect;
    k.record.node = node;
    k.record.next = nullptr;
    const mystring* font = &eqn_.font_name_ref(node);
    const auto known = std::find_if(fonts_.begin(), fonts_.end(), [&](const font_rank& f) { return f.name == font; });
    k.font = static_cast<std::uint32_t>(known - fonts_.begin());
    if (known == fonts_.end()) fonts_.push_back({font, 0, k.font});
    const std::int32_t size_index = node->size_index();
    const auto fits = [](std::int32_t field) { return field >= 0 && field <= 0xFFFF; };
    if (!wide_ &&
        !(node->nudge.x == 0 && node->nudge.y == 0 && fits(node->kind) && fits(node->subkind) && fits(size_index))) {
        // The records so far were packed; k is widened with them.
        widen();
        return;
    }
    set_keys(k, size_index);
}

bool epsf_box_rule(const ceqn& eqn, const epsf_t& record, box_rule_rect& out) {
    const ceq& n = *record.node;
    const myrect& b = record.rect;
    const bool under = n.has_flag(CEQ_UNDERLINE);
    const ceq* next = n.next;
    if ((!under && !n.has_flag(CEQ_UNDERLINE_FULL)) || next == nullptr) return false;
    const float fs = eqn.font_size_pt_for_node(&n);
    const double ext = eqn.cunit_to_layout(eqn.spacings[spacing_box_line_overhang], fs);
    double th = eqn.cunit_to_layout(
        eqn.spacings[ceq_is_reduced_size(n.size_index()) ? spacing_sub_bar_thickness : spacing_bar_thickness], fs);
    if (th <= 1.0) th = 1.0;
    const int gap = ((next->box.top + next->extent.top) - (n.box.top + n.extent.bottom)) / 2;
    out.top = b.top + n.extent.bottom + gap - th / 2;
    out.bottom = out.top + th;
    // A line that starts with alignment marks is ruled from where its content starts.
    const ceq* parent = n.parent;
    const auto* lines = parent != nullptr ? dynamic_cast<const cinfo_multibox*>(parent->info) : nullptr;
    const bool centred = lines != nullptr && lines->alignment == multibox_align_center;
    int indent = 0;
    if (!centred && n.first_child != nullptr && n.first_child->kind == ceq_kind_align) {
        const ceq* c = n.first_child;
        while (c != nullptr && c->kind == ceq_kind_align) c = c->next;
        indent = std::max(c != nullptr ? c->box.left : b.width(), 0);
    }
    out.left = b.left + indent - ext;
    out.right = b.left + b.width() + ext;
    if (!under) {
        // Across the whole multi-line box, from its left edge.
        const int box_left = b.left - n.box.left;
        out.left = box_left + indent - ext;
        out.right = box_left + (parent != nullptr ? parent->box.width() : b.width()) + ext;
    }
    return true;
}
