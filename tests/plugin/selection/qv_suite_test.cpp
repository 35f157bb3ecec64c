// The selection's answers and operations over the in-memory host, for layout and text selections.
#include <gtest/gtest.h>

#include "plugin/placing/equation_items.h"
#include "plugin/plugin_test_support.h"
#include "plugin/selection/qv_suite.h"

namespace {

using namespace qv::plugin;
using namespace qv::test;

// The story "ab cd\ref" gets an inline equation at 3, one framed equation and one picture frame
// whose EPS has no equation data. Sessions go to recorded_sessions, so they are recorded rather
// than opened.
class QvSuite : public plugin_test {
protected:
    void SetUp() override {
        plugin_test::SetUp();
        context_.start();
        eps_ = dir_ / "eq.eps";
        write_file_bytes(eps_, small_equation_eps(20, 12));
        picture_ = dir_ / "picture.eps";
        write_file_bytes(picture_, "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 5 5\r");
        doc_ = host_.open_document("Report.indd", dir_ / "Report.indd");
        text_frame_ = host_.add_text_frame(doc_, 0, U"ab cd\ref");
        story_ = host_.story_of({doc_, text_frame_});
        inline_ = host_.add_inline_graphic(doc_, text_frame_, 3, eps_);  // "ab \uFFFCcd\ref"
        framed_ = host_.add_graphic_frame(doc_, 0, eps_);
        other_ = host_.add_graphic_frame(doc_, 0, picture_);
    }
    // select_items makes a layout selection with no text range, and select_text selects a range of
    // the fixture story with no items.
    void select_items(std::vector<item_id> items) { host_.select({doc_, std::move(items), std::nullopt}); }
    void select_text(std::size_t start, std::size_t end) { host_.select({doc_, {}, text_range{story_, start, end}}); }

    plugin_context context_{host_};
    recorded_sessions sessions_;
    // suite_ is declared after context_ and sessions_, which it takes, so both are constructed
    // before it.
    qv_suite suite_{context_, &sessions_};
    std::filesystem::path eps_, picture_;
    document_id doc_ = 0;
    item_id text_frame_ = 0, story_ = 0, inline_ = 0, framed_ = 0, other_ = 0;
};

TEST_F(QvSuite, LayoutSelectionsAnswerByTheirItems) {
    struct row {
        const char* what;
        std::vector<item_id> items;
        bool can_edit, inline_selected, single, can_apply, graphic;
        item_id equation;
    };
    // can_edit is true when any selected item is an equation. can_apply holds for a single
    // equation, and for a selection that includes the inline equation, but not for the framed
    // equation beside a picture. selected_equation finds the equation wherever it sits in the item
    // list, and the text frame is not counted as a graphic.
    const row rows[] = {
        {"an equation and a picture", {framed_, other_}, true, false, false, false, true, framed_},
        {"an inline equation and a picture", {other_, inline_}, true, true, false, true, true, inline_},
        {"one equation", {framed_}, true, false, true, true, true, framed_},
        {"one picture", {other_}, false, false, true, false, true, k_no_item},
        {"the text frame", {text_frame_}, false, false, true, false, false, k_no_item},
        {"nothing", {}, false, false, false, false, false, k_no_item},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        select_items(r.items);
        EXPECT_EQ(suite_.can_edit_selection(), r.can_edit);
        EXPECT_EQ(suite_.is_inline_equation_selected(), r.inline_selected);
        EXPECT_EQ(suite_.single_selected_item().has_value(), r.single);
        EXPECT_EQ(suite_.can_apply_to_selection(), r.can_apply);
        EXPECT_EQ(suite_.is_graphic_selected(), r.graphic);
        EXPECT_EQ(suite_.selected_item_count(), r.items.size());
        EXPECT_EQ(suite_.selected_equation().value_or(item_ref{}).item, r.equation);
        EXPECT_FALSE(suite_.is_text_selection());
        EXPECT_FALSE(suite_.get_selected_text());
    }
}

TEST_F(QvSuite, TextSelectionsAnswerByTheirCharacters) {
    // "ab \uFFFCcd\ref": the equation is anchored at 3.
    struct row {
        std::size_t start, end;
        bool equation, can_apply, range, convertible;
        std::u32string text;
    };
    const row rows[] = {
        {3, 5, true, false, true, true, U"c"},  {2, 5, false, false, true, true, U" c"},
        {3, 3, false, true, false, true, U""},  {0, 0, false, false, false, false, U""},
        {6, 6, false, false, false, true, U""}, {7, 7, false, false, false, true, U""},
        {8, 8, false, false, false, true, U""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + "-" + std::to_string(r.end));
        select_text(r.start, r.end);
        EXPECT_TRUE(suite_.is_text_selection());
        EXPECT_EQ(suite_.selected_equation().has_value(), r.equation);
        EXPECT_EQ(suite_.can_apply_to_selection(), r.can_apply);
        EXPECT_EQ(suite_.has_text_range(), r.range);
        EXPECT_EQ(suite_.is_caret_convertible(), r.convertible);
        const auto text = suite_.get_selected_text();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, r.text);
        EXPECT_EQ(text->start, r.start);
        EXPECT_EQ(text->end, r.end);
        EXPECT_EQ(suite_.selected_item_count(), 0u);
        EXPECT_FALSE(suite_.can_edit_selection());
    }
    // Near a story's end, a caret before a carriage return cannot be converted.
    const item_id short_frame = host_.add_text_frame(doc_, 0, U"xyz\r");
    const item_id short_story = host_.story_of({doc_, short_frame});
    // In "xyz\r" the caret at 3 sits before the final carriage return. In the fixture story the
    // carriage return at 6 is not last, so a caret at 6 converts.
    for (const auto& [caret, convertible] : {std::pair{3u, false}, {2u, true}, {4u, true}}) {
        host_.select({doc_, {}, text_range{short_story, caret, caret}});
        EXPECT_EQ(suite_.is_caret_convertible(), convertible) << caret;
    }
}

