// The shape page of the Equation Preferences: the space kinds the space bar and Shift+space insert,
// the SUM and integral shapes with their pictures, and the arrowhead: a preset or five free values
// with a live preview.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <array>

#include "app/prefs/shape_choices.h"
#include "app/prefs/style_sheet_settings.h"
#include "ui/bars/custom_controls.h"

namespace qv::ui {

// One free value of the arrowhead: its clicks move it by its step and stop at its bounds, which
// depend on the other values (the scale's up arrow makes the number smaller: a larger head).
class CArrowValueSpin final : public QSpinBox {
    Q_OBJECT
public:
    CArrowValueSpin(qv::app::arrowhead_value which, std::function<qv::app::arrowhead_values()> values,
                    QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QString textFromValue(int value) const override;

private:
    qv::app::arrowhead_value m_which;
    std::function<qv::app::arrowhead_values()> m_values;
};

class CDefineShapePage final : public QWidget {
    Q_OBJECT
public:
    explicit CDefineShapePage(QWidget* parent = nullptr);

    void load(const qv::app::style_sheet_settings& settings);
    void collect(qv::app::style_sheet_settings& settings) const;

    // The preset list's position: 0 is the equation's own head, 1-11 a preset.
    int ArrowPreset() const { return m_preset->currentIndex(); }
    void ChoosePreset(int position);
    qv::app::arrowhead_values ArrowValues() const;

    QComboBox* SpaceBarList() const { return m_space_bar; }
    QComboBox* ShiftSpaceList() const { return m_shift_space; }
    QComboBox* SumList() const { return m_sum; }
    QComboBox* IntegralList() const { return m_integral; }
    QComboBox* PresetList() const { return m_preset; }
    CArrowValueSpin* ValueSpin(qv::app::arrowhead_value which) const {
        return m_spins[static_cast<std::size_t>(which)];
    }
    CArrowPreviewItem* Preview() const { return m_preview; }

private:
    void ShowArrowValues();
    void ShowShapes();

    QComboBox* m_space_bar;
    QComboBox* m_shift_space;
    QComboBox* m_sum;
    QLabel* m_sum_picture;
    QComboBox* m_integral;
    QLabel* m_integral_picture;
    QComboBox* m_preset;
    CArrowPreviewItem* m_preview;
    std::array<CArrowValueSpin*, qv::app::k_arrowhead_value_count> m_spins{};
    // The equation's own head, which the first preset entry brings back.
    qv::app::arrowhead_values m_document_values;
};

}  // namespace qv::ui
