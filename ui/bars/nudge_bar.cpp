/*
 * Widgets for the nudge bar. CNumEdit refuses plain letter keys. CNudgeButtonsItem draws a scaled
 * picture of nine buttons and turns a left press, the moves and the release into a ButtonClicked
 * signal. CNudgeDialogBar lays out that control beside the X and Y fields and Apply, and sends
 * each click or Apply to the app functions on the document it gets from its document callback. It
 * then refreshes itself from the document and calls changed. The bar also forwards presses to the
 * control while the control is disabled, because a disabled widget gets no mouse events of its
 * own.
 */
#include "ui/bars/nudge_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/commands/nudge_bar.h"
#include "platform/draw/bitmap.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

constexpr int k_percent = 100;
constexpr int k_base_font_points = 9;
constexpr int k_field_width = 44;

// Only text of exactly one character counts, and only ASCII letters; accented letters, digits and
// empty text (such as the arrow keys send) all return false.
bool is_letter_key(const QString& text) {
    if (text.size() != 1) return false;
    const QChar c = text.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Copies row by row into a fresh RGB32 image; an invalid bitmap gives a null QImage.
QImage to_qimage(const platform::bitmap& picture) {
    if (!picture.is_valid()) return {};
    // The bitmap is flushed before its rows are read, so that pending drawing reaches the pixels.
    picture.flush();
    QImage out(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The alpha byte is forced to 0xFF so every pixel is opaque whatever the bitmap's top byte
        // holds.
        for (int x = 0; x < picture.width(); ++x) target[x] = 0xFF000000u | row[x];
    }
    return out;
}

// ------------------------------------------------------------------------------------ CNumEdit

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    // Letters are refused only with no Ctrl or Alt held, so shortcuts such as Ctrl+A or Ctrl+V
    // still reach the line edit; the accepted event never changes the text.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && is_letter_key(event->text())) {
        qv::platform::ui().beep(qv::platform::message_icon::information);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------- CNudgeButtonsItem

CNudgeButtonsItem::CNudgeButtonsItem(QWidget* parent) : QWidget(parent) {
    // The object name lets style sheets and lookups find the control.
    setObjectName("nudgebuttons");
    // With an opaque paint event Qt does not clear the background first, so paintEvent must fill
    // the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MakePictures();
}

// Rebuilds every cached picture for the current scale: the button regions, the enabled and
// disabled pictures, and one enabled picture per button with that button's region darkened, so
// m_darkened[b] is the look of button b held down.
void CNudgeButtonsItem::MakePictures() {
    m_regions = qv::app::nudge_button_regions(m_scale);
    platform::bitmap enabled = qv::app::nudge_picture(m_scale, true);
    m_enabled_picture = to_qimage(enabled);
    m_disabled_picture = to_qimage(qv::app::nudge_picture(m_scale, false));
    for (std::size_t b = 0; b < m_regions.size(); ++b) {
        // Each darkened picture starts from a fresh enabled picture, so only one button is dark in
        // it.
        platform::bitmap darkened = qv::app::nudge_picture(m_scale, true);
        qv::app::darken_nudge_button(darkened, m_regions[b]);
        m_darkened[b] = to_qimage(darkened);
    }
}

void CNudgeButtonsItem::SetScale(int scale) {
    // A repeated or non-positive scale changes nothing and skips the costly rebuild.
    if (scale == m_scale || scale <= 0) return;
    m_scale = scale;
    MakePictures();
    // The size hint follows the scale, so the layout is told to ask again.
    updateGeometry();
    update();
}

QSize CNudgeButtonsItem::sizeHint() const {
    return {qv::app::nudge_picture_width(m_scale), qv::app::nudge_picture_height(m_scale)};
}

QPoint CNudgeButtonsItem::Origin() const {
    // The app places the picture inside the widget's current size, so the origin moves when the
    // bar stretches the control.
    const platform::pixel_point o = qv::app::nudge_picture_origin(width(), height(), m_scale);
    return {o.x, o.y};
}

int CNudgeButtonsItem::ButtonAt(QPoint at) const {
    // Widget coordinates become picture coordinates before the regions are tested, since the
    // regions are laid out from the picture's corner.
    const QPoint p = at - Origin();
    return qv::app::nudge_button_at(m_regions, p.x(), p.y());
}

void CNudgeButtonsItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QImage* picture = isEnabled() ? &m_enabled_picture : &m_disabled_picture;
    // The darkened picture shows only while the pressed button is still under the pointer; it also
    // shows while the control is disabled, for forwarded presses.
    if (m_pressed >= 0 && m_inside) picture = &m_darkened[static_cast<std::size_t>(m_pressed)];
    painter.drawImage(Origin(), *picture);
}

