// The length field of every page of the preferences sheet: a number field that refuses letters
// beside a unit list. It checks the text by its typing rule at every change, keeps what a pasted text
// may hold, writes the text again in the new unit when the unit changes, and shows and reads a
// length; the rules are app/prefs/length_field. The page places the two controls.
#pragma once

#include <QObject>
#include <optional>

#include "app/prefs/length_field.h"

class QComboBox;
class QWidget;

namespace qv::ui {

class CNumEdit;

// Appends the unit list's entries of the kind ("%", "pt", "q", "mm", "inch", "pica").
void fill_unit_combo(QComboBox* units, qv::app::unit_list_kind kind = qv::app::unit_list_kind::all_units);

class CLengthRow final : public QObject {
    Q_OBJECT
public:
    CLengthRow(QWidget* parent, qv::app::unit_list_kind kind, qv::app::length_rule rule);

    CNumEdit* Edit() const { return m_edit; }
    QComboBox* Units() const { return m_units; }
    // The unit the text is written in (what the next unit change converts from).
    int TextUnit() const { return m_text_unit; }
    int SelectedUnit() const;

    // A length shown: its unit selected (none when the list has no entry for it: a percent-only
    // list shows a length of another unit with nothing selected), its value as text, which the
    // typing rule then checks; the unit remembered. A percent-only row that ignores the stored unit
    // shows and remembers percent.
    void Show(const cunit& length);
    void SetIgnoresStoredUnit(bool ignores) { m_ignores_stored_unit = ignores; }
    // The full size (points) percentages convert from when the unit changes while there is no
    // active equation, whose own full size counts whenever there is one.
    void SetBaseSize(std::optional<float> points) { m_base_pt = points; }
    // The length the row holds, as the sheet collects it.
    cunit Collect() const;

Q_SIGNALS:
    // The field or its unit list took the focus.
    void Focused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void Edited();
    void UnitChanged();
    void Replace(const QString& text);

    qv::app::unit_list_kind m_kind;
    qv::app::length_rule m_rule;
    CNumEdit* m_edit;
    QComboBox* m_units;
    int m_text_unit = cunit::unit_point;
    bool m_ignores_stored_unit = false;
    bool m_replacing = false;
    std::optional<float> m_base_pt;
};

}  // namespace qv::ui
