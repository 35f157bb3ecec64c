// The layout pass: the dispatcher that sends each node to its element's layout, and the full and
// incremental walks that decide which nodes are laid out again after an edit.

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"

#include <algorithm>
#include <limits>

namespace {

// The note of the box whose layout the pass is running on this thread (none outside it, or once
// taken).
thread_local ceqn_row_look row_look;

// Notes a box's look for the length of its layout, however the layout ends.
class noted_look {
public:
    explicit noted_look(const ceqn_row_look& look) { row_look = look; }
    ~noted_look() { row_look = ceqn_row_look{}; }
    noted_look(const noted_look&) = delete;
    noted_look& operator=(const noted_look&) = delete;
};

void lay_out_by_element(ceqn* eqn, ceq* node) {
    if (const ceqn_element* element = ceqn_element_for_node(node)) element->layout(eqn, node);
}

// Clears the bits `off`, then sets the bits `on`. The passes change every node's flags: here, not
// by a call into the node's own file for each bit.
void change_flags(ceq* node, std::uint32_t off, std::uint32_t on) { node->flags = (node->flags & ~off) | on; }

void mark_laid_out(ceq* node) { change_flags(node, CEQ_FRESH | CEQ_NEEDS_LAYOUT, CEQ_LAID_OUT); }

void back_to_origin(ceq* node) { node->box.offset(-node->box.left, -node->box.top); }

cinfo_box* box_record(const ceq* node) {
    // Boxes always carry a cinfo_box (or none).
    return node->kind == ceq_kind_box ? static_cast<cinfo_box*>(node->info) : nullptr;
}

ceq* phantom_content(const ceq* node) {
    if (!ceq_is_phantom(node)) return nullptr;
    const auto* record = dynamic_cast<const cinfo_phantom*>(node->info);
    return record != nullptr ? record->content : nullptr;
}

// Not laid out, or laid out and marked to be laid out again: one test, asked of every child of a long
// row from its first change on.
bool needs_pass(const ceq* node) { return (node->flags & (CEQ_LAID_OUT | CEQ_NEEDS_LAYOUT)) != CEQ_LAID_OUT; }

void incremental_pass(ceqn* eqn, ceq* n) {
    ceq* start = n->first_child;
    if (cinfo_box* record = box_record(n)) {
        if (record->first_dirty != nullptr && record->first_dirty->parent == n) start = record->first_dirty;
    }
    if (ceq* content = phantom_content(n)) {
        if (!content->has_flag(CEQ_LAID_OUT)) incremental_pass(eqn, content);
    }
    // Only the full pass reads `visited`, and it clears the marks of a node's children before it
    // reads them: this walk leaves the children it passes over untouched. A child's pass reaches
    // only its own subtree (and, for a left script, the base after it, which stays marked), so
    // what the walk sees of each child after its pass is what the row's placement will find.
    ceqn_row_look look{n, start, std::numeric_limits<int>::min()};
    for (ceq* c = start; c != nullptr; c = c->next) {
        if (needs_pass(c)) {
            incremental_pass(eqn, c);
            if (look.first_changed == nullptr) look.first_changed = c;
            look.last_changed = c;
        }
        look.baseline = std::max(look.baseline, c->baseline);
        look.last = c;
    }
    if (n->kind != ceq_kind_box || start == nullptr) {
        eqn->layout_node(n);
        return;
    }
    const noted_look noted(look);
    eqn->layout_node(n);
}

void reset_for_full(ceq* n) {
    change_flags(n, CEQ_LAID_OUT, CEQ_FRESH | CEQ_NEEDS_LAYOUT);
    if (cinfo_box* record = box_record(n)) record->first_dirty = nullptr;
}

void full_pass(ceqn* eqn, ceq* n) {
    reset_for_full(n);
    for (ceq* c = n->first_child; c != nullptr; c = c->next) {
        reset_for_full(c);
        c->visited = 0;
    }
    if (ceq_is_phantom(n)) {
        if (ceq* content = phantom_content(n)) full_pass(eqn, content);
    } else {
        for (ceq* c = n->first_child; c != nullptr; c = c->next) {
            if (c->visited == 0) full_pass(eqn, c);
        }
    }
    eqn->layout_node(n);
    if (n->kind == ceq_kind_box || n->kind == ceq_kind_template) {
        for (ceq* c = n->first_child; c != nullptr; c = c->next) change_flags(c, CEQ_NEEDS_LAYOUT, 0);
    }
    change_flags(n, CEQ_FRESH, CEQ_LAID_OUT);
}

}  // namespace

