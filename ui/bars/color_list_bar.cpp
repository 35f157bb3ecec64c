/*
 * Draws and drives a panel of two colour lists: the application-wide colours, held in the bar's
 * own table and loaded from and saved to a file, and the colours of the active document.
 * CColorList paints rows from its color_list_model, keeps its scroll bar in step with that model
 * and reports clicks through its `selected` callback. The bar handles those clicks in OnListClick,
 * which clears the other list so at most one list holds a selection, then refreshes the buttons
 * and the transfer arrows. Buttons go through RunCommand to handlers that edit a table or apply a
 * colour to the document, and afterwards the arrows, buttons and lists are redrawn. The document
 * is fetched through m_active on each use, and each paint re-points the document list at it;
 * m_dirty marks application colours not yet written.
 */
#include "ui/bars/color_list_bar.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "app/document/quorvelix_doc.h"
#include "app/values/value_helpers.h"
#include "platform/ui_services/ui_services.h"
#include "ui/dialogs/color_name_dialog.h"

namespace qv::ui {

namespace {

using namespace qv::app;

// One notch of the mouse wheel.
constexpr int k_wheel_delta = 120;
// A list's rows (pixels): 4 in from the left, 3 from the right, 2 from the top, 15 high each.
constexpr int k_row_left = 4;
constexpr int k_row_right = 3;
constexpr int k_row_top = 2;
constexpr int k_row_height = 15;
// Width of each list's vertical scroll bar. RowRect ends rows this far plus k_row_right from the
// right edge, and resizeEvent puts the bar one pixel in from that edge, inside the border.
constexpr int k_scroll_width = 16;
// The bar's places (pixels).
constexpr QRect k_app_list_rect(10, 22, 137, 139);
constexpr QRect k_doc_list_rect(173, 22, 137, 139);
constexpr QRect k_app_title(13, 5, 126, 16);
constexpr QRect k_doc_title(185, 5, 126, 16);
constexpr QRect k_swatch(10, 165, 26, 26);
constexpr QRect k_name_line(45, 164, 251, 16);
// Vertical distance from the colour's name line down to its value line.
constexpr int k_value_line_step = 13;
constexpr int k_button_top = 196;
constexpr int k_button_height = 21;
// Left edges of the first button row, indexed like the first four k_button_texts.
constexpr int k_button_lefts[] = {10, 85, 160, 243};
constexpr int k_button_widths[] = {68, 68, 68, 68};
constexpr int k_separator_y = 221;
constexpr QRect k_box_swatch(10, 228, 26, 17);
constexpr QPoint k_box_name(45, 230);
// Holds the box-background button; the full-background button, its swatch and its name sit
// k_second_row lower.
constexpr QRect k_box_button(160, 227, 151, 19);
constexpr int k_second_row = 22;
// Widest the current colour's name may be drawn before fit_text shortens it.
constexpr int k_fit_width = 250;
// A click in a list counts as recent this many seconds.
constexpr int k_recent_click_seconds = 3;
// Indexed by the color_bar_button values the constructor casts from the loop index. paintEvent
// replaces the last two texts with Apply or Remove wording for the box, frame or whole background.
constexpr const char* k_button_texts[] = {
    "New", "Delete", "ReAssign", "Apply", "Apply Box Background", "Apply Full Background"};
constexpr const char* k_caption = "Color";

// Red is read from the lowest byte, green from the next and blue from the third; the top byte is
// ignored. For example, 0x0000FF gives pure red and 0xFF0000 gives pure blue.
QColor screen_color(std::uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// Drops characters from the end until the text fits, ending it with "..." when one was dropped.
QString fit_text(const QFontMetrics& metrics, const QString& text, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) > width) cut.chop(1);
    // When not even one character fits, the result is empty and has no dots.
    if (cut.isEmpty()) return cut;
    // One more character goes to make room for the dots. The loop below then shortens further
    // until text plus "..." fits; for example, "Bluegreen" cut to "Blu" becomes "Bl", then "Bl..."
    // if that fits.
    cut.chop(1);
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + "...") > width) cut.chop(1);
    return cut + "...";
}

