/*
 * Shows a clip set as a scrolling grid of cells, each holding a rendered preview of the clip's
 * equation text with its name beneath it, and handles selecting, inserting, copying, renaming,
 * deleting, sorting and reordering clips. Layout rebuilds the cell rectangles from the widget's
 * size and clamps m_first_row, and it is called before every hit test and paint, so FirstIndex
 * plus a cell's position always maps to a clip. Previews are cached by text and pixel ratio.
 * Dragging a clip out sets m_dragging_self, so that a drop back onto the palette moves the clip,
 * while a drop from elsewhere adds a new one. Renaming overlays a line edit on the name and
 * commits it on Enter or when focus is lost.
 */
#include "ui/palettes/clips_palette.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "app/document/active_document.h"
#include "core/model/ceqn.h"
#include "editing/actions/caction_clipboard.h"
#include "layout/paint/equation_render.h"
#include "platform/settings/settings.h"
#include "platform/ui_services/ui_services.h"
#include "ui/palettes/palette_drawing.h"
#include "ui/palettes/palette_road.h"
#include "ui/view/equation_view.h"

namespace qv::ui {

namespace {

// The first and last rows of this many pixels scroll the palette while a drag is over them.
constexpr int k_scroll_strip = 30;
// The least time between two auto-scroll steps; the unsigned subtraction in AutoScroll still works
// when the tick count wraps around.
constexpr std::uint32_t k_drag_scroll_ms = 200;
// One notch of the wheel.
constexpr int k_wheel_notch = 120;
// Where the name stands in a cell, and the widths it must fit.
constexpr int k_name_left = 8;
// The name's rectangle, measured from the cell's top-left corner; BeginRename puts the line edit
// in the same place.
constexpr int k_name_top = 85;
constexpr int k_name_width = 98;
constexpr int k_name_height = 17;
// A name is shortened once a prefix is wider than k_name_fits; a cut name with "..." must be
// narrower than k_name_cut_fits.
constexpr int k_name_fits = 98;
constexpr int k_name_cut_fits = 99;
constexpr int k_name_points = 8;
constexpr const char* k_name_face = "Arial";
// The palette's frame.
const QColor k_frame_color{0x4D, 0x4D, 0x4D};
constexpr int k_frame_width = 2;
// The smallest zoom the painter draws at.
constexpr int k_least_zoom = 10;
// The profile key read by DeleteClip to decide whether to ask before deleting.
constexpr std::string_view k_check_key = "Check";
constexpr const char* k_caption = "Quorvelix";

QImage to_image(qv::platform::bitmap& picture) {
    // The bitmap is flushed before its rows are read. Each pixel keeps only its low 24 colour bits
    // and is made fully opaque.
    picture.flush();
    QImage out(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) to[x] = 0xff000000u | (row[x] & 0x00ffffffu);
    }
    return out;
}

QImage paint_equation(const std::string& qvf, int zoom) {
    ceqn equation;
    std::uint32_t failure = 0;
    // Returns an empty image when the text cannot be read, has no root, or cannot be rendered;
    // callers test isNull.
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure) || equation.root == nullptr) return {};
    qv::platform::bitmap picture;
    if (!render_equation(equation, zoom, picture)) return {};
    return to_image(picture);
}

void tell(const std::string& text) { qv::platform::message_box(text, k_caption); }

}  // namespace

