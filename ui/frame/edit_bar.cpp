#include "ui/frame/edit_bar.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/commands/style_bar.h"

namespace qv::ui {

namespace {

// The widths of the bar's four places (pixels) and of the font and style-set lists when open.
constexpr int k_font_box_width = 150;
constexpr int k_style_box_width = 80;
constexpr int k_size_box_width = 60;
constexpr int k_style_set_box_width = 125;
constexpr int k_dropped_width = 200;
// Before the frame first shows a size, the list holds the sizes in points with 12 chosen.
constexpr const char* k_first_sizes[] = {"6", "7", "8", "9", "10", "11", "12", "14", "18", "24"};
constexpr int k_first_size_entry = 6;
constexpr int k_icon_width = 19;
constexpr int k_icon_height = 17;

// The commands the pictures stand for.
enum class icon_kind {
    open,
    save,
    align_left,
    align_center,
    align_right,
    bold,
    italic,
    undo,
    redo,
    refresh,
    spacing,
    clips,
    user_items,
    colors,
    nudge,
    palettes,
    update
};
struct icon_of {
    int id;
    icon_kind kind;
};
constexpr icon_of k_icons[] = {
    {k_open_file_button, icon_kind::open},
    {57603, icon_kind::save},
    {32789, icon_kind::align_left},
    {32790, icon_kind::align_center},
    {32791, icon_kind::align_right},
    {32799, icon_kind::bold},
    {32798, icon_kind::italic},
    {57643, icon_kind::undo},
    {57644, icon_kind::redo},
    {32775, icon_kind::refresh},
    {32938, icon_kind::spacing},
    {32822, icon_kind::clips},
    {32823, icon_kind::user_items},
    {32904, icon_kind::colors},
    {32968, icon_kind::nudge},
    {32981, icon_kind::palettes},
    {k_update_equation_button, icon_kind::update},
};

void draw_arrow_head(QPainter& p, QPointF tip, QPointF from) {
    const QLineF line(tip, from);
    QLineF a = line;
    a.setLength(4);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void draw_icon(QPainter& p, icon_kind kind) {
    const QColor ink(40, 40, 40);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 1.2));
    switch (kind) {
        case icon_kind::open:
            p.setBrush(QColor(240, 200, 80));
            p.drawPolygon(QPolygonF({{2, 4}, {7, 4}, {9, 6}, {16, 6}, {16, 14}, {2, 14}}));
            p.setBrush(QColor(250, 225, 120));
            p.drawPolygon(QPolygonF({{4, 8}, {18, 8}, {16, 14}, {2, 14}}));
            break;
        case icon_kind::save:
            p.setBrush(QColor(60, 100, 180));
            p.drawRect(QRectF(3, 2, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 2, 8, 5));
            p.drawRect(QRectF(5.5, 10, 8, 5));
            break;
        case icon_kind::align_left:
        case icon_kind::align_center:
        case icon_kind::align_right: {
            const double widths[] = {13, 8, 13, 6};
            for (int i = 0; i < 4; ++i) {
                const double w = widths[i];
                const double left = kind == icon_kind::align_left    ? 3
                                    : kind == icon_kind::align_right ? 16 - w
                                                                     : 9.5 - w / 2;
                p.drawLine(QPointF(left, 3.5 + i * 3.5), QPointF(left + w, 3.5 + i * 3.5));
            }
            break;
        }
        case icon_kind::bold:
        case icon_kind::italic: {
            QFont f("serif");
            f.setPixelSize(15);
            f.setBold(kind == icon_kind::bold);
            f.setItalic(kind == icon_kind::italic);
            p.setFont(f);
            p.drawText(QRectF(0, 0, k_icon_width, k_icon_height), Qt::AlignCenter, kind == icon_kind::bold ? "B" : "I");
            break;
        }
        case icon_kind::undo:
        case icon_kind::redo: {
            const bool undo = kind == icon_kind::undo;
            QPainterPath path;
            path.moveTo(undo ? 4 : 15, 7);
            path.cubicTo(undo ? 9 : 10, 2, undo ? 17 : 2, 5, undo ? 14 : 5, 14);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(30, 90, 160), 1.6));
            p.drawPath(path);
            draw_arrow_head(p, QPointF(undo ? 4 : 15, 7), QPointF(undo ? 9 : 10, 4));
            break;
        }
        case icon_kind::refresh:
            p.setPen(QPen(QColor(30, 130, 60), 1.6));
            p.drawArc(QRectF(3.5, 2.5, 12, 12), 60 * 16, 280 * 16);
            draw_arrow_head(p, QPointF(13, 3.5), QPointF(9, 1.5));
            break;
        case icon_kind::spacing:
            p.drawLine(QPointF(2.5, 3), QPointF(2.5, 14));
            p.drawLine(QPointF(16.5, 3), QPointF(16.5, 14));
            p.drawLine(QPointF(4, 8.5), QPointF(15, 8.5));
            draw_arrow_head(p, QPointF(4, 8.5), QPointF(8, 8.5));
            draw_arrow_head(p, QPointF(15, 8.5), QPointF(11, 8.5));
            break;
        case icon_kind::clips:
            p.setBrush(QColor(225, 200, 150));
            p.drawRect(QRectF(4, 3, 11, 13));
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRectF(7, 1.5, 5, 3));
            p.drawLine(QPointF(6.5, 8), QPointF(12.5, 8));
            p.drawLine(QPointF(6.5, 11), QPointF(12.5, 11));
            break;
        case icon_kind::user_items: {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 7.5 : 3.2;
                const double a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(9.5 + r * std::cos(a), 9 + r * std::sin(a));
            }
            p.setBrush(QColor(250, 200, 40));
            p.drawPolygon(star);
            break;
        }
        case icon_kind::colors: {
            const QColor colors[] = {QColor(220, 40, 40), QColor(40, 170, 60), QColor(40, 80, 220),
                                     QColor(240, 200, 30)};
            for (int i = 0; i < 4; ++i) {
                p.setBrush(colors[i]);
                p.drawRect(QRectF(3 + (i % 2) * 7, 2 + (i / 2) * 7, 6, 6));
            }
            break;
        }
        case icon_kind::nudge:
            p.drawLine(QPointF(9.5, 2), QPointF(9.5, 15));
            p.drawLine(QPointF(3, 8.5), QPointF(16, 8.5));
            draw_arrow_head(p, QPointF(9.5, 2), QPointF(9.5, 6));
            draw_arrow_head(p, QPointF(9.5, 15), QPointF(9.5, 11));
            draw_arrow_head(p, QPointF(3, 8.5), QPointF(7, 8.5));
            draw_arrow_head(p, QPointF(16, 8.5), QPointF(12, 8.5));
            break;
        case icon_kind::palettes:
            p.setBrush(QColor(200, 215, 240));
            p.drawRect(QRectF(2.5, 2.5, 10, 8));
            p.setBrush(QColor(230, 235, 250));
            p.drawRect(QRectF(6.5, 6.5, 10, 8));
            break;
        case icon_kind::update:
            p.setPen(QPen(QColor(30, 150, 60), 2.2));
            p.drawLine(QPointF(3, 9), QPointF(8, 14));
            p.drawLine(QPointF(8, 14), QPointF(16, 3));
            break;
    }
}

}  // namespace

