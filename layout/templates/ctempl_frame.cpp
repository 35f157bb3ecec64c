/*
 * Holds the machinery every template item shares: making template nodes with alignment records
 * whose defaults come from profile settings, writing and reading the "\T" parameter list by the
 * code's shape, and reading or writing the brace group of children. Reading runs through
 * ctempl_read_frame, which checks the parameter count and braces, attaches a record that
 * ctempl_read_parameters fills, then reads each child through read_child at the level level_for
 * picks for its slot. If anything fails, the partial node is freed before the failure passes on.
 * Writing pairs ctempl_write_parameters with ctempl_write_frame_children, and
 * ctempl_pass_size_level pushes a template's level into its first children by the size form.
 */
#include "layout/templates/ctempl_frame.h"

#include <typeinfo>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "platform/settings/settings.h"

namespace {

using qv::platform::k_section_settings;

// Fallbacks used when the profile gives no "valign" or "lopalign" value.
constexpr std::int32_t k_default_fence_mode = 2;
constexpr std::int32_t k_default_limit_position = 0;
// Shape E writes the value only with this mode.
constexpr std::int32_t k_script_mode_with_value = 5;

// Looks the key up in the settings section of the platform profile, handing fallback to get_int
// for the case where no value is found.
std::int32_t setting(std::string_view key, std::int32_t fallback) {
    return qv::platform::profile().get_int(k_section_settings, key, fallback);
}

// Every input check in this file goes through here, so a failed condition always leaves by
// throwing fail_malformed_qvf, which the catch in ctempl_read_frame meets after freeing the
// partial node.
void require(bool ok) {
    if (!ok) throw fail_malformed_qvf;
}

// The script and symbol tags derive the child's level from the template's through
// script_size_level or symbol_size_level; the same tag returns the template's level unchanged.
int level_for(ctempl_child_slot::level at, int level) {
    switch (at) {
        case ctempl_child_slot::level::script:
            return script_size_level(level);
        case ctempl_child_slot::level::symbol:
            return symbol_size_level(level);
        case ctempl_child_slot::level::same:
            break;
    }
    return level;
}

// The element of a node kind that reads an item after its keyword; malformed text when none is
// registered.
ceq* read_by_kind(ceqn_import_mgr* reader, std::int32_t kind, int level) {
    // A kind with no registered element, or a keyword a slot does not accept, throws before
    // anything more of the item is consumed.
    const ceqn_element* e = ceqn_element_for_kind(kind);
    require(e != nullptr);
    return e->read_element(reader, level);
}

ceq* read_child(ceqn_import_mgr* reader, const ctempl_child_slot& slot, int level) {
    // The keyword is looked at before anything more is read.
    const std::string_view key = reader->read_keyword_view();
    const int at = level_for(slot.at, level);
    // A box slot accepts only "\B", read as a box of the slot's subkind, or "\M", read as a
    // multibox; any other keyword throws.
    if (slot.what == ctempl_child_slot::role::box) {
        if (key == "\\B") return reader->read_box(slot.box_subkind, at);
        require(key == "\\M");
        return read_by_kind(reader, ceq_kind_multibox, at);
    }
    // A symbol slot takes "\V" as a variable only when takes_stretchy; otherwise the keyword must
    // equal slot.keyword. A slot with no keyword therefore accepts "\V" alone.
    if (slot.takes_stretchy && key == "\\V") return reader->read_variable(at);
    require(slot.keyword != nullptr && key == slot.keyword);
    return read_by_kind(reader, slot.element_kind, at);
}

// The magnitude of a negative value is taken in unsigned arithmetic, so the most negative int32 is
// written too: -2147483648 becomes 0u - 2147483648u = 2147483648 after the '-'. For -5, 0u -
// 4294967291u gives 5, writing "-5".
void append_int(mystring* out, std::int32_t v) {
    if (v < 0) {
        out->append('-');
        out->append_uint(0u - static_cast<std::uint32_t>(v));
    } else {
        out->append_uint(static_cast<std::uint32_t>(v));
    }
}

// A box child takes the level through the box element's set_size_level, while any other child only
// has its layout reset at that level. A missing child is skipped, so a form that names more
// children than the node holds is harmless.
void pass_box(ceq* child, int level) {
    if (child != nullptr) celem_box::instance.set_size_level(child, level);
}

void pass_node(ceq* child, int level) {
    if (child != nullptr) child->reset_layout(level);
}

}  // namespace