// Shifts every point by `offset`, so one shape table can be drawn at any place.
QPolygon arrow_polygon(std::initializer_list<QPoint> points, QPoint offset) {
    QPolygon p;
    for (QPoint at : points) p << at + offset;
    return p;
}

// Shows a modal warning with the bar's caption and always returns false.
bool tell(const char* text) {
    qv::platform::message_box(text, k_caption, qv::platform::message_buttons::ok, qv::platform::message_icon::warning);
    return false;
}

}  // namespace

// ------------------------------------------------------------------------------ CColorList

CColorList::CColorList(QWidget* parent) : QWidget(parent), m_scroll(new QScrollBar(Qt::Vertical, this)) {
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // UpdateScrollBar's setValue also emits valueChanged. The m_updating_scroll flag stops that
    // echo from scrolling the model a second time.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_updating_scroll) return;
        m_model.scroll_to(value);
        update();
    });
}

// Worked case: a list 139 high gives 139 - 1 - 2 = 136 pixels, and 136 / 15 = 9 whole rows. A
// widget shorter than 3 pixels gives 0.
int CColorList::RowsThatFit() const {
    // Rows are added while a row's bottom lies above the client bottom minus 1.
    const int inside = height() - 1 - k_row_top;
    return std::max(0, inside / k_row_height);
}

// Row 0 covers y 2 to 16 and row 1 covers y 17 to 31. For a list 137 wide the right edge is 137 -
// 16 - 3 = 118, clear of the scroll bar.
QRect CColorList::RowRect(int row) const {
    const int right = width() - k_scroll_width - k_row_right;
    return QRect(QPoint(k_row_left, k_row_top + row * k_row_height),
                 QPoint(right, k_row_top + (row + 1) * k_row_height - 1));
}

// Only visible rows are tested. A point outside all of them gives -1, which Click passes on to
// click_row.
int CColorList::RowAt(QPoint at) const {
    for (int row = 0; row < m_model.visible_rows(); ++row) {
        if (RowRect(row).contains(at)) return row;
    }
    return -1;
}

// The visible row count is set first, so the scroll range below is computed from the new height.
void CColorList::Refresh() {
    m_model.set_visible_rows(RowsThatFit());
    UpdateScrollBar();
    update();
}

// The range is the count of rows that can scroll off. For example, 20 entries with 9 visible rows
// gives 0 to 11. The page step stays at least 1 even when no row fits.
void CColorList::UpdateScrollBar() {
    m_updating_scroll = true;
    const int total = m_model.total();
    const int rows = m_model.visible_rows();
    m_scroll->setRange(0, std::max(0, total - rows));
    m_scroll->setPageStep(std::max(1, rows));
    m_scroll->setValue(m_model.first_visible());
    m_updating_scroll = false;
}

// Keeps the scroll bar inside the one-pixel border, then recomputes rows for the new height.
void CColorList::resizeEvent(QResizeEvent*) {
    m_scroll->setGeometry(width() - k_scroll_width - 1, 1, k_scroll_width, height() - 2);
    Refresh();
}