// Every size is multiplied by the device pixel ratio, and the image is tagged with that ratio so
// it draws at its logical size; at a ratio of 2 the pixels double while the cell looks the same
// size.
QImage clip_preview(const std::string& qvf, double ratio) {
    const int pw = static_cast<int>(k_clip_picture_width * ratio);
    const int ph = static_cast<int>(k_clip_picture_height * ratio);
    const int room_w = static_cast<int>(k_clip_equation_width * ratio);
    const int room_h = static_cast<int>(k_clip_equation_height * ratio);
    QImage cell(pw, ph, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const int zoom = std::max(k_least_zoom, static_cast<int>(k_clip_preview_zoom * ratio));
    QImage picture = paint_equation(qvf, zoom);
    // For example, with room 200 pixels wide, a picture 300 wide and zoom 100, s is about 0.67 and
    // the equation is painted again at zoom 66; if the result is still too large, it is scaled
    // down.
    if (!picture.isNull() && (picture.width() > room_w || picture.height() > room_h)) {
        // Painted again at the zoom that fits; the rounding of a smaller layout may still leave a
        // pixel over, which scaling takes off.
        const double s =
            std::min(static_cast<double>(room_w) / picture.width(), static_cast<double>(room_h) / picture.height());
        QImage smaller = paint_equation(qvf, std::max(k_least_zoom, static_cast<int>(zoom * s)));
        if (!smaller.isNull()) picture = smaller;
        if (picture.width() > room_w || picture.height() > room_h) {
            picture = picture.scaled(room_w, room_h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (!picture.isNull()) {
        QPainter p(&cell);
        const int inset = static_cast<int>(k_clip_equation_inset * ratio);
        // The picture is centred in the equation's room and then shifted by the inset.
        p.drawImage(QPoint((room_w - picture.width()) / 2 + inset, (room_h - picture.height()) / 2 + inset), picture);
    }
    cell.setDevicePixelRatio(ratio);
    return cell;
}

int clip_rows_for(int client_height) {
    // Below the cell origin plus 12 pixels there are no rows. Otherwise a partly shown last row
    // counts too; with a pitch of 100, a height of 250 gives (250 − 23) / 100 + 1 = 3 rows.
    if (client_height < k_clip_cell_origin + 12) return 0;
    return (client_height - 23) / k_clip_pitch_y + 1;
}

// At least one column, even when the palette is too narrow for a cell.
int clip_columns_for(int client_width) { return std::max(1, (client_width - 23) / k_clip_pitch_x); }

QString clip_shown_name(const QString& name, const QFontMetrics& metrics) {
    bool whole = true;
    // Only prefixes shorter than the whole name are measured; an empty or one-character name is
    // always returned as it is.
    for (int n = 1; n < name.size(); ++n) {
        if (metrics.horizontalAdvance(name.left(n)) > k_name_fits) {
            whole = false;
            break;
        }
    }
    if (whole) return name;
    // The longest prefix that still fits once "..." is added is used; if not even one character
    // fits, the result is empty.
    for (int n = static_cast<int>(name.size()) - 1; n >= 1; --n) {
        const QString cut = name.left(n) + "...";
        if (metrics.horizontalAdvance(cut) < k_name_cut_fits) return cut;
    }
    return {};
}

CMacroPalette::CMacroPalette(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_scroll(new QScrollBar(Qt::Vertical, this)) {
    setObjectName("CMacroPalette");
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    // Allowed because paintEvent fills the whole client area before drawing on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont names(k_name_face);
    names.setPointSize(k_name_points);
    setFont(names);
    m_edit->setObjectName("ClipRename");
    m_edit->setFont(names);
    m_edit->setMaxLength(static_cast<int>(qv::app::k_clip_name_max_bytes));
    m_edit->hide();
    // The filter lets eventFilter catch Enter, Escape and focus loss on the line edit during a
    // rename.
    m_edit->installEventFilter(this);
    // Dragging the scroll bar changes the first row shown; Layout sets the bar's value with
    // signals blocked, so it does not come back here.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_first_row) return;
        m_first_row = value;
        update();
    });
    LoadClips();
}

CMacroPalette::~CMacroPalette() {
    // The order is kept however the window goes; there is nobody left to tell of a failure.
    m_set.save_list();
}

// Clears only the view state: selection, scroll position, rename, drag and marker. The clip set
// and the preview cache are left alone.
void CMacroPalette::Reset() {
    m_selected = -1;
    m_first_row = 0;
    m_renaming = false;
    m_renamed = -1;
    m_edit->hide();
    m_marker = -1;
    m_dragged = -1;
    m_dragging_self = false;
    m_pressed = false;
    m_last_scroll = 0;
}

void CMacroPalette::SelectFolder(const std::string& name) {
    // The old set's list is saved before it is replaced; if saving fails the user is told, but the
    // switch still happens.
    SaveClipList();
    m_set = qv::app::clip_set(name);
    m_previews.clear();
    Reset();
    LoadClips();
}

void CMacroPalette::LoadClips() {
    m_set.load();
    Reset();
    // The first clip is selected when there is one; with none, the selection stays at −1.
    if (m_set.count() > 0) m_selected = 0;
    update();
    Q_EMIT CountChanged();
    Q_EMIT SortChanged();
}

bool CMacroPalette::SaveClipList() {
    // Nothing is written for an empty set with no folder name when its folder is unknown or holds
    // no list file yet; that case counts as success.
    if (m_set.count() == 0 && m_set.folder_name().empty()) {
        // An empty default set with no list yet needs none.
        const std::string where = m_set.folder();
        if (where.empty() || !std::filesystem::exists(std::filesystem::path(where) / qv::app::k_clip_list_file)) {
            return true;
        }
    }
    const auto written = m_set.save_list();
    if (!written) tell(std::string(qv::app::k_clip_list_save_failed) + "\n" + written.message);
    return written.ok;
}

// The scroll bar's width is taken off the right side, never leaving a negative width.
QRect CMacroPalette::ClientArea() const { return QRect(0, 0, std::max(0, width() - m_scroll->width()), height()); }

void CMacroPalette::resizeEvent(QResizeEvent* event) {
    // The scroll bar takes its hinted width along the right edge, and the cells are laid out again
    // for the new size.
    const int bar = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - bar, 0, bar, height());
    Layout();
    QWidget::resizeEvent(event);
}

void CMacroPalette::Layout() {
    const QRect client = ClientArea();
    if (client.width() <= 0 || client.height() <= 0) return;
    m_rows = clip_rows_for(client.height());
    m_columns = clip_columns_for(client.width());
    m_cells.clear();
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            // Each cell is one pixel wider and taller than k_clip_cell_width and
            // k_clip_cell_height.
            m_cells.emplace_back(k_clip_cell_origin + k_clip_pitch_x * c, k_clip_cell_origin + k_clip_pitch_y * r,
                                 k_clip_cell_width + 1, k_clip_cell_height + 1);
        }
    }
    // Rows needed, rounded up; for example, 7 clips in 3 columns need 3 rows.
    const int needed = (m_set.count() + m_columns - 1) / m_columns;
    if (needed < m_first_row) m_first_row = needed;
    // With 3 rows needed and 2 shown, a first row of 2 is pulled back to 3 − 2 + 1 = 2, so the
    // last clips' row can sit on top with the partly shown row empty below it.
    if (needed < m_rows + m_first_row) m_first_row = needed - m_rows + 1;
    // A panel with room for one row, partly shown, still shows the last clips' row, not the empty one
    // past it.
    if (m_first_row > needed - 1) m_first_row = needed - 1;
    if (m_first_row < 0) m_first_row = 0;
    // The blocker keeps setValue from firing valueChanged, which would otherwise call update from
    // inside Layout.
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setRange(0, std::max(0, needed - m_rows + 1));
    m_scroll->setPageStep(std::max(1, m_rows - 1));
    m_scroll->setValue(m_first_row);
    // Shown but idle when every clip is in view.
    m_scroll->setEnabled(needed >= m_rows);
}