// Children are gathered into a local array first, and the out-pointers are written only once all n
// children and pointers are confirmed. For example, n = 3 on a node with two children returns
// false at i = 2 with nothing written. Children past n are ignored.
bool get_template_boxes(ceq* node, int n, ceq** first, ceq** second, ceq** third, ceq** fourth) {
    if (node == nullptr || n < 1 || n > 4) return false;
    ceq** out[] = {first, second, third, fourth};
    ceq* found[4] = {};
    ceq* child = node->first_child;
    for (int i = 0; i < n; ++i) {
        if (child == nullptr || out[i] == nullptr) return false;
        found[i] = child;
        child = child->next;
    }
    for (int i = 0; i < n; ++i) *out[i] = found[i];
    return true;
}

std::int32_t ctempl_default_fence_mode() { return setting("valign", k_default_fence_mode); }

std::int32_t ctempl_default_limit_position() { return setting("lopalign", k_default_limit_position); }

// Example: level 4 reads "sbalign1" and "sbalign1val", level 10 reads the second pair, and level 0
// or any unlisted level reads the plain pair.
ctempl_script_alignment ctempl_default_script_alignment(int typing_size_level) {
    switch (typing_size_level) {
        case 1:
        case 4:
        case 9:
            return {setting("sbalign1", 0), setting("sbalign1val", 0)};
        case 2:
        case 10:
            return {setting("sbalign2", 0), setting("sbalign2val", 0)};
        default:
            return {setting("sbalign", 0), setting("sbalignval", 0)};
    }
}

// A record is made even for a code with no traits, and then every field keeps its initial value.
// At most one field gets a default: ralign copies the program's template valign setting into
// position, valign puts the fence mode into mode, and lopalign puts the limit position into
// position.
cinfo_align* ctempl_new_align_record(std::int32_t code) {
    auto* record = new cinfo_align;
    const ctempl_traits* traits = ctempl_traits_of(code);
    if (traits == nullptr) return record;
    switch (traits->align_default) {
        case ctempl_align_default_ralign:
            record->position = ceqn_program().template_valign_setting;
            break;
        case ctempl_align_default_valign:
            record->mode = ctempl_default_fence_mode();
            break;
        case ctempl_align_default_lopalign:
            record->position = ctempl_default_limit_position();
            break;
        case ctempl_align_default_sbalign:
        case ctempl_align_default_none:
            break;
    }
    return record;
}

// Without a record, ctempl_align_of later answers null for the node, and ctempl_write_parameters
// writes nothing but the code.
ceq* ctempl_new_node(std::int32_t code, bool with_record) {
    ceq* node = ceq_new(ceq_kind_template, code, 0);
    if (with_record) node->info = ctempl_new_align_record(code);
    return node;
}

cinfo_align* ctempl_align_of(const ceq* node) {
    // The record's type, compared, rather than a cast's walk of the hierarchy: every template's
    // layout asks it, and nothing derives from cinfo_align.
    ceq_info* info = node != nullptr ? node->info : nullptr;
    return info != nullptr && typeid(*info) == typeid(cinfo_align) ? static_cast<cinfo_align*>(info) : nullptr;
}

// Shapes leave out zeros that the reader restores on its own. B writes the position only when it
// is nonzero, C always writes it, and D writes the mode plus the value when it is nonzero. E
// writes nothing for mode 0, mode 5 together with its value, and any other mode alone. For
// example, shape D with mode 3 and value 0 gives "(code,3)", and shape E with mode 5 and value 0
// gives "(code,5,0)".
void ctempl_write_parameters(ctempl_shape shape, mystring* out, const ceq* node) {
    if (out == nullptr || node == nullptr) return;
    out->append('(');
    out->append_uint(static_cast<std::uint32_t>(node->subkind));
    if (const cinfo_align* a = ctempl_align_of(node)) {
        // Every number as the signed value the reader took, so that it reads back the same.
        const auto add_int = [&](std::int32_t v) {
            out->append(',');
            append_int(out, v);
        };
        switch (shape) {
            case ctempl_shape_b:
                if (a->position != 0) add_int(a->position);
                break;
            case ctempl_shape_c:
                add_int(a->position);
                break;
            case ctempl_shape_d:
                add_int(a->mode);
                if (a->value != 0) add_int(a->value);
                break;
            case ctempl_shape_e:
                if (a->mode == k_script_mode_with_value) {
                    add_int(a->mode);
                    add_int(a->value);
                } else if (a->mode != 0) {
                    add_int(a->mode);
                }
                break;
            case ctempl_shape_a:
            case ctempl_shape_f:
                break;
        }
    }
    out->append(')');
}

// Element 0 is the code, so parameters start at index 1. Fields with no matching parameter keep
// their current values. Shape B reads only from a list of exactly two: "(c,7)" sets position 7,
// while "(c,7,1)" leaves it alone.
void ctempl_read_parameters(ctempl_shape shape, myclassarray<mystring>& params, cinfo_align* record) {
    if (record == nullptr) return;
    const std::uint32_t count = params.count();
    switch (shape) {
        case ctempl_shape_b:
            if (count == 2) record->position = ceqn_import_mgr::int_arg(params, 1);
            break;
        case ctempl_shape_c:
            if (count >= 2) record->position = ceqn_import_mgr::int_arg(params, 1);
            break;
        case ctempl_shape_d:
        case ctempl_shape_e:
            if (count >= 2) record->mode = ceqn_import_mgr::int_arg(params, 1);
            if (count >= 3) record->value = ceqn_import_mgr::int_arg(params, 2);
            break;
        case ctempl_shape_a:
        case ctempl_shape_f:
            break;
    }
}

