// Multi-line and row boxes: their native text read and written, the rules between lines as
// painted, and what the layout keeps when it runs again (the geometry itself is in the layout
// golden files, tests/data/layout/multiline_*.test).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/layout_fixture.h"
#include "layout/paint/ceqn_draw.h"
#include "layout/qvf_test_support.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{";
const std::string k_tail = "}";

// ---- native text ----

class MultiboxQvf : public qvf_test::QvfFixture {
protected:
    ceq* read_content(const std::string& content) {
        ceq_free_tree(root_);
        ceqn_import_mgr reader;
        root_ = read_text(k_head + content + k_tail, reader);
        failure = reader.failure;
        return root_;
    }
    void TearDown() override {
        ceq_free_tree(root_);
        qvf_test::QvfFixture::TearDown();
    }
    static const cinfo_multibox* record(const ceq* n) { return dynamic_cast<const cinfo_multibox*>(n->info); }

    std::uint32_t failure = 0;

private:
    ceq* root_ = nullptr;
};

TEST_F(MultiboxQvf, WrittenTextReadsBackAndWritesTheSameBytes) {
    // Each content as the writer writes it: reading and writing it again changes no byte.
    const char* const contents[] = {
        "\\M(3,7){\\B{\\C(a)\\S(187)\\C(b)}\\B[,,,,,,,,,4]{\\LS(1,2,3)\\C(c)}\\B[,,,,,,,,,8]{\\LS(2,1,50)\\C(d)}}",
        "\\M[,,1,,,,,,2,](4294967295,4294967293){\\B{\\C(x)}}",
        "\\M(0,0){}",
        "\\R[,,2,,,,,,3,,129](1,2){\\B{\\C(a)}\\M(6,0){\\B{\\C(b)}\\B{\\C(c)}}}",
    };
    for (const char* content : contents) {
        const std::string first = round_trip(k_head + content + k_tail);
        EXPECT_NE(first.find(std::string("\\CONTENT\r{\r") + content + "\r}\r"), std::string::npos) << content << "\n"
                                                                                                    << first;
        EXPECT_EQ(round_trip(first), first) << content;
    }
}

TEST_F(MultiboxQvf, TheRecordAndTheLinesCarryWhatTheTextSays) {
    ceq* mb = read_content("\\M[,,1](5,-3){\\B{\\C(a)}\\B[,,,,,,,,,4]{\\C(b)}}");
    ASSERT_NE(mb, nullptr) << failure;
    EXPECT_EQ(mb->kind, ceq_kind_multibox);
    EXPECT_EQ(record(mb)->alignment, 5);
    EXPECT_EQ(record(mb)->value, -3);
    EXPECT_EQ(mb->size_level, 1);
    EXPECT_TRUE(mb->has_flag(CEQ_HAS_SIZE));
    ASSERT_EQ(ceq_sibling_count(mb->first_child), 2);
    // The lines take the level the box gives them when it is laid out.
    EXPECT_EQ(mb->first_child->size_level, 1);
    EXPECT_FALSE(mb->first_child->has_flag(CEQ_UNDERLINE));
    EXPECT_TRUE(mb->first_child->next->has_flag(CEQ_UNDERLINE));

    // Numbers that are no numbers read as 0; a number written unsigned comes back signed.
    struct numbers_case {
        const char* args;
        int alignment;
        int value;
    };
    for (const numbers_case& c : {numbers_case{"(,)", 0, 0},
                                  {"(x, y)", 0, 0},
                                  {"(4294967295,2147483648)", -1, INT32_MIN},
                                  {"(99999999999,-5)", 0, -5}}) {
        ceq* n = read_content(std::string("\\M") + c.args + "{\\B{}}");
        ASSERT_NE(n, nullptr) << c.args << " failure " << failure;
        EXPECT_EQ(record(n)->alignment, c.alignment) << c.args;
        EXPECT_EQ(record(n)->value, c.value) << c.args;
    }

    ceq* row = read_content("\\R(2,1){\\B{\\C(a)}\\M(1,0){\\B{\\C(b)}}}");
    ASSERT_NE(row, nullptr) << failure;
    EXPECT_EQ(row->kind, ceq_kind_rowbox);
    EXPECT_EQ(record(row)->alignment, 2);
    ASSERT_NE(row->first_child, nullptr);
    EXPECT_EQ(row->first_child->kind, ceq_kind_box);
    ASSERT_NE(row->first_child->next, nullptr);
    EXPECT_EQ(row->first_child->next->kind, ceq_kind_multibox);
    EXPECT_EQ(row->first_child->next->parent, row);
}

