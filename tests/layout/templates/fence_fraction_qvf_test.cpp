// The text of the fence and fraction templates: each code's item is read into its node and
// written back unchanged (and again unchanged), and malformed items fail with code 2.
#include <gtest/gtest.h>

#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fractions/ctempl_fractions.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class FenceFractionQvf : public qvf_test::QvfFixture {};

struct item_case {
    const char* text;
    int code;
    int mode;      // the record's mode
    int value;     // the record's value
    int position;  // the record's position
    int first_box_level;
};

// Each code in each parameter form its shape writes; the written text is the item itself.
const item_case k_items[] = {
    {"\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}", ctempl_code_left_right, 2, 0, 0, 0},
    {"\\T(0,5,-2){\\B{\\C(x)}\\V(22)\\V(10)}", ctempl_code_left_right, 5, -2, 0, 0},
    {"\\T(1,0){\\B{}\\V(7)}", ctempl_code_left, 0, 0, 0, 0},
    {"\\T(1,3,1){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(57)}", ctempl_code_left, 3, 1, 0, 0},
    {"\\T(2,4){\\B{\\C(y)}\\V(8)}", ctempl_code_right, 4, 0, 0, 0},
    {"\\T(5,1){\\B{\\C(a)}\\B{\\C(b)}\\V(22)}", ctempl_code_mid, 1, 0, 0, 0},
    {"\\T(5,5,3){\\B{}\\B{\\C(b)}\\V(24)}", ctempl_code_mid, 5, 3, 0, 0},
    {"\\T(6){\\B{\\C(d)}\\B{\\C(n)}\\V(23)}", ctempl_code_vertical_fraction, 0, 0, 0, 0},
    {"\\T(6,2){\\B{\\C(d)}\\B{\\C(n)}\\V(58)}", ctempl_code_vertical_fraction, 0, 0, 2, 0},
    {"\\T(6,1){\\B{\\C(d)}\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(25)}", ctempl_code_vertical_fraction, 0, 0, 1, 0},
    {"\\T(7){\\B{\\C(d)}\\B{\\C(n)}\\V(23)}", ctempl_code_script_vertical_fraction, 0, 0, 0, 1},
    {"\\T(8,1){\\B{\\C(n)}\\B{\\C(d)}\\V(21)}", ctempl_code_diagonal_fraction, 0, 0, 1, 0},
    {"\\T(9){\\B{\\C(n)}\\B{\\C(d)}\\V(21)}", ctempl_code_script_diagonal_fraction, 0, 0, 0, 1},
    {"\\T(10,2){\\B{\\C(n)}\\B{\\C(d)}\\V(21)}", ctempl_code_slash_fraction, 0, 0, 2, 0},
};

TEST_F(FenceFractionQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        EXPECT_EQ(ceq_sibling_count(node->first_child),
                  c.code == ctempl_code_left || c.code == ctempl_code_right ? 2 : 3);
        const cinfo_align* a = ctempl_align_of(node);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mode, c.mode);
        EXPECT_EQ(a->value, c.value);
        EXPECT_EQ(a->position, c.position);
        EXPECT_EQ(node->first_child->size_level, c.first_box_level);
        ceq_free_tree(root);

        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(FenceFractionQvf, WholeEquationsWriteTheSameTextTheSecondTime) {
    const std::string text =
        k_head + "\\T(0,0){\\B{\\T(6){\\B{\\C(b)}\\B{\\T(10){\\B{\\C(1)}\\B{\\C(2)}\\V(21)}}\\V(25)}}" +
        "\\V(5)\\V(6)}\\T(5){\\B{\\C(x)}\\B{\\T(9,2){\\B{\\C(p)}\\B{\\C(q)}\\V(21)}}\\V(57)}" + k_tail;
    const std::string first = round_trip(text);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(round_trip(first), first);
}

