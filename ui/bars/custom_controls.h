// The small controls of the bars and dialogs: the flat combo box with type-ahead, the font list
// with its kinds and recent fonts, the arrowhead preview, the list box with an icon column, the
// combo box with separator lines, and the registry that makes a control from its class name, as
// the dialogs' layouts name them. Their decisions live in app/commands/custom_controls.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "app/commands/custom_controls.h"

namespace qv::ui {

// Draws a flat combo box's frame over the box: the outer border in the two colours (top left,
// bottom right), an inner border in the button face (highlight when disabled), and the drop-down
// button area `arrow_width` wide at the right flat, raised or pressed.
void flat_combo_draw_frame(QPainter& painter, const QWidget& box, qv::app::flat_frame state, const QColor& top_left,
                           const QColor& bottom_right, int arrow_width);

// A combo box whose typed text is completed from its list (while Completion() is on). A box made
// as a plain list takes typing once MakeEditable is called. Its frame is flat and rises while the
// mouse is over it or it has the focus, and looks pressed while the mouse button is down on it; a
// 10 ms timer follows the mouse while it is over the box and stops itself once it has left.
class HFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit HFlatComboBox(QWidget* parent = nullptr, bool editable = true);
    void MakeEditable();
    void SetCompletion(bool on) { m_completion = on; }
    bool Completion() const { return m_completion; }
    // The look the frame was last drawn in, and whether the timer follows the mouse.
    qv::app::flat_frame FrameLook() const { return m_drawn; }
    bool Following() const { return m_timer.isActive(); }
    bool Hot() const { return m_hot; }
    // Whether the list is dropped; closing it lets the pressed button up.
    bool Dropped() const { return m_dropped; }
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The status bar's box always looks raised and follows no mouse.
    virtual bool AlwaysRaised() const { return false; }
    bool CursorOver() const;

private:
    void Complete(const QString& typed);
    void TimerStep();
    void Follow();
    bool m_completion = true;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_focused = false;
    bool m_dropped = false;
    qv::app::flat_frame m_drawn = qv::app::flat_frame::normal;
    QTimer m_timer;
};

// The zoom box on the status bar: a flat combo box whose frame is always raised, and whose dropped
// list is (k + 2) items high (k: the set length, or the entries) and goes above the box when it
// does not fit below and there is more room there.
class CStatusCombo final : public HFlatComboBox {
    Q_OBJECT
public:
    explicit CStatusCombo(QWidget* parent = nullptr);
    // The dropped list's length in entries; 0 follows the entries and the screen.
    void SetDroppedLength(int length) { m_dropped_length = length; }
    void showPopup() override;

protected:
    bool AlwaysRaised() const override { return true; }

private:
    int m_dropped_length = 0;
};

// The font list: the installed families with their kind's picture, the six fonts chosen last at
// the top above two lines. Closing the list makes the chosen font recent; a typed name that is no
// font gives way to the fallback text.
class HFontComboBox final : public HFlatComboBox {
    Q_OBJECT
public:
    explicit HFontComboBox(QWidget* parent = nullptr);
    // Fills the list from these families (the system's when none are given).
    void Fill(std::span<const platform::font_service::installed_family> families);
    void FillFromSystem();
    void SetFallbackText(const QString& text) { m_fallback = text; }
    const qv::app::font_list& Fonts() const { return m_fonts; }
    // What closing the list does (the frame's close-up and a test call it alike).
    void CloseUp();
    void hidePopup() override;

private:
    void Rebuild(const QString& shown);
    qv::app::font_list m_fonts;
    QString m_fallback;
    QString m_picked;  // the entry chosen in the list that closed last
    QIcon m_truetype_icon;
    QIcon m_device_icon;
};

// Paints the arrowhead of its four values; nothing until they are set.
class CArrowPreviewItem final : public QWidget {
    Q_OBJECT
public:
    explicit CArrowPreviewItem(QWidget* parent = nullptr);
    void SetValues(const qv::app::arrow_preview_values& values);
    const qv::app::arrow_preview_values& Values() const { return m_values; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qv::app::arrow_preview_values m_values;
};

// A list whose lines may carry a picture from an image list (item data -1: none).
class CIconListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit CIconListBox(QWidget* parent = nullptr);
    void SetImageList(std::vector<QIcon> images) { m_images = std::move(images); }
    // A line with no picture; its index, negative on failure.
    int AddItem(const QString& text);
    int InsertItem(int index, const QString& text);
    // The picture of a line: an index into the image list, -1 for none.
    void SetItemImage(int index, int image);

private:
    std::vector<QIcon> m_images;
};

// A combo box that draws a dotted line below chosen entries of its list.
class CSeparatorComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit CSeparatorComboBox(QWidget* parent = nullptr);
    // A line below the entry at the position (a negative one counts from the end).
    void AddSeparator(int position);
    void ClearSeparators() { m_positions.clear(); }
    std::vector<int> SeparatorRows() const { return qv::app::separator_rows(m_positions, count()); }

private:
    std::vector<int> m_positions;
};

// Controls by class name, as dialog layouts name them ("nudgebuttons", "arrowpreview"). Registering
// a name again answers true only with the same maker.
using control_maker = QWidget* (*)(QWidget* parent);
bool register_control_class(std::string_view name, control_maker maker);
// A new control of the class, or null for a name nobody registered.
QWidget* create_control(std::string_view name, QWidget* parent = nullptr);

}  // namespace qv::ui