TEST_F(QvSuite, EditingStartsASessionPerEquationAndStopsAtOneBeingEdited) {
    const item_id third = host_.add_graphic_frame(doc_, 0, eps_);
    // framed_ is marked as already being edited. With the order inline_, framed_, third, one edit
    // session starts for inline_, the alert is raised at framed_, and third gets no session.
    sessions_.editing = {framed_};
    select_items({inline_, framed_, third});
    EXPECT_EQ(suite_.edit_equation(), suite_result::done);
    ASSERT_EQ(sessions_.started.size(), 1u);
    EXPECT_EQ(sessions_.started[0].mode, session_mode::edit);
    EXPECT_EQ(sessions_.started[0].item.item, inline_);
    ASSERT_EQ(host_.alerts().size(), 1u);
    EXPECT_EQ(host_.alerts()[0].text, k_edit_now_alert);
    // A registration that fails is reported.
    sessions_.editing.clear();
    // With accept false, start_session returns false and the edit reports not_done. The text
    // selection 0..1 holds no equation, so it is not_done as well.
    sessions_.accept = false;
    select_items({third});
    EXPECT_EQ(suite_.edit_equation(), suite_result::not_done);
    select_text(0, 1);
    EXPECT_EQ(suite_.edit_equation(), suite_result::not_done);
}

TEST_F(QvSuite, ShiftingBaselinesAlignsEveryEquationOrNothing) {
    const item_id second = host_.add_inline_graphic(doc_, text_frame_, 0, eps_);
    const item_id group = host_.add_group(doc_, 0, {host_.add_graphic_frame(doc_, 0, eps_)});
    // The selection reaches the inline equations in the text frame and the equation inside the
    // group. Each inline one gets -8 (box 20, baseline 12), and the selection is left unchanged.
    select_items({text_frame_, group, framed_});
    EXPECT_EQ(suite_.shift_baseline(), suite_result::done);
    EXPECT_EQ(host_.baseline_shift({doc_, inline_}), -8);
    EXPECT_EQ(host_.baseline_shift({doc_, second}), -8);
    EXPECT_EQ(host_.document(doc_).undo_steps.back(), "Shift Baseline");
    EXPECT_EQ(host_.current_selection().items, (std::vector<item_id>{text_frame_, group, framed_}));

    // A shift the host refuses: the failure is the result and no shift stays.
    ASSERT_TRUE(host_.set_baseline_shift({doc_, inline_}, 0));
    ASSERT_TRUE(host_.set_baseline_shift({doc_, second}, 0));
    const std::filesystem::path broken = dir_ / "broken.eps";
    write_file_bytes(broken, small_equation_eps(20, 12));
    // A third inline equation at index 1 gives the shift another item to fail on. fail_next makes
    // one set_baseline_shift fail, and the two shifts already reset to 0 must stay at 0.
    host_.add_inline_graphic(doc_, text_frame_, 1, broken);
    host_.fail_next("set_baseline_shift");
    select_items({text_frame_});
    EXPECT_EQ(suite_.shift_baseline(), suite_result::not_done);
    EXPECT_EQ(host_.baseline_shift({doc_, inline_}), 0);
    EXPECT_EQ(host_.baseline_shift({doc_, second}), 0);
    EXPECT_EQ(host_.open_sequences(), 0);

    // Just before the caret.
    const std::size_t after = host_.anchor({doc_, inline_})->index + 1;
    select_text(after, after);
    EXPECT_EQ(suite_.shift_inline_baseline(), suite_result::done);
    EXPECT_EQ(host_.baseline_shift({doc_, inline_}), -8);
    select_text(after + 1, after + 1);
    EXPECT_EQ(suite_.shift_inline_baseline(), suite_result::not_done);
}

}  // namespace
