// The nudge bar's windows: the round control of nine buttons, the number field that refuses
// letters, and the bar with its two offset fields and Apply. What a button is and what it does
// lives with the bar's logic in app/; these windows draw it, take the presses and show the state.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/draw/bitmap.h"
#include "platform/draw/region.h"

namespace qv::app {
class CQuorvelixDoc;
}

namespace qv::ui {

// A number field: a typed letter (a to z, A to Z) is refused with the asterisk sound; digits,
// signs, points and the editing keys pass.
class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CNudgeButtonsItem final : public QWidget {
    Q_OBJECT
public:
    explicit CNudgeButtonsItem(QWidget* parent = nullptr);
    // The palette scale in percent: the picture and its buttons grow with it.
    void SetScale(int scale);
    int Scale() const { return m_scale; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The picture's top-left corner in the control.
    QPoint Origin() const;
    // The button under a point of the control, or -1.
    int ButtonAt(QPoint at) const;
    int Pressed() const { return m_pressed; }
    bool Inside() const { return m_inside; }
    // The press, the moves and the release, also as the bar hands them on while the control is
    // disabled. False when the press met no button.
    bool Press(QPoint at);
    void Move(QPoint at);
    void Release();

Q_SIGNALS:
    // A button was pressed and let go over itself.
    void ButtonClicked(int button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MakePictures();
    int m_scale = 100;
    std::array<platform::region, 9> m_regions;
    QImage m_enabled_picture;
    QImage m_disabled_picture;
    std::array<QImage, 9> m_darkened;
    int m_pressed = -1;
    bool m_inside = false;
};

class CNudgeDialogBar final : public QWidget {
    Q_OBJECT
public:
    explicit CNudgeDialogBar(QWidget* parent = nullptr);
    CNudgeButtonsItem* Buttons() const { return m_buttons; }
    CNumEdit* XField() const { return m_x; }
    CNumEdit* YField() const { return m_y; }
    QPushButton* ApplyButton() const { return m_apply; }
    void SetScale(int scale);
    // The active document's state: enabled with a selection, the offset of its node.
    void UpdateFromDocument(qv::app::CQuorvelixDoc* doc);

    // The active document (null without one), and what the frame does after a change.
    std::function<qv::app::CQuorvelixDoc*()> document;
    std::function<void()> changed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnButton(int button);
    void OnApply();
    void FilterField(CNumEdit* field);
    CNudgeButtonsItem* m_buttons;
    CNumEdit* m_x;
    CNumEdit* m_y;
    QPushButton* m_apply;
    bool m_forwarding = false;
};

// The project's picture as a Qt image (a copy).
QImage to_qimage(const platform::bitmap& picture);

}  // namespace qv::ui
