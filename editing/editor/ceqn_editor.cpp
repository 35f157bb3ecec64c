/*
 * Implements the editor's model-only construction, its caret and selection state, the lazily read
 * typing attributes and the once-per-process check for missing fonts. The constructor checks fonts
 * (first editor only), clears all state, builds an empty root box, puts the caret in it and reads
 * the typing attributes and caret rectangles. Commands then move the caret or selection through
 * the setters here and end each tree change with refresh_after_edit, which resets the anchor, lays
 * out from the root, rereads the typing attributes and stores the caret's rectangles and goal
 * column. The typing attributes are reread only while typing_attributes_stale is set. The
 * destructor deletes every palette handler in both group arrays.
 */
#include "editing/editor/ceqn_editor.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/model/ceqn_scale.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "editing/editor/ceqn_do.h"
#include "layout/elements/boxes/elem_box.h"
#include "platform/ui_services/ui_services.h"

namespace {

// The fonts the first editor of a process checks are the equation's slots 3 to 47.
constexpr int k_first_checked_slot = 3;
// Inclusive bound: collect_missing_fonts loops while slot <= 47, so 45 slots are checked.
constexpr int k_last_checked_slot = 47;
// The missing-font list stops growing past this length.
constexpr std::size_t k_missing_list_limit = 120;

// Faces installed under either of two names: each even entry and the odd one after it.
constexpr const char* k_font_pairs[] = {
    "QVVariable",   "QVVariable2",   "QVVariable Bold",   "QVVariable2 Bold",
    "QVa Variable", "QVa Variable2", "QVa Variable Bold", "QVa Variable2 Bold",
};

// The head and the found list form the first message box and the advice the second, both with this
// caption.
constexpr const char* k_missing_head = "The following Quorvelix fonts are not found.";
constexpr const char* k_missing_advice =
    "One or more of required Quorvelix fonts are not installed properly.\nPlease install Quorvelix fonts again by "
    "using the installer.\n\nMissing font checking can be turned On/Off from Preferences dialog.\n\n";
constexpr const char* k_caption = "Quorvelix";

// Set before the check runs, so later editors of the process skip it whether or not anything was
// missing or the check was turned off.
bool process_checked_fonts = false;

}  // namespace

int ceq_sibling_index(const ceq* node) {
    int i = 0;
    // Counts by walking previous links, so the cost grows with the index; a node with two earlier
    // siblings gives 2.
    for (const ceq* n = node != nullptr ? node->previous : nullptr; n != nullptr; n = n->previous) ++i;
    return i;
}

namespace {

// A null buffer becomes an empty literal, so the view never holds a null pointer.
std::string_view view_of(const mystring& s) { return {s.data() == nullptr ? "" : s.data(), s.length()}; }

// The other name of a face's pair; null when the face is in no pair.
const char* pair_partner(std::string_view name) {
    constexpr int count = static_cast<int>(sizeof(k_font_pairs) / sizeof(k_font_pairs[0]));
    for (int i = 0; i < count; ++i) {
        // Pairs sit at adjacent indices, so flipping the low bit gives the partner both ways:
        // index 2 gives 3 and 3 gives 2.
        if (name == k_font_pairs[i]) return k_font_pairs[i ^ 1];
    }
    return nullptr;
}

// The alignments of the nearest multi-line box or matrix from node upwards.
bool enclosing_alignments(const ceq* node, int& first, int& second) {
    for (const ceq* n = node; n != nullptr; n = n->parent) {
        // A node with the lines or grid trait whose info is not of the matching record type is
        // passed over, and the search goes on to its parent.
        if (ceqn_edit_traits_of(n).lines) {
            if (const auto* info = dynamic_cast<const cinfo_multibox*>(n->info)) {
                first = info->alignment;
                second = info->value;
                return true;
            }
        }
        if (ceqn_edit_traits_of(n).grid) {
            if (const auto* info = dynamic_cast<const cinfo_matrix*>(n->info)) {
                first = info->column_align;
                second = info->row_align;
                return true;
            }
        }
    }
    return false;
}

// Agreement of one attribute over the nodes it is read from.
template <class T>
struct uniform_value {
    bool seen = false;
    bool uniform = true;
    T value{};
    // The first value taken becomes the reference; any later unequal value clears uniform for
    // good, so taking 2, 2, 3 leaves found() false.
    void take(const T& v) {
        if (!seen) {
            seen = true;
            value = v;
        } else if (!(v == value)) {
            uniform = false;
        }
    }
    bool found() const { return seen && uniform; }
};

// Alignment values of every multi-line box and matrix of a subtree, children first.
void collect_alignments(const ceq* node, uniform_value<int>& first, uniform_value<int>& second) {
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) collect_alignments(c, first, second);
    int a = 0;
    int b = 0;
    // Each multi-line box or matrix reads its own values here, because enclosing_alignments starts
    // at the node itself; a node whose record does not match reads an ancestor's values instead.
    if ((ceqn_edit_traits_of(node).lines || ceqn_edit_traits_of(node).grid) && enclosing_alignments(node, a, b)) {
        first.take(a);
        second.take(b);
    }
}

}  // namespace