// Rows and the scroll bar are recomputed here as well, because before_paint may point the model at
// a different table since the last Refresh.
void CColorList::paintEvent(QPaintEvent*) {
    if (before_paint) before_paint();
    m_model.set_visible_rows(RowsThatFit());
    UpdateScrollBar();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Without a table, only the empty framed box is drawn.
    if (m_model.primary() == nullptr) return;
    QFont font("Arial");
    font.setPointSize(8);
    p.setFont(font);
    const QFontMetrics metrics(font);
    for (int row = 0; row < m_model.visible_rows(); ++row) {
        const int index = m_model.first_visible() + row;
        color_unit_t c{};
        // entry fails past the last entry, so a short table leaves the rows below blank.
        if (!m_model.entry(index, c)) break;
        const QRect r = RowRect(row);
        // Indices at or past primary_count belong to the secondary table shown after the primary
        // one.
        const bool secondary = index >= m_model.primary_count();
        p.fillRect(r.adjusted(0, 0, 0, 1), index == m_model.selected() ? QColor(200, 200, 255) : QColor(Qt::white));
        const bool host_icon = secondary && (m_model.secondary_mask() & k_color_kind_host_icon) != 0;
        // The name gives up 24 pixels for the swatch and model mark, and 34 more for host-icon
        // secondary entries. For example, a 115-wide row leaves 91 pixels, or 57.
        const int room = r.width() - 24 - (host_icon ? 34 : 0);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(r.left() + 1, r.top()), QPoint(r.right() - 14, r.bottom())),
                   Qt::AlignLeft | Qt::AlignVCenter, fit_text(metrics, QString::fromUtf8(c.name), room));
        const QRect swatch(QPoint(r.right() - 21, r.top()), QPoint(r.right() - 12, r.bottom()));
        p.fillRect(swatch, screen_color(c.rgb));
        p.drawRect(swatch);
        // The model mark: a square for RGB, four quarters for CMYK, a half-filled one for grey.
        const QRect mark(r.right() - 10, r.top() + 2, 9, 9);
        if (c.space == color_space_cmyk) {
            p.fillRect(QRect(mark.topLeft(), QSize(5, 5)), QColor(0, 255, 255));
            p.fillRect(QRect(mark.topLeft() + QPoint(5, 0), QSize(5, 5)), QColor(255, 0, 255));
            p.fillRect(QRect(mark.topLeft() + QPoint(0, 5), QSize(5, 5)), QColor(255, 255, 0));
            p.fillRect(QRect(mark.topLeft() + QPoint(5, 5), QSize(5, 5)), Qt::black);
        } else if (c.space == color_space_rgb || c.space == color_space_rgb_alt) {
            p.fillRect(QRect(mark.topLeft(), QSize(3, 10)), Qt::red);
            p.fillRect(QRect(mark.topLeft() + QPoint(3, 0), QSize(4, 10)), Qt::green);
            p.fillRect(QRect(mark.topLeft() + QPoint(7, 0), QSize(3, 10)), Qt::blue);
        } else {
            p.fillRect(QRect(mark.topLeft(), QSize(10, 10)), QColor(128, 128, 128));
        }
        if (c.flag == 2) p.fillRect(QRect(r.right() - 18, r.top() + 5, 4, 4), Qt::black);
    }
}

// click_row returns the kind of entry hit, with 0 when nothing was hit. The list repaints either
// way, but the callback only hears of real hits.
void CColorList::Click(QPoint at, bool double_click) {
    const std::uint32_t kind = m_model.click_row(RowAt(at));
    update();
    if (kind != 0 && selected) selected(kind, double_click);
}

void CColorList::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects; other buttons leave the selection unchanged.
    if (event->button() == Qt::LeftButton) Click(event->position().toPoint(), false);
}

void CColorList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Click(event->position().toPoint(), true);
}

void CColorList::wheelEvent(QWheelEvent* event) {
    // Integer division: a delta under one notch, such as 60 from a fine-grained wheel, scrolls no
    // row, and 240 scrolls two. The sign is passed on unchanged.
    m_model.scroll_rows(event->angleDelta().y() / k_wheel_delta);
    Refresh();
    event->accept();
}

// ------------------------------------------------------------------------------ the bar

