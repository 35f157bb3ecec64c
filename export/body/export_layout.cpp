#include "export/body/export_layout.h"

#include "core/model/ceqn.h"

scoped_export_layout::scoped_export_layout(ceqn& eqn) : eqn_(eqn), saved_scale_(eqn.scale) {
    eqn_.scale = k_export_scale;
    eqn_.invalidate_node_forced(eqn_.root);
}

scoped_export_layout::~scoped_export_layout() {
    eqn_.scale = saved_scale_;
    if (saved_scale_ == 0 || saved_scale_ == k_export_scale) return;
    // A layout that runs out of memory here leaves the tree laid out at the export scale; the next
    // paint lays it out afresh, since the painted scale differs.
    try {
        eqn_.invalidate_node_forced(eqn_.root);
    } catch (...) {}
}