// An index outside the current cells gives a null rectangle; callers test isNull.
QRect CMacroPalette::CellRect(int cell) const {
    return cell >= 0 && cell < static_cast<int>(m_cells.size()) ? m_cells[static_cast<std::size_t>(cell)] : QRect();
}

int CMacroPalette::ClipAt(QPoint p) {
    // Layout is run first so the cells match the current size and scroll position; a cell past the
    // last clip gives −1, just as a point outside every cell does.
    Layout();
    for (std::size_t j = 0; j < m_cells.size(); ++j) {
        if (!m_cells[j].contains(p)) continue;
        const int index = FirstIndex() + static_cast<int>(j);
        return index < m_set.count() ? index : -1;
    }
    return -1;
}

const QImage& CMacroPalette::Preview(int index) {
    const std::string& text = m_set.entries()[static_cast<std::size_t>(index)].text;
    // The ratio is stored as a whole percentage in the key, so a ratio of 1.5 is cached under 150
    // and each screen scale keeps its own images.
    const int ratio = static_cast<int>(devicePixelRatioF() * 100);
    const auto key = std::make_pair(text, ratio);
    auto found = m_previews.find(key);
    // A preview is built the first time it is asked for and reused afterwards; the index must name
    // an existing clip.
    if (found == m_previews.end()) found = m_previews.emplace(key, clip_preview(text, ratio / 100.0)).first;
    return found->second;
}

