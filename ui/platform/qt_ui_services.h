// The windowing services of the program over Qt: message boxes owned by the active window, the
// desktop's alert sound, the modifier keys as the window system reports them, a monotonic tick
// count and the desktop's caret blink time. Installed for the life of the GUI application.
#pragma once

#include <QElapsedTimer>

#include "platform/ui_services/ui_services.h"

namespace qv::ui {

class qt_ui_services final : public qv::platform::ui_services {
public:
    qt_ui_services();

    qv::platform::message_answer message_box(const qv::platform::message_request& request) override;
    void beep(qv::platform::message_icon sound) override;
    std::uint32_t tick_count() override;
    unsigned caret_blink_time() override;
    bool is_key_down(qv::platform::modifier_key key) override;

private:
    QElapsedTimer m_clock;
};

}  // namespace qv::ui
