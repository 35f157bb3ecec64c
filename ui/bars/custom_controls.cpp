/*
 * Implements the bars' custom controls on top of Qt widgets and hands their decisions to
 * app/commands helpers: frame look, list placement, completion, font list order, separator rows
 * and arrow drawing. HFlatComboBox keeps the pressed, hot, focused and dropped flags, and every
 * paint turns them into a frame look that is drawn over the ordinary combo box. A 10 ms timer
 * keeps the hot flag in step with the mouse. CStatusCombo and HFontComboBox build on it; the first
 * places its dropped list, the second rebuilds its entries after each close-up. A function-local
 * map turns class names into widgets for dialog layouts.
 */
#include "ui/bars/custom_controls.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <map>
#include <string>

#include "platform/draw/bitmap.h"
#include "ui/bars/nudge_bar.h"

namespace qv::ui {

namespace {

constexpr int k_kind_picture_side = 15;
constexpr int k_font_item_height = 15;
constexpr int k_icon_item_height = 16;
// Item data roles: the recent flag read by the font delegate, and the image index kept on each
// icon-list line.
constexpr int k_recent_role = Qt::UserRole;
constexpr int k_image_role = Qt::UserRole + 1;
// How often the flat frame looks for the mouse while it is over the box.
constexpr int k_follow_period_ms = 10;

// A rectangle's border, top and left edges in one colour and bottom and right in the other.
void draw_3d_rect(QPainter& p, const QRect& r, const QColor& top_left, const QColor& bottom_right) {
    // An empty or inverted rectangle draws nothing.
    if (r.width() <= 0 || r.height() <= 0) return;
    p.setPen(top_left);
    // The top and left lines stop one pixel short, so the bottom-right colour owns both far
    // corners; for a 10×10 rectangle at the origin the top line covers x 0–8 and the right line x
    // 9, y 0–9.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottom_right);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

QIcon kind_icon(bool truetype) {
    // A 15-pixel square on a transparent ground, so the entry's own background shows around the
    // picture.
    QPixmap picture(k_kind_picture_side, k_kind_picture_side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    if (truetype) {
        // Two overlapping T's.
        p.setPen(QPen(QColor(0x20, 0x40, 0xA0), 2));
        p.drawLine(1, 2, 8, 2);
        p.drawLine(4, 2, 4, 10);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
        p.drawLine(6, 6, 13, 6);
        p.drawLine(9, 6, 9, 14);
    } else {
        // A printer.
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(QColor(0xC8, 0xC8, 0xC8));
        p.drawRect(1, 6, 12, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 6, 4);
        p.drawRect(4, 10, 6, 4);
    }
    return QIcon(picture);
}

// Draws the entry as usual and, below the last recent font, the two lines of the section's end.
class font_item_delegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QModelIndex next = index.sibling(index.row() + 1, 0);
        // Lines are drawn only below the last recent entry: this one is recent, and the next
        // exists and is not.
        if (!index.data(k_recent_role).toBool() || !next.isValid() || next.data(k_recent_role).toBool()) return;
        const QRect r = option.rect;
        const int y = r.top() + option.fontMetrics.height();
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        // Two lines two pixels apart just under the text, each clamped so it stays inside the row.
        painter->drawLine(r.left(), std::min(y, r.bottom() - 2), r.right(), std::min(y, r.bottom() - 2));
        painter->drawLine(r.left(), std::min(y + 2, r.bottom()), r.right(), std::min(y + 2, r.bottom()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 15 pixels high, however small the font.
        size.setHeight(std::max(size.height(), k_font_item_height));
        return size;
    }
};

// Draws a dotted line 1 pixel above the bottom of the entries the box names.
class separator_delegate final : public QStyledItemDelegate {
public:
    // Made without a parent; the combo box that builds it takes ownership with setParent.
    explicit separator_delegate(const CSeparatorComboBox* box) : QStyledItemDelegate(nullptr), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The rows are worked out again on each paint, so they always match the current count.
        const std::vector<int> rows = m_box->SeparatorRows();
        if (std::find(rows.begin(), rows.end(), index.row()) == rows.end()) return;
        painter->save();
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        const int y = option.rect.bottom() - 1;
        painter->drawLine(option.rect.left() + 1, y, option.rect.right() - 1, y);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Room for the line once there is one.
        if (!m_box->SeparatorRows().empty()) size.rheight() += 3;
        return size;
    }

private:
    const CSeparatorComboBox* m_box;
};

std::map<std::string, control_maker, std::less<>>& control_classes() {
    // Built on first use with the two built-in controls; std::less<> lets a string_view be looked
    // up without making a string.
    static std::map<std::string, control_maker, std::less<>> classes = {
        {"nudgebuttons", [](QWidget* parent) -> QWidget* { return new CNudgeButtonsItem(parent); }},
        {"arrowpreview", [](QWidget* parent) -> QWidget* { return new CArrowPreviewItem(parent); }},
    };
    return classes;
}

}  // namespace

// -------------------------------------------------------------------------------- HFlatComboBox

void flat_combo_draw_frame(QPainter& p, const QWidget& box, qv::app::flat_frame state, const QColor& top_left,
                           const QColor& bottom_right, int arrow_width) {
    const QPalette& palette = box.palette();
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Dark);
    const bool enabled = box.isEnabled();
    QRect r = box.rect();
    // The outer border first, then one pixel in, an inner border in the face colour, or the
    // highlight when disabled.
    draw_3d_rect(p, r, top_left, bottom_right);
    r.adjust(1, 1, -1, -1);
    draw_3d_rect(p, r, enabled ? face : highlight, enabled ? face : highlight);
    // The drop-down button area.
    r.adjust(1, 1, -1, -1);
    // The rectangle is narrowed to the rightmost arrow_width columns; with right() at 97 and a
    // width of 17, left becomes 81, which spans 81 to 97.
    r.setLeft(r.right() + 1 - arrow_width);
    draw_3d_rect(p, r, face, face);
    r.adjust(1, 1, -1, -1);
    draw_3d_rect(p, r, face, face);
    // A disabled box keeps only the face borders, with no raised or pressed edge.
    if (!enabled) return;
    // The button edge grows back one pixel up and down so it meets the inner border.
    r.adjust(0, -1, 0, 1);
    switch (state) {
        case qv::app::flat_frame::normal:
            draw_3d_rect(p, r, highlight, highlight);
            r.setLeft(r.left() - 1);
            draw_3d_rect(p, r, highlight, highlight);
            break;
        case qv::app::flat_frame::raised:
            draw_3d_rect(p, r, highlight, shadow);
            break;
        case qv::app::flat_frame::pressed:
            // Shifted one pixel down and right, with its colours swapped, so the button looks
            // pushed in.
            r.translate(1, 1);
            draw_3d_rect(p, r, shadow, highlight);
            break;
    }
}

HFlatComboBox::HFlatComboBox(QWidget* parent, bool editable) : QComboBox(parent) {
    // The frame is our own, drawn over the box.
    setFrame(false);
    // Without tracking, moves with no button held would not reach mouseMoveEvent, and the timer
    // would never start.
    setMouseTracking(true);
    m_timer.setInterval(k_follow_period_ms);
    connect(&m_timer, &QTimer::timeout, this, &HFlatComboBox::TimerStep);
    if (editable) MakeEditable();
}

bool HFlatComboBox::CursorOver() const {
    // A box that is not on the screen has no mouse over it; asking where the mouse is costs a round
    // trip to the window system, which a box painted for a window's first picture would make for nothing.
    return isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
}

void HFlatComboBox::paintEvent(QPaintEvent* event) {
    // Qt paints the box first; the custom frame goes over it.
    QComboBox::paintEvent(event);
    const bool raised = AlwaysRaised();
    m_drawn = raised ? qv::app::flat_frame::raised
                     : qv::app::flat_frame_look(m_pressed, CursorOver() || m_hot, m_focused || hasFocus());
    const QPalette& colours = palette();
    const bool flat = m_drawn == qv::app::flat_frame::normal;
    // The flat look blends the outer border into the face; any other look uses dark at the top
    // left and light at the bottom right.
    const QColor top_left = flat ? colours.color(QPalette::Button) : colours.color(QPalette::Dark);
    const QColor bottom_right = flat ? colours.color(QPalette::Button) : colours.color(QPalette::Light);
    QPainter painter(this);
    flat_combo_draw_frame(painter, *this, m_drawn, top_left, bottom_right,
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void HFlatComboBox::Follow() {
    if (AlwaysRaised()) {
        update();
        return;
    }
    // The step runs at once, so the frame changes without waiting for the first tick.
    if (!m_timer.isActive()) m_timer.start();
    TimerStep();
}

void HFlatComboBox::TimerStep() {
    // While the button is down the pressed look rules: the timer stops and the hot state is
    // dropped.
    if (m_pressed) {
        m_timer.stop();
        if (m_hot) {
            m_hot = false;
            update();
        }
        return;
    }
    if (CursorOver() || hasFocus()) {
        // Repaints only when the hot state changes, not on every 10 ms tick.
        if (!m_hot) {
            m_hot = true;
            update();
        }
        return;
    }
    m_timer.stop();
    if (m_hot) {
        m_hot = false;
        update();
    }
}

void HFlatComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Set before the base handler, which may open the list through showPopup.
        m_pressed = true;
        if (!AlwaysRaised()) TimerStep();
        update();
    }
    QComboBox::mousePressEvent(event);
}

void HFlatComboBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
    }
    QComboBox::mouseReleaseEvent(event);
}

