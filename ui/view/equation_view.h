// The equation view: one document's equation in a scrolling window, painted by our screen painter
// into an off-screen picture that only repaints what changed, with the caret and the selection on
// the window's picture, which Qt is handed without a copy. Key presses become chords and typed
// text characters that the keymap (app/commands/keymap.h) interprets; the mouse, the wheel and
// drops become the editor's commands; menus reach the document's commands through the command map.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QEvent>
#include <QPointer>
#include <memory>
#include <string>

#include "app/commands/command_map.h"
#include "app/document/quorvelix_doc.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

class QMimeData;
class QPageLayout;
class QPrinter;

namespace qv::ui {

// Drag and clipboard formats of our own: an equation's QVF text, and a palette cell (three
// little-endian 32-bit integers: palette kind 0 template or 1 symbol, button, cell).
inline constexpr const char* k_mime_equation = "application/x-quorvelix-qvf";
inline constexpr const char* k_mime_palette_item = "application/x-quorvelix-item";

class CQuorvelixView;

// The page every equation window prints on: File > Print Setup chooses it (size, orientation,
// margins) once for the whole program, and Print starts from it. Invalid until one was chosen (the
// printer's own default then).
QPageLayout& application_page_layout();

// The window's side of the commands: the desktop's browser, the speech voice, the clipboard's
// offer, printing with the page set up for every window, and closing the document's window.
class view_command_services final : public qv::app::command_services {
public:
    explicit view_command_services(CQuorvelixView& view) : m_view(view) {}
    void show_zoom(int percent) override;
    bool open_web_address(const std::string& address) override;
    bool speak(const std::string& text) override;
    bool clipboard_has_text() override;
    bool clipboard_has_equation() override;
    void print() override;
    void print_setup() override;
    void close_window() override;

private:
    CQuorvelixView& m_view;
};

// What the document asks of its window, passed to the view while it has one. The document's
// template owns one; the view is owned by its frame and may be gone first. A view keeps one of its
// own too, for the redisplay it asks of the commands' layer and for a document without a window.
class view_bridge final : public qv::app::document_view {
public:
    void attach(CQuorvelixView* view);
    void set_scroll_sizes(int width, int height) override;
    void set_scroll_position(int x, int y) override;
    void repaint() override;
    bool show_on_window() override;
    // The keyboard goes back to the view (after a palette cell was pressed).
    void take_focus();
    // An edit made from outside the view (a palette cell, a clip, an item of the user's strip) is
    // shown and reported as the view's own edits are: laid out and drawn, the document marked
    // changed, and the frame's title, commands and bars brought up to date.
    void finish_edit();

private:
    QPointer<CQuorvelixView> m_view;
};

class CQuorvelixView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The document outlives the view's use of it: the frame detaches it before the document goes.
    CQuorvelixView(qv::app::CQuorvelixDoc* doc, int zoom, QWidget* parent = nullptr);
    ~CQuorvelixView() override;

    qv::app::CQuorvelixDoc* GetDocument() const { return m_doc; }
    void DetachDocument();
    int Zoom() const;
    // Paints the off-screen picture again (what changed since the last paint).
    void Repaint();
    // Copies the picture to the window's picture with the caret or selection and shows it.
    void ShowOnWindow();
    // The equation laid out again, scrolled to the cursor, the scroll bars set, repainted, shown.
    void UpdateScrollSizes();
    void SetScrollSizes(int width, int height);
    void SetScrollPosition(int x, int y);
    // What the window shows (margin, picture, caret and selection).
    const qv::platform::bitmap& WindowPicture() const { return m_window; }
    QSize sizeHint() const override;

    // The document's commands with this view's services.
    bool RunCommand(int id);
    qv::app::command_ui UpdateCommand(int id);
    qv::app::command_services& Services() { return m_services; }
    // Called when the zoom changed through a command (the frame's zoom box follows).
    std::function<void(int)> zoom_shown;
    // Called after anything that may change which commands are enabled.
    std::function<void()> commands_changed;
    // Offered the wheel's notches (delta / 120) and screen point before the view scrolls: true when
    // a bar took them (the colour window's lists, the user-item bar).
    std::function<bool(int notches, QPoint global)> wheel_offered;

    // Prints every page of the equation on a printer (a PDF printer in the tests).
    bool PrintTo(QPrinter& printer);
    // The equation printed to a PDF file; false when it could not be written.
    bool PrintToPdf(const QString& path);

    // Whether this view's own selection is being dragged out (drops on it are refused).
    bool DraggingOut() const { return m_state.dragging_out; }
    // Whether a drag carrying this data may drop here, and the drop at a client point of the
    // viewport (the caret goes there first); true when the equation changed.
    bool DropAccepted(const QMimeData* data) const;
    bool Drop(const QMimeData* data, const QPoint& client);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void customEvent(QEvent* event) override;

private:
    friend class view_command_services;
    friend class view_bridge;
    // A client point as a point of the equation: less the margin, plus the scroll origin.
    mypoint EquationPoint(const QPoint& client) const;
    // The mouse press of a click and of a drag moving over the view: the caret to the point.
    void TrackClick(const QPoint& client);
    // The redraw after an edit (a drop, a palette's insertion), and the change reported to the
    // document and the frame.
    void FinishEdit(bool report);
    void ReportChange();
    // Typed text (the keyboard's and the input method's), handed to the keymap's typing.
    void TypeText(const QString& text, bool from_input_method, Qt::KeyboardModifiers modifiers);
    // The document no longer shows its commands' results here.
    void ReleaseDisplay();
    void DragSelectionOut();
    void ResizeBuffers();
    // Calls commands_changed once the events now waiting are done and the window is repainted.
    void Notify();
    static QEvent::Type commands_changed_event();
    // Below the priority of the repaint Qt posts for a widget (Qt::LowEventPriority).
    static constexpr int k_after_repaint_priority = Qt::LowEventPriority - 1;

    qv::app::CQuorvelixDoc* m_doc;
    view_bridge m_display;
    ceqn_draw m_painter;
    qv::platform::bitmap m_window;
    qv::platform::memory_dc m_window_dc;
    view_command_services m_services{*this};
    QBasicTimer m_caret_timer;
    QBasicTimer m_drag_timer;
    // What the view keeps of its own between events; the caret and the selection are the
    // editor's, which the view changes only through the editor's methods.
    struct view_state {
        bool drag_selecting = false;        // a press placed the caret: moves extend the selection
        bool pressed_in_selection = false;  // a press inside the selection: a move drags it out
        bool dragging_out = false;          // the selection is on its way out: its own drop is refused
        QPoint press_point;
        QPoint last_drag_point;
    };
    view_state m_state;
    bool m_notify_pending = false;
};

}  // namespace qv::ui
