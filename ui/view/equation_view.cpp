#include "ui/view/equation_view.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "layout/paint/equation_render.h"

namespace qv::ui {

namespace {

// Room between the window's edge and the equation's picture.
constexpr int k_view_margin = 8;

}  // namespace

equation_canvas::equation_canvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void equation_canvas::render(ceqn* equation, int zoom) {
    m_picture = qv::platform::bitmap();
    // A refused picture (too large, beyond the coordinate range) leaves the window white.
    if (equation != nullptr) render_equation(*equation, zoom, m_picture);
    const QSize size = m_picture.is_valid()
                           ? QSize(m_picture.width() + 2 * k_view_margin, m_picture.height() + 2 * k_view_margin)
                           : QSize(0, 0);
    setMinimumSize(size);
    resize(size.expandedTo(parentWidget() != nullptr ? parentWidget()->size() : QSize()));
    update();
}

void equation_canvas::paintEvent(QPaintEvent* event) {
    if (!m_picture.is_valid()) return;
    m_picture.flush();
    // The painter's pixels as they are: 0x00RRGGBB rows, which is Qt's RGB32.
    const auto* first = reinterpret_cast<const uchar*>(m_picture.row(0));
    const qsizetype stride = m_picture.height() > 1 ? reinterpret_cast<const uchar*>(m_picture.row(1)) - first
                                                    : static_cast<qsizetype>(m_picture.width()) * 4;
    const QImage image(first, m_picture.width(), m_picture.height(), stride, QImage::Format_RGB32);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(k_view_margin, k_view_margin), image);
}

CQuorvelixView::CQuorvelixView(qv::app::CQuorvelixDoc* doc, int zoom, QWidget* parent)
    : QScrollArea(parent), m_doc(doc), m_zoom(zoom), m_canvas(new equation_canvas) {
    setWidget(m_canvas);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Base);
    Repaint();
}

QSize CQuorvelixView::sizeHint() const {
    // The whole picture with the frame of the scrolled area around it.
    const int frame = 2 * frameWidth();
    return m_canvas->minimumSize() + QSize(frame, frame);
}

void CQuorvelixView::DetachDocument() {
    m_doc = nullptr;
    m_canvas->render(nullptr, m_zoom);
}

void CQuorvelixView::Repaint() { m_canvas->render(m_doc, m_zoom); }

void view_bridge::repaint() {
    if (m_view != nullptr) m_view->Repaint();
}

bool view_bridge::show_on_window() {
    if (m_view != nullptr) m_view->viewport()->update();
    return true;
}

}  // namespace qv::ui
