// libFuzzer target: random scripts of keys, mouse actions and switches (the key-script driver's
// steps, as the view hands them to the editor) over seed equations and every example. After every
// step: the tree's links hold; the caret stands in a box of the tree, and the selection's ends and
// the anchor name nodes of the tree; the incremental layout equals a layout from scratch; the
// picture the painter keeps up to date equals a full repaint. At the end, undoing everything must
// give back the loaded text and redoing everything the text after the latest edit (while no step
// fell off the history), with the same checks after each undo and redo.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceq_walk.h"
#include "editing/editor/ceqn_editor.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/startup.h"
#include "support/editor_positions.h"
#include "support/environment.h"
#include "support/key_script.h"
#include "support/repaint.h"

namespace {

const char* const k_inline_seeds[] = {
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(abc)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)\\SP(5)\\C(y)&\\C(z)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}}\\C(c)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(0){\\B{\\C(pq)}\\V(1)\\V(2)}\\C(r)}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\M(1,0){\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(b)}\\B{\\C(cd)}}}",
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,5)}\\A(2,2){\\C(y)}}}",
};

// The inline seeds, then the examples (read once).
std::vector<std::string>& seeds() {
    static std::vector<std::string> all(std::begin(k_inline_seeds), std::end(k_inline_seeds));
    return all;
}

void add_examples() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QV_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".qvf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seeds().push_back(text.str());
    }
}

// The keys, and the switches with their arguments.
const char* const k_keys[] = {
    "return",     "delete",      "backspace", "left",       "right",      "up",        "down", "home",
    "end",        "top",         "bottom",    "tab",        "shift+tab",  "ctrl+a",    "undo", "redo",
    "shift+left", "shift+right", "shift+up",  "shift+down", "shift+home", "shift+end", "undo", "redo",
    "type \\s",   "type +",      "type =",    "type -",     "type (",     "type 7",
};
const char* const k_switches[] = {
    "change-frame-type 30", "change-frame-type 0", "change-limit-position", "change-integral-height",
    // The attribute, nudge, alignment and matrix commands.
    "face 1 1", "face 2 0", "size 1", "style 33", "color 0", "font Courier New", "point-step 1", "point-size 20",
    "math-default", "backcolor 0", "nudge-left", "nudge-down", "nudge-set 0 0", "align 1 1 0", "align 2 0 2",
    "fence-align 5", "root-align 1", "script-align 5 10", "largeop-align 1", "matrix-add 1 0", "matrix-add 2 1",
    "matrix-del 1", "matrix-del 2", "matrix-change 2 3"};
const char* const k_mouse_steps[] = {"click", "alt+click", "shift+click", "double-click", "drag", "drag-on"};