ceqn_editor::ceqn_editor(model_only) {
    // The check runs before init_state, which reads program values but does not depend on the
    // check.
    if (!process_checked_fonts) {
        process_checked_fonts = true;
        check_required_fonts();
    }
    init_state();
    ceqn_set_scale(*this, ceqn_editor_initial_scale, false);
    ceq* box = celem_box::new_node(0, 0);
    // Without a root box every later step is skipped, and the editor has no root and no caret.
    if (box == nullptr) return;
    invalidate_node_forced(box);
    ceqn_auto_style_run(box);
    set_root(box);
    set_caret_and_clear_selection(box, nullptr);
    // init_state cleared the stale flag, and set_caret_and_clear_selection does not set it, so it
    // is set here for update_typing_attributes to read from the new caret.
    typing_attributes_stale = 1;
    update_typing_attributes();
    save_cursor_rects();
    save_goal_column();
    swallow_char = false;
}

ceqn_editor::~ceqn_editor() {
    // The editor owns every handler in both arrays; each is read out with get and deleted, and a
    // null entry is a no-op for delete.
    for (myarray<ceqn_do*>* groups : {&template_groups, &symbol_groups}) {
        for (std::uint32_t i = 0; i < groups->count(); ++i) {
            ceqn_do* handler = nullptr;
            groups->get(i, &handler);
            delete handler;
        }
    }
}

void ceqn_editor::forget_drawn_marks() {
    caret_drawn = 0;
    selection_drawn = 0;
    selection_region.reset();
}

void ceqn_editor::init_state() {
    caret_box = nullptr;
    caret_after = nullptr;
    anchor_box = nullptr;
    anchor_node = nullptr;
    end_selection();
    forget_drawn_marks();
    cursor_x = 0;
    goal_x = 0;
    caret_on = 1;
    extending = false;
    typing_attributes_stale = 0;
    modified = 0;
    autosave_due = false;
    draw_invisible_marks = 1;
    show_empty_slots = 1;
    shortcut_prefix = 0;
    typing_face = 0;
    typing_size_level = 0;
    typing_style = 0;
    typing_style2 = 0;
    typing_line_align = 0;
    typing_line_align2 = 0;
    typing_flags = 0;
    typing_mask = 0;
    palette_key_state = 0;
    // The stale flag is left clear here, so a caller that wants fresh typing attributes must set
    // it after placing the caret.
    size_unit = ceqn_program().size_unit;
}

void ceqn_editor::set_caret(ceq* box, ceq* after) {
    caret_box = box;
    caret_after = after;
    // Unlike set_caret_and_clear_selection, this marks the typing attributes for rereading.
    typing_attributes_stale = 1;
}

void ceqn_editor::set_caret_and_clear_selection(ceq* box, ceq* after) {
    end_selection();
    caret_box = box;
    caret_after = after;
}

// The caret and the stale flag are untouched; selection_kind 1 marks a range inside one box.
void ceqn_editor::select_range(ceq* box, ceq* start, ceq* end) {
    selection_active = 1;
    selection_kind = 1;
    selection_start_box = box;
    selection_end_box = box;
    selection_start_node = start;
    selection_end_node = end;
}

