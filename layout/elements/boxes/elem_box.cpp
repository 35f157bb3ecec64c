/*
 * Reads, writes, resizes and paints box nodes, the rows that hold an equation's elements. read_box
 * parses an optional attribute list and a brace group, appending each element read as a child,
 * while line-space items are folded into the box's cinfo_box record and freed. write emits the
 * same shape back, putting those two lengths as \LS items ahead of the children. set_size_level
 * resets every child to the new level, descends into nested boxes, templates, accents and phantom
 * contents, then reruns automatic styling.
 */
#include "layout/elements/boxes/elem_box.h"

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/qvf/qvf_number.h"
#include "core/services/ceqn_auto_style.h"
#include "layout/elements/chars/char_painting.h"

constinit const celem_box celem_box::instance;

namespace {

// Line-space item numbers as they appear in "\LS(item, unit, amount)"; they match the subkind a
// line-space node is read with.
constexpr std::int32_t k_line_space_before = 1;
constexpr std::int32_t k_line_space_after = 2;

// Answers null for a null node or for a node whose info is not a cinfo_box, so callers skip the
// line spaces rather than fail.
cinfo_box* box_record(ceq* box) { return box != nullptr ? dynamic_cast<cinfo_box*>(box->info) : nullptr; }

void write_line_space(mystring* out, int item, const cunit& length) {
    // A zero length is not written; a box read back without \LS keeps the zero lengths it starts
    // with.
    if (length.value == 0.0f) return;
    out->append("\\LS(");
    out->append_int(item);
    out->append(',');
    out->append_int(length.unit);
    out->append(',');
    qvf_append_g_plain(*out, length.value);
    out->append(')');
}

// A line-space item sets a length of the line it stands in and is not kept as a node.
void fold_line_space(ceq* box, ceq* item) {
    // Item 1 sets the space before and item 2 the space after; any other item sets neither and is
    // only freed.
    cinfo_box* record = box_record(box);
    if (record != nullptr) {
        // The node holds the unit in spacing_class and the amount in param, as the line-space
        // reader stores them.
        const cunit length(item->spacing_class, item->param);
        if (item->subkind == k_line_space_before) record->space_before = length;
        if (item->subkind == k_line_space_after) record->space_after = length;
    }
    ceq_free_tree(item);
}

// Links a run of items (its head) after the row's last child and answers the run's last node,
// the row's new tail. Only the run is walked: reading a row stays linear in its items.
ceq* append_child(ceq* box, ceq* tail, ceq* run) {
    // The run may be handed over by any of its nodes, so it is rewound to its first sibling before
    // linking.
    run = ceq_first_sibling(run);
    ceq* last = run;
    run->parent = box;
    while (last->next != nullptr) {
        last = last->next;
        last->parent = box;
    }
    // With no tail yet the run becomes the first child; otherwise it is linked both ways after the
    // tail.
    if (tail == nullptr) {
        box->first_child = run;
    } else {
        tail->next = run;
        run->previous = tail;
    }
    return last;
}

}  // namespace

ceq* celem_box::new_node(std::int32_t subkind, int level) { return ceq_new_box(subkind, level); }

ceq* celem_box::read_box(ceqn_import_mgr* reader, std::int32_t subkind, int level) {
    // Nothing is read before this check, so a null reader leaves no node to free.
    if (reader == nullptr) throw fail_malformed_qvf;
    reader->skip_blanks();
    ceq_attrib a;
    // Attributes are parsed before the box exists, so a failure here has nothing to free.
    if (reader->peek() == '[') reader->read_attributes(a, ceqn_mask_box);
    ceq* box = new_node(subkind, level);
    // From here on every failure frees the box and all children already linked.
    try {
        reader->apply_attributes(box, a, level);
        reader->skip_blanks();
        if (reader->next_byte() != '{') throw fail_malformed_qvf;
        ceq* tail = nullptr;
        for (;;) {
            reader->skip_blanks();
            if (reader->peek() == '}') {
                reader->next_byte();
                break;
            }
            ceq* item = reader->read_element(level);
            // A null answer from the element reader is skipped, and reading goes on.
            if (item == nullptr) continue;
            // Line-space items are folded whenever they appear in the row, before or after other
            // children.
            if (item->kind == ceq_kind_linespace) {
                fold_line_space(box, item);
                continue;
            }
            tail = append_child(box, tail, item);
        }
    } catch (std::uint32_t code) {
        ceq_free_tree(box);
        // An unexpected token is reported as malformed text; any other failure code passes
        // through.
        throw code == fail_unexpected_token ? fail_malformed_qvf : code;
    } catch (...) {
        ceq_free_tree(box);
        throw;
    }
    return box;
}

int celem_box::set_size_level(ceq* box, int level) const {
    if (box == nullptr) return 0;
    // The box itself is reset first, then each direct child; deeper levels are reached by the
    // cases below.
    box->reset_layout(level);
    for (ceq* child = box->first_child; child != nullptr; child = child->next) {
        child->reset_layout(level);
        switch (child->kind) {
            case ceq_kind_box:
                set_size_level(child, level);
                break;
            case ceq_kind_template:
                // A template code with no registered element is left at its reset state.
                if (const ceqn_element* e = template_element_for_code(child->subkind)) e->set_size_level(child, level);
                break;
            case ceq_kind_char:
                if (const auto* c = dynamic_cast<const cinfo_char*>(child->info)) {
                    for (ceq* a = c->accents; a != nullptr; a = a->next_accent) a->reset_layout(level);
                }
                break;
            case ceq_kind_vphantom:
            case ceq_kind_hphantom:
                if (const auto* p = dynamic_cast<const cinfo_phantom*>(child->info)) {
                    // Phantom content with its own size flag keeps its level; other content is
                    // resized as a box.
                    if (p->content != nullptr && !p->content->has_flag(CEQ_HAS_SIZE)) set_size_level(p->content, level);
                }
                break;
            default:
                break;
        }
    }
    // Resetting took the children back to the plain style (fixed-font styles aside): typed text
    // gets its automatic styles again.
    ceqn_auto_style_run(box);
    // Always answers 0.
    return 0;
}

ceq* celem_box::write(ceqn* eqn, mystring* out, ceq* box) const {
    // A null box or output writes nothing and answers null, ending the caller's walk.
    if (box == nullptr || out == nullptr) return nullptr;
    out->append("\\B");
    ceqn_export_mgr::write_attributes(eqn, out, box, ceqn_mask_box);
    out->append('{');
    // Line spaces come after the brace and ahead of the children, where the reader folds them.
    if (const cinfo_box* record = box_record(box)) {
        write_line_space(out, k_line_space_before, record->space_before);
        write_line_space(out, k_line_space_after, record->space_after);
    }
    ceqn_export_mgr::write_children(eqn, out, box);
    out->append('}');
    // Answers the next sibling so the caller's write loop carries on along the row.
    return box->next;
}

// Paints only the background, with no empty-slot outline.
void celem_box::fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) {
    fill_box_background(dc, painter, node);
}

// Used for a box without children: background plus empty-slot outline.
void celem_box::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    paint_empty_box(dc, painter, node);
}

// Used for a box with children, before they are painted, so they draw over the fill.
void celem_box::draw_under_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    fill_box_background(dc, painter, node);
}
