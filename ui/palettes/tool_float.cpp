/*
 * Shows one palette button's grid in a floating window of its own. CToolFloat paints the shared
 * grid picture and turns mouse input on it into inserts, user-item adds and drags. CFloatDialogBar
 * wraps it in an undockable dock window that fits the grid. detached_palettes holds one bar per
 * detached-palette row, makes each lazily in Open, and reads and writes their scale and open state
 * through the profile store. A scale set on detached_palettes passes down to each made bar, then
 * to its grid, which fetches a new picture and fixes its own size to it.
 */
#include "ui/palettes/tool_float.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/shell/app_settings.h"
#include "platform/ui_services/ui_services.h"
#include "ui/frame/main_frame.h"
#include "ui/palettes/palette_pictures.h"
#include "ui/palettes/palette_road.h"
#include "ui/view/key_chords.h"

namespace qv::ui {

namespace {

using qv::app::detached_palette_rows;
using qv::app::k_detached_palette_count;

}  // namespace

// ------------------------------------------------------------------------------------------ grid

CToolFloat::CToolFloat(int kind, int button, QWidget* parent) : QWidget(parent), m_kind(kind), m_button(button) {
    setObjectName("CToolFloat");
    // Tracking lets moves with no button held update the hot cell's raised frame.
    setMouseTracking(true);
    // With no focus taken, keyboard focus stays in the equation when a cell is clicked.
    setFocusPolicy(Qt::NoFocus);
    // Loads the picture and fixes the widget's size, so the grid is complete even if no other
    // scale is ever set.
    SetScale(100);
}

void CToolFloat::SetScale(int percent) {
    m_scale = percent;
    // The picture comes from the shared cache, which makes it on first use at this scale.
    m_picture = CTransparentBitmap(palette_pictures::shared().grid(m_kind, m_button, m_scale), m_scale);
    m_picture.SetScale(m_scale);
    // Hot and sunken frames were computed at the old pitch, so they are dropped.
    m_hot = QRect();
    m_sunken = QRect();
    // The widget is fixed at the truncated scaled size. For example, a 121 x 61 picture at scale
    // 150 gives 181 x 91.
    setFixedSize(GetGridRect().size());
    update();
}

QRect CToolFloat::GetGridRect() const {
    const QSize picture = grid_picture_size(m_kind, m_button);
    const double s = m_scale / 100.0;
    // Truncation, not rounding, so the rectangle matches the scaled grid picture exactly.
    return {0, 0, static_cast<int>(picture.width() * s), static_cast<int>(picture.height() * s)};
}

// Built from the scale-100 picture size and the scale; both the hit test and the cell frames come
// from it.
cell_grid CToolFloat::Grid() const { return cell_grid(grid_picture_size(m_kind, m_button), m_scale); }

int CToolFloat::CellAt(QPoint p) const { return Grid().cell_at(p, size()); }

QRect CToolFloat::CellRect(int cell) const {
    const cell_grid g = Grid();
    const double s = m_scale / 100.0;
    const int c = g.pitch;
    // The cell's top-left corner is its column and row times the pitch, plus the scale as a
    // fraction, then truncated; the side is one pitch. For example, with a pitch of 45 at scale
    // 150, the cell in column 2, row 1 starts at (91, 46).
    return QRect(static_cast<int>(g.column_of(cell) * c + s), static_cast<int>(g.row_of(cell) * c + s), c, c);
}

void CToolFloat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The face is one pixel smaller on the right and bottom, so its edge lies on the widget's last
    // column and row rather than past them.
    const QRect face = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), palette().color(QPalette::Button));
    draw_raised_edge(p, face);
    m_picture.Draw(p, 0, 0);
    // The hot frame is drawn before the sunken one, so a pressed cell shows sunken even when it is
    // also hot.
    if (!m_hot.isNull()) draw_raised_edge(p, m_hot.adjusted(0, 0, -1, -1));
    if (!m_sunken.isNull()) draw_sunken_edge(p, m_sunken.adjusted(0, 0, -1, -1));
}

void CToolFloat::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int cell = CellAt(p);
    // Points between or off the cells change nothing; the hot frame stays on the last cell until
    // the pointer leaves.
    if (cell < 0) return;
    // m_dragging guards against re-entry: a move delivered while the blocking drag loop runs must
    // not start a second drag.
    if (m_cell_down && !m_dragging && p != m_press) {
        // Any movement with the button held drags the cell instead of choosing it.
        m_sunken = QRect();
        update();
        m_dragging = true;
        // This call blocks until the drop. Clearing m_cell_down afterwards makes a later release
        // choose nothing.
        if (!start_item_drag(this, m_kind, m_button, cell))
            qv::platform::message_box(k_drag_failed_message, "Quorvelix");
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

void CToolFloat::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press anywhere arms the click and the drag. Only a press over a cell shows the sunken
    // frame.
    m_cell_down = true;
    m_press = event->position().toPoint();
    const int cell = CellAt(m_press);
    m_sunken = cell >= 0 ? CellRect(cell) : QRect();
    update();
}

