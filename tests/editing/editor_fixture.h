#pragma once
// Shared set-up of the editing tests: an editor over the made-up fonts of support/formula_fonts.h
// (so that layouts, and with them Up and Down, do not depend on the machine), a fixed writer
// environment, and helpers that load content and read back the QVF text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "editing/editor/ceqn_editor.h"
#include "platform/fonts/display_dc.h"
#include "support/environment.h"
#include "support/formula_fonts.h"
#include "support/key_script.h"
#include "support/tree_builders.h"

namespace editing_test {

class fixture : public ::testing::Test {
public:
    void SetUp() override {
        saved_program_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
        saved_env_ = ceqn_writer_env();
        ceqn_writer_env().current_date = qv::test::fixed_date;
        ceqn_writer_env().compact_format = 1;
        ceqn_writer_env().styleset_name.clear();
        saved_check_ = ceqn_set_font_check(qv::test::every_font_installed);
        qv::test::install_formula_fonts();
        editor = std::make_unique<ceqn_editor>();
    }
    void TearDown() override {
        editor.reset();
        the_vm.set_display_dc(nullptr);
        ceqn_set_font_check(saved_check_);
        ceqn_writer_env() = saved_env_;
        ceqn_program() = saved_program_;
    }

    // Loads "\CONTENT{content}" with default settings; the caret at the start of the first box.
    void load(const std::string& content) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(*editor, "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}", error))
            << error;
    }
    // The whole QVF text of the equation.
    std::string qvf() {
        mystring out;
        ceqn_export_mgr::write_equation(editor.get(), &out);
        return std::string(out.data() == nullptr ? "" : out.data(), out.length());
    }
    std::string content() { return qv::test::content_text(*editor); }
    // The tree in short: a box as [...], a multi-line box as M(...), a character as its letter,
    // any other node as <kind>; what QVF text cannot show yet of multi-line boxes.
    static std::string tree_of(const ceq* n) {
        if (n == nullptr) return "null";
        std::string out;
        switch (n->kind) {
            case ceq_kind_box:
                out = "[";
                break;
            case ceq_kind_multibox:
                out = "M(";
                break;
            case ceq_kind_char:
                return std::string(1, static_cast<char>(n->code));
            default:
                out = "<" + std::to_string(n->kind) + ">";
                break;
        }
        for (const ceq* c = n->first_child; c != nullptr; c = c->next) {
            if (c->parent != n) out += "!";  // a child that does not point back
            out += tree_of(c);
        }
        if (n->kind == ceq_kind_box) out += "]";
        if (n->kind == ceq_kind_multibox) out += ")";
        return out;
    }
    std::string tree() { return tree_of(editor->root); }
    // Every node's box and baseline as the layout left them, then as a layout from scratch puts
    // them (which it then keeps): the two are equal when the incremental layout is right.
    static void geometry(const ceq* n, std::string& out) {
        out += std::to_string(n->box.left) + "," + std::to_string(n->box.top) + "," + std::to_string(n->box.right) +
               "," + std::to_string(n->box.bottom) + "," + std::to_string(n->baseline) + ";";
        for (const ceq* c = n->first_child; c != nullptr; c = c->next) geometry(c, out);
    }
    std::pair<std::string, std::string> layout_and_layout_afresh() {
        std::string incremental;
        geometry(editor->root, incremental);
        editor->invalidate_node_forced(editor->root);
        std::string full;
        geometry(editor->root, full);
        return {incremental, full};
    }
    std::string caret() { return qv::test::describe_position(*editor, editor->caret_box, editor->caret_after); }
    ceq* child(const ceq* box, int i) { return qv::test::nth_child(box, i); }

    // A box of typed characters.
    static ceq* line_of(const char* text) {
        ceq* box = ceq_new_box(0, 0);
        for (const char* p = text; *p; ++p)
            qv::test::append_child(box, qv::test::typed(static_cast<unsigned char>(*p)));
        return box;
    }
    // Makes the root a multi-line box of the given lines.
    void lines(const std::vector<const char*>& texts) {
        ceq_free_tree(editor->root);
        ceq* first = nullptr;
        for (const char* t : texts) {
            ceq* line = line_of(t);
            if (first == nullptr) {
                first = line;
            } else {
                ceq_append_siblings(first, line);
            }
        }
        ceq* box = ceq_new_multibox(0, 0);
        ceq_set_children(box, first);
        editor->set_root(box);
        editor->invalidate_node_forced(box);
        editor->set_caret(first, nullptr);
        // The selection and the anchor named nodes of the tree just freed.
        editor->end_selection();
        editor->reset_anchor();
    }

    std::unique_ptr<ceqn_editor> editor;

private:
    ceqn_program_values saved_program_;
    ceqn_writer_environment saved_env_;
    ceqn_font_check saved_check_ = nullptr;
};

}  // namespace editing_test
