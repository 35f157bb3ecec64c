// The stretchy-symbol classes as a family: every code makes its node with the right record, writes
// its "\V" text and reads it back; the spare double-line codes become the double line; the
// integral count and the frame type travel through the text, and a count is kept within 1-3.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "layout/qvf_test_support.h"
#include "layout/stretchy/cvariable_box.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_fences.h"
#include "layout/stretchy/cvariable_integrals.h"
#include "layout/stretchy/cvariable_lines.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

enum class record { none, stretch, boxstyle };

// What the code table gives each code, written out independently of the generated table.
struct code_row {
    int code;
    record rec;
    std::string text;  // what write appends after "\V" for the node made with value 2 (count) or 7 (frame)
    int subkind;       // of the node made or read
};

std::vector<code_row> code_rows() {
    const std::set<int> glyph_drawn = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 33, 34, 39, 40, 41, 42, 43, 44};
    const std::set<int> counted = {1, 2, 43, 44};
    std::vector<code_row> rows;
    for (int code = 0; code < 63; ++code) {
        const int own = code == 60 || code == 61 ? 25 : code;
        std::string text = "(" + std::to_string(own);
        if (counted.count(code) != 0) text += ",2";
        if (code == 38) text += ",7";
        const record rec = code == 38                     ? record::boxstyle
                           : glyph_drawn.count(code) != 0 ? record::stretch
                                                          : record::none;
        rows.push_back({code, rec, text + ")", own});
    }
    return rows;
}

record record_of(const ceq* node) {
    if (node->info == nullptr) return record::none;
    if (dynamic_cast<const cinfo_stretch*>(node->info) != nullptr) return record::stretch;
    if (dynamic_cast<const cinfo_boxstyle*>(node->info) != nullptr) return record::boxstyle;
    ADD_FAILURE() << "unexpected record on code " << node->subkind;
    return record::none;
}

class StretchyClasses : public qvf_test::QvfFixture {
protected:
    // The first node of the row read from `items`, or null (the failure in `failure`).
    ceq* read_item(const std::string& items, int level = 0) {
        ceq_free_tree(root_);
        ceqn_import_mgr reader;
        root_ = read_text(k_head + items + k_tail, reader, level);
        failure = reader.failure;
        return root_ != nullptr ? root_->first_child : nullptr;
    }
    static std::string written(ceq* node) {
        ceqn eqn;
        mystring out;
        ceqn_export_mgr::write_variable(&eqn, &out, node);
        return qvf_test::text_of(out);
    }
    void TearDown() override {
        ceq_free_tree(root_);
        qvf_test::QvfFixture::TearDown();
    }
    std::uint32_t failure = 0;

private:
    ceq* root_ = nullptr;
};

TEST_F(StretchyClasses, EveryCodeCreatesWritesAndReadsItsText) {
    for (const code_row& r : code_rows()) {
        SCOPED_TRACE(r.code);
        const int value = r.code == 38 ? 7 : 2;
        ceq* made = cvariable_new_node(r.code, value);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->kind, ceq_kind_stretchy);
        EXPECT_EQ(made->subkind, r.subkind);
        EXPECT_EQ(record_of(made), r.rec);
        if (const auto* st = dynamic_cast<const cinfo_stretch*>(made->info)) {
            EXPECT_EQ(st->variant_used, 0);
            EXPECT_EQ(st->variant, 0);
        }
        const std::string text = std::string("\\V") + r.text;
        EXPECT_EQ(written(made), text);
        ceq_free_tree(made);

        // Read from the text as the code names it, with any spare code, at a size level.
        const std::string source = "\\V(" + std::to_string(r.code) + (r.code == 38 ? ",7" : ",2") + ")";
        ceq* read = read_item(source, 2);
        ASSERT_NE(read, nullptr) << source << " failure " << failure;
        EXPECT_EQ(read->kind, ceq_kind_stretchy);
        EXPECT_EQ(read->subkind, r.subkind);
        EXPECT_EQ(read->size_level, 2);
        EXPECT_EQ(record_of(read), r.rec);
        EXPECT_EQ(written(read), text);
    }
}

TEST_F(StretchyClasses, EachCodeIsServedByItsOwnClassButTheSpareDoubleLines) {
    std::set<const ceqn_element*> classes;
    for (int code = 0; code < cvariable_code_count; ++code) {
        const ceqn_element* registered = variable_element_for_code(code);
        ASSERT_NE(registered, nullptr) << code;
        EXPECT_EQ(registered, cvariable_element::for_code(code)) << code;
        classes.insert(registered);
    }
    EXPECT_EQ(classes.size(), 61u);
    EXPECT_EQ(variable_element_for_code(60), &cvariable_horizontal_double_line::instance);
    EXPECT_EQ(variable_element_for_code(61), &cvariable_horizontal_double_line::instance);
    EXPECT_EQ(variable_element_for_code(cvariable_code_lparen), &cvariable_lparen::instance);
    EXPECT_EQ(cvariable_element::for_code(-1), nullptr);
    EXPECT_EQ(cvariable_element::for_code(cvariable_code_count), nullptr);
    EXPECT_EQ(cvariable_new_node(cvariable_code_count), nullptr);
}

