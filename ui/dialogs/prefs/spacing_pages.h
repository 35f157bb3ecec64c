// The sixteen pages of spacing lengths of the Equation Preferences: one row per length (caption,
// number, unit list) and, beside them, the picture of the row that has the focus.
#pragma once

#include <QWidget>
#include <vector>

#include "app/prefs/spacing_page_table.h"
#include "app/prefs/style_sheet_settings.h"
#include "ui/dialogs/prefs/length_row.h"

namespace qv::ui {

class CPictureFrame;

class CSpacingLengthPage : public QWidget {
    Q_OBJECT
public:
    // The page at `tab` (0-15) of the spacing pages.
    explicit CSpacingLengthPage(int tab, QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    const qv::app::spacing_page& Page() const { return m_page; }
    int RowCount() const { return static_cast<int>(m_fields.size()); }
    // Row r (0-based, top to bottom).
    CLengthRow* Field(int row) const { return m_fields[static_cast<std::size_t>(row)]; }
    // The row whose picture shows (0-based); the first row's until another takes the focus.
    int CurrentPicture() const { return m_current; }
    void ShowPicture(int row);
    // Where the picture is drawn, and what it shows.
    QRect PictureFrame() const;
    const CPictureFrame* Picture() const { return m_frame; }

private:
    const qv::app::spacing_page& m_page;
    std::vector<CLengthRow*> m_fields;
    CPictureFrame* m_frame = nullptr;
    int m_current = -1;
};

}  // namespace qv::ui
