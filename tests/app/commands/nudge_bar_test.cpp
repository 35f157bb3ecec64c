// The nudge bar without a window: the nine buttons' regions answer presses at their edges as the
// picture draws them, each button moves the selection by the editor's nudge step (a diagonal in two
// undo steps), a pressed button is darkened, the fields keep only a signed integer, and the bar
// shows the offset of the selection.
#include "app/commands/nudge_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/command_ids.h"
#include "app/document/quorvelix_doc.h"
#include "platform/draw/memory_dc.h"
#include "support/key_script.h"
#include "support/scripted_ui.h"

namespace {

using namespace qv::app;

class NudgeBar : public ::testing::Test {
protected:
    void load(const std::string& content) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}", error))
            << error;
    }
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(doc, line, error);
        ASSERT_EQ(error, "") << line;
    }
    mypoint offset() {
        mypoint p;
        EXPECT_TRUE(doc.selection_nudge(p));
        return p;
    }

    qv::test::scripted_ui_services ui_services;
    qv::platform::scoped_ui_services installed{ui_services};
    CQuorvelixDoc doc;
};

// Points at the polygons' edges: the first and last pixel a button holds along a row or column,
// and the pixel just beyond it, at the palette scales 100 and 200.
TEST(NudgeButtons, HitTestsAtTheEdgesFindTheButtonTheyLieOn) {
    struct hit {
        int scale, x, y, button;
    };
    const hit cases[] = {
        // top: x 21 to 37 on its straight part, y 0 to 13
        {100, 21, 10, 1},
        {100, 37, 10, 1},
        {100, 38, 10, -1},
        {100, 20, 10, -1},
        {100, 29, 13, 1},
        {100, 29, 14, -1},
        {100, 29, 0, 1},
        // left and right
        {100, 0, 30, 3},
        {100, 13, 30, 3},
        {100, 14, 30, -1},
        {100, 44, 30, 5},
        {100, 57, 30, 5},
        {100, 58, 30, -1},
        // bottom
        {100, 29, 46, 7},
        {100, 29, 58, 7},
        {100, 29, 45, -1},
        // the diagonals, on their long sides
        {100, 5, 5, 0},
        {100, 53, 5, 2},
        {100, 5, 54, 6},
        {100, 53, 54, 8},
        // the centre ellipse: its middle and its extremes on the middle row and column
        {100, 29, 30, 4},
        {100, 20, 30, 4},
        {100, 19, 30, -1},
        {100, 29, 21, 4},
        {100, 29, 20, -1},
        {100, 38, 30, 4},
        {100, 39, 30, -1},
        // outside every button: the corners of the picture
        {100, 0, 0, -1},
        {100, 58, 59, -1},
        // twice as large: every edge twice as far
        {200, 42, 20, 1},
        {200, 75, 20, 1},
        {200, 76, 20, -1},
        {200, 0, 60, 3},
        {200, 27, 60, 3},
        {200, 28, 60, -1},
        {200, 58, 60, 4},
        {200, 58, 116, 7},
        {200, 106, 108, 8},
        {200, 117, 60, -1},
    };
    for (int scale : {100, 200}) {
        const auto regions = nudge_button_regions(scale);
        for (const hit& h : cases) {
            if (h.scale != scale) continue;
            EXPECT_EQ(nudge_button_at(regions, h.x, h.y), h.button) << h.x << "," << h.y << " at " << scale << " %";
        }
    }
}

