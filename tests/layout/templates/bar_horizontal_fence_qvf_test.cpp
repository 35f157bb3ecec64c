// The text of the horizontal fences and of the bars, braces and arrows over and under a box: each
// code's item is read into its node and written back unchanged (and again unchanged), parameters
// are read by their shape, malformed items fail with code 2, and the factories build their
// children and refuse symbols outside their lists.
#include <gtest/gtest.h>

#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/accents/ctempl_bars.h"
#include "layout/templates/fences/ctempl_horizontal_fences.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class BarFenceQvf : public qvf_test::QvfFixture {};

struct item_case {
    const char* text;
    int code;
    int position;
    int children;
    int symbol;         // the stretchy child's code
    int label_subkind;  // the horizontal fences' label box; -1 for the bars
};

// Each code with each parameter form its shape writes, boxes and multi-line boxes; the written
// text is the item itself. A symbol the class does not make is kept as read.
const item_case k_items[] = {
    {"\\T(3){\\B{\\C(x)}\\B{\\C(n)}\\V(15)}", ctempl_code_upper_horizontal, 0, 3, 15, 2},
    {"\\T(3,1){\\B{\\C(x)}\\B{}\\V(19)}", ctempl_code_upper_horizontal, 1, 3, 19, 2},
    {"\\T(3,2){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\M(0,0){\\B{\\C(p)}\\B{\\C(q)}}\\V(17)}", ctempl_code_upper_horizontal,
     2, 3, 17, -1},
    {"\\T(4){\\B{}\\B{}\\V(20)}", ctempl_code_lower_horizontal, 0, 3, 20, 1},
    {"\\T(4,2){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(k)}\\V(16)}", ctempl_code_lower_horizontal, 2, 3, 16, 1},
    {"\\T(4,1){\\B{\\C(y)}\\B{\\C(k)}\\V(18)}", ctempl_code_lower_horizontal, 1, 3, 18, 1},
    {"\\T(43){\\B{\\C(v)}\\V(30)}", ctempl_code_underarrow, 0, 2, 30, -1},
    {"\\T(43,1){\\B{\\C(v)}\\V(54)}", ctempl_code_underarrow, 1, 2, 54, -1},
    {"\\T(44){\\B{\\C(ab)}\\V(31)}", ctempl_code_overarrow, 0, 2, 31, -1},
    {"\\T(44,2){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(51)}", ctempl_code_overarrow, 2, 2, 51, -1},
    {"\\T(45){\\B{\\C(x)}\\V(25)}", ctempl_code_under, 0, 2, 25, -1},
    {"\\T(45,1){\\B{}\\V(16)}", ctempl_code_under, 1, 2, 16, -1},
    {"\\T(46){\\B{\\C(x)}\\V(23)}", ctempl_code_over, 0, 2, 23, -1},
    {"\\T(46,2){\\B{\\C(x)}\\V(42)}", ctempl_code_over, 2, 2, 42, -1},
    {"\\T(46){\\B{\\C(x)}\\V(30)}", ctempl_code_over, 0, 2, 30, -1},
    {"\\T(63){\\B{\\C(x)}\\V(29)}", ctempl_code_centerarrow, 0, 2, 29, -1},
    {"\\T(63,1){\\B{\\C(x)}\\V(53)}", ctempl_code_centerarrow, 1, 2, 53, -1},
};