ceq* ctempl_write_frame(ceqn* eqn, mystring* out, const ceq* node, ctempl_shape shape) {
    if (node == nullptr || out == nullptr) return nullptr;
    ctempl_write_parameters(shape, out, node);
    return ctempl_write_frame_children(eqn, out, node);
}

ceq* ctempl_write_frame_children(ceqn* eqn, mystring* out, const ceq* node) {
    if (node == nullptr || out == nullptr) return nullptr;
    out->append('{');
    ceqn_export_mgr::write_children(eqn, out, const_cast<ceq*>(node));
    out->append('}');
    return node->next;
}

ceq* ctempl_read_frame(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level,
                       const ctempl_read_rule& rule) {
    require(reader != nullptr && params != nullptr);
    // The count includes the code, so a requirement of 1 is met by a list holding just the code.
    require(params->count() >= rule.required_parameters);
    reader->skip_blanks();
    require(reader->peek() == '{');
    reader->next_byte();
    // The node is made before the try so that the catch can free it. The record is hung on the
    // node before its parameters are read, so a malformed parameter leaves the record reachable
    // from the node when ceq_free_tree runs.
    ceq* node = ceq_new(ceq_kind_template, rule.code, 0);
    try {
        node->size_level = level;
        if (rule.with_record) {
            auto* record = new cinfo_align;
            node->info = record;
            ctempl_read_parameters(rule.shape, *params, record);
        }
        // last tracks the tail of the chain. Because a child read may be a sibling list of its
        // own, the next child is appended after ceq_last_sibling of the previous one; the first
        // child starts the list through ceq_set_children.
        ceq* last = nullptr;
        for (const ctempl_child_slot& slot : rule.children) {
            ceq* child = read_child(reader, slot, level);
            // A symbol the reader passes over (a stretchy code past the table) would leave the
            // template a child short, and its text, written again, could not be read back: the
            // item is as malformed as one that leaves the symbol out.
            require(child != nullptr);
            if (last == nullptr) {
                ceq_set_children(node, child);
            } else {
                ceq_append_siblings(last, child);
            }
            last = ceq_last_sibling(child);
        }
        // After the last slot only blanks and "}" may follow. An extra child in the text meets its
        // backslash here instead of the brace and throws.
        reader->skip_blanks();
        require(reader->next_byte() == '}');
    } catch (...) {
        ceq_free_tree(node);
        throw;
    }
    return node;
}

// Only the first three children are collected, since no form other than s9 names more; s9 walks
// every child as a column, resetting it and passing the level to each of its cells as boxes. For
// example, form s4 sets the first box at the level and the second at script_size_level of it, and
// resets the third node at the level.
void ctempl_pass_size_level(ctempl_size_form form, ceq* node, int level) {
    if (node == nullptr) return;
    ceq* c[3] = {};
    int n = 0;
    for (ceq* child = node->first_child; child != nullptr && n < 3; child = child->next) c[n++] = child;
    const int script = script_size_level(level);
    switch (form) {
        case ctempl_size_form_s1:
            pass_box(c[0], level);
            pass_node(c[1], level);
            break;
        case ctempl_size_form_s2:
            pass_box(c[0], level);
            pass_node(c[1], level);
            pass_node(c[2], level);
            break;
        case ctempl_size_form_s3:
            pass_box(c[0], level);
            pass_box(c[1], level);
            pass_node(c[2], level);
            break;
        case ctempl_size_form_s4:
            pass_box(c[0], level);
            pass_box(c[1], script);
            pass_node(c[2], level);
            break;
        case ctempl_size_form_s5:
            pass_box(c[0], level);
            break;
        case ctempl_size_form_s6:
            pass_box(c[0], symbol_size_level(level));
            break;
        case ctempl_size_form_s7:
            pass_box(c[0], script);
            pass_node(c[1], level);
            break;
        case ctempl_size_form_s8:
            pass_box(c[0], script);
            pass_box(c[1], script);
            pass_node(c[2], level);
            break;
        case ctempl_size_form_s9:
            for (ceq* column = node->first_child; column != nullptr; column = column->next) {
                pass_node(column, level);
                for (ceq* cell = column->first_child; cell != nullptr; cell = cell->next) pass_box(cell, level);
            }
            break;
        case ctempl_size_form_own:
            break;
    }
}
