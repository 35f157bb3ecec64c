// The palette cells performed. Each row of palette_groups.cpp is one action with constant
// arguments; the rules below are those of the cells that do more than one inserter call.
#include "editing/palette/palette_handlers.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "editing/actions/caction_blockdelete.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/actions/ceqn_key_flags.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/chars/elem_char.h"
#include "platform/ui_services/ui_services.h"

namespace {

// The dialog provider that set_palette_dialogs installs. Each cell that needs a dialog checks it
// for null first; null counts as a cancelled dialog, so the cell returns false and inserts
// nothing.
ceqn_palette_dialogs* g_dialogs = nullptr;

// Title of the message box that insert_chosen_item shows when an item number is outside its group.
constexpr const char* k_caption = "Quorvelix";
// The space code of the spaces around the spaced hyphen (zero width).
constexpr int k_zero_space = 0;
// The character code that spaced_hyphen inserts as a typed character between its two zero spaces.
constexpr std::uint16_t k_hyphen = 45;
// The flags the spaced hyphen leaves on its box: laid out afresh, painted afresh.
constexpr std::uint32_t k_relayout_set = CEQ_NEEDS_LAYOUT;
constexpr std::uint32_t k_relayout_clear = CEQ_LAID_OUT;
// The frame type the frame dialog starts from outside a framed box.
constexpr int k_initial_frame_type = 10;
// The group whose strike-through cells the struck symbols use.
constexpr int k_negate_group = 4;

// Sounds the error beep and returns false. Each handler returns false when it leaves the equation
// unchanged, so a refusal fits in one return statement.
bool refuse_with_beep() {
    qv::platform::ui().beep(qv::platform::message_icon::error);
    return false;
}

// Inserts a character of the symbol class at the caret and records it in `record`. The result is
// the inserter's own result.
bool insert_symbol(ceqn_editor* e, ceqn_do_record& record, int symbol) {
    return ceqn_inserter<celem_char>::insert_at_caret(e, &record, celem_char_symbol, symbol);
}

bool insert_template(ceqn_editor* e, ceqn_do_record& record, int code, std::span<const std::int32_t> args) {
    // An unknown template code gives a null inserter. The function then returns false without
    // touching the record.
    const ceqn_template_inserter insert = ceqn_inserter_for_template(code);
    return insert != nullptr && insert(e, &record, args);
}

// A node the prefilled cells put into a box: typing colour, the given style and size level.
ceq* content_node(const ceqn_editor* e, std::int32_t char_class, std::int32_t code, int style, int level) {
    // Returns null when the node cannot be made. Callers pass that null on to fill_box, which then
    // leaves the box as it was.
    ceq* node = celem_char::new_node(char_class, code);
    if (node == nullptr) return nullptr;
    node->color = e->typing_color;
    node->style = style;
    node->size_level = level;
    return node;
}

// Makes `content` (a chain) the whole content of `box`; what the box held is freed.
void fill_box(ceqn_editor* e, ceq* box, ceq* content) {
    // When either argument is missing, the chain goes to ceq_free_tree and the box keeps its old
    // content.
    if (box == nullptr || content == nullptr) {
        ceq_free_tree(content);
        return;
    }
    for (ceq* old = box->first_child; old != nullptr;) {
        // `next` is read before ceq_delete frees `old`. Each old child is deleted on its own, one
        // at a time.
        ceq* next = old->next;
        ceq_delete(old);
        old = next;
    }
    ceq_set_children(box, content);
    // Marks the path from the new content upwards, so the box and the boxes around it are laid out
    // again.
    e->mark_dirty_upwards(content);
}

// Steps `index` siblings from the first child. The result is null when `node` is null or has no
// child at that index. For example, index 2 on a node with three children gives the third child.
ceq* child_at(ceq* node, int index) {
    ceq* c = node != nullptr ? node->first_child : nullptr;
    for (int i = 0; c != nullptr && i < index; ++i) c = c->next;
    return c;
}

bool accent_item(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    ceq* before = e->caret_after;
    // An accent needs a node just before the caret and no selection. Otherwise the cell beeps and
    // records nothing.
    if (before == nullptr || e->selection_active != 0) return refuse_with_beep();
    // args[0] gives where the accent sits relative to its base. On a plain character it goes
    // straight to append_to_char with that position and the cell's code.
    const int position = item.args[0];
    if (ceqn_edit_traits_of(before).text)
        return ceqn_inserter<celem_accent>::append_to_char(e, &record, before, position, item.code);
    if (ceqn_edit_traits_of(before).slots) {
        // On a slotted node, the position picks the accent template: caccent_before gives the left
        // one and caccent_after the right one. Any other position, caccent_through included, gives
        // the upper one. The cell's code is passed as the template's only argument.
        const int code = position == caccent_before  ? ctempl_code_left_accent
                         : position == caccent_after ? ctempl_code_right_accent
                                                     : ctempl_code_upper_accent;
        const std::int32_t accent_code = item.code;
        return insert_template(e, record, code, {&accent_code, 1});
    }
    return refuse_with_beep();
}

bool remove_accents(ceqn_editor* e, ceqn_do_record& record) {
    ceq* before = e->caret_after;
    if (before == nullptr || e->selection_active != 0) return refuse_with_beep();
    if (ceqn_edit_traits_of(before).text) {
        cinfo_char* info = ceq_char_info(before);
        // A character without accents returns false with no beep.
        if (info == nullptr || info->accents == nullptr) return false;
        auto saved = std::make_unique<cinfo_do_delete_accent>();
        saved->character = before;
        // Each slot pointer is moved into the saved record and then cleared on the character. The
        // record can then put the accents back, and the character no longer points at them.
        for (int i = 0; i < k_do_accent_slot_count; ++i) {
            saved->slots[i] = info->accent_slot[i];
            info->accent_slot[i] = nullptr;
        }
        saved->accents = info->accents;
        info->accents = nullptr;
        // release() hands ownership of the saved accents to the record. Until then, the unique_ptr
        // frees them if anything fails.
        record.set_delete_accent(saved.release());
        e->mark_dirty_upwards(before);
        return true;
    }
    if (ceqn_edit_traits_of(before).slots &&
        (before->subkind == ctempl_code_left_accent || before->subkind == ctempl_code_upper_accent ||
         before->subkind == ctempl_code_right_accent)) {
        // Exactly Backspace there, with its own undo step; this cell records nothing.
        return e->cmd_backdelete();
    }
    return refuse_with_beep();
}

bool strike_item(ceqn_editor* e, ceqn_do_record& record, int accent_code) {
    ceq* before = e->caret_after;
    // Striking through works only on a character before the caret. Templates and selections are
    // refused with a beep.
    if (before == nullptr || !ceqn_edit_traits_of(before).text || e->selection_active != 0) return refuse_with_beep();
    return ceqn_inserter<celem_accent>::append_to_char(e, &record, before, caccent_through, accent_code);
}

// A symbol struck through by an accent of the negate group. The stroke goes on in the same step as
// the symbol, so that one undo takes both and no undo step is left naming a character that another
// undo took out of the tree.
bool struck_symbol(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    // When the symbol itself fails, nothing is struck and false is returned.
    if (!insert_symbol(e, record, item.code)) return false;
    const palette_group* negate = palette_group_at(palette_family::templates, k_negate_group);
    // args[0] is the index of the negate group's cell. That cell's code is the accent used as the
    // stroke.
    const palette_item& stroke = negate->items[static_cast<std::size_t>(item.args[0])];
    ceqn_do_record stroke_record;
    // The stroke is appended at caccent_through to the node before the caret after the insertion.
    // Its result is not checked: the cell reports true once the symbol is in.
    ceqn_inserter<celem_accent>::append_to_char(e, &stroke_record, e->caret_after, caccent_through, stroke.code);
    return true;
}

bool frame_item(ceqn_editor* e, ceqn_do_record& record) {
    int initial = k_initial_frame_type;
    bool inside = false;
    // With a selection the box lookup is skipped. The dialog then opens on k_initial_frame_type,
    // without the option to change a current frame.
    if (e->selection_active == 0) {
        ceq* from = e->caret_after != nullptr ? e->caret_after : e->caret_box;
        // The search starts at the node before the caret, or at the caret's box when the caret is
        // at the start of a box.
        ceq* box = ceq_find_template_ancestor(from, ctempl_code_box);
        // The box template's frame is its second child.
        ceq* frame = box != nullptr && box->first_child != nullptr ? box->first_child->next : nullptr;
        // Only a frame child that carries cinfo_boxstyle counts as being inside a framed box. Its
        // frame type becomes the dialog's starting type.
        if (auto* style = frame != nullptr ? dynamic_cast<cinfo_boxstyle*>(frame->info) : nullptr) {
            initial = style->frame_type;
            inside = true;
        }
    }
    ceqn_frame_choice choice;
    if (g_dialogs == nullptr || !g_dialogs->choose_frame(initial, inside, choice)) return false;
    if (choice.change_current && inside) {
        e->cmd_change_frame_type(choice.frame_type);
        // The frame change is made by cmd_change_frame_type itself. This record gets nothing, so
        // false is returned.
        return false;
    }
    const std::int32_t type = choice.frame_type;
    // Otherwise a new box template is inserted, with the chosen frame type as its only argument.
    return insert_template(e, record, ctempl_code_box, {&type, 1});
}

}  // namespace

