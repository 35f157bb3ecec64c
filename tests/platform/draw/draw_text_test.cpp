// Painted glyphs against measured ones: the ink a glyph leaves on the bitmap must lie in the box the
// font service measured for it, for the common faces and the generated product faces alike.
#include "platform/draw/memory_dc.h"
#include "platform/fonts/font_face_cache.h"

#include <gtest/gtest.h>

#include "support/ink_box.h"

#include <cmath>
#include <set>
#include <string>

namespace qv::platform {
namespace {

// One pixel of slack for the rounding of the ink box to whole pixels.
constexpr int tolerance = 1;

std::shared_ptr<font_service> product_fonts() {
    static auto fonts = std::make_shared<font_face_cache>(QV_FONT_DIR);
    return fonts;
}

// Builds a logical_font with only the fields these tests vary. A quality of 2 is the default;
// tests that need pure two-colour output pass nonantialiased_quality instead.
logical_font request(std::string face, int height, int weight = font_weight_normal, bool italic = false,
                     std::uint8_t quality = 2) {
    logical_font f;
    f.face_name = std::move(face);
    f.height = height;
    f.weight = weight;
    f.italic = italic;
    f.quality = quality;
    return f;
}

// A 240×200 white bitmap selected into a context that uses the product fonts. bm is declared
// before dc, so it is built first and destroyed last, and the context never points at a bitmap
// that is gone.
struct page {
    bitmap bm{240, 200};
    memory_dc dc{product_fonts()};
    page() {
        bm.fill(rgb_white);
        dc.select_bitmap(&bm);
    }
    pixel_rect ink() const { return qv::test::ink_box(bm); }
    // Gathers the distinct pixel values on the whole page. The anti-aliasing and colour tests use
    // it to tell two-colour output from output with grey edges.
    std::set<std::uint32_t> colors() const {
        std::set<std::uint32_t> out;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x) out.insert(bm.pixel(x, y).pixel());
        return out;
    }
};

// Each of the four edges may differ from the wanted box by at most tolerance, so a one-pixel
// rounding on any side still passes. what is added to every failure message to name the case.
void expect_near_box(const pixel_rect& ink, const pixel_rect& want, const std::string& what) {
    EXPECT_NEAR(ink.left, want.left, tolerance) << what;
    EXPECT_NEAR(ink.top, want.top, tolerance) << what;
    EXPECT_NEAR(ink.right, want.right, tolerance) << what;
    EXPECT_NEAR(ink.bottom, want.bottom, tolerance) << what;
}

struct glyph_case {
    const char* face;
    std::uint16_t code;
    int weight;
    bool italic;
};

// Runs each glyph case at three sizes, each on a fresh page. The bitmap then holds only this
// glyph's ink, and the ink box can be compared with the metrics the context reports.
TEST(TextPainting, InkLiesInTheMeasuredGlyphBox) {
    const glyph_case cases[] = {
        {"Times New Roman", 'g', font_weight_normal, false}, {"Times New Roman", 'W', font_weight_bold, true},
        {"Arial", 'Q', font_weight_normal, false},           {"QVRelation", '=', font_weight_normal, false},
        {"QVRelation", '<', font_weight_bold, false},        {"REVizeruvOdi", 'f', font_weight_normal, false},
        {"REVizeruvOdi", 'A', font_weight_normal, true},
    };
    constexpr int origin_x = 40, baseline = 140;
    for (const auto& gc : cases) {
        for (int size : {-12, -25, -61}) {
            page p;
            const logical_font lf = request(gc.face, size, gc.weight, gc.italic);
            p.dc.select_font(lf);
            auto gm = p.dc.get_glyph_outline_metrics(gc.code);
            // A blank glyph would leave no ink, and the box comparison below would be meaningless.
            ASSERT_TRUE(gm.has_value()) << gc.face;
            ASSERT_FALSE(gm->is_blank()) << gc.face << " " << char(gc.code);
            p.dc.text_out(origin_x, baseline, std::u16string(1, char16_t(gc.code)));
            // origin_x is measured from the pen and origin_y upward from the baseline, so the top
            // is baseline minus origin_y. For example, with origin_y 18 and black_box_y 24 at
            // baseline 140, the box spans rows 122 to 146.
            const pixel_rect measured{origin_x + gm->origin_x, baseline - gm->origin_y,
                                      origin_x + gm->origin_x + int(gm->black_box_x),
                                      baseline - gm->origin_y + int(gm->black_box_y)};
            expect_near_box(p.ink(), measured, std::string(gc.face) + " " + char(gc.code) + " " + std::to_string(size));
        }
    }
}

// What text_out reports as drawn is the glyph's own ink, to the pixel: the screen painter keeps a
// letter's neighbours by it, and a margin of blank pixels around each glyph tied every neighbour
// that came near to the letter's fate.
TEST(TextPainting, TheDrawnBoundsAreTheGlyphsInk) {
    const glyph_case cases[] = {
        {"Times New Roman", 'g', font_weight_normal, false},
        {"QVRelation", '=', font_weight_normal, false},
        {"REVizeruvOdi", 'f', font_weight_normal, false},
        {"REVizeruvOdi", 'A', font_weight_normal, true},
        {"Arial", 'l', font_weight_bold, false},
    };
    for (const auto& gc : cases) {
        for (int size : {-9, -25}) {
            page p;
            p.dc.select_font(request(gc.face, size, gc.weight, gc.italic));
            // Called once before painting so that the value compared below covers this text_out
            // alone.
            p.dc.take_drawn_bounds();
            p.dc.text_out(40, 140, std::u16string(1, char16_t(gc.code)));
            // Exact equality with the ink box, with no tolerance: any margin of blank pixels in
            // the reported bounds fails here.
            EXPECT_EQ(p.dc.take_drawn_bounds(), p.ink()) << gc.face << " " << char(gc.code) << " " << size;
        }
    }
}

// Compares the font service's own outline with its own measurement, with no painting involved. The
// rounded-out box of all outline points must equal the glyph metrics.
TEST(GlyphOutlines, ControlBoxRoundedOutIsTheMeasuredBox) {
    // The outline handed to painting is the measured one, simulated styles and stretched widths included.
    struct outline_case {
        logical_font font;
        std::uint16_t code;
    };
    // A width of 40 against a height of 30 makes the font horizontally stretched. The check then
    // covers an outline that has been widened.
    logical_font stretched = request("Arial", -30);
    stretched.width = 40;
    const outline_case cases[] = {
        {request("Times New Roman", -19), 'g'},   {request("REVizeruvOdi", -33, font_weight_bold, true), 'k'},
        {request("QVRelation", -50), '<'},        {stretched, 'm'},
        {request("Times New Roman", -24), 0x3A9},  // a double-byte code: Greek capital omega
    };
    auto& fonts = *product_fonts();
    for (const auto& oc : cases) {
        const auto gm = fonts.measure_glyph(oc.font, oc.code);
        const auto outline = fonts.outline_glyph(oc.font, oc.code);
        ASSERT_TRUE(gm && outline) << oc.font.face_name;
        // Starts with sentinels far outside any glyph, so the first point replaces them.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& s : outline->segments) {
            // Counts the points stored in each segment: three for a cubic (two control points and
            // the end), none for a close, and one for the other kinds. Control points are
            // included, so the result is a control box rather than the tight ink box.
            const int n = s.kind == glyph_outline::step::cubic ? 3 : s.kind == glyph_outline::step::close ? 0 : 1;
            for (int i = 0; i < n; ++i)
                x0 = std::min(x0, s.p[i][0]), x1 = std::max(x1, s.p[i][0]), y0 = std::min(y0, s.p[i][1]),
                y1 = std::max(y1, s.p[i][1]);
        }
        // Rounds outward, with y pointing up. If x runs from 1.3 to 10.2, then origin_x is 1 and
        // black_box_x is 11 − 1 = 10. origin_y is the ceiling of the highest y.
        EXPECT_EQ(int(std::floor(x0)), gm->origin_x) << oc.font.face_name;
        EXPECT_EQ(int(std::ceil(y1)), gm->origin_y) << oc.font.face_name;
        EXPECT_EQ(int(std::ceil(x1) - std::floor(x0)), int(gm->black_box_x)) << oc.font.face_name;
        EXPECT_EQ(int(std::ceil(y1) - std::floor(y0)), int(gm->black_box_y)) << oc.font.face_name;
    }
}

