/*
 * Shows an equation document in a scrolling Qt widget and turns keys, input-method text, mouse,
 * wheel, context-menu, drag and drop, and printing requests into calls on that document. Drawing
 * goes in stages: Repaint draws into the painter's buffers at the scroll position, ShowOnWindow
 * copies them onto the m_window picture and adds the caret, and paintEvent wraps that picture's
 * pixels in a QImage for the viewport. Nearly every input path edits m_doc and then calls Notify,
 * which posts one deferred event that later runs commands_changed. view_command_services gives
 * commands the platform actions they need, and view_bridge lets the document ask the view to
 * scroll, repaint, take focus or finish an edit. After DetachDocument, m_doc is null and most
 * handlers return early.
 */
#include "ui/view/equation_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/clipboard/clipboard.h"
#include "app/commands/command_ids.h"
#include "app/commands/drop_target.h"
#include "app/commands/keymap.h"
#include "app/commands/menu_layout.h"
#include "app/commands/speech_commands.h"
#include "app/commands/view_commands.h"
#include "core/model/ceqn_scale.h"
#include "layout/paint/equation_render.h"
#include "platform/speech/speech.h"
#include "platform/ui_services/ui_services.h"
#include "ui/view/key_chords.h"

namespace qv::ui {

namespace {

// Timer of the drag selection's scrolling (milliseconds) and its step (pixels).
constexpr int k_drag_scroll_ms = 10;
// The drag timer below fires every 10 ms and feeds moves only while the pointer is outside the
// viewport, so a held drag past an edge scrolls about 5 pixels per tick.
constexpr int k_drag_scroll_step = 5;
// Wheel zoom steps (percent): with Ctrl, and with Ctrl and Shift.
constexpr int k_wheel_zoom_step = 100;
// Only the wheel delta's sign is used. At 200 percent, one Ctrl notch up gives 300, and with Ctrl
// and Shift it gives 210.
constexpr int k_wheel_zoom_fine_step = 10;
// One notch of the mouse wheel.
constexpr int k_wheel_notch = 120;
// Printing resolution of the PDF printer (dots per inch).
constexpr int k_pdf_resolution = 300;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window's services

void view_command_services::show_zoom(int percent) {
    // zoom_shown is an optional callback; if it is empty the zoom is not shown anywhere.
    if (m_view.zoom_shown) m_view.zoom_shown(percent);
}

// Returns false when is_web_address rejects the text, when the URL is not valid under strict
// parsing, or when its scheme is not http or https; otherwise returns what openUrl reports.
bool view_command_services::open_web_address(const std::string& address) {
    // Only a web address is handed on, and to the desktop's URL opener, never to a shell.
    if (!qv::app::is_web_address(address)) return false;
    // StrictMode makes a badly encoded address invalid instead of letting it be silently
    // corrected, so the isValid check below catches it.
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
    return QDesktopServices::openUrl(url);
}

bool view_command_services::speak(const std::string& text) { return qv::platform::speak_text_aloud(text); }

bool view_command_services::clipboard_has_text() { return qv::app::active_clipboard().has(qv::app::k_mime_text); }

bool view_command_services::clipboard_has_equation() {
    const qv::app::clipboard& board = qv::app::active_clipboard();
    // Either the equation format or a PNG picture counts as an equation on the clipboard.
    return board.has(qv::app::k_mime_qvf) || board.has(qv::app::k_mime_png);
}

// One function-local layout is shared by every view. It starts as a default, invalid QPageLayout,
// so printers use their own defaults until a page setup is accepted.
QPageLayout& application_page_layout() {
    static QPageLayout layout;
    return layout;
}

// A cancelled dialog returns silently; only a failure in PrintTo shows the error box.
void view_command_services::print() {
    QPrinter printer(QPrinter::HighResolution);
    if (application_page_layout().isValid()) printer.setPageLayout(application_page_layout());
    QPrintDialog dialog(&printer, &m_view);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!m_view.PrintTo(printer))
        qv::platform::message_box("The equation could not be printed.", "Quorvelix", qv::platform::message_buttons::ok,
                                  qv::platform::message_icon::error);
}

void view_command_services::print_setup() {
    QPrinter printer(QPrinter::HighResolution);
    if (application_page_layout().isValid()) printer.setPageLayout(application_page_layout());
    QPageSetupDialog dialog(&printer, &m_view);
    // The shared layout changes only on Accept, so cancelling keeps the earlier setup.
    if (dialog.exec() == QDialog::Accepted) application_page_layout() = printer.pageLayout();
}

void view_command_services::close_window() {
    // Closes the nearest enclosing MDI subwindow; only a view that is not inside one closes its
    // whole top-level window.
    for (QWidget* w = m_view.parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->close();
            return;
        }
    }
    m_view.window()->close();
}