void ceqn_editor::end_selection() {
    selection_active = 0;
    selection_kind = 0;
    selection_start_box = nullptr;
    selection_end_box = nullptr;
    selection_start_node = nullptr;
    selection_end_node = nullptr;
}

bool ceqn_editor::has_selected_nodes() const {
    // Either node may be null: a null start with end X selects from the box's first child through
    // X.
    return selection_active != 0 && selection_start_box != nullptr && selection_start_box == selection_end_box &&
           selection_start_node != selection_end_node;
}

bool ceqn_editor::selection_is_empty() const {
    if (selection_active == 0 || selection_start_box != selection_end_box) return false;
    const ceq* box = selection_start_box;
    // A whole multi-line box always holds lines, and the caret could not stand in it.
    if (box == nullptr || ceqn_edit_traits_of(box).lines) return false;
    // Both ends at one node of the box select nothing; a selected sub-object is something.
    if (selection_start_node != nullptr)
        return selection_start_node == selection_end_node && selection_start_node->parent == box;
    // A null start with a set end runs from the box start to that node, so something is selected.
    if (selection_end_node != nullptr) return false;
    // Both nodes null mean the whole box: any box but the root counts as empty, and the root only
    // while it has no children.
    return box != root || root->first_child == nullptr;
}

void ceqn_editor::end_empty_selection() {
    // The ends are read before end_selection clears them; the caret goes into the moving end's box
    // after the start node.
    ceq* box = selection_end_box;
    ceq* node = selection_start_node;
    end_selection();
    caret_box = box;
    caret_after = node;
    typing_attributes_stale = 1;
}

void ceqn_editor::set_typing_point_size(float value, bool relative) {
    const float size = relative ? typing_point_size + value : value;
    // Example: size 12 with relative -14 gives -2, which is ignored, and 12 stays.
    if (size > 0.0f) typing_point_size = size;
}

void ceqn_editor::update_typing_attributes() {
    // Only the caret path clears the flag, so a selection rereads the attributes at every call
    // until the flag is cleared elsewhere.
    if (typing_attributes_stale == 0) return;
    if (selection_active != 0) {
        read_typing_from_selection();
    } else {
        read_typing_from_caret();
    }
}

void ceqn_editor::read_typing_from_caret() {
    if (caret_box == nullptr) return;
    // The caret box is not null here, so the node is never null.
    ceq* node = caret_reference_node();
    font_name_for_node(node, typing_font_name);
    set_typing_point_size(font_size_pt_for_node(node), false);
    typing_face = face_for_node(node);
    typing_style = node->style;
    typing_style2 = node->spacing_class;
    typing_size_level = node->size_index();
    typing_color = node->color;
    typing_flags = node->flags & ceqn_typing_flag_mask;
    typing_attributes_stale = 0;
    // At the caret every attribute counts as uniform; only the alignments bit is taken away when
    // no multi-line box or matrix encloses the caret.
    typing_mask = 0xff;
    int first = 0;
    int second = 0;
    if (enclosing_alignments(caret_box, first, second)) {
        typing_line_align = first;
        typing_line_align2 = second;
    } else {
        typing_line_align = 0;
        typing_line_align2 = 0;
        typing_mask &= ~typing_mask_alignments;
    }
}

