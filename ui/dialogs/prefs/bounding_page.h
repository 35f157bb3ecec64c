// The spacing host's export page: the margins around an exported picture, the largest equation
// width, where the picture's baseline lies, and three values of EPS output (overprint black limit,
// fake bold shift, shift of the EPS baseline).
#pragma once

#include <QWidget>
#include <array>

#include "app/prefs/style_sheet_settings.h"

class QComboBox;

namespace qv::ui {

class CLengthRow;
class CPictureFrame;

class CPageBounding final : public QWidget {
    Q_OBJECT
public:
    explicit CPageBounding(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    // The spacing lengths of the length rows, top to bottom, and of the baseline choice.
    static constexpr std::array<int, 8> k_row_spacings = {57, 58, 59, 60, 117, 112, 122, 130};
    static constexpr int k_baseline_spacing = 121;
    CLengthRow* Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    QComboBox* Baseline() const { return m_baseline; }
    // The picture of the row or baseline choice that had the focus last (the first row's at first).
    const CPictureFrame* Picture() const { return m_picture; }
    QRect PictureFrame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRowPicture(int row);
    void ShowBaselinePicture();

    std::array<CLengthRow*, k_row_spacings.size()> m_rows{};
    QComboBox* m_baseline;
    CPictureFrame* m_picture;
};

}  // namespace qv::ui