void CToolFloat::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = CellAt(event->position().toPoint());
    // A release with no armed press chooses nothing. This covers a press that began elsewhere and
    // the end of a drag.
    const bool was_down = m_cell_down;
    m_cell_down = false;
    m_sunken = QRect();
    update();
    if (cell < 0 || !was_down) return;
    // Alt with the click adds the cell to the user-item strip instead of inserting it.
    if (event->modifiers() & Qt::AltModifier) {
        add_user_item(m_kind, m_button, cell);
        get_frame_bar(k_frame_bar_all);
        return;
    }
    // key_modifiers turns Qt's modifiers into the keymap's bits that the insert commands read.
    insert_palette_cell(m_kind, m_button, cell, key_modifiers(event->modifiers()));
}

bool CToolFloat::event(QEvent* event) {
    // Only tool-tip events are handled here. They always count as handled, because
    // show_palette_cell_tip either shows a tip or hides it.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int cell = CellAt(help->pos());
    show_palette_cell_tip(this, help->globalPos(), m_kind, m_button, cell, cell >= 0 ? CellRect(cell) : QRect());
    return true;
}

void CToolFloat::leaveEvent(QEvent* event) {
    if (!m_hot.isNull()) {
        m_hot = QRect();
        update();
    }
    QWidget::leaveEvent(event);
}

// ------------------------------------------------------------------------------------------- bar

