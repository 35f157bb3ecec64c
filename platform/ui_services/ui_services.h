// The few services of the windowing system that code below the GUI asks for: message boxes, the
// alert sound, the millisecond tick count, the caret blink time and whether Shift or Control is
// held. Code calls them through ui(); the GUI installs an implementation over its toolkit, the
// command-line tools run on the headless default, and tests install scripted services (the test
// support's scripted_ui_services) to answer questions and see what the user would have been shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qv::platform {

enum class message_buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel };

// The icon of a message box, which is also the kind of alert sound a beep plays: error is the stop
// sound of a refused command, information the asterisk sound, none the plain beep.
enum class message_icon { none, error, question, warning, information };

enum class message_answer { ok, cancel, yes, no, retry };

// Which of the offered buttons is the default, counted from the left; one beyond the buttons
// offered falls back to the first, as the system's message box does.
enum class default_button { first, second, third };

enum class modifier_key { shift, control };

struct message_request {
    std::string text;
    std::string caption;
    message_buttons buttons = message_buttons::ok;
    message_icon icon = message_icon::none;
    default_button default_choice = default_button::first;
};

// The buttons of a set, left to right.
std::vector<message_answer> buttons_of(message_buttons buttons);
// The answer that pressing Enter would give.
message_answer default_answer(const message_request& request);

// The caret blink time the headless and scripted services report, the usual desktop default.
inline constexpr unsigned k_default_caret_blink_ms = 530;

class ui_services {
public:
    virtual ~ui_services() = default;
    // Shows a modal message and returns the button pressed.
    virtual message_answer message_box(const message_request& request) = 0;
    virtual void beep(message_icon sound) = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32, so take differences in unsigned arithmetic.
    virtual std::uint32_t tick_count() = 0;
    virtual unsigned caret_blink_time() = 0;  // milliseconds between caret toggles
    virtual bool is_key_down(modifier_key key) = 0;
};

// Milliseconds from some fixed start.
using tick_clock = std::function<std::uint64_t()>;
tick_clock steady_tick_clock();

// No user to ask: every message box takes its default button, beeps are only counted, no key is
// held, and the tick count comes from the given clock (a steady clock unless one is injected).
class headless_ui_services : public ui_services {
public:
    explicit headless_ui_services(tick_clock clock = steady_tick_clock());

    message_answer message_box(const message_request& request) override;
    void beep(message_icon sound) override;
    std::uint32_t tick_count() override;
    unsigned caret_blink_time() override;
    bool is_key_down(modifier_key key) override;

    std::size_t message_count() const;
    std::size_t beep_count() const;

private:
    tick_clock m_clock;
    mutable std::mutex m_mutex;
    std::size_t m_messages = 0;
    std::size_t m_beeps = 0;
};

// The services in use: the headless default until something is installed.
ui_services& ui();

// Installs services for the lifetime of the object (not owned) and puts the previous ones back.
class scoped_ui_services {
public:
    explicit scoped_ui_services(ui_services& services);
    ~scoped_ui_services();
    scoped_ui_services(const scoped_ui_services&) = delete;
    scoped_ui_services& operator=(const scoped_ui_services&) = delete;

private:
    ui_services* m_previous;
};

// Shorthand for ui().message_box.
message_answer message_box(std::string text, std::string caption, message_buttons buttons = message_buttons::ok,
                           message_icon icon = message_icon::none,
                           default_button default_choice = default_button::first);

}  // namespace qv::platform
