#include "layout/element_registry.h"

#include "core/ceq.h"
#include "core/ceqn_element.h"

void qv_layout_register_elements() {
    // Node kinds, template codes and stretchy codes are registered here as their classes land.
}
