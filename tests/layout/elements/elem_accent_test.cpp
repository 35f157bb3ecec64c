// Accents: their glyph indexes, the thickness of line accents, and the bars they paint.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/paint/ceqn_draw.h"

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::rgb_black;
using qv::platform::rgb_white;

namespace {

// Each accent number maps to a glyph index that new_node stores as the node's code, while the
// accent number itself goes into the cinfo_accent record; some numbers, the negative one among
// them, get index 0.
TEST(Accent, NewNodesCarryTheGlyphIndexOfTheirCode) {
    struct row {
        int code;
        int index;
    };
    for (const row& r : {row{0, 320}, row{5, 388}, row{19, 176}, row{22, 0}, row{23, 0}, row{24, 0}, row{26, 283},
                         row{29, 267}, row{30, 0}, row{-1, 0}}) {
        ceq* a = celem_accent::new_node(caccent_above, r.code);
        EXPECT_EQ(a->kind, ceq_kind_accent);
        EXPECT_EQ(a->subkind, caccent_above);
        EXPECT_EQ(a->code, r.index) << r.code;
        ASSERT_NE(dynamic_cast<cinfo_accent*>(a->info), nullptr);
        EXPECT_EQ(dynamic_cast<cinfo_accent*>(a->info)->accent, r.code);
        ceq_free_tree(a);
    }
}

// One character 'x' with a 20 by 24 box in a row, with a through accent attached; spacing 7 set to
// 2 pt is the thickness that line accents read.
struct accented {
    ceqn eqn;
    ceq* character = nullptr;
    ceq* accent = nullptr;
    accented(std::uint32_t scale, int accent_code) {
        eqn.scale = scale;
        eqn.sizes[0] = cunit(cunit::unit_point, 12.0f);
        eqn.spacings[7] = cunit(cunit::unit_point, 2.0f);
        ceq* row = ceq_new_box(0, 0);
        eqn.set_root(row);
        character = ceq_new(ceq_kind_char, 0, 'x');
        character->info = new cinfo_char();
        ceq_set_children(row, character);
        character->box.set(0, 0, 20, 24);
        accent = celem_accent::new_node(caccent_through, accent_code);
        ceq_attach_accent(character, caccent_through, accent);
    }
};

TEST(Accent, LineAccentsStartAsTheCharactersBoxWithTheBarThicknessAsTheirCode) {
    for (std::uint32_t scale : {100u, 300u}) {
        accented a(scale, caccent_double_bar);
        celem_accent::instance.layout(&a.eqn, a.accent);
        // 2 pt is 2 units at scale 100 and 6 at scale 300.
        EXPECT_EQ(a.accent->code, static_cast<int>(2 * scale / 100));
        EXPECT_TRUE(a.accent->box.equals(a.character->box));
    }
}

// Bars of the double bar along the top and bottom of the accent's box, of the double vertical bar
// along its left and right, at the character's position.
TEST(Accent, DoubleBarsArePaintedAlongTheEdgesOfTheAccentsBox) {
    struct row {
        int code;
        int inside_x, inside_y;  // a pixel on a bar
        int clear_x, clear_y;    // a pixel between the bars
    };
    // The accent box 0..20 by 0..12 is drawn relative to the character at (30, 20), which covers x
    // 30..50 and y 20..32: (40, 20) lies on the top edge, (30, 26) on the left edge, (40, 26) in
    // the middle, and (10, 10) outside.
    for (const row& r : {row{caccent_double_bar, 40, 20, 40, 26}, row{caccent_double_vertical_bar, 30, 26, 40, 26},
                         row{caccent_midbar, 40, 26, 10, 10}}) {
        accented a(100, r.code);
        a.accent->box.set(0, 0, 20, 12);
        // A thickness of 3 set directly, so painting does not depend on the layout.
        a.accent->code = 3;
        a.character->box.set(30, 20, 50, 44);  // made absolute by the painter's walk
        bitmap bm(80, 60);
        bm.fill(rgb_white);
        memory_dc dc;
        dc.select_bitmap(&bm);
        ceqn_draw painter;
        painter.eqn = &a.eqn;
        celem_accent::instance.draw(&dc, &painter, a.character);
        EXPECT_EQ(bm.pixel(r.inside_x, r.inside_y), rgb_black) << r.code;
        EXPECT_EQ(bm.pixel(r.clear_x, r.clear_y), rgb_white) << r.code;
        // Nothing outside the accent's box.
        EXPECT_EQ(bm.pixel(29, 19), rgb_white);
        // The box's right and bottom edges are exclusive, so (50, 32) stays clear.
        EXPECT_EQ(bm.pixel(50, 32), rgb_white);
    }
}

TEST(Accent, AGlyphAccentIsMeasuredAndPaintedAtItsBox) {
    accented a(100, 8);  // \dot
    celem_accent::instance.layout(&a.eqn, a.accent);
    EXPECT_GT(a.accent->box.width(), 0);
    EXPECT_GT(a.accent->box.height(), 0);
    // Offset by (5, 2) from the character at (30, 20), the glyph is drawn from (35, 22); the
    // bounds below leave one pixel of slack on every side for anti-aliased edges.
    a.accent->box.offset(5, 2);
    a.character->box.set(30, 20, 50, 44);
    bitmap bm(80, 60);
    bm.fill(rgb_white);
    memory_dc dc;
    dc.select_bitmap(&bm);
    ceqn_draw painter;
    painter.eqn = &a.eqn;
    celem_accent::instance.draw(&dc, &painter, a.accent);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (bm.pixel(x, y) != rgb_white) {
                ++inked;
                EXPECT_GE(x, 34);
                EXPECT_LE(x, 36 + a.accent->box.width());
                EXPECT_GE(y, 21);
                EXPECT_LE(y, 23 + a.accent->box.height());
            }
    EXPECT_GT(inked, 0);
}

}  // namespace
