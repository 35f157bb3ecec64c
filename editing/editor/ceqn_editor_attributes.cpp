// Character attributes of the selection: one walk over its shapes, a setter per attribute that
// changes a node's whole subtree, a reader per attribute, Math Default, and the exchange of
// attribute values with a selection copy through which every attribute command is undone.
#include <string>
#include <utility>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/editor/ceqn_selection_targets.h"

namespace {

// The same grid test as in the alignment file; here it decides where matrix rules are coloured and
// exchanged.
bool is_matrix(const ceq* n) { return ceqn_edit_traits_of(n).grid; }

// Styles beyond the equation's table: blackboard bold, calligraphic, Fraktur, sans serif, monospace.
constexpr int k_style_blackboard = 33;
// Only uppercase ASCII letters qualify for this style, while blackboard bold accepts letters of
// either case.
constexpr int k_style_calligraphic = 34;

bool is_ascii_letter(std::int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_upper_letter(std::int32_t c) { return c >= 'A' && c <= 'Z'; }

// Nodes that keep their colour: struts, alignment marks and spaces draw nothing to colour.
bool takes_color(const ceq* n) {
    switch (n->kind) {
        case ceq_kind_mathstrut:
        case ceq_kind_align:
        case ceq_kind_space:
        case ceq_kind_mathstrut_ascent:
        case ceq_kind_mathstrut_descent:
        case ceq_kind_mathstrut_h:
            return false;
        default:
            return true;
    }
}

// Every setter calls this on each node it visits, including nodes whose values it leaves as they
// were, so layout is redone for the whole subtree.
void changed(ceq* node) {
    node->set_flag(CEQ_LAID_OUT, false);
    node->set_flag(CEQ_NEEDS_LAYOUT, true);
    node->mark_changed();
}

template <class Fn>
void each_child_first(ceq* node, Fn& fn) {
    // Only direct children are visited; the setters recurse through fn, so a subtree is finished
    // bottom-up and the parent comes last.
    for (ceq* c = node->first_child; c != nullptr; c = c->next) fn(c);
}

// Agreement of one value over the nodes read.
template <class T>
struct common_value {
    // Seen stays false until the first take; value keeps that first value; same drops to false at
    // the first disagreement and never goes back. For example, taking 12, 12, 10 leaves value 12
    // with same false.
    bool seen = false;
    bool same = true;
    T value{};
    void take(const T& v) {
        if (!seen) {
            seen = true;
            value = v;
        } else if (!(v == value)) {
            same = false;
        }
    }
};

// The record fields two nodes exchange; those that name nodes of the tree stay with their node.
void exchange_records(ceq_info* a, ceq_info* b) {
    // Values move only between records of the same type; if b's record is of another type, or a's
    // matches no branch, nothing is swapped. Node links such as accent lists and phantom content
    // are handled by the subtree walk.
    if (a == nullptr || b == nullptr) return;
    if (auto* x = dynamic_cast<cinfo_char*>(a)) {
        if (auto* y = dynamic_cast<cinfo_char*>(b)) std::swap(x->function, y->function);
    } else if (auto* x = dynamic_cast<cinfo_accent*>(a)) {
        if (auto* y = dynamic_cast<cinfo_accent*>(b)) std::swap(x->accent, y->accent);
    } else if (auto* x = dynamic_cast<cinfo_align*>(a)) {
        if (auto* y = dynamic_cast<cinfo_align*>(b)) {
            std::swap(x->mode, y->mode);
            std::swap(x->position, y->position);
            std::swap(x->value, y->value);
        }
    } else if (auto* x = dynamic_cast<cinfo_box*>(a)) {
        if (auto* y = dynamic_cast<cinfo_box*>(b)) {
            std::swap(x->space_before, y->space_before);
            std::swap(x->space_after, y->space_after);
        }
    } else if (auto* x = dynamic_cast<cinfo_multibox*>(a)) {
        if (auto* y = dynamic_cast<cinfo_multibox*>(b)) {
            std::swap(x->alignment, y->alignment);
            std::swap(x->value, y->value);
            std::swap(x->slots, y->slots);
        }
    } else if (auto* x = dynamic_cast<cinfo_stretch*>(a)) {
        if (auto* y = dynamic_cast<cinfo_stretch*>(b)) {
            std::swap(x->variant_used, y->variant_used);
            std::swap(x->variant, y->variant);
        }
    } else if (auto* x = dynamic_cast<cinfo_boxstyle*>(a)) {
        if (auto* y = dynamic_cast<cinfo_boxstyle*>(b)) std::swap(x->frame_type, y->frame_type);
    } else if (auto* x = dynamic_cast<cinfo_largeop*>(a)) {
        if (auto* y = dynamic_cast<cinfo_largeop*>(b)) {
            std::swap(x->symbol, y->symbol);
            std::swap(x->value, y->value);
        }
    } else if (auto* x = dynamic_cast<cinfo_matrix*>(a)) {
        if (auto* y = dynamic_cast<cinfo_matrix*>(b)) {
            std::swap(x->rows, y->rows);
            std::swap(x->columns, y->columns);
            std::swap(x->row_align, y->row_align);
            std::swap(x->column_align, y->column_align);
        }
    }
}

ceq* phantom_content_of(ceq* n) {
    // Null for a node that is not a phantom or has no cinfo_phantom record.
    auto* p = ceq_is_phantom(n) ? dynamic_cast<cinfo_phantom*>(n->info) : nullptr;
    return p != nullptr ? p->content : nullptr;
}

// Exchanges a chain of clones with the tree nodes from `node` on, for as long as the clones go
// (through `last_clone` when given).
void exchange_run(ceq* clone, ceq* node, const ceq* last_clone) {
    // The walk stops at the end of either chain or just after last_clone; with last_clone null it
    // runs to the end of the shorter chain.
    for (; clone != nullptr && node != nullptr; clone = clone->next, node = node->next) {
        ceqn_editor::exchange_subtree_attributes(clone, node);
        if (clone == last_clone) break;
    }
}

}  // namespace

ceqn_selection_targets ceqn_selection_shape(const ceqn_editor& e) {
    ceqn_selection_targets t;
    // A default target set is returned for no selection, for an empty one and for selections the
    // cases below reject; callers then treat it as no target.
    if (e.selection_active == 0) return t;
    if (ceqn_is_sub_object(e.caret_after)) {
        t.shape = ceqn_selection_targets::sub_object;
        t.node = e.caret_after;
        return t;
    }
    ceq* start = e.selection_start_box;
    ceq* end = e.selection_end_box;
    if (start == nullptr || end == nullptr) return t;
    // A start box with the lines trait means the selection covers the whole multi-line box,
    // whatever nodes are marked.
    if (ceqn_edit_traits_of(start).lines) {
        t.shape = ceqn_selection_targets::whole_multibox;
        t.box = start;
        return t;
    }
    ceq* a = e.selection_start_node;
    ceq* b = e.selection_end_node;
    if (start == end) {
        t.box = start;
        // Node markers name the node after which the selection begins or ends, and null means the
        // start of the box; both null therefore covers the whole box.
        if (a == nullptr && b == nullptr) {
            t.shape = ceqn_selection_targets::whole_box;
            return t;
        }
        // Equal markers mean an empty selection, and the shape stays unset.
        if (a == b) return t;
        if (a == nullptr || b == nullptr) {
            t.first = start->first_child;
            t.last = a != nullptr ? a : b;
        } else {
            // The earlier marker's next is the first selected node. For example, with children p,
            // q, r, s and markers q and s, the range is r through s.
            const bool a_first = ceq_sibling_index(a) < ceq_sibling_index(b);
            t.first = (a_first ? a : b)->next;
            t.last = a_first ? b : a;
        }
        // A marker that is the box's last child leaves first null, and nothing is selected.
        if (t.first == nullptr || t.last == nullptr) return t;
        t.shape = ceqn_selection_targets::range;
        return t;
    }
    // Across boxes, both ends must be sibling lines of one parent; any other pair is rejected.
    if (start->parent == nullptr || start->parent != end->parent) return t;
    // The lines and their markers are swapped together, so start is always the upper line and a
    // stays its marker.
    if (ceq_sibling_index(start) > ceq_sibling_index(end)) {
        std::swap(start, end);
        std::swap(a, b);
    }
    t.shape = ceqn_selection_targets::lines;
    t.box = start->parent;
    t.first_line = start;
    t.last_line = end;
    // The first line's part begins after a, or at its first child when a is null; last is the end
    // marker b and may be null.
    t.first = a != nullptr ? a->next : start->first_child;
    t.last = b;
    return t;
}

bool ceqn_editor::is_character_like(const ceq* node) {
    // Relies on the character kinds forming one contiguous range of the kind enumeration, from
    // char through integral.
    return node != nullptr && node->kind >= ceq_kind_char && node->kind <= ceq_kind_integral;
}

// --- Setters ---

void ceqn_editor::set_node_font(ceq* node, const mystring& name) {
    if (node == nullptr || name.empty()) return;
    auto child = [&](ceq* c) { set_node_font(c, name); };
    each_child_first(node, child);
    if (ceqn_edit_traits_of(node).text) {
        switch (node->subkind) {
            case ceq_char_typed:
                node->style = 0;
                node->set_flag(CEQ_HAS_STYLE, false);
                // A typed character loses its style and then falls through, taking the font like
                // plain characters do.
                [[fallthrough]];
            case ceq_char_single_byte:
            case ceq_char_double_byte:
                node->cell.name = name;
                node->set_flag(CEQ_HAS_FONT, true);
                break;
            case ceq_char_symbol:
                // Only the signs that read as text take a text font.
                if (node->cell.code == '+' || node->cell.code == '-' || node->cell.code == '=') {
                    node->cell.name = name;
                    node->style = 0;
                    node->set_flag(CEQ_HAS_STYLE, false);
                    node->set_flag(CEQ_HAS_FONT, true);
                }
                break;
            default:
                break;
        }
    }
    changed(node);
}

void ceqn_editor::set_node_point_size(ceq* node, float size, bool relative) {
    // A size of 0 is ignored. A relative size is added to the size the node now shows: at 12 pt
    // with -2 it becomes 10; at 1 pt with -2 the result is -1, and the node keeps 1.
    if (node == nullptr || size == 0.0f) return;
    auto child = [&](ceq* c) { set_node_point_size(c, size, relative); };
    each_child_first(node, child);
    if (is_character_like(node)) {
        if (relative) {
            const float now = font_size_pt_for_node(node);
            if (now > 0.0f) node->cell.size = now;
        }
        const float wanted = relative ? node->cell.size + size : size;
        // A step that would leave no size keeps the old one.
        if (wanted > 0.0f) node->cell.size = wanted;
        // A point size replaces a size level, so the node no longer follows its level.
        node->set_flag(CEQ_HAS_SIZE, false);
        node->set_flag(CEQ_HAS_POINTSIZE, true);
    }
    changed(node);
}

void ceqn_editor::set_node_face(ceq* node, int bits, bool on) {
    if (node == nullptr) return;
    auto child = [&](ceq* c) { set_node_face(c, bits, on); };
    each_child_first(node, child);
    if (is_character_like(node)) {
        int used = bits;
        // Operators, integrals and stretchy symbols have no italic form.
        if (node->kind >= ceq_kind_stretchy) used &= ceqn_face_bold;
        if (used != 0) {
            // The face the node shows is the base, so a face it only inherited becomes explicit
            // with the bits added or removed.
            const int now = face_for_node(node);
            node->cell.face = on ? (now | used) : (now & ~used);
            node->set_flag(CEQ_HAS_FACE, true);
        }
    }
    changed(node);
}

void ceqn_editor::set_node_style(ceq* node, int style) {
    if (node == nullptr) return;
    auto child = [&](ceq* c) { set_node_style(c, style); };
    each_child_first(node, child);
    // Only typed characters take a style; the font name and face are cleared so that the style
    // alone decides how they look.
    if (ceqn_edit_traits_of(node).text && node->subkind == ceq_char_typed) {
        const std::int32_t c = node->code;
        const bool qualifies = style == k_style_blackboard     ? is_ascii_letter(c)
                               : style == k_style_calligraphic ? is_upper_letter(c)
                                                               : true;
        if (qualifies) {
            node->style = style;
            node->set_flag(CEQ_HAS_STYLE, true);
            node->cell.name.clear();
            node->cell.face = 0;
            node->set_flag(CEQ_HAS_FONT | CEQ_HAS_FACE, false);
        }
    }
    changed(node);
}

void ceqn_editor::set_node_size_level(ceq* node, int level) {
    if (node == nullptr) return;
    auto child = [&](ceq* c) { set_node_size_level(c, level); };
    each_child_first(node, child);
    // Unlike the font, face and style setters, this writes every node of the subtree, not only
    // characters, and drops any point size.
    node->size_level = level;
    node->set_flag(CEQ_HAS_SIZE, true);
    node->set_flag(CEQ_HAS_POINTSIZE, false);
    changed(node);
}

void ceqn_editor::set_node_color(ceq* node, int color_id) {
    if (node == nullptr) return;
    auto child = [&](ceq* c) { set_node_color(c, color_id); };
    each_child_first(node, child);
    if (const cinfo_char* info = ceq_char_info(node)) {
        // Accents are not children, so they are coloured and marked changed here one by one.
        for (ceq* a = info->accents; a != nullptr; a = a->next_accent) {
            a->color = color_id;
            a->set_flag(CEQ_HAS_COLOR, true);
            changed(a);
        }
    }
    if (is_matrix(node)) {
        if (auto* m = dynamic_cast<cinfo_matrix*>(node->info)) {
            // There are rows - 1 rules between rows, capped at k_matrix_rule_count; 3 rows gives
            // rules 0 and 1, and likewise columns give the vertical rules.
            for (int i = 0; i < m->rows - 1 && i < k_matrix_rule_count; ++i) {
                if (ceq* rule = m->hline_node(i)) rule->color = color_id;
            }
            for (int i = 0; i < m->columns - 1 && i < k_matrix_rule_count; ++i) {
                if (ceq* rule = m->vline_node(i)) rule->color = color_id;
            }
        }
    }
    if (takes_color(node)) {
        node->color = color_id;
        node->set_flag(CEQ_HAS_COLOR, true);
    }
    changed(node);
}

// --- The walk ---

namespace {

// Runs a setter over the selection's targets, then restyles and marks what the shape asks.
template <class Setter>
void apply_to_selection(ceqn_editor& e, Setter set) {
    // A sub-object or whole box is handed to the setter once. Ranges and lines pass each target,
    // then clear the layout flag of the whole box and rerun the auto style, line by line when the
    // box holds lines.
    const ceqn_selection_targets t = ceqn_selection_shape(e);
    switch (t.shape) {
        case ceqn_selection_targets::sub_object:
            e.mark_dirty_upwards(t.node->parent);
            set(t.node);
            break;
        case ceqn_selection_targets::whole_multibox:
        case ceqn_selection_targets::whole_box:
            e.mark_dirty_upwards(t.box);
            set(t.box);
            break;
        case ceqn_selection_targets::range:
        case ceqn_selection_targets::lines:
            ceqn_for_each_target(t, set);
            e.set_flag_recursive(t.box, CEQ_LAID_OUT, false);
            if (t.shape == ceqn_selection_targets::lines) {
                for (ceq* line = t.box->first_child; line != nullptr; line = line->next) ceqn_auto_style_run(line);
            } else {
                ceqn_auto_style_run(t.box);
            }
            e.mark_dirty_upwards(t.box);
            break;
        default:
            break;
    }
}

}  // namespace

void ceqn_editor::apply_font_to_selection(const mystring& name) {
    // The same check as in set_node_font, made here so that an empty name never reaches the walk.
    if (name.empty()) return;
    apply_to_selection(*this, [&](ceq* n) { set_node_font(n, name); });
}

void ceqn_editor::apply_point_size_to_selection(float size, bool relative) {
    if (size == 0.0f) return;
    apply_to_selection(*this, [&](ceq* n) { set_node_point_size(n, size, relative); });
}

void ceqn_editor::apply_face_to_selection(int bits, bool on) {
    apply_to_selection(*this, [&](ceq* n) { set_node_face(n, bits, on); });
}

void ceqn_editor::apply_style_to_selection(int style) {
    apply_to_selection(*this, [&](ceq* n) { set_node_style(n, style); });
}

void ceqn_editor::apply_size_level_to_selection(int level) {
    apply_to_selection(*this, [&](ceq* n) { set_node_size_level(n, level); });
}

void ceqn_editor::apply_color_to_selection(int color_id) {
    apply_to_selection(*this, [&](ceq* n) { set_node_color(n, color_id); });
}

// --- Readers ---

namespace {

template <class T, class Value>
bool read_common(ceqn_editor& e, bool characters_only, T& out, Value value) {
    const ceqn_selection_targets t = ceqn_selection_shape(e);
    if (t.shape == ceqn_selection_targets::none) return false;
    common_value<T> common;
    bool usable = true;
    ceqn_for_each_read_node(t, [&](ceq* n) {
        if (characters_only && !ceqn_editor::is_character_like(n)) usable = false;
        common.take(value(n));
    });
    if (!usable || !common.seen || !common.same) return false;
    out = common.value;
    return true;
}

}  // namespace

bool ceqn_editor::selection_font(mystring& name) {
    std::string found;
    if (!read_common(*this, true, found, [&](ceq* n) {
            const mystring& s = font_name_ref(n);
            // Names are compared as std::string; a name with no data reads as empty.
            return std::string(s.data() == nullptr ? "" : s.data(), s.length());
        }))
        return false;
    name = mystring(found.c_str());
    return true;
}

bool ceqn_editor::selection_point_size(float& size) {
    return read_common(*this, true, size, [&](ceq* n) { return font_size_pt_for_node(n); });
}

bool ceqn_editor::selection_face(int& bits) {
    return read_common(*this, true, bits, [&](ceq* n) { return static_cast<int>(face_for_node(n)); });
}

bool ceqn_editor::selection_style(int& style) {
    return read_common(*this, true, style, [](ceq* n) { return static_cast<int>(n->style); });
}

bool ceqn_editor::selection_size_index(int& index) {
    // Size index and colour are read from nodes of every kind, not only characters.
    return read_common(*this, false, index, [](ceq* n) { return static_cast<int>(n->size_index()); });
}

bool ceqn_editor::selection_color(int& color_id) {
    return read_common(*this, false, color_id, [](ceq* n) { return static_cast<int>(n->color); });
}

// --- Math Default ---

void ceqn_editor::refresh_selection_sizes() {
    // Math Default: each targeted node takes the size level of the box that holds it, and then the
    // auto style is rerun.
    const ceqn_selection_targets t = ceqn_selection_shape(*this);
    auto reset_children = [](ceq* box, std::int32_t level) {
        for (ceq* n = box->first_child; n != nullptr; n = n->next) ceq_apply_size_level(n, level);
        ceqn_auto_style_run(box);
    };
    switch (t.shape) {
        case ceqn_selection_targets::sub_object: {
            ceq* owner = t.node->parent;
            ceq* box = owner;
            while (box != nullptr && !ceq_is_box_like(box)) box = box->parent;
            ceq_apply_size_level(t.node, box != nullptr ? box->size_index() : 0);
            mark_dirty_upwards(owner);
            break;
        }
        case ceqn_selection_targets::whole_multibox:
            // Every line's nodes take the multi-line box's own level.
            for (ceq* line = t.box->first_child; line != nullptr; line = line->next)
                reset_children(line, t.box->size_index());
            mark_dirty_upwards(t.box);
            break;
        case ceqn_selection_targets::whole_box:
            // The box keeps the level its place gives it; its nodes take it.
            reset_children(t.box, t.box->size_index());
            mark_dirty_upwards(t.box);
            break;
        case ceqn_selection_targets::range:
        case ceqn_selection_targets::lines: {
            const std::int32_t level = t.box->size_index();
            ceqn_for_each_target(t, [&](ceq* n) {
                // In a lines selection, targets whose parent is the box are whole middle lines, so
                // their children are reset; partial end nodes are reset one by one.
                if (n->parent == t.box && t.shape == ceqn_selection_targets::lines) {
                    reset_children(n, level);
                } else {
                    ceq_apply_size_level(n, level);
                }
            });
            set_flag_recursive(t.box, CEQ_LAID_OUT, false);
            if (t.shape == ceqn_selection_targets::lines) {
                for (ceq* line = t.box->first_child; line != nullptr; line = line->next) ceqn_auto_style_run(line);
            } else {
                ceqn_auto_style_run(t.box);
            }
            mark_dirty_upwards(t.box);
            break;
        }
        default:
            break;
    }
}

// --- Exchange with the selection copy ---

bool ceqn_editor::exchange_node_attributes(ceq* a, ceq* b) {
    if (a == nullptr || b == nullptr) return false;
    // Values are exchanged, but the tree links and records stay in place; because it is a swap,
    // running it again on the same pair restores both nodes.
    std::swap(a->kind, b->kind);
    std::swap(a->style, b->style);
    std::swap(a->spacing_class, b->spacing_class);
    std::swap(a->color, b->color);
    std::swap(a->back_color, b->back_color);
    std::swap(a->code, b->code);
    // The effective level from size_index() is exchanged, and a's level is saved before a is
    // overwritten.
    const std::int32_t a_level = a->size_index();
    a->size_level = b->size_index();
    b->size_level = a_level;
    std::swap(a->box, b->box);
    std::swap(a->extent, b->extent);
    std::swap(a->nudge, b->nudge);
    std::swap(a->baseline, b->baseline);
    std::swap(a->param, b->param);
    const std::uint32_t a_flags = a->flags;
    // a takes b's flags with the laid-out bit cleared, while b keeps a's flags whole.
    a->flags = b->flags & ~CEQ_LAID_OUT;
    b->flags = a_flags;
    // The whole cell, a size of 0 included (assign keeps a size for want of one).
    std::swap(a->cell, b->cell);
    exchange_records(a->info, b->info);
    a->mark_changed();
    b->mark_changed();
    return true;
}

// Both subtrees must have the same shape: rules, accents, phantom content and children are walked
// in pairs. A shorter chain on b's side returns false, and exchanges already made stay made.
bool ceqn_editor::exchange_subtree_attributes(ceq* a, ceq* b) {
    if (a == nullptr || b == nullptr) return false;
    exchange_node_attributes(a, b);
    if (is_matrix(a)) {
        auto* ma = dynamic_cast<cinfo_matrix*>(a->info);
        auto* mb = dynamic_cast<cinfo_matrix*>(b->info);
        if (ma != nullptr && mb != nullptr) {
            for (int i = 0; i < ma->columns - 1 && i < k_matrix_rule_count; ++i) {
                if (ma->vline_node(i) != nullptr) exchange_subtree_attributes(ma->vline_node(i), mb->vline_node(i));
            }
            for (int i = 0; i < ma->rows - 1 && i < k_matrix_rule_count; ++i) {
                if (ma->hline_node(i) != nullptr) exchange_subtree_attributes(ma->hline_node(i), mb->hline_node(i));
            }
        }
    } else if (ceqn_edit_traits_of(a).text) {
        const cinfo_char* ia = ceq_char_info(a);
        const cinfo_char* ib = ceq_char_info(b);
        ceq* y = ib != nullptr ? ib->accents : nullptr;
        // Accent lists are walked in step; b running out first ends the walk.
        for (ceq* x = ia != nullptr ? ia->accents : nullptr; x != nullptr; x = x->next_accent, y = y->next_accent) {
            if (y == nullptr) return false;
            exchange_subtree_attributes(x, y);
        }
    } else if (ceq_is_phantom(a)) {
        if (ceq* content = phantom_content_of(a)) exchange_subtree_attributes(content, phantom_content_of(b));
    }
    ceq* y = b->first_child;
    // Extra children on b's side are left as they are.
    for (ceq* x = a->first_child; x != nullptr; x = x->next, y = y->next) {
        if (y == nullptr) return false;
        exchange_subtree_attributes(x, y);
    }
    return true;
}

// Since values are swapped rather than copied, calling this again with the same copy swaps them
// back; every case then reruns layout and the auto style for what it touched.
bool ceqn_editor::exchange_with_selection_copy(ceqn_selection_copy& c) {
    if (selection_active == 0) return false;
    switch (c.kind) {
        case ceqn_selection_copy::kind_multibox:
        case ceqn_selection_copy::kind_box:
            exchange_subtree_attributes(c.start_box, c.copy_box);
            if (c.kind == ceqn_selection_copy::kind_multibox) {
                for (ceq* line = c.start_box->first_child; line != nullptr; line = line->next)
                    ceqn_auto_style_run(line);
            } else {
                ceqn_auto_style_run(c.start_box);
            }
            set_flag_recursive(c.start_box, CEQ_LAID_OUT, false);
            mark_dirty_upwards(c.start_box);
            break;
        case ceqn_selection_copy::kind_lines: {
            if (c.copy_box == nullptr || c.start_box == nullptr) break;
            // The first line pairs the copy box's children with the tree from first_node onward.
            if (c.first_node != nullptr) exchange_run(c.copy_box->first_child, c.first_node, nullptr);
            ceq* line = c.start_box->next;
            // Middle lines are exchanged whole, from the line after each start until the copy
            // reaches copy_end_box.
            for (ceq* copy = c.copy_box->next; copy != nullptr && copy != c.copy_end_box && line != nullptr;
                 copy = copy->next, line = line->next)
                exchange_subtree_attributes(copy, line);
            ceq* x = c.last_copy;
            // The last line is walked backward from its end marker, so its nodes pair from the end
            // and not from the line's start.
            for (ceq* n = c.last_node; x != nullptr && n != nullptr; x = x->previous, n = n->previous)
                exchange_subtree_attributes(x, n);
            ceq* lines = c.start_box->parent;
            if (lines != nullptr) {
                for (ceq* l = lines->first_child; l != nullptr; l = l->next) ceqn_auto_style_run(l);
                set_flag_recursive(lines, CEQ_LAID_OUT, false);
            }
            mark_dirty_upwards(c.start_box);
            break;
        }
        case ceqn_selection_copy::kind_range:
            // A range stops at last_copy, so tree nodes after the selection are not touched.
            exchange_run(c.first_copy, c.first_node, c.last_copy);
            set_flag_recursive(c.start_box, CEQ_LAID_OUT, false);
            ceqn_auto_style_run(c.start_box);
            mark_dirty_upwards(c.start_box);
            break;
        case ceqn_selection_copy::kind_node:
            // A single node is exchanged together with its subtree.
            exchange_subtree_attributes(c.first_copy, c.first_node);
            mark_dirty_upwards(c.first_node);
            break;
        default:
            break;
    }
    return true;
}

void ceqn_editor::refresh_after_attributes() {
    // Attributes reach into every node's measures, and a changed node's neighbours space against
    // it: the whole equation is laid out again.
    set_flag_recursive(root, CEQ_LAID_OUT, false);
    mark_changed_recursive(root);
    invalidate_node_forced(root);
    typing_attributes_stale = 1;
    modified = 1;
    autosave_due = true;
    reset_anchor();
    update_typing_attributes();
    save_cursor_rects();
    save_goal_column();
}

bool ceqn_editor::replace_node(ceq* node, ceq* replacement) {
    // Only nodes of the same kind are swapped in. The replacement takes the node's parent and
    // sibling links and, if the node was first, its parent's first_child.
    if (node == nullptr || replacement == nullptr || node->kind != replacement->kind) return false;
    replacement->parent = node->parent;
    replacement->previous = node->previous;
    replacement->next = node->next;
    if (node->previous != nullptr) {
        node->previous->next = replacement;
    } else if (node->parent != nullptr) {
        node->parent->first_child = replacement;
    }
    if (node->next != nullptr) node->next->previous = replacement;
    if (node == root) set_root(replacement);
    // The detached node keeps its children, and its three links are cleared.
    node->parent = nullptr;
    node->previous = nullptr;
    node->next = nullptr;
    return true;
}
