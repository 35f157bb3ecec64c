// Palette pictures drawn with their transparent colour: the target keeps its pixels where the
// picture has magenta and shows the picture elsewhere, pixel for pixel at the scale it was made at
// and by whole pixels when stretched, as the platform's masked blits draw them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "ui/palettes/palette_drawing.h"

namespace {

using qv::ui::CTransparentBitmap;

const QRgb k_target = qRgb(250, 240, 10);
const QRgb k_key = qRgb(255, 0, 255);
const QRgb k_red = qRgb(200, 0, 0);
const QRgb k_blue = qRgb(0, 0, 200);
const QRgb k_green = qRgb(0, 160, 0);

// A picture from rows of letters: k key, r red, b blue, g green.
QImage picture_of(const std::vector<std::string>& rows) {
    QImage picture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            picture.setPixel(x, y, c == 'k' ? k_key : c == 'r' ? k_red : c == 'b' ? k_blue : k_green);
        }
    }
    return picture;
}

// The target as letters: t where it kept its own colour.
std::vector<std::string> letters_of(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            row += p == k_target ? 't' : p == k_red ? 'r' : p == k_blue ? 'b' : p == k_green ? 'g' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PaletteDrawing, TheKeyColourLetsTheTargetShowAtEveryScale) {
    struct draw_case {
        const char* what;
        std::vector<std::string> picture;
        int scale;
        int src_x, src_y, width, height;  // at scale 100
        std::vector<std::string> target;  // 6 x 4, drawn at (1, 1)
    };
    const draw_case cases[] = {
        {"as made", {"krk", "bkg"}, 100, 0, 0, 3, 2, {"tttttt", "ttrttt", "tbtgtt", "tttttt"}},
        {"no key colour: opaque", {"rbg", "gbr"}, 100, 0, 0, 3, 2, {"tttttt", "trbgtt", "tgbrtt", "tttttt"}},
        {"a part", {"krk", "bkg"}, 100, 1, 0, 2, 2, {"tttttt", "trtttt", "ttgttt", "tttttt"}},
        {"doubled", {"rk", "kb"}, 200, 0, 0, 2, 2, {"tttttt", "trrttt", "trrttt", "tttbbt"}},
        {"cut to the picture", {"rk"}, 100, 0, 0, 9, 9, {"tttttt", "trtttt", "tttttt", "tttttt"}},
    };
    for (const draw_case& c : cases) {
        QImage target(6, 4, QImage::Format_RGB32);
        target.fill(k_target);
        CTransparentBitmap bitmap(picture_of(c.picture));
        bitmap.SetScale(c.scale);
        {
            QPainter p(&target);
            bitmap.Draw(p, c.src_x, c.src_y, c.width, c.height, 1, 1);
        }
        EXPECT_EQ(letters_of(target), c.target) << c.what;
    }
}

// The keyed picture itself: clear where the key colour was, opaque elsewhere, and a picture made at
// 200 % drawn at 100 % halves by whole pixels.
TEST(PaletteDrawing, TheKeyedPictureIsClearExactlyWhereTheKeyColourWas) {
    const QImage keyed = qv::ui::keyed_picture(picture_of({"kkrr", "kkrr"}), QRect(0, 0, 4, 2), QSize(2, 1),
                                               qv::ui::k_transparent_color);
    ASSERT_EQ(keyed.size(), QSize(2, 1));
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixel(1, 0), k_red | 0xFF000000u);
    CTransparentBitmap made_larger(picture_of({"rrkk", "rrkk", "bbgg", "bbgg"}), 200);
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(k_target);
    {
        QPainter p(&target);
        made_larger.Draw(p, 0, 0);
    }
    EXPECT_EQ(letters_of(target), (std::vector<std::string>{"rt", "bg"}));
}

}  // namespace
