// The division signs: the bar thickness, the boxes of the division and right division signs about
// their dividend, and pictures of all four classes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "platform/system/system.h"
#include "stretchy_pictures.h"
#include "support/tree_builders.h"

namespace {

// A rectangle's edges (left, top, right, bottom), comparable and printable.
std::array<int, 4> edges(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr std::uint32_t k_scale = 3200;  // 32 units per point; the template's level is 12 pt

// A division template (size level 0) holding a dividend box and a sign of `code`.
struct division_setup {
    std::unique_ptr<ceqn> eqn = std::make_unique<ceqn>();
    ceq* templ = ceq_new(ceq_kind_template, ctempl_code_division, 0);
    ceq* dividend = nullptr;
    ceq* sign = nullptr;

    explicit division_setup(int code, std::uint32_t scale = k_scale, ceq* body = nullptr) {
        eqn->scale = scale;
        dividend = body != nullptr ? body : ceq_new_box(0, 0);
        qv::test::append_child(templ, dividend);
        sign = cvariable_new_node(code);
        qv::test::append_child(templ, sign);
        eqn->set_root(templ);
    }
};

class DivisionSign : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ceqn_program();
        ceqn_program().styleset_user_folder = "/nonexistent-quorvelix-test-folder";
    }
    void TearDown() override { ceqn_program() = saved_; }

private:
    ceqn_program_values saved_;
};

TEST_F(DivisionSign, BarThicknessFollowsTheSettingBoldAndIsAtLeastOne) {
    struct row {
        float points;    // "Bar thickness"
        float bold_pct;  // "Bold line thickness adjustment"
        bool bold;
        int thickness;
    };
    const row rows[] = {
        {0.35f, 20, false, 11},                         // 11.2 truncated
        {0.3125f, 50, true, 15},                        // 10 raised by half
        {0.3125f, 20, true, 12},                        // 10 x 1.2
        {0.35f, 0, true, 11},    {0.0f, 20, false, 1},  // a zero setting
        {0.01f, 20, true, 1},                           // 0.32 truncated to 0
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.points << " pt bold " << r.bold);
        division_setup s(cvariable_code_division);
        s.eqn->spacings[spacing_bar_thickness].value = r.points;
        s.eqn->spacings[spacing_bold_line_adjustment].value = r.bold_pct;
        if (r.bold) s.sign->cell.face = myfont_bold;
        EXPECT_EQ(cvariable_division_sign::bar_thickness(s.eqn.get(), s.sign), r.thickness);
    }
}

