/*
 * Reads a line-space item into a node whose subkind is the item, spacing_class the unit and param
 * the amount, at the reader's level; writing emits nothing.
 */
#include "layout/elements/boxes/elem_linespace.h"

#include "core/base/failure_codes.h"
#include "core/base/myclassarray.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/elements/spaces/invisible_element.h"

const celem_linespace celem_linespace::instance;

ceq* celem_linespace::new_node(int item) { return ceq_new(ceq_kind_linespace, item, 0); }

ceq* celem_linespace::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    // Unit and amount follow the item number in the argument list.
    constexpr std::uint32_t k_arguments = 3;
    ceq_attrib ignored;
    const ceqn_import_mgr::kept_list_use list(*reader);
    read_invisible_arguments(reader, ignored, 0, list, k_arguments);
    const std::int32_t item = invisible_int_argument(list.arguments(), 0);
    // Only an item above k_linespace_last_item is refused here; the box reader keeps items 1 and
    // 2.
    if (item > k_linespace_last_item) throw fail_malformed_qvf;
    ceq* node = new_node(item);
    try {
        node->size_level = level;
        node->spacing_class = invisible_int_argument(list.arguments(), 1);
        node->param = ceqn_import_mgr::float_arg(list.arguments(), 2);
    } catch (std::uint32_t failure) {
        ceq_free_tree(node);
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    }
    return node;
}

// The owning box writes the lengths, so only the sibling is answered.
ceq* celem_linespace::write(ceqn*, mystring*, ceq* node) const { return node != nullptr ? node->next : nullptr; }