void ceqn_editor::read_typing_from_selection() {
    // Each attribute is the value the selection has in common, as the attribute commands' readers
    // give it: a selected sub-object reads its own value, and a font, face, point size or style counts
    // only when every selected node is a character or a symbol.
    int mask = 0;
    mystring font;
    if (selection_font(font)) {
        typing_font_name = font;
        mask |= typing_mask_font;
    } else {
        typing_font_name = mystring();
    }
    int face = 0;
    const bool face_found = selection_face(face);
    typing_face = face_found ? face : 0;
    if (face_found) mask |= typing_mask_face;
    // Unlike the font, face, style and size level, a point size or colour that is not uniform
    // keeps its previous typing value; only its mask bit stays clear.
    float point_size = 0.0f;
    if (selection_point_size(point_size)) {
        set_typing_point_size(point_size, false);
        mask |= typing_mask_point_size;
    }
    int style = 0;
    const bool style_found = selection_style(style);
    typing_style = style_found ? style : 0;
    if (style_found) mask |= typing_mask_style;
    int size = 0;
    const bool size_found = selection_size_index(size);
    typing_size_level = size_found ? size : 0;
    if (size_found) mask |= typing_mask_size_index;
    int color = 0;
    if (selection_color(color)) {
        typing_color = color;
        mask |= typing_mask_color;
    }
    uniform_value<int> align1;
    uniform_value<int> align2;
    const bool sub_object =
        caret_after != nullptr && caret_after->parent != nullptr && ceqn_is_part_of_parent(caret_after);
    ceqn_selection_range range;
    if (sub_object) {
        // A sub-object has no alignments of its own to show.
    } else if (selection_start_box != nullptr && ceqn_edit_traits_of(selection_start_box).lines) {
        collect_alignments(selection_start_box, align1, align2);
    } else if (get_selection_range(&range)) {
        // Otherwise only the range's top-level nodes and their subtrees are gathered.
        ceqn_for_each_in_range(range, [&](ceq* n) { collect_alignments(n, align1, align2); });
    }
    typing_line_align = align1.found() ? align1.value : 0;
    typing_line_align2 = align2.found() ? align2.value : 0;
    if (align1.found() || align2.found()) mask |= typing_mask_alignments;
    // The mask is replaced, not combined, so a bit from an earlier read does not survive.
    typing_mask = mask;
    // While the selection lasts the attributes are read again at every call.
}

ceq* ceqn_editor::caret_reference_node() const {
    if (caret_after != nullptr) return caret_after;
    if (caret_box == nullptr) return nullptr;
    return caret_box->first_child != nullptr ? caret_box->first_child : caret_box;
}

void ceqn_editor::save_cursor_rects() {
    // While a selection is active the stored rectangles keep the last caret position.
    if (selection_active != 0 || caret_box == nullptr) return;
    absolute_boxes(caret_box, cursor_pos_rect, cursor_extent_rect);
    // The caret's x inside its box is the right edge of the node it follows, or 0 at the box's
    // start.
    cursor_x = caret_after != nullptr ? caret_after->box.right : 0;
    // The painter draws the caret from the box's rectangle and the caret's place inside it.
    caret_box_rect = cursor_pos_rect;
    // A zero-width vertical line at cursor_x spanning the box's extent from top to bottom.
    caret_rect.set(cursor_x, cursor_extent_rect.top, cursor_x, cursor_extent_rect.bottom);
}

void ceqn_editor::save_goal_column() {
    if (selection_active != 0) return;
    // Absolute column: a box whose left edge is at 100 with the caret node's right edge at 40
    // gives 140.
    goal_x = cursor_pos_rect.left + cursor_x;
}

bool ceqn_editor::get_selection_range(ceqn_selection_range* range) const {
    if (range == nullptr || selection_start_box == nullptr || selection_end_box == nullptr) return false;
    range->start_box = selection_start_box;
    range->end_box = selection_end_box;
    range->start_node = selection_start_node;
    range->end_node = selection_end_node;
    if (range->start_box != range->end_box) {
        // Ends in different boxes are lines of one multi-line box; they are ordered by line index
        // and each node travels with its line.
        if (ceq_sibling_index(range->start_box) > ceq_sibling_index(range->end_box)) {
            std::swap(range->start_box, range->end_box);
            std::swap(range->start_node, range->end_node);
        }
        return true;
    }
    ceq* box = range->start_box;
    // A whole multi-line box becomes a range from the start of its first line to the last node of
    // its last line.
    if (ceqn_edit_traits_of(box).lines) {
        range->start_box = box->first_child;
        range->start_node = nullptr;
        range->end_box = ceq_last_sibling(box->first_child);
        range->end_node = range->end_box != nullptr ? ceq_last_sibling(range->end_box->first_child) : nullptr;
        return true;
    }
    // Only the start node set means the moving end went to the box start: the range runs from the
    // box start through that node.
    if (range->end_node == nullptr && range->start_node != nullptr) {
        range->end_node = range->start_node;
        range->start_node = nullptr;
    } else if (range->start_node == nullptr && range->end_node == nullptr) {
        // Both null mean the whole box; in an empty box end_node stays null and
        // ceqn_for_each_in_range visits nothing.
        range->end_node = ceq_last_sibling(box->first_child);
    } else if (range->start_node != nullptr && range->end_node != nullptr &&
               ceq_sibling_index(range->end_node) < ceq_sibling_index(range->start_node)) {
        std::swap(range->start_node, range->end_node);
    }
    return true;
}

