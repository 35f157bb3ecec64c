// The text of the arrow-with-text, accent, wide and buildrel templates: each code's item is read
// into its node and written back unchanged (and again unchanged), malformed items fail with code 2,
// and the factories build the children the classes name.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/accents/ctempl_accents.h"
#include "layout/templates/accents/ctempl_wide.h"
#include "layout/templates/arrows/ctempl_arrow_text.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class ArrowAccentWideQvf : public qvf_test::QvfFixture {};

// One child as read: its kind, subkind and size level.
struct child_want {
    int kind;
    int subkind;
    int level;
};

struct item_case {
    const char* text;
    int code;
    int position;  // the record's position; -1: no record
    child_want children[3];
    int child_count;
};

constexpr int box = ceq_kind_box;
constexpr int multibox = ceq_kind_multibox;
constexpr int stretchy = ceq_kind_stretchy;
// Accent codes: the prime and the tilde.
constexpr int k_prime = 5;
constexpr int k_tilde = 4;

// Each code in each parameter form its shape writes; the written text is the item itself. The
// text boxes of the arrows are read at the script level with the subkinds of their roles.
const item_case k_items[] = {
    {"\\T(42){\\B{\\C(x)}\\V(30)}", ctempl_code_arrow_over_box, 0, {{box, 2, 1}, {stretchy, 30, 0}}, 2},
    {"\\T(42,2){\\B{}\\V(53)}", ctempl_code_arrow_over_box, 2, {{box, 2, 1}, {stretchy, 53, 0}}, 2},
    {"\\T(41,1){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(29)}",
     ctempl_code_arrow_under_box,
     1,
     {{multibox, 0, 1}, {stretchy, 29, 0}},
     2},
    {"\\T(40){\\B{\\C(u)}\\B{\\C(o)}\\V(47)}",
     ctempl_code_arrow_under_over_box,
     0,
     {{box, 1, 1}, {box, 2, 1}, {stretchy, 47, 0}},
     3},
    {"\\T(48){\\B{\\C(x)}\\A(0,5)}", ctempl_code_left_accent, -1, {{box, 0, 0}, {ceq_kind_accent, 0, 0}}, 2},
    {"\\T(49){\\B{\\C(xy)}\\A(2,4)}", ctempl_code_upper_accent, -1, {{box, 0, 0}, {ceq_kind_accent, 2, 0}}, 2},
    {"\\T(50){\\M(0,0){\\B{\\C(a)}\\B{}}\\A(1,5)}",
     ctempl_code_right_accent,
     -1,
     {{multibox, 0, 0}, {ceq_kind_accent, 1, 0}},
     2},
    {"\\T(52){\\B{\\C(d)}\\B{\\S(187)}}", ctempl_code_buildrel, 0, {{box, 0, 0}, {box, 0, 0}}, 2},
    {"\\T(52,2){\\B{}\\M(0,0){\\B{}\\B{}}}", ctempl_code_buildrel, 2, {{box, 0, 0}, {multibox, 0, 0}}, 2},
    {"\\T(53){\\B{\\C(x)}\\VS(523)}", ctempl_code_wide, -1, {{box, 0, 0}, {ceq_kind_widesymbol, 523, 0}}, 2},
};