QIcon edit_bar_icon(int id) {
    for (const icon_of& icon : k_icons) {
        if (icon.id != id) continue;
        QIcon result;
        for (int scale : {1, 2}) {
            QPixmap picture(k_icon_width * scale, k_icon_height * scale);
            picture.setDevicePixelRatio(scale);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            draw_icon(p, icon.kind);
            p.end();
            result.addPixmap(picture);
        }
        return result;
    }
    return {};
}

void CFlatComboBox::showPopup() {
    if (dropped_down) dropped_down();
    m_open = true;
    HFlatComboBox::showPopup();
}

void CFlatComboBox::hidePopup() {
    HFlatComboBox::hidePopup();
    // Qt also hides a list that never opened (a box going away): only a real close-up counts.
    if (!m_open) return;
    m_open = false;
    if (closed_up) closed_up();
}

CEditBar::CEditBar(QWidget* parent)
    : QToolBar(parent),
      m_font(new HFontComboBox),
      m_size(new CFlatComboBox),
      m_style(new CFlatComboBox),
      m_style_set(new CFlatComboBox) {
    m_font->setObjectName("FontBox");
    m_size->setObjectName("SizeBox");
    m_style->setObjectName("StyleBox");
    m_style_set->setObjectName("StyleSetBox");
    // The program's font list: the installed families with their kinds and the recent fonts on top.
    m_font->FillFromSystem();
    m_font->setMinimumWidth(k_font_box_width);
    m_font->setMaximumWidth(k_font_box_width);
    m_font->view()->setMinimumWidth(k_dropped_width);
    // The size box takes a typed size too, applied with Enter.
    m_size->MakeEditable();
    m_size->setMinimumWidth(k_size_box_width);
    m_size->setMaximumWidth(k_size_box_width);
    for (const char* entry : k_first_sizes) m_size->addItem(entry);
    m_size->setCurrentIndex(k_first_size_entry);
    for (const char* entry : qv::app::k_style_box_entries) m_style->addItem(tr(entry));
    m_style->setCurrentIndex(0);
    m_style->setMinimumWidth(k_style_box_width);
    for (const char* entry : qv::app::k_style_set_entries) m_style_set->addItem(tr(entry));
    m_style_set->setMinimumWidth(k_style_set_box_width);
    m_style_set->setMaximumWidth(k_style_set_box_width);
    m_style_set->setCurrentIndex(0);
    m_style_set->view()->setMinimumWidth(k_dropped_width);
    m_style->setMaximumWidth(k_style_box_width);
    setIconSize(QSize(k_icon_width, k_icon_height));
}

void CEditBar::AddBoxes() {
    QAction* first = actions().isEmpty() ? nullptr : actions().front();
    for (QWidget* box : std::initializer_list<QWidget*>{m_font, m_style, m_size, m_style_set}) {
        insertWidget(first, box);
    }
    insertSeparator(first);
}

}  // namespace qv::ui
