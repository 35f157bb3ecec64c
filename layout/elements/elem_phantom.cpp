/*
 * Writes vertical and horizontal phantom nodes as the bare keywords "\VP" and "\HP", and hands the
 * content kept in each node's cinfo_phantom record to extra-child visitors, marked unpainted; both
 * classes share one visiting helper.
 */
#include "layout/elements/elem_phantom.h"

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"

const celem_vphantom celem_vphantom::instance;
const celem_hphantom celem_hphantom::instance;

namespace {

void visit_content(ceq* phantom, const ceq_extra_visitor& visit) {
    // A null node, a node whose info is not a phantom record, or a record with no content visits
    // nothing.
    const auto* record = phantom != nullptr ? dynamic_cast<const cinfo_phantom*>(phantom->info) : nullptr;
    if (record != nullptr && record->content != nullptr) visit(record->content, ceq_extra_role::unpainted);
}

}  // namespace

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

void celem_vphantom::visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const { visit_content(node, visit); }

void celem_hphantom::visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const { visit_content(node, visit); }
