/*
 * Checks the PNG alpha helpers through real libpng round trips. encode writes a one-row PNG of a
 * chosen colour type, the function under test rewrites that byte string in place, and decode reads
 * it back into plain fields for comparison. The pure helpers (luminance to alpha, pixels per
 * metre, one ink pixel) are checked against tables of worked cases. encode and decode both catch
 * libpng errors through setjmp, so an error gives an empty string or a reported test failure and
 * the test run goes on.
 */
#include "export/raster/png_alpha.h"

#include <gtest/gtest.h>

#include <array>
#include <csetjmp>
#include <string>
#include <vector>

#include "export/raster/png_memory.h"

namespace {

// Everything a test compares after a round trip; colour stays -1 and the vectors stay empty when
// decoding fails before the header is read.
struct decoded {
    int colour = -1;
    int depth = 0;
    std::vector<unsigned char> pixels;  // rows one after the other
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha;
    // Set only for a non-palette image with a tRNS chunk, whose one transparent colour is then
    // held in trns.
    bool has_trns_colour = false;
    png_color_16 trns{};
    // Horizontal density from the pHYs chunk, left at 0 when the chunk is absent.
    png_uint_32 ppm = 0;
};

decoded decode(const std::string& bytes) {
    decoded d;
    png_reader r(bytes);
    EXPECT_TRUE(r.ok());
    std::vector<png_bytep> rows;
    // libpng reports errors by jumping back here; the test records the reader's message and
    // returns what was decoded so far.
    if (setjmp(png_jmpbuf(r.png))) {
        ADD_FAILURE() << r.error;
        return d;
    }
    png_read_info(r.png, r.info);
    d.colour = png_get_color_type(r.png, r.info);
    d.depth = png_get_bit_depth(r.png, r.info);
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    d.pixels.resize(row_bytes * height);
    // Each row pointer aims into the one pixel buffer, so png_read_image fills pixels row after
    // row with no copying.
    for (png_uint_32 y = 0; y < height; ++y) rows.push_back(d.pixels.data() + y * row_bytes);
    png_read_image(r.png, rows.data());
    png_read_end(r.png, r.info);
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(r.png, r.info, &palette, &count)) d.palette.assign(palette, palette + count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    png_color_16p colour = nullptr;
    // For a palette image tRNS is a list of alphas by palette index, and for other colour types a
    // single colour, so the two go to different fields.
    if (png_get_tRNS(r.png, r.info, &alpha, &alpha_count, &colour)) {
        if (d.colour == PNG_COLOR_TYPE_PALETTE) {
            d.palette_alpha.assign(alpha, alpha + alpha_count);
        } else {
            d.has_trns_colour = true;
            d.trns = *colour;
        }
    }
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // Only the x density is kept, whatever the unit.
    if (png_get_pHYs(r.png, r.info, &x, &y, &unit)) d.ppm = x;
    return d;
}

// A PNG of one row of pixels of a colour type (RGB triples, grey bytes or palette indices).
std::string encode(int colour, int depth, const std::vector<unsigned char>& row, std::vector<png_color> palette = {}) {
    png_writer w;
    EXPECT_TRUE(w.ok());
    // On a libpng error the function returns an empty string.
    if (setjmp(png_jmpbuf(w.png))) return {};
    const int channels = colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // Pixels per row come from bytes: a 4-bit grey row of two bytes is 2 / 1 * (8 / 4) = 4 pixels,
    // so depth must divide 8.
    const auto width = static_cast<png_uint_32>(row.size() / channels * (8 / depth));
    png_set_IHDR(w.png, w.info, width, 1, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only palette images get a PLTE chunk; callers with other colour types leave palette empty.
    if (!palette.empty()) png_set_PLTE(w.png, w.info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(w.png, w.info);
    png_write_row(w.png, row.data());
    png_write_end(w.png, w.info);
    return w.bytes;
}

TEST(PngAlpha, AlphaFromLuminance) {
    struct row {
        int r, g, b, alpha;
    };
    // Greys of 128 and below and the strongly coloured rows stay opaque, while lighter greys and
    // near-greys fade: 200 gives 55 and 129 gives 126, yet 128 gives 255.
    const row cases[] = {
        {255, 255, 255, 0},  {0, 0, 0, 255},       {200, 200, 200, 55}, {128, 128, 128, 255}, {129, 129, 129, 126},
        {230, 235, 240, 20}, {255, 200, 200, 255}, {0, 0, 255, 255},    {240, 240, 235, 15},  {180, 185, 190, 255},
    };
    for (const row& c : cases) {
        EXPECT_EQ(png_alpha_from_luminance(c.r, c.g, c.b), c.alpha) << c.r << " " << c.g << " " << c.b;
    }
    // Black ink at a light grey's alpha shows over white as that grey: the edge looks as drawn.
    for (int v = 129; v <= 255; ++v) {
        const int alpha = png_alpha_from_luminance(v, v, v);
        EXPECT_EQ(255 - alpha, v) << v;
    }
}

TEST(PngAlpha, ResolutionInPixelsPerMetre) {
    // 72 dots an inch over 0.0254 metres an inch is 2834.6, rounded to 2835.
    EXPECT_EQ(png_pixels_per_metre(72), 2835);
    EXPECT_EQ(png_pixels_per_metre(300), 11811);
    EXPECT_EQ(png_pixels_per_metre(36), 1417);
    EXPECT_EQ(png_pixels_per_metre(1200), 47244);
    // Resolutions outside the accepted range give 0.
    EXPECT_EQ(png_pixels_per_metre(30), 0);
    EXPECT_EQ(png_pixels_per_metre(1201), 0);
    // Drawn at 200 % a picture has twice the pixels an inch of the resolution at 100 %.
    EXPECT_EQ(png_pixels_per_metre(72, 200), 5669);
    // 3200 % of 72 is 2304 dots an inch, or 90708.7 a metre, rounded to 90709.
    EXPECT_EQ(png_pixels_per_metre(72, 3200), 90709);
    // The range is checked on the resolution before the zoom: 30 at 200 % would be 60, yet it
    // still gives 0.
    EXPECT_EQ(png_pixels_per_metre(30, 200), 0);
}

TEST(PngAlpha, RgbBecomesRgbaWithTheResolution) {
    // Four pixels: white, black, grey 200 and red.
    std::string png = encode(PNG_COLOR_TYPE_RGB, 8, {255, 255, 255, 0, 0, 0, 200, 200, 200, 255, 0, 0});
    ASSERT_TRUE(make_png_alpha_from_luminance(png, 300));
    const decoded d = decode(png);
    EXPECT_EQ(d.colour, PNG_COLOR_TYPE_RGB_ALPHA);
    // The partly and wholly transparent pixels are black: no grey is left to show on a dark ground.
    EXPECT_EQ(d.pixels, (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 55, 255, 0, 0, 255}));
    // 300 / 0.0254 = 11811.02 pixels a metre.
    EXPECT_EQ(d.ppm, 11811u);
    std::string zoomed = encode(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    ASSERT_TRUE(make_png_alpha_from_luminance(zoomed, 72, 200));
    EXPECT_EQ(decode(zoomed).ppm, 5669u);
    std::string unstamped = encode(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    // 30 is outside the accepted range, so the pHYs value reads back as 0.
    ASSERT_TRUE(make_png_alpha_from_luminance(unstamped, 30));
    EXPECT_EQ(decode(unstamped).ppm, 0u);
}

// A drawn picture encoded with its alpha at once: black's edges black with their coverage as alpha,
// a colour the equation does not draw with kept opaque.
TEST(PngAlpha, ADrawnPictureIsEncodedWithItsAlphaAtOnce) {
    // Two identical rows of the same four colours as the RGB round trip, so each decoded row must
    // be the same bytes.
    qv::platform::bitmap picture(4, 2);
    const qv::platform::rgb_color colours[] = {
        qv::platform::rgb_white, qv::platform::rgb_black, {200, 200, 200}, {255, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) picture.set_pixel(x, y, colours[x]);
    std::string png;
    // No inks are passed, so only black's coverage becomes alpha and red stays opaque as drawn.
    ASSERT_TRUE(png_with_ink_alpha(picture, {}, 72, 200, png));
    const decoded d = decode(png);
    EXPECT_EQ(d.colour, PNG_COLOR_TYPE_RGB_ALPHA);
    const std::vector<unsigned char> row{0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 55, 255, 0, 0, 255};
    std::vector<unsigned char> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_EQ(d.pixels, both);
    EXPECT_EQ(d.ppm, 5669u);
    std::string none;
    // An empty bitmap gives false.
    EXPECT_FALSE(png_with_ink_alpha(qv::platform::bitmap(), {}, 72, 100, none));
}

// Palette and grey pictures keep their pixels; a palette picture keeps its palette.
TEST(PngAlpha, PaletteAndGreyPicturesKeepTheirPixels) {
    const std::vector<png_color> palette{{255, 255, 255}, {0, 0, 0}, {9, 8, 7}};
    std::string indexed = encode(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1}, palette);
    // A palette picture keeps its colour type and indices and still gets the resolution stamp of
    // 2835.
    ASSERT_TRUE(make_png_alpha_from_luminance(indexed, 72));
    const decoded d = decode(indexed);
    EXPECT_EQ(d.colour, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(d.pixels, (std::vector<unsigned char>{0, 1, 2, 1}));
    ASSERT_EQ(d.palette.size(), 3u);
    EXPECT_EQ(d.palette[2].red, 9);
    EXPECT_EQ(d.ppm, 2835u);
    std::string grey = encode(PNG_COLOR_TYPE_GRAY, 8, {0, 255, 7});
    ASSERT_TRUE(make_png_alpha_from_luminance(grey, 72));
    EXPECT_EQ(decode(grey).pixels, (std::vector<unsigned char>{0, 255, 7}));
    std::string junk = "not a png";
    // Bytes that are not a PNG make the function return false and leave the string untouched.
    EXPECT_FALSE(make_png_alpha_from_luminance(junk, 72));
    EXPECT_EQ(junk, "not a png");
}

// White becomes the transparent colour in the form the colour type takes.
TEST(PngAlpha, WhiteTransparencyPerColourType) {
    std::string rgb = encode(PNG_COLOR_TYPE_RGB, 8, {255, 255, 255, 1, 2, 3});
    ASSERT_TRUE(make_png_white_transparent(rgb));
    decoded d = decode(rgb);
    EXPECT_EQ(d.colour, PNG_COLOR_TYPE_RGB);
    ASSERT_TRUE(d.has_trns_colour);
    EXPECT_EQ(d.trns.red, 255);
    EXPECT_EQ(d.trns.blue, 255);

    // Two bytes of 4-bit grey are four pixels; white at 4 bits is 15, so the transparent grey is
    // 15, not 255.
    std::string grey = encode(PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0xF0});
    ASSERT_TRUE(make_png_white_transparent(grey));
    d = decode(grey);
    EXPECT_EQ(d.depth, 4);
    ASSERT_TRUE(d.has_trns_colour);
    EXPECT_EQ(d.trns.gray, 15);

    const std::vector<png_color> palette{{0, 0, 0}, {255, 255, 255}, {5, 5, 5}};
    std::string indexed = encode(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette);
    ASSERT_TRUE(make_png_white_transparent(indexed));
    d = decode(indexed);
    EXPECT_EQ(d.palette.size(), 3u);
    // White sits at index 1, so the alpha list runs only up to it: index 0 stays 255, index 1
    // becomes 0, and index 2 has no entry, which PNG reads as opaque.
    EXPECT_EQ(d.palette_alpha, (std::vector<png_byte>{255, 0}));
    EXPECT_EQ(d.pixels, (std::vector<unsigned char>{0, 1, 2}));

    std::string rgba = rgb;
    // After the alpha conversion the image has an alpha channel, and white transparency is refused
    // for it.
    ASSERT_TRUE(make_png_alpha_from_luminance(rgba, 72));
    EXPECT_FALSE(make_png_white_transparent(rgba));
}

// Each pixel over a transparent ground: an ink laid over white at some coverage is that ink with the
// coverage as alpha, whatever its colour; what is no ink over white stays as drawn.
TEST(PngAlpha, InkKeepsItsColourAndCoverageGoesIntoAlpha) {
    using qv::platform::rgb_color;
    struct row {
        std::vector<rgb_color> inks;
        rgb_color pixel;
        std::array<unsigned char, 4> expected;
        const char* what;
    };
    const std::vector<rgb_color> red_and_blue = {{255, 0, 0}, {0, 128, 255}};
    const std::vector<rgb_color> grey = {{64, 64, 64}};
    // Each expected alpha solves ink * a + 255 * (1 - a) = pixel. Red's edge has green 128, so a =
    // 127/255 and alpha is 127. The grey ink 64 under a pixel of 160 gives a = 95/191, about 127.
    // A pixel darker than every ink is taken as black, so 20 gives 235.
    const row cases[] = {
        {{}, {255, 255, 255}, {0, 0, 0, 0}, "white"},
        {{}, {0, 0, 0}, {0, 0, 0, 255}, "black"},
        {{}, {128, 128, 128}, {0, 0, 0, 127}, "black's half-covered edge, an opaque grey before"},
        {red_and_blue, {33, 33, 33}, {0, 0, 0, 222}, "a dark edge of black"},
        {red_and_blue, {255, 0, 0}, {255, 0, 0, 255}, "red"},
        {red_and_blue, {255, 128, 128}, {255, 0, 0, 127}, "red's half-covered edge"},
        {red_and_blue, {128, 192, 255}, {0, 128, 255, 127}, "blue's edge"},
        {red_and_blue, {128, 0, 0}, {128, 0, 0, 255}, "black meeting red"},
        {red_and_blue, {10, 200, 30}, {10, 200, 30, 255}, "a colour the equation has no ink of"},
        {grey, {64, 64, 64}, {64, 64, 64, 255}, "a grey ink"},
        {grey, {160, 160, 160}, {64, 64, 64, 127}, "that grey's edge"},
        {grey, {20, 20, 20}, {0, 0, 0, 235}, "darker than the grey: black's"},
    };
    for (const row& c : cases) EXPECT_EQ(png_ink_pixel(c.pixel, c.inks), c.expected) << c.what;
}

}  // namespace
