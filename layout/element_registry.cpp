#include "layout/element_registry.h"

#include "core/ceq.h"
#include "core/ceqn_element.h"
#include "layout/elem_box.h"
#include "layout/elem_char.h"

namespace {

struct kind_entry {
    int kind;
    const ceqn_element* element;
};

// The node kinds whose element is built; kinds, template codes and stretchy codes are added here
// as their classes land.
constexpr kind_entry k_kinds[] = {
    {ceq_kind_box, &celem_box::instance},
    {ceq_kind_char, &celem_char::instance},
};

ceq* read_box(ceqn_import_mgr* reader, std::int32_t subkind, int level) {
    return celem_box::read_box(reader, subkind, level);
}

}  // namespace

void qv_layout_register_elements() {
    for (const kind_entry& k : k_kinds) ceqn_register_kind_element(k.kind, k.element);
    ceqn_register_box_reader(read_box);
}
