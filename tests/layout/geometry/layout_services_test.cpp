// The equation's layout services: fixed lengths, fonts and sizes of nodes, bounds, size maps, and
// the search for nested bars.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/services/ceqn_layout.h"
#include "core/services/ceqn_stretchy_fit.h"
#include "layout/layout_fixture.h"

namespace {

using layout_test::fixture;

class LayoutServices : public fixture {
protected:
    std::string font_of(const ceq* n) {
        mystring name;
        eqn->font_name_for_node(n, name);
        return std::string(name.data() ? name.data() : "", name.length());
    }
    std::string style_font(int style) {
        const mystring& s = eqn->styles[style].name;
        return std::string(s.data() ? s.data() : "", s.length());
    }
};

TEST_F(LayoutServices, FixedLengthsFollowTheScaleWithTheirMinimums) {
    eqn->scale = 50;
    EXPECT_FLOAT_EQ(eqn->dimension(1, 100), 1.0f);
    EXPECT_FLOAT_EQ(eqn->dimension(16, 100), 3.0f);
    eqn->scale = 3200;
    EXPECT_FLOAT_EQ(eqn->dimension(16, 100), 96.0f);
    EXPECT_NEAR(eqn->dimension(18, 100), 22.677152f, 1e-4f);
    EXPECT_FLOAT_EQ(eqn->dimension(9, 100), std::ceil(100.0f / 8));
    EXPECT_FLOAT_EQ(eqn->dimension(14, 384), 384.0f);
    EXPECT_FLOAT_EQ(eqn->dimension(30, 384), 0.0f);
    EXPECT_FLOAT_EQ(eqn->dimension(-1, 384), 0.0f);
    // Widths of the fallback face: "M" (kind 6) and its fractions, "n", the space advance.
    const float m = eqn->dimension(6, 384);
    EXPECT_GT(m, 0.0f);
    EXPECT_FLOAT_EQ(eqn->dimension(8, 384), m / 4);
    EXPECT_FLOAT_EQ(eqn->dimension(25, 384), m / 16);
    EXPECT_FLOAT_EQ(eqn->dimension(5, 384), 96.0f);  // the made-up fonts' space: a quarter of the size
    EXPECT_FLOAT_EQ(eqn->dimension(29, 384), eqn->dimension(28, 384) / 2);
}

TEST_F(LayoutServices, CharactersTakeFixedStyleFontsAndTheSignStyleOutsideAscii) {
    ceq* c = add_char(ceq_char_typed, 65);
    c->style = 35;
    EXPECT_EQ(font_of(c), "ZIv Evuzoza");
    c->code = 200;
    EXPECT_EQ(font_of(c), style_font(7));
    c->size_level = 1;
    EXPECT_EQ(font_of(c), style_font(18));
    c->size_level = 10;
    EXPECT_EQ(font_of(c), style_font(29));
    // An explicit font wins.
    c->flags |= CEQ_HAS_FONT;
    c->cell.name = "Courier New";
    EXPECT_EQ(font_of(c), "Courier New");
}

TEST_F(LayoutServices, ALargeOperatorOfTheSumSymbolFollowsTheSumChoice) {
    ceq* op = ceq_new(ceq_kind_largeop, 0, 0);
    op->info = new cinfo_largeop(ceqn_symbol_sum, 1);
    append(op);
    int slots[ceqn_sum_row_count];
    for (int choice = 1; choice <= ceqn_sum_row_count; ++choice) {
        eqn->set_sum_choice(choice);
        slots[choice - 1] = ceqn_sum_symbol_at(choice - 1)->font_slot;
        EXPECT_EQ(font_of(op), std::string(eqn->font_names[slots[choice - 1]].c_str()));
    }
}

TEST_F(LayoutServices, PointSizesComeFromTheSizeLevelUnlessSet) {
    ceq* c = add_char(ceq_char_typed, 'a');
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(c), 12.0f);
    c->size_level = 1;
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(c), 6.0f);
    c->flags |= CEQ_HAS_POINTSIZE;
    c->cell.size = 0;  // an explicit size of 0 keeps the level's size
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(c), 6.0f);
    c->cell.size = 20;
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(c), 20.0f);
    EXPECT_FLOAT_EQ(eqn->font_size_for_node(c), 640.0f);
    ceq* strut = ceq_new(ceq_kind_mathstrut, 0, 0);
    strut->size_level = 1;
    append(strut);
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(strut), 12.0f);
    EXPECT_FLOAT_EQ(eqn->font_size_pt_for_node(nullptr), 12.0f);
}

