// The sixteen pages of spacing lengths of the Equation Preferences: one row per length (caption,
// number, unit list) and, beside them, the picture of the row that has the focus.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "app/prefs/spacing_page_table.h"
#include "app/prefs/style_sheet_settings.h"
#include "ui/dialogs/prefs/page_length_field.h"

namespace qv::ui {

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
    page_length_field* Field(int row) const { return m_fields[static_cast<std::size_t>(row)]; }
    // The row whose picture shows (0-based); the first row's until another takes the focus.
    int CurrentPicture() const { return m_current; }
    void ShowPicture(int row);
    // Where the picture is drawn.
    QRect PictureFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& Picture(int row);

    const qv::app::spacing_page& m_page;
    std::vector<page_length_field*> m_fields;
    QWidget* m_frame = nullptr;
    std::vector<QImage> m_pictures;
    int m_current = 0;
};

}  // namespace qv::ui
