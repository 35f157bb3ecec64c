// Layouts of the box, negation and division templates that the golden cases cannot show with the
// factory settings: extreme overhangs and thicknesses, bold strokes, the font the long-division
// glyph is measured in at script sizes, and layouts that settle on the first pass.
#include <gtest/gtest.h>

#include <string>

#include "core/base/cunit.h"
#include "core/base/myfont.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_tables.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fractions/ctempl_divisions.h"
#include "platform/system/system.h"

namespace {

std::string with_content(const std::string& box) {
    return "\\INFORMATION{\\VERSION(5,6,0)}\\SETTING{}\\CONTENT{\\B{" + box + "}}";
}

class BoxDivisionLayout : public layout_test::fixture {
protected:
    // Reads the items into the equation's root and answers its first child.
    ceq* read(const std::string& items) {
        const std::string text = with_content(items);
        ceqn_import_mgr reader;
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceq* r = reader.read(&in, 0);
        EXPECT_NE(r, nullptr) << "failure " << reader.failure;
        ceq_free_tree(eqn->root);
        eqn->set_root(r);
        root = r;
        return r != nullptr ? r->first_child : nullptr;
    }
    void lay_out() { eqn->invalidate_node_forced(eqn->root); }
    // A spacing in points.
    void set_points(spacing_index i, float pt) { eqn->spacings[i] = cunit(cunit::unit_point, pt); }
    void set_percent(spacing_index i, float pct) { eqn->spacings[i] = cunit(cunit::unit_percent, pct); }
};

TEST_F(BoxDivisionLayout, AStrokeOverAnEmptyBoxIsAtLeastOneUnitWideAndHigh) {
    // Overhangs that take more than the box leave a stroke of one unit, not a negative one.
    set_percent(spacing_negate_top_overhang, -500.0f);
    set_percent(spacing_negate_bottom_overhang, -500.0f);
    set_percent(spacing_negate_side_overhang, -500.0f);
    for (const char* item : {"\\T(56){\\B{}\\V(21)}", "\\T(56){\\B{}\\V(36)}", "\\T(56){\\B{}\\V(37)}",
                             "\\T(56){\\B{}\\V(22)}", "\\T(56){\\B{}\\V(23)}"}) {
        SCOPED_TRACE(item);
        ceq* node = read(item);
        lay_out();
        const ceq* line = node->first_child->next;
        EXPECT_GE(line->box.width(), 1);
        EXPECT_GE(line->box.height(), 1);
        EXPECT_EQ(line->extent.left, 0);
        EXPECT_EQ(line->extent.top, 0);
        EXPECT_EQ(line->extent.right, line->box.width());
        EXPECT_EQ(line->extent.bottom, line->box.height());
    }
}

TEST_F(BoxDivisionLayout, AHorizontalStrikeThroughMeetsTheBoxAtItsMiddle) {
    // A thin line moves down to the box's middle; a line taller than the box stays at the top and
    // the box moves down to the line's middle. Both ways the baseline is the box's.
    for (float thickness_pt : {0.38f, 30.0f}) {
        SCOPED_TRACE(thickness_pt);
        set_points(spacing_through_line_thickness, thickness_pt);
        ceq* node = read("\\T(56){\\B{\\C(x)}\\V(23)}");
        lay_out();
        const ceq* box = node->first_child;
        const ceq* line = box->next;
        const int t = qv::platform::round_to_int(thickness_pt * 32.0f);
        EXPECT_EQ(line->box.height(), t);
        EXPECT_EQ(line->code, t);
        const bool thin = t < box->box.height();
        EXPECT_EQ((thin ? box : line)->box.top, 0);
        const int half = qv::platform::round_to_int(static_cast<float>(std::abs(box->box.height() - t)) / 2.0f);
        EXPECT_EQ((thin ? line : box)->box.top, half);
        EXPECT_EQ(node->baseline, box->box.top + box->baseline);
        EXPECT_EQ(node->box.height(), std::max(t, box->box.height()));
    }
}

TEST_F(BoxDivisionLayout, BoldStrokesAreThickerByTheBoldAdjustment) {
    struct row {
        const char* item;
        int thin;  // the thickness of the plain stroke at 12 pt
    };
    // Negation: "Through line thickness" 0.38 pt = 12.16 units; bold x 1.2 = 14.6. Angle division:
    // "Bar thickness" 0.35 pt = 11.2; bold 13.44.
    const row rows[] = {
        {"\\T(56){\\B{\\C(x)}\\V(21)}", 12}, {"\\T(56){\\B{\\C(x)}\\V(25)}", 12}, {"\\T(60){\\B{\\C(x)}\\V(55)}", 11}};
    const int bold[] = {15, 15, 13};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].item);
        for (bool is_bold : {false, true}) {
            ceq* node = read(rows[i].item);
            ceq* stroke = node->first_child->next;
            if (is_bold) stroke->cell.face = myfont_bold;
            lay_out();
            EXPECT_EQ(stroke->code, is_bold ? bold[i] : rows[i].thin);
        }
    }
    // With the adjustment at 100 % the bold stroke is twice as thick.
    eqn->spacings[spacing_bold_line_adjustment].value = 100.0f;
    ceq* node = read("\\T(56){\\B{\\C(x)}\\V(22)}");
    ceq* stroke = node->first_child->next;
    stroke->cell.face = myfont_bold;
    lay_out();
    EXPECT_EQ(stroke->code, 24);
    EXPECT_EQ(stroke->box.width(), 24);
}