TEST_F(LayoutServices, SizeLevelMaps) {
    const int script[][2] = {{0, 1}, {1, 2}, {2, 10}, {3, 4}, {8, 9}, {5, 5}, {10, 10}};
    for (const auto& p : script) EXPECT_EQ(script_size_level(p[0]), p[1]);
    const int symbol[][2] = {{0, 3}, {1, 4}, {2, 4}, {3, 3}, {7, 7}};
    for (const auto& p : symbol) EXPECT_EQ(symbol_size_level(p[0]), p[1]);
}

TEST_F(LayoutServices, AbsoluteAndRangeBounds) {
    add_text("ab");
    ceq* inner = ceq_new_box(0, 0);
    append(inner);
    add_text("cd", inner);
    eqn->invalidate_node_forced(root);
    myrect box;
    myrect ext;
    const ceq* d = inner->first_child->next;
    eqn->absolute_boxes(d, box, ext);
    EXPECT_EQ(box.left, inner->box.left + d->box.left);
    EXPECT_EQ(box.top, inner->box.top + d->box.top);
    EXPECT_TRUE(ext.equals(d->extent));

    eqn->range_bounds(child(1), child(0), box, ext);  // either order
    EXPECT_EQ(box.left, child(0)->box.left);
    EXPECT_EQ(box.right, child(1)->box.right);
    eqn->range_bounds(child(0), d, box, ext);  // different lists
    EXPECT_TRUE(box.equals(myrect()));
    EXPECT_TRUE(ext.equals(myrect()));

    // A nudged node widens the total bounds.
    myrect total;
    eqn->total_bounds(total, ext);
    EXPECT_TRUE(total.equals(root->box));
    ceq* a = child(0);
    a->nudge.set(-3200, 0);  // 100 pt to the left
    eqn->nudges.add(a);
    eqn->total_bounds(total, ext);
    EXPECT_EQ(total.left, a->box.left - 3200);
    eqn->absolute_boxes_nudged(a, box, ext);
    EXPECT_EQ(box.left, a->box.left - 3200);
}

TEST_F(LayoutServices, NestedOverBarWinsOnlyWhenNothingReachesHigher) {
    ceq* over = ceq_new(ceq_kind_template, ctempl_code_over, 0);
    append(over);
    ceq* content = ceq_new_box(0, 0);
    ceq* bar = ceq_new(ceq_kind_stretchy, 23, 0);
    ceq_set_children(over, content);
    ceq_append_siblings(content, bar);
    over->box.set(0, 100, 500, 600);
    over->extent.set(0, 20, 500, 500);
    bar->box.set(0, 10, 500, 30);
    bar->baseline = 5;
    ceq* letter = add_char(ceq_char_typed, 'a');
    letter->box.set(500, 150, 600, 500);
    letter->extent.set(0, 0, 100, 300);
    int h = 0;
    ASSERT_TRUE(ceq_find_nested_over_bar(eqn.get(), root, h));
    EXPECT_EQ(h, 100 + 10 + 5);
    letter->box.set(500, 50, 600, 500);  // ink top 50 is above the template's ink top 120
    EXPECT_FALSE(ceq_find_nested_over_bar(eqn.get(), root, h));
    EXPECT_FALSE(ceq_find_nested_under_bar(eqn.get(), root, h));
    EXPECT_FALSE(ceq_find_nested_over_bar(eqn.get(), content, h));  // an empty box has no bar
}

