#pragma once
// A fence template around a box of known size, in an equation at 32 units per point measured with
// the product fonts: the delimiters and bars beside it are sized as the template's layout sizes them.

#include <gtest/gtest.h>

#include <memory>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "support/tree_builders.h"

namespace fence_test {

constexpr std::uint32_t k_scale = 3200;

class fence_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
        eqn = std::make_unique<ceqn>();
        eqn->scale = k_scale;
        fence = ceq_new(ceq_kind_template, ctempl_code_left_right, 0);
        align = new cinfo_align;
        fence->info = align;
        fenced = ceq_new_box(0, 0);
        qv::test::append_child(fence, fenced);
        eqn->set_root(fence);
    }
    void TearDown() override {
        eqn.reset();
        ceqn_program() = saved_;
    }

    // The fenced box: its box from the origin, its ink `top` to `bottom`, its baseline.
    void set_fenced(int width, int height, int top, int bottom, int baseline) {
        fenced->box.set(0, 0, width, height);
        fenced->extent.set(0, top, width, bottom);
        fenced->baseline = baseline;
    }
    void set_mode(int mode, int level = 0) {
        align->mode = mode;
        align->value = level;
    }
    // A delimiter or bar of `code` beside the box, with the record a glyph delimiter carries.
    ceq* add_symbol(int code, bool glyph_record) {
        ceq* n = ceq_new(ceq_kind_stretchy, code, 0);
        if (glyph_record) n->info = new cinfo_stretch;
        qv::test::append_child(fence, n);
        return n;
    }
    static const cinfo_stretch& choice(const ceq* n) { return dynamic_cast<const cinfo_stretch&>(*n->info); }

    std::unique_ptr<ceqn> eqn;
    ceq* fence = nullptr;
    ceq* fenced = nullptr;
    cinfo_align* align = nullptr;

private:
    ceqn_program_values saved_;
};

}  // namespace fence_test
