// The under and over script templates: their text read into nodes and written back unchanged
// (shape A for code 21, shape B for codes 22 and 23), malformed items refused with code 2, the
// factories' nodes, and the size levels passed to the main box and the scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_layout.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/scripts/ctempl_underover.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class UnderOverQvf : public qvf_test::QvfFixture {};

struct item_case {
    const char* text;
    int code;
    bool record;                    // the node carries an alignment record
    int position;                   // its position
    std::vector<int> box_subkinds;  // of the children in order (-1: a multibox)
    std::vector<int> levels;        // the children's size levels
};

// Each code as its shape writes it, read at level 0; the written text is the item itself.
const item_case k_items[] = {
    {"\\T(21){\\B{\\C(x)}\\B{\\C(n)}\\B{\\C(m)}}", ctempl_code_under_over_script, false, 0, {0, 1, 2}, {0, 1, 1}},
    {"\\T(21){\\B{}\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{}}",
     ctempl_code_under_over_script,
     false,
     0,
     {0, -1, 2},
     {0, 1, 1}},
    {"\\T(22){\\B{\\C(lim)}\\B{\\C(n)}}", ctempl_code_under_script, true, 0, {0, 1}, {0, 1}},
    {"\\T(22,2){\\B{\\C(x)}\\B{\\C(n)}}", ctempl_code_under_script, true, 2, {0, 1}, {0, 1}},
    // The over script is read with the first script's subkind.
    {"\\T(23){\\B{\\S(187)}\\B{\\C(def)}}", ctempl_code_over_script, true, 0, {0, 1}, {0, 1}},
    {"\\T(23,1){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(n)}}", ctempl_code_over_script, true, 1, {-1, 1}, {0, 1}},
};

