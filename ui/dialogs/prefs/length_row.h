// One length field of the preferences sheet's pages: a number field that refuses letters beside a
// unit list. It checks the text by its typing rule at every change, writes the text again in the
// new unit when the unit changes, and shows and reads a length; the rules are app/prefs/length_field.
#pragma once

#include <QObject>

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

    // A length shown: its unit selected (none when the list has no entry for it), its value as
    // text, which the typing rule then checks; the unit remembered. A percent-only row that ignores
    // the stored unit shows and remembers percent.
    void Show(const cunit& length);
    void SetIgnoresStoredUnit(bool ignores) { m_ignores_stored_unit = ignores; }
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
};

}  // namespace qv::ui
