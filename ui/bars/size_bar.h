// The size bar: the active equation's width, height and baseline and its four picture margins in
// the unit picked in the bar's list. It only shows; the frame refreshes it after every change.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

#include "app/commands/size_bar.h"

namespace qv::app {
class CQuorvelixDoc;
}

namespace qv::ui {

class CSizeInfoDialogBar final : public QWidget {
    Q_OBJECT
public:
    explicit CSizeInfoDialogBar(QWidget* parent = nullptr);
    QComboBox* Units() const { return m_units; }
    // Width, height, baseline, then the left, right, top and bottom margins.
    QLabel* Field(int i) const { return m_fields[static_cast<std::size_t>(i)]; }
    void SetScale(int scale);
    void UpdateFromDocument(qv::app::CQuorvelixDoc* doc);

    // The active document, asked again when the unit changes.
    std::function<qv::app::CQuorvelixDoc*()> document;

private:
    QComboBox* m_units;
    std::array<QLabel*, qv::app::k_size_bar_fields> m_fields{};
    std::array<QLabel*, qv::app::k_size_bar_fields> m_pictures{};
};

// The small picture beside size field `field` (0 width, 1 height, 2 baseline, 3-6 the left, right,
// top and bottom margins), `pixels` square: the equation as a box and, in red, what the field measures.
QPixmap size_field_picture(int field, int pixels);

}  // namespace qv::ui