CColorListDialogBar::CColorListDialogBar(std::function<CQuorvelixDoc*()> active_document, std::function<void()> changed,
                                         QWidget* parent)
    : QWidget(parent),
      m_active(std::move(active_document)),
      m_changed(std::move(changed)),
      m_app_list(new CColorList(this)),
      m_doc_list(new CColorList(this)) {
    setObjectName("ColorListBar");
    // The fixed size matches the hard-coded placement constants above.
    setFixedSize(320, 273);
    m_app_list->setObjectName("ApplicationColors");
    m_doc_list->setObjectName("DocumentColors");
    m_app_list->setGeometry(k_app_list_rect);
    m_doc_list->setGeometry(k_doc_list_rect);
    QFont button_font = font();
    button_font.setPointSize(8);
    // The first four buttons form one row. The last two stack at k_box_button, with index 5
    // k_second_row lower. Object names run ColorButton10001 to ColorButton10006.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto* button = new QPushButton(tr(k_button_texts[i]), this);
        button->setFont(button_font);
        button->setObjectName(QString("ColorButton%1").arg(10001 + static_cast<int>(i)));
        if (i < 4) {
            button->setGeometry(k_button_lefts[i], k_button_top, k_button_widths[i], k_button_height);
        } else {
            button->setGeometry(k_box_button.translated(0, i == 5 ? k_second_row : 0));
        }
        const auto which = static_cast<color_bar_button>(i);
        connect(button, &QPushButton::clicked, this, [this, which] { RunCommand(which); });
        m_buttons[i] = button;
    }
    // Apply stays off until EnableColorButton turns it on for a document.
    Button(color_apply)->setEnabled(false);
    m_app_list->Model().set_primary_mask(k_color_kind_application);
    m_doc_list->Model().set_primary_mask(k_color_kind_document);
    // Both lists report to OnListClick, which is told which list was clicked.
    m_app_list->selected = [this](std::uint32_t kind, bool twice) { OnListClick(true, kind, twice); };
    m_doc_list->selected = [this](std::uint32_t kind, bool twice) { OnListClick(false, kind, twice); };
    // Each paint of the document list first re-points it at the active document's table.
    m_doc_list->before_paint = [this] { FollowDocumentTable(); };
    // Loading may show a warning box while the bar is still being built.
    LoadApplicationColors();
    // The default asker runs the colour-name dialog modally. On cancel it returns false; otherwise
    // it copies the edited state back. It can be replaced, for example so it runs without showing
    // a dialog.
    ask_color = [this](color_naming& state) {
        CColorNameValue dialog(state, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        state = dialog.State();
        return true;
    };
    UpdateButtons();
}

CColorListDialogBar::~CColorListDialogBar() {
    // The user's colours are written when the window closes; once more here for a frame that
    // ends with the window still shown.
    if (m_dirty) SaveApplicationColors();
}

// With a file path, the table is loaded and any message is shown. When the colours did not come
// from the file, m_dirty is set so they are written later. With no path, the standard colours are
// used and m_dirty is left as it was. Both paths then give the list the table and set the user
// default colour.
void CColorListDialogBar::LoadApplicationColors() {
    const auto file = application_colors_file();
    if (file) {
        const color_file_read read = load_application_colors(*file, m_app_table);
        m_load_message = read.message;
        m_dirty = !read.from_file;
        if (!read.message.empty()) tell(read.message.c_str());
    } else {
        m_app_table.remove_all();
        m_app_table.add_standard_colors();
    }
    m_app_list->Model().set_primary(&m_app_table);
    set_user_default_color(m_app_table);
}

// With no path, it returns false and shows nothing. On a failed write the message is shown and
// m_dirty stays set, so a later close or destruction tries again.
bool CColorListDialogBar::SaveApplicationColors() {
    const auto file = application_colors_file();
    std::string message;
    if (!file) return false;
    if (save_application_colors(*file, m_app_table, message)) {
        m_dirty = false;
        return true;
    }
    tell(message.c_str());
    return false;
}

// Spontaneous hides come from the window system; only hides caused by the application save.
void CColorListDialogBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing the window (not the frame's minimising) writes the colours.
    if (!event->spontaneous() && m_dirty) SaveApplicationColors();
}

// A null table leaves the document list empty with no selection. Otherwise the entry with id 0 is
// selected.
void CColorListDialogBar::ShowDocumentColors(ceqn_color_table* table) {
    m_doc_list->Model().set_primary(table);
    m_doc_list->Model().select_id(0);
    if (table == nullptr) m_doc_list->Model().clear_selection();
    UpdateArrows();
    UpdateButtons();
    RedrawLists();
}

// The secondary table's entries follow the primary ones. The mask decides, among other things,
// whether host-icon rows give up room for their names.
void CColorListDialogBar::ReplaceDocumentColors(const ceqn_color_table* table, std::uint32_t mask) {
    m_doc_list->Model().set_secondary(table);
    m_doc_list->Model().set_secondary_mask(mask);
    RedrawLists();
}