void CMacroPalette::paintEvent(QPaintEvent*) {
    Layout();
    QPainter p(this);
    const QRect client = ClientArea();
    p.fillRect(client, Qt::white);
    const QFontMetrics metrics(font());
    const int first = FirstIndex();
    const int count = m_set.count();
    int last_cell = -1;
    for (std::size_t j = 0; j < m_cells.size() && first + static_cast<int>(j) < count; ++j) {
        const int index = first + static_cast<int>(j);
        const QRect& cell = m_cells[j];
        last_cell = static_cast<int>(j);
        p.drawImage(QPoint(cell.left() + 2, cell.top() + 2), Preview(index));
        const QString name = QString::fromStdString(m_set.entries()[static_cast<std::size_t>(index)].name);
        // The name of a clip being renamed is not drawn, because the line edit covers that spot.
        if (!(m_renaming && index == m_renamed)) {
            p.setPen(Qt::black);
            p.drawText(QRect(cell.left() + k_name_left, cell.top() + k_name_top, k_name_width, k_name_height),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, clip_shown_name(name, metrics));
        }
        if (index == m_selected) draw_hot_frame(p, cell.adjusted(1, 1, -1, -1));
        // The drop marker is a 4-pixel black bar at the left edge of the clip that a drop would go
        // before.
        if (index == m_marker) p.fillRect(QRect(cell.left() - 1, cell.top() - 1, 4, cell.height() + 3), Qt::black);
    }
    // A marker equal to the count means a drop at the end; its bar is drawn at the right edge of
    // the last clip, and only while that clip is on screen.
    if (m_marker == count && count > 0 && last_cell >= 0 && first + last_cell == count - 1) {
        const QRect& cell = m_cells[static_cast<std::size_t>(last_cell)];
        p.fillRect(QRect(cell.right() - 2, cell.top() - 1, 4, cell.height() + 3), Qt::black);
    }
    p.setPen(QPen(k_frame_color, k_frame_width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(client.adjusted(1, 1, -1, -1));
}

int CMacroPalette::AddClip(const std::string& text, std::optional<std::string> name, std::optional<QPoint> at) {
    // Empty text is not added, and −1 is returned.
    if (text.empty()) return -1;
    int index = -1;
    // The index stays −1 unless a drop point lies on a clip.
    if (at) index = ClipAt(*at);
    std::string problem;
    // A clip that arrives with a name is not reported on failure; only unnamed additions, such as
    // drops, tell the user why a clip's file was not kept.
    const bool loaded = name.has_value();
    const int added = m_set.add(text, std::move(name), index, &problem);
    if (added < 0) return -1;
    if (index >= 0) {
        SelectIndex(added);
    } else {
        SelectLast();
    }
    // The clip stays in the palette without its file; the user learns why it was not kept.
    if (!problem.empty() && !loaded) tell(problem);
    if (isEnabled()) update();
    Q_EMIT CountChanged();
    return added;
}

void CMacroPalette::SelectIndex(int index) {
    m_selected = index;
    Layout();
    // A clip counts as off screen before the first shown row or from the last, partly shown row
    // onward; with 3 columns, first row 0 and 2 rows, index 4 moves the first row to 1.
    if (m_columns > 0 && (index < FirstIndex() || index >= m_columns * (m_first_row + m_rows - 1))) {
        m_first_row = index / m_columns;
    }
    // Layout runs a second time to clamp the new first row and to set the scroll bar.
    Layout();
    update();
}

void CMacroPalette::SelectLast() {
    m_selected = m_set.count() - 1;
    Layout();
    // The first row is set past the end on purpose; Layout then clamps it so the last clips' row
    // is in view.
    m_first_row = (m_set.count() + m_columns - 1) / m_columns;
    Layout();
    update();
}

bool CMacroPalette::InsertClip(int index) {
    // The clip is inserted only when there is an active document with a first view.
    if (index < 0 || index >= m_set.count()) return false;
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    qv::app::document_view* view = doc != nullptr ? doc->GetFirstView() : nullptr;
    if (doc == nullptr || view == nullptr) return false;
    // The clip's text is run as a macro on the active document, and the result of that command is
    // what this method returns.
    const bool inserted = doc->cmd_macro(m_set.entries()[static_cast<std::size_t>(index)].text);
    finish_palette_edit(*doc);
    get_frame_bar(k_frame_bar_all);
    // Focus goes back to the equation only when the view is a view_bridge.
    if (auto* bridge = dynamic_cast<view_bridge*>(view)) bridge->take_focus();
    return inserted;
}

void CMacroPalette::CopyToClipboard(int index) {
    ceqn_clipboard_service* service = ceqn_get_clipboard_service();
    // Does nothing without a clipboard service or with an index outside the set.
    if (service == nullptr || index < 0 || index >= m_set.count()) return;
    service->copy(m_set.entries()[static_cast<std::size_t>(index)].text, service->copy_bits());
}

bool CMacroPalette::RenameClip(int index, const QString& name) {
    const qv::app::clip_outcome done = m_set.rename(index, name.toStdString());
    if (!done) tell(done.message);
    // The palette is repainted whether or not the rename worked, so the stored name shows again.
    update();
    return done.ok;
}

bool CMacroPalette::DeleteClip(int index) {
    if (index < 0 || index >= m_set.count()) return false;
    const int check = qv::platform::profile().get_int(qv::platform::k_section_settings, k_check_key, 1);
    // Anything but a plain "no" asks first: a clip is not lost on an unknown setting.
    if (check != 0 &&
        qv::platform::message_box(qv::app::k_clip_delete_question, k_caption, qv::platform::message_buttons::ok_cancel,
                                  qv::platform::message_icon::question) != qv::platform::message_answer::ok) {
        return false;
    }
    const qv::app::clip_outcome done = m_set.remove(index);
    if (!done) {
        tell(done.message);
        return false;
    }
    // The selection is pulled back to the new last clip, and becomes −1 once the set is empty.
    if (m_selected >= m_set.count()) m_selected = m_set.count() - 1;
    update();
    Q_EMIT CountChanged();
    return true;
}

void CMacroPalette::SortClips(bool descending) {
    m_set.sort(descending);
    update();
    Q_EMIT SortChanged();
}

void CMacroPalette::MoveDraggedClip(QPoint at) {
    if (m_dragged < 0 || m_dragged >= m_set.count()) return;
    const int under = ClipAt(at);
    // A drop past the last clip, or outside every cell, moves the clip to the end.
    const int target = under >= 0 ? under : m_set.count();
    const int now = m_set.move(m_dragged, target);
    m_dragged = -1;
    SelectIndex(now);
    if (isEnabled()) update();
}

void CMacroPalette::ScrollRows(int rows) {
    // Positive counts move toward the first row, which is what the wheel and the top scroll strip
    // pass; Layout then clamps the result.
    m_first_row -= rows;
    Layout();
    update();
}

void CMacroPalette::BeginRename() {
    // Only a selected clip that is on screen can be renamed, since the line edit is placed over
    // its cell.
    if (m_selected < 0 || m_selected < FirstIndex()) return;
    const QRect cell = CellRect(m_selected - FirstIndex());
    if (cell.isNull()) return;
    m_edit->setText(QString::fromStdString(m_set.entries()[static_cast<std::size_t>(m_selected)].name));
    m_edit->selectAll();
    m_edit->setGeometry(cell.left() + k_name_left, cell.top() + k_name_top, k_name_width, k_name_height);
    m_renaming = true;
    // The renamed index is kept apart from the selection, so a click that moves the selection
    // still commits to the right clip.
    m_renamed = m_selected;
    m_edit->show();
    m_edit->setFocus();
    update();
}

void CMacroPalette::CommitRename() {
    if (!m_renaming) return;
    // The flags are cleared before the edit is hidden; hiding it can move focus and send FocusOut,
    // and eventFilter then finds no rename left to commit twice.
    m_renaming = false;
    m_edit->hide();
    const int index = m_renamed;
    m_renamed = -1;
    RenameClip(index, m_edit->text());
    setFocus();
}

void CMacroPalette::CancelRename() {
    // The flag is cleared before the edit is hidden, so the FocusOut that hiding may cause does
    // not commit the cancelled name.
    m_renaming = false;
    m_renamed = -1;
    m_edit->hide();
    setFocus();
    update();
}

bool CMacroPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && m_renaming) {
        // Escape and Enter are consumed so they do not reach the line edit or its parents; losing
        // focus commits the name but lets the event through.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                CancelRename();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitRename();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            CommitRename();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMacroPalette::keyPressEvent(QKeyEvent* event) {
    // Catches Escape when the palette itself has focus during a rename.
    if (event->key() == Qt::Key_Escape && m_renaming) {
        CancelRename();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMacroPalette::mousePressEvent(QMouseEvent* event) {
    // The middle button only takes focus; all other buttons except the left are ignored.
    if (event->button() == Qt::MiddleButton) setFocus();
    if (event->button() != Qt::LeftButton) return;
    get_frame_bar(k_frame_bar_template | k_frame_bar_symbol);
    m_press = event->position().toPoint();
    m_pressed = true;
    // An open rename is committed before the selection can move to another clip.
    if (m_renaming) CommitRename();
    const int under = ClipAt(m_press);
    if (under >= 0 && under != m_selected) {
        m_selected = under;
        update();
    }
}

void CMacroPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = false;
}

void CMacroPalette::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int under = ClipAt(event->position().toPoint());
    // Inserts the clip only when the second click lands on the clip the first press selected.
    if (under >= 0 && under == m_selected) InsertClip(under);
}

void CMacroPalette::mouseMoveEvent(QMouseEvent* event) {
    // Pressed is set by the left button's press and cleared by its release.
    if (m_renaming || !m_pressed) return;
    if (qv::app::get_active_document() == nullptr) return;
    const QPoint p = event->position().toPoint();
    // A drag starts on the first move away from the press point, and only while the pointer is
    // still inside the selected, visible cell.
    if (p == m_press || m_selected < FirstIndex()) return;
    if (!CellRect(m_selected - FirstIndex()).contains(p)) return;
    DragOut();
}

void CMacroPalette::DragOut() {
    m_pressed = false;
    // m_dragged and m_dragging_self stay set while the drag runs, so a drop back onto this palette
    // moves the clip instead of copying it; all drag state is cleared once the drag call returns.
    m_dragged = m_selected;
    m_dragging_self = true;
    get_frame_bar(k_frame_bar_all);
    start_equation_drag(this, m_set.entries()[static_cast<std::size_t>(m_selected)].text);
    m_dragging_self = false;
    m_dragged = -1;
    m_marker = -1;
    update();
}

void CMacroPalette::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click away from any clip shows no menu; otherwise it commits an open rename and
    // selects the clip under the pointer.
    const int under = ClipAt(event->pos());
    if (under < 0) return;
    if (m_renaming) CommitRename();
    m_selected = under;
    update();
    QMenu menu(this);
    menu.setObjectName("ClipPopupMenu");
    // Insert, Copy and Rename check at the moment they are triggered that the selected clip is
    // still on screen.
    const auto visible = [this] { return m_selected >= 0 && m_selected >= FirstIndex(); };
    menu.addAction(tr("Insert Equation"), this, [this, visible] {
        if (visible()) InsertClip(m_selected);
    });
    menu.addAction(tr("Copy to Clipboard"), this, [this, visible] {
        if (visible()) CopyToClipboard(m_selected);
    });
    menu.addSeparator();
    menu.addAction(tr("Rename"), this, [this, visible] {
        if (visible()) BeginRename();
    });
    menu.addAction(tr("Delete"), this, [this] { DeleteClip(m_selected); });
    menu.addSeparator();
    menu.addAction(tr("Ascend"), this, [this] { SortClips(false); });
    menu.addAction(tr("Descend"), this, [this] { SortClips(true); });
    menu.exec(event->globalPos());
}