TEST_F(FenceFractionQvf, ParametersAreReadByTheirShape) {
    struct row {
        const char* text;
        int mode;
        int value;
        int position;
        const char* back;  // as written again
    };
    const row rows[] = {
        // A mid fence without parameters gets mode 0 and value 0.
        {"\\T(5){\\B{}\\B{}\\V(22)}", 0, 0, 0, "\\T(5,0){\\B{}\\B{}\\V(22)}"},
        // Fractions read the position only from exactly two parameters.
        {"\\T(6,1,4){\\B{}\\B{}\\V(23)}", 0, 0, 0, "\\T(6){\\B{}\\B{}\\V(23)}"},
        {"\\T(10,0){\\B{}\\B{}\\V(21)}", 0, 0, 0, "\\T(10){\\B{}\\B{}\\V(21)}"},
        // A number is parsed as far as it is an integer.
        {"\\T(0,2.7){\\B{}\\V(3)\\V(4)}", 2, 0, 0, "\\T(0,2){\\B{}\\V(3)\\V(4)}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + r.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const cinfo_align* a = ctempl_align_of(root->first_child);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mode, r.mode);
        EXPECT_EQ(a->value, r.value);
        EXPECT_EQ(a->position, r.position);
        ceq_free_tree(root);
        EXPECT_EQ(written(r.text), r.back);
    }
}

TEST_F(FenceFractionQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(0){\\B{}\\V(3)\\V(4)}",                      // a left-right fence needs its mode
             "\\T(1){\\B{}\\V(3)}",                            // so does a left fence
             "\\T(2,0){\\B{}\\V(4)\\V(4)}",                    // one delimiter too many
             "\\T(0,0){\\B{}\\V(3)}",                          // one too few
             "\\T(5,0){\\B{}\\V(22)}",                         // a mid fence has two boxes
             "\\T(1,0){\\V(3)\\B{}}",                          // a symbol where the box belongs
             "\\T(6){\\B{}\\B{}\\C(x)}",                       // the bar must be a stretchy item
             "\\T(8){\\B{}\\B{}\\V(21)\\B{}}",                 // one box too many
             "\\T(10)\\B{}\\B{}\\V(21)}",                      // no opening brace
             "\\T(7){\\B{}\\T(6){\\B{}\\B{}\\V(23)}\\V(23)}",  // a template where a box belongs
             "\\T(6){\\B{}\\B{}\\V(74)}",                      // a bar past the table of stretchy codes
             "\\T(0,0){\\B{}\\V(3)\\V(99)}",                   // a delimiter past it
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

TEST(FenceFractionFactories, BuildTheirChildrenAndRefuseCodesOutsideTheirLists) {
    struct row {
        ceq* node;
        int code;
        int symbol;  // the stretchy child's code
        int boxes;
    };
    const row rows[] = {
        {ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rparen), ctempl_code_left_right,
         cvariable_code_lparen, 1},
        {ctempl_left::new_node(cvariable_code_vertical_triple_line), ctempl_code_left,
         cvariable_code_vertical_triple_line, 1},
        {ctempl_right::new_node(cvariable_code_ropenbracket), ctempl_code_right, cvariable_code_ropenbracket, 1},
        {ctempl_mid::new_node(cvariable_code_vertical_double_line), ctempl_code_mid,
         cvariable_code_vertical_double_line, 2},
        {ctempl_vertical_fraction::new_node(cvariable_code_horizontal_triple_line), ctempl_code_vertical_fraction,
         cvariable_code_horizontal_triple_line, 2},
        {ctempl_vertical_fraction::new_node(99), ctempl_code_vertical_fraction, cvariable_code_horizontal_line, 2},
        {ctempl_script_vertical_fraction::new_node(), ctempl_code_script_vertical_fraction,
         cvariable_code_horizontal_line, 2},
        {ctempl_diagonal_fraction::new_node(), ctempl_code_diagonal_fraction, cvariable_code_slash, 2},
        {ctempl_script_diagonal_fraction::new_node(), ctempl_code_script_diagonal_fraction, cvariable_code_slash, 2},
        {ctempl_slash_fraction::new_node(), ctempl_code_slash_fraction, cvariable_code_slash, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->subkind, r.code);
        ASSERT_NE(ctempl_align_of(r.node), nullptr);
        const ceq* c = r.node->first_child;
        for (int i = 0; i < r.boxes; ++i, c = c->next) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, ceq_kind_box);
            EXPECT_EQ(c->parent, r.node);
        }
        if (r.code == ctempl_code_left_right) c = c->next;  // the right delimiter is last
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, ceq_kind_stretchy);
        EXPECT_EQ(c->subkind, r.code == ctempl_code_left_right ? cvariable_code_rparen : r.symbol);
        EXPECT_EQ(c->next, nullptr);
        ceq_free_tree(r.node);
    }
    // The script fractions make their boxes at script level; a parenthesis is no bar.
    ceq* script = ctempl_script_diagonal_fraction::new_node();
    EXPECT_EQ(script->first_child->size_level, 1);
    EXPECT_EQ(script->first_child->next->size_level, 1);
    ceq_free_tree(script);
    EXPECT_EQ(ctempl_mid::new_node(cvariable_code_lparen), nullptr);
    EXPECT_EQ(ctempl_left::new_node(cvariable_code_slash), nullptr);
    EXPECT_EQ(ctempl_left_right::new_node(cvariable_code_lparen, 200), nullptr);
}

}  // namespace
