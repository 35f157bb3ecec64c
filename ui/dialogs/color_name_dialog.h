// "Edit Color Name & Color Value": one colour's name, mode and values, process or spot and
// overprint, with a swatch, the colour chooser and the named web colours. The values and their
// conversions are app/commands/color_naming; the bar checks the name.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <functional>

#include "app/commands/color_naming.h"

namespace qv::ui {

// The swatch: the colour, filled over the whole control.
class CColorStatic final : public QWidget {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetColor(QColor colour);
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::black;
};

class CColorNameValue final : public QDialog {
    Q_OBJECT
public:
    explicit CColorNameValue(const qv::app::color_naming& state, QWidget* parent = nullptr);
    const qv::app::color_naming& State() const { return m_state; }

    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* AutoName() const { return m_auto; }
    QComboBox* ModeBox() const { return m_mode; }
    QComboBox* WebBox() const { return m_web; }
    QLineEdit* ValueEdit(int i) const { return m_values[static_cast<std::size_t>(i)]; }
    QLabel* ValueLabel(int i) const { return m_labels[static_cast<std::size_t>(i)]; }
    QLabel* UnitLabel(int i) const { return m_units[static_cast<std::size_t>(i)]; }
    QLabel* WebNote() const { return m_note; }
    CColorStatic* Swatch() const { return m_swatch; }
    QRadioButton* Spot() const { return m_spot; }
    QRadioButton* Process() const { return m_process; }
    // The colour chooser; tests replace it (an invalid colour: cancelled).
    std::function<QColor(QColor)> pick_color;

private:
    // Shows the state in the controls.
    void Show();
    void OnValueEdited(int i, const QString& text);

    qv::app::color_naming m_state;
    QLineEdit* m_name;
    QCheckBox* m_auto;
    QComboBox* m_mode;
    std::array<QLabel*, 4> m_labels{};
    std::array<QLineEdit*, 4> m_values{};
    std::array<QLabel*, 4> m_units{};
    CColorStatic* m_swatch;
    QComboBox* m_web;
    QLabel* m_note;
    QRadioButton* m_process;
    QRadioButton* m_spot;
    QButtonGroup* m_overprint;
    QWidget* m_separation_group;
    QWidget* m_overprint_group;
    bool m_showing = false;
};

}  // namespace qv::ui
