// The spacing page of the Equation Preferences sheet: it holds the eighteen spacing pages, one per
// kind of template, the export page and the TeX spacing rule page, chosen from a list beside them.
// Every page exists from the start, so that the sheet collects each one, opened or not.
#pragma once

#include <QWidget>
#include <span>
#include <vector>

#include "ui/dialogs/prefs/sheet_pages.h"

class QListWidget;
class QStackedWidget;

namespace qv::ui {

// The spacing pages in their order.
std::span<const sheet_page_kind> spacing_page_kinds();

class CDefineSpacingPage final : public QWidget {
    Q_OBJECT
public:
    explicit CDefineSpacingPage(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget* Page(int index) const { return m_pages[static_cast<std::size_t>(index)].widget; }
    void SetCurrentPage(int index);
    int CurrentPage() const;
    QListWidget* Chooser() const { return m_chooser; }

private:
    std::vector<made_sheet_page> m_pages;
    QListWidget* m_chooser;
    QStackedWidget* m_stack;
};

}  // namespace qv::ui
