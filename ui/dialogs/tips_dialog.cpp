#include "ui/dialogs/tips_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

// The heading band: the bulb's picture and, beside it, the heading on one line.
constexpr int k_bulb_side = 40;
constexpr int k_tip_width = 380;
constexpr int k_tip_height = 120;

void draw_bulb(QPainter& p, QRect area) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF glass(area.left() + 8, area.top() + 4, 24, 24);
    p.setPen(QPen(QColor(120, 100, 0), 1.5));
    p.setBrush(QColor(255, 230, 80));
    p.drawEllipse(glass);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(area.left() + 14, area.top() + 28, 12, 8));
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawArc(glass.adjusted(5, 5, -5, -5), 100 * 16, 70 * 16);
}

}  // namespace

std::filesystem::path tips_file() {
    std::string folder;
    if (!qv::platform::get_stylesets_folder(folder)) return {};
    qv::app::install_default_tips(folder);
    return std::filesystem::path(folder) / qv::app::k_tips_file;
}

CTipsDlgQV::CTipsDlgQV(qv::platform::profile_store& store, const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent),
      m_reader(std::make_unique<qv::app::tips_reader>(store, file)),
      m_band(new QWidget),
      m_text(new QLabel),
      m_next(new QPushButton(tr("&Next Tip"))),
      m_startup(new QCheckBox(tr("&Show Tips on StartUp"))),
      m_close(new QPushButton(tr("&Close"))) {
    setObjectName("TipOfTheDay");
    setWindowTitle(tr("Tip of the Day"));
    m_band->setFixedHeight(k_bulb_side + 8);
    m_text->setObjectName("TipText");
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setMargin(8);
    m_text->setMinimumSize(k_tip_width, k_tip_height);
    m_text->setAutoFillBackground(true);
    QPalette white = m_text->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    m_text->setPalette(white);
    m_startup->setChecked(m_reader->show_at_startup());
    m_close->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* tip = new QVBoxLayout;
    tip->setSpacing(0);
    tip->addWidget(m_band);
    tip->addWidget(m_text);
    layout->addLayout(tip);
    auto* row = new QHBoxLayout;
    row->addWidget(m_startup);
    row->addStretch();
    row->addWidget(m_next);
    row->addWidget(m_close);
    layout->addLayout(row);

    m_next->setEnabled(m_reader->file_open());
    connect(m_next, &QPushButton::clicked, this, [this] {
        m_reader->next();
        ShowTip();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    ShowTip();
}

CTipsDlgQV::~CTipsDlgQV() = default;

void CTipsDlgQV::ShowTip() {
    m_text->setText(QString::fromUtf8(m_reader->tip().c_str()).trimmed());
    if (!m_reader->trouble().empty() && !m_trouble_told) {
        m_trouble_told = true;
        qv::platform::message_box(m_reader->trouble(), "Tip of the Day");
    }
}

void CTipsDlgQV::done(int result) {
    if (result == QDialog::Accepted) m_reader->close(m_startup->isChecked());
    QDialog::done(result);
}

void CTipsDlgQV::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    const QRect band = m_band->geometry();
    p.fillRect(band, Qt::white);
    const QRect bulb(band.left(), band.top() + 4, k_bulb_side, k_bulb_side);
    draw_bulb(p, bulb);
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    p.setFont(heading);
    p.setPen(Qt::black);
    p.drawText(QRect(bulb.right() + 8, bulb.top(), band.width() - bulb.width() - 8, bulb.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tr(qv::app::k_tips_heading));
}

}  // namespace qv::ui
