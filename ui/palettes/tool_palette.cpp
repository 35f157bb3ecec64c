/*
 * Drives the palette bars and their popup grids. CToolPalette lays out its buttons' pictures in
 * one or more rows. A left press on a button shows CToolPopup, a frameless tool window below it
 * holding that button's grid picture. While the grid is up, the palette installs an
 * application-wide event filter that closes it on Escape, a press elsewhere, a modal window or
 * deactivation. Because the palette keeps the mouse while the button is held, it forwards moves
 * and releases over the popup to the popup's Handle methods. Cells go through palette_road; a
 * right click tears the grid off into a detached palette.
 */
#include "ui/palettes/tool_palette.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "app/document/active_document.h"
#include "platform/ui_services/ui_services.h"
#include "ui/palettes/palette_pictures.h"
#include "ui/palettes/palette_road.h"
#include "ui/view/key_chords.h"

namespace qv::ui {

namespace {

// A release this long after the popup opened closes it; a quick click leaves it open.
constexpr std::uint32_t k_popup_hold_ms = 500;
// The key labels: small black text on yellow.
const QColor k_key_background{255, 222, 0};

// The size is 8 points times the scale, truncated and never below 1. For example, scale 150 gives
// 12 points.
QFont key_font(double s) {
    QFont f("Arial");
    f.setPointSize(std::max(1, static_cast<int>(8 * s)));
    return f;
}

// Draws the key on a yellow label sized to its bounding box and pinned to the bottom-right corner
// of `area`. save and restore keep the caller's font and pen.
void draw_key(QPainter& p, const QRect& area, QChar key, double s) {
    p.save();
    p.setFont(key_font(s));
    const QString text(key);
    const QRect r = p.fontMetrics().boundingRect(text);
    // QRect's right and bottom are inclusive, hence the +1. For example, a label 10 wide in an
    // area whose right is 99 spans 90 to 99.
    const QRect label(area.right() + 1 - r.width(), area.bottom() + 1 - r.height(), r.width(), r.height());
    p.fillRect(label, k_key_background);
    p.setPen(Qt::black);
    p.drawText(label, Qt::AlignRight | Qt::AlignBottom, text);
    p.restore();
}

}  // namespace

// ---------------------------------------------------------------------------------------- popup

CToolPopup::CToolPopup(QWidget* owner)
    // A tool window stays above the frame it belongs to, not above the dialogs of this or any
    // other program.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    // Together with WindowDoesNotAcceptFocus, showing the grid does not take activation from the
    // equation window, so typing goes on there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setObjectName("CToolPopup");
    // The popup stays hidden until ShowAt places it.
    hide();
}

// Must come before ShowAt, which sizes the window from this kind and button.
void CToolPopup::SetSource(int kind, int button) {
    m_kind = kind;
    m_button = button;
}

cell_grid CToolPopup::Grid() const { return cell_grid(grid_picture_size(m_kind, m_button), m_scale); }

void CToolPopup::ShowAt(int x, int y, const CTransparentBitmap* grid, int above) {
    // The picture is not copied. The pointer refers to the palette's own bitmap and is drawn at
    // each paint.
    m_grid = grid;
    // Key labels are off at every new show; ShowCellKeys turns them on afterwards.
    m_show_keys = false;
    QRect where(QPoint(x, y + 2), popup_size(grid_picture_size(m_kind, m_button), m_scale));
    // A grid that would pass the right edge of the screen moves left so that all its cells show.
    if (const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y)); screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // The right edge is tried first, then the left, so a grid wider than the screen keeps its
        // left cells visible.
        if (where.right() > room.right()) where.moveRight(room.right());
        if (where.left() < room.left()) where.moveLeft(room.left());
        // Nor may its lower cells lie past the bottom, out of reach (a tall grid under a palette
        // whose buttons wrapped onto a second row): it opens above its button instead, clear of it
        // so that a quick click's release never lands on a cell.
        if (where.bottom() > room.bottom()) {
            // `above` is the button's top in screen coordinates; a negative value means there is
            // no room above to try. For example, with above 400 and height 300, 400 - 2 - 300 = 98
            // fits, so the bottom goes to 398.
            if (above >= 0 && above - 2 - where.height() >= room.top())
                where.moveBottom(above - 2);
            else
                where.moveBottom(room.bottom());
            // A grid taller than the screen is pinned to the top, so its first rows stay
            // reachable.
            if (where.top() < room.top()) where.moveTop(room.top());
        }
    }
    setGeometry(where);
    m_hot = QRect();
    m_sunken = QRect();
    show();
    raise();
    // repaint paints at once rather than waiting for the event queue, so the grid appears in the
    // same pass.
    repaint();
}

