// The Equation Preferences sheet: the spacing, style, size and shape pages of the document's
// equation with Factory Setting, Make Default, Use Default, Preview, OK (one undo step) and
// Cancel (everything back as it was). What the buttons do to the document is
// app/prefs/style_sheet_actions; the sheet fills and collects its pages.
#pragma once

#include <QDialog>
#include <array>
#include <span>
#include <vector>

#include "app/prefs/style_sheet_actions.h"
#include "ui/dialogs/prefs/sheet_pages.h"

class QPushButton;
class QTabWidget;

namespace qv::ui {

class CDefineSpacingPage;
class CDefineStylePage;
class CDefineSizePage;

// The sheet's pages in their order; the start pages of "Define Spacing...", "Define Style...",
// "Define Size..." and of the shape palette's command.
enum class style_sheet_page { spacing = 0, style = 1, size = 2, shape = 3 };
std::span<const sheet_page_kind> style_sheet_page_kinds();

class CDefineStyleSheet final : public QDialog {
    Q_OBJECT
public:
    CDefineStyleSheet(qv::app::CQuorvelixDoc& doc, int start_page, QWidget* parent = nullptr);

    enum button { factory_setting, make_default, use_default, preview, ok, cancel, button_count };
    QPushButton* Button(button which) const { return m_buttons[which]; }
    QTabWidget* Pages() const { return m_tabs; }
    QWidget* Page(style_sheet_page which) const { return m_pages[static_cast<std::size_t>(which)].widget; }
    CDefineSpacingPage* SpacingPage() const;
    CDefineStylePage* StylePage() const;
    CDefineSizePage* SizePage() const;
    const qv::app::style_sheet_session& Session() const { return m_session; }

    void OnFactorySetting();
    void OnMakeDefault();
    void OnUseDefault();
    void OnPreview();
    void OnOK();
    void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CollectPages();
    void LoadPages(const qv::app::style_sheet_settings& settings);

    qv::app::style_sheet_session m_session;
    QTabWidget* m_tabs;
    std::vector<made_sheet_page> m_pages;
    std::array<QPushButton*, button_count> m_buttons{};
};

}  // namespace qv::ui