void CColorListDialogBar::RedrawLists() {
    m_app_list->Refresh();
    m_doc_list->Refresh();
    update();
}

void CColorListDialogBar::EnableColorButton(bool enable) { Button(color_apply)->setEnabled(enable); }

// The document list is reselected only when the id changes. Clearing m_last_click makes paintEvent
// show this current colour instead of the last clicked one.
void CColorListDialogBar::SetCurrentColor(std::int32_t color_id, std::int32_t back_id) {
    if (color_id != m_current) SelectCurrentColor(color_id);
    m_current = color_id;
    m_current_back = back_id;
    if (isVisible()) {
        m_last_click = 0;
        update();
    }
}

// Runs on every paint, so it returns at once when the table is unchanged. Otherwise each repaint
// would reset the selection; only a real change of document clears it and selects id 0.
void CColorListDialogBar::FollowDocumentTable() {
    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    ceqn_color_table* table = doc != nullptr ? &doc->colors : nullptr;
    color_list_model& model = m_doc_list->Model();
    if (model.primary() == table) return;
    model.set_primary(table);
    model.clear_selection();
    if (table != nullptr) model.select_id(0);
}

// With no document, the list is emptied and Apply disabled. Otherwise the current colour is the
// selection's colour. When selection_color has none, it is k_mixed_color if a selection is active
// and 0 if not.
void CColorListDialogBar::FollowDocument() {
    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    if (doc == nullptr) {
        if (m_doc_list->Model().primary() != nullptr) ShowDocumentColors(nullptr);
        EnableColorButton(false);
        UpdateButtons();
        return;
    }
    if (m_doc_list->Model().primary() != &doc->colors) ShowDocumentColors(&doc->colors);
    int colour = k_mixed_color;
    if (!doc->selection_color(colour)) colour = doc->selection_active ? k_mixed_color : 0;
    const ceq* box = doc->caret_box;
    ceq* frame = enclosing_frame_fill(*doc);
    // The background shown is the enclosing frame's fill, else the caret box's, else 0.
    const std::int32_t back = frame != nullptr ? frame->back_color : box != nullptr ? box->back_color : 0;
    EnableColorButton(true);
    SetCurrentColor(colour, back);
    UpdateButtons();
    RedrawLists();
}

// A click of kind 0 changes nothing. Otherwise the other list loses its selection and the time is
// recorded for the three-second display in paintEvent. A double click also applies the selected
// colour.
void CColorListDialogBar::OnListClick(bool application, std::uint32_t kind, bool double_click) {
    CColorList* own = application ? m_app_list : m_doc_list;
    CColorList* other = application ? m_doc_list : m_app_list;
    if (kind == 0) return;
    other->Model().clear_selection();
    other->update();
    m_last_click = std::time(nullptr);
    if (double_click) {
        color_unit_t c{};
        if (own->Model().get_selected(c)) {
            SelectCurrentColor(c.id);
            OnApply();
        }
    }
    UpdateButtons();
    UpdateArrows();
}

// Returns without change when the document list has no selection. select_id is skipped when the
// wanted document entry is already selected, and the application list's selection is always
// cleared.
void CColorListDialogBar::SelectCurrentColor(std::int32_t id) {
    color_list_model& doc = m_doc_list->Model();
    color_unit_t c{};
    if (!doc.get_selected(c)) return;
    if (!(doc.selected_mask() == k_color_kind_document && c.id == id)) doc.select_id(id);
    m_app_list->Model().clear_selection();
    UpdateButtons();
    UpdateArrows();
}

// Delete and ReAssign need a selection in either list, and both background buttons need a
// document. Apply is only ever turned off here; EnableColorButton turns it on.
void CColorListDialogBar::UpdateButtons() {
    color_unit_t c{};
    const bool selection = m_doc_list->Model().get_selected(c) || m_app_list->Model().get_selected(c);
    Button(color_delete)->setEnabled(selection);
    Button(color_reassign)->setEnabled(selection);
    const bool with_document = m_active && m_active() != nullptr;
    Button(color_box_back)->setEnabled(with_document);
    Button(color_full_back)->setEnabled(with_document);
    if (!with_document) Button(color_apply)->setEnabled(false);
}