int CToolPopup::CellAt(QPoint p) const { return Grid().cell_at(p, size()); }

QRect CToolPopup::CellRect(int cell) const { return popup_cell_rect(Grid(), cell); }

void CToolPopup::ShowCellKeys() {
    m_show_keys = true;
    update();
}

// The record carries the popup's current source.
bool CToolPopup::DragCell(int cell) { return start_item_drag(this, m_kind, m_button, cell); }

void CToolPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    draw_raised_edge(p, rect().adjusted(0, 0, -1, -1));
    // The grid sits 3 pixels in and 2 pixels down, inside the raised edge.
    if (m_grid != nullptr) m_grid->Draw(p, 3, 2);
    if (!m_hot.isNull()) draw_raised_edge(p, m_hot);
    if (!m_sunken.isNull()) draw_sunken_edge(p, m_sunken);
    if (m_show_keys) {
        const cell_grid g = Grid();
        const double s = m_scale / 100.0;
        // Labels are drawn only for cells that exist and have a key.
        for (int k = 0; k < g.columns * g.rows && k < static_cast<int>(k_cell_keys.size()); ++k) {
            const int x = static_cast<int>((g.column_of(k) + 1) * 30 * s + s);
            const int y = static_cast<int>((g.row_of(k) + 1) * 30 * s + s);
            // The label's area is the bottom-right corner of each cell. At scale 100, cell 0 gives
            // x = y = 31, so the area runs from (18, 18) to (30, 30).
            const QRect area(QPoint(x - round_to_int(13 * s), y - round_to_int(13 * s)), QPoint(x - 1, y - 1));
            draw_key(p, area, QChar(k_cell_keys[static_cast<std::size_t>(k)]), s);
        }
    }
}

// Called by the popup's own mouse events and by the palette while it holds the mouse; p is always
// in popup coordinates.
void CToolPopup::HandleMove(QPoint p) {
    const int cell = CellAt(p);
    if (cell < 0) return;
    if (m_cell_down && !m_dragging && p != m_press) {
        // Any movement with the button held drags the cell instead of choosing it.
        m_sunken = QRect();
        update();
        m_dragging = true;
        // The loop blocks. Afterwards m_cell_down is cleared, so the release that ended the drag
        // chooses nothing.
        if (!DragCell(cell)) qv::platform::message_box(k_drag_failed_message, "Quorvelix");
        m_dragging = false;
        m_cell_down = false;
        return;
    }
    const QRect r = CellRect(cell);
    if (r != m_hot) {
        m_hot = r;
        update();
    }
}

void CToolPopup::HandlePress(QPoint p) {
    m_cell_down = true;
    m_press = p;
    const int cell = CellAt(p);
    m_sunken = cell >= 0 ? CellRect(cell) : QRect();
    update();
}

void CToolPopup::HandleRelease(QPoint p, Qt::KeyboardModifiers modifiers) {
    const int cell = CellAt(p);
    // Cleared even when the release is off every cell, so no drag stays armed.
    m_cell_down = false;
    // No press on the popup is required. A press on the palette's button followed by a release
    // here, forwarded by the palette, chooses the cell.
    if (cell < 0) return;
    m_sunken = QRect();
    update();
    if (modifiers & Qt::AltModifier) {
        add_user_item(m_kind, m_button, cell);
        return;
    }
    insert_palette_cell(m_kind, m_button, cell, key_modifiers(modifiers));
}

void CToolPopup::mouseMoveEvent(QMouseEvent* event) { HandleMove(event->position().toPoint()); }

void CToolPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    HandlePress(event->position().toPoint());
}

void CToolPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    HandleRelease(event->position().toPoint(), event->modifiers());
}

// Hiding clears the frames and disarms a press, so the next show starts with neither.
void CToolPopup::hideEvent(QHideEvent* event) {
    m_hot = QRect();
    m_sunken = QRect();
    m_cell_down = false;
    QWidget::hideEvent(event);
}

// -------------------------------------------------------------------------------------- palette

CToolPalette::CToolPalette(QWidget* parent) : QWidget(parent), m_popup(new CToolPopup(this)) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

CToolPalette::~CToolPalette() = default;