// The bytes of one input, read as they are asked for (zero past the end).
class byte_reader {
public:
    byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void collect_row(ceq* n, std::vector<ceq*>& out) {
    for (ceq* c = n->first_child; c != nullptr; c = c->next) {
        out.push_back(c);
        collect_row(c, out);
    }
}

// A point in or near a node of the tree (the root's box for index 0), as X,Y.
std::string point(ceqn_editor& e, byte_reader& in) {
    std::vector<ceq*> nodes{e.root};
    collect_row(e.root, nodes);
    ceq* n = nodes[in.next() % nodes.size()];
    myrect pos;
    myrect ext;
    e.absolute_boxes(n, pos, ext);
    // A little beyond the node's edges on every side, so that edges and gaps are hit too.
    const int margin = 4;
    const int x = pos.left - margin + (pos.width() + 2 * margin) * in.next() / 255;
    const int y = pos.top - margin + (pos.height() + 2 * margin) * in.next() / 255;
    return std::to_string(x) + "," + std::to_string(y);
}

std::string next_step(ceqn_editor& e, byte_reader& in) {
    const std::uint8_t op = in.next();
    if (op < 64) return std::string("type ") + static_cast<char>('a' + op % 26);
    if (op < 64 + 2 * std::size(k_keys)) return k_keys[(op - 64) % std::size(k_keys)];
    if (op < 64 + 2 * std::size(k_keys) + std::size(k_switches)) return k_switches[op - 64 - 2 * std::size(k_keys)];
    const char* mouse = k_mouse_steps[op % std::size(k_mouse_steps)];
    std::string step = std::string(mouse) + " " + point(e, in);
    if (step.rfind("drag ", 0) == 0) step += " " + point(e, in);
    return step;
}

[[noreturn]] void fail(const std::string& what, const std::string& script) {
    std::fprintf(stderr, "%s\nafter the steps:\n%s", what.c_str(), script.c_str());
    __builtin_trap();
}

bool links_consistent(const ceq* n) {
    const ceq* previous = nullptr;
    for (const ceq* c = n->first_child; c != nullptr; c = c->next) {
        if (c->parent != n || c->previous != previous || !links_consistent(c)) return false;
        previous = c;
    }
    return true;
}

// Every node's boxes and baseline, a line each, named by its path from the root.
void geometry(const ceq* n, const std::string& path, std::vector<std::string>& out) {
    std::ostringstream line;
    line << path << " (kind " << n->kind << "): box " << n->box.left << "," << n->box.top << "," << n->box.right << ","
         << n->box.bottom << " extent " << n->extent.left << "," << n->extent.top << "," << n->extent.right << ","
         << n->extent.bottom << " baseline " << n->baseline;
    out.push_back(line.str());
    int i = 0;
    ceq_for_each_child(n, ceq_walk::all,
                       [&](const ceq* c) { geometry(c, (path == "/" ? "" : path) + "/" + std::to_string(i++), out); });
}

// The first node whose layout differs, both ways: "" when none does.
std::string layout_difference(const std::vector<std::string>& incremental, const std::vector<std::string>& full) {
    const auto differs = std::mismatch(incremental.begin(), incremental.end(), full.begin(), full.end());
    if (differs.first == incremental.end() && differs.second == full.end()) return "";
    const std::string a = differs.first == incremental.end() ? "nothing" : *differs.first;
    const std::string b = differs.second == full.end() ? "nothing" : *differs.second;
    return a + " where a full layout gives " + b;
}

// Every check of one step; the painter paints what changed first.
void check(ceqn_editor& e, ceqn_draw& painter, const std::string& script) {
    if (e.root == nullptr || e.root->parent != nullptr || !links_consistent(e.root)) fail("broken links", script);
    if (const std::string fault = qv::test::position_fault(e); !fault.empty()) fail(fault, script);
    if (painter.paint() == 0) fail("nothing painted", script);
    qv::platform::bitmap full;
    if (!qv::test::full_repaint(e, full)) fail("the full repaint painted nothing", script);
    if (const std::string d = qv::test::picture_difference(*painter.work_bitmap, full); !d.empty())
        fail("the incremental picture is not a full repaint's: " + d, script);
    std::vector<std::string> incremental_layout;
    geometry(e.root, "/", incremental_layout);
    e.invalidate_node_forced(e.root);
    std::vector<std::string> full_layout;
    geometry(e.root, "/", full_layout);
    if (const std::string d = layout_difference(incremental_layout, full_layout); !d.empty())
        fail("the incremental layout is not a full layout's: " + d, script);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qv_startup();
    ceqn_set_font_check(qv::test::every_font_installed);
    // Laid out with the faces it is painted with: the painter keeps and copies pixels by the nodes'
    // extents, which made-up metrics would not fit to the real glyphs' ink.
    the_vm.set_display_dc(nullptr);
    add_examples();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 384) return 0;
    byte_reader in(data, size);
    ceqn_editor editor;
    std::string error;
    const std::string& seed = seeds()[in.next() % seeds().size()];
    // A seed of a template family that is not registered does not read: nothing to drive.
    if (!qv::test::load_editor_text(editor, seed, error)) return 0;
    const std::string original = qv::test::content_text(editor);
    editor.bounds.set(0, 0, 200, 100);
    ceqn_draw painter;
    painter.eqn = &editor;
    painter.state = &editor;
    if (!painter.resize_buffers(nullptr)) return 0;
    painter.paint();
    // The script so far, to replay a finding with the key-script driver.
    std::string script;
    bool history_complete = true;
    // The text after the latest edit, where redoing everything ends: taken when an undo leaves it.
    std::string latest = original;
    while (in.more()) {
        const std::string step = next_step(editor, in);
        script += step + "\n";
        if (step == "undo" && editor.action_mgr.redo_count == 0) latest = qv::test::content_text(editor);
        qv::test::run_key_step(editor, step, error);
        if (!error.empty()) fail("the step does not run: " + error, script);
        if (editor.action_mgr.undo_count >= editor.action_mgr.depth) history_complete = false;
        check(editor, painter, script);
    }
    if (!history_complete) return 0;
    if (editor.action_mgr.redo_count == 0) latest = qv::test::content_text(editor);
    while (editor.action_mgr.undo()) {
        script += "undo\n";
        check(editor, painter, script);
    }
    if (qv::test::content_text(editor) != original)
        fail("undoing everything gives " + qv::test::content_text(editor) + ", not " + original, script);
    while (editor.action_mgr.redo()) {
        script += "redo\n";
        check(editor, painter, script);
    }
    if (qv::test::content_text(editor) != latest)
        fail("redoing everything gives " + qv::test::content_text(editor) + ", not " + latest, script);
    return 0;
}
