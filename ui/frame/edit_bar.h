// The main tool bar with the four boxes of the style bar: font name, size, style and style set.
// The boxes show the active equation's typing attributes; choosing in them applies to the
// selection (the frame connects them). Showing a value never applies it.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QToolBar>
#include <functional>

#include "ui/bars/custom_controls.h"

namespace qv::ui {

// A box that tells when its list opens and closes (the size box fills its list then, the
// style-set box lists the style-set files only while open); typing into an editable one completes
// from its list.
class CFlatComboBox final : public HFlatComboBox {
    Q_OBJECT
public:
    explicit CFlatComboBox(QWidget* parent = nullptr) : HFlatComboBox(parent, false) {}
    void showPopup() override;
    void hidePopup() override;
    std::function<void()> dropped_down;
    std::function<void()> closed_up;

private:
    bool m_open = false;
};

// The picture of a button of the main tool bar (19 x 17 pixels, drawn sharp at twice that for
// screens that scale); a null icon for a command without one.
QIcon edit_bar_icon(int id);
// The ids of the buttons that are the frame's own: open a file, and update the equation of the
// single-window frame.
inline constexpr int k_open_file_button = 57601;
inline constexpr int k_update_equation_button = 32939;

class CEditBar final : public QToolBar {
    Q_OBJECT
public:
    explicit CEditBar(QWidget* parent = nullptr);

    HFontComboBox* FontBox() const { return m_font; }
    CFlatComboBox* SizeBox() const { return m_size; }
    CFlatComboBox* StyleBox() const { return m_style; }
    CFlatComboBox* StyleSetBox() const { return m_style_set; }
    // Puts the four boxes in the bar's first places, before any button: font name, style, size
    // and style set.
    void AddBoxes();

private:
    HFontComboBox* m_font;
    CFlatComboBox* m_size;
    CFlatComboBox* m_style;
    CFlatComboBox* m_style_set;
};

}  // namespace qv::ui