// Starts a press only on a button. A miss returns false and leaves the state alone, so the caller
// can pass the event on.
bool CNudgeButtonsItem::Press(QPoint at) {
    const int button = ButtonAt(at);
    if (button < 0) return false;
    m_pressed = button;
    m_inside = true;
    update();
    return true;
}

void CNudgeButtonsItem::Move(QPoint at) {
    if (m_pressed < 0) return;
    // Inside means the pointer is over the button that was pressed, not over just any button;
    // dragging onto another button lifts the dark look.
    const bool inside = ButtonAt(at) == m_pressed;
    // Repaints only when the pointer crosses the pressed button's edge.
    if (inside == m_inside) return;
    m_inside = inside;
    update();
}

void CNudgeButtonsItem::Release() {
    if (m_pressed < 0) return;
    const int button = m_pressed;
    const bool inside = m_inside;
    // The state is cleared and repainted before the signal, so a slot that reads Pressed or Inside
    // already sees the release.
    m_pressed = -1;
    m_inside = false;
    update();
    // A click counts only when the release falls over the button that was pressed.
    if (inside) Q_EMIT ButtonClicked(button);
}

void CNudgeButtonsItem::mousePressEvent(QMouseEvent* event) {
    // A press that meets no button falls through to QWidget, so the parent may handle it.
    if (event->button() == Qt::LeftButton && Press(event->position().toPoint())) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CNudgeButtonsItem::mouseMoveEvent(QMouseEvent* event) {
    Move(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CNudgeButtonsItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed >= 0) {
        // The release point is tested first, so a pointer moved off the button between the last
        // move and the release cancels the click.
        Move(event->position().toPoint());
        Release();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CNudgeButtonsItem::changeEvent(QEvent* event) {
    // Enabling or disabling swaps between the enabled and disabled pictures, so the control is
    // repainted.
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

// ------------------------------------------------------------------------------ CNudgeDialogBar

CNudgeDialogBar::CNudgeDialogBar(QWidget* parent)
    : QWidget(parent),
      m_buttons(new CNudgeButtonsItem),
      m_x(new CNumEdit),
      m_y(new CNumEdit),
      m_apply(new QPushButton(tr("Apply"))) {
    // Builds the bar: the nudge control on the left and a grid with X, Y and Apply on the right.
    // Both fields start at "0" and are filtered as the user types.
    setObjectName("CNudgeDialogBar");
    setWindowTitle(tr("Nudge"));
    m_x->setObjectName("nudge_x");
    m_y->setObjectName("nudge_y");
    m_apply->setObjectName("nudge_apply");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_buttons);
    auto* fields = new QGridLayout;
    auto* horizontal = new QLabel(tr("X"));
    horizontal->setToolTip(tr("Horizontal offset (1/32 pt)"));
    auto* vertical = new QLabel(tr("Y"));
    vertical->setToolTip(tr("Vertical offset (1/32 pt)"));
    fields->addWidget(horizontal, 0, 0);
    fields->addWidget(m_x, 0, 1);
    fields->addWidget(vertical, 1, 0);
    fields->addWidget(m_y, 1, 1);
    fields->addWidget(m_apply, 2, 0, 1, 2);
    layout->addLayout(fields);
    for (CNumEdit* field : {m_x, m_y}) {
        field->setMaxLength(qv::app::k_nudge_field_length);
        field->setText("0");
        // textEdited fires only for user edits and not for setText, so the text set in FilterField
        // does not filter itself again.
        connect(field, &QLineEdit::textEdited, this, [this, field] { FilterField(field); });
    }
    connect(m_buttons, &CNudgeButtonsItem::ButtonClicked, this, &CNudgeDialogBar::OnButton);
    connect(m_apply, &QPushButton::clicked, this, &CNudgeDialogBar::OnApply);
    // Its own height, however much room the dock beside the equations has to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Sets the starting font, field widths and control picture for a scale of 100 percent.
    SetScale(k_percent);
}

void CNudgeDialogBar::SetScale(int scale) {
    m_buttons->SetScale(scale);
    QFont f = font();
    // The font grows with the scale: at 150 percent the 9 points become 13.5.
    f.setPointSizeF(k_base_font_points * scale / static_cast<double>(k_percent));
    setFont(f);
    // Integer arithmetic: at 125 percent a field is 44 * 125 / 100 = 55 pixels wide.
    for (CNumEdit* field : {m_x, m_y}) field->setFixedWidth(k_field_width * scale / k_percent);
    // The bar shrinks or grows to fit the new sizes.
    adjustSize();
}

void CNudgeDialogBar::FilterField(CNumEdit* field) {
    const std::optional<qv::app::nudge_field_fix> fix =
        qv::app::filter_nudge_field(field->text().toStdString(), field->cursorPosition());
    // No fix means the typed text is acceptable as it stands.
    if (!fix) return;
    field->setText(QString::fromStdString(fix->text));
    // The caret is set after the text, since setText moves it to the end.
    field->setCursorPosition(fix->caret);
}

void CNudgeDialogBar::OnButton(int button) {
    // An unset document callback counts as having no document.
    qv::app::CQuorvelixDoc* doc = document ? document() : nullptr;
    if (doc == nullptr) return;
    qv::app::press_nudge_button(*doc, button);
    // The bar is refreshed from the document before the frame's changed callback runs.
    UpdateFromDocument(doc);
    if (changed) changed();
}

void CNudgeDialogBar::OnApply() {
    qv::app::CQuorvelixDoc* doc = document ? document() : nullptr;
    if (doc == nullptr) return;
    // The fields' text goes to the app unparsed; the app reads the numbers.
    qv::app::apply_nudge_fields(*doc, m_x->text().toStdString(), m_y->text().toStdString());
    UpdateFromDocument(doc);
    if (changed) changed();
}

void CNudgeDialogBar::UpdateFromDocument(qv::app::CQuorvelixDoc* doc) {
    const qv::app::nudge_bar_state state = qv::app::nudge_bar_state_of(doc);
    m_buttons->setEnabled(state.enabled);
    m_x->setEnabled(state.enabled);
    m_y->setEnabled(state.enabled);
    // Apply stays usable whenever there is a document, even when the state disables the control
    // and the fields.
    m_apply->setEnabled(doc != nullptr);
    // Clearing comes before the offset, so when both are set the offset's numbers are what
    // remains.
    if (state.clear_fields) {
        m_x->clear();
        m_y->clear();
    }
    if (state.offset) {
        m_x->setText(QString::number((*state.offset)[0]));
        m_y->setText(QString::number((*state.offset)[1]));
    }
}

// A press on the disabled control reaches the bar: the control answers it all the same.
void CNudgeDialogBar::mousePressEvent(QMouseEvent* event) {
    // The press is mapped into the control's coordinates for the checks that follow.
    const QPoint at = m_buttons->mapFrom(this, event->position().toPoint());
    // Forwarding happens only for a left press that lands on a button of the disabled control;
    // when enabled, the control takes its own presses.
    if (event->button() == Qt::LeftButton && !m_buttons->isEnabled() && m_buttons->rect().contains(at) &&
        m_buttons->Press(at)) {
        // Because the bar accepted the press, it receives the moves and the release; the flag
        // sends them on to the control.
        m_forwarding = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CNudgeDialogBar::mouseMoveEvent(QMouseEvent* event) {
    // While forwarding, each move is mapped into the control's coordinates and handed on.
    if (m_forwarding) m_buttons->Move(m_buttons->mapFrom(this, event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CNudgeDialogBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_forwarding && event->button() == Qt::LeftButton) {
        // The flag is cleared first, and the last point is passed as a move before the release, as
        // the control does with its own events.
        m_forwarding = false;
        m_buttons->Move(m_buttons->mapFrom(this, event->position().toPoint()));
        m_buttons->Release();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace qv::ui