// Paints two letters in one call. The second starts one cell increment of the first after the pen,
// so the right ink edge is 10 + cell_inc_x(H) + origin_x(l) + black_box_x(l).
TEST(TextPainting, CodesFollowOneAnotherByTheirCellIncrements) {
    page p;
    p.dc.select_font(request("Times New Roman", -30));
    const auto first = p.dc.get_glyph_outline_metrics('H');
    const auto second = p.dc.get_glyph_outline_metrics('l');
    ASSERT_TRUE(first && second);
    p.dc.text_out(10, 100, u"Hl");
    const int right = 10 + first->cell_inc_x + second->origin_x + int(second->black_box_x);
    EXPECT_NEAR(p.ink().right, right, tolerance);
    EXPECT_NEAR(p.ink().left, 10 + first->origin_x, tolerance);
}

// A window origin of (−3, −3) moves logical (0, 30) to device (3, 33), which puts the top of the
// ink at 33 − origin_y. Non-antialiased quality leaves exactly two colours: white and the blue
// text colour.
TEST(TextPainting, TextColourAndWindowOrigin) {
    page p;
    p.dc.select_font(request("Arial", -20, font_weight_normal, false, nonantialiased_quality));
    p.dc.set_text_color(rgb_color{0, 0, 255});
    p.dc.set_window_origin({-3, -3});
    const auto gm = p.dc.get_glyph_outline_metrics('I');
    ASSERT_TRUE(gm);
    p.dc.text_out(0, 30, u"I");
    EXPECT_NEAR(p.ink().top, 3 + 30 - gm->origin_y, tolerance);
    EXPECT_EQ(p.colors(), (std::set<std::uint32_t>{rgb_white.pixel(), rgb_color{0, 0, 255}.pixel()}));
}