// The four vectors stay parallel by index; the new slot's pictures are empty until LoadPictures or
// OpenAt fill them.
void CToolPalette::AddTool(int group) {
    m_groups.push_back(group);
    m_rects.emplace_back();
    m_button_pictures.emplace_back();
    m_grid_pictures.emplace_back();
    m_layout_valid = false;
}

void CToolPalette::LoadPictures() {
    palette_pictures& pictures = palette_pictures::shared();
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // Every button picture is fetched again from the shared cache at the current kind and
        // scale.
        m_button_pictures[i] = CTransparentBitmap(pictures.button(m_kind, m_groups[i], m_scale), m_scale);
        m_button_pictures[i].SetScale(m_scale);
    }
}

void CToolPalette::SetScale(int percent) {
    m_scale = percent;
    m_popup->SetScale(percent);
    LoadPictures();
    // Grids are painted when first shown at this scale.
    for (auto& g : m_grid_pictures) g = CTransparentBitmap();
    m_layout_valid = false;
    // Tells the enclosing layout that sizeHint changed.
    updateGeometry();
    update();
}

QSize CToolPalette::sizeHint() const {
    const double s = m_scale / 100.0;
    // The width is a 3-pixel left margin, each button's rounded pitch, and 2 pixels on the right.
    // The height is the rounded picture side plus 4.
    return {static_cast<int>(3 + ButtonCount() * round_to_int(k_button_pitch * s) + 2),
            round_to_int(k_button_picture_side * s) + 4};
}

QSize CToolPalette::minimumSizeHint() const {
    // One button wide at the least, so the palette can shrink down to a single column of wrapped
    // rows.
    return {round_to_int(k_button_pitch * m_scale / 100.0) + 4, sizeHint().height()};
}

void CToolPalette::Layout() {
    // Pictures are loaded here if layout runs before any were loaded.
    if (m_button_pictures.empty() || m_button_pictures.front().Picture().isNull()) LoadPictures();
    const int per_row = ButtonsPerRow(width());
    const int rows = RowsFor(width());
    for (std::size_t i = 0; i < m_rects.size(); ++i)
        m_rects[i] = palette_button_rect(static_cast<int>(i), m_scale, height(), per_row, rows);
    m_layout_valid = true;
}

int CToolPalette::ButtonsPerRow(int client_width) const {
    // Before it has a width the palette is one row, as wide as its buttons.
    if (client_width <= 0 || client_width >= sizeHint().width()) return std::max(1, ButtonCount());
    return palette_buttons_per_row(client_width, m_scale);
}

int CToolPalette::RowsFor(int client_width) const {
    const int per_row = ButtonsPerRow(client_width);
    // Ceiling division: for example, 14 buttons at 5 per row need 3 rows.
    return std::max(1, (ButtonCount() + per_row - 1) / per_row);
}

QRect CToolPalette::ButtonRect(int i) {
    if (!m_layout_valid) Layout();
    // An index out of range gives a null rectangle.
    return i >= 0 && i < ButtonCount() ? m_rects[static_cast<std::size_t>(i)] : QRect();
}

int CToolPalette::ButtonAt(QPoint p) {
    if (!m_layout_valid) Layout();
    // The first containing rectangle wins; -1 means the point lies between buttons.
    for (std::size_t i = 0; i < m_rects.size(); ++i) {
        if (m_rects[i].contains(p)) return static_cast<int>(i);
    }
    return -1;
}

void CToolPalette::resizeEvent(QResizeEvent* event) {
    // The layout is only marked stale here; it is rebuilt at the next paint or hit test.
    m_layout_valid = false;
    QWidget::resizeEvent(event);
}

void CToolPalette::paintEvent(QPaintEvent*) {
    if (!m_layout_valid) Layout();
    QPainter p(this);
    for (std::size_t i = 0; i < m_rects.size(); ++i) {
        // Each picture is drawn one pixel inside its rectangle, leaving that pixel for the raised
        // or sunken frame.
        m_button_pictures[i].Draw(p, m_rects[i].left() + 1, m_rects[i].top() + 1);
    }
    if (!m_hot.isNull()) draw_raised_edge(p, m_hot);
    if (!m_sunken.isNull()) draw_sunken_edge(p, m_sunken);
    if (!m_keys.empty()) {
        const double s = m_scale / 100.0;
        // Key characters map to buttons by index; extra characters on either side are ignored.
        for (std::size_t i = 0; i < m_rects.size() && i < m_keys.size(); ++i) {
            const QRect& b = m_rects[i];
            const int right = b.left() + b.width();
            const int bottom = b.top() + b.height();
            const QRect area(QPoint(right - round_to_int(15 * s), bottom - round_to_int(15 * s)),
                             QPoint(right - round_to_int(1.3 * s) - 1, bottom - 2));
            draw_key(p, area, QChar(m_keys[i]), s);
        }
    }
}

