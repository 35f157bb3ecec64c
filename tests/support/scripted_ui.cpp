/*
 * Answers the ui_services calls from queued answers and test-set state, recording each message box
 * and beep in call order for later checks.
 */
#include "support/scripted_ui.h"

#include <stdexcept>
#include <string>

namespace qv::test {

using qv::platform::message_answer;
using qv::platform::modifier_key;

void scripted_ui_services::push_answer(message_answer answer) { m_answers.push_back(answer); }

std::size_t scripted_ui_services::pending_answers() const { return m_answers.size(); }

std::size_t scripted_ui_services::unscripted_count() const {
    std::size_t count = 0;
    for (const auto& m : m_messages) count += m.scripted ? 0 : 1;
    return count;
}

// Any key other than shift is stored as control.
void scripted_ui_services::set_key_down(modifier_key key, bool down) {
    (key == modifier_key::shift ? m_shift : m_control) = down;
}

bool scripted_ui_services::is_key_down(modifier_key key) { return key == modifier_key::shift ? m_shift : m_control; }

message_answer scripted_ui_services::message_box(const qv::platform::message_request& request) {
    // With nothing queued, the request's default answer is used and recorded as unscripted, which
    // unscripted_count() counts.
    if (m_answers.empty()) {
        const message_answer answer = qv::platform::default_answer(request);
        m_messages.push_back({request, answer, false});
        return answer;
    }
    // The answer is consumed and recorded before the button check, so after the throw messages()
    // still shows the question the test did not expect.
    const message_answer answer = m_answers.front();
    m_answers.pop_front();
    const auto offered = qv::platform::buttons_of(request.buttons);
    bool available = false;
    for (const auto b : offered) available = available || b == answer;
    m_messages.push_back({request, answer, true});
    if (!available)
        throw std::logic_error("scripted answer is not a button of the message box \"" + request.text + "\"");
    return answer;
}

void scripted_ui_services::beep(qv::platform::message_icon sound) { m_beeps.push_back(sound); }

}  // namespace qv::test