TEST_F(MultiboxQvf, MalformedBoxesFailWithCode2) {
    for (const char* content : {
             "\\M(0){\\B{}}",              // one number
             "\\M{\\B{}}",                 // no numbers
             "\\M(0,0)\\B{}",              // no brace
             "\\M(0,0){\\C(a)}",           // a line that is no box
             "\\M(0,0){\\M(0,0){\\B{}}}",  // lines are boxes, not multi-line boxes
             "\\R(0,0){\\C(a)}",           // a row box holds boxes and multi-line boxes only
             "\\R(0,0){\\B{}\\R(0,0){}}",
             "\\M[,,x](0,0){\\B{}}",  // a malformed attribute list
         }) {
        EXPECT_EQ(read_content(content), nullptr) << content;
        EXPECT_EQ(failure, fail_malformed_qvf) << content;
    }
    // A list that never closes runs into the end of the data.
    for (const char* content : {"\\M(0,0){\\B{}", "\\R(0,0){\\B{}"}) {
        EXPECT_EQ(read_content(content), nullptr) << content;
        EXPECT_EQ(failure, fail_end_of_data) << content;
    }
}

// ---- rules between lines ----

class MultiboxRules : public ::testing::Test {
protected:
    static constexpr int k_width = 140;
    static constexpr int k_height = 120;

    void SetUp() override {
        eqn.scale = 100;  // a layout unit is a pixel and a point
        painter.eqn = &eqn;
        picture = std::make_unique<qv::platform::bitmap>(k_width, k_height);
        dc.select_bitmap(picture.get());
        dc.fill_rect({0, 0, k_width, k_height}, qv::platform::brush{});
        // The multi-line box as the painter holds it: its box absolute, the lines' relative to it.
        mb = ceq_new_multibox(0, 0);
        mb->box.set(10, 5, 110, 105);
        first = ceq_new_box(0, 0);
        first->box.set(0, 0, 60, 40);
        first->extent.set(0, 5, 58, 38);
        second = ceq_new_box(0, 0);
        second->box.set(5, 50, 55, 90);
        second->extent.set(0, 6, 50, 39);
        ceq_set_children(mb, first);
        ceq_append_siblings(first, second);
        eqn.set_root(mb);
        // Rules stand out 10 % of 12 pt (1.2) beyond their line.
        eqn.spacings[spacing_box_line_overhang] = cunit(cunit::unit_percent, 10.0f);
    }
    void TearDown() override { dc.select_bitmap(nullptr); }

    void paint() { celem_multibox::instance.draw_over_children(&dc, &painter, mb); }
    bool ink(int x, int y) const { return picture->pixel(x, y) != qv::platform::rgb_white; }
    // The painted columns of a pixel row, as "from-to" runs.
    std::string runs(int y) const {
        std::ostringstream out;
        for (int x = 0; x < k_width; ++x) {
            if (!ink(x, y) || (x > 0 && ink(x - 1, y))) continue;
            int end = x;
            while (end + 1 < k_width && ink(end + 1, y)) ++end;
            out << x << '-' << end << ' ';
        }
        return out.str();
    }
    int inked_rows() const {
        int n = 0;
        for (int y = 0; y < k_height; ++y) n += runs(y).empty() ? 0 : 1;
        return n;
    }

    ceqn eqn;
    ceqn_draw painter;
    std::unique_ptr<qv::platform::bitmap> picture;
    qv::platform::memory_dc dc;
    ceq* mb = nullptr;
    ceq* first = nullptr;
    ceq* second = nullptr;
};

