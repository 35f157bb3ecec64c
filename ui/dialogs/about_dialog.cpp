/*
 * About dialog of a fixed size that paints its own face in paintEvent: a white ground, a tinted
 * band from y 280 to 340, a rounded emblem, the title, and the version and build lines in the
 * band. Its only child is a Close button in the lower right corner that accepts the dialog.
 * VersionLine and BuildDateLine are static, so the two texts can be built without a dialog.
 */
#include "ui/dialogs/about_dialog.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPushButton>

#include "app/shell/update_check.h"

namespace qv::ui {

namespace {

constexpr int k_about_width = 420;
constexpr int k_about_height = 384;
// The picture's band behind the text, and where the two lines stand.
const QColor k_text_band(0xE9, 0xE9, 0xD3);
// Both text lines sit inside the band, one under the other, 15 pixels high each.
const QRect k_version_rect(15, 300, 384, 15);
const QRect k_build_rect(15, 315, 285, 15);
const QRect k_icon_rect(130, 40, 160, 160);
constexpr int k_text_points = 8;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAboutDlg");
    setWindowTitle(k_about_title);
    setFixedSize(k_about_width, k_about_height);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("Close");
    close->setDefault(true);
    // The button is sized before it is placed, so its width and height are known for the corner
    // position.
    close->adjustSize();
    // Right edge 12 pixels and bottom edge 8 pixels inside the dialog.
    close->move(k_about_width - close->width() - 12, k_about_height - close->height() - 8);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::VersionLine() {
    // The title and the program's own version text, for example "Version No. : <title>,
    // (<version>)".
    return QString("Version No. : %1,  (%2)").arg(k_about_title, qv::app::k_own_version_text);
}

QString CAboutDlg::BuildDateLine() { return QString("Build Date : %1").arg(qv::app::k_own_release_date); }

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The band is painted before the text so the version lines sit on top of it.
    painter.fillRect(QRect(0, 280, k_about_width, 60), k_text_band);
    // The program's emblem: a framed formula.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2B, 0x4C, 0x7E), 4));
    painter.setBrush(QColor(0xF4, 0xF7, 0xFB));
    painter.drawRoundedRect(k_icon_rect, 24, 24);
    QFont emblem("Serif");
    emblem.setPixelSize(64);
    emblem.setItalic(true);
    painter.setFont(emblem);
    painter.drawText(k_icon_rect, Qt::AlignCenter, QString::fromUtf8("\u221Ax\u00B2"));
    QFont title_font("Arial");
    title_font.setPointSize(18);
    title_font.setBold(true);
    painter.setFont(title_font);
    painter.setPen(Qt::black);
    // The title is centred between y 215 and 255, below the emblem and above the band.
    painter.drawText(QRect(0, 215, k_about_width, 40), Qt::AlignCenter, "Quorvelix Pro");
    QFont font("Arial");
    font.setPointSize(k_text_points);
    painter.setFont(font);
    painter.drawText(k_version_rect, Qt::AlignLeft | Qt::AlignVCenter, VersionLine());
    painter.drawText(k_build_rect, Qt::AlignLeft | Qt::AlignVCenter, BuildDateLine());
}

}  // namespace qv::ui
