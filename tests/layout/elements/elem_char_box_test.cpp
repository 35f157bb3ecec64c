// What the character and box elements read, write and pass down beyond the golden texts: runs,
// styles given while reading, function names, escapes, line spaces and size levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "layout/qvf_test_support.h"

namespace {

using namespace qvf_test;

// Each read wraps a content in empty information and setting items and returns the children of the
// root box that was read.
class CharBoxTest : public QvfFixture {
protected:
    // The children of the box read from a content item.
    std::vector<ceq*> children_of(const std::string& box) {
        // The previous tree is freed first, so a test can read several contents in turn; TearDown
        // frees the last one.
        ceq_free_tree(root_);
        root_ = read_text("\\INFORMATION{}\\SETTING{}\\CONTENT{" + box + "}", reader_);
        EXPECT_NE(root_, nullptr) << box << " failure " << reader_.failure;
        std::vector<ceq*> out;
        // A failed read gives an empty list, so the size assertions fail instead of dereferencing
        // null.
        for (ceq* n = root_ != nullptr ? root_->first_child : nullptr; n != nullptr; n = n->next) out.push_back(n);
        return out;
    }
    void TearDown() override {
        ceq_free_tree(root_);
        QvfFixture::TearDown();
    }
    ceqn_import_mgr reader_;
    ceq* root_ = nullptr;
};

TEST_F(CharBoxTest, TypedTextGetsTheStylesOfTyping) {
    // Nine nodes: the escaped parentheses are plain characters, while '+' and '=' become symbols
    // in class 2.
    const auto kids = children_of("\\B{\\C(a+b=1<-\\(\\))}");
    ASSERT_EQ(kids.size(), 9u);
    const int styles[] = {2, 10, 2, 10, 6, 10, 7, 0, 0};
    const int classes[] = {0, 2, 0, 2, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < kids.size(); ++i) {
        EXPECT_EQ(kids[i]->style, styles[i]) << i;
        EXPECT_EQ(kids[i]->subkind, classes[i]) << i;
    }
    EXPECT_EQ(kids[1]->code, ceqn_symbol_plus);
    EXPECT_EQ(kids[3]->code, ceqn_symbol_equal);
    EXPECT_EQ(kids[7]->code, '(');
}

// A number item holds codes 128-255 (the sign style); a value that gives another code (a plain
// letter, or the question mark for 0) is styled as the plain item it will be written in, so the
// text written from it reads back with the same styles.
TEST_F(CharBoxTest, NumberItemsStyleOnlyTheirOwnCodesAsSigns) {
    const int codes[] = {'A', '-', 233, '?'};
    const int styles[] = {2, 7, 7, 0};
    std::string text = "\\B{\\u(65,45,233,0)}";
    // The second pass reads the text written from the first pass, so the codes and styles have to
    // survive the round trip.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(text);
        const auto kids = children_of(text);
        ASSERT_EQ(kids.size(), 4u);
        for (std::size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(kids[i]->code, codes[i]) << i;
            EXPECT_EQ(kids[i]->style, styles[i]) << i;
        }
        mystring out;
        celem_box::instance.write(nullptr, &out, root_);
        text = text_of(out);
    }
}

TEST_F(CharBoxTest, FunctionNamesAreMarkedWhenTheItemHasNoAttributes) {
    // In "sinx" the function name is found and only the trailing x keeps style 2; the second
    // item's attribute list turns the match off.
    const auto kids = children_of("\\B{\\C(sinx)\\C[,,1](sin)}");
    ASSERT_EQ(kids.size(), 7u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kids[i]->style, 1) << i;
        EXPECT_TRUE(
            mystring_equal_cstr(ceqn_function_at(dynamic_cast<cinfo_char*>(kids[i]->info)->function)->name, "sin"));
    }
    EXPECT_EQ(kids[3]->style, 2);
    EXPECT_EQ(kids[4]->style, 2);  // an attribute list switches the matching off
    // With the three automatic styles turned off, neither the function name nor the number is
    // styled.
    ceqn_program().auto_style_function = 0;
    ceqn_program().auto_style_variable = 0;
    ceqn_program().auto_style_number = 0;
    const auto plain = children_of("\\B{\\C(sin2)}");
    for (ceq* n : plain) EXPECT_EQ(n->style, 0);
}

