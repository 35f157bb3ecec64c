#include "layout/elements/elem_phantom.h"

#include "core/model/ceq.h"

const celem_vphantom celem_vphantom::instance;
const celem_hphantom celem_hphantom::instance;

ceq* celem_vphantom::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) out->append("\\VP");
    return node->next;
}

ceq* celem_hphantom::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) out->append("\\HP");
    return node->next;
}
