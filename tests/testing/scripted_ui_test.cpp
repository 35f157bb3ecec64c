// The scripted user interface services of the test support: answers from a queue, a record of
// what was shown, and a clock, keys and blink time the test sets.
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qv::test {
namespace {

using namespace qv::platform;
using a = message_answer;
using b = message_buttons;

// Queued answers are taken first in, first out: no goes to the first box and retry to the second,
// each one of the buttons its box offers.
TEST(ScriptedUi, AnswersFromTheQueueAndRecordsWhatWasShown) {
    scripted_ui_services scripted;
    scripted.push_answer(a::no);
    scripted.push_answer(a::retry);
    EXPECT_EQ(scripted.message_box(
                  {"Save changes?", "Quorvelix Pro", b::yes_no_cancel, message_icon::warning, default_button::first}),
              a::no);
    EXPECT_EQ(scripted.message_box({"Trouble reading the tips file", "Tips", b::retry_cancel, message_icon::error,
                                    default_button::second}),
              a::retry);
    // Zero pending shows that each box took exactly one answer from the queue.
    EXPECT_EQ(scripted.pending_answers(), 0u);
    // Nothing scripted: the default button answers, and the record says so.
    EXPECT_EQ(
        scripted.message_box({"This item is not supported.", "", b::ok, message_icon::none, default_button::first}),
        a::ok);

    // The record keeps every box in call order, with its full request, the answer returned and
    // whether that answer came from the queue.
    const auto& shown = scripted.messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].request.text, "Save changes?");
    EXPECT_EQ(shown[0].request.caption, "Quorvelix Pro");
    EXPECT_EQ(shown[0].request.buttons, b::yes_no_cancel);
    EXPECT_EQ(shown[0].request.icon, message_icon::warning);
    EXPECT_EQ(shown[0].answer, a::no);
    EXPECT_TRUE(shown[0].scripted);
    EXPECT_EQ(shown[1].request.default_choice, default_button::second);
    EXPECT_EQ(shown[2].request.text, "This item is not supported.");
    EXPECT_FALSE(shown[2].scripted);
    // Only the third box was answered without a script, so the count is one.
    EXPECT_EQ(scripted.unscripted_count(), 1u);
}

// An answer outside the box's buttons is refused: yes is not among ok and cancel.
TEST(ScriptedUi, AnswerThatIsNotOfferedIsAnError) {
    scripted_ui_services scripted;
    scripted.push_answer(a::yes);
    EXPECT_THROW(scripted.message_box({"Do you really want to delete this item?", "", b::ok_cancel}), std::logic_error);
    EXPECT_EQ(scripted.messages().size(), 1u);  // still recorded, for the failure message
}

TEST(ScriptedUi, BeepsClockKeysAndBlinkTimeAreTheTestsToSet) {
    scripted_ui_services scripted;
    scripted.beep(message_icon::error);
    scripted.beep(message_icon::information);
    EXPECT_EQ(scripted.beeps(), (std::vector<message_icon>{message_icon::error, message_icon::information}));

    // The tick count wraps like a 32-bit unsigned value: 0xFFFFFF00 plus 0x200 is 0x100000100,
    // which leaves 0x100 once the carry past 32 bits is dropped.
    scripted.set_tick_count(0xFFFFFF00u);
    scripted.advance(0x200);
    EXPECT_EQ(scripted.tick_count(), 0x100u);

    // Every key starts up, and setting one key leaves the others as they were.
    EXPECT_FALSE(scripted.is_key_down(modifier_key::shift));
    scripted.set_key_down(modifier_key::shift, true);
    EXPECT_TRUE(scripted.is_key_down(modifier_key::shift));
    EXPECT_FALSE(scripted.is_key_down(modifier_key::control));
    scripted.set_key_down(modifier_key::control, true);
    scripted.set_key_down(modifier_key::shift, false);
    EXPECT_FALSE(scripted.is_key_down(modifier_key::shift));
    EXPECT_TRUE(scripted.is_key_down(modifier_key::control));

    // Until the test sets it, the blink time reads as k_default_caret_blink_ms.
    EXPECT_EQ(scripted.caret_blink_time(), k_default_caret_blink_ms);
    scripted.set_caret_blink_time(1200);
    EXPECT_EQ(scripted.caret_blink_time(), 1200u);
}

}  // namespace
}  // namespace qv::test