TEST_F(CharBoxTest, SymbolsTakeGreekAndRelationStylesAndUnknownIndexesBecomeAQuestionMark) {
    // Indexes 716 and 100000 turn into typed '?' characters; the others keep symbol styles.
    const auto kids = children_of("\\B{\\S(0,57,291,716,100000,5)}");
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[0]->style, 4);
    EXPECT_EQ(kids[1]->style, 3);
    EXPECT_EQ(kids[2]->style, 10);
    EXPECT_EQ(kids[3]->subkind, celem_char_typed);
    EXPECT_EQ(kids[3]->code, '?');
    EXPECT_EQ(kids[4]->code, '?');
    EXPECT_EQ(kids[5]->style, 4);
}

TEST_F(CharBoxTest, RunsSplitWhereTheLookChangesAndReservedCharactersAreEscaped) {
    ceq* a = typed('a');
    ceq* b = typed('b');
    ceq* comma = typed(',');
    ceq* brace = typed('}');
    ceq* nudged = typed('d');
    nudged->nudge.set(3, -2);
    ceq* wide = celem_char::new_node(celem_char_double_byte, 0x827B);  // trail byte "{"
    ceq* box = box_of({a, b, comma, brace, nudged, wide});
    mystring out;
    celem_box::instance.write(nullptr, &out, box);
    // The nudge change starts a new run with its attribute list, the reserved ',' and '}' are
    // escaped inside the first run, and the double-byte item escapes the trail byte.
    EXPECT_EQ(text_of(out), "\\B{\\C(ab\\,\\})\\C[3,-2,,,,,,,,](d)\\W(\x82\\{)}");
    ceq_free_tree(box);
    // Reading the written text back gives the same codes and nudge.
    const auto kids = children_of(text_of(out));
    ASSERT_EQ(kids.size(), 6u);
    EXPECT_EQ(kids[2]->code, ',');
    EXPECT_EQ(kids[3]->code, '}');
    EXPECT_EQ(kids[4]->nudge.x, 3);
    EXPECT_EQ(kids[4]->nudge.y, -2);
    EXPECT_EQ(kids[5]->code, 0x827B);
}

TEST_F(CharBoxTest, LineSpacesAreWrittenFirstInsideTheBox) {
    ceq* box = box_of({typed('a')});
    auto* record = dynamic_cast<cinfo_box*>(box->info);
    record->space_before = cunit(cunit::unit_percent, 120.0f);
    record->space_after = cunit(cunit::unit_point, 0.0f);
    mystring out;
    celem_box::instance.write(nullptr, &out, box);
    // The line spaces come first inside the box, before any run.
    EXPECT_EQ(text_of(out), "\\B{\\LS(1,1,120)\\C(a)}");
    ceq_free_tree(box);
}

TEST_F(CharBoxTest, ATabAndStrayBytesInABoxYieldNoNode) {
    // The tab, the stray bytes and the unknown item with its braces add no node, so 'b' comes
    // straight after 'a'.
    const auto kids = children_of("\\B{\\C(a)#  x\\Unknown(1){2}\\C(b)}");
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[1]->code, 'b');
}

TEST_F(CharBoxTest, SizeLevelsReachEveryBoxAndAccentAndClearExplicitAttributes) {
    ceq* accented = typed('x');
    ceq* accent = ceq_new(ceq_kind_accent, 2, 0);
    accent->info = new cinfo_accent(1);
    ceq_attach_accent(accented, 2, accent);
    ceq* inner_char = typed('y');
    inner_char->flags |= CEQ_HAS_STYLE;
    inner_char->style = 2;
    ceq* inner = box_of({inner_char});
    ceq* root = box_of({accented, inner});
    // The level goes down through the nested box and the accent; an explicit style is cleared, and
    // each node is marked to be laid out again.
    celem_box::instance.set_size_level(root, 3);
    EXPECT_EQ(root->size_level, 3);
    EXPECT_EQ(accented->size_level, 3);
    EXPECT_EQ(accent->size_level, 3);
    EXPECT_EQ(inner->size_level, 3);
    EXPECT_EQ(inner_char->size_level, 3);
    EXPECT_FALSE(inner_char->has_flag(CEQ_HAS_STYLE));
    EXPECT_TRUE(inner_char->has_flag(CEQ_NEEDS_LAYOUT));
    // A null node changes nothing and returns 0.
    EXPECT_EQ(celem_box::instance.set_size_level(nullptr, 1), 0);
    ceq_free_tree(root);
}

}  // namespace
