/*
 * Builds the main frame's palette bars and keeps their sizes in step with one percentage scale.
 * COccupiedBar takes its size hint from a floating size at scale 100. When it is wider than tall,
 * it asks its subclass how many rows the palette wraps into and fixes its height to that many
 * rows, with margins that differ for docked and floating bars. CTabDialogBar shows one of two
 * palettes under a tab bar. palette_bars swaps these bars into the frame's docks, registers itself
 * as the palette frame, loads the user items and applies the stored scale; its destructor writes
 * the user items back.
 */
#include "ui/palettes/palette_bars.h"

#include <QDockWidget>
#include <QWheelEvent>
#include <algorithm>

#include "app/shell/app_settings.h"
#include "app/shell/detached_palettes.h"
#include "platform/ui_services/ui_services.h"
#include "ui/frame/main_frame.h"

namespace qv::ui {

namespace {

// The bars' floating sizes at scale 100.
constexpr QSize k_template_bar_size{560, 44};
constexpr QSize k_symbol_bar_size{560, 44};
constexpr QSize k_user_item_bar_size{560, 60};
constexpr QSize k_tab_bar_size{600, 75};
constexpr std::string_view k_palette_scale_key = qv::app::k_palette_list_scale_key;
// Mouse wheel steps per notch.
constexpr int k_wheel_delta = 120;

// The dock takes the new widget before the old one is deleted, so the dock never holds a deleted
// widget.
void replace_contents(QDockWidget* dock, QWidget* contents) {
    if (dock == nullptr) return;
    QWidget* old = dock->widget();
    dock->setWidget(contents);
    delete old;
}

}  // namespace

COccupiedBar::COccupiedBar(QSize floating, QWidget* parent) : QWidget(parent), m_floating(floating) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

bool COccupiedBar::Docked() const {
    const auto* dock = qobject_cast<const QDockWidget*>(parentWidget());
    return dock != nullptr && !dock->isFloating();
}

void COccupiedBar::SetScale(int percent) {
    m_scale = percent;
    ScaleContents(percent);
    const QSize size = sizeHint();
    // Lying along the top or bottom, the bar takes the frame's width and the height of the rows its
    // contents take at that width.
    m_rows = std::max(1, width() > 0 ? RowsFor(ContentsWidth(width())) : 1);
    // Minimum and maximum heights are equal, which pins the height: at scale 150 the user-item
    // bar's row is round(60 × 1.5) = 90 pixels, so two rows pin it at 180.
    setMinimumSize(Contents()->minimumSizeHint().width() + 12, size.height() * m_rows);
    setMaximumHeight(size.height() * m_rows);
    updateGeometry();
}

int COccupiedBar::RowHeight() const { return sizeHint().height(); }

// Matches the placement in resizeEvent: a docked bar 500 wide gives contents 488 wide, starting 8
// pixels in.
int COccupiedBar::ContentsWidth(int bar_width) const { return bar_width - 8 - (Docked() ? 4 : 0); }

QSize COccupiedBar::sizeHint() const {
    const double s = m_scale / 100.0;
    // For example, the template bar at scale 150 hints 840 × 66.
    return {round_to_int(m_floating.width() * s), round_to_int(m_floating.height() * s)};
}

// The minimum is whatever SetScale last set, so the layout cannot squeeze the bar below its rows.
QSize COccupiedBar::minimumSizeHint() const { return minimumSize(); }

void COccupiedBar::resizeEvent(QResizeEvent* event) {
    const int cx = width();
    const int cy = height();
    // A zero-sized bar is not laid out, and the base handler is not called either.
    if (cx == 0 || cy == 0) return;
    const bool docked = Docked();
    const int margin = docked ? 8 : 4;
    // Only a bar wider than tall wraps into rows; otherwise the contents fill the height, less 12
    // pixels, or 16 when docked.
    if (cy < cx) {
        const int rows = std::max(1, RowsFor(ContentsWidth(cx)));
        if (rows != m_rows) {
            // The frame lays the bar out again at the new height, and this runs again.
            m_rows = rows;
            setMinimumHeight(RowHeight() * rows);
            setMaximumHeight(RowHeight() * rows);
            updateGeometry();
        }
        Contents()->setGeometry(margin, 2, ContentsWidth(cx), cy - 4);
    } else {
        Contents()->setGeometry(2, margin, cx - 4, cy - 12 - (docked ? 4 : 0));
    }
    QWidget::resizeEvent(event);
}

CTemplateItemDialogBar::CTemplateItemDialogBar(QWidget* parent)
    : COccupiedBar(k_template_bar_size, parent), m_palette(new CTemplatePalette(this)) {
    setObjectName("CTemplateItemDialogBar");
    SetScale(100);
}

void CTemplateItemDialogBar::resizeEvent(QResizeEvent* event) {
    COccupiedBar::resizeEvent(event);
    get_frame_bar(k_frame_bar_all);
}

CSymbolItemDialogBar::CSymbolItemDialogBar(QWidget* parent)
    : COccupiedBar(k_symbol_bar_size, parent), m_palette(new CSymbolPalette(this)) {
    setObjectName("CSymbolItemDialogBar");
    SetScale(100);
}

void CSymbolItemDialogBar::resizeEvent(QResizeEvent* event) {
    COccupiedBar::resizeEvent(event);
    get_frame_bar(k_frame_bar_all);
}

CUserItemDialogBar::CUserItemDialogBar(QWidget* parent)
    : COccupiedBar(k_user_item_bar_size, parent), m_palette(new CUserItemPalette(this)) {
    setObjectName("CUserItemDialogBar");
    SetScale(100);
}

bool CUserItemDialogBar::OnWheel(int notches, QPoint global) {
    if (!rect().contains(mapFromGlobal(global))) return false;
    m_palette->ScrollBy(notches);
    return true;
}

void CUserItemDialogBar::wheelEvent(QWheelEvent* event) {
    // Integer division: one notch of 120 gives 1, -120 gives -1, and a partial delta below 120
    // gives 0, which scrolls by nothing.
    OnWheel(event->angleDelta().y() / k_wheel_delta, event->globalPosition().toPoint());
    event->accept();
}

CTabDialogBar::CTabDialogBar(QWidget* parent)
    : QWidget(parent),
      m_tabs(new QTabBar(this)),
      m_template(new CTemplatePalette(this)),
      m_symbol(new CSymbolPalette(this)) {
    setObjectName("CTabDialogBar");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    m_tabs->setObjectName("CToolTab");
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->addTab(tr("Template"));
    m_tabs->addTab(tr("Symbol"));
    // Switching tabs runs ShowPage, so the popup of the page being left is closed.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { ShowPage(index); });
    ShowPage(0);
}

void CTabDialogBar::ShowPage(int index) {
    m_template->setVisible(index == 0);
    m_symbol->setVisible(index == 1);
    m_template->ClosePopup();
    m_symbol->ClosePopup();
    // Passing null only lays the pages out again; resizeEvent skips the base handler for a null
    // event.
    resizeEvent(nullptr);
}

void CTabDialogBar::SetScale(int percent) {
    m_scale = percent;
    m_template->SetScale(percent);
    m_symbol->SetScale(percent);
    updateGeometry();
    resizeEvent(nullptr);
}

QSize CTabDialogBar::sizeHint() const {
    const int tabs = m_tabs->sizeHint().height();
    return {
        round_to_int(k_tab_bar_size.width() * m_scale / 100.0),
        std::max(round_to_int(k_tab_bar_size.height() * m_scale / 100.0), tabs + m_template->sizeHint().height() + 10)};
}

void CTabDialogBar::resizeEvent(QResizeEvent* event) {
    const int margin = 8;
    const int tabs = m_tabs->sizeHint().height();
    m_tabs->setGeometry(margin, 2, width() - 2 * margin, tabs);
    // The page stands below the tabs, 4 pixels in.
    const QRect page(margin + 4, 2 + tabs + 4, width() - 2 * margin - 8, height() - tabs - 2 - 8);
    m_template->setGeometry(page);
    m_symbol->setGeometry(page);
    if (event != nullptr) QWidget::resizeEvent(event);
}

palette_bars::palette_bars(CMainFrame& frame, qv::platform::profile_store& store)
    : m_store(store),
      m_template(new CTemplateItemDialogBar),
      m_symbol(new CSymbolItemDialogBar),
      m_user(new CUserItemDialogBar),
      m_tab(new CTabDialogBar),
      m_detached(frame, store) {
    // Whatever each dock held before is deleted.
    replace_contents(frame.Bar(qv::app::frame_bar::template_bar), m_template);
    replace_contents(frame.Bar(qv::app::frame_bar::symbol), m_symbol);
    replace_contents(frame.Bar(qv::app::frame_bar::user_item), m_user);
    replace_contents(frame.TabBar(), m_tab);
    // The destructor clears this registration only while it still points here.
    set_palette_frame(this);
    m_user->Palette()->LoadItemList();
    // The stored value, 100 when absent, goes through palette_scale_or_default before any bar sees
    // it.
    ApplyScale(m_store.get_int(qv::platform::k_section_settings, k_palette_scale_key, 100));
}

palette_bars::~palette_bars() {
    if (get_palette_frame() == this) set_palette_frame(nullptr);
    const qv::platform::file_write_result saved = m_user->Palette()->SaveItemList();
    // The user is warned only when the write failed and gave a message; a failure with no message
    // passes silently.
    if (!saved && !saved.message.empty()) {
        qv::platform::message_box("Your palette items were not saved: " + saved.message, "Quorvelix",
                                  qv::platform::message_buttons::ok, qv::platform::message_icon::warning);
    }
}

// Each bit selects one palette. The user-item palette has its mark cleared instead of a popup
// closed.
void palette_bars::close_palette_popups(unsigned bits) {
    if (bits & k_frame_bar_template) m_template->Palette()->ClosePopup();
    if (bits & k_frame_bar_symbol) m_symbol->Palette()->ClosePopup();
    if (bits & k_frame_bar_user_item) m_user->Palette()->ClearMark();
}

void palette_bars::open_detached_palette(int kind, int button, QPoint global) {
    m_detached.OpenFor(kind, button, global);
}

void palette_bars::SetScale(int percent) {
    ApplyScale(percent);
    // What is stored is m_scale, the value after palette_scale_or_default, not the raw percent.
    m_store.write_int(qv::platform::k_section_settings, k_palette_scale_key, m_scale);
}

void palette_bars::ApplyScale(int percent) {
    m_scale = qv::app::palette_scale_or_default(percent);
    m_template->SetScale(m_scale);
    m_symbol->SetScale(m_scale);
    m_user->SetScale(m_scale);
    m_tab->SetScale(m_scale);
}

}  // namespace qv::ui
