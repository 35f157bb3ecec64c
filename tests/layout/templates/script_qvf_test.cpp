// The text of the script templates: each code's item, with the mode written alone, with the mode
// and value, or not at all, reads into its node and writes back unchanged; what a mode does not
// keep is dropped; malformed items fail with code 2.
#include <gtest/gtest.h>

#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/scripts/ctempl_scripts.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)";
const std::string k_tail = "}}";

class ScriptQvf : public qvf_test::QvfFixture {
protected:
    // The items after the base as written back after reading them.
    std::string written(const std::string& items) {
        const std::string text = round_trip(k_head + items + k_tail);
        const std::size_t at = text.find("\\T(");
        const std::size_t end = text.rfind("}\r}");
        if (at == std::string::npos || end == std::string::npos || end < at) return "?" + text;
        return text.substr(at, end - at);
    }
};

struct item_case {
    const char* text;  // also what is written back
    int code;
    int mode;
    int value;
    int boxes;
};

// Every code with its mode left out (automatic), a mode alone, and the shifted mode with its value.
const item_case k_items[] = {
    {"\\T(15){\\B{\\C(i)}\\B{\\C(2)}}", ctempl_code_subscript_superscript, 0, 0, 2},
    {"\\T(15,3){\\B{\\C(i)}\\B{}}", ctempl_code_subscript_superscript, 3, 0, 2},
    {"\\T(15,5,-20){\\B{}\\B{\\C(2)}}", ctempl_code_subscript_superscript, 5, -20, 2},
    {"\\T(16){\\B{\\C(i)}}", ctempl_code_subscript, 0, 0, 1},
    {"\\T(16,1){\\B{\\C(i)}}", ctempl_code_subscript, 1, 0, 1},
    {"\\T(16,5,7){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}}", ctempl_code_subscript, 5, 7, 1},
    {"\\T(17){\\B{\\C(2)}}", ctempl_code_superscript, 0, 0, 1},
    {"\\T(17,4){\\B{\\C(2)}}", ctempl_code_superscript, 4, 0, 1},
    {"\\T(17,5,100){\\B{}}", ctempl_code_superscript, 5, 100, 1},
    {"\\T(18){\\B{\\C(1)}\\B{\\C(2)}}", ctempl_code_lsubscript_lsuperscript, 0, 0, 2},
    {"\\T(18,2){\\B{\\C(1)}\\B{\\C(2)}}", ctempl_code_lsubscript_lsuperscript, 2, 0, 2},
    {"\\T(18,5,-100){\\B{}\\B{}}", ctempl_code_lsubscript_lsuperscript, 5, -100, 2},
    {"\\T(19){\\B{\\C(6)}}", ctempl_code_lsubscript, 0, 0, 1},
    {"\\T(19,3){\\B{\\C(6)}}", ctempl_code_lsubscript, 3, 0, 1},
    {"\\T(19,5,1){\\B{\\C(6)}}", ctempl_code_lsubscript, 5, 1, 1},
    {"\\T(20){\\B{\\C(1)}}", ctempl_code_lsuperscript, 0, 0, 1},
    {"\\T(20,1){\\B{\\C(1)}}", ctempl_code_lsuperscript, 1, 0, 1},
    {"\\T(20,5,-3){\\B{\\C(1)}}", ctempl_code_lsuperscript, 5, -3, 1},
};

TEST_F(ScriptQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child->next;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        ASSERT_EQ(ceq_sibling_count(node->first_child), c.boxes);
        const cinfo_align* a = ctempl_align_of(node);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mode, c.mode);
        EXPECT_EQ(a->value, c.value);
        // Script boxes are read at the script level of the template's (0 here), with the box
        // subkinds of their places.
        int subkind = 1;
        for (const ceq* b = node->first_child; b != nullptr; b = b->next, ++subkind) {
            EXPECT_EQ(b->size_level, 1);
            if (b->kind == ceq_kind_box) {
                EXPECT_EQ(b->subkind, subkind);
            }
        }
        ceq_free_tree(root);

        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(ScriptQvf, ParametersAreKeptAsTheirModeWritesThem) {
    struct row {
        const char* text;
        int mode;
        int value;
        const char* back;
    };
    const row rows[] = {
        // Mode 0 written out reads as mode 0 and is left out again.
        {"\\T(16,0){\\B{}}", 0, 0, "\\T(16){\\B{}}"},
        // A value is read whatever the mode, but only mode 5 writes it.
        {"\\T(16,2,9){\\B{}}", 2, 9, "\\T(16,2){\\B{}}"},
        {"\\T(19,0,9){\\B{}}", 0, 9, "\\T(19){\\B{}}"},
        // A mode above 5 is kept as it stands (the layout reads it as mode 0).
        {"\\T(20,9){\\B{}}", 9, 0, "\\T(20,9){\\B{}}"},
        {"\\T(15,5){\\B{}\\B{}}", 5, 0, "\\T(15,5,0){\\B{}\\B{}}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + r.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const cinfo_align* a = ctempl_align_of(root->first_child->next);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mode, r.mode);
        EXPECT_EQ(a->value, r.value);
        ceq_free_tree(root);
        EXPECT_EQ(written(r.text), r.back);
    }
}

TEST_F(ScriptQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(16){\\B{}\\B{}}",   // a subscript has one box
             "\\T(15){\\B{}}",        // a pair has two
             "\\T(17){\\C(2)}",       // a character where the box belongs
             "\\T(20){\\V(3)}",       // a symbol where the box belongs
             "\\T(18)\\B{}\\B{}}",    // no opening brace
             "\\T(19){\\B{}\\C(x)}",  // something else before the closing brace
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

TEST(ScriptFactories, BuildTheirBoxesAtScriptLevelAndPassLevelsOn) {
    struct row {
        ceq* node;
        int code;
        int boxes;
    };
    const row rows[] = {
        {ctempl_subscript_superscript::new_node(), ctempl_code_subscript_superscript, 2},
        {ctempl_subscript::new_node(), ctempl_code_subscript, 1},
        {ctempl_superscript::new_node(), ctempl_code_superscript, 1},
        {ctempl_lsubscript_lsuperscript::new_node(), ctempl_code_lsubscript_lsuperscript, 2},
        {ctempl_lsubscript::new_node(), ctempl_code_lsubscript, 1},
        {ctempl_lsuperscript::new_node(), ctempl_code_lsuperscript, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->kind, ceq_kind_template);
        EXPECT_EQ(r.node->subkind, r.code);
        const cinfo_align* a = ctempl_align_of(r.node);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->mode, 0);
        EXPECT_EQ(a->value, 0);
        EXPECT_EQ(a->position, 0);
        ASSERT_EQ(ceq_sibling_count(r.node->first_child), r.boxes);
        int subkind = 1;
        for (const ceq* b = r.node->first_child; b != nullptr; b = b->next, ++subkind) {
            EXPECT_EQ(b->kind, ceq_kind_box);
            EXPECT_EQ(b->subkind, subkind);
            EXPECT_EQ(b->size_level, 1);
        }
        // A level given to the template goes to every script box as its script level.
        for (const auto& [level, script] : {std::pair{0, 1}, {1, 2}, {2, 10}, {3, 4}, {8, 9}, {5, 5}}) {
            ceq_apply_size_level(r.node, level);
            for (const ceq* b = r.node->first_child; b != nullptr; b = b->next) EXPECT_EQ(b->size_level, script);
        }
        ceq_free_tree(r.node);
    }
}

}  // namespace