// Half way between the first line's ink (bottom 38) and the second's (top 50 + 6): g = 9, and the
// 1-pixel rule (0.35 pt is under a pixel) at trunc(5 + 38 + 9 - 0.5) = 51.
TEST_F(MultiboxRules, AnUnderlinedLineIsRuledAcrossItsOwnWidth) {
    first->set_flag(CEQ_UNDERLINE, true);
    paint();
    // From trunc(10 + 0 - 1.2) = 8 to trunc(10 + 60 + 1.2) = 71, the last pixel left out.
    EXPECT_EQ(runs(51), "8-70 ");
    EXPECT_EQ(inked_rows(), 1);
}

TEST_F(MultiboxRules, AFullRuleCrossesTheWholeBoxAndTheOwnWidthWinsWhenBothAreSet) {
    first->set_flag(CEQ_UNDERLINE_FULL, true);
    paint();
    EXPECT_EQ(runs(51), "8-110 ");  // to trunc(110 + 1.2)
    EXPECT_EQ(inked_rows(), 1);

    dc.fill_rect({0, 0, k_width, k_height}, qv::platform::brush{});
    first->set_flag(CEQ_UNDERLINE, true);
    paint();
    EXPECT_EQ(runs(51), "8-70 ");
}

TEST_F(MultiboxRules, ALineOpeningWithMarksIsRuledFromItsContent) {
    ceq* mark = ceq_new(ceq_kind_align, 0, 0);
    ceq* letter = ceq_new(ceq_kind_char, 0, 'a');
    letter->info = new cinfo_char;
    letter->box.set(12, 0, 30, 40);
    ceq_set_children(first, mark);
    ceq_append_siblings(mark, letter);
    first->set_flag(CEQ_UNDERLINE, true);
    // The second line has no leading mark: its rule starts at its own left, whatever the first did.
    ceq* third = ceq_new_box(0, 0);
    third->box.set(0, 100, 40, 110);
    third->extent.set(0, 2, 40, 8);
    ceq_append_siblings(first, third);
    second->set_flag(CEQ_UNDERLINE, true);
    paint();
    EXPECT_EQ(runs(51), "20-70 ");  // from trunc(10 + 12 - 1.2)
    // g = (102 - 89) / 2 = 6, y = trunc(5 + 50 + 39 + 6 - 0.5) = 99; from trunc(10 + 5 - 1.2) = 13.
    EXPECT_EQ(runs(99), "13-65 ");
    EXPECT_EQ(inked_rows(), 2);
}

TEST_F(MultiboxRules, TheLastLineHasNoRuleAndACentredBoxNoMarkOffset) {
    second->set_flag(CEQ_UNDERLINE | CEQ_UNDERLINE_FULL, true);
    paint();
    EXPECT_EQ(inked_rows(), 0);

    static_cast<cinfo_multibox*>(mb->info)->alignment = multibox_align_center;
    ceq* mark = ceq_new(ceq_kind_align, 0, 0);
    ceq* letter = ceq_new(ceq_kind_char, 0, 'a');
    letter->info = new cinfo_char;
    letter->box.set(12, 0, 30, 40);
    ceq_set_children(first, mark);
    ceq_append_siblings(mark, letter);
    first->set_flag(CEQ_UNDERLINE, true);
    paint();
    EXPECT_EQ(runs(51), "8-70 ");
}

TEST_F(MultiboxRules, ThicknessFollowsTheBarSettingOfTheLinesSize) {
    eqn.spacings[spacing_bar_thickness] = cunit(cunit::unit_point, 3.0f);
    eqn.spacings[spacing_sub_bar_thickness] = cunit(cunit::unit_point, 5.0f);
    first->set_flag(CEQ_UNDERLINE, true);
    paint();
    // A 3-pixel pen about y = trunc(5 + 38 + 9 - 1.5) = 50.
    EXPECT_EQ(inked_rows(), 3);
    EXPECT_FALSE(runs(49).empty());
    EXPECT_FALSE(runs(51).empty());

    dc.fill_rect({0, 0, k_width, k_height}, qv::platform::brush{});
    first->size_level = 1;  // a reduced size reads the sub-bar thickness
    paint();
    EXPECT_EQ(inked_rows(), 5);
}