void CMacroPalette::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Only an exact notch of +120 or −120 scrolls; wheel up moves toward the first row.
    if (delta == k_wheel_notch) ScrollRows(1);
    if (delta == -k_wheel_notch) ScrollRows(-1);
    setFocus();
    event->accept();
}

void CMacroPalette::AutoScroll(QPoint p) {
    const std::uint32_t now = qv::platform::ui().tick_count();
    // At most one step per k_drag_scroll_ms; the top strip scrolls toward the first row, the
    // bottom strip toward the last.
    if (now - m_last_scroll < k_drag_scroll_ms) return;
    const QRect client = ClientArea();
    if (p.y() < k_scroll_strip) {
        m_last_scroll = now;
        ScrollRows(1);
    } else if (p.y() >= client.height() - k_scroll_strip) {
        m_last_scroll = now;
        ScrollRows(-1);
    }
}

bool CMacroPalette::DragOver(QDragMoveEvent* event) {
    // The drag's own data decides, never the clipboard's; dropped files are not clips.
    const QMimeData* data = event->mimeData();
    // Only data in k_mime_equation format without URLs is accepted; anything else is refused and
    // the marker is left as it was.
    if (data == nullptr || data->hasUrls() || !data->hasFormat(k_mime_equation)) {
        event->ignore();
        return false;
    }
    const QPoint p = event->position().toPoint();
    const int under = ClipAt(p);
    // The marker is the clip under the pointer, or the count when the drop would go at the end;
    // the palette is repainted only when the marker changes.
    const int marker = under >= 0 ? under : m_set.count();
    if (marker != m_marker) {
        m_marker = marker;
        update();
    }
    AutoScroll(p);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void CMacroPalette::dragEnterEvent(QDragEnterEvent* event) { DragOver(event); }

void CMacroPalette::dragMoveEvent(QDragMoveEvent* event) { DragOver(event); }

void CMacroPalette::dragLeaveEvent(QDragLeaveEvent* event) {
    // The marker is cleared when the drag leaves, so no drop bar stays on screen.
    m_marker = -1;
    update();
    QWidget::dragLeaveEvent(event);
}

void CMacroPalette::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // The marker is cleared before the data is checked, so a refused drop leaves no bar behind
    // either.
    m_marker = -1;
    if (data == nullptr || data->hasUrls() || !data->hasFormat(k_mime_equation)) {
        event->ignore();
        update();
        return;
    }
    const QPoint p = event->position().toPoint();
    // A drag started from this palette moves its clip; any other equation is added as a new clip
    // at the drop point.
    if (m_dragging_self) {
        MoveDraggedClip(p);
    } else {
        AddClip(data->data(k_mime_equation).toStdString(), std::nullopt, p);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    update();
}

}  // namespace qv::ui