// An arrow lights when the selected colour has no matching entry in the other list. A document
// selection is checked before an application one, and no arrow lights without a document table.
void CColorListDialogBar::UpdateArrows() {
    m_arrow_to_app = m_arrow_to_doc = false;
    const color_list_model& doc = m_doc_list->Model();
    const color_list_model& app = m_app_list->Model();
    if (doc.primary() != nullptr) {
        color_unit_t c{};
        if (doc.get_selected(c)) {
            m_arrow_to_app = !app.find_same(c).has_value();
        } else if (app.get_selected(c)) {
            m_arrow_to_doc = !doc.find_same(c).has_value();
        }
    }
    update();
}

// The first shape points right, toward the document list at x 173. The second points left, back
// toward the application list.
QPolygon CColorListDialogBar::Arrow(bool to_application) const {
    if (!to_application) {
        return arrow_polygon({{0, 5}, {0, 14}, {10, 14}, {10, 18}, {19, 9}, {10, 0}, {10, 5}}, QPoint(151, 70));
    }
    return arrow_polygon({{0, 9}, {9, 18}, {9, 14}, {19, 14}, {19, 5}, {9, 5}, {9, 0}}, QPoint(149, 95));
}

// A transfer must begin with the press inside a lit arrow.
void CColorListDialogBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    m_pressed_in_arrow = (m_arrow_to_app && Arrow(true).containsPoint(at, Qt::OddEvenFill)) ||
                         (m_arrow_to_doc && Arrow(false).containsPoint(at, Qt::OddEvenFill));
}

// The release must also fall inside the same lit arrow, with a selection in the source list.
// Adding to the application list sets m_dirty only when add_entry returns a value.
void CColorListDialogBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_pressed_in_arrow) {
        color_unit_t c{};
        if (m_arrow_to_app && Arrow(true).containsPoint(at, Qt::OddEvenFill) && m_doc_list->Model().get_selected(c)) {
            m_dirty = m_app_list->Model().add_entry(c).has_value() || m_dirty;
        } else if (m_arrow_to_doc && Arrow(false).containsPoint(at, Qt::OddEvenFill) &&
                   m_app_list->Model().get_selected(c)) {
            m_doc_list->Model().add_entry(c);
        }
        UpdateArrows();
        RedrawLists();
    }
    m_pressed_in_arrow = false;
}

// Every command is followed by a refresh of arrows, buttons and lists, whatever it changed.
void CColorListDialogBar::RunCommand(color_bar_button b) {
    switch (b) {
        case color_new:
            OnNew();
            break;
        case color_delete:
            OnDelete();
            break;
        case color_reassign:
            OnReAssign();
            break;
        case color_apply:
            OnApply();
            break;
        case color_box_back:
            OnBoxBackground();
            break;
        case color_full_back:
            OnFullBackground();
            break;
    }
    UpdateArrows();
    UpdateButtons();
    RedrawLists();
}

// Keeps asking until a name passes color_name_problem or the dialog is cancelled. A rejected name
// is reported and the dialog reopens with the user's entries kept. New colours go only to the
// application list; with no asker set, nothing happens.
void CColorListDialogBar::OnNew() {
    color_naming state = color_naming_new();
    while (ask_color && ask_color(state)) {
        color_unit_t c{};
        c.space = color_space_rgb;
        c.flag = 1;
        c.percent = 1.0f;
        c.option = 1;
        color_naming_to_record(state, c);
        if (const char* problem = color_name_problem(state.name, m_app_table, std::nullopt)) {
            tell(problem);
            continue;
        }
        m_dirty = m_app_list->Model().add_entry(c).has_value() || m_dirty;
        return;
    }
}

