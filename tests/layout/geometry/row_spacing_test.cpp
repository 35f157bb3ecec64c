#include "layout/geometry/row_spacing.h"

#include <gtest/gtest.h>

#include "layout/layout_fixture.h"
#include "layout/templates/ctempl_element.h"

namespace {

using layout_test::fixture;

class RowSpacing : public fixture {
protected:
    // Lays the whole tree out from scratch.
    void lay_out() { eqn->invalidate_node_forced(root); }

    // The row length of a gap kind at full size.
    int gap_length(int kind) { return round_to_int(eqn->dimension(kind, eqn->to_layout(eqn->base_size_pt()))); }
    // The advance of two plain characters with a gap kind between them: the font's advance of the
    // left one from its ink start to the right one's ink start, and the gap.
    int metric_advance(const ceq* l, const ceq* r, int kind) {
        return l->cell.advance - l->cell.origin_x + r->cell.origin_x + std::max(0, gap_length(kind));
    }
    int spacing(int i) { return round_to_int(eqn->cunit_to_layout(eqn->spacings[i], eqn->base_size_pt())); }
    ceq* add_template(int code, int width) {
        ceq* t = ceq_new(ceq_kind_template, code, 0);
        append(t);
        t->box.set(0, 0, width, 100);
        return t;
    }
};

struct pair_case {
    const char* name;
    const char* text;
    int flag_word;  // gap[11][10]
    int index;      // the left child of the pair
    int row;        // expected gap-table entry (row 11 column 0 or 1 for function names)
    int column;
    bool larger_of_class_and_function_gap;  // the function-name rule picks the larger length
};

TEST_F(RowSpacing, PairRulesTakeTheGapOfTheResolvedClasses) {
    const int plus = ceqn_char_class('+');
    const int comma = ceqn_char_class(',');
    ASSERT_EQ(plus, 3);
    ASSERT_EQ(comma, 7);
    const pair_case cases[] = {
        {"letter before binary plus", "a+b", 0, 0, 0, 3, false},
        {"binary plus before letter", "a+b", 0, 1, 3, 0, false},
        {"leading plus is a single operator", "+b", 0, 0, 2, 0, false},
        {"plus after plus is a single operator", "a++b", 0, 1, 3, 2, false},
        {"digit before comma, punctuation", "1,2", 0, 0, 0, 7, false},
        {"comma before digit, punctuation", "1,2", 0, 1, 7, 0, false},
        {"decimal comma after a digit is ordinary", "1,2", 4, 0, 0, 0, false},
        {"decimal comma before a digit is ordinary", "1,2", 4, 1, 0, 0, false},
        {"letters and digits read as ordinary", "a1", 0, 0, 0, 0, false},
        {"letters and digits keep their classes", "a1", 2, 0, 9, 10, false},
        {"inside a function name", "sinx", 0, 0, 11, 1, false},
        {"after a function name", "sinx", 0, 2, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ceq_free_tree(root);
        root = ceq_new_box(0, 0);
        eqn->set_root(root);
        eqn->gap[11][10] = c.flag_word;
        add_text(c.text);
        ceqn_auto_style_run(root);
        lay_out();
        const ceq* l = child(c.index);
        const ceq* r = l->next;
        int kind = eqn->gap[c.row][c.column];
        if (c.larger_of_class_and_function_gap && gap_length(eqn->gap[11][0]) > gap_length(kind))
            kind = eqn->gap[11][0];
        EXPECT_EQ(ceqn_pair_advance(eqn.get(), l, r), metric_advance(l, r, kind));
        EXPECT_EQ(r->box.left - l->box.left, metric_advance(l, r, kind));
    }
}

TEST_F(RowSpacing, FunctionGapAppliesOnlyWhereItIsLarger) {
    add_text("sinx");
    ceqn_auto_style_run(root);
    eqn->gap[11][0] = 0;  // no function-name gap: the class gap (none between ordinaries) stays
    lay_out();
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(2), child(3)), metric_advance(child(2), child(3), 0));
    eqn->gap[11][0] = 6;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(2), child(3)), metric_advance(child(2), child(3), 6));
    // Between the letters of one name the inside gap applies, whatever the classes say.
    eqn->gap[11][1] = 4;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(0), child(1)), metric_advance(child(0), child(1), 4));
    eqn->gap[11][10] = 8 | 2;  // no function gaps in scripts: full-size rows keep them
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(0), child(1)), metric_advance(child(0), child(1), 4));
}