void HFlatComboBox::mouseMoveEvent(QMouseEvent* event) {
    Follow();
    QComboBox::mouseMoveEvent(event);
}

void HFlatComboBox::enterEvent(QEnterEvent* event) {
    Follow();
    QComboBox::enterEvent(event);
}

void HFlatComboBox::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    update();
    QComboBox::focusInEvent(event);
}

void HFlatComboBox::focusOutEvent(QFocusEvent* event) {
    // The box's own dropped list takes the focus for a while: that is no leaving.
    if (event->reason() != Qt::PopupFocusReason && !m_dropped) {
        m_focused = false;
        m_pressed = false;
        update();
    }
    QComboBox::focusOutEvent(event);
}

void HFlatComboBox::showPopup() {
    // Set before Qt opens the list, so the focus loss it causes is not taken as leaving.
    m_dropped = true;
    QComboBox::showPopup();
}

void HFlatComboBox::hidePopup() {
    m_dropped = false;
    QComboBox::hidePopup();
    // The release that ends a press on the box goes to the list: the list closing ends the press.
    if (m_pressed) {
        m_pressed = false;
        update();
    }
}

// --------------------------------------------------------------------------------- CStatusCombo

CStatusCombo::CStatusCombo(QWidget* parent) : HFlatComboBox(parent, false) { setObjectName("CStatusCombo"); }

