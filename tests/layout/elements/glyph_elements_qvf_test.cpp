// The native text of large operators, integral signs and wide symbols: what each item becomes,
// what is written back, and which malformed items fail with code 2.
#include <gtest/gtest.h>

#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/qvf_test_support.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class GlyphQvf : public qvf_test::QvfFixture {
protected:
    // The row read from content items, or null (with the failure in `failure`).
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

TEST_F(GlyphQvf, ItemsReadBackAsTheirNodes) {
    struct row {
        const char* text;
        int kind;
        int subkind;
        int symbol;  // the record's (-1: no record)
        int count;
        int size_level;
        int color;
        std::uint32_t flags;  // attribute bits expected set
    };
    const row rows[] = {
        {"\\L(450,2)", ceq_kind_largeop, 450, 450, 2, 1, 0, 0},
        {"\\L [,,3,,,,14,2,2](389,1)", ceq_kind_largeop, 389, 389, 1, 3, 2,
         CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR},
        {"\\I(1,2)", ceq_kind_integral, 1, 0, 2, 1, 0, 0},
        // The colour of an integral or wide symbol is marked as given too, as the writer expects.
        {"\\I[,,,,,,,,2](3,3)", ceq_kind_integral, 3, 0, 3, 1, 2, CEQ_HAS_COLOR},
        {"\\VS(523)", ceq_kind_widesymbol, 523, -1, 0, 1, 0, 0},
        {"\\VS[4,,,,,,,,2](523)", ceq_kind_widesymbol, 523, -1, 0, 1, 2, CEQ_HAS_COLOR},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceq* root = read_row(r.text);
        ASSERT_NE(root, nullptr) << "failure " << failure;
        const ceq* n = root->first_child;
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->next, nullptr);  // nothing after the item was swallowed
        EXPECT_EQ(n->kind, r.kind);
        EXPECT_EQ(n->subkind, r.subkind);
        EXPECT_EQ(n->size_level, r.size_level);
        EXPECT_EQ(n->color, r.color);
        EXPECT_EQ(n->flags & r.flags, r.flags);
        const auto* record = dynamic_cast<const cinfo_largeop*>(n->info);
        if (r.symbol < 0) {
            EXPECT_EQ(record, nullptr);
        } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->symbol, r.symbol);
            EXPECT_EQ(record->value, r.count);
        }
    }
    ceq* root = read_row("\\L[,,,,,,14,2](450,1)");
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->first_child->cell.size, 14.0f);
    EXPECT_EQ(root->first_child->cell.face, myfont_bold);
    root = read_row("\\VS[4,-2](523)");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->first_child->nudge.x, 4);
    EXPECT_EQ(root->first_child->nudge.y, -2);
}

TEST_F(GlyphQvf, WrittenTextReadsBackToTheSameText) {
    struct row {
        const char* read;
        const char* written;
    };
    const row rows[] = {
        {"\\L(450,2)", "\\L(450,2)"},
        // Explicit size, point size, face and colour survive (point sizes are written as "014").
        {"\\L[5,-3,3,,,,14,2,2](389,1)", "\\L[5,-3,3,,,,014,2,2,](389,1)"},
        {"\\I(0,1)\\I(1,2)\\I(2,3)\\I(3,1)", "\\I(0,1)\\I(1,2)\\I(2,3)\\I(3,1)"},
        // An integral sign at the sub-symbol size is written with the integral sub-symbol size it
        // is laid out with.
        {"\\I[,,4,,,,,,2](1,2)", "\\I[,,9,,,,,,2,](1,2)"},
        {"\\I[,,,,,,,,2](1,2)", "\\I[,,,,,,,,2,](1,2)"},
        // A wide symbol writes no attributes.
        {"\\VS[4,,,,,,,,2](523)", "\\VS(523)"},
        // What no template makes is kept as it was read, and reads again.
        {"\\I(0,-1)\\L(450,0)\\I(7,40)", "\\I(0,-1)\\L(450,0)\\I(7,40)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.read);
        const std::string once = written(r.read);
        EXPECT_EQ(once, r.written);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(GlyphQvf, MalformedItemsFailWithCode2) {
    for (const char* text : {"\\L(450)", "\\L(450,)", "\\L(x,1)", "\\L", "\\L(450,99999999999)", "\\I(1)", "\\I(,2)",
                             "\\I(1,q)", "\\I[,,11](0,1)", "\\VS()", "\\VS", "\\VS(z)", "\\VS[,,x](523)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_row(text), nullptr);
        EXPECT_EQ(failure, fail_malformed_qvf);
    }
}

}  // namespace
