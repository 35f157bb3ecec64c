#include "export/body/picture_records.h"

#include <algorithm>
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

bool picture_records::collect() {
    entries_.clear();
    records_.clear();
    ceq* root = eqn_.root;
    if (root == nullptr) return true;
    try {
        // The root's box is absolute already.
        collect_node(root, 0, 0);
    } catch (const std::bad_alloc&) {
        entries_.clear();
        records_.clear();
        return false;
    }
    return true;
}

void picture_records::collect_node(ceq* node, int origin_left, int origin_top) {
    myrect at = node->box;
    at.offset(origin_left + nudge_to_layout(node->nudge.x, eqn_.scale),
              origin_top + nudge_to_layout(node->nudge.y, eqn_.scale));
    ceq_for_each_child(node, ceq_walk::painted, [&](ceq* child) { collect_node(child, at.left, at.top); });
    const bool leaf = node->first_child == nullptr;
    switch (node->kind) {
        case ceq_kind_char:
            if (!leaf) break;
            if (const cinfo_char* info = ceq_char_info(node)) {
                for (ceq* a = info->accents; a != nullptr; a = a->next_accent) {
                    myrect r = a->box;
                    r.offset(at.left + nudge_to_layout(a->nudge.x, eqn_.scale),
                             at.top + nudge_to_layout(a->nudge.y, eqn_.scale));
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

void picture_records::add(ceq* node, const myrect& rect) {
    keyed_record& k = records_.emplace_back();
    epsf_t& r = k.record;
    r.rect = rect;
    r.node = node;
    k.key = epsf_key_of(eqn_, &r);
    const auto [it, inserted] = entries_.try_emplace(&k, &r);
    if (!inserted) {
        it->second->next = &r;
        it->second = &r;
    }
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