// A document colour used in the document tree, or as its background, is refused. Otherwise the
// document is marked modified. Deleting an application colour sets m_dirty.
void CColorListDialogBar::OnDelete() {
    color_unit_t c{};
    if (m_doc_list->Model().get_selected(c)) {
        CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
        if (doc != nullptr && (color_in_use(c.id, doc->root) || doc->background_color == c.id)) {
            tell(k_color_in_use);
            return;
        }
        m_doc_list->Model().remove_id(c.id);
        if (doc != nullptr) doc->SetModifiedFlag(true);
    } else if (m_app_list->Model().get_selected(c)) {
        m_app_list->Model().remove_id(c.id);
        m_dirty = true;
    }
}

// The document list's selection is preferred over the application list's. The name check excludes
// the entry's own id, so the name may be kept. Changing the normal-text colour in the application
// list also updates the user default.
void CColorListDialogBar::OnReAssign() {
    color_unit_t c{};
    CColorList* list = m_doc_list;
    if (!m_doc_list->Model().get_selected(c)) {
        list = m_app_list;
        if (!m_app_list->Model().get_selected(c)) return;
    }
    color_naming state = color_naming_of(c);
    change_color_mode(state, state.mode);
    while (ask_color && ask_color(state)) {
        color_unit_t changed = c;
        color_naming_to_record(state, changed);
        if (const char* problem = color_name_problem(state.name, *list->Model().primary(), c.id)) {
            tell(problem);
            UpdateArrows();
            continue;
        }
        list->Model().replace_entry(changed);
        if (list == m_app_list) {
            m_dirty = true;
            if (changed.id == color_id_normal_text) set_user_default_color(m_app_table);
        }
        if (list == m_doc_list) {
            if (CQuorvelixDoc* doc = m_active ? m_active() : nullptr) {
                doc->SetModifiedFlag(true);
                if (m_changed) m_changed();
            }
        }
        return;
    }
}

// Leaves `id` untouched when nothing is chosen, so callers' starting values act as defaults.
bool CColorListDialogBar::ChosenId(std::int32_t& id) {
    const auto chosen = choose_color_to_apply(m_doc_list->Model(), m_app_list->Model());
    if (!chosen) return false;
    id = *chosen;
    return true;
}

// With nothing chosen, the normal-text colour is applied.
void CColorListDialogBar::OnApply() {
    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    if (doc == nullptr) return;
    std::int32_t id = color_id_normal_text;
    ChosenId(id);
    if (ApplyColor(*doc, id) && m_changed) m_changed();
}

// A box that already has a background gets id 0, which removes it; this matches the Remove caption
// set in paintEvent. Otherwise a chosen colour other than normal text is required.
void CColorListDialogBar::OnBoxBackground() {
    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    if (doc == nullptr || doc->caret_box == nullptr) return;
    std::int32_t id = 0;
    if (doc->caret_box->back_color != 0) {
        id = 0;
    } else if (!ChosenId(id) || id == color_id_normal_text) {
        tell(k_color_not_background);
        return;
    }
    if (ApplyBackColor(*doc, id, nullptr) && m_changed) m_changed();
}

// Uses the enclosing frame's background when there is one, else the whole equation's. A set
// background is removed with id 0; an empty one needs a chosen colour other than normal text.
void CColorListDialogBar::OnFullBackground() {
    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    if (doc == nullptr) return;
    ceq* frame = enclosing_frame_fill(*doc);
    const std::int32_t current = frame != nullptr ? frame->back_color : doc->background_color;
    std::int32_t id = 0;
    if (current == 0 && (!ChosenId(id) || id == color_id_normal_text)) {
        tell(k_color_not_background);
        return;
    }
    const bool done = frame != nullptr ? ApplyBackColor(*doc, id, frame) : ApplyFullBackColor(*doc, id);
    if (done && m_changed) m_changed();
}