TEST_F(BarFenceQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        EXPECT_EQ(ceq_sibling_count(node->first_child), c.children);
        const cinfo_align* a = ctempl_align_of(node);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->position, c.position);
        EXPECT_EQ(node->first_child->size_level, 0);
        const ceq* symbol = ceq_last_sibling(node->first_child);
        EXPECT_EQ(symbol->kind, ceq_kind_stretchy);
        EXPECT_EQ(symbol->subkind, c.symbol);
        EXPECT_EQ(symbol->size_level, 0);
        if (c.children == 3) {
            // The label takes the script level of the template's.
            const ceq* label = node->first_child->next;
            EXPECT_EQ(label->size_level, script_size_level(0));
            if (c.label_subkind >= 0) {
                EXPECT_EQ(label->subkind, c.label_subkind);
            }
        }
        ceq_free_tree(root);

        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(BarFenceQvf, ParametersAreReadByTheirShape) {
    struct row {
        const char* text;
        int position;
        const char* back;  // as written again
    };
    const row rows[] = {
        // The position comes only from exactly two parameters.
        {"\\T(46,1,4){\\B{}\\V(23)}", 0, "\\T(46){\\B{}\\V(23)}"},
        {"\\T(3,2,0){\\B{}\\B{}\\V(15)}", 0, "\\T(3){\\B{}\\B{}\\V(15)}"},
        // Position 0 is not written.
        {"\\T(44,0){\\B{}\\V(30)}", 0, "\\T(44){\\B{}\\V(30)}"},
        {"\\T(4,0){\\B{}\\B{}\\V(16)}", 0, "\\T(4){\\B{}\\B{}\\V(16)}"},
        // A number is parsed as far as it is an integer.
        {"\\T(63,2.7){\\B{}\\V(31)}", 2, "\\T(63,2){\\B{}\\V(31)}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + r.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const cinfo_align* a = ctempl_align_of(root->first_child);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->position, r.position);
        ceq_free_tree(root);
        EXPECT_EQ(written(r.text), r.back);
    }
}

TEST_F(BarFenceQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(3){\\B{}\\V(15)}",                   // the label box is missing
             "\\T(4){\\B{}\\B{}\\B{}\\V(16)}",         // a box too many
             "\\T(3){\\B{}\\B{}\\C(x)}",               // the symbol must be a stretchy item
             "\\T(4){\\B{}\\B{}\\V(16)\\V(16)}",       // one symbol too many
             "\\T(46){\\V(23)\\B{}}",                  // a symbol where the box belongs
             "\\T(45){\\B{}}",                         // no symbol
             "\\T(44){\\B{}\\B{}}",                    // a box where the symbol belongs
             "\\T(43)\\B{}\\V(30)}",                   // no opening brace
             "\\T(63){\\B{}\\V(29)\\C(x)}",            // something after the symbol
             "\\T(46){\\T(46){\\B{}\\V(23)}\\V(23)}",  // a template where the box belongs
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

// Nesting and mixing the codes: the whole equation writes the same text the second time.
TEST_F(BarFenceQvf, WholeEquationsWriteTheSameTextTheSecondTime) {
    const std::string text = k_head +
                             "\\T(46){\\B{\\T(46){\\B{\\C(x)}\\V(25)}}\\V(23)}"
                             "\\T(45){\\B{\\T(43){\\B{\\C(y)}\\V(29)}}\\V(16)}"
                             "\\T(3){\\B{\\T(44){\\B{\\C(a)}\\V(31)}\\T(63){\\B{\\C(b)}\\V(30)}}\\B{\\C(n)}\\V(15)}"
                             "\\T(4,1){\\B{\\C(z)}\\B{\\T(4){\\B{\\C(k)}\\B{\\C(m)}\\V(20)}}\\V(18)}" +
                             k_tail;
    const std::string first = round_trip(text);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(round_trip(first), first);
}

TEST(BarFenceFactories, BuildTheirChildrenAndRefuseSymbolsOutsideTheirLists) {
    struct row {
        ceq* node;
        int code;
        int symbol;
        int boxes;
    };
    const row rows[] = {
        {ctempl_upper_horizontal::new_node(cvariable_code_overbrace), ctempl_code_upper_horizontal,
         cvariable_code_overbrace, 2},
        {ctempl_upper_horizontal::new_node(cvariable_code_overparen), ctempl_code_upper_horizontal,
         cvariable_code_overparen, 2},
        {ctempl_lower_horizontal::new_node(cvariable_code_underbracket), ctempl_code_lower_horizontal,
         cvariable_code_underbracket, 2},
        {ctempl_over::new_node(cvariable_code_horizontal_double_line), ctempl_code_over,
         cvariable_code_horizontal_double_line, 1},
        {ctempl_over::new_node(cvariable_code_overhat), ctempl_code_over, cvariable_code_overhat, 1},
        {ctempl_under::new_node(cvariable_code_underparen), ctempl_code_under, cvariable_code_underparen, 1},
        {ctempl_overarrow::new_node(cvariable_code_right_harpoon_up), ctempl_code_overarrow,
         cvariable_code_right_harpoon_up, 1},
        {ctempl_underarrow::new_node(cvariable_code_left_harpoon_down), ctempl_code_underarrow,
         cvariable_code_left_harpoon_down, 1},
        {ctempl_centerarrow::new_node(cvariable_code_leftrightarrow), ctempl_code_centerarrow,
         cvariable_code_leftrightarrow, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->kind, ceq_kind_template);
        EXPECT_EQ(r.node->subkind, r.code);
        ASSERT_NE(ctempl_align_of(r.node), nullptr);
        const ceq* c = r.node->first_child;
        for (int i = 0; i < r.boxes; ++i, c = c->next) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, ceq_kind_box);
            EXPECT_EQ(c->parent, r.node);
            // The main box at level 0 (subkind 0), the label at the script level (subkind 1).
            EXPECT_EQ(c->subkind, i);
            EXPECT_EQ(c->size_level, i);
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, ceq_kind_stretchy);
        EXPECT_EQ(c->subkind, r.symbol);
        EXPECT_EQ(c->parent, r.node);
        EXPECT_EQ(c->next, nullptr);
        ceq_free_tree(r.node);
    }
    // Each class makes the symbols of its own side and kind only.
    EXPECT_EQ(ctempl_upper_horizontal::new_node(cvariable_code_underbrace), nullptr);
    EXPECT_EQ(ctempl_upper_horizontal::new_node(cvariable_code_horizontal_line), nullptr);
    EXPECT_EQ(ctempl_lower_horizontal::new_node(cvariable_code_overparen), nullptr);
    EXPECT_EQ(ctempl_over::new_node(cvariable_code_underbrace), nullptr);
    EXPECT_EQ(ctempl_over::new_node(cvariable_code_horizontal_triple_line), nullptr);
    EXPECT_EQ(ctempl_under::new_node(cvariable_code_overtilde), nullptr);
    EXPECT_EQ(ctempl_overarrow::new_node(cvariable_code_left_harpoon_down), nullptr);
    EXPECT_EQ(ctempl_underarrow::new_node(cvariable_code_right_harpoon_up), nullptr);
    EXPECT_EQ(ctempl_centerarrow::new_node(cvariable_code_right_harpoon_down), nullptr);
    EXPECT_EQ(ctempl_centerarrow::new_node(-1), nullptr);
    EXPECT_EQ(ctempl_over::new_node(500), nullptr);
}

