// What a top-level window shows the moment it appears on the screen. The window system fills a
// newly shown window with its background before the program has had a chance to paint it (black on
// an X server without a desktop behind); given the window's own picture as that background, the very
// first frame on the screen is the painted window. Only X11 lets a program do this; elsewhere the
// calls do nothing.
#pragma once

class QWidget;
struct xcb_connection_t;

namespace qv::ui {

// Makes the window's own picture (made now, with everything in it laid out) what the screen shows
// of the not yet shown top-level `window` when it appears, until the window has painted itself; then
// the picture is let go, so that a later resize shows no stale pixels. Returns false, changing
// nothing, where the window system does not allow it.
bool show_painted_at_once(QWidget& window);

// While it lives, the window system takes requests from this program alone: windows shown meanwhile
// appear on the screen in one instant. Only for showing windows: nothing done meanwhile may wait on
// another program.
class shown_together {
public:
    shown_together();
    ~shown_together();
    shown_together(const shown_together&) = delete;
    shown_together& operator=(const shown_together&) = delete;

private:
    xcb_connection_t* m_connection;
};

}  // namespace qv::ui
