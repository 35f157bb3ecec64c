/*
 * Read-only size bar. A unit list sits over a grid of seven labelled readouts: the equation's
 * width, height and baseline in the first row, and its left, right, top and bottom margins in the
 * second. Every readout has a small painted picture beside it, drawn by size_field_picture.
 * UpdateFromDocument fills the readouts from app::size_bar_texts_of in the chosen unit, and
 * changing the unit asks the document callback again and refills them. SetScale resizes the font,
 * the readout widths and the pictures.
 */
#include "ui/bars/size_bar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

#include "app/document/quorvelix_doc.h"

namespace qv::ui {

namespace {

constexpr int k_percent = 100;
constexpr int k_base_font_points = 9;
constexpr int k_field_width = 46;
// Size of the pictures at 100 percent, in pixels.
constexpr int k_picture_pixels = 16;

// What each field's picture is told by: the sizes, then the margins by their side.
constexpr const char* k_tips[qv::app::k_size_bar_fields] = {
    "Width of the equation", "Height of the equation", "Baseline position", "Left margin", "Right margin", "Top margin",
    "Bottom margin",
};

// Field indices in the order of the readouts and of k_tips; size_field_picture switches on them,
// and the margins index its strips from field_left.
enum size_field { field_width, field_height, field_baseline, field_left, field_right, field_top, field_bottom };

// A measurement: a line with a head at each end.
void draw_measure(QPainter& p, QPointF from, QPointF to, double head) {
    p.drawLine(from, to);
    // Unit vector from the start to the end. The max keeps the division finite when the two points
    // meet; the heads then collapse onto their tips.
    const QPointF along = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    // The perpendicular, used to spread each head's two back corners.
    const QPointF across(-along.y(), along.x());
    for (const auto& [tip, back] : {std::pair{from, along}, std::pair{to, -along}}) {
        // Each head points outward: its base lies head pixels inward from the tip. At unit 1, from
        // (4,14) to (12,14) with head 2, the first head is the triangle (4,14), (6,15.2),
        // (6,12.8).
        const QPointF base = tip + back * head;
        p.drawPolygon(QPolygonF({tip, base + across * head * 0.6, base - across * head * 0.6}));
    }
}

}  // namespace

CSizeInfoDialogBar::CSizeInfoDialogBar(QWidget* parent) : QWidget(parent), m_units(new QComboBox) {
    setObjectName("CSizeInfoDialogBar");
    setWindowTitle(tr("Size"));
    m_units->setObjectName("size_units");
    // Combo index i is the app's unit i, and UpdateFromDocument passes the index straight to
    // size_bar_unit.
    for (const char* unit : qv::app::k_size_bar_units) m_units->addItem(unit);
    m_units->setCurrentIndex(0);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(2);
    // The unit list spans the two left columns of the first row; the Margin label does the same in
    // the second row.
    layout->addWidget(m_units, 0, 0, 1, 2);
    auto* margin = new QLabel(tr("Margin"));
    layout->addWidget(margin, 1, 0, 1, 2);
    for (int i = 0; i < qv::app::k_size_bar_fields; ++i) {
        auto* caption = new QLabel;
        caption->setObjectName(QString("size_picture_%1").arg(i));
        caption->setToolTip(tr(k_tips[i]));
        m_pictures[static_cast<std::size_t>(i)] = caption;
        auto* field = new QLabel;
        field->setObjectName(QString("size_field_%1").arg(i));
        field->setToolTip(tr(k_tips[i]));
        field->setFrameShape(QFrame::StyledPanel);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_fields[static_cast<std::size_t>(i)] = field;
        // Sizes on the first row after the unit list, margins on the second after their label.
        const int row = i < 3 ? 0 : 1;
        // Picture in even columns from 2 and readout in the next column: i = 5, the top margin,
        // goes to row 1 with its picture in column 6 and its readout in column 7.
        const int column = 2 + 2 * (i < 3 ? i : i - 3);
        layout->addWidget(caption, row, column, Qt::AlignRight);
        layout->addWidget(field, row, column + 1);
    }
    connect(m_units, &QComboBox::currentIndexChanged, this,
            [this] { UpdateFromDocument(document ? document() : nullptr); });
    // Its own height, however much room the dock beside the equations has to spare: the fields stay
    // a line of text high.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    SetScale(k_percent);
    // Starts with the texts the app gives for no document, until the frame passes one.
    UpdateFromDocument(nullptr);
}

void CSizeInfoDialogBar::SetScale(int scale) {
    QFont f = font();
    f.setPointSizeF(k_base_font_points * scale / static_cast<double>(k_percent));
    setFont(f);
    // Minimum width only, so a long text can still widen a readout: at 200 percent it is 92
    // pixels.
    for (QLabel* field : m_fields) field->setMinimumWidth(k_field_width * scale / k_percent);
    for (int i = 0; i < qv::app::k_size_bar_fields; ++i)
        m_pictures[static_cast<std::size_t>(i)]->setPixmap(size_field_picture(i, k_picture_pixels * scale / k_percent));
    adjustSize();
}

void CSizeInfoDialogBar::UpdateFromDocument(qv::app::CQuorvelixDoc* doc) {
    // The unit list is disabled when there is no document.
    m_units->setEnabled(doc != nullptr);
    const qv::app::size_bar_texts texts =
        qv::app::size_bar_texts_of(doc, qv::app::size_bar_unit(m_units->currentIndex()));
    for (std::size_t i = 0; i < texts.size(); ++i) m_fields[i]->setText(QString::fromStdString(texts[i]));
}

QPixmap size_field_picture(int field, int pixels) {
    // Pictures never get smaller than 8 pixels square.
    pixels = std::max(pixels, 8);
    QPixmap picture(pixels, pixels);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a 16 by 16 grid scaled by unit; at 32 pixels unit is 2 and the box
    // covers 8 to 24 on both axes.
    const double unit = pixels / 16.0;
    // The equation's box, inside the margins the margin pictures show.
    const QRectF box(4 * unit, 4 * unit, 8 * unit, 8 * unit);
    const QColor ink(200, 0, 0);
    p.setPen(QPen(Qt::darkGray, unit));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(box);
    p.setPen(QPen(ink, unit));
    p.setBrush(ink);
    const double head = 2 * unit;
    switch (field) {
        case field_width:
            // Width: a two-headed measure under the box, spanning its left to right edge.
            draw_measure(p, {box.left(), 14 * unit}, {box.right(), 14 * unit}, head);
            break;
        case field_height:
            // Height: a two-headed measure to the right of the box, from top to bottom.
            draw_measure(p, {14 * unit, box.top()}, {14 * unit, box.bottom()}, head);
            break;
        case field_baseline:
            // Baseline: a line right across the picture at 9.5 grid units, inside the box.
            p.drawLine(QPointF(1 * unit, 9.5 * unit), QPointF(15 * unit, 9.5 * unit));
            break;
        default: {
            // The margin's strip between the box and the picture's frame.
            p.setPen(QPen(Qt::darkGray, unit * 0.5, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // The dotted frame from 1 to 15 stands for the picture's outer edge; each strip fills
            // the three units between that frame and the box.
            p.drawRect(QRectF(1 * unit, 1 * unit, 14 * unit, 14 * unit));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            const QRectF strips[] = {{1 * unit, 1 * unit, 3 * unit, 14 * unit},
                                     {12 * unit, 1 * unit, 3 * unit, 14 * unit},
                                     {1 * unit, 1 * unit, 14 * unit, 3 * unit},
                                     {1 * unit, 12 * unit, 14 * unit, 3 * unit}};
            // Strips are in left, right, top, bottom order to match the enum; any other field
            // value gets the dotted frame with no strip.
            if (field >= field_left && field <= field_bottom) p.drawRect(strips[field - field_left]);
            break;
        }
    }
    return picture;
}

}  // namespace qv::ui
