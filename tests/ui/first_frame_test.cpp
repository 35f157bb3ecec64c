// The first frame a person sees of the main window: on a virtual X server, the window's pixels are
// read by a second connection the moment the server reports it mapped, before the editor has had a
// chance to handle a single event (the start runs on this thread and has not returned to the event
// loop). They must already show the window painted, its equation in it, not the black of a window
// the server has nothing to fill with.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <optional>

#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_FIRST_FRAME_SHOTS";
constexpr int k_channel_tolerance = 64;
// The floating clips window may stand over a corner of the frame when it is read (a few per cent);
// an unpainted window differs from its picture almost everywhere.
constexpr double k_most_different_share = 0.05;

struct free_reply {
    void operator()(void* reply) const { std::free(reply); }
};

// The pixels of `window` as the screen shows them, read through `c`.
QImage read_window(xcb_connection_t* c, xcb_window_t window, int width, int height) {
    std::unique_ptr<xcb_get_image_reply_t, free_reply> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u),
                            nullptr));
    if (image == nullptr || xcb_get_image_data_length(image.get()) < width * height * 4) return {};
    // 32 bits a pixel on the 24-bit screen the test asks for, rows unpadded at this width.
    return QImage(xcb_get_image_data(image.get()), width, height, width * 4, QImage::Format_RGB32).copy();
}

// The first window of at least `least` pixels a side mapped from now on, read at once.
std::optional<QImage> frame_at_map(xcb_connection_t* c, int least) {
    xcb_flush(c);
    while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
        std::unique_ptr<xcb_generic_event_t, free_reply> event(raw);
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        std::unique_ptr<xcb_get_geometry_reply_t, free_reply> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr));
        if (geometry == nullptr || geometry->width < least || geometry->height < least) continue;
        return read_window(c, map->window, geometry->width, geometry->height);
    }
    return std::nullopt;
}

class FirstFrame : public qv::test::ui_test {};

TEST_F(FirstFrame, TheMainWindowIsPaintedTheMomentItAppears) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "FirstFrame.TheMainWindowIsPaintedTheMomentItAppears");
        return;
    }
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(watcher), 0);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closing(watcher, xcb_disconnect);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(watcher)).data;
    ASSERT_EQ(screen->root_depth, 24);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher, screen->root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));  // the watch is in place

    CQuorvelixApp& app = start({example("quadratic.qvf")});
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    // The editor's requests are made to reach the server, without handling a single event of its
    // (QGuiApplication::sync would handle them): a round trip on its connection. Then one on the
    // watcher's, so that the map's report has come in.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* editor = x11->connection();
    free(xcb_get_input_focus_reply(editor, xcb_get_input_focus(editor), nullptr));
    free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));
    const std::optional<QImage> first = frame_at_map(watcher, 400);
    ASSERT_TRUE(first.has_value()) << "the main window was not seen mapped";
    ASSERT_FALSE(first->isNull());

    // What the window paints once it handles its events.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(200);
    const QImage painted = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* keep = std::getenv("QV_KEEP_SHOT")) first->save(QString::fromUtf8(keep));
    ASSERT_EQ(first->size(), painted.size());
    EXPECT_LE(qv::test::different_share(*first, painted, k_channel_tolerance), k_most_different_share);
}

}  // namespace