TEST(NudgeButtons, RegionsDoNotOverlapAndStayInsideThePicture) {
    for (int scale : {100, 150, 200}) {
        const auto regions = nudge_button_regions(scale);
        const qv::platform::pixel_rect picture{0, 0, nudge_picture_width(scale), nudge_picture_height(scale)};
        for (std::size_t a = 0; a < regions.size(); ++a) {
            EXPECT_FALSE(regions[a].is_empty()) << a;
            const auto bounds = regions[a].bounds();
            EXPECT_EQ(bounds.intersect(picture), bounds) << a << " at " << scale;
            for (std::size_t b = a + 1; b < regions.size(); ++b) {
                qv::platform::region both = regions[a];
                EXPECT_TRUE(both.intersect(regions[b]).is_empty()) << a << " and " << b << " at " << scale;
            }
        }
    }
    EXPECT_EQ(nudge_picture_origin(100, 80, 100), (qv::platform::pixel_point{20, 10}));
    EXPECT_EQ(nudge_picture_origin(60, 61, 100), (qv::platform::pixel_point{0, 0}));
    EXPECT_EQ(nudge_picture_origin(120, 120, 200), (qv::platform::pixel_point{1, 0}));
}

TEST(NudgeButtons, APressedButtonIsDarkenedAndNothingElse) {
    const auto regions = nudge_button_regions(100);
    const qv::platform::bitmap plain = nudge_picture(100, true);
    qv::platform::bitmap pressed = nudge_picture(100, true);
    darken_nudge_button(pressed, regions[1]);
    int darkened = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const std::uint32_t before = plain.pixel(x, y).pixel();
            const std::uint32_t after = pressed.pixel(x, y).pixel();
            if (regions[1].contains(x, y)) {
                // The grey's bits are cleared: white becomes grey, darker colours keep their low bits.
                EXPECT_EQ(after, before & ~0x808080u) << x << "," << y;
                darkened += after != before;
            } else {
                EXPECT_EQ(after, before) << x << "," << y;
            }
        }
    }
    EXPECT_GT(darkened, 100);
}

TEST(NudgeButtons, EachButtonRunsItsCommandsInOrder) {
    const std::vector<int> expected[] = {
        {cmd::nudge_left, cmd::nudge_up},
        {cmd::nudge_up},
        {cmd::nudge_right, cmd::nudge_up},
        {cmd::nudge_left},
        {cmd::nudge_reset},
        {cmd::nudge_right},
        {cmd::nudge_left, cmd::nudge_down},
        {cmd::nudge_down},
        {cmd::nudge_right, cmd::nudge_down},
    };
    for (int b = 0; b < k_nudge_button_count; ++b) EXPECT_EQ(nudge_button_commands(b), expected[b]) << b;
    EXPECT_TRUE(nudge_button_commands(-1).empty());
    EXPECT_TRUE(nudge_button_commands(9).empty());
}