// Paints the same word in both contexts. The reused context first paints it in Arial below the
// compared area, then twice in the test face: once where the fresh one painted it, and once
// shifted by (100, 80).
TEST(TextPainting, RepeatedGlyphsPaintTheSameAsTheFirstTime) {
    // Lines that reuse what earlier lines rasterized, in another font in between, look like a line
    // painted by a fresh context.
    page fresh;
    fresh.dc.select_font(request("REVizeruvOdi", -28));
    fresh.dc.text_out(10, 40, u"fog");
    page reused;
    reused.dc.select_font(request("Arial", -28));
    reused.dc.text_out(10, 180, u"fog");
    reused.dc.select_font(request("REVizeruvOdi", -28));
    reused.dc.text_out(10, 40, u"fog");
    reused.dc.text_out(110, 120, u"fog");
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(reused.bm.pixel(x, y), fresh.bm.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(reused.bm.pixel(x + 100, y + 80), fresh.bm.pixel(x, y)) << x << "," << y;
        }
}

// One context painting in turn in several colours, onto several pictures and onto a picture that
// grew (new pixels elsewhere in memory) paints each time what a fresh context paints.
TEST(TextPainting, EachColourAndPictureAsAFreshContextPaintsIt) {
    const logical_font font = request("REVizeruvOdi", -24);
    struct step {
        int picture;  // 0 or 1; 2 is picture 0 after it grew
        rgb_color color;
        int x;
    };
    const step steps[] = {{0, rgb_color{0, 0, 255}, 5},  {0, rgb_color{200, 10, 0}, 40},  {0, rgb_color{0, 0, 255}, 75},
                          {1, rgb_color{200, 10, 0}, 5}, {0, rgb_color{200, 10, 0}, 110}, {2, rgb_color{0, 90, 0}, 145},
                          {2, rgb_color{0, 90, 0}, 180}, {1, rgb_color{0, 0, 255}, 40}};
    bitmap pictures[2] = {bitmap(240, 60), bitmap(240, 60)};
    bitmap expected[2] = {bitmap(240, 60), bitmap(240, 60)};
    for (bitmap* b : {&pictures[0], &pictures[1], &expected[0], &expected[1]}) b->fill(rgb_white);
    memory_dc dc(product_fonts());
    dc.select_font(font);
    for (const step& s : steps) {
        // Picture 2 is picture 0. The first step that names it grows both the painted picture and
        // its expected twin, so they stay the same size.
        const int i = s.picture == 2 ? 0 : s.picture;
        if (s.picture == 2 && pictures[0].width() == 240) {
            ASSERT_TRUE(pictures[0].resize(260, 70));
            ASSERT_TRUE(expected[0].resize(260, 70));
        }
        dc.select_bitmap(&pictures[i]);
        dc.set_text_color(s.color);
        dc.text_out(s.x, 40, u"fg");
        memory_dc fresh(product_fonts());
        fresh.select_bitmap(&expected[i]);
        fresh.select_font(font);
        fresh.set_text_color(s.color);
        fresh.text_out(s.x, 40, u"fg");
    }
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < expected[i].height(); ++y)
            for (int x = 0; x < expected[i].width(); ++x)
                ASSERT_EQ(pictures[i].pixel(x, y), expected[i].pixel(x, y))
                    << "picture " << i << " at " << x << "," << y;
    // Looks for green in the columns of the step painted at x = 180, including rows beyond the old
    // height of 60. This confirms that painting reached the grown picture and not only its old
    // pixels.
    bool green = false;
    for (int y = 0; y < 70; ++y)
        for (int x = 180; x < 260; ++x) green = green || pictures[0].pixel(x, y) == rgb_color{0, 90, 0};
    EXPECT_TRUE(green) << "painted after the picture grew";
}