void add_matrix_choice_rules(ceq* matrix, const ceqn_matrix_choice& choice) {
    cinfo_matrix* made = ctempl_matrix::record_of(matrix);
    // Nothing is set when the node has no matrix record.
    if (made == nullptr) return;
    made->same_width = choice.same_width ? 1 : 0;
    made->second_flag = choice.second_flag;
    // Horizontal rules are checked against the column count and vertical rules against the row
    // count, because a rule runs across those cells. The higher end is passed on unchanged. For
    // example, with columns = 3, from = 4 and to = 2, the rule is added from 2 to 4. With from = 3
    // and to = 5 the rule is skipped, since 3 is not less than 3.
    for (int i = 0; i < k_matrix_choice_rules; ++i) {
        const ceqn_matrix_rule& h = choice.horizontal[i];
        if (h.present && std::min(h.from, h.to) < choice.columns)
            ctempl_matrix::add_rule(matrix, true, i, std::min(h.from, h.to), std::max(h.from, h.to));
        const ceqn_matrix_rule& v = choice.vertical[i];
        if (v.present && std::min(v.from, v.to) < choice.rows)
            ctempl_matrix::add_rule(matrix, false, i, std::min(v.from, v.to), std::max(v.from, v.to));
    }
}

namespace {

bool matrix_dialog(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    ceqn_matrix_choice choice;
    // The dialog opens on the cell's args[0] columns and args[1] rows. The user's size and
    // alignments then go to the matrix inserter.
    if (g_dialogs == nullptr || !g_dialogs->choose_matrix(item.args[0], item.args[1], choice)) return false;
    if (!ceqn_inserter<ctempl_matrix>::insert_at_caret(e, &record, choice.columns, choice.rows, choice.column_align,
                                                       choice.row_align))
        return false;
    // The new matrix is found through the insert record. Any other record kind passes null on to
    // add_matrix_choice_rules.
    auto* info = dynamic_cast<cinfo_do_insert_node*>(record.info());
    add_matrix_choice_rules(info != nullptr ? info->node : nullptr, choice);
    return true;
}

bool matrix_dots(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    // The cell's first four arguments are the matrix template's arguments.
    if (!insert_template(e, record, ctempl_code_matrix, {item.args.data(), 4})) return false;
    auto* info = dynamic_cast<cinfo_do_insert_node*>(record.info());
    ceq* matrix = info != nullptr ? info->node : nullptr;
    const auto put = [&](int column, int row, ceqn_symbol_index dots) {
        // The matrix's children are taken as columns, each holding its cells in row order. A cell
        // that does not exist gives null, and fill_box then frees the dots node.
        ceq* cell = child_at(child_at(matrix, column), row);
        fill_box(e, cell, content_node(e, celem_char_symbol, dots, ceqn_style_default, e->typing_size_level));
    };
    switch (item.code) {
        // k_dots_row puts cdots at column 1, row 0. k_dots_column puts vdots at column 0, row 1.
        // k_dots_square puts cdots at the middle of rows 0 and 2, vdots at the middle of columns 0
        // and 2, and ddots at the centre (1, 1).
        case k_dots_row:
            put(1, 0, ceqn_symbol_cdots);
            break;
        case k_dots_column:
            put(0, 1, ceqn_symbol_vdots);
            break;
        case k_dots_square:
            put(1, 0, ceqn_symbol_cdots);
            put(1, 2, ceqn_symbol_cdots);
            put(0, 1, ceqn_symbol_vdots);
            put(2, 1, ceqn_symbol_vdots);
            put(1, 1, ceqn_symbol_ddots);
            break;
        // An unknown code leaves the matrix empty, but the insertion still counts as done.
        default:
            break;
    }
    return true;
}

bool root_with_index(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    // If the root template cannot be inserted, the index is never filled.
    if (!insert_template(e, record, ctempl_code_root_of, {})) return false;
    // The caret stands in the radicand; the index box follows it.
    ceq* index = e->caret_box != nullptr ? e->caret_box->next : nullptr;
    fill_box(e, index,
             content_node(e, celem_char_typed, item.code, ceqn_style_number, script_size_level(e->typing_size_level)));
    return true;
}

bool power(ceqn_editor* e, ceqn_do_record& record, const palette_item& item) {
    if (!insert_template(e, record, ctempl_code_superscript, {})) return false;
    // After the insertion, the caret's box is taken as the script box to fill.
    ceq* script = e->caret_box;
    const int level = script_size_level(e->typing_size_level);
    ceq* content = nullptr;
    // For k_power_minus_one, the script gets a two-node chain: minus in relation style, then the
    // typed '1'. If the '1' cannot be made, the minus stands alone.
    if (item.code == k_power_minus_one) {
        content = content_node(e, celem_char_symbol, ceqn_symbol_minus, ceqn_style_relation, level);
        if (content != nullptr) {
            ceq* one = content_node(e, celem_char_typed, '1', ceqn_style_number, level);
            if (one != nullptr) ceq_append_siblings(content, one);
        }
    } else {
        content = content_node(e, celem_char_typed, item.code, ceqn_style_number, level);
    }
    // When no content could be made, the empty superscript stays, and the cell still reports true.
    if (content == nullptr) return true;
    fill_box(e, script, content);
    ceq* last = ceq_last_sibling(content);
    if (e->selection_active != 0) {
        // With a selection active, the caret is not moved. Instead the selection is extended to
        // the last content node.
        e->selection_end_node = last;
        return true;
    }
    auto* info = dynamic_cast<cinfo_do_insert_node*>(record.info());
    ceq* node = info != nullptr ? info->node : nullptr;
    // Otherwise the caret is set from the inserted node and its parent, taking it out of the
    // script box.
    if (node != nullptr) e->set_caret(node->parent, node);
    return true;
}

// A zero space, a hyphen and a zero space: three insertions recorded as one run, so that one undo
// takes all three out and gives back a selection the first one replaced.
bool spaced_hyphen(ceqn_editor* e, ceqn_do_record& record) {
    ceqn_do_record first;
    // If the first space fails, nothing is recorded and false is returned.
    if (!ceqn_inserter<celem_space>::insert_at_caret(e, &first, k_zero_space)) return false;
    auto* first_info = dynamic_cast<cinfo_do_insert_node*>(first.info());
    auto run = std::make_unique<cinfo_do_insert_symbol>();
    run->first = first_info->node;
    run->node = first_info->node;
    run->blockdelete = first_info->blockdelete;
    // The selection block that the first space replaced now belongs only to `run`. It is cleared
    // in `first` so that the record going out of scope does not hold it too.
    first_info->blockdelete = nullptr;
    ceqn_do_record hyphen;
    if (ceqn_inserter<celem_char>::insert_at_caret(e, &hyphen, celem_char_typed, k_hyphen)) {
        // run->node follows the last node inserted, so the run covers everything from the first
        // space to it. If the hyphen fails, the run holds just the first space and the cell still
        // returns true.
        run->node = static_cast<cinfo_do_insert_node*>(hyphen.info())->node;
        ceqn_do_record last;
        if (ceqn_inserter<celem_space>::insert_at_caret(e, &last, k_zero_space))
            run->node = static_cast<cinfo_do_insert_node*>(last.info())->node;
    }
    record.set_insert_symbol(run.release());
    ceq* box = e->caret_box;
    // Flags are set, then cleared, over the whole caret box. The forced invalidate then repaints
    // it.
    e->set_flag_recursive(box, k_relayout_set, true);
    e->set_flag_recursive(box, k_relayout_clear, false);
    e->invalidate_node_forced(box);
    return true;
}

}  // namespace

