/*
 * Checks the Qt UI services against real modal dialogs and the platform's clock and keyboard
 * state. Each message box test queues a zero-delay timer before calling message_box, because that
 * call blocks inside the box's own event loop until a button is pressed. The queued callback then
 * finds the box as the active modal widget, reads or checks it, and answers it.
 */
#include "ui/platform/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace qv::platform;

// Presses a button of the message box that the services show, once it is up.
void press_when_shown(QMessageBox::StandardButton button, QString* text = nullptr, QString* caption = nullptr) {
    // A zero-delay timer fires only once an event loop runs, which here is the box's modal loop,
    // so the box is already up.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (text != nullptr) *text = box->text();
        if (caption != nullptr) *caption = box->windowTitle();
        ASSERT_NE(box->button(button), nullptr);
        box->button(button)->click();
    });
}

TEST(QtUiServices, MessageBoxesOfferTheButtonsAskedAndAnswerThePressedOne) {
    qv::ui::qt_ui_services services;
    struct answer_case {
        message_buttons buttons;
        QMessageBox::StandardButton pressed;
        message_answer expected;
    };
    const answer_case cases[] = {
        {message_buttons::ok, QMessageBox::Ok, message_answer::ok},
        {message_buttons::yes_no_cancel, QMessageBox::No, message_answer::no},
        {message_buttons::yes_no_cancel, QMessageBox::Cancel, message_answer::cancel},
        {message_buttons::yes_no, QMessageBox::Yes, message_answer::yes},
        {message_buttons::retry_cancel, QMessageBox::Retry, message_answer::retry},
        {message_buttons::ok_cancel, QMessageBox::Cancel, message_answer::cancel},
    };
    for (const auto& c : cases) {
        QString text, caption;
        // Queued before message_box, since that call does not return until the box is answered.
        press_when_shown(c.pressed, &text, &caption);
        message_request request;
        request.text = "Save changes to Equation-1?";
        request.caption = "Quorvelix Pro";
        request.buttons = c.buttons;
        EXPECT_EQ(services.message_box(request), c.expected);
        EXPECT_EQ(text, "Save changes to Equation-1?");
        EXPECT_EQ(caption, "Quorvelix Pro");
    }
}

TEST(QtUiServices, TheDefaultButtonIsTheOneAsked) {
    qv::ui::qt_ui_services services;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // With yes_no_cancel, default_button::second maps to No, the second of Yes, No and Cancel.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        // Return activates the default button, so the answer shows which button the box treated as
        // default.
        QTest::keyClick(box, Qt::Key_Return);
    });
    message_request request;
    request.buttons = message_buttons::yes_no_cancel;
    request.default_choice = default_button::second;
    EXPECT_EQ(services.message_box(request), message_answer::no);
}

TEST(QtUiServices, TicksRunCaretTimeIsUsableAndNoKeyIsHeld) {
    qv::ui::qt_ui_services services;
    const std::uint32_t before = services.tick_count();
    QTest::qWait(30);
    // After a 30 ms wait, at least 25 ticks must pass, which allows 5 ms for a coarse clock.
    EXPECT_GE(services.tick_count() - before, 25u);
    EXPECT_GT(services.caret_blink_time(), 0u);
    EXPECT_FALSE(services.is_key_down(modifier_key::shift));
    EXPECT_FALSE(services.is_key_down(modifier_key::control));
}

}  // namespace
