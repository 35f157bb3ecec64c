#include "ui/dialogs/prefs/spacing_pages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/tables/ceqn_tables.h"
#include "ui/dialogs/prefs/spacing_pictures.h"

namespace qv::ui {

namespace {

// The base of a full size written in percent (of nothing): the program's usual full size.
constexpr float k_fallback_base_pt = 12.0f;
// The part of a row's picture under its equation that names the length.
constexpr int k_caption_height = 40;
constexpr int k_caption_room = 4;

const qv::app::spacing_page& page_at(int tab) {
    const auto pages = qv::app::spacing_length_pages();
    return pages[static_cast<std::size_t>(std::clamp(tab, 0, static_cast<int>(pages.size()) - 1))];
}

QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CSpacingLengthPage::CSpacingLengthPage(int tab, QWidget* parent) : QWidget(parent), m_page(page_at(tab)) {
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QString::fromUtf8(m_page.heading), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    if (*m_page.note_above != '\0') left->addWidget(note(m_page.note_above, this));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    int r = 0;
    for (const qv::app::spacing_row& row : m_page.rows) {
        auto* caption = new QLabel(QString::fromUtf8(ceqn_spacing_label(row.spacing)), this);
        auto* field = new page_length_field(row, this);
        caption->setBuddy(field->Edit());
        grid->addWidget(caption, r, 0);
        grid->addWidget(field, r, 1);
        const int shown = r;
        connect(field, &page_length_field::Focused, this, [this, shown] { ShowPicture(shown); });
        m_fields.push_back(field);
        ++r;
    }
    left->addLayout(grid);
    if (*m_page.note_below != '\0') left->addWidget(note(m_page.note_below, this));
    left->addStretch(1);
    outer->addLayout(left, 1);
    // The place of the picture: an empty widget of its size that the page paints over.
    m_frame = new QWidget(this);
    m_frame->setFixedSize(k_spacing_picture_size);
    auto* right = new QVBoxLayout;
    right->addWidget(m_frame);
    right->addStretch(1);
    outer->addLayout(right);
    m_pictures.resize(m_fields.size());
}

void CSpacingLengthPage::load(const qv::app::style_sheet_settings& settings) {
    for (std::size_t r = 0; r < m_fields.size(); ++r) {
        const int spacing = m_page.rows[r].spacing;
        m_fields[r]->SetBaseSize(settings.sizes[0].to_points(k_fallback_base_pt));
        m_fields[r]->SetLength(settings.spacings[spacing]);
    }
}

void CSpacingLengthPage::collect(qv::app::style_sheet_settings& settings) const {
    for (std::size_t r = 0; r < m_fields.size(); ++r) {
        settings.spacings[m_page.rows[r].spacing] = m_fields[r]->Length();
    }
}

void CSpacingLengthPage::ShowPicture(int row) {
    if (row < 0 || row >= RowCount() || row == m_current) return;
    m_current = row;
    update();
}

QRect CSpacingLengthPage::PictureFrame() const { return m_frame->geometry(); }

const QImage& CSpacingLengthPage::Picture(int row) {
    QImage& picture = m_pictures[static_cast<std::size_t>(row)];
    const double ratio = devicePixelRatioF();
    if (picture.isNull() || picture.devicePixelRatio() != ratio) {
        const auto& spec = m_page.rows[static_cast<std::size_t>(row)];
        // The equation above, the length's caption below it: rows of a page share an equation.
        const QSize equation_size(k_spacing_picture_size.width(), k_spacing_picture_size.height() - k_caption_height);
        const QImage equation = equation_picture(qv::app::picture_of(m_page, spec), equation_size, ratio);
        picture = QImage(k_spacing_picture_size * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        QPainter p(&picture);
        if (!equation.isNull()) p.drawImage(QPoint(0, 0), equation);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        p.setFont(small);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect caption(k_caption_room, equation_size.height(), k_spacing_picture_size.width() - 2 * k_caption_room,
                            k_caption_height - k_caption_room);
        p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromUtf8(ceqn_spacing_label(spec.spacing)));
    }
    return picture;
}

void CSpacingLengthPage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_current < 0 || m_current >= RowCount()) return;
    QPainter p(this);
    const QRect frame = PictureFrame();
    const QImage& picture = Picture(m_current);
    if (!picture.isNull()) p.drawImage(frame.topLeft(), picture);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
}

}  // namespace qv::ui
