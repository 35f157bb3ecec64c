/*
 * Keeps a horizontal strip of palette item records (kind, button, cell), saved as text in the
 * user-data folder. LoadItemList reads that file through parse_user_items and adds each record
 * with AddItem; SaveItemList writes user_item_text of the list back. ComputeSlots caches the place
 * rectangles for the current area and scale, and m_first is the first item shown, which LimitFirst
 * keeps in range and copies to the scroll bar. A click sends an item to the active document, and
 * Alt with the release or the context menu deletes one. Dragging a place starts a drag of that
 * item, and drops add an item or move it at the drop mark m_mark.
 */
#include "ui/palettes/user_item_palette.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

#include "app/document/active_document.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"
#include "ui/palettes/palette_drawing.h"
#include "ui/palettes/palette_geometry.h"
#include "ui/palettes/palette_pictures.h"
#include "ui/view/key_chords.h"

namespace qv::ui {

namespace {

// The file is a few lines per item; anything much larger is not ours and is read no further.
constexpr std::streamsize k_user_item_file_max_bytes = 1 << 20;
// Dragging over an end of the strip scrolls it a place this often.
constexpr std::uint32_t k_drag_scroll_ms = 200;
// The command of the context menu and the confirmation setting.
constexpr const char* k_delete_command = "&Delete";
constexpr std::string_view k_check_key = "Check";

// Skips leading spaces and tabs and reads a decimal int; text that does not start with a number
// gives 0, and trailing text is ignored, so "  12x" gives 12.
int number_of(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc() ? value : 0;
}

// Kind 0 goes to templates and kind 1 to symbols; any other kind inserts nothing and returns
// false. The only caller checks first that a document is active.
bool deliver(palette_item_record item, unsigned modifiers) {
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    if (item.kind == 0) return doc->cmd_template(item.button, item.cell, modifiers);
    if (item.kind == 1) return doc->cmd_symbol(item.button, item.cell, modifiers);
    return false;
}

}  // namespace

// Writes each item as three CRLF-ended lines (kind, button, cell), then k_user_item_end with no
// line break after it; {0,3,7} becomes "0\r\n3\r\n7\r\n" followed by the end number.
std::string user_item_text(const std::vector<palette_item_record>& items) {
    std::string out;
    for (const palette_item_record& item : items) {
        for (int v : {item.kind, item.button, item.cell}) {
            out += std::to_string(v);
            out += "\r\n";
        }
    }
    out += std::to_string(k_user_item_end);
    return out;
}

// Splits on LF and drops a trailing CR, then reads whole groups of three lines. The single end
// line, or any other leftover short of three lines, is never read. A triple whose kind equals
// k_user_item_end is skipped, not taken as the end. A repeated triple keeps only its first place.
std::vector<palette_item_record> parse_user_items(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    std::vector<palette_item_record> items;
    for (std::size_t i = 0; i + 3 <= lines.size(); i += 3) {
        const palette_item_record item{number_of(lines[i]), number_of(lines[i + 1]), number_of(lines[i + 2])};
        if (item.kind == k_user_item_end) continue;
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

CUserItemPalette::CUserItemPalette(QWidget* parent) : QWidget(parent), m_scroll(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName("CUserItemPalette");
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // LimitFirst sets the bar's value with signals blocked, so this handler only reacts to the
    // user moving the bar; it clamps m_first again because the bar's range runs to count - 1.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_first) return;
        m_first = value;
        LimitFirst();
        update();
    });
}

CUserItemPalette::~CUserItemPalette() = default;

// m_folder, when set, takes precedence over the user-data folder; with neither, the empty path
// makes load do nothing and save report failure.
std::filesystem::path CUserItemPalette::ItemFile() const {
    std::filesystem::path folder = m_folder;
    if (folder.empty()) {
        std::string data;
        if (!qv::platform::get_user_data_folder(data)) return {};
        folder = data;
    }
    return folder / k_user_item_file;
}

void CUserItemPalette::LoadItemList() {
    const std::filesystem::path file = ItemFile();
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    // Read as far as the file goes: room for the whole cap made up front would be a megabyte of
    // fresh memory at every start, for a file of a few lines.
    std::string text;
    std::array<char, 4096> chunk;
    // Stops at the size cap or at end of file; a megabyte-plus file is cut at the cap and parsed
    // as far as it goes.
    while (static_cast<std::streamsize>(text.size()) < k_user_item_file_max_bytes) {
        const std::streamsize left = k_user_item_file_max_bytes - static_cast<std::streamsize>(text.size());
        in.read(chunk.data(), std::min(static_cast<std::streamsize>(chunk.size()), left));
        // Appended before the stream check, because the last short read fails the stream but
        // gcount still counts the bytes it got.
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // Without this reset a leftover drop mark would make AddItem insert the loaded items in the
    // middle of the strip rather than appending them.
    m_mark = -1;
    for (const palette_item_record& item : parse_user_items(text)) AddItem(item.kind, item.button, item.cell);
}

qv::platform::file_write_result CUserItemPalette::SaveItemList() const {
    const std::filesystem::path file = ItemFile();
    if (file.empty()) return {false, 0, "no user-data folder"};
    return qv::platform::replace_file(file, user_item_text(m_items));
}

void CUserItemPalette::SetScale(int percent) {
    m_scale = percent;
    // Clearing the cached area makes the next ComputeSlots rebuild the places for the new scale
    // even though the area has not changed.
    m_slots_for = QRect();
    updateGeometry();
    update();
}

QRect CUserItemPalette::PlaceArea() const {
    const int bar = m_scroll->sizeHint().height();
    return QRect(0, 0, width(), std::max(0, height() - bar));
}

void CUserItemPalette::resizeEvent(QResizeEvent* event) {
    const int bar = m_scroll->sizeHint().height();
    m_scroll->setGeometry(0, std::max(0, height() - bar), width(), bar);
    QWidget::resizeEvent(event);
}

void CUserItemPalette::ComputeSlots() {
    const QRect area = PlaceArea();
    // Places are rebuilt only when the area changes; a zero-height area keeps the old ones. When
    // the area is not wider than high, the list is cleared and no places exist.
    if (area != m_slots_for && area.height() != 0) {
        m_slots_for = area;
        m_slots.clear();
        const double s = m_scale / 100.0;
        const int w = area.width();
        const int h = area.height();
        const int P = static_cast<int>(29 * s);
        if (w > h) {
            // The strip lies: places from the left, leaving a margin for the right scroll zone.
            const int M = -(static_cast<int>(-58 * s) / 4);
            if (P < w - M) {
                const int t = (h - P) / 2;
                int x = 0;
                for (int n = 0; n + static_cast<int>((n + 1) * 29 * s) < w - M; ++n) {
                    m_slots.emplace_back(x, t, 2 + P, 1 + P);
                    x += 3 + P;
                }
            }
        }
        // The two scroll zones cover the full height at each edge, 14 wide at 100%, and so overlap
        // the outer parts of the first and last places.
        const int zone = static_cast<int>(14.5 * s);
        m_left_zone = QRect(0, 0, zone, h);
        m_right_zone = QRect(w - zone, 0, zone, h);
    }
    // Runs even when the cache is reused, because the item count may have changed since the last
    // call.
    LimitFirst();
}

int CUserItemPalette::VisibleCount() {
    ComputeSlots();
    return static_cast<int>(m_slots.size());
}

void CUserItemPalette::LimitFirst() {
    const int count = static_cast<int>(m_items.size());
    const int visible = static_cast<int>(m_slots.size());
    // Keeps the last page full: with 10 items and 6 places m_first stays within 0..4, and with 3
    // items it is 0.
    m_first = std::max(0, std::min(m_first, count - visible));
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setRange(0, std::max(0, count - 1));
    m_scroll->setPageStep(std::max(1, visible));
    m_scroll->setValue(m_first);
}

QRect CUserItemPalette::Slot(int j) {
    ComputeSlots();
    return j >= 0 && j < VisibleCount() ? m_slots[static_cast<std::size_t>(j)] : QRect();
}

int CUserItemPalette::PlaceAt(QPoint p) {
    ComputeSlots();
    for (std::size_t j = 0; j < m_slots.size(); ++j) {
        if (m_slots[j].contains(p)) return static_cast<int>(j);
    }
    return -1;
}

// Place index plus m_first; an empty place past the last item gives -1.
int CUserItemPalette::ItemAt(QPoint p) {
    const int place = PlaceAt(p);
    if (place < 0) return -1;
    const int item = m_first + place;
    return item < static_cast<int>(m_items.size()) ? item : -1;
}

void CUserItemPalette::paintEvent(QPaintEvent*) {
    ComputeSlots();
    QPainter p(this);
    p.fillRect(PlaceArea(), palette().color(QPalette::Button));
    const int P = static_cast<int>(29 * m_scale / 100.0);
    const int count = static_cast<int>(m_items.size());
    const int visible = VisibleCount();
    int last_x = -1, last_y = -1;
    for (int j = 0; j < visible && m_first + j < count; ++j) {
        const int i = m_first + j;
        const palette_item_record& item = m_items[static_cast<std::size_t>(i)];
        const QRect& place = m_slots[static_cast<std::size_t>(j)];
        // Centers the picture square in its place; a place 2 + P wide puts x one pixel past its
        // left edge.
        const int x = (2 * place.left() + place.width() - P) / 2;
        const int y = (2 * place.top() + place.height() - P) / 2;
        last_x = x;
        last_y = y;
        // Items whose kind or group is unknown keep their place but draw no picture.
        if ((item.kind == 0 || item.kind == 1) && palette_group_at(family_of_kind(item.kind), item.button) != nullptr) {
            p.fillRect(QRect(x, y, P, P), k_picture_cell);
            const QImage picture = palette_pictures::shared().cell(item.kind, item.button, item.cell, P - 2);
            if (!picture.isNull()) {
                p.drawImage(QPoint(x + (P - picture.width()) / 2, y + (P - picture.height()) / 2), picture);
            }
        }
        // The drop mark is a 2-pixel bar at the left of the item it will go before.
        if (i == m_mark) p.fillRect(QRect(x - 1, y, 2, P), Qt::black);
        if (m_dragging && i == m_drag_source) {
            p.setPen(Qt::black);
            p.drawRect(QRect(x, y, P, P));
        }
    }
    // A mark equal to the count means after the last item; its bar is drawn on that item's right
    // edge, and only when the last item is on screen.
    if (m_mark == count && count != 0 && last_x >= 0 && m_first + visible >= count) {
        p.fillRect(QRect(last_x + P - 1, last_y, 2, P), Qt::black);
    }
    if (!m_hot.isNull()) draw_raised_edge(p, m_hot);
    if (!m_sunken.isNull()) draw_sunken_edge(p, m_sunken);
}

void CUserItemPalette::AddItem(int kind, int button, int cell) {
    const palette_item_record item{kind, button, cell};
    // A duplicate is not added, but the mark is still cleared. With [A,B,C] and mark 1, adding D
    // gives [A,D,B,C]; a mark of -1 or the count appends.
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) {
        if (m_mark >= 0 && m_mark < static_cast<int>(m_items.size())) {
            m_items.insert(m_items.begin() + m_mark, item);
        } else {
            m_items.push_back(item);
        }
    }
    m_mark = -1;
    if (isEnabled()) update();
}

void CUserItemPalette::MoveItem(int kind, int button, int cell) {
    const palette_item_record item{kind, button, cell};
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end()) return;
    const int index = static_cast<int>(found - m_items.begin());
    const int count = static_cast<int>(m_items.size());
    // A mark outside 0..count means the end; a mark equal to the item's index leaves the list as
    // it is.
    int mark = m_mark < 0 || m_mark > count ? count : m_mark;
    if (mark < index) {
        m_items.erase(m_items.begin() + index);
        m_items.insert(m_items.begin() + mark, item);
    } else if (mark > index) {
        // Ends just before the item that was at the mark.
        m_items.insert(m_items.begin() + mark, item);
        // Erasing after inserting leaves the mark's index valid: [A,B,C,D] moving A with mark 3
        // goes [A,B,C,A,D] then [B,C,A,D].
        m_items.erase(m_items.begin() + index);
    }
    m_mark = -1;
    if (isEnabled()) update();
}

