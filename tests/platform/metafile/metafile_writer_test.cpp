// Figures recorded from drawing calls, written as enhanced and placeable Windows metafiles whose
// records the reader walks back to the comments written.
#include "platform/metafile/metafile_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/metafile/metafile_reader.h"
#include "platform/metafile/metafile_recorder.h"

namespace {

using namespace qv::platform;

std::uint32_t u32(const std::string& b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::vector<std::string> comments_of(const std::string& bytes) {
    std::vector<std::string> found;
    for_each_metafile_comment(bytes, [&](std::string_view c) {
        found.emplace_back(c);
        return true;
    });
    return found;
}

TEST(MetafileRecorder, FillsStrokesAndGlyphsBecomeFigures) {
    metafile_recorder dc;
    dc.set_window_origin({10, 20});
    dc.fill_rect({10, 20, 14, 22}, brush{brush_style::solid, {1, 2, 3}});
    dc.select_pen(pen{pen_style::solid, 2, {9, 9, 9}});
    dc.move_to({10, 20});
    dc.line_to({20, 20});
    // Inverting marks are the screen's, not the picture's.
    dc.set_rop2(rop2::not_xor_pen);
    dc.line_to({30, 30});
    dc.set_rop2(rop2::copy_pen);
    dc.select_pen(pen{pen_style::null, 0, {}});
    dc.select_brush(brush{brush_style::solid, {200, 0, 0}});
    dc.ellipse({0, 0, 8, 8});
    const auto& figures = dc.figures();
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].what, metafile_figure::kind::fill);
    EXPECT_EQ(figures[0].color, (rgb_color{1, 2, 3}));
    ASSERT_EQ(figures[0].parts.size(), 1u);
    EXPECT_EQ(figures[0].parts[0].front().x, 0);  // the window origin taken off
    EXPECT_EQ(figures[0].parts[0].front().y, 0);
    EXPECT_EQ(figures[1].what, metafile_figure::kind::stroke);
    EXPECT_EQ(figures[1].width, 2);
    EXPECT_EQ(figures[1].parts[0].front().y, 0.5);  // one-pixel strokes through pixel centres
    EXPECT_EQ(figures[2].what, metafile_figure::kind::fill);
    EXPECT_GT(figures[2].parts[0].size(), 16u);  // the ellipse's curves flattened
}

metafile_picture sample() {
    metafile_picture p;
    p.width = 40;
    p.height = 30;
    metafile_recorder dc;
    dc.fill_rect({2, 2, 20, 10}, brush{brush_style::solid, {0, 0, 0}});
    dc.select_pen(pen{pen_style::solid, 1, {0, 0, 255}});
    dc.move_to({0, 29});
    dc.line_to({39, 0});
    p.figures = dc.take_figures();
    p.comments = {"first", std::string("Quorvelix\x03\0\0\0abc", 16)};
    return p;
}

TEST(MetafileWriter, AnEnhancedMetafileHoldsItsSizesAndComments) {
    const std::string emf = write_emf(sample());
    ASSERT_TRUE(is_enhanced_metafile(emf));
    EXPECT_EQ(u32(emf, 4), 108u);                      // header size
    EXPECT_EQ(u32(emf, 48), emf.size());               // bytes
    EXPECT_EQ(u32(emf, 16), 39u);                      // bounds right, pixels
    EXPECT_EQ(u32(emf, 24 + 8), 40u * 2540 / 96 - 1);  // frame right, 0.01 mm
    EXPECT_EQ(emf.size() % 4, 0u);
    EXPECT_EQ(u32(emf, emf.size() - 20), 14u);  // the EOF record last
    EXPECT_EQ(comments_of(emf), (std::vector<std::string>{"first", std::string("Quorvelix\x03\0\0\0abc", 16)}));
    // Every record's size is a multiple of four and the records fill the file.
    std::size_t at = 0, records = 0;
    while (at < emf.size()) {
        ASSERT_EQ(u32(emf, at + 4) % 4, 0u);
        at += u32(emf, at + 4);
        ++records;
    }
    EXPECT_EQ(at, emf.size());
    EXPECT_EQ(records, u32(emf, 52));
}

TEST(MetafileWriter, APlaceableWindowsMetafileHoldsItsBoxAndComments) {
    const auto wmf = write_wmf(sample());
    ASSERT_TRUE(wmf);
    const std::string& b = *wmf;
    EXPECT_EQ(u32(b, 0), k_placeable_wmf_key);
    EXPECT_EQ(u16(b, 10), 40u * k_metafile_units_per_pixel);
    EXPECT_EQ(u16(b, 12), 30u * k_metafile_units_per_pixel);
    EXPECT_EQ(u16(b, 14), 96u * k_metafile_units_per_pixel);
    std::uint16_t checksum = 0;
    for (int i = 0; i < 20; i += 2) checksum ^= u16(b, i);
    EXPECT_EQ(u16(b, 20), checksum);
    EXPECT_EQ(u32(b, 22 + 6) * 2, b.size() - 22);  // the size in words
    EXPECT_EQ(comments_of(b), (std::vector<std::string>{"first", std::string("Quorvelix\x03\0\0\0abc", 16)}));
    EXPECT_EQ(b.substr(b.size() - 6), std::string("\3\0\0\0\0\0", 6));
}

