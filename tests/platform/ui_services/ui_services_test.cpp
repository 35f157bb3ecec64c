/*
 * Tests the UI-services layer without a real user. default_answer picks an answer from a request's
 * buttons and default-button choice, and headless_ui_services answers each message box with that
 * same answer while counting boxes and beeps. Its tick count comes from an injected clock and
 * wraps at 32 bits. scoped_ui_services swaps what ui() returns and puts the previous services back
 * when the scope ends, so nested scopes send each call to the innermost installed services.
 */
#include "platform/ui_services/ui_services.h"

#include <gtest/gtest.h>

#include "support/scripted_ui.h"

#include <stdexcept>

namespace qv::platform {
namespace {

using a = message_answer;
using b = message_buttons;
using qv::test::scripted_ui_services;

// Each row is checked against both default_answer and a headless message_box, so the two must
// always agree. A choice past the offered buttons falls back to the first: ok with second gives
// ok, and retry_cancel with third gives retry.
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
        // The streamed button and choice numbers identify the failing row.
        EXPECT_EQ(default_answer(request), r.expected)
            << static_cast<int>(r.buttons) << "/" << static_cast<int>(r.choice);
        headless_ui_services headless;
        EXPECT_EQ(headless.message_box(request), r.expected);
    }
}

TEST(HeadlessUi, CountsAndAnswersWithoutAUser) {
    std::uint64_t now = 1000;
    // The clock lambda captures now by reference, so advancing now moves tick_count without any
    // waiting.
    headless_ui_services ui_headless([&now] { return now; });
    EXPECT_EQ(ui_headless.message_box({"Do you really want to delete this item?", "Quorvelix Pro", b::ok_cancel,
                                       message_icon::question, default_button::second}),
              a::cancel);
    ui_headless.beep(message_icon::error);
    ui_headless.beep(message_icon::information);
    // Only the one message_box counts here; beeps count whatever their icon.
    EXPECT_EQ(ui_headless.message_count(), 1u);
    EXPECT_EQ(ui_headless.beep_count(), 2u);
    // Headless services report no key held and the library's default caret blink time.
    EXPECT_FALSE(ui_headless.is_key_down(modifier_key::shift));
    EXPECT_FALSE(ui_headless.is_key_down(modifier_key::control));
    EXPECT_EQ(ui_headless.caret_blink_time(), k_default_caret_blink_ms);

    EXPECT_EQ(ui_headless.tick_count(), 1000u);
    now += 250;
    EXPECT_EQ(ui_headless.tick_count(), 1250u);
}

TEST(HeadlessUi, TickCountWrapsSoUnsignedDifferencesStayRight) {
    // The count starts 100 below 2^32, at 4294967196; adding 300 gives 200 after the wrap. So
    // after is smaller, yet 200 - 4294967196 taken modulo 2^32 is still 300.
    std::uint64_t now = (std::uint64_t{1} << 32) - 100;
    headless_ui_services ui_headless([&now] { return now; });
    const std::uint32_t before = ui_headless.tick_count();
    now += 300;
    const std::uint32_t after = ui_headless.tick_count();
    EXPECT_LT(after, before);
    EXPECT_EQ(static_cast<std::uint32_t>(after - before), 300u);
}

TEST(HeadlessUi, SteadyClockMovesForward) {
    // With no clock given, a real steady clock is used. An unsigned difference under a minute also
    // rules out the second read being earlier, which would wrap to a huge value.
    headless_ui_services ui_headless;
    const std::uint32_t first = ui_headless.tick_count();
    const std::uint32_t second = ui_headless.tick_count();
    EXPECT_LT(static_cast<std::uint32_t>(second - first), 60'000u);
}

TEST(ProcessUi, ScopedServicesNestAndArePutBack) {
    ui_services& before = ui();
    // The process default, before any scope, is a headless instance.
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
            // No answer is pushed to inner, yet it is expected to give no, the yes_no box's second
            // button.
            EXPECT_EQ(message_box("second", "Quorvelix Pro", b::yes_no, message_icon::question, default_button::second),
                      a::no);
        }
        // Once the inner scope has closed, this beep reaches outer again.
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
