#include "ui/dialogs/prefs/spacing_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/dialogs/prefs/bounding_page.h"

namespace qv::ui {

namespace {

// The pages in their order: each by the heading it shows. A page whose class is not written yet is
// listed by its name alone until it is.
constexpr sheet_page_kind k_spacing_pages[] = {
    page_not_built("Fences and Vertical Bars"),
    page_not_built("Fractions and Divisions"),
    page_not_built("Limit and Large Operators"),
    page_not_built("Super / Subscript to Character"),
    page_not_built("Super / Subscript to Template"),
    page_not_built("Radical Shape"),
    page_not_built("Radical Shape 2"),
    page_not_built("Sum, Integral, and Large Operators"),
    page_not_built("Matrix"),
    page_not_built("Vector and Long Arrows"),
    page_not_built("Over / Under templates"),
    page_not_built("Framed and Circled Boxes"),
    page_not_built("Negates"),
    page_not_built("Accents"),
    page_not_built("Line Spacing and Box Property"),
    page_not_built("Enlarging Fence and Integral"),
    sheet_page<CPageBounding>("Export - Margin and Others"),
    page_not_built("TeX Spacing Rule"),
};

}  // namespace

std::span<const sheet_page_kind> spacing_page_kinds() { return k_spacing_pages; }

made_sheet_page make_sheet_page(const sheet_page_kind& kind, QWidget* parent) {
    if (kind.make != nullptr) return {&kind, kind.make(parent)};
    auto* placeholder = new QLabel(QString::fromLatin1(kind.name), parent);
    placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeholder->setObjectName("unbuiltpage");
    return {&kind, placeholder};
}

CDefineSpacingPage::CDefineSpacingPage(QWidget* parent)
    : QWidget(parent), m_chooser(new QListWidget), m_stack(new QStackedWidget) {
    setObjectName("CDefineSpacingPage");
    auto* layout = new QHBoxLayout(this);
    m_chooser->setObjectName("spacingpages");
    for (const sheet_page_kind& kind : k_spacing_pages) {
        m_pages.push_back(make_sheet_page(kind, m_stack));
        m_stack->addWidget(m_pages.back().widget);
        m_chooser->addItem(QString::fromLatin1(kind.name));
    }
    m_chooser->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_chooser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_chooser);
    layout->addWidget(m_stack, 1);
    connect(m_chooser, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_chooser->setCurrentRow(0);
}

void CDefineSpacingPage::SetCurrentPage(int index) { m_chooser->setCurrentRow(index); }
int CDefineSpacingPage::CurrentPage() const { return m_stack->currentIndex(); }

void CDefineSpacingPage::load(const qv::app::style_sheet_settings& settings) {
    for (const made_sheet_page& page : m_pages) page.load(settings);
}

void CDefineSpacingPage::collect(qv::app::style_sheet_settings& settings) const {
    for (const made_sheet_page& page : m_pages) page.collect(settings);
}

}  // namespace qv::ui