TEST_F(StretchyClasses, ShareSpacingClassZeroAndNeverTakeTheCaret) {
    for (int code = 0; code < cvariable_code_count; ++code) {
        const ceqn_element* e = variable_element_for_code(code);
        ceq* node = cvariable_new_node(code);
        EXPECT_EQ(e->left_spacing_class(), 0) << code;
        EXPECT_EQ(e->right_spacing_class(), 0) << code;
        EXPECT_EQ(e->entry_box(node), nullptr) << code;
        ceq_free_tree(node);
    }
}

TEST_F(StretchyClasses, ParametersAfterTheCodeAreIgnoredWhereTheClassTakesNone) {
    ceq* n = read_item("\\V(3,7)");
    ASSERT_NE(n, nullptr) << failure;
    EXPECT_EQ(n->subkind, cvariable_code_lparen);
    EXPECT_EQ(n->code, 0);
    EXPECT_EQ(written(n), "\\V(3)");
}

TEST_F(StretchyClasses, AttributesAndTheFollowingNodeSurviveTheItem) {
    ceq* n = read_item("\\V[,,3](23)\\C(b)", 0);
    ASSERT_NE(n, nullptr) << failure;
    EXPECT_EQ(n->subkind, cvariable_code_horizontal_line);
    EXPECT_EQ(n->size_level, 3);
    ASSERT_NE(n->next, nullptr);
    ceqn eqn;
    mystring out;
    EXPECT_EQ(ceqn_export_mgr::write_variable(&eqn, &out, n), n->next);
}

TEST_F(StretchyClasses, ValuedItemsNeedTheirSecondParameter) {
    struct row {
        const char* text;
        std::uint32_t failure;
    };
    const row rows[] = {
        {"\\V(1)", fail_malformed_qvf},
        {"\\V(44)", fail_malformed_qvf},
        {"\\V(38)", fail_malformed_qvf},
        {"\\V(1,99999999999)", fail_malformed_qvf},
        {"\\V(38,99999999999)", fail_malformed_qvf},
        // Text that is no number.
        {"\\V(1,x)", fail_malformed_qvf},
        {"\\V(38,x12y)", fail_malformed_qvf},
        {"\\V(2,)", fail_malformed_qvf},
    };
    for (const row& r : rows) {
        EXPECT_EQ(read_item(r.text), nullptr) << r.text;
        EXPECT_EQ(failure, r.failure) << r.text;
    }
    ceq* frame = read_item("\\V(38, 12 )");
    ASSERT_NE(frame, nullptr) << failure;
    ASSERT_NE(dynamic_cast<const cinfo_boxstyle*>(frame->info), nullptr);
    EXPECT_EQ(dynamic_cast<const cinfo_boxstyle*>(frame->info)->frame_type, 12);
    EXPECT_EQ(written(frame), "\\V(38,12)");
}

// A count read from text used to be kept as it stood: drawing loops that many times and the
// sign row's width grows with it. Signs stand one to three side by side.
TEST_F(StretchyClasses, TheIntegralCountIsKeptWithinOneToThree) {
    struct row {
        const char* text;
        int count;
    };
    const row rows[] = {
        {"\\V(1,1)", 1},          {"\\V(2,3)", 3}, {"\\V(43,2)", 2}, {"\\V(44,4)", 3},
        {"\\V(1,2147483647)", 3}, {"\\V(1,0)", 1}, {"\\V(1,-5)", 1},
    };
    for (const row& r : rows) {
        ceq* n = read_item(r.text);
        ASSERT_NE(n, nullptr) << r.text << " failure " << failure;
        EXPECT_EQ(n->code, r.count) << r.text;
        EXPECT_EQ(cvariable_element::sign_count(n), r.count) << r.text;
    }
    ceq* made = cvariable_integral::new_node(1000);
    EXPECT_EQ(made->code, 3);
    EXPECT_EQ(written(made), "\\V(1,3)");
    // A count set on the node by other means is still read within the bounds.
    made->code = 50;
    EXPECT_EQ(cvariable_element::sign_count(made), 3);
    ceq_free_tree(made);
}

TEST_F(StretchyClasses, TheFrameTypeIsKeptInItsRecord) {
    ceq* frame = cvariable_box::new_node(36);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(dynamic_cast<const cinfo_boxstyle*>(frame->info), nullptr);
    EXPECT_EQ(dynamic_cast<const cinfo_boxstyle*>(frame->info)->frame_type, 36);
    EXPECT_EQ(frame->code, 0);
    EXPECT_EQ(written(frame), "\\V(38,36)");
    ceq_free_tree(frame);
}

TEST_F(StretchyClasses, ANullNodeWritesNothing) {
    ceqn eqn;
    mystring out;
    EXPECT_EQ(cvariable_lparen::instance.write(&eqn, &out, nullptr), nullptr);
    EXPECT_EQ(out.length(), 0u);
}

}  // namespace