bool ceqn_editor::collect_missing_fonts(std::string& list) {
    bool failed = false;
    for (int slot = k_first_checked_slot; slot <= k_last_checked_slot; ++slot) {
        mystring* name = font_name_slot(slot);
        if (name == nullptr) continue;
        const std::string face(view_of(*name));
        if (ceqn_font_installed(face.c_str())) continue;
        if (const char* partner = pair_partner(face); partner != nullptr && ceqn_font_installed(partner)) {
            *name = mystring(partner);
            continue;
        }
        failed = true;
        bool listed = false;
        // A face already named by an earlier slot was listed at that slot, so each name appears
        // once.
        for (int earlier = k_first_checked_slot; earlier < slot && !listed; ++earlier) {
            const mystring* other = font_name_slot(earlier);
            listed = other != nullptr && view_of(*other) == face;
        }
        if (listed) continue;
        if (!list.empty()) list += ", ";
        list += face;
        // The length is tested after a name is added, so the list can pass 120 by one name: at 110
        // characters, ", " and a 14-character name give 126, ", ..." is added and the loop stops,
        // leaving later slots neither checked nor renamed.
        if (list.size() > k_missing_list_limit) {
            list += ", ...";
            break;
        }
    }
    return failed;
}

void ceqn_editor::check_required_fonts() {
    // Skipped in embedded mode and unless check_missing_font is exactly 1.
    if (ceqn_program().embedded_mode != 0 || ceqn_program().check_missing_font != 1) return;
    std::string list;
    if (!collect_missing_fonts(list)) return;
    qv::platform::message_box(std::string(k_missing_head) + "  \n\n  " + list + " \n\n", k_caption);
    qv::platform::message_box(k_missing_advice, k_caption);
}

void ceqn_editor::caret_to_selection_end() {
    ceq* box = selection_end_box;
    if (box == nullptr) return;
    if (ceqn_edit_traits_of(box).lines) {
        caret_box = box->first_child;
        caret_after = nullptr;
    } else {
        caret_box = box;
        caret_after = selection_end_node;
    }
    // The caret moved without set_caret, so the attributes are marked stale here.
    typing_attributes_stale = 1;
}

// Climbs from the caret node to the ancestor that sits directly in the caret box; if no ancestor
// does, the caret ends at the box's start.
void ceqn_editor::caret_off_sub_object() {
    while (caret_after != nullptr && caret_after->parent != caret_box) caret_after = caret_after->parent;
}

void ceqn_editor::reset_anchor() {
    anchor_box = caret_box;
    anchor_node = caret_after;
    // Without a selection the anchor is the caret just copied above.
    if (selection_active == 0) return;
    ceq* box = selection_start_box;
    const bool sub_object =
        caret_after != nullptr && caret_after->parent != nullptr && ceqn_is_part_of_parent(caret_after);
    if (sub_object || box == nullptr) {
        anchor_box = nullptr;
        anchor_node = nullptr;
    } else if (ceqn_edit_traits_of(box).lines) {
        anchor_box = box->first_child;
        anchor_node = nullptr;
    } else {
        anchor_box = box;
        anchor_node = selection_start_node;
    }
}

void ceqn_editor::refresh_after_edit(ceq* changed_node) {
    // The anchor is reset first, from the caret and selection the edit left, so it never keeps a
    // node the edit removed.
    reset_anchor();
    mark_dirty_upwards(changed_node);
    typing_attributes_stale = 1;
    modified = 1;
    autosave_due = true;
    // Layout from the root must come before save_cursor_rects, which reads node boxes, and the
    // stale flag set above makes update_typing_attributes read again.
    invalidate_node(root);
    update_typing_attributes();
    save_cursor_rects();
    save_goal_column();
}
