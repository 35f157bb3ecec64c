#pragma once
// Scripted user interface services for tests: message boxes are answered from a queue of scripted
// answers, every message and beep is recorded, and the clock, key state and caret blink time are
// set by the test. Install them with qv::platform::scoped_ui_services. One thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/ui_services/ui_services.h"

namespace qv::test {

class scripted_ui_services : public qv::platform::ui_services {
public:
    struct shown_message {
        qv::platform::message_request request;
        qv::platform::message_answer answer;
        bool scripted;  // false when the queue was empty and the default button answered
    };

    // Queues the answer to the next message box. A message box whose buttons do not include the
    // scripted answer throws std::logic_error: the test expected a different question.
    void push_answer(qv::platform::message_answer answer);
    std::size_t pending_answers() const;

    const std::vector<shown_message>& messages() const { return m_messages; }
    const std::vector<qv::platform::message_icon>& beeps() const { return m_beeps; }
    std::size_t unscripted_count() const;

    void set_tick_count(std::uint32_t ms) { m_ticks = ms; }
    void advance(std::uint32_t ms) { m_ticks += ms; }
    void set_key_down(qv::platform::modifier_key key, bool down);
    void set_caret_blink_time(unsigned ms) { m_blink = ms; }

    qv::platform::message_answer message_box(const qv::platform::message_request& request) override;
    void beep(qv::platform::message_icon sound) override;
    std::uint32_t tick_count() override { return m_ticks; }
    unsigned caret_blink_time() override { return m_blink; }
    bool is_key_down(qv::platform::modifier_key key) override;

private:
    std::deque<qv::platform::message_answer> m_answers;
    std::vector<shown_message> m_messages;
    std::vector<qv::platform::message_icon> m_beeps;
    std::uint32_t m_ticks = 0;
    unsigned m_blink = qv::platform::k_default_caret_blink_ms;
    bool m_shift = false;
    bool m_control = false;
};

}  // namespace qv::test