// A 700-pixel W whose black box is wider than 512. It is painted twice at the same place, and the
// ink must still match the measured box after the repeat.
TEST(TextPainting, VeryLargeGlyphsStayInTheirMeasuredBox) {
    bitmap bm(900, 800);
    bm.fill(rgb_white);
    memory_dc dc(product_fonts());
    dc.select_bitmap(&bm);
    dc.select_font(request("Times New Roman", -700));
    const auto gm = dc.get_glyph_outline_metrics('W');
    ASSERT_TRUE(gm);
    ASSERT_GT(gm->black_box_x, 512u) << "bigger than the glyphs that are kept";
    dc.text_out(10, 640, u"W");
    dc.text_out(10, 640, u"W");
    expect_near_box(qv::test::ink_box(bm),
                    {10 + gm->origin_x, 640 - gm->origin_y, 10 + gm->origin_x + int(gm->black_box_x),
                     640 - gm->origin_y + int(gm->black_box_y)},
                    "W at 700 pixels");
}

// Paints the printable ASCII characters (the 94 codes from ! to ~) at 480 pixels in four fonts,
// one character per call. cached_glyph_bytes is recorded after every call. The small bitmap clips
// most of the ink, which does not matter for the count.
TEST(TextPainting, KeptGlyphMasksStayWithinTheirByteBound) {
    // Large glyphs of four faces, each kept after painting: more mask bytes than the bound.
    bitmap bm(64, 64);
    memory_dc dc(product_fonts());
    dc.select_bitmap(&bm);
    std::u16string printable;
    for (char16_t c = u'!'; c <= u'~'; ++c) printable += c;
    std::size_t most = 0;
    for (const auto& [face, weight] :
         {std::pair{"Times New Roman", font_weight_normal}, std::pair{"Arial", font_weight_normal},
          std::pair{"Courier New", font_weight_normal}, std::pair{"Arial", font_weight_bold}}) {
        dc.select_font(request(face, -480, weight));
        for (char16_t c : printable) {
            dc.text_out(0, 60, std::u16string(1, c));
            most = std::max(most, dc.cached_glyph_bytes());
        }
    }
    // A maximum above zero shows that glyphs were kept at all, so the bound check below is not
    // passed trivially.
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, max_cached_glyph_bytes);
}

