// Spaces, struts, fills, tabs, phantoms, line-space items and alignment marks: their boxes, their
// native text and the grey marks they draw only while marks are shown.
#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_element.h"
#include "layout/elements/boxes/elem_linespace.h"
#include "layout/elements/spaces/elem_alignmark.h"
#include "layout/elements/spaces/elem_hfill.h"
#include "layout/elements/spaces/elem_mathstrut.h"
#include "layout/elements/spaces/elem_space.h"
#include "layout/paint/ceqn_draw.h"

using qv::platform::bitmap;
using qv::platform::memory_dc;
using qv::platform::rgb_white;

namespace {

// An equation at 12 pt whose row box holds the node under test.
struct row_fixture {
    // The equation whose scale, first size and spacing entries every added node is measured
    // against.
    ceqn eqn;
    ceq* row = nullptr;
    // The scale is in percent, so one point is scale/100 units: 2 at 200 and 3 at 300. Entry 98 at
    // 15 % matches the strut split tested below: 15 % of 12 pt is 1.8 below the baseline and 10.2
    // above.
    explicit row_fixture(std::uint32_t scale = 100) {
        eqn.scale = scale;
        eqn.sizes[0] = cunit(cunit::unit_point, 12.0f);
        eqn.spacings[98] = cunit(cunit::unit_percent, 15.0f);
        row = ceq_new_box(0, 0);
        eqn.set_root(row);
    }
    // Links the node as the row's first child or after its last sibling, then lays out that node
    // alone. The row itself is never placed, so each test reads the node's own box, extent and
    // baseline.
    ceq* add(ceq* node) {
        if (row->first_child == nullptr) {
            ceq_set_children(row, node);
        } else {
            ceq_append_siblings(row->first_child, node);
        }
        ceqn_element_for_node(node)->layout(&eqn, node);
        return node;
    }
};

// The element writes with no equation. Its buffer may hold no data when nothing was written, as
// with a line-space item, so a null pointer becomes the empty string.
std::string node_text(ceq* node) {
    mystring out;
    ceqn_element_for_node(node)->write(nullptr, &out, node);
    return std::string(out.data() != nullptr ? out.data() : "", out.length());
}

// At scale 100 and 12 pt, 10.2 above and 1.8 below truncate to 10 and 1. The box is zero wide, but
// its extent reaches one unit either side.
TEST(InvisibleElements, StrutsSplitTheFontSizeAtTheBaselineDisplacementTruncatingEachPart) {
    row_fixture f;
    ceq* strut = f.add(celem_mathstrut::new_node());
    EXPECT_EQ(strut->box.height(), 11);  // 10 above (trunc 10.2), 1 below (trunc 1.8)
    EXPECT_EQ(strut->baseline, 10);
    EXPECT_EQ(strut->box.width(), 0);
    EXPECT_EQ(strut->extent.left, -1);
    EXPECT_EQ(strut->extent.right, 1);
    ceq* ascent = f.add(celem_mathstrut_ascent::new_node());
    EXPECT_EQ(ascent->box.height(), 10);
    EXPECT_EQ(ascent->baseline, 10);
    ceq* descent = f.add(celem_mathstrut_descent::new_node());
    EXPECT_EQ(descent->box.height(), 1);
    // A descent strut's box lies wholly below its baseline, which is its top.
    EXPECT_EQ(descent->baseline, 0);
}

// Only the extent carries a horizontal strut's width: values 3–5 give 12, 6 and 8 give 6, and 2, 9
// and -1 give nothing. The box stays zero wide.
TEST(InvisibleElements, HorizontalStrutWidthsByValue) {
    struct row {
        int value;
        int width;
    };
    for (const row& r : {row{3, 12}, row{4, 12}, row{5, 12}, row{6, 6}, row{8, 6}, row{2, 0}, row{9, 0}, row{-1, 0}}) {
        row_fixture f;
        ceq* strut = f.add(celem_mathstrut_h::new_node(r.value));
        EXPECT_EQ(strut->extent.width(), r.width) << r.value;
        EXPECT_EQ(strut->box.width(), 0);
        EXPECT_EQ(strut->extent.bottom, 10);
        // The extent spans two units of height at scale 100, ending at the baseline, which is 10.
        EXPECT_EQ(strut->extent.top, 8);  // two points above its baseline
    }
}

// At scale 300, two points are 6 units, and a baseline of 6 puts the whole fill above it.
TEST(InvisibleElements, AFillIsTwoPointsTallWithNoWidth) {
    row_fixture f(300);
    ceq* fill = f.add(celem_hfill::new_node());
    EXPECT_EQ(fill->box.height(), 6);
    EXPECT_EQ(fill->box.width(), 0);
    EXPECT_EQ(fill->baseline, 6);
}

// Code 0 is a marker whose width stays at one point whatever the font size, while code 5 must grow
// past it.
TEST(InvisibleElements, TheMarkerSpaceIsOnePointWideAtAnySizeAndStandsOnTheBaseline) {
    for (float size : {12.0f, 30.0f}) {
        row_fixture f(200);
        f.eqn.sizes[0] = cunit(cunit::unit_point, size);
        ceq* marker = f.add(celem_space::new_node(0));
        EXPECT_EQ(marker->box.width(), 2);  // one point at 200 %
        EXPECT_EQ(marker->baseline, marker->box.bottom);
        ceq* wide = f.add(celem_space::new_node(5));
        EXPECT_GT(wide->box.width(), 2);
    }
}

// At scale 300 the extent reaches one point (3 units) to each side of a box with no width.
TEST(InvisibleElements, AnAlignmentMarkIsZeroWideAndTwoPointsHigh) {
    row_fixture f(300);
    ceq* mark = f.add(celem_align::new_node());
    EXPECT_EQ(mark->box.width(), 0);
    EXPECT_EQ(mark->box.height(), 6);
    EXPECT_EQ(mark->extent.left, -3);
    EXPECT_EQ(mark->extent.right, 3);
    EXPECT_EQ(mark->baseline, 6);
}

// None of these nodes joins the fixture's row or is laid out; writing needs only the node.
TEST(InvisibleElements, NativeText) {
    row_fixture f;
    struct row {
        ceq* node;
        const char* text;
    };
    for (const row& r :
         {row{celem_space::new_node(17), "\\SP(17)"}, row{celem_mathstrut::new_node(), "\\MS"},
          row{celem_mathstrut_ascent::new_node(), "\\MSA"}, row{celem_mathstrut_descent::new_node(), "\\MSD"},
          row{celem_mathstrut_h::new_node(4), "\\MSH(4)"}, row{celem_hfill::new_node(), "\\HF"},
          row{ceq_new(ceq_kind_tab, 0, 0), "#"}, row{ceq_new(ceq_kind_vphantom, 0, 0), "\\VP"},
          row{ceq_new(ceq_kind_hphantom, 0, 0), "\\HP"}, row{celem_linespace::new_node(1), ""},
          row{celem_align::new_node(), "&"}}) {
        EXPECT_EQ(node_text(r.node), r.text);
        ceq_free_tree(r.node);
    }
}

// Marks: painted grey where the element stands while marks are shown, and nowhere otherwise.
TEST(InvisibleElements, MarksAreDrawnOnlyWhileTheEditorShowsThem) {
    // A plain function pointer: the capture-free lambdas below convert to it.
    struct row {
        ceq* (*make)();
        const char* what;
    };
    const row rows[] = {
        {[] { return celem_space::new_node(0); }, "marker space"},
        {[] { return celem_space::new_node(5); }, "space"},
        {[] { return celem_mathstrut::new_node(); }, "strut"},
        {[] { return celem_mathstrut_ascent::new_node(); }, "ascent strut"},
        {[] { return celem_mathstrut_h::new_node(3); }, "horizontal strut"},
        {[] { return celem_align::new_node(); }, "alignment mark"},
    };
    for (const row& r : rows) {
        // Each element is drawn twice, with marks shown (1) and hidden (0).
        for (std::uint8_t shown : {1, 0}) {
            row_fixture f(300);
            ceq* node = f.add(r.make());
            // Moving the box to (40, 20) in a 120 x 100 bitmap keeps ink that lies outside the
            // box, such as a negative extent.left, on the canvas.
            node->box.offset(40, 20);
            bitmap bm(120, 100);
            bm.fill(rgb_white);
            memory_dc dc;
            dc.select_bitmap(&bm);
            ceqn_paint_state state;
            state.draw_invisible_marks = shown;
            ceqn_draw painter;
            painter.eqn = &f.eqn;
            painter.state = &state;
            ceqn_element_for_node(node)->draw(&dc, &painter, node);
            // Only the exact grey (150, 150, 150) counts as a mark. Any other non-white pixel
            // fails the test in either pass, so nothing else may be painted.
            int grey = 0, other = 0;
            for (int y = 0; y < bm.height(); ++y)
                for (int x = 0; x < bm.width(); ++x) {
                    const auto c = bm.pixel(x, y);
                    if (c == qv::platform::rgb_color{150, 150, 150})
                        ++grey;
                    else if (c != rgb_white)
                        ++other;
                }
            EXPECT_EQ(grey > 0, shown == 1) << r.what;
            EXPECT_EQ(other, 0) << r.what;
        }
    }
}

}  // namespace
