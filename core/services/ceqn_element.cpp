/*
 * Keeps the registries that map a node to the object giving its behaviour: one table by node kind,
 * one by template code and one by stretchy-symbol code, plus a single box reader. It also gives
 * the default bodies that element classes keep for slots they do not override. Registration
 * range-checks and writes into a fixed array, so a kind or code out of range is dropped without a
 * sign. Lookup repeats the check and answers null for anything outside or unregistered.
 * ceqn_element_for_node chooses the table by the node's kind and uses its subkind as the code; the
 * edit-trait questions build on that.
 */
#include "core/services/ceqn_element.h"

#include "core/model/ceq.h"

namespace {

// The kind itself indexes the table. Entries that kind_has_own_element refuses (kinds below
// ceq_kind_first, template, stretchy) are never written and stay null.
constexpr int k_kind_table_size = ceq_kind_last + 1;

// Static storage starts out all null, which is the state of "nothing registered" until the element
// library fills the tables.
const ceqn_element* kind_table[k_kind_table_size] = {};
const ceqn_element* template_table[ctempl_code_count] = {};
const ceqn_element* variable_table[cvariable_code_count] = {};
ceqn_box_reader box_reader = nullptr;

// Templates and stretchy symbols are excluded because their behaviour depends on their code, so
// they are looked up in the other two tables.
bool kind_has_own_element(int kind) {
    return kind >= ceq_kind_first && kind <= ceq_kind_last && kind != ceq_kind_template && kind != ceq_kind_stretchy;
}

}  // namespace

int ceqn_element::left_spacing_class() const { return 0; }
int ceqn_element::right_spacing_class() const { return 0; }
ceq* ceqn_element::entry_box(ceq*) const { return nullptr; }
int ceqn_element::layout(ceqn*, ceq*) const { return 0; }
int ceqn_element::set_size_level(ceq*, int) const { return 0; }
ceq* ceqn_element::read_template(ceqn_import_mgr*, myclassarray<mystring>*, int) const { return nullptr; }
ceq* ceqn_element::read_element(ceqn_import_mgr*, int) const { return nullptr; }
void ceqn_element::draw(qv::platform::draw_context*, glyph_painter*, ceq*) const {}
ceq* ceqn_element::read_char(ceqn_import_mgr*, int, int) const { return nullptr; }
// By default the stop node is ignored and only the node itself is written; only an element that
// writes a run of siblings has a use for it.
ceq* ceqn_element::write_run(ceqn* eqn, mystring* out, ceq* node, ceq*) const { return write(eqn, out, node); }
void ceqn_element::visit_extra_children(ceq*, const ceq_extra_visitor&) const {}
const ceq* ceqn_element::edge_element(const ceq* node, bool) const { return node; }
ceqn_row_gap_traits ceqn_element::row_gap_traits(const ceq*) const { return {}; }
ceqn_template_roles ceqn_element::template_roles() const { return {}; }
ceqn_edit_traits ceqn_element::edit_traits() const { return {}; }
void ceqn_element::draw_under_children(qv::platform::draw_context*, glyph_painter*, ceq*) const {}
void ceqn_element::draw_over_children(qv::platform::draw_context*, glyph_painter*, ceq*) const {}

void ceqn_register_kind_element(int kind, const ceqn_element* element) {
    // A kind this table does not hold is ignored without a sign. Registering the same kind again
    // overwrites the earlier object.
    if (kind_has_own_element(kind)) kind_table[kind] = element;
}

void ceqn_register_template_element(int code, const ceqn_element* element) {
    if (code >= 0 && code < ctempl_code_count) template_table[code] = element;
}

void ceqn_register_variable_element(int code, const ceqn_element* element) {
    if (code >= 0 && code < cvariable_code_count) variable_table[code] = element;
}

void ceqn_register_box_reader(ceqn_box_reader reader) { box_reader = reader; }

// Afterwards every lookup answers null, so the reader refuses every item and the writer writes
// nothing until the tables are registered again.
void ceqn_clear_element_registry() {
    for (auto& e : kind_table) e = nullptr;
    for (auto& e : template_table) e = nullptr;
    for (auto& e : variable_table) e = nullptr;
    box_reader = nullptr;
}

const ceqn_element* ceqn_element_for_kind(int kind) { return kind_has_own_element(kind) ? kind_table[kind] : nullptr; }

const ceqn_element* template_element_for_code(int code) {
    return code >= 0 && code < ctempl_code_count ? template_table[code] : nullptr;
}

const ceqn_element* variable_element_for_code(int code) {
    return code >= 0 && code < cvariable_code_count ? variable_table[code] : nullptr;
}

const ceqn_element* ceqn_element_for_node(const ceq* node) {
    if (node == nullptr) return nullptr;
    // For these two kinds the subkind carries the code that picks the object.
    if (node->kind == ceq_kind_template) return template_element_for_code(node->subkind);
    if (node->kind == ceq_kind_stretchy) return variable_element_for_code(node->subkind);
    return ceqn_element_for_kind(node->kind);
}

ceqn_edit_traits ceqn_edit_traits_of(const ceq* node) {
    const ceqn_element* element = ceqn_element_for_node(node);
    return element != nullptr ? element->edit_traits() : ceqn_edit_traits{};
}

// A node without a parent answers false, because the edit traits of null are all false. A node
// whose parent has no registered element answers false as well.
bool ceqn_is_part_of_parent(const ceq* node) {
    if (node == nullptr) return false;
    const ceqn_edit_traits parent = ceqn_edit_traits_of(node->parent);
    return parent.slots || parent.text;
}

ceqn_box_reader ceqn_registered_box_reader() { return box_reader; }