// ---------------------------------------------------------------------------------------------
// The view

CQuorvelixView::CQuorvelixView(qv::app::CQuorvelixDoc* doc, int zoom, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    // The negative origin moves the equation's (0,0) k_window_margin pixels in from the viewport's
    // corner, the same offset EquationPoint removes.
    m_window_dc.set_window_origin({-k_window_margin, -k_window_margin});
    // The bridge must point at this view before the document is given it, so the document's
    // requests reach this widget.
    m_display.attach(this);
    if (m_doc != nullptr) {
        // A document without a window of its own shows the commands' results here.
        if (m_doc->GetFirstView() == nullptr) m_doc->AttachView(&m_display);
        m_painter.eqn = m_doc;
        m_painter.state = m_doc;
        // An out-of-range zoom is clamped, so a request below k_zoom_least opens at k_zoom_least.
        m_doc->cmd_viewrate(std::clamp(zoom, qv::app::k_zoom_least, qv::app::k_zoom_most));
        m_doc->save_cursor_rects();
        m_doc->save_goal_column();
    }
    // The size hint is the equation's extent plus margins and frame (see sizeHint).
    resize(sizeHint());
    // The viewport is laid out within the view when the view is first shown or resized; until then it
    // has the toolkit's default size (640 x 480), and the pictures made for it would be painted and
    // thrown away at once. It takes the view's inside now, which is what that layout gives it.
    viewport()->resize(contentsRect().size());
    // The buffers must match the viewport before UpdateScrollSizes lays out and sizes the scroll
    // bars.
    ResizeBuffers();
    UpdateScrollSizes();
}

CQuorvelixView::~CQuorvelixView() {
    // The bitmap is deselected after the bridge is released, so the device context holds no
    // pointer into m_window when the picture is destroyed.
    ReleaseDisplay();
    m_window_dc.select_bitmap(nullptr);
}

void CQuorvelixView::ReleaseDisplay() {
    // Detaches only when this view's bridge is the document's first view, so a view the document
    // got elsewhere stays attached.
    if (m_doc != nullptr && m_doc->GetFirstView() == &m_display) m_doc->AttachView(nullptr);
}

// Returns the document's scale truncated to int, or 0 with no document.
int CQuorvelixView::Zoom() const { return m_doc != nullptr ? static_cast<int>(m_doc->scale) : 0; }

QSize CQuorvelixView::sizeHint() const {
    // With no document or root the hint is a fixed 320 x 200.
    if (m_doc == nullptr || m_doc->root == nullptr) return {320, 200};
    const int frame = 2 * frameWidth();
    // Width is extent + 2*k_window_margin + 2*frameWidth + 4. For a 400-pixel-wide extent and a
    // 1-pixel frame that is 400 + 2*k_window_margin + 2 + 4.
    return {m_doc->root->extent.width() + 2 * k_window_margin + frame + 4,
            m_doc->root->extent.height() + 2 * k_window_margin + frame + 4};
}

void CQuorvelixView::DetachDocument() {
    // ReleaseDisplay reads m_doc, so it must run before m_doc is cleared.
    ReleaseDisplay();
    m_doc = nullptr;
    m_painter.release_buffers();
    m_painter.eqn = nullptr;
    m_painter.state = nullptr;
    m_window_dc.select_bitmap(nullptr);
    // An empty picture makes paintEvent fill the viewport with white.
    m_window = qv::platform::bitmap();
    viewport()->update();
}