// Overhang 15 % of 12 pt = 57.6 units, 1 pt = 32, bar 11, curve width 40; dividend 500 x 300.
TEST_F(DivisionSign, DivisionBoxReachesRoundTheDividend) {
    struct row {
        const char* what;
        int dividend_left;
        int top;
        int first_line;  // height of the first line of a multi-line dividend; 0: a plain box
        std::array<int, 4> want;
    };
    const row rows[] = {
        {"at the origin", 0, 0, 0, {-129, 0, 557, 375}},
        {"room for a quotient", 0, 100, 0, {-129, 100, 557, 475}},
        {"dividend moved right", 200, 0, 0, {71, 0, 757, 375}},
        {"several lines: the first one only", 0, 0, 120, {-129, 0, 557, 195}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ceq* body = r.first_line > 0 ? ceq_new(ceq_kind_multibox, 0, 0) : nullptr;
        division_setup s(cvariable_code_division, k_scale, body);
        if (body != nullptr) {
            ceq* line = ceq_new_box(0, 0);
            line->box.set(0, 0, 500, r.first_line);
            qv::test::append_child(body, line);
        }
        s.dividend->box.set(r.dividend_left, 0, r.dividend_left + 500, 300);
        cvariable_division::instance.stretch(s.eqn.get(), s.sign, s.dividend, r.top, 40);
        EXPECT_EQ(edges(s.sign->box), r.want);
        EXPECT_EQ(edges(s.sign->extent), (std::array<int, 4>{0, 0, r.want[2] - r.want[0], r.want[3] - r.want[1]}));
        EXPECT_EQ(s.sign->code, 11);
    }
}

// The right division rounds its overhang (58) and ends a point and the bar below the dividend's
// height, or below the given bottom of the last line.
TEST_F(DivisionSign, RightDivisionBoxEndsBelowTheDividend) {
    division_setup s(cvariable_code_rdivision);
    s.dividend->box.set(0, 0, 500, 300);
    cvariable_rdivision::instance.stretch(s.eqn.get(), s.sign, s.dividend, 0, 300, 40);
    EXPECT_EQ(edges(s.sign->box), (std::array<int, 4>{-130, 0, 558, 343}));
    EXPECT_EQ(s.sign->code, 11);

    division_setup lines(cvariable_code_rdivision, k_scale, ceq_new(ceq_kind_multibox, 0, 0));
    lines.dividend->box.set(0, 0, 500, 900);
    cvariable_rdivision::instance.stretch(lines.eqn.get(), lines.sign, lines.dividend, 150, 700, 40);
    EXPECT_EQ(edges(lines.sign->box), (std::array<int, 4>{-130, 150, 558, 743}));
    EXPECT_EQ(lines.sign->extent.bottom, 593);
}

TEST_F(DivisionSign, NothingChangesWithoutEquationDividendOrParent) {
    for (int code : {cvariable_code_division, cvariable_code_rdivision}) {
        division_setup s(code);
        s.dividend->box.set(0, 0, 500, 300);
        s.sign->box.set(1, 2, 3, 4);
        const myrect before = s.sign->box;
        ceq* orphan = cvariable_new_node(code);
        orphan->box = before;
        if (code == cvariable_code_division) {
            cvariable_division::instance.stretch(nullptr, s.sign, s.dividend, 0, 40);
            cvariable_division::instance.stretch(s.eqn.get(), s.sign, nullptr, 0, 40);
            cvariable_division::instance.stretch(s.eqn.get(), orphan, s.dividend, 0, 40);
        } else {
            cvariable_rdivision::instance.stretch(nullptr, s.sign, s.dividend, 0, 300, 40);
            cvariable_rdivision::instance.stretch(s.eqn.get(), s.sign, nullptr, 0, 300, 40);
            cvariable_rdivision::instance.stretch(s.eqn.get(), orphan, s.dividend, 0, 300, 40);
        }
        EXPECT_EQ(edges(s.sign->box), edges(before)) << code;
        EXPECT_EQ(edges(orphan->box), edges(before)) << code;
        ceq_free_tree(orphan);
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

constexpr int k_margin = 6;

// The width of the curve glyph as the templates measure it: the ink of ")" in font slot 12.
int curve_width(ceqn& eqn) {
    mychar c;
    c.name = eqn.font_names[12];
    c.size = 12.0f;
    c.code = 103;
    c.measure(static_cast<float>(eqn.scale));
    return c.glyph_box().width();
}

// Each class around a dividend two font sizes wide and one and a half high, side by side: the
// division and right division as their stretch sizes them; the angle divisions in the box their
// template would give them, with the thickness it would write. `bold`: bold signs with bars of
// 1.5 pt.
std::unique_ptr<pictures::canvas> paint_divisions(std::vector<std::unique_ptr<division_setup>>& setups,
                                                  std::uint32_t scale, bool bold) {
    ceqn probe;
    probe.scale = scale;
    const int em = qv::platform::trunc_to_int(probe.to_layout(12.0f));
    const int gap = qv::platform::trunc_to_int(probe.to_layout(6.0f));
    int x = k_margin, bottom = 0;
    for (int code : {cvariable_code_division, cvariable_code_rdivision, cvariable_code_angle_division,
                     cvariable_code_angle_division_variable}) {
        auto s = std::make_unique<division_setup>(code, scale);
        if (bold) {
            // Heavy bars show where the curve meets them.
            s->sign->cell.face = myfont_bold;
            s->eqn->spacings[spacing_bar_thickness].value = 1.5f;
        }
        s->dividend->box.set(0, 0, 2 * em, 3 * em / 2);
        const int w = curve_width(*s->eqn);
        if (code == cvariable_code_division) {
            cvariable_division::instance.stretch(s->eqn.get(), s->sign, s->dividend, 0, w);
        } else if (code == cvariable_code_rdivision) {
            cvariable_rdivision::instance.stretch(s->eqn.get(), s->sign, s->dividend, 0, 3 * em / 2, w);
        } else {
            s->sign->box.set(0, 0, 2 * em + em / 2, 3 * em / 2 + em / 4);
            s->sign->code = cvariable_division_sign::bar_thickness(s->eqn.get(), s->sign);
        }
        s->sign->box.offset(x - s->sign->box.left, k_margin);
        x = s->sign->box.right + gap;
        bottom = std::max(bottom, s->sign->box.bottom);
        setups.push_back(std::move(s));
    }
    auto picture = std::make_unique<pictures::canvas>(x - gap + k_margin, bottom + k_margin, nullptr);
    for (auto& s : setups) {
        picture->painter.eqn = s->eqn.get();
        picture->painter.draw_element(&picture->dc, s->sign);
    }
    return picture;
}

TEST_F(DivisionSign, PicturesOfEveryClassMatchTheirReferences) {
    for (bool bold : {false, true}) {
        for (std::uint32_t scale : {100u, 400u}) {
            std::vector<std::unique_ptr<division_setup>> setups;
            const auto picture = paint_divisions(setups, scale, bold);
            pictures::expect_matches_reference(
                picture->bm, std::string("division_signs_") + (bold ? "bold_" : "") + std::to_string(scale));
        }
    }
}

// The bar of the division lies along the top of its box, that of the right division along the
// bottom, each as thick as the node says; both curves join their bar.
TEST_F(DivisionSign, BarsLieAlongTheirEdgeAndTheCurveJoinsThem) {
    std::vector<std::unique_ptr<division_setup>> setups;
    const auto picture = paint_divisions(setups, 400, false);
    const qv::platform::bitmap& bm = picture->bm;
    for (int i = 0; i < 2; ++i) {
        const ceq* n = setups[i]->sign;
        const myrect& r = n->box;
        const int t = n->code;
        const bool top = i == 0;
        const int x = r.right - 2;
        SCOPED_TRACE(n->subkind);
        // The band of t rows is inked, the rows beside it are white.
        const int first = top ? r.top : r.bottom - t;
        for (int y = first; y < first + t; ++y) EXPECT_NE(bm.pixel(x, y), qv::platform::rgb_white) << y;
        EXPECT_EQ(bm.pixel(x, top ? first + t : first - 1), qv::platform::rgb_white);
        // The curve's column at the left edge has ink next to the bar.
        bool joined = false;
        for (int dx = 0; dx < 4 * t && !joined; ++dx) {
            const int y = top ? first + t : first - 1;
            joined = bm.pixel(r.left + dx, y) != qv::platform::rgb_white;
        }
        EXPECT_TRUE(joined);
    }
}

}  // namespace