// The drawing records of a Windows metafile: function and points in pixels.
struct wmf_shape {
    std::uint16_t function = 0;
    std::vector<std::pair<double, double>> points;
};
std::vector<wmf_shape> wmf_shapes(const std::string& b) {
    const double units = u16(b, 14) / 96.0;
    std::vector<wmf_shape> shapes;
    for (std::size_t at = 22 + 18; at + 6 <= b.size();) {
        const std::size_t words = u32(b, at);
        const std::uint16_t function = u16(b, at + 4);
        if (function == 0x0324 || function == 0x0325) {
            wmf_shape s{function, {}};
            for (std::size_t i = 0; i < u16(b, at + 6); ++i)
                s.points.emplace_back(static_cast<std::int16_t>(u16(b, at + 8 + 4 * i)) / units,
                                      static_cast<std::int16_t>(u16(b, at + 10 + 4 * i)) / units);
            shapes.push_back(std::move(s));
        }
        EXPECT_NE(function, 0x0538) << "polygon sets are written as single polygons";
        at += 2 * words;
    }
    return shapes;
}

// Twice the signed area a closed outline encloses.
double twice_area(const std::vector<std::pair<double, double>>& p) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        sum += a.first * b.second - b.first * a.second;
    }
    return sum;
}

// Players that fill a polyline's inside (libwmf's SVG) or join a polygon set's parts into one
// outline must still draw a ring open: a line is walked there and back, enclosing nothing, and the
// parts of a fill are threaded on cuts walked both ways, so the polygon encloses the parts' areas.
TEST(MetafileWriter, WindowsMetafileRingsStayOpenInEveryPlayer) {
    metafile_picture p;
    p.width = 40;
    p.height = 40;
    metafile_recorder dc;
    dc.select_pen(pen{pen_style::solid, 1, {0, 0, 0}});
    dc.select_brush(brush{brush_style::null, {}});
    dc.ellipse({5, 5, 35, 25});
    // A square with two square holes (wound the other way).
    draw_path fill;
    for (const auto& [l, t, r, b, reverse] :
         {std::tuple{2.0, 28.0, 38.0, 38.0, false}, {4.0, 30.0, 10.0, 36.0, true}, {20.0, 30.0, 26.0, 36.0, true}}) {
        fill.move_to(l, t);
        if (reverse) {
            fill.line_to(l, b);
            fill.line_to(r, b);
            fill.line_to(r, t);
        } else {
            fill.line_to(r, t);
            fill.line_to(r, b);
            fill.line_to(l, b);
        }
        fill.close();
    }
    dc.select_brush(brush{brush_style::solid, {0, 0, 0}});
    dc.fill_path(fill, fill_mode::winding);
    p.figures = dc.take_figures();
    const auto wmf = write_wmf(p);
    ASSERT_TRUE(wmf);
    const std::vector<wmf_shape> shapes = wmf_shapes(*wmf);
    ASSERT_EQ(shapes.size(), 2u);
    const wmf_shape& ring = shapes[0];
    EXPECT_EQ(ring.function, 0x0325);
    ASSERT_GT(ring.points.size(), 16u);
    EXPECT_EQ(ring.points.front(), ring.points.back());
    EXPECT_NEAR(twice_area(ring.points), 0, 1e-9);
    const wmf_shape& holed = shapes[1];
    EXPECT_EQ(holed.function, 0x0324);
    EXPECT_EQ(holed.points.size(), 5u + 2 * 6);  // closed parts, each hole and the cut back
    EXPECT_NEAR(std::abs(twice_area(holed.points)) / 2, 36 * 10 - 2 * 36, 1e-9);
    for (const auto& q : holed.points) EXPECT_TRUE(q.second >= 28 && q.second <= 38) << q.first << "," << q.second;
}

// 16-bit coordinates: a wide picture gets fewer units per pixel, and a comment longer than an
// escape holds cannot be written.
TEST(MetafileWriter, WindowsMetafileLimits) {
    metafile_picture wide = sample();
    wide.width = 10000;
    const auto wmf = write_wmf(wide);
    ASSERT_TRUE(wmf);
    EXPECT_EQ(u16(*wmf, 14), 96u * 3);
    EXPECT_LE(u16(*wmf, 10), 32767);
    metafile_picture big = sample();
    big.comments.push_back(std::string(k_wmf_max_comment, 'x'));
    EXPECT_FALSE(write_wmf(big));
    metafile_picture empty;
    EXPECT_FALSE(write_wmf(empty));
}

}  // namespace
