// The one scoped scale every picture, print and export lays an equation out under: the equation
// comes back at its own scale and layout, and one never laid out is not laid out at scale 0.
#include "core/model/ceqn_scale.h"

#include <gtest/gtest.h>

#include "layout/layout_fixture.h"

namespace {

class ScopedScale : public layout_test::fixture {
protected:
    void SetUp() override {
        fixture::SetUp();
        add_text("x+y");
    }
    struct boxes {
        int left, top, right, bottom, baseline;
    };
    boxes root_boxes() const {
        return {root->box.left, root->box.top, root->box.right, root->box.bottom, root->baseline};
    }
    static void expect_same(const boxes& a, const boxes& b) {
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.bottom, b.bottom);
        EXPECT_EQ(a.baseline, b.baseline);
    }
};

TEST_F(ScopedScale, TheEquationComesBackAtItsScaleAndLayout) {
    ceqn_set_scale(*eqn, layout_test::test_scale);
    const boxes shown = root_boxes();
    {
        const ceqn_scoped_scale picture(*eqn, 100);
        EXPECT_EQ(eqn->scale, 100u);
        EXPECT_EQ(eqn->layout_scale, 100);
        EXPECT_LT(root->box.width(), shown.right - shown.left);
        {
            // A scope inside another gives back the outer scope's scale.
            const ceqn_scoped_scale inner(*eqn, 800);
            EXPECT_EQ(eqn->layout_scale, 800);
        }
        EXPECT_EQ(eqn->scale, 100u);
        EXPECT_EQ(eqn->layout_scale, 100);
    }
    EXPECT_EQ(eqn->scale, layout_test::test_scale);
    EXPECT_EQ(eqn->layout_scale, static_cast<int>(layout_test::test_scale));
    expect_same(root_boxes(), shown);
}

// A scope that only keeps the scale (the picture writers set theirs while drawing) gives it back
// the same way.
TEST_F(ScopedScale, AKeptScaleComesBackAfterTheScopeSetsAnother) {
    ceqn_set_scale(*eqn, 200);
    const boxes shown = root_boxes();
    {
        const ceqn_scoped_scale keep(*eqn);
        ceqn_set_scale(*eqn, 1600);
        EXPECT_NE(root->box.right, shown.right);
    }
    EXPECT_EQ(eqn->scale, 200u);
    expect_same(root_boxes(), shown);
}

// The command line's equation has no scale of its own: after a picture it is not laid out again at
// scale 0, and stays as the picture laid it out.
TEST_F(ScopedScale, AnEquationNeverLaidOutIsNotLaidOutAtScaleZero) {
    ceqn fresh;
    ceq* box = ceq_new_box(0, 0);
    fresh.set_root(box);
    qv::test::append_child(box, qv::test::styled_char(ceq_char_typed, 'a'));
    ASSERT_EQ(fresh.scale, 0u);
    boxes drawn{};
    {
        const ceqn_scoped_scale picture(fresh, 400);
        drawn = {box->box.left, box->box.top, box->box.right, box->box.bottom, box->baseline};
    }
    EXPECT_EQ(fresh.scale, 0u);
    EXPECT_EQ(fresh.layout_scale, 400);
    expect_same({box->box.left, box->box.top, box->box.right, box->box.bottom, box->baseline}, drawn);
}

}  // namespace