bool CToolPalette::OpenAt(QPoint p) {
    const int button = ButtonAt(p);
    // The current button, or a point off every button, opens nothing and returns false.
    if (button < 0 || button == m_current) return false;
    m_current = button;
    auto& grid = m_grid_pictures[static_cast<std::size_t>(button)];
    // A grid is fetched on its first opening at this scale.
    if (grid.Picture().isNull()) {
        grid = CTransparentBitmap(
            palette_pictures::shared().grid(m_kind, m_groups[static_cast<std::size_t>(button)], m_scale), m_scale);
        grid.SetScale(m_scale);
    }
    const QRect& r = m_rects[static_cast<std::size_t>(button)];
    // The popup goes at the button's left edge, one pixel below it. The button's top is also
    // passed as the line above which the grid may open instead.
    const QPoint at = mapToGlobal(QPoint(r.left(), r.top() + r.height() + 1));
    m_popup->SetSource(m_kind, m_groups[static_cast<std::size_t>(button)]);
    m_popup->ShowAt(at.x(), at.y(), &grid, mapToGlobal(r.topLeft()).y());
    // The button stays sunken while its grid is shown.
    m_sunken = r;
    update();
    return true;
}

// Like a press, but it marks the popup open without installing the event filter or starting the
// hold timer, and it turns on the cell key labels.
bool CToolPalette::SwitchPopupAt(QPoint p) {
    if (!OpenAt(p)) return false;
    m_popup_open = true;
    m_popup->ShowCellKeys();
    return true;
}

void CToolPalette::ClosePopup() {
    // The filter is removed first, so the events of closing are not filtered again.
    qApp->removeEventFilter(this);
    m_current = -1;
    m_popup_open = false;
    m_popup->hide();
    m_sunken = QRect();
    m_hot = QRect();
    // The button key labels go with the popup.
    m_keys.clear();
    update();
}

void CToolPalette::ShowButtonKeys(const std::string& keys) {
    m_keys = keys;
    update();
}

bool CToolPalette::InPopup(QPointF global) const {
    // The popup is a top-level window, so its geometry is in screen coordinates, like `global`.
    return m_popup->isVisible() && m_popup->geometry().contains(global.toPoint());
}

void CToolPalette::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held the palette keeps the mouse: over the popup, the popup follows it.
    if ((event->buttons() & Qt::LeftButton) && InPopup(event->globalPosition())) {
        m_popup->HandleMove(m_popup->mapFromGlobal(event->globalPosition().toPoint()));
        return;
    }
    const QPoint p = event->position().toPoint();
    const int button = ButtonAt(p);
    const QRect hit = button >= 0 ? m_rects[static_cast<std::size_t>(button)] : QRect();
    if (!m_popup_open) {
        if (hit != m_hot) {
            m_hot = hit;
            update();
        }
        return;
    }
    // The hot frame is updated without a repaint of its own; OpenAt repaints when it changes the
    // button.
    if (button >= 0 && hit != m_hot) m_hot = hit;
    // Sliding along the palette moves the open popup from button to button.
    OpenAt(p);
}

void CToolPalette::leaveEvent(QEvent* event) {
    // While a grid is open, the hot frame stays as it was when the pointer leaves.
    if (!m_popup_open && !m_hot.isNull()) {
        m_hot = QRect();
        update();
    }
    QWidget::leaveEvent(event);
}

void CToolPalette::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // The right press is only remembered and shown sunken; the tear-off is decided at the
        // release.
        m_right_pressed = ButtonAt(p);
        if (m_right_pressed >= 0) {
            m_sunken = m_rects[static_cast<std::size_t>(m_right_pressed)];
            update();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The popups of the other palettes close.
    get_frame_bar(k_frame_bar_all & ~(m_kind == k_palette_kind_template ? k_frame_bar_template : k_frame_bar_symbol));
    if (m_popup_open) {
        // A press on another group's button opens that group; on the open one, it closes it.
        const int button = ButtonAt(p);
        // The return keeps the closed grid from being opened again just below.
        if (button < 0 || button == m_current) {
            ClosePopup();
            return;
        }
    }
    OpenAt(p);
    // The press time; the release compares against it to tell a quick click from a hold.
    m_popup_time = qv::platform::ui().tick_count();
    m_hot = QRect();
    m_popup_open = true;
    // An application-wide filter sees presses, keys and window shows anywhere, so the grid can
    // close on any of them.
    qApp->installEventFilter(this);
}