TEST_F(RowSpacing, ASizeSwitchSilencesClassGapsOfItsLevel) {
    add_text("a+b");
    lay_out();
    const int with_gap = ceqn_pair_advance(eqn.get(), child(0), child(1));
    eqn->gap[11][2 + 0] = 1;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(0), child(1)), metric_advance(child(0), child(1), 0));
    EXPECT_GT(with_gap, ceqn_pair_advance(eqn.get(), child(0), child(1)));
    EXPECT_EQ(ceqn_gap_between(eqn.get(), 0, 3, 0), 0);
    EXPECT_EQ(ceqn_gap_between(eqn.get(), 0, 3, 1), eqn->gap[0][3]);
    EXPECT_EQ(ceqn_gap_between(nullptr, 0, 3, 1), 0);
}

TEST_F(RowSpacing, SymbolPairsResolveSingleOperators) {
    // A leading \plus symbol is a single operator before the letter that follows it.
    ceq* plus = add_char(ceq_char_symbol, ceqn_symbol_plus);
    add_text("b");
    lay_out();
    ASSERT_EQ(ceqn_symbol_at(ceqn_symbol_plus)->spacing_class, 3);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), plus, plus->next), metric_advance(plus, plus->next, eqn->gap[2][0]));
}

TEST_F(RowSpacing, ASymbolAfterADoubleByteCharacterTakesTheClassGapAtTheLeftLevel) {
    // The class gap comes from the left character's level; only the function-name rule reads the
    // symbol's own level. A script-size symbol in a full-size row makes the two differ.
    ceq* wide = add_char(ceq_char_double_byte, 0x4e00);
    ceq* plus = add_char(ceq_char_symbol, ceqn_symbol_plus);
    lay_out();
    plus->size_level = ceq_level_script;
    ASSERT_NE(eqn->gap[0][3], 0);
    eqn->gap[11][2 + 0] = 1;  // no class gaps at the left character's level
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), wide, plus), metric_advance(wide, plus, 0));
    eqn->gap[11][2 + 0] = 0;
    eqn->gap[11][2 + ceq_level_script] = 1;  // silencing the symbol's level changes nothing
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), wide, plus), metric_advance(wide, plus, eqn->gap[0][3]));
}

TEST_F(RowSpacing, ACharacterAfterAHorizontalStrutAdvancesByTheStrut) {
    // Value 3: a strut as wide as its font size (the strut element measures it).
    ceq* strut = ceq_new(ceq_kind_mathstrut_h, 0, 3);
    append(strut);
    add_text("ab");
    lay_out();
    ASSERT_GT(strut->extent.width(), 0);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), child(1), child(2)), strut->extent.width());
    // The strut itself, followed by a character, advances by its box width.
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), strut, child(1)), strut->box.width());
}

TEST_F(RowSpacing, SpaceCodeZeroTakesOnePointOffTheWidth) {
    add_text("a");
    ceq* space = ceq_new(ceq_kind_space, 0, 0);
    append(space);
    lay_out();
    const ceq* a = child(0);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), a, space), a->box.width() - 32);
    ceq* other = ceq_new(ceq_kind_space, 5, 0);
    append(other);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), space, other), space->box.width());
}

TEST_F(RowSpacing, TheLastCharacterAdvancesByItsAdvanceWhileSwitch123IsOne) {
    add_text("f");
    lay_out();
    const ceq* f = child(0);
    eqn->spacings[123].value = 1;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), f, nullptr), std::max(f->box.width(), f->cell.advance - f->cell.origin_x));
    eqn->spacings[123].value = 0;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), f, nullptr), f->box.width());
}

TEST_F(RowSpacing, ScriptTemplatesAfterALetterTakeTheScriptGapLessTheWeight) {
    add_text("f");
    lay_out();
    ceq* f = child(0);
    const int face = eqn->face_for_node(f);
    ASSERT_GE(face, 0);
    ASSERT_LE(face, 3);
    const float size = static_cast<float>(round_to_int(eqn->font_size_for_node(f)));
    const ceqn_script_weight* sup = ceqn_script_weight_table1('f');
    const ceqn_script_weight* sub = ceqn_script_weight_table2('f');
    const float sup_after[4] = {sup->w5, sup->w6, sup->w7, sup->w8};
    const float sub_after[4] = {sub->w5, sub->w6, sub->w7, sub->w8};
    const int sup_weight = static_cast<int>(eqn->scale_by_base_size(sup_after[face], size));
    const int sub_weight = static_cast<int>(eqn->scale_by_base_size(sub_after[face], size));
    const int own = f->cell.advance - f->cell.origin_x;
    struct {
        int code;
        int expected;
    } cases[] = {
        {ctempl_code_superscript, own + spacing(15) - sup_weight},
        {ctempl_code_subscript, own + spacing(62) - sub_weight},
        {ctempl_code_subscript_superscript,
         own + std::max(spacing(15), spacing(62)) - std::min(sup_weight, sub_weight)},
        {ctempl_code_lsubscript, own + spacing(62)},
        {ctempl_code_lsuperscript, own + spacing(15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ceq* t = add_template(c.code, 200);
        EXPECT_EQ(ceqn_pair_advance(eqn.get(), f, t), c.expected);
        ceq_delete(t);
    }
}

TEST_F(RowSpacing, ASubscriptBeforeASuperscriptTakesTheSubSuperscriptGap) {
    add_text("x");
    ceq* sub = add_template(ctempl_code_subscript, 300);
    ceq* sup = add_template(ctempl_code_superscript, 300);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), sub, sup), 300 + spacing(118));
    sub->box.set(0, 0, 5, 100);  // width + gap below 1: no advance at all
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), sub, sup), 0);
}

