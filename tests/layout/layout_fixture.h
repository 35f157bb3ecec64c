#pragma once
// Shared set-up of the layout tests: a display context over made-up fonts whose metrics follow the
// character code and the requested size (support/formula_fonts.h, so expected values can be worked
// out) and an equation at 32 units per point. The test program's start-up has registered the
// element objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/base/myinputstream.h"
#include "core/base/myvm.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "platform/fonts/display_dc.h"
#include "support/formula_fonts.h"
#include "support/tree_builders.h"

namespace layout_test {

using qv::test::formula_fonts;

constexpr std::uint32_t test_scale = 3200;

class fixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
        qv::test::install_formula_fonts();
        eqn = std::make_unique<ceqn>();
        eqn->scale = test_scale;
        root = ceq_new_box(0, 0);
        eqn->set_root(root);
    }
    void TearDown() override {
        eqn.reset();
        the_vm.set_display_dc(nullptr);
        ceqn_program() = saved_;
    }

    // Appends a character of a class to a box (root by default); typed text takes the style that
    // typing gives it.
    ceq* add_char(int char_class, int code, ceq* box = nullptr) {
        ceq* n = qv::test::styled_char(char_class, code);
        append(n, box);
        return n;
    }
    ceq* add_text(const char* text, ceq* box = nullptr) {
        ceq* first = nullptr;
        for (const char* p = text; *p; ++p) {
            ceq* n = add_char(ceq_char_typed, static_cast<unsigned char>(*p), box);
            if (first == nullptr) first = n;
        }
        return first;
    }
    // Reads a whole equation in QVF text in place of the tree (`root` becomes its root), with its
    // settings when `with_settings`.
    void read_equation(const std::string& text, bool with_settings) {
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* read = reader.read(&in, 0);
        ASSERT_NE(read, nullptr) << "failure " << reader.failure;
        if (with_settings) reader.apply_settings(*eqn, true);
        ceq_free_tree(eqn->root);
        eqn->set_root(read);
        root = read;
    }
    void append(ceq* n, ceq* box = nullptr) { qv::test::append_child(box != nullptr ? box : root, n); }
    ceq* child(int i, ceq* box = nullptr) { return qv::test::nth_child(box != nullptr ? box : root, i); }

    std::unique_ptr<ceqn> eqn;
    ceq* root = nullptr;

private:
    ceqn_program_values saved_;
};

}  // namespace layout_test