bool CToolPopup::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int cell = CellAt(help->pos());
    show_palette_cell_tip(this, help->globalPos(), m_kind, m_button, cell, cell >= 0 ? CellRect(cell) : QRect());
    return true;
}

bool CToolPalette::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int button = ButtonAt(help->pos());
        const std::string_view tip =
            button >= 0 ? palette_layout(m_kind, m_groups[static_cast<std::size_t>(button)]).tip : std::string_view();
        if (tip.empty()) {
            QToolTip::hideText();
            // With no tip, any shown tip is hidden and the event is marked ignored, but it still
            // counts as handled.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size())),
                               this, ButtonRect(button));
        }
        return true;
    }
    return QWidget::event(event);
}

bool CToolPalette::eventFilter(QObject* watched, QEvent* event) {
    // The filter acts only while a popup is open; otherwise events pass straight on.
    if (!m_popup_open) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                ClosePopup();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            // A press anywhere but on this palette or its grid closes the grid (and still does what
            // it does there).
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const bool on_palette = rect().contains(mapFromGlobal(at));
            // The press is not consumed; after the break it still reaches its target.
            if (!on_palette && !InPopup(at)) ClosePopup();
            break;
        }
        case QEvent::Show:
            // A dialog coming up takes the user's attention: the grid does not stay over it.
            if (watched != m_popup && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                static_cast<QWidget*>(watched)->isModal())
                ClosePopup();
            break;
        case QEvent::ApplicationDeactivate:
            ClosePopup();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void CToolPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Released on the button it was pressed on, the right button tears that button's grid off:
        // its window floats at the button's left edge, just below it.
        const int pressed = m_right_pressed;
        if (pressed >= 0) {
            // After a right release, the sunken frame goes back to the open grid's button, or
            // clears when no grid is open.
            m_sunken = m_current >= 0 ? m_rects[static_cast<std::size_t>(m_current)] : QRect();
            update();
        }
        m_right_pressed = -1;
        get_frame_bar(k_frame_bar_all);
        // The grid is torn off only when the release lands on the same button as the press.
        if (pressed >= 0 && pressed == ButtonAt(event->position().toPoint())) {
            const QRect r = m_rects[static_cast<std::size_t>(pressed)];
            if (palette_frame* frame = get_palette_frame())
                frame->open_detached_palette(m_kind, m_groups[static_cast<std::size_t>(pressed)],
                                             mapToGlobal(QPoint(r.left(), r.top() + r.height() + 1)));
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A grid the screen leaves no room for beside its button may lie over it: a release over the
    // button it was pressed on is that button's click, never a cell's.
    const bool on_pressed_button =
        m_current >= 0 && m_rects[static_cast<std::size_t>(m_current)].contains(event->position().toPoint());
    if (InPopup(event->globalPosition()) && !on_pressed_button) {
        // Pressed on a button and released on a cell: the cell is chosen.
        m_popup->HandleRelease(m_popup->mapFromGlobal(event->globalPosition().toPoint()), event->modifiers());
    }
    // For example, a release 200 ms after the press keeps the grid open for a click on a cell,
    // while one after 800 ms closes it, as at the end of a press, slide and release.
    if (m_popup_open && qv::platform::ui().tick_count() - m_popup_time > k_popup_hold_ms) ClosePopup();
}

CTemplatePalette::CTemplatePalette(QWidget* parent) : CToolPalette(parent) {
    setObjectName("CTemplatePalette");
    // One button per group. The kind is set before the scale, so LoadPictures fetches this kind's
    // pictures.
    for (int group = 0; group < k_palette_group_count; ++group) AddTool(group);
    SetKind(k_palette_kind_template);
    SetScale(100);
}

CSymbolPalette::CSymbolPalette(QWidget* parent) : CToolPalette(parent) {
    setObjectName("CSymbolPalette");
    // Same as the template palette, with the symbol kind.
    for (int group = 0; group < k_palette_group_count; ++group) AddTool(group);
    SetKind(k_palette_kind_symbol);
    SetScale(100);
}

}  // namespace qv::ui
