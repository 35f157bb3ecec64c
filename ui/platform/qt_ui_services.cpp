#include "ui/platform/qt_ui_services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>

namespace qv::ui {

namespace {

using qv::platform::message_answer;
using qv::platform::message_icon;

QMessageBox::StandardButton standard_button(message_answer answer) {
    switch (answer) {
        case message_answer::ok:
            return QMessageBox::Ok;
        case message_answer::cancel:
            return QMessageBox::Cancel;
        case message_answer::yes:
            return QMessageBox::Yes;
        case message_answer::no:
            return QMessageBox::No;
        case message_answer::retry:
            return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon box_icon(message_icon icon) {
    switch (icon) {
        case message_icon::none:
            return QMessageBox::NoIcon;
        case message_icon::error:
            return QMessageBox::Critical;
        case message_icon::question:
            return QMessageBox::Question;
        case message_icon::warning:
            return QMessageBox::Warning;
        case message_icon::information:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

qt_ui_services::qt_ui_services() { m_clock.start(); }

message_answer qt_ui_services::message_box(const qv::platform::message_request& request) {
    const auto answers = qv::platform::buttons_of(request.buttons);
    QMessageBox box(box_icon(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, QApplication::activeWindow());
    for (message_answer a : answers) box.addButton(standard_button(a));
    const message_answer preferred = qv::platform::default_answer(request);
    box.setDefaultButton(standard_button(preferred));
    // Escape gives Cancel where there is one, else the only button, as the system's boxes do.
    for (message_answer a : answers) {
        if (a == message_answer::cancel || answers.size() == 1) box.setEscapeButton(standard_button(a));
    }
    const int pressed = box.exec();
    for (message_answer a : answers) {
        if (pressed == standard_button(a)) return a;
    }
    // Closed without a button (the window manager's close): the escape answer, else the default.
    for (message_answer a : answers) {
        if (a == message_answer::cancel) return a;
    }
    return preferred;
}

void qt_ui_services::beep(message_icon) { QApplication::beep(); }

std::uint32_t qt_ui_services::tick_count() { return static_cast<std::uint32_t>(m_clock.elapsed()); }

unsigned qt_ui_services::caret_blink_time() {
    // Qt gives the whole on-and-off period; the caret toggles twice in it. A desktop that turns
    // blinking off reports 0, which no caret timer can run at: the usual time then.
    const int period = QGuiApplication::styleHints()->cursorFlashTime();
    return period > 1 ? static_cast<unsigned>(period / 2) : qv::platform::k_default_caret_blink_ms;
}

bool qt_ui_services::is_key_down(qv::platform::modifier_key key) {
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return key == qv::platform::modifier_key::shift ? held.testFlag(Qt::ShiftModifier)
                                                    : held.testFlag(Qt::ControlModifier);
}

}  // namespace qv::ui