// A press at a button's edge moves the selection by the editor's step (1 pt at 100 %) that way.
TEST_F(NudgeBar, PressesAtTheButtonsEdgesMoveTheSelectionByTheStep) {
    load("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const int s = doc.nudge_step();
    ASSERT_GT(s, 0);
    struct press {
        int x, y;  // at scale 100, on an edge pixel of the button
        int dx, dy;
    };
    const press cases[] = {
        {5, 5, -1, -1}, {21, 10, 0, -1}, {53, 5, 1, -1}, {0, 30, -1, 0},
        {57, 30, 1, 0}, {5, 54, -1, 1},  {29, 58, 0, 1}, {53, 54, 1, 1},
    };
    const auto regions = nudge_button_regions(100);
    for (const press& p : cases) {
        const mypoint before = offset();
        const int button = nudge_button_at(regions, p.x, p.y);
        ASSERT_TRUE(press_nudge_button(doc, button)) << p.x << "," << p.y;
        const mypoint after = offset();
        EXPECT_EQ(after.x - before.x, p.dx * s) << "button " << button;
        EXPECT_EQ(after.y - before.y, p.dy * s) << "button " << button;
    }
    // Every press repeats the step; the centre puts the selection back.
    ASSERT_TRUE(press_nudge_button(doc, 5));
    ASSERT_TRUE(press_nudge_button(doc, 5));
    EXPECT_EQ(offset().x, 2 * s);
    ASSERT_TRUE(press_nudge_button(doc, nudge_button_at(regions, 29, 30)));
    EXPECT_EQ(offset().x, 0);
    EXPECT_EQ(offset().y, 0);
    // A press outside every button runs nothing.
    EXPECT_FALSE(press_nudge_button(doc, nudge_button_at(regions, 0, 0)));
}

TEST_F(NudgeBar, ADiagonalIsTwoUndoSteps) {
    load("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const int s = doc.nudge_step();
    ASSERT_TRUE(press_nudge_button(doc, 8));
    EXPECT_EQ(offset().x, s);
    EXPECT_EQ(offset().y, s);
    step("undo");
    EXPECT_EQ(offset().x, s);
    EXPECT_EQ(offset().y, 0);
    step("undo");
    EXPECT_EQ(offset().x, 0);
}

TEST_F(NudgeBar, ApplySetsTheFieldsOffsetAndTheBarShowsIt) {
    load("\\B{\\C(ab)}");
    nudge_bar_state none = nudge_bar_state_of(nullptr);
    EXPECT_FALSE(none.enabled);
    EXPECT_TRUE(none.clear_fields);
    step("select /:0 /:2");
    ASSERT_TRUE(apply_nudge_fields(doc, "-40", "12"));
    EXPECT_EQ(offset().x, -40);
    EXPECT_EQ(offset().y, 12);
    nudge_bar_state shown = nudge_bar_state_of(&doc);
    EXPECT_TRUE(shown.enabled);
    ASSERT_TRUE(shown.offset.has_value());
    EXPECT_EQ((*shown.offset)[0], -40);
    EXPECT_EQ((*shown.offset)[1], 12);
    // Beyond 30 points either way the editor keeps the offset at its limit.
    ASSERT_TRUE(apply_nudge_fields(doc, "9999", "-"));
    EXPECT_EQ(offset().x, 960);
    EXPECT_EQ(offset().y, 0);
    // Without a selection the bar is disabled and shows the node at the cursor.
    step("goto /:1");
    shown = nudge_bar_state_of(&doc);
    EXPECT_FALSE(shown.enabled);
    ASSERT_TRUE(shown.offset.has_value());
    EXPECT_EQ((*shown.offset)[0], 960);
}

TEST(NudgeFields, KeepASignedInteger) {
    struct fix {
        const char* text;
        int caret;
        const char* kept;  // null: the text stands
        int new_caret;
    };
    const fix cases[] = {
        {"12", 2, nullptr, 0},
        {"-5", 2, nullptr, 0},
        {"1a2", 2, "12", 1},
        {"1a2", 3, "12", 2},
        {"--5", 2, "-5", 1},
        {"a", 1, "0", 1},
        {"-600 %", 6, "-600", 4},
        {"1e308", 5, "1308", 4},
        {"3p6", 1, "36", 1},
        {"5-", 2, "5", 1},
        {"\xC3\xA9"
         "7",
         3, "7", 1},
    };
    for (const fix& f : cases) {
        const auto got = filter_nudge_field(f.text, f.caret);
        if (f.kept == nullptr) {
            EXPECT_FALSE(got.has_value()) << f.text;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << f.text;
        EXPECT_EQ(got->text, f.kept) << f.text;
        EXPECT_EQ(got->caret, f.new_caret) << f.text;
    }
    // Only the first 63 characters are looked at.
    const auto long_text = filter_nudge_field(std::string(100, '7'), 100);
    ASSERT_TRUE(long_text.has_value());
    EXPECT_EQ(long_text->text, std::string(63, '7'));

    struct value {
        const char* text;
        int number;
    };
    const value values[] = {{"", 0},
                            {"-", 0},
                            {"abc", 0},
                            {"12", 12},
                            {"-40", -40},
                            {" 7", 7},
                            {"99999999999999", INT_MAX},
                            {"-99999999999999", INT_MIN}};
    for (const value& v : values) EXPECT_EQ(nudge_field_value(v.text), v.number) << v.text;
}

}  // namespace