void CStatusCombo::showPopup() {
    HFlatComboBox::showPopup();
    QWidget* list = view() != nullptr ? view()->window() : nullptr;
    // With no separate popup window there is nothing to move.
    if (list == nullptr || list == window()) return;
    // At least one pixel, so the placement arithmetic never works with a zero item height.
    const int item_height = std::max(view()->sizeHintForRow(0), 1);
    const QRect avail = screen()->availableGeometry();
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    // The helper gets the room above and below the box on the screen, measured from the box's
    // global edges.
    const qv::app::dropped_list_place place = qv::app::status_list_place(
        m_dropped_length, count(), item_height, box.top() - avail.top(), avail.bottom() - box.bottom());
    // The box's own field is one of the k + 2 items.
    const int height = std::max(place.height - item_height, item_height);
    // Above the box, the list ends at the box's top edge; for a height of 80 and a box top at 500
    // it starts at 420. Below, it starts one pixel under the box.
    list->setGeometry(box.left(), place.above ? box.top() - height : box.bottom() + 1, list->width(), height);
}

void HFlatComboBox::MakeEditable() {
    // Returns early so textEdited is never connected twice.
    if (isEditable()) return;
    setEditable(true);
    // Typed text never becomes a new entry.
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer would fight ours.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &HFlatComboBox::Complete);
}