void CUserItemPalette::ClearMark() {
    m_mark = -1;
    m_hot = QRect();
    update();
}

void CUserItemPalette::ScrollBy(int places) {
    // A positive count shows earlier items; the left zone calls it with 1.
    m_first -= places;
    LimitFirst();
    update();
}

void CUserItemPalette::DeleteItem(int index) {
    // The index must be that of an existing item; the frames are cleared since the strip shifts
    // under them.
    m_items.erase(m_items.begin() + index);
    m_hot = QRect();
    m_sunken = QRect();
    LimitFirst();
    update();
}

bool CUserItemPalette::DeleteItemAtMouse() {
    // m_last_mouse is set by every mouse handler and by the context menu, so the item is the one
    // last pointed at.
    const int item = ItemAt(m_last_mouse);
    if (item < 0) return false;
    const int check = qv::platform::profile().get_int(qv::platform::k_section_settings, k_check_key, 1);
    // The setting defaults to 1, which asks; 0 deletes without asking; any other value deletes
    // nothing, yet true is still returned because an item was found.
    if (check == 1) {
        if (qv::platform::message_box(k_delete_item_question, "Quorvelix", qv::platform::message_buttons::ok_cancel,
                                      qv::platform::message_icon::question) == qv::platform::message_answer::ok) {
            DeleteItem(item);
        } else {
            m_sunken = QRect();
        }
    } else if (check == 0) {
        DeleteItem(item);
    }
    update();
    return true;
}

