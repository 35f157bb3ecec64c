/*
 * Implements the message-box helpers, the headless services and the process-wide choice of
 * services. ui() hands out whatever scoped_ui_services last installed, or else a lazily made
 * headless instance. The free message_box packs its arguments into a request and routes it there.
 * The headless services answer every message with default_answer and count messages and beeps
 * under one mutex.
 */
#include "platform/ui_services/ui_services.h"

#include <atomic>
#include <chrono>

namespace qv::platform {

std::vector<message_answer> buttons_of(message_buttons buttons) {
    using a = message_answer;
    switch (buttons) {
        case message_buttons::ok:
            return {a::ok};
        case message_buttons::ok_cancel:
            return {a::ok, a::cancel};
        case message_buttons::yes_no:
            return {a::yes, a::no};
        case message_buttons::yes_no_cancel:
            return {a::yes, a::no, a::cancel};
        case message_buttons::retry_cancel:
            return {a::retry, a::cancel};
    }
    // Reached only for a value outside the enumerators, which gets the single OK button.
    return {a::ok};
}

message_answer default_answer(const message_request& request) {
    const auto offered = buttons_of(request.buttons);
    const auto index = static_cast<std::size_t>(request.default_choice);
    // Example: default_button::third with ok_cancel gives index 2, past the two buttons, so the
    // answer is ok.
    return index < offered.size() ? offered[index] : offered.front();
}

tick_clock steady_tick_clock() {
    // steady_clock never steps back when the wall clock is changed.
    return [] {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

// ---- headless_ui_services

headless_ui_services::headless_ui_services(tick_clock clock)
    : m_clock(clock ? std::move(clock) : steady_tick_clock()) {}

message_answer headless_ui_services::message_box(const message_request& request) {
    {
        std::lock_guard lock(m_mutex);
        ++m_messages;
    }
    // Computed outside the lock, since only the counter is shared.
    return default_answer(request);
}

void headless_ui_services::beep(message_icon) {
    std::lock_guard lock(m_mutex);
    ++m_beeps;
}

std::uint32_t headless_ui_services::tick_count() {
    // Keeps the low 32 bits, so the count wraps as callers that take unsigned differences expect.
    return static_cast<std::uint32_t>(m_clock());
}

unsigned headless_ui_services::caret_blink_time() { return k_default_caret_blink_ms; }

bool headless_ui_services::is_key_down(modifier_key) { return false; }

std::size_t headless_ui_services::message_count() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::size_t headless_ui_services::beep_count() const {
    std::lock_guard lock(m_mutex);
    return m_beeps;
}

// ---- the process-wide services

namespace {
headless_ui_services& headless_default() {
    static headless_ui_services services;
    return services;
}
std::atomic<ui_services*> g_current{nullptr};
}  // namespace

ui_services& ui() {
    ui_services* current = g_current.load(std::memory_order_acquire);
    // The acquire pairs with the exchange and release in scoped_ui_services, so the installed
    // object is seen fully built.
    return current ? *current : headless_default();
}

// The previous pointer is kept so nested scopes restore in reverse order. The installed services
// must outlive this object.
scoped_ui_services::scoped_ui_services(ui_services& services)
    : m_previous(g_current.exchange(&services, std::memory_order_acq_rel)) {}

scoped_ui_services::~scoped_ui_services() { g_current.store(m_previous, std::memory_order_release); }

message_answer message_box(std::string text, std::string caption, message_buttons buttons, message_icon icon,
                           default_button default_choice) {
    return ui().message_box({std::move(text), std::move(caption), buttons, icon, default_choice});
}

}  // namespace qv::platform
