/*
 * Makes line-space nodes; writing one emits nothing and only steps to the sibling after it.
 */
#include "layout/elem_linespace.h"

#include "core/ceq.h"

const celem_linespace celem_linespace::instance;

ceq* celem_linespace::new_node(int item) { return ceq_new(ceq_kind_linespace, item, 0); }

ceq* celem_linespace::write(ceqn*, mystring*, ceq* node) const { return node != nullptr ? node->next : nullptr; }