TEST_F(RowSpacing, ZeroWidthMarksAreSkippedAsNeighbours) {
    add_text("a");
    ceq* mark = ceq_new(ceq_kind_align, 0, 0);
    append(mark);
    add_text("b");
    lay_out();
    EXPECT_EQ(ceqn_advance_in_row(eqn.get(), mark), 0);
    EXPECT_EQ(ceqn_advance_in_row(eqn.get(), child(0)), ceqn_pair_advance(eqn.get(), child(0), child(2)));
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), nullptr, child(0)), 0);
}

}  // namespace

namespace {

// Template classes for the codes these tests use (their own layouts are not needed here).
template <ctempl_code Code>
class spacing_only_template : public ctempl_element<Code> {
public:
    ceq* write(ceqn*, mystring*, ceq* node) const override { return node != nullptr ? node->next : nullptr; }
};

void register_templates() {
    static const spacing_only_template<ctempl_code_right> right;
    static const spacing_only_template<ctempl_code_subscript> sub;
    static const spacing_only_template<ctempl_code_superscript> sup;
    static const spacing_only_template<ctempl_code_sqrt> root_sign;
    for (auto [code, e] : {std::pair<int, const ceqn_element*>{2, &right}, {16, &sub}, {17, &sup}, {11, &root_sign}}) {
        if (template_element_for_code(code) == nullptr) ceqn_register_template_element(code, e);
    }
}

class TemplateSpacing : public RowSpacing {
protected:
    void SetUp() override {
        RowSpacing::SetUp();
        register_templates();
    }
};

TEST_F(TemplateSpacing, AfterAScriptALetterTakesTheScriptAfterGap) {
    ceq* sup = add_template(ctempl_code_superscript, 300);
    ceq* a = add_char(ceq_char_typed, 'a');
    eqn->invalidate_node_forced(a);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), sup, a), 300 + spacing(16) + a->cell.origin_x);
    sup->subkind = ctempl_code_subscript;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), sup, a), 300 + spacing(63) + a->cell.origin_x);
    // A function letter takes the class gap (inner template before ordinary) or the function gap.
    a->style = ceqn_style_function;
    int kind = eqn->gap[8][0];
    if (gap_length(eqn->gap[11][0]) > gap_length(kind)) kind = eqn->gap[11][0];
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), sup, a),
              300 + std::max(gap_length(kind), a->extent.left) + a->cell.origin_x);
}

TEST_F(TemplateSpacing, ATemplateBeforeASymbolTakesTheClassGap) {
    ceq* radical = add_template(11, 500);
    ceq* equal = add_char(ceq_char_symbol, ceqn_symbol_equal);
    eqn->invalidate_node_forced(equal);
    const int y = ceqn_symbol_at(ceqn_symbol_equal)->spacing_class;
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), radical, equal),
              500 + std::max(gap_length(eqn->gap[8][y]), equal->extent.left) + equal->cell.origin_x);
}

TEST_F(TemplateSpacing, ScriptsAfterACurvedFenceTakeTheirOwnGaps) {
    ceq* fence = add_template(ctempl_code_right, 400);
    ceq* closing = ceq_new(ceq_kind_stretchy, 4, 0);  // a round closing parenthesis
    ceq_set_children(fence, ceq_new_box(0, 0));
    ceq_append_siblings(fence->first_child, closing);
    ceq* sup = add_template(ctempl_code_superscript, 100);
    eqn->spacings[115] = cunit(cunit::unit_percent, 20);
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), fence, sup), 400 + spacing(115));
    closing->subkind = 6;  // a square bracket is not curved
    EXPECT_EQ(ceqn_pair_advance(eqn.get(), fence, sup), 400 + spacing(89));
}

}  // namespace
