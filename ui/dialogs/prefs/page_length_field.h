// A length field of the spacing pages: a number and a unit list, the unit its text is written in,
// and the rule its typed text is held to. A stand-in kept to one file: the sheet's own length
// field takes its place.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "app/prefs/spacing_page_table.h"
#include "core/base/cunit.h"

namespace qv::ui {

class page_length_field final : public QWidget {
    Q_OBJECT
public:
    page_length_field(const qv::app::spacing_row& row, QWidget* parent = nullptr);

    // Shows a length: its unit selected (percent-only rows as their table says) and its number
    // written with up to three decimals.
    void SetLength(const cunit& length);
    // The length the field holds: its number in the selected unit (a list of "%" alone is percent).
    cunit Length() const;

    // The full size percentages are taken of when the unit changes (points); without one, the
    // active document's.
    void SetBaseSize(std::optional<float> points) { m_base_pt = points; }

    QLineEdit* Edit() const { return m_edit; }
    QComboBox* Units() const { return m_units; }
    int TextUnit() const { return m_text_unit; }

Q_SIGNALS:
    // The field or its unit list took the focus: its picture is the one to show.
    void Focused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedUnit() const;
    void HoldToRule();
    void UnitChanged();

    qv::app::spacing_row m_row;
    QLineEdit* m_edit;
    QComboBox* m_units;
    int m_text_unit = cunit::unit_percent;
    bool m_checking = false;
    std::optional<float> m_base_pt;
};

// A length as the fields write it: "%.3f" without trailing zeros or a trailing point.
QString length_number_text(float value);

}  // namespace qv::ui
