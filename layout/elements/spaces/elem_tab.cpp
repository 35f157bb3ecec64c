/*
 * Writes the tab as "#" and hands back the next sibling to go on.
 */
#include "layout/elements/spaces/elem_tab.h"

#include "core/model/ceq.h"

const celem_tab celem_tab::instance;

ceq* celem_tab::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) out->append("#");
    return node->next;
}