TEST(BarFenceFactories, NewNodesTakeTheProgramsTemplateAlignment) {
    const int saved = ceqn_program().template_valign_setting;
    ceqn_program().template_valign_setting = 2;
    for (ceq* node : {ctempl_upper_horizontal::new_node(cvariable_code_overbrace),
                      ctempl_under::new_node(cvariable_code_horizontal_line),
                      ctempl_centerarrow::new_node(cvariable_code_rightarrow)}) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ctempl_align_of(node)->position, 2) << node->subkind;
        ceq_free_tree(node);
    }
    ceqn_program().template_valign_setting = saved;
}

// Both children of a bar take the template's level; the label of a horizontal fence its script
// level.
TEST(BarFenceSizeLevels, ChildrenTakeTheLevelsOfTheirPlace) {
    struct row {
        ceq* node;
        int level;
        int first, second, third;  // -1: no such child
    };
    const row rows[] = {
        {ctempl_upper_horizontal::new_node(cvariable_code_overbrace), 1, 1, script_size_level(1), 1},
        {ctempl_lower_horizontal::new_node(cvariable_code_underparen), 0, 0, script_size_level(0), 0},
        {ctempl_over::new_node(cvariable_code_horizontal_line), 2, 2, 2, -1},
        {ctempl_under::new_node(cvariable_code_underbrace), 1, 1, 1, -1},
        {ctempl_overarrow::new_node(cvariable_code_rightarrow), 2, 2, 2, -1},
        {ctempl_underarrow::new_node(cvariable_code_leftarrow), 1, 1, 1, -1},
        {ctempl_centerarrow::new_node(cvariable_code_leftrightarrow), 2, 2, 2, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.node->subkind);
        ceq* root = ceq_new_box(0, 0);
        ceq_set_children(root, r.node);
        ceq_apply_size_level(r.node, r.level);
        const ceq* c = r.node->first_child;
        EXPECT_EQ(r.node->size_level, r.level);
        EXPECT_EQ(c->size_level, r.first);
        EXPECT_EQ(c->next->size_level, r.second);
        if (r.third >= 0) {
            EXPECT_EQ(c->next->next->size_level, r.third);
        }
        ceq_free_tree(root);
    }
}

}  // namespace