void CUserItemPalette::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_last_mouse = p;
    // Without an active document nothing but the last position is tracked, so no drag starts and
    // the hot frame stays put.
    if (qv::app::get_active_document() == nullptr) return;
    const int place = PlaceAt(p);
    const int item = ItemAt(p);
    if (place < 0) return;
    // A drag begins at the first move away from the press point over an item; m_dragging stays set
    // while start_item_drag runs, which dropEvent uses to move rather than add.
    if (m_pressed && !m_dragging && p != m_press && item >= 0) {
        m_sunken = QRect();
        m_drag_source = item;
        m_dragging = true;
        get_frame_bar(k_frame_bar_all);
        const palette_item_record dragged = m_items[static_cast<std::size_t>(item)];
        if (!start_item_drag(this, dragged.kind, dragged.button, dragged.cell)) {
            qv::platform::message_box(k_drag_failed_message, "Quorvelix");
        }
        m_mark = -1;
        m_dragging = false;
        update();
        m_pressed = false;
    }
    // Off every place the earlier return leaves the hot frame where it was.
    const QRect r = m_slots[static_cast<std::size_t>(place)];
    if (r != m_hot) {
        m_hot = r;
        update();
    }
}

void CUserItemPalette::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    get_frame_bar(k_frame_bar_template | k_frame_bar_symbol);
    m_pressed = true;
    m_press = event->position().toPoint();
    m_last_mouse = m_press;
    const int place = PlaceAt(m_press);
    m_sunken = place >= 0 ? m_slots[static_cast<std::size_t>(place)] : QRect();
    update();
}

void CUserItemPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    m_last_mouse = p;
    m_sunken = QRect();
    update();
    if (qv::app::get_active_document() != nullptr) {
        // Alt with the release deletes the item under the pointer even when the press was not on
        // this strip.
        if (event->modifiers() & Qt::AltModifier) {
            DeleteItemAtMouse();
        } else if (m_pressed && p == m_press) {
            // A click inserts; a press and release with any movement between inserts nothing.
            const int item = ItemAt(p);
            if (item >= 0 && deliver(m_items[static_cast<std::size_t>(item)], key_modifiers(event->modifiers()))) {
                get_frame_bar(k_frame_bar_all);
                finish_palette_edit(*qv::app::get_active_document());
            }
        }
    }
    m_pressed = false;
}

void CUserItemPalette::contextMenuEvent(QContextMenuEvent* event) {
    m_last_mouse = event->pos();
    if (ItemAt(event->pos()) < 0) return;
    QMenu menu(this);
    // The action deletes whatever item m_last_mouse, set from the menu's position above, points
    // at.
    menu.addAction(tr(k_delete_command), this, [this] { DeleteItemAtMouse(); });
    menu.exec(event->globalPos());
}

bool CUserItemPalette::DragOver(QDragMoveEvent* event) {
    // Files dragged from elsewhere are refused; only a palette cell, read from the drag itself.
    palette_item_record item;
    // Returning false and ignoring keeps the mark and scroll untouched for drags this strip cannot
    // take.
    if (event->mimeData()->hasUrls() || !decode_palette_item(event->mimeData(), item)) {
        event->ignore();
        return false;
    }
    const QPoint p = event->position().toPoint();
    const int under = ItemAt(p);
    // Over an item the mark goes before it; anywhere else, including an empty place, it goes after
    // the last item.
    const int mark = under >= 0 ? under : static_cast<int>(m_items.size());
    if (mark != m_mark) {
        m_mark = mark;
        update();
    }
    // At either end of the strip the places scroll by one now and then.
    const std::uint32_t now = qv::platform::ui().tick_count();
    // Unsigned subtraction keeps this right when the tick count wraps; m_last_scroll moves only
    // when a scroll happens, so entering a zone scrolls at once.
    if (now - m_last_scroll >= k_drag_scroll_ms) {
        if (m_left_zone.contains(p)) {
            m_last_scroll = now;
            ScrollBy(1);
        } else if (m_right_zone.contains(p)) {
            m_last_scroll = now;
            ScrollBy(-1);
        }
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void CUserItemPalette::dragEnterEvent(QDragEnterEvent* event) { DragOver(event); }

void CUserItemPalette::dragMoveEvent(QDragMoveEvent* event) { DragOver(event); }

void CUserItemPalette::dragLeaveEvent(QDragLeaveEvent* event) {
    // The mark is cleared so a drag that leaves without dropping does not leave the bar drawn.
    m_mark = -1;
    update();
    QWidget::dragLeaveEvent(event);
}

void CUserItemPalette::dropEvent(QDropEvent* event) {
    palette_item_record item;
    if (event->mimeData()->hasUrls() || !decode_palette_item(event->mimeData(), item)) {
        event->ignore();
        return;
    }
    // AddItem and MoveItem both place the item at m_mark and then clear it.
    if (m_dragging) {
        MoveItem(item.kind, item.button, item.cell);
    } else {
        AddItem(item.kind, item.button, item.cell);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}  // namespace qv::ui