void HFlatComboBox::Complete(const QString& typed) {
    if (!m_completion) return;
    QLineEdit* edit = lineEdit();
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count()));
    // The helper sees the entries as UTF-8 strings.
    for (int i = 0; i < count(); ++i) entries.push_back(itemText(i).toStdString());
    const std::string text = typed.toStdString();
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    // Positions count characters; the completion counts bytes of the same text.
    start = static_cast<int>(typed.left(start).toStdString().size());
    end = static_cast<int>(typed.left(end).toStdString().size());
    const qv::app::completion c = qv::app::complete_text(entries, text, start, end);
    // No matching entry leaves the typed text as it stands.
    if (c.entry < 0) return;
    const QString completed = QString::fromStdString(c.text);
    const QString head = QString::fromStdString(c.text.substr(0, static_cast<std::size_t>(c.selection_start)));
    // Decoding the byte prefixes turns the completion's byte offsets back into character counts.
    const QString tail = QString::fromStdString(c.text.substr(0, static_cast<std::size_t>(c.selection_end)));
    // Holds the line edit's signals while its text is replaced.
    QSignalBlocker quiet(edit);
    // The index is set first, because an editable box copies the entry's text into the edit;
    // setText then puts the completed text in its place.
    setCurrentIndex(c.entry);
    edit->setText(completed);
    // The selection is anchored at the end offset, and its negative length runs back to the start
    // offset.
    edit->setSelection(static_cast<int>(tail.size()), static_cast<int>(head.size()) - static_cast<int>(tail.size()));
}

// -------------------------------------------------------------------------------- HFontComboBox

HFontComboBox::HFontComboBox(QWidget* parent)
    : HFlatComboBox(parent), m_truetype_icon(kind_icon(true)), m_device_icon(kind_icon(false)) {
    setObjectName("HFontComboBox");
    setItemDelegate(new font_item_delegate(this));
    // The list reports the entry clicked after it has closed, and the owner's own handler may show
    // another font at once: the close-up takes the entry as chosen, connected before any owner's.
    connect(this, &QComboBox::activated, this, [this](int index) { m_picked = itemText(index); });
}

void HFontComboBox::FillFromSystem() {
    const std::vector<platform::font_service::installed_family> families =
        platform::system_font_service()->installed_family_kinds();
    Fill(families);
}

void HFontComboBox::Fill(std::span<const platform::font_service::installed_family> families) {
    m_fonts.fill(families);
    Rebuild(QString());
    const int first = m_fonts.find(qv::app::k_font_list_first_choice);
    // After the list is filled, the first-choice font is selected when it is installed.
    if (first >= 0) setCurrentIndex(first);
}

void HFontComboBox::Rebuild(const QString& shown) {
    // Clearing and refilling the box would otherwise send index changes to its owners.
    QSignalBlocker quiet(this);
    clear();
    for (const qv::app::font_list_entry& e : m_fonts.entries()) {
        const bool truetype = e.kind == platform::font_service::family_kind::truetype;
        addItem(truetype ? m_truetype_icon : m_device_icon, QString::fromStdString(e.name));
        // Each entry carries its recent flag, which is what the delegate reads.
        setItemData(count() - 1, e.recent, k_recent_role);
    }
    if (shown.isEmpty()) {
        setCurrentIndex(-1);
        setEditText(QString());
        return;
    }
    // The chosen font is the first recent entry.
    setCurrentIndex(m_fonts.recent_count() > 0 && itemText(0) == shown ? 0 : -1);
    setEditText(shown);
}

void HFontComboBox::CloseUp() {
    // A pick made in the list wins over whatever the edit holds.
    const QString typed = m_picked.isEmpty() ? currentText() : m_picked;
    const int chosen = m_picked.isEmpty() ? currentIndex() : findText(m_picked, Qt::MatchExactly);
    m_picked.clear();
    // A name counts as chosen only when the chosen entry's text matches the typed text exactly;
    // otherwise only the typed text goes to the font list.
    const std::string chosen_name = chosen >= 0 && itemText(chosen) == typed ? typed.toStdString() : std::string();
    const std::string shown = m_fonts.close_up(chosen_name, typed.toStdString(), m_fallback.toStdString());
    Rebuild(QString::fromStdString(shown));
}

