// The size page of the Equation Preferences sheet: the eleven size levels of the equation, each a
// length in a unit (the full size in an absolute one), and whether integral symbols take sizes of
// their own (bit 0 of the gap table's flag entry).
#pragma once

#include <QWidget>
#include <array>

#include "app/prefs/style_sheet_settings.h"

class QCheckBox;

namespace qv::ui {

class CLengthRow;
class CPictureFrame;

class CDefineSizePage final : public QWidget {
    Q_OBJECT
public:
    explicit CDefineSizePage(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    static constexpr int k_row_count = ceqn_size_count;
    // The row that shows a size level, top to bottom as the page lists them.
    static constexpr std::array<int, k_row_count> k_row_levels = {0, 1, 2, 3, 4, 10, 5, 6, 7, 8, 9};
    CLengthRow* Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    QCheckBox* SeparateIntegralSizes() const { return m_separate; }
    // The row whose field or unit list had the focus last (-1: none yet), whose picture shows.
    int FocusedRow() const { return m_focused; }
    const CPictureFrame* Picture() const { return m_picture; }
    QRect PictureFrame() const;

private:
    void SeparateIntegralSizesClicked();
    void FullSizeLeft();
    void RowFocused(int row);

    std::array<CLengthRow*, k_row_count> m_rows{};
    QCheckBox* m_separate;
    CPictureFrame* m_picture;
    int m_focused = -1;
};

}  // namespace qv::ui
