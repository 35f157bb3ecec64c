// libFuzzer target: QVF text read and laid out. Layout must take any tree the reader gives without
// crashing, and after dirty marks on some of its nodes and a character inserted into a row the
// incremental layout must place every node where a layout from scratch places it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/myinputstream.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceq_walk.h"
#include "core/services/ceqn_auto_style.h"
#include "layout/startup.h"
#include "support/environment.h"
#include "support/formula_fonts.h"

namespace {

// Every node of the tree, accents and phantom contents included.
void collect(ceq* n, std::vector<ceq*>& out) {
    out.push_back(n);
    ceq_for_each_child(n, ceq_walk::all, [&](ceq* c) { collect(c, out); });
}

void geometry(const ceq* n, std::string& out) {
    const int v[] = {n->box.left,   n->box.top,      n->box.right,     n->box.bottom, n->extent.left,
                     n->extent.top, n->extent.right, n->extent.bottom, n->baseline};
    out.append(reinterpret_cast<const char*>(v), sizeof v);
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { geometry(c, out); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    // Metrics from the code and the size alone: fast, and the same on every machine.
    qv::test::install_formula_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    ceqn_missing_fonts().clear();
    ceqn_import_mgr reader;
    mybufferinputstream in(data, static_cast<std::uint32_t>(size));
    ceq* root = reader.read(&in, 0);
    if (root == nullptr) return 0;
    ceqn eqn;
    reader.apply_settings(eqn, true);
    eqn.set_root(root);
    eqn.scale = 3200;
    eqn.invalidate_node_forced(root);

    // Dirty marks on a few nodes chosen from the input's own bytes, then both kinds of layout.
    std::vector<ceq*> nodes;
    collect(root, nodes);
    for (std::size_t i = 0; i < size && i < 4; ++i) eqn.mark_dirty_upwards(nodes[data[i] % nodes.size()]);
    // And one edit: a typed character goes in after a node of a row, changing its neighbours' spacing.
    if (size > 4) {
        ceq* at = nodes[data[4] % nodes.size()];
        if (at->parent != nullptr && at->parent->kind == ceq_kind_box) {
            ceq* typed = ceq_new(ceq_kind_char, ceq_char_typed, 'a' + data[size - 1] % 26);
            typed->info = new cinfo_char;
            ceq_insert_after(at, typed);
            eqn.mark_dirty_upwards(typed);
        }
    }
    eqn.invalidate_node(root);
    std::string incremental;
    geometry(root, incremental);
    eqn.invalidate_node_forced(root);
    std::string full;
    geometry(root, full);
    if (incremental != full) __builtin_trap();
    return 0;
}