// ---- layout run again ----

class MultiboxLayout : public layout_test::fixture {
protected:
    ceq* new_line(const char* text, ceq* mb) {
        ceq* line = ceq_new_box(0, 0);
        if (mb->first_child == nullptr) {
            ceq_set_children(mb, line);
        } else {
            ceq_append_siblings(mb->first_child, line);
        }
        add_text(text, line);
        return line;
    }
    ceq* use_multibox(int alignment) {
        ceq_free_tree(eqn->root);
        ceq* mb = ceq_new_multibox(alignment, 0);
        eqn->set_root(mb);
        return mb;
    }
    static std::string geometry(const ceq* n) {
        std::ostringstream out;
        out << n->kind << " (" << n->box.left << ',' << n->box.top << ',' << n->box.right << ',' << n->box.bottom
            << ") (" << n->extent.left << ',' << n->extent.top << ',' << n->extent.right << ',' << n->extent.bottom
            << ") " << n->baseline << '\n';
        for (const ceq* c = n->first_child; c != nullptr; c = c->next) out << geometry(c);
        return out.str();
    }
    static int absolute_left(const ceq* n) { return n->parent->box.left + n->box.left; }
};

// After an edit the incremental layout must put every line where a layout from scratch does, even
// where the line that set the alignment moved its "=" back to the left.
TEST_F(MultiboxLayout, AnEditedLineAlignsAsAFreshLayoutWould) {
    for (int mode : {multibox_align_at_marks, multibox_align_center, multibox_align_right, multibox_align_at_equals,
                     multibox_align_at_equals_all}) {
        SCOPED_TRACE(mode);
        ceq* mb = use_multibox(mode);
        ceq* first = new_line("xyz&=a", mb);
        new_line("b&=c", mb);
        new_line("dd", mb);
        eqn->invalidate_node_forced(mb);
        for (int i = 0; i < 2; ++i) {
            ceq* victim = first->first_child;
            ceq* neighbour = victim->next;
            static_cast<cinfo_box*>(first->info)->first_dirty = neighbour;
            ceq_delete(victim);
            eqn->mark_dirty_upwards(neighbour);
            eqn->invalidate_node(mb);
            const std::string incremental = geometry(mb);
            eqn->invalidate_node_forced(mb);
            EXPECT_EQ(incremental, geometry(mb)) << "after deleting " << i + 1;
        }
    }
}

TEST_F(MultiboxLayout, BaselinesFromTheExtentNeedNoSecondLayout) {
    for (int code : {multibox_baseline_bottom, multibox_baseline_top, multibox_baseline_displacement}) {
        SCOPED_TRACE(code);
        eqn->spacings[spacing_baseline_location] = cunit(cunit::unit_percent, static_cast<float>(code));
        ceq* mb = use_multibox(multibox_align_at_marks);
        new_line("a", mb);
        new_line("xy", mb);
        eqn->invalidate_node_forced(mb);
        const int once = mb->baseline;
        EXPECT_NE(once, 0);
        eqn->invalidate_node_forced(mb);
        EXPECT_EQ(mb->baseline, once);
    }
}

TEST_F(MultiboxLayout, EveryLineAlignsAtItsCharacterHoweverManyLinesThereAre) {
    ceq* mb = use_multibox(multibox_align_at_equals);
    for (int i = 0; i < 120; ++i) new_line("a=b", mb);
    ceq* last = new_line("xyz=b", mb);
    eqn->invalidate_node_forced(mb);
    const int want = absolute_left(qv::test::nth_child(last, 3));
    EXPECT_EQ(last->first_child->box.left, 0);  // the widest line stays
    EXPECT_GT(mb->first_child->first_child->box.left, 0);
    for (const ceq* line = mb->first_child; line != last; line = line->next) {
        EXPECT_EQ(absolute_left(qv::test::nth_child(const_cast<ceq*>(line), 1)), want);
    }
}

}  // namespace