TEST_F(UnderOverQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        EXPECT_EQ(node->next, nullptr);
        const cinfo_align* a = ctempl_align_of(node);
        EXPECT_EQ(a != nullptr, c.record);
        if (a != nullptr) {
            EXPECT_EQ(a->position, c.position);
        }
        ASSERT_EQ(ceq_sibling_count(node->first_child), static_cast<int>(c.box_subkinds.size()));
        const ceq* child = node->first_child;
        for (std::size_t i = 0; i < c.box_subkinds.size(); ++i, child = child->next) {
            SCOPED_TRACE(i);
            if (c.box_subkinds[i] < 0) {
                EXPECT_EQ(child->kind, ceq_kind_multibox);
            } else {
                EXPECT_EQ(child->kind, ceq_kind_box);
                EXPECT_EQ(child->subkind, c.box_subkinds[i]);
            }
            EXPECT_EQ(child->size_level, c.levels[i]);
        }
        ceq_free_tree(root);

        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(UnderOverQvf, ScriptsInsideAScriptAreReadAtTheScriptLevelOfTheirTemplate) {
    // The template stands in a level-1 box: its main box is level 1, its scripts level 2.
    ceqn_import_mgr reader;
    ceq* root = read_text(k_head + "\\T(21){\\B{\\C(x)}\\B{\\C(n)}\\B{\\C(m)}}" + k_tail, reader, 1);
    ASSERT_NE(root, nullptr) << "failure " << reader.failure;
    const ceq* node = root->first_child;
    EXPECT_EQ(node->first_child->size_level, 1);
    EXPECT_EQ(node->first_child->next->size_level, script_size_level(1));
    EXPECT_EQ(node->first_child->next->next->size_level, script_size_level(1));
    ceq_free_tree(root);
}

TEST_F(UnderOverQvf, ParametersAreReadByTheirShape) {
    struct row {
        const char* text;
        bool record;
        int position;
        const char* back;  // as written again
    };
    const row rows[] = {
        // Code 21 reads no parameter and keeps no record.
        {"\\T(21,2){\\B{}\\B{}\\B{}}", false, 0, "\\T(21){\\B{}\\B{}\\B{}}"},
        // Codes 22 and 23 read the position only from exactly two parameters.
        {"\\T(22,1,4){\\B{}\\B{}}", true, 0, "\\T(22){\\B{}\\B{}}"},
        {"\\T(23,0){\\B{}\\B{}}", true, 0, "\\T(23){\\B{}\\B{}}"},
        {"\\T(23,2.7){\\B{}\\B{}}", true, 2, "\\T(23,2){\\B{}\\B{}}"},
        {"\\T( 22 , 1 ){\\B{}\\B{}}", true, 1, "\\T(22,1){\\B{}\\B{}}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + r.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const cinfo_align* a = ctempl_align_of(root->first_child);
        EXPECT_EQ(a != nullptr, r.record);
        if (a != nullptr) {
            EXPECT_EQ(a->position, r.position);
        }
        ceq_free_tree(root);
        EXPECT_EQ(written(r.text), r.back);
    }
}

TEST_F(UnderOverQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(21){\\B{}\\B{}}",                // code 21 has three boxes
             "\\T(22){\\B{}}",                     // code 22 has two
             "\\T(23){\\B{}\\B{}\\B{}}",           // one box too many
             "\\T(22){\\B{}\\V(23)}",              // a stretchy item where a script belongs
             "\\T(23){\\T(22){\\B{}\\B{}}\\B{}}",  // a template where the main box belongs
             "\\T(21)\\B{}\\B{}\\B{}}",            // no opening brace
             "\\T(22){\\B{}\\B{}x}",               // something else where the closing brace belongs
             "\\T(21){\\B{}\\B{}\\C(x)}",          // a character where a box belongs
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

TEST_F(UnderOverQvf, ANewOverScriptWritesItsCodeAloneAndReadsBackWithARecord) {
    ceq* made = ctempl_over_script::new_node();
    ceq_set_children(made->first_child, qvf_test::typed('x'));
    ceqn_import_mgr nothing_read;
    const std::string text = write_read(nothing_read, qv::test::box_of({made}));
    const std::size_t at = text.find("\\T(23){\\B{\\C(x)}\\B{}}");
    ASSERT_NE(at, std::string::npos) << text;

    ceqn_import_mgr reader;
    ceq* root = read_text(text, reader);
    ASSERT_NE(root, nullptr) << "failure " << reader.failure;
    const ceq* node = root->first_child;
    ASSERT_NE(ctempl_align_of(node), nullptr);
    EXPECT_EQ(ctempl_align_of(node)->position, 0);
    EXPECT_EQ(node->first_child->next->subkind, 1);
    ceq_free_tree(root);
}

class UnderOverFactories : public ::testing::Test {
protected:
    void TearDown() override { ceqn_program() = saved_; }
    ceqn_program_values saved_ = ceqn_program();
};

TEST_F(UnderOverFactories, BuildTheirBoxesAndOnlyCode22TakesTheTemplateAlignment) {
    ceqn_program().template_valign_setting = 2;
    struct row {
        ceq* node;
        int code;
        bool record;
        std::vector<int> subkinds;
    };
    const row rows[] = {
        {ctempl_under_over_script::new_node(), ctempl_code_under_over_script, false, {0, 1, 2}},
        {ctempl_under_script::new_node(), ctempl_code_under_script, true, {0, 1}},
        {ctempl_over_script::new_node(), ctempl_code_over_script, false, {0, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->kind, ceq_kind_template);
        EXPECT_EQ(r.node->subkind, r.code);
        const cinfo_align* a = ctempl_align_of(r.node);
        EXPECT_EQ(a != nullptr, r.record);
        if (a != nullptr) {
            EXPECT_EQ(a->position, 2);
        }
        ASSERT_EQ(ceq_sibling_count(r.node->first_child), static_cast<int>(r.subkinds.size()));
        const ceq* c = r.node->first_child;
        for (std::size_t i = 0; i < r.subkinds.size(); ++i, c = c->next) {
            EXPECT_EQ(c->kind, ceq_kind_box);
            EXPECT_EQ(c->subkind, r.subkinds[i]);
            EXPECT_EQ(c->parent, r.node);
            // The main box at level 0, the scripts at level 1.
            EXPECT_EQ(c->size_level, i == 0 ? 0 : 1);
        }
        EXPECT_EQ(ceqn_element_for_node(r.node)->entry_box(r.node), r.node->first_child);
        ceq_free_tree(r.node);
    }
}

TEST_F(UnderOverFactories, SizeLevelsGoToTheMainBoxAndTheScriptLevelToEveryScript) {
    struct row {
        int level;
        int main;
        int script;
    };
    // Script levels as the size services map them: 0 to 1, 1 to 2, 2 to 10, 3 to 4.
    const row rows[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 10}, {3, 3, 4}};
    for (ceq* (*make)() :
         {&ctempl_under_over_script::new_node, &ctempl_under_script::new_node, &ctempl_over_script::new_node}) {
        ceq* node = make();
        // A character deep in the last script follows its box.
        ceq* deep = qvf_test::typed('n');
        ceq_set_children(ceq_last_sibling(node->first_child), deep);
        for (const row& r : rows) {
            SCOPED_TRACE(testing::Message() << "code " << node->subkind << " level " << r.level);
            node->reset_layout(r.level);
            ceqn_element_for_node(node)->set_size_level(node, r.level);
            EXPECT_EQ(node->first_child->size_level, r.main);
            for (const ceq* c = node->first_child->next; c != nullptr; c = c->next) EXPECT_EQ(c->size_level, r.script);
            EXPECT_EQ(deep->size_level, r.script);
        }
        ceq_free_tree(node);
    }
}

}  // namespace
