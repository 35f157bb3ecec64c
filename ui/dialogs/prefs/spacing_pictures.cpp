/*
 * Turns an equation's source text into a picture. equation_of reads Plain TeX or QVF text into a
 * tree, equation_picture renders it at falling zooms until it fits a box and centres it on white,
 * and captioned_picture adds a caption band underneath. CPictureFrame caches that picture and
 * remakes it only when its source, its caption or the screen's pixel ratio changes. Reading
 * happens under headless UI services, so no prompt can appear while pictures are made.
 */
#include "ui/dialogs/prefs/spacing_pictures.h"

#include <QPainter>
#include <algorithm>
#include <memory>

#include "core/model/ceq_tree.h"
#include "layout/paint/equation_render.h"
#include "layout/plaintex/plain_tex.h"
#include "platform/draw/bitmap.h"
#include "platform/ui_services/ui_services.h"

namespace qv::ui {

namespace {

// The zoom the equation is first painted at; smaller until it fits.
constexpr int k_first_zoom = 400;
// The floor of the zoom loop: once the next zoom falls below 25, the loop stops with the last
// picture it made.
constexpr int k_least_zoom = 25;
// White room around the equation inside the picture.
constexpr int k_picture_room = 6;
// The part of a field's picture under its equation that names the length, and its margin.
constexpr int k_caption_height = 40;
constexpr int k_caption_room = 4;
constexpr double k_caption_font_scale = 0.85;

// A source beginning with "$$" goes to the Plain TeX reader and anything else to the QVF text
// reader; a failure in either gives null. The installed services last until this function returns.
std::unique_ptr<ceqn> equation_of(std::string_view source) {
    // Nobody is asked or warned while pictures are made.
    qv::platform::headless_ui_services quiet;
    qv::platform::scoped_ui_services installed(quiet);
    if (source.starts_with("$$")) {
        plain_tex_read_result read = read_plain_tex(source);
        if (read.root == nullptr) return nullptr;
        auto e = std::make_unique<ceqn>();
        // A freshly made equation can hold a root of its own, so it is freed before the read tree
        // takes its place.
        if (e->root != nullptr) ceq_free_tree(e->root);
        e->set_root(read.root);
        return e;
    }
    // With its settings: a picture's colours mark the part of the equation a field is about.
    auto e = std::make_unique<ceqn>();
    std::uint32_t failure = 0;
    // The reader's failure code is not looked at; any failure just gives null.
    if (!read_equation_text(source.data(), source.size(), *e, failure)) return nullptr;
    return e;
}

// Copies the bitmap row by row into a 32-bit image, keeping each pixel's low 24 colour bits and
// setting the alpha byte to opaque, as Format_RGB32 expects.
QImage image_of(const qv::platform::bitmap& picture) {
    picture.flush();
    QImage out(picture.width(), picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) to[x] = 0xff000000u | (row[x] & 0x00ffffffu);
    }
    return out;
}

}  // namespace

