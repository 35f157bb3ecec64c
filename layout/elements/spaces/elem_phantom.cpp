/*
 * Each phantom writes only its keyword and hands back the next sibling. The content kept in its
 * record reaches a walk only through visit_extra_children, which offers it as an unpainted extra
 * child.
 */
#include "layout/elements/spaces/elem_phantom.h"

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"

const celem_vphantom celem_vphantom::instance;
const celem_hphantom celem_hphantom::instance;

// A node whose record is not a phantom record, or that has no content, offers no extra child.
void celem_phantom::visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const {
    const auto* record = node != nullptr ? dynamic_cast<const cinfo_phantom*>(node->info) : nullptr;
    if (record != nullptr && record->content != nullptr) visit(record->content, ceq_extra_role::unpainted);
}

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