TEST_F(BoxDivisionLayout, AThinStrokeIsDrawnOneUnitThick) {
    // Rounded below 2 units, the stroke is 1 unit thick.
    for (float pt : {0.0f, 0.04f, 0.045f}) {
        SCOPED_TRACE(pt);
        set_points(spacing_through_line_thickness, pt);
        ceq* node = read("\\T(56){\\B{\\C(x)}\\V(22)}");
        lay_out();
        EXPECT_EQ(node->first_child->next->code, 1);
        EXPECT_EQ(node->first_child->next->box.width(), 1);
    }
    set_points(spacing_through_line_thickness, 0.05f);  // 1.6 units round to 2
    ceq* node = read("\\T(56){\\B{\\C(x)}\\V(22)}");
    lay_out();
    EXPECT_EQ(node->first_child->next->code, 2);
}

TEST_F(BoxDivisionLayout, OnlyThePlainLongDivisionMeasuresItsGlyphInTheScriptFonts) {
    // Font slot 12 holds the glyph; its script and script-script variants are slots 28 and 44.
    eqn->font_names[12] = "Slot12";
    eqn->font_names[12 + 16] = "Slot28";
    eqn->font_names[12 + 32] = "Slot44";
    struct row {
        const char* item;
        int level;
        const char* font;
    };
    const row rows[] = {
        {"\\T(13){\\B{\\C(x)}\\V(32)}", 0, "Slot12"},
        {"\\T(13){\\B{\\C(x)}\\V(32)}", 1, "Slot28"},
        {"\\T(13){\\B{\\C(x)}\\V(32)}", 2, "Slot44"},
        {"\\T(13){\\B{\\C(x)}\\V(32)}", 10, "Slot44"},
        {"\\T(14){\\B{\\C(x)}\\B{\\C(x)}\\V(32)}", 1, "Slot12"},
        {"\\T(54){\\B{\\C(x)}\\V(35)}", 2, "Slot12"},
        {"\\T(55){\\B{}\\B{}\\V(35)}", 1, "Slot12"},
        {"\\T(60){\\B{}\\V(55)}", 1, "Slot12"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.item) + " at " + std::to_string(r.level));
        ceq* node = read(r.item);
        ceq_apply_size_level(node, r.level);
        lay_out();
        EXPECT_EQ(std::string(node->cell.name.data(), node->cell.name.length()), r.font);
        EXPECT_EQ(node->cell.code, ceqn_symbol_at(ceqn_symbol_rparen)->code & 0xFFFF);
    }
}

TEST_F(BoxDivisionLayout, AFirstLayoutIsTheSettledOne) {
    for (const char* item : {
             "\\T(57,1){\\B{\\C(x)}\\V(38,7)}",
             "\\T(56){\\B{\\C(x)}\\V(37)}",
             "\\T(59){\\B{\\C(x)}}",
             "\\T(13,2){\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}\\V(32)}",
             "\\T(14,1){\\B{\\C(x)}\\B{\\C(a)\\C(b)}\\V(32)}",
             "\\T(54){\\B{\\C(y)}\\V(35)}",
             "\\T(55,2){\\B{\\C(a)\\C(b)}\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}\\V(35)}",
             "\\T(60){\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}\\V(56)}",
             // Signs of another family, beside a quotient or lower box wider than the rest: the
             // widening that suits a bar must not pile up on a sign nothing sizes.
             "\\T(14,0){\\B{\\C(x)}\\B{\\C(3)\\C(4)\\C(5)}\\V(0)}",
             "\\T(55){\\B{\\C(a)\\C(b)\\C(c)}\\B{\\C(x)}\\V(21)}",
             "\\T(13){\\B{\\C(x)}\\V(0)}",
             "\\T(54){\\B{\\C(x)}\\V(21)}",
         }) {
        SCOPED_TRACE(item);
        read(item);
        lay_out();
        const std::string first = ceqn_layout_dump(eqn->root);
        lay_out();
        EXPECT_EQ(ceqn_layout_dump(eqn->root), first);
        eqn->mark_dirty_upwards(eqn->root->first_child->first_child);
        eqn->invalidate_node(eqn->root);
        EXPECT_EQ(ceqn_layout_dump(eqn->root), first);
    }
}

TEST_F(BoxDivisionLayout, ADivisionSignFromTheTextThatIsNoneOfItsOwnIsLeftAsItIs) {
    // Any stretchy code reads as the sign; one the template does not size keeps an empty box and
    // the layout still places the boxes.
    for (const char* item : {"\\T(13){\\B{\\C(x)}\\V(35)}", "\\T(54){\\B{\\C(x)}\\V(32)}",
                             "\\T(55){\\B{\\C(x)}\\B{\\C(x)}\\V(3)}", "\\T(57){\\B{\\C(x)}\\V(3)}"}) {
        SCOPED_TRACE(item);
        ceq* node = read(item);
        lay_out();
        ceq* sign = ceq_last_sibling(node->first_child);
        EXPECT_EQ(sign->box.height(), 0);
        EXPECT_GT(node->box.height(), 0);
        EXPECT_GE(node->box.width(), node->first_child->box.width());
    }
}

}  // namespace
