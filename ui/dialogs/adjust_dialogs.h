// The two dialogs that adjust lengths at the caret while showing the effect: the height of the
// fence around the caret in steps of the document's fence increment, and the leading and trailing
// space of the caret's line with the document's least gap between lines. Preview and OK apply;
// Cancel puts back what the dialog changed.
#pragma once

#include <QDialog>

#include "core/base/cunit.h"

namespace qv::app {
class CQuorvelixDoc;
}
class ceq;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qv::ui {

// The unit lists: all six units (entry n is unit n + 1), or the five absolute ones (n + 2).
inline constexpr const char* k_all_units[] = {"%", "pt", "q", "mm", "inch", "pica"};

class CAdjustFenceHeight final : public QDialog {
    Q_OBJECT
public:
    CAdjustFenceHeight(qv::app::CQuorvelixDoc& doc, ceq* fence, int step, QWidget* parent = nullptr);
    QComboBox* Steps() const { return m_steps; }
    QComboBox* ReadoutUnit() const { return m_readout_unit; }
    QCheckBox* ChangeIncrement() const { return m_change; }
    QLineEdit* Increment() const { return m_increment; }
    QComboBox* IncrementUnit() const { return m_increment_unit; }
    QLabel* EachEnd() const { return m_each_end; }
    QLabel* Total() const { return m_total; }
    int Step() const;
    void Preview();
    void accept() override;
    void reject() override;

private:
    void Apply();
    void IncrementEdited();
    void UpdateReadouts();
    cunit IncrementLength() const;
    qv::app::CQuorvelixDoc& m_doc;
    ceq* m_fence;
    int m_initial_step;
    cunit m_saved_increment;
    QComboBox* m_steps;
    QComboBox* m_readout_unit;
    QCheckBox* m_change;
    QLineEdit* m_increment;
    QComboBox* m_increment_unit;
    QLabel* m_each_end;
    QLabel* m_total;
    int m_previews = 0;  // the undo steps the previews made
};

class CAdjustLineSpacing final : public QDialog {
    Q_OBJECT
public:
    CAdjustLineSpacing(qv::app::CQuorvelixDoc& doc, QWidget* parent = nullptr);
    QLineEdit* Leading() const { return m_fields[0].value; }
    QLineEdit* Trailing() const { return m_fields[1].value; }
    QLineEdit* Gap() const { return m_fields[2].value; }
    QComboBox* LeadingUnit() const { return m_fields[0].unit; }
    QComboBox* GapUnit() const { return m_fields[2].unit; }
    void Preview();
    void accept() override;
    void reject() override;

private:
    struct field {
        QLineEdit* value = nullptr;
        QComboBox* unit = nullptr;
        int first_unit = 0;  // the unit of entry 0
        int text_unit = 0;   // the unit the text is written in
    };
    static int UnitOf(const field& f);
    static float NumberOf(const field& f);
    void UnitChanged(field& f);
    void Checked(field& f);
    qv::app::CQuorvelixDoc& m_doc;
    ceq* m_line = nullptr;
    int m_gap_index = 0;
    cunit m_saved_leading, m_saved_trailing, m_saved_gap;
    field m_fields[3];
    int m_previews = 0;  // the undo steps the previews made
};

}  // namespace qv::ui