void HFontComboBox::hidePopup() {
    // Read before the base call clears the dropped flag.
    const bool was_open = Dropped();
    // A pick left from an earlier opening cannot leak into this close-up.
    m_picked.clear();
    HFlatComboBox::hidePopup();
    // After the box has taken the chosen entry: the list is rebuilt then.
    if (was_open) QTimer::singleShot(0, this, &HFontComboBox::CloseUp);
}

// ---------------------------------------------------------------------------- CArrowPreviewItem

CArrowPreviewItem::CArrowPreviewItem(QWidget* parent) : QWidget(parent) { setObjectName("arrowpreview"); }

void CArrowPreviewItem::SetValues(const qv::app::arrow_preview_values& values) {
    m_values = values;
    update();
}

void CArrowPreviewItem::paintEvent(QPaintEvent*) {
    // A head height of -1 means no values were set; a widget with no area paints nothing.
    if (m_values.head_height == -1 || width() <= 0 || height() <= 0) return;
    platform::bitmap picture(width(), height());
    const QColor ground = palette().color(QPalette::Window);
    // The picture starts filled with the window colour, so the arrow sits on the widget's own
    // ground.
    picture.fill({static_cast<std::uint8_t>(ground.red()), static_cast<std::uint8_t>(ground.green()),
                  static_cast<std::uint8_t>(ground.blue())});
    // When the helper reports failure, nothing is drawn.
    if (!qv::app::paint_arrow_preview(picture, m_values)) return;
    QPainter painter(this);
    painter.drawImage(0, 0, to_qimage(picture));
}

// --------------------------------------------------------------------------------- CIconListBox

CIconListBox::CIconListBox(QWidget* parent) : QListWidget(parent) { setObjectName("CIconListBox"); }

int CIconListBox::AddItem(const QString& text) { return InsertItem(count(), text); }

int CIconListBox::InsertItem(int index, const QString& text) {
    // Any index from 0 to count, which appends, is accepted; anything else gives -1 and inserts
    // nothing.
    if (index < 0 || index > count()) return -1;
    auto* item = new QListWidgetItem(text);
    item->setData(k_image_role, -1);
    // Width 0 leaves the width to the view; the height is fixed at 16 pixels.
    item->setSizeHint(QSize(0, k_icon_item_height));
    insertItem(index, item);
    return index;
}

void CIconListBox::SetItemImage(int index, int image) {
    QListWidgetItem* line = item(index);
    // An index with no line is ignored.
    if (line == nullptr) return;
    line->setData(k_image_role, image);
    const bool known = image >= 0 && image < static_cast<int>(m_images.size());
    // The index is stored even when the image list has no such icon; the line is then left with no
    // picture.
    line->setIcon(known ? m_images[static_cast<std::size_t>(image)] : QIcon());
}

// --------------------------------------------------------------------------- CSeparatorComboBox

CSeparatorComboBox::CSeparatorComboBox(QWidget* parent) : QComboBox(parent) {
    setObjectName("CSeparatorComboBox");
    auto* delegate = new separator_delegate(this);
    // The box owns the delegate and deletes it.
    delegate->setParent(this);
    setItemDelegate(delegate);
}

// Positions are stored as given and resolved against count() at paint time, so a negative one
// keeps following the end as entries are added.
void CSeparatorComboBox::AddSeparator(int position) { m_positions.push_back(position); }

// --------------------------------------------------------------------------------- the registry

bool register_control_class(std::string_view name, control_maker maker) {
    // An empty name or a null maker is refused.
    if (name.empty() || maker == nullptr) return false;
    auto& classes = control_classes();
    const auto it = classes.find(name);
    // A registered name is never replaced; the answer only says whether the same maker was already
    // there.
    if (it != classes.end()) return it->second == maker;
    classes.emplace(std::string(name), maker);
    return true;
}

QWidget* create_control(std::string_view name, QWidget* parent) {
    const auto& classes = control_classes();
    const auto it = classes.find(name);
    // Each call makes a new widget with the given parent.
    return it == classes.end() ? nullptr : it->second(parent);
}

}  // namespace qv::ui
