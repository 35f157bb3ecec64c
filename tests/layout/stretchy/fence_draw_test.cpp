// Painting of the vertical fences: the outlines of angle brackets, slash and backslash as point
// lists; every fence symbol painted at three heights (one glyph, a larger size variant, pieces)
// against reference pictures; and the pieces of a tall delimiter joining without a gap.
#include "stretchy_pictures.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/delimiters/fence_draw.h"
#include "layout/stretchy/delimiters/fence_geometry.h"
#include "layout/stretchy/delimiters/fence_stretch.h"
#include "platform/draw/memory_dc.h"
#include "platform/system/system.h"
#include "support/ink_box.h"
#include "support/tree_builders.h"

using qv::platform::bitmap;
using qv::platform::pixel_point;
using qv::platform::rgb_color;
using qv::platform::rgb_white;

namespace {

TEST(FencePath, OutlinesOfAngleBracketsSlashAndBackslash) {
    myrect box;
    box.set(10, 20, 50, 120);  // middle 70
    const int w = 3;
    struct row {
        int code;
        bool vector;
        std::vector<pixel_point> points;
    };
    const row rows[] = {
        {cvariable_code_langle, true, {{47, 20}, {10, 70}, {47, 120}}},
        {cvariable_code_langle, false, {{47, 20}, {50, 20}, {13, 70}, {50, 120}, {47, 120}, {10, 70}}},
        {cvariable_code_rangle, true, {{13, 20}, {50, 70}, {13, 120}}},
        {cvariable_code_rangle, false, {{10, 20}, {13, 20}, {50, 70}, {13, 120}, {10, 120}, {47, 70}}},
        {cvariable_code_slash, true, {{50, 20}, {10, 120}}},
        {cvariable_code_slash, false, {{47, 20}, {50, 20}, {13, 120}, {10, 120}}},
        {cvariable_code_backslash, true, {{10, 20}, {50, 120}}},
        {cvariable_code_backslash, false, {{13, 20}, {10, 20}, {47, 120}, {50, 120}}},
        {cvariable_code_lparen, false, {}},
    };
    for (const row& r : rows) EXPECT_EQ(fence_path_points(r.code, box, w, r.vector), r.points) << r.code << r.vector;
    // The middle is an integer halving.
    box.set(0, 0, 10, 7);
    EXPECT_EQ(fence_path_points(cvariable_code_langle, box, 1, true)[1], (pixel_point{0, 3}));
}

struct canvas {
    bitmap bm;
    qv::platform::memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;
    canvas(int width, int height, std::uint32_t scale) : bm(width, height) {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        painter.eqn = &eqn;
    }
};

TEST(FencePath, PathSymbolsStayInTheirBoxAndKeepTheContextsPenAndBrush) {
    for (int code : {cvariable_code_langle, cvariable_code_rangle, cvariable_code_slash, cvariable_code_backslash}) {
        for (int stroke : {0, 1, 4}) {
            SCOPED_TRACE(std::to_string(code) + " w " + std::to_string(stroke));
            canvas c(60, 80, 100);
            ceq* n = ceq_new(ceq_kind_stretchy, code, stroke);
            n->box.set(10, 10, 40, 70);
            const auto pen = c.dc.current_pen();
            const auto brush = c.dc.current_brush();
            fence_draw_path(&c.dc, &c.painter, n);
            EXPECT_EQ(c.dc.current_pen(), pen);
            EXPECT_EQ(c.dc.current_brush(), brush);
            const qv::platform::pixel_rect ink = qv::test::ink_box(c.bm);
            EXPECT_EQ(ink.left, 10);
            EXPECT_EQ(ink.top, 10);
            EXPECT_EQ(ink.right, 40);
            EXPECT_EQ(ink.bottom, 70);
            // An arm is about w wide across its middle row (at least one pixel for w 0 and 1).
            int inked = 0;
            for (int x = 0; x < 60; ++x) inked += c.bm.pixel(x, 40) != rgb_white;
            EXPECT_GE(inked, 1);
            EXPECT_LE(inked, std::max(stroke, 1) * 2 + 3);
            ceq_free_tree(n);
        }
    }
}

TEST(FencePath, VectorOutputStrokesOneLine) {
    canvas c(60, 80, 100);
    ceq* n = ceq_new(ceq_kind_stretchy, cvariable_code_slash, 1);
    n->box.set(10, 10, 40, 70);
    set_vector_output(true);
    fence_draw_path(&c.dc, &c.painter, n);
    set_vector_output(false);
    // One pixel wide line from the top right to the bottom left.
    EXPECT_NE(c.bm.pixel(40, 10), rgb_white);
    EXPECT_NE(c.bm.pixel(25, 40), rgb_white);
    int inked = 0;
    for (int x = 0; x < 60; ++x) inked += c.bm.pixel(x, 40) != rgb_white;
    EXPECT_LE(inked, 2);
    ceq_free_tree(n);
}

// ---------------------------------------------------------------------------------------------
// Pictures

// Every fence symbol, left to right.
constexpr int k_codes[] = {
    cvariable_code_lparen,
    cvariable_code_rparen,
    cvariable_code_lbracket,
    cvariable_code_rbracket,
    cvariable_code_lbrace,
    cvariable_code_rbrace,
    cvariable_code_lfloor,
    cvariable_code_rfloor,
    cvariable_code_lceil,
    cvariable_code_rceil,
    cvariable_code_lbbracket,
    cvariable_code_rbbracket,
    cvariable_code_lopenbracket,
    cvariable_code_ropenbracket,
    cvariable_code_langle,
    cvariable_code_rangle,
    cvariable_code_vertical_line,
    cvariable_code_vertical_double_line,
    cvariable_code_vertical_triple_line,
};
constexpr int k_margin = 4;

enum class form { one_glyph, variant, pieces };

// The height of what the fences enclose, as a share of the 12 pt size: below the size (the smallest
// glyph), twice it (a larger size variant), five times it (past the "Vertical Fences" threshold of
// 330 %: pieces).
float fenced_share(form f) { return f == form::one_glyph ? 0.8f : f == form::variant ? 2.0f : 5.0f; }

struct fence_row {
    std::unique_ptr<canvas> picture;
    std::vector<ceq*> symbols;
    ceq* fence = nullptr;
    ~fence_row() { ceq_free_tree(fence); }
};

// The fences sized around a box of the form's height (adjusted mode), set side by side with a gap
// of 3 pt, stroke thickness as the fence template writes it, and painted.
void paint_row(fence_row& row, form f, std::uint32_t scale) {
    row.fence = ceq_new(ceq_kind_template, ctempl_code_left_right, 0);
    auto* align = new cinfo_align;
    align->mode = fence_mode_adjusted;
    row.fence->info = align;
    ceq* fenced = ceq_new_box(0, 0);
    qv::test::append_child(row.fence, fenced);
    ceqn probe;
    probe.scale = scale;
    const int h = qv::platform::trunc_to_int(probe.to_layout(12.0f * fenced_share(f)));
    fenced->box.set(0, 0, 10, h);
    fenced->extent.set(0, 0, 10, h);
    fenced->baseline = h * 3 / 4;
    const int gap = qv::platform::trunc_to_int(probe.to_layout(3.0f));
    const int stroke = std::max(
        qv::platform::round_to_int(probe.cunit_to_layout(probe.spacings[spacing_fence_line_thickness], 12.0f)), 1);
    int x = k_margin, bottom = 0;
    for (int code : k_codes) {
        // Made, sized and painted through the classes the element table holds for the codes.
        ceq* n = cvariable_new_node(code);
        qv::test::append_child(row.fence, n);
        cvariable_element::of(n)->stretch(&probe, n, fenced);
        n->code = fence_member_of(code) != nullptr ? 0 : stroke;
        n->box.offset(x, k_margin);
        x = n->box.right + gap;
        bottom = std::max(bottom, n->box.bottom);
        row.symbols.push_back(n);
    }
    row.picture = std::make_unique<canvas>(x - gap + k_margin, bottom + k_margin, scale);
    for (ceq* n : row.symbols) row.picture->painter.draw_element(&row.picture->dc, n);
}

const char* form_name(form f) { return f == form::one_glyph ? "glyph" : f == form::variant ? "variant" : "pieces"; }

TEST(FencePictures, EveryFenceAtThreeHeightsMatchesItsReference) {
    for (std::uint32_t scale : {100u, 400u}) {
        for (form f : {form::one_glyph, form::variant, form::pieces}) {
            const std::string name = std::string("fences_") + form_name(f) + "_" + std::to_string(scale);
            SCOPED_TRACE(name);
            fence_row row;
            paint_row(row, f, scale);
            // The row chose the form it stands for.
            for (const ceq* n : row.symbols) {
                const auto* choice = dynamic_cast<const cinfo_stretch*>(n->info);
                if (choice == nullptr) continue;
                EXPECT_EQ(choice->variant_used, f == form::pieces ? 0 : 1) << n->subkind;
                if (f == form::one_glyph) {
                    EXPECT_EQ(choice->variant, 0) << n->subkind;
                } else if (f == form::variant) {
                    EXPECT_GT(choice->variant, 0) << n->subkind;
                }
            }
            pictures::expect_matches_reference(row.picture->bm, name);
        }
    }
}

// A delimiter built from pieces has ink on every row of its box, and the ink of each row touches
// the ink of the row above (no gap, no piece set beside another).
TEST(FencePictures, PiecesJoinWithoutGaps) {
    for (std::uint32_t scale : {100u, 400u}) {
        fence_row row;
        paint_row(row, form::pieces, scale);
        const bitmap& bm = row.picture->bm;
        for (const ceq* n : row.symbols) {
            const auto* choice = dynamic_cast<const cinfo_stretch*>(n->info);
            if (choice == nullptr) continue;
            SCOPED_TRACE(std::to_string(n->subkind) + " at " + std::to_string(scale));
            const myrect& r = n->box;
            // The ink may reach a pixel beyond the box where a glyph's edge is smoothed.
            const int x0 = std::max(r.left - 2, 0), x1 = std::min(r.right + 2, bm.width());
            int prev_left = -1, prev_right = -1;
            for (int y = r.top; y < r.bottom; ++y) {
                int left = -1, right = -1;
                for (int x = x0; x < x1; ++x) {
                    if (bm.pixel(x, y) == rgb_white) continue;
                    if (left < 0) left = x;
                    right = x;
                }
                ASSERT_GE(left, 0) << "no ink on row " << y - r.top << " of " << r.height();
                if (prev_left >= 0) {
                    EXPECT_TRUE(left <= prev_right + 1 && prev_left <= right + 1) << "row " << y - r.top;
                }
                prev_left = left;
                prev_right = right;
            }
        }
    }
}

}  // namespace
