// The native text of spaces, struts, fills, line-space items, alignment marks and accents read
// back: what each item becomes, and which malformed items fail with code 2.
#include <gtest/gtest.h>

#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "layout/elements/chars/elem_accent.h"
#include "layout/qvf_test_support.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class InvisibleQvf : public qvf_test::QvfFixture {
protected:
    // The row read from a content item, or null (with the failure in `failure`).
    ceq* read_row(const std::string& items) {
        ceq_free_tree(root_);
        ceqn_import_mgr reader;
        root_ = read_text(k_head + items + k_tail, reader, 1);
        failure = reader.failure;
        return root_;
    }
    void TearDown() override {
        ceq_free_tree(root_);
        qvf_test::QvfFixture::TearDown();
    }
    std::uint32_t failure = 0;

private:
    ceq* root_ = nullptr;
};

TEST_F(InvisibleQvf, ItemsReadBackAsTheirNodes) {
    struct row {
        const char* text;
        int kind;
        int subkind;
        int code;
        int size_level;
    };
    const row rows[] = {
        {"\\SP(17)", ceq_kind_space, 17, 0, 1},
        {"\\SP[,,3](0)", ceq_kind_space, 0, 0, 3},
        {"\\MS", ceq_kind_mathstrut, 0, 0, 1},
        {"\\MSA", ceq_kind_mathstrut_ascent, 0, 0, 1},
        {"\\MSD", ceq_kind_mathstrut_descent, 0, 0, 1},
        {"\\MSH[,,3](4)", ceq_kind_mathstrut_h, 0, 4, 0},
        {"\\HF", ceq_kind_hfill, 0, 0, 1},
        {"&", ceq_kind_align, 0, 0, 1},
    };
    for (const row& r : rows) {
        ceq* root = read_row(r.text);
        ASSERT_NE(root, nullptr) << r.text << " failure " << failure;
        const ceq* n = root->first_child;
        ASSERT_NE(n, nullptr) << r.text;
        EXPECT_EQ(n->kind, r.kind) << r.text;
        EXPECT_EQ(n->subkind, r.subkind) << r.text;
        EXPECT_EQ(n->code, r.code) << r.text;
        EXPECT_EQ(n->size_level, r.size_level) << r.text;
        EXPECT_EQ(n->next, nullptr) << r.text;  // nothing after the item was swallowed
    }
}

TEST_F(InvisibleQvf, MalformedItemsFailWithCode2) {
    for (const char* text : {"\\SP(30)", "\\SP(-1)", "\\SP(x)", "\\SP()", "\\SP", "\\MSH(2)", "\\MSH(9)", "\\MSH(a)",
                             "\\LS(4,2,3.5)", "\\LS(1,2)", "\\LS(1,x,3)", "\\A(2){\\C(x)}", "\\A(2,q){\\C(x)}"}) {
        EXPECT_EQ(read_row(text), nullptr) << text;
        EXPECT_EQ(failure, fail_malformed_qvf) << text;
    }
}

TEST_F(InvisibleQvf, ALineSpaceItemSetsTheSpaceBeforeItsLine) {
    ceq* root = read_row("\\LS(1,2,3.5)\\C(a)");
    ASSERT_NE(root, nullptr) << failure;
    const auto* line = dynamic_cast<const cinfo_box*>(root->info);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->space_before.unit, cunit::unit_point);
    EXPECT_FLOAT_EQ(line->space_before.value, 3.5f);
    ASSERT_NE(root->first_child, nullptr);
    EXPECT_EQ(root->first_child->kind, ceq_kind_char);
}

TEST_F(InvisibleQvf, AnAccentHangsOnItsCharacterWithItsAttributes) {
    ceq* root = read_row("\\A[,,,,,,,,5](2,8){\\C(x)}");
    ASSERT_NE(root, nullptr) << failure;
    const ceq* c = root->first_child;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, ceq_kind_char) << c->kind;
    const auto* info = dynamic_cast<const cinfo_char*>(c->info);
    ASSERT_NE(info, nullptr);
    const ceq* a = info->accent_slot[caccent_above];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, accent_glyph_index(8));
    EXPECT_EQ(dynamic_cast<const cinfo_accent*>(a->info)->accent, 8);
}

TEST_F(InvisibleQvf, ElementsWriteWhatTheyRead) {
    const std::string items = "\\SP(5)\\MS\\MSA\\MSD\\MSH(3)\\HF&\\C(x)";
    const std::string text = round_trip(k_head + items + k_tail);
    EXPECT_NE(text.find(items), std::string::npos) << text;
}

}  // namespace

namespace {

// The kinds of a row's nodes in reading order, the children of boxes and templates in brackets:
// F fill, C character, A alignment mark, B box, T template, V stretchy symbol, ? anything else.
std::string kinds_of(const ceq* first) {
    std::string out;
    for (const ceq* n = first; n != nullptr; n = n->next) {
        switch (n->kind) {
            case ceq_kind_hfill:
                out += 'F';
                break;
            case ceq_kind_char:
                out += 'C';
                break;
            case ceq_kind_align:
                out += 'A';
                break;
            case ceq_kind_box:
                out += 'B';
                break;
            case ceq_kind_template:
                out += 'T';
                break;
            case ceq_kind_stretchy:
                out += 'V';
                break;
            default:
                out += '?';
                break;
        }
        if (n->first_child != nullptr) out += "[" + kinds_of(n->first_child) + "]";
    }
    return out;
}

// A fill's keyword stands alone: whatever follows it at once (the next item's backslash, an
// alignment mark, the "}" that closes its box, the end of a nested box) is read as it would be
// after any other item, so nothing after a fill is lost.
TEST_F(InvisibleQvf, AFillConsumesNothingAfterItsKeyword) {
    struct row {
        const char* items;
        const char* kinds;
    };
    const row rows[] = {
        {"\\HF\\C(x)", "FC"},
        {"\\C(a)\\HF\\HF\\C(b)", "CFFC"},
        {"\\HF&\\C(x)", "FAC"},
        {"\\HF\\T(46){\\B{\\HF}\\V(23)}\\HF", "FT[B[F]V]F"},
        {"\\T(3){\\B{\\C(x)\\HF}\\B{\\HF}\\V(15)}", "T[B[CF]B[F]V]"},
        {"\\HF", "F"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.items);
        const ceq* root = read_row(r.items);
        ASSERT_NE(root, nullptr) << "failure " << failure;
        EXPECT_EQ(kinds_of(root->first_child), r.kinds);
    }
    // Written back, the same items come out.
    const std::string items = "\\C(a)\\HF\\HF\\T(46){\\B{\\HF}\\V(23)}\\HF";
    const std::string text = round_trip(k_head + items + k_tail);
    EXPECT_NE(text.find(items), std::string::npos) << text;
}

}  // namespace
