#include "layout/element_registry.h"

#include "core/ceq.h"
#include "core/ceqn_element.h"
#include "layout/elem_accent.h"
#include "layout/elem_alignmark.h"
#include "layout/elem_hfill.h"
#include "layout/elem_linespace.h"
#include "layout/elem_mathstrut.h"
#include "layout/elem_phantom.h"
#include "layout/elem_space.h"
#include "layout/elem_tab.h"

void qv_layout_register_elements() {
    // Node kinds, template codes and stretchy codes are registered here as their classes land.
    ceqn_register_kind_element(ceq_kind_accent, &celem_accent_instance);
    ceqn_register_kind_element(ceq_kind_align, &celem_align_instance);
    ceqn_register_kind_element(ceq_kind_space, &celem_space_instance);
    ceqn_register_kind_element(ceq_kind_mathstrut, &celem_mathstrut_instance);
    ceqn_register_kind_element(ceq_kind_mathstrut_ascent, &celem_mathstrut_ascent_instance);
    ceqn_register_kind_element(ceq_kind_mathstrut_descent, &celem_mathstrut_descent_instance);
    ceqn_register_kind_element(ceq_kind_mathstrut_h, &celem_mathstrut_h_instance);
    ceqn_register_kind_element(ceq_kind_hfill, &celem_hfill_instance);
    ceqn_register_kind_element(ceq_kind_tab, &celem_tab_instance);
    ceqn_register_kind_element(ceq_kind_vphantom, &celem_vphantom_instance);
    ceqn_register_kind_element(ceq_kind_hphantom, &celem_hphantom_instance);
    ceqn_register_kind_element(ceq_kind_linespace, &celem_linespace_instance);
}