bool ceqn_take_row_look(const ceq* box, const ceq* from, ceqn_row_look& out) {
    if (box == nullptr || row_look.box != box || row_look.from != from) return false;
    out = row_look;
    row_look = ceqn_row_look{};
    return true;
}

void ceqn::layout_node(ceq* n) {
    if (n == nullptr) return;
    if (n->first_child != nullptr) {
        switch (n->kind) {
            case ceq_kind_box:
            case ceq_kind_multibox:
                lay_out_by_element(this, n);
                break;
            case ceq_kind_template:
                for (ceq* c = n->first_child; c != nullptr; c = c->next) {
                    // A stretchy symbol has no layout of its own: its box is what the template's stretch
                    // makes of it. One the template does not stretch (text can put any symbol in any
                    // slot) starts empty each time, or it would carry what the last layout did to it.
                    if (c->kind == ceq_kind_stretchy) {
                        c->box.set(0, 0, 0, 0);
                        c->extent.set(0, 0, 0, 0);
                        c->baseline = 0;
                    } else {
                        back_to_origin(c);
                    }
                }
                lay_out_by_element(this, n);
                for (ceq* c = n->first_child; c != nullptr; c = c->next) mark_laid_out(c);
                break;
            default:
                break;
        }
    } else if (n->has_flag(CEQ_LAID_OUT)) {
        switch (n->kind) {
            case ceq_kind_box:
                // The box keeps its dirty marks until its parent has placed it again.
                lay_out_by_element(this, n);
                break;
            case ceq_kind_hfill:
                n->box.set(n->box.left, n->box.top, n->box.left, n->box.bottom);
                break;
            case ceq_kind_stretchy:
                n->box.set(0, 0, 0, 0);
                break;
            case ceq_kind_char:
                lay_out_by_element(this, n);
                break;
            default:
                back_to_origin(n);
                break;
        }
    } else {
        switch (n->kind) {
            case ceq_kind_box:
                lay_out_by_element(this, n);
                break;
            case ceq_kind_multibox:
            case ceq_kind_rowbox:
            case ceq_kind_template:
            case ceq_kind_stretchy:
            case ceq_kind_widesymbol:
            case ceq_kind_linespace:
                break;
            default:
                lay_out_by_element(this, n);
                break;
        }
    }
    n->visited = 1;
}

void ceqn::invalidate_node(ceq* node) {
    if (node == nullptr) return;
    if (layout_scale == static_cast<int>(scale)) {
        incremental_pass(this, node);
    } else {
        full_pass(this, node);
    }
    mark_laid_out(node);
    layout_scale = static_cast<int>(scale);
}

void ceqn::invalidate_node_forced(ceq* node) {
    if (node == nullptr) return;
    full_pass(this, node);
    mark_laid_out(node);
    layout_scale = static_cast<int>(scale);
}

void ceq_apply_size_level(ceq* node, std::int32_t level) {
    if (node == nullptr) return;
    node->reset_layout(level);
    switch (node->kind) {
        case ceq_kind_box:
            if (const ceqn_element* e = ceqn_element_for_kind(ceq_kind_box)) e->set_size_level(node, level);
            break;
        case ceq_kind_multibox:
            if (const ceqn_element* e = ceqn_element_for_kind(ceq_kind_multibox)) e->set_size_level(node, level);
            break;
        case ceq_kind_template:
            if (const ceqn_element* e = template_element_for_code(node->subkind)) e->set_size_level(node, level);
            break;
        case ceq_kind_char:
            if (auto* info = dynamic_cast<cinfo_char*>(node->info)) {
                for (ceq* a = info->accents; a != nullptr; a = a->next_accent) a->reset_layout(level);
            }
            break;
        case ceq_kind_vphantom:
        case ceq_kind_hphantom:
            if (ceq* content = phantom_content(node)) {
                if (!content->has_flag(CEQ_HAS_SIZE)) {
                    content->reset_layout(level);
                    if (const ceqn_element* e = ceqn_element_for_kind(ceq_kind_box)) e->set_size_level(content, level);
                }
            }
            break;
        default:
            break;
    }
    ceqn_auto_style_run(node);
}