void CQuorvelixView::ResizeBuffers() {
    // The picture is at least k_window_margin + 1 pixels on each side, so w and h below are never
    // below 1.
    const QSize size = viewport()->size().expandedTo(QSize(k_window_margin + 1, k_window_margin + 1));
    // The device context holds a pointer to m_window, so it is deselected before the picture is
    // replaced and selected again afterwards.
    m_window_dc.select_bitmap(nullptr);
    m_window = qv::platform::bitmap(size.width(), size.height());
    m_window_dc.select_bitmap(&m_window);
    if (m_doc == nullptr) return;
    // The document's drawing area is the picture minus one margin. A 600 x 400 viewport gives (600
    // - k_window_margin) x (400 - k_window_margin).
    const int w = size.width() - k_window_margin, h = size.height() - k_window_margin;
    m_doc->bounds.set(0, 0, w, h);
    m_doc->view_width = w;
    m_doc->view_height = h;
    // The new picture carries no caret or selection marks, so the document's record of drawn marks
    // is cleared.
    m_doc->forget_drawn_marks();
    m_painter.resize_buffers(nullptr);
}

void CQuorvelixView::Repaint() {
    if (m_doc == nullptr) return;
    // Draws only into the painter's buffers, with the origin set to the current scroll position;
    // ShowOnWindow puts the result on screen.
    m_doc->origin = m_doc->scroll_pos;
    m_painter.paint();
}

void CQuorvelixView::ShowOnWindow() {
    if (m_doc == nullptr || !m_window.is_valid()) return;
    // The caret and the selection are drawn on the window's picture, over a fresh copy.
    m_doc->forget_drawn_marks();
    m_painter.copy_to_window(&m_window_dc);
    // The caret shows in the view that takes the keys (or while no widget has them at all).
    if (hasFocus() || QApplication::focusWidget() == nullptr || m_doc->selection_active != 0)
        m_painter.show_caret(&m_window_dc);
    viewport()->update();
}