QImage equation_picture(std::string_view source, QSize size, double pixel_ratio, int sum_shape, int integral_shape) {
    std::unique_ptr<ceqn> e = equation_of(source);
    if (e == nullptr || e->root == nullptr) return {};
    if (sum_shape > 0) e->set_sum_choice(sum_shape);
    if (integral_shape > 0) e->set_int_choice(integral_shape);
    const int width = std::max(1, static_cast<int>(size.width() * pixel_ratio));
    const int height = std::max(1, static_cast<int>(size.height() * pixel_ratio));
    const int room = static_cast<int>(k_picture_room * pixel_ratio);
    QImage painted;
    // Each try is 5/6 of the last in integer steps: at ratio 1 the zooms are 400, 333, 277, 230
    // and so on down to 35 and 29, and the next one, 24, ends the loop. A render that fails keeps
    // the previous picture. The first picture that fits inside the margins (108 by 167 for a 120
    // by 179 box at ratio 1) ends the search early.
    for (int zoom = static_cast<int>(k_first_zoom * pixel_ratio); zoom >= k_least_zoom; zoom = zoom * 5 / 6) {
        qv::platform::bitmap picture(1, 1);
        if (!render_equation(*e, zoom, picture)) continue;
        painted = image_of(picture);
        if (painted.width() <= width - 2 * room && painted.height() <= height - 2 * room) break;
    }
    if (painted.isNull()) return {};
    // If even the smallest zoom was too big, the picture is scaled down to the whole box, ignoring
    // the margins but keeping its shape.
    if (painted.width() > width || painted.height() > height) {
        painted = painted.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        // Centring: a 100 by 50 picture in a 120 by 179 box lands at (10, 64).
        p.drawImage(QPoint((width - painted.width()) / 2, (height - painted.height()) / 2), painted);
    }
    // With the ratio set, QPainter draws the image at its logical size, so callers place it in
    // widget coordinates.
    out.setDevicePixelRatio(pixel_ratio);
    return out;
}

std::string marked_picture(std::string_view content) {
    std::string text =
        "\\INFORMATION{}\\SETTING{\\COLOR(1,Mark,1.0,0.0,0.0,1.0)\\COLOR(2,Light,0.6,0.6,0.6,1.0)}\\CONTENT{";
    text += content;
    text += '}';
    return text;
}

QImage captioned_picture(std::string_view source, const QString& caption, const QFont& font, const QColor& ink,
                         double pixel_ratio) {
    if (caption.isEmpty()) return equation_picture(source, k_spacing_picture_size, pixel_ratio);
    // With a caption, the equation gets the top 139 of the 179 rows. The 40-row caption band below
    // it is inset 4 pixels at the sides and bottom, which gives a 112 by 36 text box at y 139.
    const QSize equation_size(k_spacing_picture_size.width(), k_spacing_picture_size.height() - k_caption_height);
    const QImage equation = equation_picture(source, equation_size, pixel_ratio);
    QImage picture(k_spacing_picture_size * pixel_ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(pixel_ratio);
    picture.fill(Qt::white);
    QPainter p(&picture);
    // A null equation leaves the top white, and the caption is still drawn.
    if (!equation.isNull()) p.drawImage(QPoint(0, 0), equation);
    QFont small = font;
    small.setPointSizeF(small.pointSizeF() * k_caption_font_scale);
    p.setFont(small);
    p.setPen(ink);
    const QRect below(k_caption_room, equation_size.height(), k_spacing_picture_size.width() - 2 * k_caption_room,
                      k_caption_height - k_caption_room);
    p.drawText(below, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    return picture;
}

CPictureFrame::CPictureFrame(QWidget* parent) : QWidget(parent) { setFixedSize(k_spacing_picture_size); }

void CPictureFrame::Show(std::string_view source, const QString& caption) {
    // The same source and caption keep the cached picture; otherwise the cache is dropped and the
    // picture is remade on the next paint.
    if (source == m_source && caption == m_caption) return;
    m_source = std::string(source);
    m_caption = caption;
    m_picture = QImage();
    update();
}

void CPictureFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    const double ratio = devicePixelRatioF();
    // The picture is made lazily here. It is remade whenever the widget's device pixel ratio
    // differs from the cached picture's, for example after the window moves to a screen with
    // another ratio.
    if (!m_source.empty() && (m_picture.isNull() || m_picture.devicePixelRatio() != ratio)) {
        m_picture = captioned_picture(m_source, m_caption, font(), palette().color(QPalette::WindowText), ratio);
    }
    if (!m_source.empty() && !m_picture.isNull()) p.drawImage(QPoint(0, 0), m_picture);
    p.setPen(palette().color(QPalette::Mid));
    // The frame line is drawn last, over the picture, and one pixel in from the right and bottom
    // so that it stays inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qv::ui