ceqn_palette_dialogs* palette_dialogs() { return g_dialogs; }
// Null is allowed; every dialog cell then counts as cancelled.
void set_palette_dialogs(ceqn_palette_dialogs* dialogs) { g_dialogs = dialogs; }

cdo_group::cdo_group(ceqn_editor* editor_, palette_family family_, int group_)
    : ceqn_do(editor_), family(family_), group(group_) {}

bool cdo_group::insert_chosen_item(ceqn_do_record& record, int item, unsigned flags) {
    const palette_group* g = palette_group_at(family, group);
    // A missing group and an out-of-range item both show the same message. For example, item 10 in
    // a group of 10 cells is out of range.
    if (g == nullptr || item < 0 || static_cast<std::size_t>(item) >= g->items.size()) {
        qv::platform::message_box(std::string(k_item_not_supported), k_caption);
        return false;
    }
    ceqn_editor* e = editor;
    if (e == nullptr) return false;
    const palette_item& cell = g->items[static_cast<std::size_t>(item)];
    switch (cell.action) {
        case palette_action::empty:
            // An empty cell inserts nothing and shows no message.
            return false;
        case palette_action::symbol:
            return insert_symbol(e, record, cell.code);
        case palette_action::struck_symbol:
            return struck_symbol(e, record, cell);
        case palette_action::typed_char:
            return ceqn_inserter<celem_char>::insert_at_caret(e, &record, celem_char_typed, cell.code);
        case palette_action::styled_char:
            return ceqn_inserter<celem_char>::insert_char_in_style(e, &record, cell.code, cell.args[0]);
        case palette_action::template_item:
            return insert_template(e, record, cell.code, cell.arguments());
        case palette_action::integral: {
            // Shift held as the cell is chosen asks for a stretchy sign.
            const bool shift = (flags & ceqn_key_shift) != 0;
            // The stretch flag comes first, so the cell's args[0] and args[1] become the
            // template's second and third arguments.
            const std::array<std::int32_t, 3> args = {shift ? 1 : 0, cell.args[0], cell.args[1]};
            return insert_template(e, record, cell.code, args);
        }
        case palette_action::space:
            return ceqn_inserter<celem_space>::insert_at_caret(e, &record, cell.code);
        case palette_action::strut:
            return ceqn_inserter<celem_mathstrut>::insert_at_caret(e, &record);
        case palette_action::strut_ascent:
            return ceqn_inserter<celem_mathstrut_ascent>::insert_at_caret(e, &record);
        case palette_action::strut_descent:
            return ceqn_inserter<celem_mathstrut_descent>::insert_at_caret(e, &record);
        case palette_action::strut_h:
            return ceqn_inserter<celem_mathstrut_h>::insert_at_caret(e, &record, cell.args[0]);
        case palette_action::align_mark:
            return ceqn_inserter<celem_align>::insert_at_caret(e, &record);
        case palette_action::accent:
            return accent_item(e, record, cell);
        case palette_action::remove_accents:
            return remove_accents(e, record);
        case palette_action::strike:
            return strike_item(e, record, cell.code);
        case palette_action::frame_dialog:
            return frame_item(e, record);
        case palette_action::matrix_dialog:
            return matrix_dialog(e, record, cell);
        case palette_action::matrix_dots:
            return matrix_dots(e, record, cell);
        case palette_action::root_index:
            return root_with_index(e, record, cell);
        case palette_action::power:
            return power(e, record, cell);
        case palette_action::spaced_hyphen:
            return spaced_hyphen(e, record);
        case palette_action::preferences:
            // The preferences cell changes nothing in the equation, so it always returns false,
            // even after the dialog ran.
            if (g_dialogs != nullptr) g_dialogs->open_shape_preferences();
            return false;
    }
    // Reached only for an action value that the switch does not list.
    return false;
}

// For each palette family, the editor's current handlers are deleted and the list is emptied. Then
// one cdo_group is appended for each group number from 0 up to k_palette_group_count.
void ceqn_install_palette_groups(ceqn_editor& editor) {
    for (auto [groups, family] : {std::pair{&editor.template_groups, palette_family::templates},
                                  std::pair{&editor.symbol_groups, palette_family::symbols}}) {
        for (std::uint32_t i = 0; i < groups->count(); ++i) {
            ceqn_do* old = nullptr;
            groups->get(i, &old);
            // Each old handler is deleted before clear() drops the pointers.
            delete old;
        }
        groups->clear();
        for (int g = 0; g < k_palette_group_count; ++g) {
            ceqn_do* handler = new cdo_group(&editor, family, g);
            // The list holds the raw pointer. The next call to this function deletes it.
            groups->append(&handler, 1);
        }
    }
}
