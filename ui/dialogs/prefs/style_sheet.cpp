/*
 * Builds the preferences dialog with one tab per page kind and two rows of command buttons, and
 * sends each button's action through the session that owns the working settings. LoadPages fills
 * the pages from a settings object, and CollectPages writes them back into the session's working
 * copy. Make Default, Preview and OK collect first, while Factory Setting and Use Default only
 * refill the pages and the gap table. The TeX-rule pages also pass each gap-table change to the
 * session as soon as it happens.
 */
#include "ui/dialogs/prefs/style_sheet.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/document/quorvelix_doc.h"
#include "ui/dialogs/prefs/shape_page.h"
#include "ui/dialogs/prefs/size_page.h"
#include "ui/dialogs/prefs/spacing_host.h"
#include "ui/dialogs/prefs/style_page.h"
#include "ui/dialogs/prefs/tex_spacing_page.h"

namespace qv::ui {

namespace {

// The order must match style_sheet_page: Page() indexes this list, and the typed getters cast by
// that index.
constexpr sheet_page_kind k_sheet_pages[] = {
    sheet_page<CDefineSpacingPage>("Spacing"),
    sheet_page<CDefineStylePage>("Style"),
    sheet_page<CDefineSizePage>("Size"),
    sheet_page<CDefineShapePage>("Shape"),
};

// The buttons in their places: two rows of three.
constexpr const char* k_button_texts[CDefineStyleSheet::button_count] = {
    "&Factory Setting", "&Make Default", "&Use Default", "&Preview", "OK", "Cancel",
};
// Button b goes to row b / 3, column b % 3. That puts Factory Setting, Make Default and Use
// Default above, and Preview, OK and Cancel below, in enum order.
constexpr int k_buttons_per_row = 3;

}  // namespace

std::span<const sheet_page_kind> style_sheet_page_kinds() { return k_sheet_pages; }

CDefineStyleSheet::CDefineStyleSheet(qv::app::CQuorvelixDoc& doc, int start_page, QWidget* parent)
    : QDialog(parent), m_session(doc), m_tabs(new QTabWidget) {
    setWindowTitle(tr("Equation Preferences"));
    setObjectName("CDefineStyleSheet");
    auto* layout = new QVBoxLayout(this);
    for (const sheet_page_kind& kind : k_sheet_pages) {
        // Each page is made with the tab widget as its parent and kept together with its load and
        // collect hooks.
        m_pages.push_back(make_sheet_page(kind, m_tabs));
        m_tabs->addTab(m_pages.back().widget, tr(kind.name));
    }
    layout->addWidget(m_tabs, 1);
    auto* buttons = new QGridLayout;
    for (int b = 0; b < button_count; ++b) {
        auto* button = new QPushButton(tr(k_button_texts[b]));
        // Enter is OK wherever the focus is, never the focused button of the upper row.
        button->setAutoDefault(false);
        m_buttons[static_cast<std::size_t>(b)] = button;
        buttons->addWidget(button, b / k_buttons_per_row, b % k_buttons_per_row);
    }
    layout->addLayout(buttons);
    connect(m_buttons[factory_setting], &QPushButton::clicked, this, &CDefineStyleSheet::OnFactorySetting);
    connect(m_buttons[make_default], &QPushButton::clicked, this, &CDefineStyleSheet::OnMakeDefault);
    connect(m_buttons[use_default], &QPushButton::clicked, this, &CDefineStyleSheet::OnUseDefault);
    connect(m_buttons[preview], &QPushButton::clicked, this, &CDefineStyleSheet::OnPreview);
    connect(m_buttons[ok], &QPushButton::clicked, this, &CDefineStyleSheet::OnOK);
    connect(m_buttons[cancel], &QPushButton::clicked, this, &CDefineStyleSheet::OnCancel);

    // The gap-table page's choices are the document's at once, as Factory Setting's table is.
    CDefineSpacingPage* spacing = SpacingPage();
    for (int p = 0; p < spacing->PageCount(); ++p) {
        // Only the spacing host's pages that are CPageTeXRule get connected; other pages have no
        // table signal.
        if (auto* rule = qobject_cast<CPageTeXRule*>(spacing->Page(p))) {
            connect(rule, &CPageTeXRule::TableChanged, this,
                    [this, rule] { m_session.take_gap_rule_choice(rule->Table()); });
        }
    }

    // The pages start from the session's working settings; an out-of-range start page leaves the
    // first tab showing.
    LoadPages(m_session.working());
    if (start_page >= 0 && start_page < m_tabs->count()) m_tabs->setCurrentIndex(start_page);
}

CDefineSpacingPage* CDefineStyleSheet::SpacingPage() const {
    return static_cast<CDefineSpacingPage*>(Page(style_sheet_page::spacing));
}
CDefineStylePage* CDefineStyleSheet::StylePage() const {
    return static_cast<CDefineStylePage*>(Page(style_sheet_page::style));
}
CDefineSizePage* CDefineStyleSheet::SizePage() const {
    return static_cast<CDefineSizePage*>(Page(style_sheet_page::size));
}

void CDefineStyleSheet::LoadPages(const qv::app::style_sheet_settings& settings) {
    for (const made_sheet_page& page : m_pages) page.load(settings);
}

void CDefineStyleSheet::CollectPages() {
    // The session is told before the pages write into its working settings; every page then
    // collects in sheet order.
    m_session.begin_collection();
    for (const made_sheet_page& page : m_pages) page.collect(m_session.working());
}

void CDefineStyleSheet::OnFactorySetting() {
    qv::app::style_sheet_settings factory;
    qv::app::factory_style_sheet_settings(factory);
    // The session's gap table is refilled and the pages are reloaded; the other settings reach the
    // session only when the pages are next collected.
    m_session.refill_gap_table(factory);
    LoadPages(factory);
}

void CDefineStyleSheet::OnUseDefault() {
    // Without a default file this is the factory setting.
    qv::app::style_sheet_settings defaults;
    qv::app::read_default_style_sheet_settings(defaults);
    m_session.refill_gap_table(defaults);
    LoadPages(defaults);
}

void CDefineStyleSheet::OnMakeDefault() {
    CollectPages();
    m_session.make_default();
}

void CDefineStyleSheet::OnPreview() {
    CollectPages();
    m_session.preview();
}

void CDefineStyleSheet::OnOK() {
    CollectPages();
    m_session.ok();
    // done is used rather than accept, because accept is overridden to call OnOK and would loop;
    // reject and OnCancel are paired the same way.
    done(QDialog::Accepted);
}

void CDefineStyleSheet::OnCancel() {
    m_session.cancel();
    done(QDialog::Rejected);
}

void CDefineStyleSheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter always mean OK and Escape always means Cancel, whatever widget has
            // the focus; other keys get QDialog's handling.
            OnOK();
            return;
        case Qt::Key_Escape:
            OnCancel();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace qv::ui
