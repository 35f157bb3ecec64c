#include "platform/ui_services/ui_services.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::platform {
namespace {

using a = message_answer;
using b = message_buttons;

TEST(MessageBox, DefaultButtonPicksFromTheOfferedButtons) {
  struct row {
    message_buttons buttons;
    default_button choice;
    message_answer expected;
  };
  const std::vector<row> rows = {
      {b::ok, default_button::first, a::ok},
      {b::ok, default_button::second, a::ok},  // no second button: the first
      {b::ok_cancel, default_button::first, a::ok},
      {b::ok_cancel, default_button::second, a::cancel},
      {b::yes_no, default_button::second, a::no},
      {b::yes_no_cancel, default_button::first, a::yes},
      {b::yes_no_cancel, default_button::second, a::no},
      {b::yes_no_cancel, default_button::third, a::cancel},
      {b::retry_cancel, default_button::first, a::retry},
      {b::retry_cancel, default_button::third, a::retry},
  };
  for (const auto& r : rows) {
    message_request request{"text", "caption", r.buttons, message_icon::question, r.choice};
    EXPECT_EQ(default_answer(request), r.expected)
        << static_cast<int>(r.buttons) << "/" << static_cast<int>(r.choice);
    headless_ui_services headless;
    EXPECT_EQ(headless.message_box(request), r.expected);
  }
}

TEST(HeadlessUi, CountsAndAnswersWithoutAUser) {
  std::uint64_t now = 1000;
  headless_ui_services ui_headless([&now] { return now; });
  EXPECT_EQ(ui_headless.message_box({"Do you really want to delete this item?", "Quorvelix Pro", b::ok_cancel,
                                     message_icon::question, default_button::second}),
            a::cancel);
  ui_headless.beep(message_icon::error);
  ui_headless.beep(message_icon::information);
  EXPECT_EQ(ui_headless.message_count(), 1u);
  EXPECT_EQ(ui_headless.beep_count(), 2u);
  EXPECT_FALSE(ui_headless.is_key_down(modifier_key::shift));
  EXPECT_FALSE(ui_headless.is_key_down(modifier_key::control));
  EXPECT_EQ(ui_headless.caret_blink_time(), k_default_caret_blink_ms);

  EXPECT_EQ(ui_headless.tick_count(), 1000u);
  now += 250;
  EXPECT_EQ(ui_headless.tick_count(), 1250u);
}

TEST(HeadlessUi, TickCountWrapsSoUnsignedDifferencesStayRight) {
  std::uint64_t now = (std::uint64_t{1} << 32) - 100;
  headless_ui_services ui_headless([&now] { return now; });
  const std::uint32_t before = ui_headless.tick_count();
  now += 300;
  const std::uint32_t after = ui_headless.tick_count();
  EXPECT_LT(after, before);
  EXPECT_EQ(static_cast<std::uint32_t>(after - before), 300u);
}

TEST(HeadlessUi, SteadyClockMovesForward) {
  headless_ui_services ui_headless;
  const std::uint32_t first = ui_headless.tick_count();
  const std::uint32_t second = ui_headless.tick_count();
  EXPECT_LT(static_cast<std::uint32_t>(second - first), 60'000u);
}

TEST(ScriptedUi, AnswersFromTheQueueAndRecordsWhatWasShown) {
  scripted_ui_services scripted;
  scripted.push_answer(a::no);
  scripted.push_answer(a::retry);
  EXPECT_EQ(scripted.message_box({"Save changes?", "Quorvelix Pro", b::yes_no_cancel, message_icon::warning,
                                  default_button::first}),
            a::no);
  EXPECT_EQ(scripted.message_box({"Trouble reading the tips file", "Tips", b::retry_cancel, message_icon::error,
                                  default_button::second}),
            a::retry);
  EXPECT_EQ(scripted.pending_answers(), 0u);
  // Nothing scripted: the default button answers, and the record says so.
  EXPECT_EQ(scripted.message_box({"This item is not supported.", "", b::ok, message_icon::none, default_button::first}),
            a::ok);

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
  EXPECT_EQ(scripted.unscripted_count(), 1u);
}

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

  scripted.set_tick_count(0xFFFFFF00u);
  scripted.advance(0x200);
  EXPECT_EQ(scripted.tick_count(), 0x100u);

  EXPECT_FALSE(scripted.is_key_down(modifier_key::shift));
  scripted.set_key_down(modifier_key::shift, true);
  EXPECT_TRUE(scripted.is_key_down(modifier_key::shift));
  EXPECT_FALSE(scripted.is_key_down(modifier_key::control));
  scripted.set_key_down(modifier_key::control, true);
  scripted.set_key_down(modifier_key::shift, false);
  EXPECT_FALSE(scripted.is_key_down(modifier_key::shift));
  EXPECT_TRUE(scripted.is_key_down(modifier_key::control));

  EXPECT_EQ(scripted.caret_blink_time(), k_default_caret_blink_ms);
  scripted.set_caret_blink_time(1200);
  EXPECT_EQ(scripted.caret_blink_time(), 1200u);
}

TEST(ProcessUi, ScopedServicesNestAndArePutBack) {
  ui_services& before = ui();
  EXPECT_NE(dynamic_cast<headless_ui_services*>(&before), nullptr);
  scripted_ui_services outer;
  scripted_ui_services inner;
  {
    scoped_ui_services install_outer(outer);
    outer.push_answer(a::cancel);
    EXPECT_EQ(message_box("first", "Quorvelix Pro", b::ok_cancel), a::cancel);
    {
      scoped_ui_services install_inner(inner);
      ui().beep(message_icon::error);
      EXPECT_EQ(message_box("second", "Quorvelix Pro", b::yes_no, message_icon::question, default_button::second), a::no);
    }
    ui().beep(message_icon::warning);
  }
  EXPECT_EQ(&ui(), &before);
  ASSERT_EQ(outer.messages().size(), 1u);
  EXPECT_EQ(outer.messages()[0].request.text, "first");
  EXPECT_EQ(outer.beeps(), std::vector<message_icon>{message_icon::warning});
  ASSERT_EQ(inner.messages().size(), 1u);
  EXPECT_EQ(inner.messages()[0].request.text, "second");
  EXPECT_EQ(inner.beeps(), std::vector<message_icon>{message_icon::error});
}

}  // namespace
}  // namespace qv::platform
