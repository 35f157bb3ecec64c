// libFuzzer target: random key scripts (typing, Return, Delete, Backspace, movements with and
// without Shift, Undo, Redo) over seed equations. After every step the tree's links must be
// consistent and the incremental layout must equal a layout from scratch, and the screen painter
// repaints what changed; at the end, undoing everything must give back the equation's original
// text (while no step fell off the history).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceq_walk.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/startup.h"
#include "support/environment.h"
#include "support/formula_fonts.h"
#include "support/key_script.h"

namespace {

const char* const k_seeds[] = {
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(abc)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)\\SP(5)\\C(y)&\\C(z)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}}\\C(c)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(0){\\B{\\C(pq)}\\V(1)\\V(2)}\\C(r)}}",
};

bool links_consistent(const ceq* n) {
    const ceq* previous = nullptr;
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) {
        if (c->parent != n || c->previous != previous || !links_consistent(c)) return false;
        previous = c;
    }
    return true;
}

void geometry(const ceq* n, std::string& out) {
    const int v[] = {n->box.left,   n->box.top,      n->box.right,     n->box.bottom, n->extent.left,
                     n->extent.top, n->extent.right, n->extent.bottom, n->baseline};
    out.append(reinterpret_cast<const char*>(v), sizeof v);
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { geometry(c, out); });
}

void step(ceqn_editor& e, std::uint8_t op) {
    switch (op % 16) {
        case 0:
            e.cmd_char(static_cast<std::uint16_t>('a' + op / 16));
            break;
        case 1:
            e.cmd_char(op < 128 ? '+' : ' ');
            break;
        case 2:
            e.cmd_return();
            break;
        case 3:
            e.cmd_delete();
            break;
        case 4:
            e.cmd_backdelete();
            break;
        case 5:
            e.cmd_left();
            break;
        case 6:
            e.cmd_right();
            break;
        case 7:
            e.cmd_up();
            break;
        case 8:
            e.cmd_down();
            break;
        case 9:
            e.cmd_home();
            break;
        case 10:
            e.cmd_end();
            break;
        case 11:
        case 12: {
            // Shift with Left or Right, as the view does it.
            e.extending = true;
            if (e.selection_active == 0) {
                e.anchor_box = e.caret_box;
                e.anchor_node = e.caret_after;
            }
            if (op % 16 == 11) {
                e.cmd_left();
            } else {
                e.cmd_right();
            }
            e.extend_selection_to_cursor();
            e.extending = false;
            break;
        }
        case 13:
            e.action_mgr.undo();
            break;
        case 14:
            e.action_mgr.redo();
            break;
        default:
            e.cmd_char(static_cast<std::uint16_t>('0' + op / 32));
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    qv::test::install_formula_fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 256) return 0;
    ceqn_editor editor;
    std::string error;
    // A seed of a template family that is not registered does not read: nothing to drive.
    if (!qv::test::load_editor_text(editor, k_seeds[data[0] % (sizeof k_seeds / sizeof *k_seeds)], error)) return 0;
    const std::string original = qv::test::content_text(editor);
    editor.bounds.set(0, 0, 200, 100);
    ceqn_draw painter;
    painter.eqn = &editor;
    painter.state = &editor;
    if (!painter.resize_buffers(nullptr)) return 0;
    painter.paint();
    bool history_complete = true;
    for (std::size_t i = 1; i < size; ++i) {
        step(editor, data[i]);
        // Only what changed is painted again: the record of which pixels to keep or copy is
        // worked out from the tree and the last paint at every step.
        painter.paint();
        if (editor.action_mgr.undo_count >= editor.action_mgr.depth) history_complete = false;
        if (editor.root == nullptr || editor.root->parent != nullptr || !links_consistent(editor.root))
            __builtin_trap();
        std::string incremental;
        geometry(editor.root, incremental);
        editor.invalidate_node_forced(editor.root);
        std::string full;
        geometry(editor.root, full);
        if (incremental != full) {
            fprintf(stderr, "layout differs after step %zu\n", i);
            __builtin_trap();
        }
    }
    if (history_complete) {
        while (editor.action_mgr.undo()) {}
        if (qv::test::content_text(editor) != original) {
            fprintf(stderr, "text %s\n", qv::test::content_text(editor).c_str());
            __builtin_trap();
        }
    }
    return 0;
}