CFloatDialogBar::CFloatDialogBar(QWidget* parent) : QDockWidget(parent) {
    // No dock area is allowed, so the bar can only float.
    setAllowedAreas(Qt::NoDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

bool CFloatDialogBar::Create(QMainWindow* frame, int kind, int button, const QString& caption) {
    // A button whose grid picture is empty has no grid. Nothing is made and Created() stays false,
    // so detached_palettes tries again at the next opening.
    if (grid_picture_size(kind, button).isEmpty()) return false;
    setWindowTitle(caption);
    m_float = new CToolFloat(kind, button);
    // A scale set before Create is applied to the new grid here.
    m_float->SetScale(m_scale);
    setWidget(m_float);
    // The name is built from the button's tear-off key, so each detached window gets a name of its
    // own.
    setObjectName(QString("Detached %1").arg(palette_layout(kind, button).tear_off_key.data()));
    frame->addDockWidget(Qt::TopDockWidgetArea, this);
    setFloating(true);
    FitToGrid();
    return true;
}

void CFloatDialogBar::SetScale(int percent) {
    // palette_scale_or_default turns an unsupported value into the default. The value is kept even
    // before any grid exists, so that Create can use it.
    m_scale = qv::app::palette_scale_or_default(percent);
    if (m_float == nullptr) return;
    m_float->SetScale(m_scale);
    FitToGrid();
}

void CFloatDialogBar::FitToGrid() {
    // The window follows its grid: a scale change resizes it at once.
    adjustSize();
}

// -------------------------------------------------------------------------------------- palettes

detached_palettes::detached_palettes(QMainWindow& frame, qv::platform::profile_store& store)
    : m_frame(frame), m_store(store) {
    // Reads the stored scale, with 100 when none is stored. No bars exist yet, so only m_scale
    // changes.
    SetScale(m_store.get_int(qv::platform::k_section_settings, qv::app::k_palette_window_scale_key, 100));
}

detached_palettes::~detached_palettes() = default;

CFloatDialogBar* detached_palettes::Palette(int index) const {
    // An out-of-range index gives null, the same as a palette never made.
    if (index < 0 || index >= static_cast<int>(k_detached_palette_count)) return nullptr;
    CFloatDialogBar* bar = m_bars[static_cast<std::size_t>(index)];
    // A bar whose Create failed exists but counts as not made.
    return bar != nullptr && bar->Created() ? bar : nullptr;
}

void detached_palettes::Open(int index, QPoint at) {
    if (index < 0 || index >= static_cast<int>(k_detached_palette_count)) return;
    // Set before the creation attempt, so even a failed opening enables "Close all".
    m_opened = true;
    // A reference into the array, so a new bar is stored in its slot.
    CFloatDialogBar*& bar = m_bars[static_cast<std::size_t>(index)];
    if (bar == nullptr) {
        bar = new CFloatDialogBar(&m_frame);
        // The bar gets the current scale before Create, which passes it to the grid.
        bar->SetScale(m_scale);
    }
    if (!bar->Created()) {
        const qv::app::detached_palette_row& row = detached_palette_rows()[static_cast<std::size_t>(index)];
        // A window that cannot be made is tried again at the next opening.
        if (!bar->Create(&m_frame, row.kind, row.button, QStringLiteral(" "))) return;
    }
    bar->setFloating(true);
    // An already open palette is moved to the new point.
    bar->move(at);
    bar->show();
    bar->raise();
}

void detached_palettes::OpenFor(int kind, int button, QPoint at) {
    Open(qv::app::detached_palette_index(kind, button), at);
}

void detached_palettes::Restore() {
    // Palettes open in the order the app layer gives, not in index order.
    for (const int index : qv::app::detached_palette_restore_order()) {
        const auto& row = detached_palette_rows()[static_cast<std::size_t>(index)];
        const qv::app::detached_palette_state s = qv::app::read_detached_palette(m_store, row);
        // clamp_to_screen keeps a stored position on the desktop.
        if (s.open) Open(index, clamp_to_screen(s.x, s.y));
    }
}

void detached_palettes::Save() {
    for (std::size_t i = 0; i < k_detached_palette_count; ++i) {
        const CFloatDialogBar* bar = Palette(static_cast<int>(i));
        qv::app::detached_palette_state s;
        // A bar counts as open only while it floats and is either visible or hidden by "Hide all".
        // A window closed with its own close button is hidden without m_hidden, so it is saved as
        // closed.
        if (bar != nullptr && bar->isFloating() && (m_hidden || !bar->isHidden())) {
            s.open = true;
            const QPoint at = bar->pos();
            s.x = at.x();
            s.y = at.y();
        }
        // Every row is written, so a palette closed since the last save has its open state
        // cleared.
        qv::app::write_detached_palette(m_store, detached_palette_rows()[i], s);
    }
}

void detached_palettes::Show() {
    for (std::size_t i = 0; i < k_detached_palette_count; ++i) {
        CFloatDialogBar* bar = Palette(static_cast<int>(i));
        // Only floating bars that are hidden are shown again.
        if (bar != nullptr && bar->isFloating() && bar->isHidden()) bar->show();
    }
}

void detached_palettes::Hide() {
    for (std::size_t i = 0; i < k_detached_palette_count; ++i) {
        CFloatDialogBar* bar = Palette(static_cast<int>(i));
        if (bar != nullptr && bar->isFloating() && !bar->isHidden()) bar->hide();
    }
}

void detached_palettes::ToggleHidden() {
    if (m_hidden) {
        Show();
    } else {
        Hide();
    }
    // The flag flips after the work, so it records what the user now sees.
    m_hidden = !m_hidden;
}

void detached_palettes::CloseAll() {
    Hide();
    // Windows are hidden first. Each is then removed from the frame before it is deleted, and its
    // slot is cleared so that Open makes a fresh one.
    for (CFloatDialogBar*& bar : m_bars) {
        if (bar == nullptr) continue;
        m_frame.removeDockWidget(bar);
        delete bar;
        bar = nullptr;
    }
    // Clearing both flags disables the Hide and Close menu items until the next opening.
    m_hidden = false;
    m_opened = false;
}

// Besides the opened flag, at least one window must actually have been made.
bool detached_palettes::HideEnabled() const { return m_opened && MadeCount() > 0; }

int detached_palettes::MadeCount() const {
    int n = 0;
    for (std::size_t i = 0; i < k_detached_palette_count; ++i) n += Palette(static_cast<int>(i)) != nullptr ? 1 : 0;
    return n;
}

void detached_palettes::SetScale(int percent) {
    m_scale = qv::app::palette_scale_or_default(percent);
    // Bars not yet made get m_scale when Open makes them.
    for (CFloatDialogBar* bar : m_bars) {
        if (bar != nullptr) bar->SetScale(m_scale);
    }
}

void detached_palettes::ChangeScale(int percent) {
    m_scale = qv::app::palette_scale_or_default(percent);
    // Stored under the same settings key that the constructor reads at the next start.
    m_store.write_int(qv::platform::k_section_settings, qv::app::k_palette_window_scale_key, m_scale);
    // Hidden while they resize and shown again afterwards; m_hidden is left untouched.
    Hide();
    SetScale(m_scale);
    Show();
    m_frame.update();
}

}  // namespace qv::ui