TEST_F(ArrowAccentWideQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        EXPECT_EQ(ceq_sibling_count(node->first_child), c.child_count);
        const cinfo_align* a = ctempl_align_of(node);
        if (c.position < 0) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->position, c.position);
        }
        const ceq* child = node->first_child;
        for (int i = 0; i < c.child_count && child != nullptr; ++i, child = child->next) {
            SCOPED_TRACE(i);
            EXPECT_EQ(child->kind, c.children[i].kind);
            if (child->kind != multibox) {
                EXPECT_EQ(child->subkind, c.children[i].subkind);
            }
            EXPECT_EQ(child->size_level, c.children[i].level);
        }
        ceq_free_tree(root);

        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(ArrowAccentWideQvf, ParametersAreReadByTheirShape) {
    struct row {
        const char* text;
        const char* back;  // as written again
    };
    const row rows[] = {
        // Shape B: the position only from exactly two parameters.
        {"\\T(42,1,3){\\B{}\\V(30)}", "\\T(42){\\B{}\\V(30)}"},
        {"\\T(40,0){\\B{}\\B{}\\V(31)}", "\\T(40){\\B{}\\B{}\\V(31)}"},
        {"\\T(52,1){\\B{}\\B{}}", "\\T(52,1){\\B{}\\B{}}"},
        // Shape A: whatever follows the code is dropped.
        {"\\T(49,2){\\B{}\\A(2,8)}", "\\T(49){\\B{}\\A(2,8)}"},
        {"\\T(53,1,1){\\B{}\\VS(525)}", "\\T(53){\\B{}\\VS(525)}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(written(r.text), r.back);
    }
}

TEST_F(ArrowAccentWideQvf, WholeEquationsWriteTheSameTextTheSecondTime) {
    const std::string text = k_head +
                             "\\T(40,1){\\B{\\T(49){\\B{\\C(k)}\\A(2,12)}}\\B{\\T(53){\\B{\\C(a)\\C(b)}\\VS(525)}}"
                             "\\V(50)}\\T(50){\\B{\\T(52){\\B{\\C(d)}\\B{\\T(41){\\B{}\\V(29)}}}}\\A(1,6)}" +
                             k_tail;
    const std::string first = round_trip(text);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(round_trip(first), first);
}

TEST_F(ArrowAccentWideQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(42){\\B{}}",                        // the arrow is missing
             "\\T(42){\\B{}\\B{}\\V(30)}",            // one box too many
             "\\T(41){\\V(30)\\B{}}",                 // a symbol where the box belongs
             "\\T(40){\\B{}\\V(30)}",                 // one text box too few
             "\\T(40){\\B{}\\B{}\\C(x)}",             // the arrow must be a stretchy item
             "\\T(48){\\B{}\\V(30)}",                 // an accent template holds an accent
             "\\T(49){\\B{}}",                        // ... and needs it
             "\\T(50){\\B{}\\A(1)}",                  // an accent without its code
             "\\T(49){\\B{}\\A(2,4)\\A(2,5)}",        // one accent too many
             "\\T(53){\\B{}\\V(41)}",                 // the wide symbol is a "\VS" item
             "\\T(53){\\B{}\\VS()}",                  // ... with its symbol
             "\\T(52){\\B{}}",                        // a buildrel has two boxes
             "\\T(52){\\B{}\\B{}\\B{}}",              // and no more
             "\\T(52)\\B{}\\B{}}",                    // no opening brace
             "\\T(53){\\B{}\\VS(523)\\C(x)}",         // something after the symbol
             "\\T(52){\\T(49){\\B{}\\A(2,4)}\\B{}}",  // a template where a box belongs
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

TEST(ArrowAccentWideFactories, BuildTheChildrenOfTheirClasses) {
    struct row {
        ceq* node;
        int code;
        bool record;
        child_want children[3];
        int child_count;
    };
    const row rows[] = {
        {ctempl_arrow_over_box::new_node(cvariable_code_rightarrow),
         ctempl_code_arrow_over_box,
         true,
         {{box, 2, 1}, {stretchy, cvariable_code_rightarrow, 0}},
         2},
        {ctempl_arrow_under_box::new_node(cvariable_code_lright_lleft_harpoons),
         ctempl_code_arrow_under_box,
         true,
         {{box, 1, 1}, {stretchy, cvariable_code_lright_lleft_harpoons, 0}},
         2},
        {ctempl_arrow_under_over_box::new_node(cvariable_code_leftrightarrow),
         ctempl_code_arrow_under_over_box,
         true,
         {{box, 1, 1}, {box, 2, 1}, {stretchy, cvariable_code_leftrightarrow, 0}},
         3},
        {ctempl_left_accent::new_node(k_prime),
         ctempl_code_left_accent,
         false,
         {{box, 0, 0}, {ceq_kind_accent, caccent_before, 0}},
         2},
        {ctempl_upper_accent::new_node(k_tilde),
         ctempl_code_upper_accent,
         false,
         {{box, 0, 0}, {ceq_kind_accent, caccent_above, 0}},
         2},
        {ctempl_right_accent::new_node(k_prime),
         ctempl_code_right_accent,
         false,
         {{box, 0, 0}, {ceq_kind_accent, caccent_after, 0}},
         2},
        {ctempl_wide::new_node(ceqn_symbol_widetriangle),
         ctempl_code_wide,
         false,
         {{box, 0, 0}, {ceq_kind_widesymbol, ceqn_symbol_widetriangle, 0}},
         2},
        {ctempl_buildrel::new_node(), ctempl_code_buildrel, true, {{box, 0, 0}, {box, 0, 0}}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->kind, ceq_kind_template);
        EXPECT_EQ(r.node->subkind, r.code);
        EXPECT_EQ(ctempl_align_of(r.node) != nullptr, r.record);
        EXPECT_EQ(ceq_sibling_count(r.node->first_child), r.child_count);
        const ceq* c = r.node->first_child;
        for (int i = 0; i < r.child_count && c != nullptr; ++i, c = c->next) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c->kind, r.children[i].kind);
            EXPECT_EQ(c->subkind, r.children[i].subkind);
            EXPECT_EQ(c->size_level, r.children[i].level);
            EXPECT_EQ(c->parent, r.node);
        }
        ceq_free_tree(r.node);
    }
}

TEST(ArrowAccentWideFactories, AnArrowTemplateTakesOnlyTheArrowsOfItsPalette) {
    // The nine codes of the long-arrow palette make templates of all three classes.
    for (const std::int32_t code : {cvariable_code_rightarrow, cvariable_code_leftarrow, cvariable_code_leftrightarrow,
                                    cvariable_code_lright_sleft_arrows, cvariable_code_sright_lleft_arrows,
                                    cvariable_code_lright_lleft_arrows, cvariable_code_lright_sleft_harpoons,
                                    cvariable_code_sright_lleft_harpoons, cvariable_code_lright_lleft_harpoons}) {
        SCOPED_TRACE(code);
        for (ceq* node : {ctempl_arrow_over_box::new_node(code), ctempl_arrow_under_box::new_node(code),
                          ctempl_arrow_under_over_box::new_node(code)}) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(ceq_last_sibling(node->first_child)->subkind, code);
            ceq_free_tree(node);
        }
    }
    // Single harpoons, vertical arrows, other stretchy codes and no code at all make none.
    for (const std::int32_t code :
         std::initializer_list<std::int32_t>{cvariable_code_right_harpoon_up, cvariable_code_uparrow,
                                             cvariable_code_lparen, cvariable_code_horizontal_line, -1, 63, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ctempl_arrow_over_box::new_node(code), nullptr);
        EXPECT_EQ(ctempl_arrow_under_box::new_node(code), nullptr);
        EXPECT_EQ(ctempl_arrow_under_over_box::new_node(code), nullptr);
    }
}

}  // namespace
