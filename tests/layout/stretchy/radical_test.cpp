// Radical signs: the sign sized around its radicand from the radical settings (and the radicand
// moved beside it), the strokes and pens of the drawn sign, settings that leave no run or no em,
// and pictures of roots over short, tall and very tall radicands.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/stretchy/stretchy_pictures.h"
#include "platform/draw/memory_dc.h"
#include "support/ink_box.h"
#include "support/tree_builders.h"

using qv::platform::pixel_point;

namespace {

// At 32 units a point and the factory settings at 12 pt: an em is 384, the radical gap 38, the
// overhang 19, the radical height 346, the depth 58, the least gap 38, the thickness 11, the least
// field 192, the cap on the sign 768; the runs are 0.04, 0.16 and 0.53 em, growing by half.
struct root_setup {
    ceqn eqn;
    ceq* templ = nullptr;
    ceq* radicand = nullptr;
    ceq* sign = nullptr;

    explicit root_setup(int code = cvariable_code_sqrt, int level = 0) {
        eqn.scale = 3200;
        templ = ceq_new(ceq_kind_template, code == cvariable_code_sqrt ? ctempl_code_sqrt : ctempl_code_rsqrt, 0);
        templ->size_level = level;
        radicand = ceq_new_box(0, level);
        sign = cvariable_new_node(code);
        sign->size_level = level;
        qv::test::append_child(templ, radicand);
        qv::test::append_child(templ, sign);
        eqn.set_root(templ);
    }
    // The radicand's box from the origin, its ink from `top` to `bottom`, its baseline; with a
    // child unless empty.
    void set_radicand(int width, int height, int baseline, bool empty = false, int top = 0, int bottom = -1) {
        radicand->box.set(0, 0, width, height);
        radicand->extent.set(0, top, width, bottom < 0 ? height : bottom);
        radicand->baseline = baseline;
        if (!empty) qv::test::append_child(radicand, qv::test::typed('x'));
    }
    const cvariable_radical& cls() const {
        return dynamic_cast<const cvariable_radical&>(*cvariable_element::of(sign));
    }
    void stretch() { cls().stretch(&eqn, sign, radicand); }
};

struct stretch_row {
    const char* what;
    int code;
    int width, height, baseline;  // the radicand's
    int ink_top;                  // of the radicand's ink in its box
    bool empty;
    std::array<int, 4> sign;  // after the stretch: left, top, right, bottom
    int sign_baseline;
    std::array<int, 4> radicand;  // after the stretch
};

std::array<int, 4> corners(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(RadicalStretch, SignAndRadicandForShortTallAndEmptyRadicands) {
    const stretch_row rows[] = {
        // One em high: the sign is 0.53 em (203.52) wide; the bar stands the radical height and
        // the thickness over the baseline; the radicand moves past sign and gap and down to the
        // sign's baseline.
        {"one em", cvariable_code_sqrt, 300, 384, 288, 0, false, {0, 0, 560, 453}, 357, {241, 69, 541, 453}},
        // Three em: the two em more add a half of 0.53 em each.
        {"three em", cvariable_code_sqrt, 300, 1152, 1000, 0, false, {0, 0, 764, 1201}, 1049, {445, 49, 745, 1201}},
        // Ten em: the sign stops at the cap of 768.
        {"ten em", cvariable_code_sqrt, 300, 3840, 3000, 0, false, {0, 0, 1125, 3889}, 3049, {806, 49, 1106, 3889}},
        // Short: the radical height decides, not the radicand's ink; the sign narrows below one em
        // (203.52 - 284 x 0.265).
        {"short", cvariable_code_sqrt, 300, 100, 80, 0, false, {0, 0, 485, 415}, 357, {166, 277, 466, 377}},
        // A narrow radicand is centred in the least field: (192 - 100) / 2 more to the right.
        {"narrow", cvariable_code_sqrt, 100, 384, 288, 0, false, {0, 0, 452, 453}, 357, {287, 69, 387, 453}},
        // An empty one is widened to it.
        {"empty", cvariable_code_sqrt, 0, 384, 288, 0, true, {0, 0, 452, 453}, 357, {241, 69, 433, 453}},
        // The mirrored root: the radicand moves by the overhang only.
        {"rsqrt", cvariable_code_rsqrt, 300, 384, 288, 0, false, {0, 0, 560, 453}, 357, {19, 69, 319, 453}},
        // Ink that starts well below the radicand's top: the sign's baseline (1049) lies above the
        // radicand's (1100), so the sign moves down.
        {"low ink", cvariable_code_sqrt, 300, 1152, 1100, 100, false, {0, 51, 764, 1158}, 1049, {445, 0, 745, 1152}},
    };
    for (const stretch_row& r : rows) {
        SCOPED_TRACE(r.what);
        root_setup s(r.code);
        s.set_radicand(r.width, r.height, r.baseline, r.empty, r.ink_top);
        s.stretch();
        EXPECT_EQ(corners(s.sign->box), r.sign);
        EXPECT_EQ(s.sign->extent.width(), r.sign[2] - r.sign[0]);
        EXPECT_EQ(s.sign->extent.height(), r.sign[3] - r.sign[1]);
        EXPECT_EQ(s.sign->baseline, r.sign_baseline);
        EXPECT_EQ(s.sign->code, 11);
        EXPECT_EQ(corners(s.radicand->box), r.radicand);
        // On one baseline.
        EXPECT_EQ(s.sign->box.top + s.sign->baseline, s.radicand->box.top + s.radicand->baseline);
    }
}

TEST(RadicalStretch, TheCapNeverNarrowsAShortRadical) {
    // "Max width for tall radical" of 1.2 pt (38 units), far below 0.53 em: the cap is still
    // trunc(203.52).
    root_setup s;
    s.eqn.spacings[spacing_radical_max_tall_width] = cunit(cunit::unit_point, 1.2f);
    s.set_radicand(300, 384, 288);
    s.stretch();
    EXPECT_EQ(s.sign->box.width(), 560);  // 38 + 203 + 300 + 19
    EXPECT_EQ(s.radicand->box.left, 241);
}

TEST(RadicalStretch, ThicknessAtScriptSizes) {
    struct row {
        int level;
        float thickness_pt;
        float sub_box_percent;
        int t;
    };
    const row rows[] = {
        {0, 0.35f, 60, 11},                     // the full size ignores the sub-box factor
        {1, 0.35f, 60, 6},                      // 11 x 0.6 = 6.6
        {2, 0.35f, 60, 6},  {1, 0.35f, 0, 11},  // no factor set
        {10, 0.35f, 60, 4},                     // 6, then 0.75 x 6 = 4.5
        {10, 0.35f, 0, 8},                      // 0.75 x 11 = 8.25
        {1, 0.05f, 60, 1},                      // 2 x 0.6 = 1.2 > 1
        {10, 0.05f, 60, 1},                     // 1, then 0.75: never below 1
        {0, 0.0f, 0, 1},                        // at least 1
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " t " << r.thickness_pt << " f "
                                        << r.sub_box_percent);
        root_setup s;
        s.sign->size_level = r.level;  // the template stays at the full size: the lengths are its
        s.eqn.spacings[spacing_radical_line_thickness] = cunit(cunit::unit_point, r.thickness_pt);
        s.eqn.spacings[spacing_sub_box_line_thickness] = cunit(cunit::unit_percent, r.sub_box_percent);
        s.set_radicand(300, 384, 288);
        s.stretch();
        EXPECT_EQ(s.sign->code, r.t);
    }
}

TEST(RadicalStretch, LeavesTheSignAloneWithoutItsPartners) {
    root_setup s;
    s.set_radicand(300, 384, 288);
    ceq* orphan = cvariable_sqrt::new_node();
    orphan->box.set(1, 2, 3, 4);
    s.cls().stretch(&s.eqn, orphan, s.radicand);
    EXPECT_EQ(orphan->box.right, 3);
    EXPECT_EQ(s.radicand->box.left, 0);
    s.cls().stretch(&s.eqn, s.sign, nullptr);
    s.cls().stretch(nullptr, s.sign, s.radicand);
    EXPECT_EQ(s.sign->box.right, 0);
    ceq_free_tree(orphan);
}

// ---------------------------------------------------------------------------------------------
// Strokes

std::vector<radical_stroke> strokes_of(const root_setup& s) { return s.cls().strokes(s.eqn, s.sign); }

TEST(RadicalStrokes, PolylinesOfBothSignsAroundAOneEmRadicand) {
    // The sign of the one-em radicand, 560 by 453: pens 12 (tail end), 17 (tail), 11; the runs from
    // its own height of 453: 16.74, 66.96 and 221.8; the free end 135.9 up, the tail end's rise 22.65.
    const std::vector<radical_stroke> sqrt_strokes = {
        {12, {0, 317}, {21, 294}},
        {17, {21, 294}, {67, 453}},
        {11, {67, 453}, {221, 0}},
        {11, {221, 0}, {560, 0}},
    };
    const std::vector<radical_stroke> rsqrt_strokes = {
        {11, {0, 0}, {327, 0}},       {11, {327, 0}, {482, 453}},   {17, {482, 453}, {525, 294}},
        {12, {525, 294}, {531, 294}}, {12, {531, 294}, {548, 317}},
    };
    for (int code : {cvariable_code_sqrt, cvariable_code_rsqrt}) {
        root_setup s(code);
        s.set_radicand(300, 384, 288);
        s.stretch();
        s.sign->box.offset(0, -s.sign->box.top);
        EXPECT_EQ(strokes_of(s), code == cvariable_code_sqrt ? sqrt_strokes : rsqrt_strokes) << code;
        // The strokes follow the box.
        s.sign->box.offset(100, 50);
        auto moved = strokes_of(s);
        for (radical_stroke& st : moved) {
            st.from = {st.from.x - 100, st.from.y - 50};
            st.to = {st.to.x - 100, st.to.y - 50};
        }
        EXPECT_EQ(moved, code == cvariable_code_sqrt ? sqrt_strokes : rsqrt_strokes) << code;
    }
}

// The pens (tail end, tail, slope) of a sign of `code` thickness, `height` high, at `level`.
struct pens {
    int tail_end, tail, slope;
    bool operator==(const pens&) const = default;
};
pens pens_of(root_setup& s, int level, int thickness, int height) {
    s.sign->size_level = level;
    s.sign->code = thickness;
    s.sign->box.set(0, 0, 600, height);
    const auto st = strokes_of(s);
    return {st[0].pen, st[1].pen, st[2].pen};
}

TEST(RadicalStrokes, PensGrowWithHeightAndThinAtScriptSizes) {
    struct row {
        const char* what;
        int level;
        int thickness;
        int height;
        float tail_pt;
        pens want;
    };
    // The tail-end pen is 0.5 pt / 1.3 at the full size (12.3), the tail pen 0.7 pt / 1.3 (17.2)
    // times E = 1 + 0.1 x (H - 1.5 em) / em within 1 and 2.
    const row rows[] = {
        {"one em", 0, 11, 384, 0.7f, {12, 17, 11}},
        {"one and a half em: E is still 1", 0, 11, 576, 0.7f, {12, 17, 11}},
        {"six and a half em: E 1.5", 0, 11, 2496, 0.7f, {12, 26, 11}},
        {"eleven and a half em: E 2", 0, 11, 4416, 0.7f, {12, 34, 11}},
        {"twenty em: E stays 2", 0, 11, 7680, 0.7f, {12, 34, 11}},
        {"thick slope: the tail is never thinner", 0, 25, 384, 0.7f, {12, 25, 25}},
        {"no slope thickness draws 1", 0, 0, 384, 0.0f, {12, 1, 1}},
        // At the script size (an em of 192) the sub-box factor 0.6 applies: 7.4 and 10.3.
        {"script", 1, 6, 192, 0.7f, {7, 10, 6}},
        // At index 10 (an em of 96) three quarters again: 5.25 and 7.75.
        {"script-script", 10, 4, 96, 0.7f, {5, 7, 4}},
        {"script-script, thin tail", 10, 4, 96, 0.01f, {5, 4, 4}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        root_setup s;
        s.eqn.spacings[spacing_radical_tail_line_thickness] = cunit(cunit::unit_point, r.tail_pt);
        EXPECT_EQ(pens_of(s, r.level, r.thickness, r.height), r.want);
    }
}

// Settings files may hold 0 for every run, and a size level may be 0 pt; the runs were divided by
// their sum and the pens' growth by the em.
TEST(RadicalStrokes, SettingsWithoutRunsOrEmStillDrawASign) {
    {
        root_setup s;
        for (auto i : {spacing_radical_tail_end_width, spacing_radical_tail_width, spacing_radical_slope_width})
            s.eqn.spacings[i] = cunit(cunit::unit_percent, 0.0f);
        s.sign->code = 11;
        s.sign->box.set(0, 0, 600, 384);
        const auto st = strokes_of(s);
        ASSERT_EQ(st.size(), 4u);
        // The tail end keeps its least run of one unit (and d = 17 - 12); the tail and slope meet
        // the left edge.
        EXPECT_EQ(st[0].to.x, 1 + 5);
        EXPECT_EQ(st[1].to.x, 0);
        EXPECT_EQ(st[2].to.x, 0);
        EXPECT_EQ(st[3].to, (pixel_point{600, 0}));
    }
    {
        root_setup s;
        s.eqn.sizes[3] = cunit(cunit::unit_point, 0.0f);
        const pens p = pens_of(s, 3, 11, 1152);
        // No em: the tail pen does not grow (17, not 34), and nothing is thinned.
        EXPECT_EQ(p, (pens{12, 17, 11}));
        const auto st = strokes_of(s);
        for (const radical_stroke& k : st) {
            EXPECT_GE(k.to.x, -1);
            EXPECT_LE(k.to.x, 601);
        }
    }
}

TEST(RadicalDraw, StrokesInsideItsBoxAndRestoresPenAndBrush) {
    for (int code : {cvariable_code_sqrt, cvariable_code_rsqrt}) {
        root_setup s(code);
        s.eqn.scale = 400;
        s.set_radicand(60, 48, 36);
        s.stretch();
        s.sign->box.offset(10, 10 - s.sign->box.top);
        pictures::canvas c(s.sign->box.right + 20, s.sign->box.bottom + 20, 400);
        c.painter.eqn = &s.eqn;
        const auto pen = c.dc.current_pen();
        const auto brush = c.dc.current_brush();
        c.painter.draw_element(&c.dc, s.sign);
        EXPECT_EQ(c.dc.current_pen(), pen);
        EXPECT_EQ(c.dc.current_brush(), brush);
        const qv::platform::pixel_rect ink = qv::test::ink_box(c.bm);
        // Wide pens reach a half pen beyond the strokes' ends.
        EXPECT_GE(ink.left, 10 - 4);
        EXPECT_LE(ink.left, 12);
        EXPECT_GE(ink.top, 10 - 2);
        EXPECT_LE(ink.right, s.sign->box.right + 3);
        EXPECT_LE(ink.bottom, s.sign->box.bottom + 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures: roots over a radicand of one, three and ten em (its ink shown grey), side by side.

void paint_roots(pictures::canvas_ptr& out, int code, std::uint32_t scale) {
    const int heights_em10[] = {10, 30, 100};  // tenths of an em
    std::vector<std::unique_ptr<root_setup>> roots;
    int x = pictures::k_margin, bottom = 0;
    for (int h10 : heights_em10) {
        auto s = std::make_unique<root_setup>(code);
        s->eqn.scale = scale;
        const int em = static_cast<int>(scale * 12 / 100);
        const int h = em * h10 / 10;
        s->set_radicand(em * 2, h, h * 3 / 4);
        s->stretch();
        s->sign->box.offset(x, pictures::k_margin);
        s->radicand->box.offset(x, pictures::k_margin);
        x = s->sign->box.right + em;
        bottom = std::max(bottom, s->sign->box.bottom);
        roots.push_back(std::move(s));
    }
    out = std::make_unique<pictures::canvas>(x + pictures::k_margin, bottom + pictures::k_margin, scale);
    for (auto& s : roots) {
        myrect ink = s->radicand->extent;
        ink.offset(s->radicand->box.left, s->radicand->box.top);
        out->dc.fill_rect(to_pixel_rect(ink), qv::platform::brush{qv::platform::brush_style::solid,
                                                                  qv::platform::rgb_color{200, 200, 200}});
        out->painter.eqn = &s->eqn;
        out->painter.draw_element(&out->dc, s->sign);
    }
}

TEST(RadicalPictures, RootsOverShortTallAndVeryTallRadicandsMatchTheirReferences) {
    for (int code : {cvariable_code_sqrt, cvariable_code_rsqrt}) {
        for (std::uint32_t scale : {100u, 400u}) {
            pictures::canvas_ptr c;
            paint_roots(c, code, scale);
            pictures::expect_matches_reference(
                c->bm, std::string(code == cvariable_code_sqrt ? "roots_" : "rroots_") + std::to_string(scale));
        }
    }
}

}  // namespace