void CQuorvelixView::SetScrollSizes(int width, int height) {
    const QSize page = viewport()->size();
    // The range runs to content + margin - page, with a floor of 0. For content 1000 wide and a
    // 600-pixel viewport the maximum is 400 + k_window_margin; content 300 wide gives 0, so there
    // is no scrolling.
    horizontalScrollBar()->setRange(0, std::max(0, width + k_window_margin - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, height + k_window_margin - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void CQuorvelixView::SetScrollPosition(int x, int y) {
    // With the signals blocked, setting the bars does not reach scrollContentsBy, which would
    // repaint and write the values back into scroll_pos while the document is setting them itself.
    const QSignalBlocker hb(horizontalScrollBar()), vb(verticalScrollBar());
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void CQuorvelixView::UpdateScrollSizes() {
    if (m_doc == nullptr) return;
    // Hands the document and this view's bridge to redisplay.
    qv::app::redisplay(*m_doc, m_display);
}

void CQuorvelixView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    if (!m_window.is_valid() || m_doc == nullptr) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    // Pending drawing is flushed into the pixels before they are read.
    m_window.flush();
    // The picture's pixels as they are: 0x00RRGGBB rows, which is Qt's RGB32.
    const auto* first = reinterpret_cast<const uchar*>(m_window.row(0));
    // The stride is the byte distance from row 0 to row 1; a picture only one row tall falls back
    // to width * 4.
    const qsizetype stride = m_window.height() > 1 ? reinterpret_cast<const uchar*>(m_window.row(1)) - first
                                                   : static_cast<qsizetype>(m_window.width()) * 4;
    // This QImage constructor uses m_window's memory without copying it, so the image must not
    // outlive this function.
    const QImage image(first, m_window.width(), m_window.height(), stride, QImage::Format_RGB32);
    painter.drawImage(event->rect(), image, event->rect());
}

void CQuorvelixView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ResizeBuffers();
    // Every node is marked changed, so the next paint redraws the whole equation into the new
    // buffers.
    if (m_doc != nullptr) m_doc->mark_changed_recursive(m_doc->root);
    UpdateScrollSizes();
}

// The deltas are ignored; the bars' absolute values become the scroll position, followed by a
// repaint and a fresh window copy.
void CQuorvelixView::scrollContentsBy(int, int) {
    if (m_doc == nullptr) return;
    m_doc->scroll_pos.x = horizontalScrollBar()->value();
    m_doc->scroll_pos.y = verticalScrollBar()->value();
    Repaint();
    ShowOnWindow();
}

mypoint CQuorvelixView::EquationPoint(const QPoint& client) const {
    const mypoint scroll = m_doc != nullptr ? m_doc->scroll_pos : mypoint();
    // Client (50,30) with scroll (100,0) maps to (150 - k_window_margin, 30 - k_window_margin).
    return mypoint(client.x() - k_window_margin + scroll.x, client.y() - k_window_margin + scroll.y);
}

void CQuorvelixView::Notify() {
    // The menus' states follow once the event is done, as a menu's update handlers run at idle: after
    // the window has shown the edit. Bringing every bar and panel up to date takes a few milliseconds,
    // which the typed letter would otherwise wait for before it reaches the screen; the event goes
    // behind the repaint Qt posts for the view.
    if (m_notify_pending || !commands_changed) return;
    m_notify_pending = true;
    QCoreApplication::postEvent(this, new QEvent(commands_changed_event()), k_after_repaint_priority);
}

QEvent::Type CQuorvelixView::commands_changed_event() {
    // The event type is registered once, on the first call, and reused after that.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void CQuorvelixView::customEvent(QEvent* event) {
    if (event->type() != commands_changed_event()) {
        QAbstractScrollArea::customEvent(event);
        return;
    }
    // The flag is cleared before the handler runs, so a change made inside the handler can post
    // another event.
    m_notify_pending = false;
    if (commands_changed) commands_changed();
}

void CQuorvelixView::ReportChange() {
    if (m_doc == nullptr) return;
    qv::app::report_change(*m_doc);
    Notify();
}

void CQuorvelixView::FinishEdit(bool report) {
    // The scroll sizes follow the edit before the change is reported.
    UpdateScrollSizes();
    if (report) ReportChange();
}

bool CQuorvelixView::RunCommand(int id) {
    if (m_doc == nullptr) return false;
    qv::app::command_context context{*m_doc, m_services};
    const bool ran = qv::app::run_command(context, id);
    // Notify runs whether or not the command ran.
    Notify();
    return ran;
}

qv::app::command_ui CQuorvelixView::UpdateCommand(int id) {
    qv::app::command_ui ui;
    if (m_doc == nullptr) {
        // Without a document every command shows as disabled.
        ui.enabled = false;
        return ui;
    }
    qv::app::command_context context{*m_doc, m_services};
    return qv::app::update_command(context, id);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void CQuorvelixView::keyPressEvent(QKeyEvent* event) {
    if (m_doc == nullptr) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The event is accepted before dispatch, so the key never passes on to the parent widget, even
    // when nothing handles it.
    event->accept();
    // Escape belongs to the window around the view; a modifier key alone does nothing yet.
    if (event->key() == Qt::Key_Escape || is_modifier_key(event->key())) return;
    qv::app::command_context context{*m_doc, m_services};
    const qv::app::key_chord chord = key_chord_of(*event);
    // A chord with key 0 is not offered to the key map. Any key the map does not run is typed as
    // the event's text, and TypeText ignores an empty string.
    const bool ran = chord.key != 0 && qv::app::press_key(context, chord);
    if (!ran) TypeText(event->text(), false, event->modifiers());
    Notify();
}

void CQuorvelixView::TypeText(const QString& text, bool from_input_method, Qt::KeyboardModifiers m) {
    if (m_doc == nullptr || text.isEmpty()) return;
    qv::app::command_context context{*m_doc, m_services};
    // Converting to UCS-4 turns a surrogate pair into one code point, so a character outside the
    // Basic Multilingual Plane arrives as a single char32_t.
    const QList<uint> codes = text.toUcs4();
    const std::u32string characters(codes.begin(), codes.end());
    qv::app::type_text(context, characters, key_modifiers(m), from_input_method);
    Notify();
}

void CQuorvelixView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is typed; preedit text is never inserted.
    if (!event->commitString().isEmpty()) TypeText(event->commitString(), true, Qt::NoModifier);
    event->accept();
}

QVariant CQuorvelixView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return true;
    if (query == Qt::ImCursorRectangle && m_doc != nullptr) {
        const myrect& box = m_doc->caret_box_rect;
        const myrect& caret = m_doc->caret_rect;
        // The caret's box origin plus its offset, minus the scroll, plus the margin gives viewport
        // coordinates. With box.left 40, caret.left 5 and scroll x 20, x is 25 + k_window_margin.
        return QRect(box.left + caret.left - m_doc->scroll_pos.x + k_window_margin,
                     box.top + caret.top - m_doc->scroll_pos.y + k_window_margin, 1,
                     std::max(1, caret.bottom - caret.top));
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

// Returning false keeps Tab in keyPressEvent instead of moving focus to another widget.
bool CQuorvelixView::focusNextPrevChild(bool) { return false; }  // Tab moves between slots

// ---------------------------------------------------------------------------------------------
// Mouse

void CQuorvelixView::TrackClick(const QPoint& client) {
    if (m_doc == nullptr) return;
    // The blink timer is stopped for the click and started again afterwards, so the blink restarts
    // from the caret's new place.
    m_caret_timer.stop();
    m_doc->click_at(EquationPoint(client));
    m_doc->action_mgr.merging = false;
    m_doc->update_typing_attributes();
    m_doc->save_cursor_rects();
    m_doc->save_goal_column();
    ShowOnWindow();
    // The blink interval is half the system flash time, but at least 100 ms; a 1000 ms flash time
    // gives 500.
    m_caret_timer.start(std::max(100, QApplication::cursorFlashTime() / 2), this);
    m_state.pressed_in_selection = false;
}

void CQuorvelixView::mousePressEvent(QMouseEvent* event) {
    if (m_doc == nullptr || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    ceqn_editor& e = *m_doc;
    // Shift-press extends the selection. A plain press inside the selection only arms a drag-out.
    // Any other press places the caret, starts drag selection and starts the edge-scroll timer.
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        e.shift_click_at(EquationPoint(p));
        m_state.drag_selecting = true;
        ShowOnWindow();
    } else if (e.selection_active != 0 && e.selection_region &&
               e.selection_region->contains(p.x() - k_window_margin, p.y() - k_window_margin) &&
               !m_state.pressed_in_selection) {
        m_state.pressed_in_selection = true;
        m_state.press_point = p;
    } else {
        m_state.drag_selecting = true;
        TrackClick(p);
        e.palette_key_state = 0;
        m_drag_timer.start(k_drag_scroll_ms, this);
    }
    Notify();
}

void CQuorvelixView::mouseMoveEvent(QMouseEvent* event) {
    if (m_doc == nullptr) return;
    const QPoint p = event->position().toPoint();
    const bool left = event->buttons().testFlag(Qt::LeftButton);
    // Once armed, any movement with the left button held starts dragging the selection out.
    if (m_state.pressed_in_selection && left && p != m_state.press_point) {
        DragSelectionOut();
        return;
    }
    if (!m_state.drag_selecting || !left) return;
    ceqn_editor& e = *m_doc;
    const QRect r = viewport()->rect();
    const mypoint before = e.scroll_pos;
    bool outside = false;
    // A point at or beyond any viewport edge scrolls the document by one step in that direction; a
    // corner scrolls both ways.
    if (p.x() <= r.left()) outside = true, e.scroll_by(-k_drag_scroll_step, 0);
    if (p.x() >= r.right()) outside = true, e.scroll_by(k_drag_scroll_step, 0);
    if (p.y() <= r.top()) outside = true, e.scroll_by(0, -k_drag_scroll_step);
    if (p.y() >= r.bottom()) outside = true, e.scroll_by(0, k_drag_scroll_step);
    // At the scroll limit, a pointer outside changes nothing, so no work is done.
    if (outside && e.scroll_pos.x == before.x && e.scroll_pos.y == before.y) return;
    if (!outside && p == m_state.last_drag_point) return;
    m_state.last_drag_point = p;
    // The point is clamped into the viewport, so the selection extends only to what is visible.
    const QPoint clamped(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
    e.drag_select_to(EquationPoint(clamped));
    Repaint();
    ShowOnWindow();
    // The document's new scroll position is pushed back to the bars with their signals blocked.
    SetScrollPosition(e.scroll_pos.x, e.scroll_pos.y);
}

void CQuorvelixView::mouseReleaseEvent(QMouseEvent* event) {
    m_state.drag_selecting = false;
    m_drag_timer.stop();
    if (m_doc != nullptr && event->button() == Qt::LeftButton) {
        if (m_state.pressed_in_selection) {
            // Pressed in the selection and let go without moving: the next press places the caret.
            m_state.pressed_in_selection = false;
        }
        // Typing attributes are recomputed from wherever the press left the caret or selection.
        m_doc->typing_attributes_stale = 1;
        m_doc->update_typing_attributes();
    }
    Notify();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CQuorvelixView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_doc == nullptr || event->button() != Qt::LeftButton) return;
    m_caret_timer.stop();
    // The double click is handled on its own; any drag or armed drag-out from the first press is
    // cancelled.
    m_doc->double_click_at(EquationPoint(event->position().toPoint()));
    m_state.drag_selecting = false;
    m_state.pressed_in_selection = false;
    ShowOnWindow();
    Notify();
}

void CQuorvelixView::wheelEvent(QWheelEvent* event) {
    if (m_doc == nullptr) return;
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        // Without Ctrl, the wheel is first offered to wheel_offered as whole notches and a global
        // position. Integer division makes small trackpad deltas under 120 count as 0.
        if (wheel_offered &&
            wheel_offered(event->angleDelta().y() / k_wheel_notch, event->globalPosition().toPoint())) {
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? k_wheel_zoom_fine_step : k_wheel_zoom_step;
    // The new rate is one step up or down from the current zoom; see the steps' example above.
    const int rate = Zoom() + (delta > 0 ? step : -step);
    // A zoom step that leaves the range is ignored.
    if (delta != 0 && rate >= qv::app::k_zoom_least && rate <= qv::app::k_zoom_most) {
        m_doc->cmd_viewrate(rate);
        m_services.show_zoom(rate);
        UpdateScrollSizes();
        Notify();
    }
    event->accept();
}

void CQuorvelixView::contextMenuEvent(QContextMenuEvent* event) {
    if (m_doc == nullptr) return;
    QMenu menu(this);
    // The stack holds the menu being filled: a submenu item pushes a new menu, and end_submenu
    // returns to its parent.
    std::vector<QMenu*> stack{&menu};
    for (const qv::app::menu_item& item : qv::app::view_popup_menu()) {
        switch (item.kind) {
            case qv::app::menu_item::separator:
                stack.back()->addSeparator();
                break;
            case qv::app::menu_item::submenu:
                stack.push_back(stack.back()->addMenu(QString::fromUtf8(item.title)));
                break;
            case qv::app::menu_item::end_submenu:
                stack.pop_back();
                break;
            case qv::app::menu_item::command: {
                const qv::app::command_entry* entry = qv::app::find_command(item.id);
                // Commands that find_command does not know are left out of the menu.
                if (entry == nullptr) break;
                const qv::app::command_ui ui = UpdateCommand(item.id);
                // Text from update_command overrides the entry's own text, and anything after a
                // tab is dropped, so "Copy\tCtrl+C" shows as "Copy".
                QString text = QString::fromUtf8(ui.text.empty() ? entry->text : ui.text.c_str());
                text = text.section('\t', 0, 0);
                QAction* action = stack.back()->addAction(text);
                action->setEnabled(ui.enabled);
                action->setCheckable(ui.checkable);
                action->setChecked(ui.checked);
                const int id = item.id;
                // The id is captured by value, so each action runs its own command when triggered.
                connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
                break;
            }
        }
    }
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------------------------
// Focus and timers

void CQuorvelixView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // A blink already running is left alone; ShowOnWindow then draws the caret, since the view now
    // has focus.
    if (!m_caret_timer.isActive()) m_caret_timer.start(std::max(100, QApplication::cursorFlashTime() / 2), this);
    ShowOnWindow();
}

void CQuorvelixView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_caret_timer.stop();
    // The caret is hidden only when there is no active selection and the caret is currently drawn;
    // an active selection stays visible.
    if (m_doc != nullptr && m_doc->selection_active == 0 && m_doc->caret_drawn != 0) {
        m_painter.hide_caret(&m_window_dc);
        viewport()->update();
    }
}

void CQuorvelixView::timerEvent(QTimerEvent* event) {
    if (m_doc == nullptr) return;
    if (event->timerId() == m_caret_timer.timerId()) {
        m_painter.blink_caret(&m_window_dc);
        viewport()->update();
    } else if (event->timerId() == m_drag_timer.timerId()) {
        // If the button was released where this view saw no release event, the timer stops here.
        if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            m_drag_timer.stop();
            return;
        }
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        // A move is synthesized only while the pointer is outside the viewport, so edge scrolling
        // goes on with a motionless mouse.
        if (!viewport()->rect().contains(p)) {
            QMouseEvent move(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            mouseMoveEvent(&move);
        }
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// Dragging the selection out, and drops

void CQuorvelixView::DragSelectionOut() {
    m_state.pressed_in_selection = false;
    std::string qvf;
    // The whole document's qvf text is what gets dragged; failure or empty text starts no drag.
    if (!qv::app::document_qvf_text(*m_doc, qvf) || qvf.empty()) return;
    auto* data = new QMimeData;
    data->setData(k_mime_equation, QByteArray::fromStdString(qvf));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The flag is set while exec blocks for the drag, so DropAccepted refuses the view's own data
    // if it comes back here.
    m_state.dragging_out = true;
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    m_state.dragging_out = false;
}

bool CQuorvelixView::DropAccepted(const QMimeData* data) const {
    // Files are not taken, nor the view's own selection coming back.
    if (m_doc == nullptr || data == nullptr || m_state.dragging_out || data->hasUrls()) return false;
    // Equation data, a palette item or plain text is accepted; dropped URLs are refused.
    return data->hasFormat(k_mime_equation) || data->hasFormat(k_mime_palette_item) || data->hasText();
}

void CQuorvelixView::dragEnterEvent(QDragEnterEvent* event) {
    if (DropAccepted(event->mimeData())) {
        // Every accepted drag is offered as a copy, whatever action the source proposes.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CQuorvelixView::dragMoveEvent(QDragMoveEvent* event) {
    if (!DropAccepted(event->mimeData())) {
        event->ignore();
        return;
    }
    // The caret follows the drag, so that the drop lands where the caret shows.
    TrackClick(event->position().toPoint());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CQuorvelixView::dropEvent(QDropEvent* event) {
    if (Drop(event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CQuorvelixView::Drop(const QMimeData* data, const QPoint& client) {
    if (!DropAccepted(data)) return false;
    // The caret moves to the drop point before inserting, so the insertion lands there.
    TrackClick(client);
    qv::app::dropped_data dropped;
    if (data->hasFormat(k_mime_equation)) dropped.equation = data->data(k_mime_equation).toStdString();
    if (data->hasFormat(k_mime_palette_item)) dropped.palette_item = data->data(k_mime_palette_item).toStdString();
    // Every format present is collected, and drop_on_document decides which one to use.
    if (data->hasText()) dropped.text = data->text().toStdString();
    // Only an insertion counts as a drop; any other result leaves the document's flags untouched
    // and ignores the event.
    if (qv::app::drop_on_document(*m_doc, dropped) != qv::app::drop_result::inserted) return false;
    m_doc->modified = 1;
    m_doc->SetModifiedFlag(true);
    FinishEdit(true);
    setFocus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printing

bool CQuorvelixView::PrintTo(QPrinter& printer) {
    if (m_doc == nullptr || m_doc->root == nullptr) return false;
    const std::uint8_t saved_marks = m_doc->draw_invisible_marks;
    const std::uint8_t saved_slots = m_doc->show_empty_slots;
    // The rate scales 72 points per inch to the printer's resolution: 300 dpi gives 30000 / 72 =
    // 416 after truncation, then it is clamped to the zoom range.
    const int rate = std::clamp(printer.resolution() * 100 / 72, qv::app::k_zoom_least, ceqn_zoom_most);
    qv::platform::bitmap picture;
    bool rendered = false;
    {
        // The view's layout comes back whatever the printing did.
        const ceqn_scoped_scale keep(*m_doc);
        rendered = render_equation(*m_doc, rate, picture);
    }
    // Both display flags are restored to their saved values whatever render_equation left in them.
    m_doc->draw_invisible_marks = saved_marks;
    m_doc->show_empty_slots = saved_slots;
    // The screen layout is rebuilt at the view's own scale, even when rendering failed.
    m_doc->mark_changed_recursive(m_doc->root);
    UpdateScrollSizes();
    if (!rendered) return false;
    picture.flush();
    const auto* first = reinterpret_cast<const uchar*>(picture.row(0));
    const qsizetype stride = picture.height() > 1 ? reinterpret_cast<const uchar*>(picture.row(1)) - first
                                                  : static_cast<qsizetype>(picture.width()) * 4;
    const QImage image(first, picture.width(), picture.height(), stride, QImage::Format_RGB32);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int page_height = std::max(1, printer.pageLayout().paintRectPixels(printer.resolution()).height());
    // Pages come from rounding up: 7000 rows on 3000-row pages gives 3 pages, and the last one
    // draws the remaining 1000 rows.
    const int pages = (picture.height() + page_height - 1) / page_height;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        const int top = page * page_height;
        // Each slice is drawn at the page's top-left; only the height is split across pages, never
        // the width.
        painter.drawImage(QPoint(0, 0), image,
                          QRect(0, top, image.width(), std::min(page_height, image.height() - top)));
    }
    return painter.end();
}

bool CQuorvelixView::PrintToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // At 300 dpi, PrintTo renders at rate 416, clamped as above.
    printer.setResolution(k_pdf_resolution);
    printer.setOutputFileName(path);
    return PrintTo(printer);
}

// ---------------------------------------------------------------------------------------------
// The document's requests

void view_bridge::attach(CQuorvelixView* view) { m_view = view; }

void view_bridge::set_scroll_sizes(int width, int height) {
    // Each bridge request is ignored while no view is attached.
    if (m_view != nullptr) m_view->SetScrollSizes(width, height);
}

void view_bridge::set_scroll_position(int x, int y) {
    if (m_view != nullptr) m_view->SetScrollPosition(x, y);
}

void view_bridge::repaint() {
    if (m_view != nullptr) m_view->Repaint();
}

void view_bridge::take_focus() {
    if (m_view == nullptr) return;
    // A torn-off grid is a window of its own that took the activation with the click: the keys go
    // to the equation's window again.
    if (QWidget* window = m_view->window(); window != QApplication::activeWindow()) window->activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
}

void view_bridge::finish_edit() {
    if (m_view != nullptr) m_view->FinishEdit(true);
}

bool view_bridge::show_on_window() {
    // Returns false when there is no view to show on, true otherwise.
    if (m_view == nullptr) return false;
    m_view->ShowOnWindow();
    return true;
}

}  // namespace qv::ui