TEST_F(LayoutServices, FractionLevels) {
    ceq* fraction = ceq_new(ceq_kind_template, 6, 0);
    append(fraction);
    ceq* numerator = ceq_new_box(0, 0);
    ceq_set_children(fraction, numerator);
    ceq* x = add_char(ceq_char_typed, 'x', numerator);
    EXPECT_EQ(ceq_fraction_level(numerator), 8);
    EXPECT_EQ(ceq_fraction_level(fraction), 7);
    EXPECT_EQ(eqn->fraction_level_of_ancestors(x), 8);
    EXPECT_EQ(eqn->fraction_level_of_ancestors(fraction), 7);
    x->size_level = 1;
    EXPECT_EQ(ceq_fraction_level(x), 8);
}

TEST_F(LayoutServices, DirtyMarksRecordTheFirstChildToPlaceAgain) {
    add_text("a+bcd");
    eqn->invalidate_node_forced(root);
    auto* record = dynamic_cast<cinfo_box*>(root->info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->first_dirty, nullptr);
    eqn->mark_dirty_upwards(child(4));
    // The letters "bcd" form one run: the row starts again at its first letter.
    EXPECT_EQ(record->first_dirty, child(2));
    EXPECT_TRUE(child(4)->has_flag(CEQ_NEEDS_LAYOUT));
    EXPECT_TRUE(root->has_flag(CEQ_NEEDS_LAYOUT));
    // A later mark in the same row keeps the earlier start.
    eqn->mark_dirty_upwards(child(0));
    EXPECT_EQ(record->first_dirty, child(0));
    eqn->mark_dirty_upwards(child(4));
    EXPECT_EQ(record->first_dirty, child(0));
}

TEST_F(LayoutServices, SetFlagRecursiveReachesAccentsAndMarksLayout) {
    ceq* a = add_char(ceq_char_typed, 'a');
    ceq* accent = ceq_new(ceq_kind_accent, 2, 171);
    accent->info = new cinfo_accent(8);
    ceq_attach_accent_2(a, accent);
    eqn->invalidate_node_forced(root);
    eqn->set_flag_recursive(root, CEQ_LAID_OUT, false);
    for (const ceq* n : {root, a, accent}) {
        EXPECT_FALSE(n->has_flag(CEQ_LAID_OUT));
        EXPECT_TRUE(n->has_flag(CEQ_NEEDS_LAYOUT));
    }
}

TEST_F(LayoutServices, StretchyGlyphFitting) {
    ceq* node = ceq_new(ceq_kind_stretchy, 3, 0);
    append(node);
    const int paren = 1;  // any symbol row: the made-up fonts measure every code
    // Lower than the font size: one glyph always does.
    node->box.set(0, 0, 10, 100);
    EXPECT_TRUE(ceqn_fit_stretchy_vertical(eqn.get(), node, paren, 0));
    // Spacing 67 gives the glyph's height as 330 % of the size: 1267 units at 12 pt.
    node->box.set(0, 0, 10, 1200);
    EXPECT_TRUE(ceqn_fit_stretchy_vertical(eqn.get(), node, paren, 0));
    node->box.set(0, 0, 10, 1300);
    EXPECT_FALSE(ceqn_fit_stretchy_vertical(eqn.get(), node, paren, 0));
    // At 0 % the glyph's own height decides.
    eqn->spacings[67] = cunit(cunit::unit_percent, 0);
    node->box.set(0, 0, 10, 400);
    EXPECT_FALSE(ceqn_fit_stretchy_vertical(eqn.get(), node, paren, 0));
    EXPECT_FALSE(ceqn_fit_stretchy_vertical(eqn.get(), nullptr, paren, 0));

    EXPECT_EQ(ceqn_choose_variant_by_height(eqn.get(), node, paren, 0), 0);
    node->box.set(0, 0, 10, 100000);
    EXPECT_EQ(ceqn_choose_variant_by_height(eqn.get(), node, paren, 5), 5);
    node->box.set(0, 0, 10, 0);
    EXPECT_EQ(ceqn_choose_variant_by_height(eqn.get(), node, paren, 5), 0);
    EXPECT_EQ(ceqn_choose_variant_by_width(eqn.get(), nullptr, paren, 5), 0);

    node->box.set(0, 0, 100000, 100000);
    EXPECT_TRUE(ceqn_fit_three_part_vertical(eqn.get(), node, 1, 2, 3));
    EXPECT_TRUE(ceqn_fit_four_part_horizontal(eqn.get(), node, 1, 2, 3, 4));
    node->box.set(0, 0, 0, 0);
    EXPECT_FALSE(ceqn_fit_three_part_vertical(eqn.get(), node, 1, 2, 3));
    EXPECT_FALSE(ceqn_fit_four_part_vertical(eqn.get(), node, 1, 2, 3, 4));
    EXPECT_FALSE(ceqn_fit_three_part_horizontal(eqn.get(), node, 1, 2, 3));
}

}  // namespace

