#pragma once
// Shared set-up of the layout tests: a display context over made-up fonts whose metrics follow the
// character code and the requested size (so expected values can be worked out), an equation at 32
// units per point, and the box and character elements in the core's element tables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/model/ceqn_program_values.h"
#include "core/base/myvm.h"
#include "layout/elements/element_registry.h"
#include "platform/fonts/display_dc.h"

namespace layout_test {

// Glyph widths vary with the code; every face answers alike, so layouts depend only on codes,
// sizes and the rules under test.
class formula_fonts : public qv::platform::font_service {
public:
    static int pixels(const qv::platform::logical_font& f) { return f.height < 0 ? -f.height : (f.height ? f.height : 16); }

    qv::platform::text_metrics measure_text(const qv::platform::logical_font& f) override {
        const int px = pixels(f);
        qv::platform::text_metrics m;
        m.ascent = px * 8 / 10;
        m.descent = px * 2 / 10;
        m.height = m.ascent + m.descent;
        m.internal_leading = px / 10;
        m.ave_char_width = px / 2;
        m.max_char_width = px;
        return m;
    }
    std::optional<qv::platform::glyph_metrics> measure_glyph(const qv::platform::logical_font& f,
                                                           std::uint16_t code) override {
        const int px = pixels(f);
        qv::platform::glyph_metrics g;
        if (code == ' ') {
            g.black_box_x = 1;
            g.black_box_y = 1;
            g.cell_inc_x = px / 4;
            return g;
        }
        g.black_box_x = static_cast<unsigned>(px * (30 + (code % 7) * 8) / 100);
        g.black_box_y = static_cast<unsigned>(px * (50 + (code % 3) * 10) / 100);
        g.origin_x = (code % 2) ? px / 25 : -px / 40;
        g.origin_y = static_cast<int>(g.black_box_y) - ((code % 5) == 0 ? px / 10 : 0);
        g.cell_inc_x = static_cast<int>(g.black_box_x) + px / 12;
        return g;
    }
    bool is_font_available(std::string_view) override { return true; }
    std::vector<std::string> installed_families() override { return {}; }
};

inline void register_elements() {
    qv_layout_register_elements();
}

constexpr std::uint32_t test_scale = 3200;

class fixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
        the_vm.set_display_dc(std::make_unique<qv::platform::display_dc>(std::make_shared<formula_fonts>()));
        register_elements();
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
        ceq* n = ceq_new(ceq_kind_char, char_class, code);
        n->info = new cinfo_char;
        n->style = char_class == ceq_char_symbol ? ceqn_symbol_style(code) : ceqn_typed_char_style(code);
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
    void append(ceq* n, ceq* box = nullptr) {
        ceq* b = box != nullptr ? box : root;
        if (b->first_child == nullptr) {
            ceq_set_children(b, n);
        } else {
            ceq_append_siblings(b->first_child, n);
        }
    }
    ceq* child(int i, ceq* box = nullptr) {
        ceq* n = (box != nullptr ? box : root)->first_child;
        while (n != nullptr && i-- > 0) n = n->next;
        return n;
    }

    std::unique_ptr<ceqn> eqn;
    ceq* root = nullptr;

private:
    ceqn_program_values saved_;
};

}  // namespace layout_test