void CColorListDialogBar::paintEvent(QPaintEvent*) {
    FollowDocumentTable();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (bool to_app : {false, true}) {
        p.setPen(Qt::NoPen);
        p.setBrush(ArrowOn(to_app) ? QColor(63, 63, 63) : QColor(143, 143, 143));
        p.drawPolygon(Arrow(to_app));
    }
    QFont small("Arial");
    small.setPointSize(8);
    p.setFont(small);
    const QFontMetrics metrics(small);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(k_app_title, Qt::AlignLeft | Qt::AlignVCenter, tr("Application-wide Colors"));
    p.drawText(k_doc_title, Qt::AlignLeft | Qt::AlignVCenter, tr("Document-used Colors"));

    CQuorvelixDoc* doc = m_active ? m_active() : nullptr;
    const color_list_model& doc_list = m_doc_list->Model();
    if (doc != nullptr) {
        p.setPen(QColor(153, 153, 153));
        p.drawLine(0, k_separator_y, 330, k_separator_y);
        // The box row, then the frame's or the whole equation's background.
        ceq* frame = enclosing_frame_fill(*doc);
        const std::int32_t backs[2] = {doc->caret_box != nullptr ? doc->caret_box->back_color : 0,
                                       frame != nullptr ? frame->back_color : doc->background_color};
        const QString texts[2][2] = {{tr("Apply Box Background"), tr("Remove Box Background")},
                                     {frame != nullptr ? tr("Apply Frame Background") : tr("Apply Full Background"),
                                      frame != nullptr ? tr("Remove Frame Background") : tr("Remove Full Background")}};
        for (int row = 0; row < 2; ++row) {
            const QRect swatch = k_box_swatch.translated(0, row * k_second_row);
            color_unit_t c{};
            // Ids 0 and 1 get no swatch or name, and neither does an id missing from the document
            // table.
            const bool shown = backs[row] > 1 && doc_list.find_id(backs[row], c);
            // Index 1, the Remove caption, is used whenever a background is set.
            Button(row == 0 ? color_box_back : color_full_back)->setText(texts[row][backs[row] != 0 ? 1 : 0]);
            p.setPen(Qt::black);
            if (shown) {
                p.fillRect(swatch, screen_color(c.rgb));
                p.drawText(QRect(k_box_name + QPoint(0, row * k_second_row), QSize(110, 14)),
                           Qt::AlignLeft | Qt::AlignVCenter, fit_text(metrics, QString::fromUtf8(c.name), 110));
            }
            p.setBrush(Qt::NoBrush);
            p.drawRect(swatch);
        }
    }

    // What the selection has, or what was clicked last.
    const bool recent = m_last_click != 0 && std::time(nullptr) - m_last_click < k_recent_click_seconds;
    // A mixed selection with no recent click leaves the name, value and swatch area blank.
    if (m_current == k_mixed_color && !recent) return;
    color_unit_t shown{};
    // The current colour is looked up in the document table unless a click was recent. After that
    // come the document selection, then the application selection, and finally a "no colour
    // selected" placeholder.
    if (!(!recent && doc_list.find_id(m_current, shown)) && !doc_list.get_selected(shown) &&
        !m_app_list->Model().get_selected(shown)) {
        shown = color_unit_t{};
        shown.space = color_space_rgb;
        color_unit_set_name(shown, k_no_color_selected);
    }
    p.setPen(Qt::black);
    p.drawText(k_name_line, Qt::AlignLeft | Qt::AlignVCenter,
               fit_text(metrics, QString::fromUtf8(shown.name), k_fit_width));
    p.drawText(k_name_line.translated(0, k_value_line_step), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(color_value_line(shown)));
    p.fillRect(k_swatch, screen_color(shown.rgb));
    p.setBrush(Qt::NoBrush);
    p.drawRect(k_swatch);
}

// Returns true for a list under the point, which scrolls. It also returns true over the rest of
// the bar, so the wheel is taken there without scrolling anything.
bool CColorListDialogBar::WheelScroll(int notches, QPoint global) {
    for (CColorList* list : {m_app_list, m_doc_list}) {
        if (!list->isVisible() || !list->rect().contains(list->mapFromGlobal(global))) continue;
        list->Model().scroll_rows(notches);
        list->Refresh();
        return true;
    }
    return isVisible() && rect().contains(mapFromGlobal(global));
}

void CColorListDialogBar::wheelEvent(QWheelEvent* event) {
    // Over the bar the wheel is the bar's: the window it is docked in does not scroll away under it.
    WheelScroll(event->angleDelta().y() / k_wheel_delta, event->globalPosition().toPoint());
    event->accept();
}

}  // namespace qv::ui
