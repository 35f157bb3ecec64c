/*
 * Hosts the spacing pages: k_spacing_pages lists eighteen, sixteen of them CSpacingLengthPage
 * tabs. All are made at construction and placed in a stack, beside a list of their names. The
 * list's current row picks the stack page. load and collect pass the settings to every page in
 * table order, so where two pages share a setting, the later page's collect is the one kept.
 */
#include "ui/dialogs/prefs/spacing_host.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/dialogs/prefs/bounding_page.h"
#include "ui/dialogs/prefs/spacing_pages.h"
#include "ui/dialogs/prefs/tex_spacing_page.h"

namespace qv::ui {

namespace {

// The length pages are one class, told which of the sixteen it is.
template <int Tab>
class spacing_tab final : public CSpacingLengthPage {
public:
    // A class per tab lets sheet_page build each page from its parent alone, since make takes only
    // the parent.
    explicit spacing_tab(QWidget* parent) : CSpacingLengthPage(Tab, parent) {}
};

// The pages in their order: each by the heading it shows.
constexpr sheet_page_kind k_spacing_pages[] = {
    sheet_page<spacing_tab<0>>("Fences and Vertical Bars"),
    sheet_page<spacing_tab<1>>("Fractions and Divisions"),
    sheet_page<spacing_tab<2>>("Limit and Large Operators"),
    sheet_page<spacing_tab<3>>("Super / Subscript to Character"),
    sheet_page<spacing_tab<4>>("Super / Subscript to Template"),
    sheet_page<spacing_tab<5>>("Radical Shape"),
    sheet_page<spacing_tab<6>>("Radical Shape 2"),
    sheet_page<spacing_tab<7>>("Sum, Integral, and Large Operators"),
    sheet_page<spacing_tab<8>>("Matrix"),
    sheet_page<spacing_tab<9>>("Vector and Long Arrows"),
    sheet_page<spacing_tab<10>>("Over / Under templates"),
    sheet_page<spacing_tab<11>>("Framed and Circled Boxes"),
    sheet_page<spacing_tab<12>>("Negates"),
    sheet_page<spacing_tab<13>>("Accents"),
    sheet_page<spacing_tab<14>>("Line Spacing and Box Property"),
    sheet_page<spacing_tab<15>>("Enlarging Fence and Integral"),
    sheet_page<CPageBounding>("Export - Margin and Others"),
    sheet_page<CPageTeXRule>("TeX Spacing Rule"),
};

}  // namespace

// The span views a static table, so it stays valid for the program's run.
std::span<const sheet_page_kind> spacing_page_kinds() { return k_spacing_pages; }

// The page keeps a pointer to kind, so kind must outlive the page; the host's kinds are static.
made_sheet_page make_sheet_page(const sheet_page_kind& kind, QWidget* parent) { return {&kind, kind.make(parent)}; }

CDefineSpacingPage::CDefineSpacingPage(QWidget* parent)
    : QWidget(parent), m_chooser(new QListWidget), m_stack(new QStackedWidget) {
    setObjectName("CDefineSpacingPage");
    auto* layout = new QHBoxLayout(this);
    m_chooser->setObjectName("spacingpages");
    // Pages are made in table order, so list row i, stack index i and m_pages[i] are the same
    // page.
    for (const sheet_page_kind& kind : k_spacing_pages) {
        m_pages.push_back(make_sheet_page(kind, m_stack));
        m_stack->addWidget(m_pages.back().widget);
        m_chooser->addItem(QString::fromLatin1(kind.name));
    }
    // The list takes the width of its longest name and never scrolls sideways.
    m_chooser->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_chooser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_chooser);
    layout->addWidget(m_stack, 1);
    // Changing the row switches the stacked page.
    connect(m_chooser, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_chooser->setCurrentRow(0);
}

// Going through the list keeps the list row and the stacked page in step.
void CDefineSpacingPage::SetCurrentPage(int index) { m_chooser->setCurrentRow(index); }
int CDefineSpacingPage::CurrentPage() const { return m_stack->currentIndex(); }

void CDefineSpacingPage::load(const qv::app::style_sheet_settings& settings) {
    // Every page loads, shown or not.
    for (const made_sheet_page& page : m_pages) page.load(settings);
}

void CDefineSpacingPage::collect(qv::app::style_sheet_settings& settings) const {
    // Every page writes its part, including pages never opened.
    for (const made_sheet_page& page : m_pages) page.collect(settings);
}

}  // namespace qv::ui