namespace {

class CentreLines : public layout_test::fixture {};

TEST_F(CentreLines, CharactersMeasureTheirCellOthersUseTheirInk) {
    ceq* c = add_char(ceq_char_typed, 'x');
    eqn->invalidate_node_forced(root);
    const int y = eqn->node_center_y(c);
    EXPECT_EQ(y, c->baseline - c->cell.ascent + ((c->cell.ascent + c->cell.descent) >> 1));
    EXPECT_EQ(eqn->node_center_y(root), root->box.top + root->extent.height() / 2);
    EXPECT_EQ(eqn->node_center_y(nullptr), 0);
}

}  // namespace

namespace {

class SizeLevels : public layout_test::fixture {};

TEST_F(SizeLevels, ASizeLevelReachesTheSubtreeAndRestylesIt) {
    add_text("sin");
    ceq* inner = ceq_new_box(0, 0);
    append(inner);
    ceq* x = add_char(ceq_char_typed, 'x', inner);
    ceq* dot = ceq_new(ceq_kind_accent, 2, 171);
    dot->info = new cinfo_accent(8);
    ceq_attach_accent_2(x, dot);
    child(0)->style = 9;
    child(0)->flags |= CEQ_HAS_STYLE;
    eqn->invalidate_node_forced(root);
    const int full_width = root->box.width();

    ceq_apply_size_level(root, 1);
    for (const ceq* n : {root, child(0), child(1), child(2), inner, x, dot}) EXPECT_EQ(n->size_level, 1);
    // The explicit style went with the new level, so "sin" is a function name again.
    EXPECT_FALSE(child(0)->has_flag(CEQ_HAS_STYLE));
    EXPECT_EQ(child(0)->style, ceqn_style_function);
    eqn->invalidate_node_forced(root);
    EXPECT_LT(root->box.width(), full_width);
    ceq_apply_size_level(nullptr, 1);
}

// Size variants are consecutive codes of the symbol's font. With the made-up fonts at 12 pt (384
// pixels) the codes 76, 77, 78 of "\parenleftbt" are 230, 268 and 192 high and 299, 115 and 145
// wide; the choice moves on to the next variant only once the node reaches the midpoint.
TEST_F(LayoutServices, SizeVariantsChangeStrictlyAtTheMidpoints) {
    ceq* node = ceq_new(ceq_kind_stretchy, 3, 0);
    append(node);
    const int piece = ceqn_symbol_parenleftbt;
    ASSERT_EQ(ceqn_symbol_at(piece)->code, 76);
    struct row {
        int length;
        int count;
        int by_height;
        int by_width;
    };
    const row rows[] = {
        {206, 1, 0, 0},                  // below both midpoints: (230 + 268) / 2 = 249 and (299 + 115) / 2 = 207
        {207, 1, 0, 1},                  // at the width midpoint
        {248, 1, 0, 1}, {249, 1, 1, 1},  // at the height midpoint
        {249, 2, 2, 2},                  // past the first midpoint, not below the second (268 + 192) / 2 = 230
        {229, 2, 0, 2},                  // below the first height midpoint; past both width midpoints (207 and 130)
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.length << " of " << r.count);
        node->box.set(0, 0, r.length, r.length);
        EXPECT_EQ(ceqn_choose_variant_by_height(eqn.get(), node, piece, r.count), r.by_height);
        EXPECT_EQ(ceqn_choose_variant_by_width(eqn.get(), node, piece, r.count), r.by_width);
    }
}

}  // namespace