TEST(TextPainting, AntiAliasingFollowsTheFontQuality) {
    page smooth;
    smooth.dc.select_font(request("Times New Roman", -40, font_weight_normal, true));
    smooth.dc.text_out(20, 100, u"Sog");
    // Italic curves at the default quality must leave intermediate shades.
    EXPECT_GT(smooth.colors().size(), 2u) << "grey edges";

    page sharp;
    sharp.dc.select_font(request("Times New Roman", -40, font_weight_normal, true, nonantialiased_quality));
    sharp.dc.text_out(20, 100, u"Sog");
    // Expects black ink, which relies on the context painting black when no text colour is set.
    EXPECT_EQ(sharp.colors(), (std::set<std::uint32_t>{rgb_white.pixel(), rgb_black.pixel()}));
}

// draw_glyph_in_rect scales the glyph's ink to fill a target rectangle. The cases stretch the
// glyph tall and thin, wide and flat, and to a square.
TEST(GlyphPainting, StretchedGlyphFillsTheRectangle) {
    struct stretch_case {
        const char* face;
        std::uint16_t code;
        pixel_rect target;
    };
    const stretch_case cases[] = {
        {"Times New Roman", '(', {30, 20, 45, 180}},
        {"QVRelation", '=', {10, 50, 230, 70}},
        {"REVizeruvOdi", 'O', {60, 40, 61 + 120, 141}},
    };
    for (const auto& sc : cases) {
        page p;
        p.dc.select_font(request(sc.face, -24, font_weight_normal, false, nonantialiased_quality));
        p.dc.draw_glyph_in_rect(sc.code, sc.target);
        expect_near_box(p.ink(), sc.target, sc.face);
    }
}

// The two transforms differ only in their first field. The ink must double in width while its top
// and bottom rows stay the same.
TEST(GlyphPainting, TwiceTheNaturalWidthKeepsTheHeight) {
    page natural;
    const logical_font lf = request("Times New Roman", -60, font_weight_normal, false, nonantialiased_quality);
    natural.dc.select_font(lf);
    natural.dc.draw_glyph('O', glyph_transform{1, 1, 50, 150});
    const pixel_rect one = natural.ink();
    page wide;
    wide.dc.select_font(lf);
    wide.dc.draw_glyph('O', glyph_transform{2, 1, 50, 150});
    const pixel_rect two = wide.ink();
    // Each edge may round by a pixel, and doubling makes the error larger, so twice the tolerance
    // is allowed.
    EXPECT_NEAR(two.width(), 2 * one.width(), 2 * tolerance);
    EXPECT_EQ(two.top, one.top);
    EXPECT_EQ(two.bottom, one.bottom);
}

// A space has no ink. Neither the rectangle painter nor text_out may mark the page, so the ink box
// stays empty.
TEST(GlyphPainting, NothingForAGlyphWithoutInk) {
    page p;
    p.dc.select_font(request("Times New Roman", -30));
    p.dc.draw_glyph_in_rect(' ', {10, 10, 50, 50});
    p.dc.text_out(10, 50, u"  ");
    EXPECT_TRUE(p.ink().is_empty());
}

}  // namespace
}  // namespace qv::platform
