/*
 * Checks draw_transparent_bitmap and stretch_masked by comparing destination pixels after each
 * call with pictures rebuilt from the same size or seed, since the calls change their bitmaps in
 * place. The numbered pictures give every source pixel its own colour, so a wrong source
 * coordinate shows as a wrong colour. The scrambled destinations give every pixel a random colour,
 * so any stray write shows. A return of 1 means the block was drawn and 0 means it was refused.
 */
#include "platform/draw/masked_blit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qv::platform {
namespace {

constexpr rgb_color key_colour{255, 0, 255};
constexpr rgb_color red{200, 10, 20};
constexpr rgb_color green{10, 180, 30};

// A picture whose pixels all differ from one another and from the key colour.
bitmap numbered_picture(int width, int height) {
    // For widths and heights up to 16 the red and green channels make each pixel unique, and green
    // is never 0, so no pixel equals key_colour.
    bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.set_pixel(x, y, {static_cast<std::uint8_t>(16 * x + 1), static_cast<std::uint8_t>(16 * y + 2), 7});
    return b;
}

// Random colours everywhere, so that an AND or OR that should not happen shows on some bit.
bitmap scrambled(int width, int height, unsigned seed) {
    bitmap b(width, height);
    // A fixed seed makes the same picture each time, so a second call with the same arguments
    // rebuilds a bitmap's state before drawing.
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.set_pixel(x, y, rgb_color::from_pixel(gen() & 0xFFFFFFu));
    return b;
}

std::vector<rgb_color> pixels_of(const bitmap& b) {
    std::vector<rgb_color> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) out.push_back(b.pixel(x, y));
    return out;
}

TEST(MaskedBlit, KeyColourPixelsKeepTheDestinationAndTheSourceTurnsBlackThere) {
    bitmap picture = numbered_picture(4, 3);
    const std::vector<pixel_point> keyed = {{0, 0}, {3, 0}, {1, 1}, {2, 2}};
    for (const pixel_point p : keyed) picture.set_pixel(p.x, p.y, key_colour);
    // The picture itself is changed by the call, so the expected colours come from a fresh copy
    // made before the key pixels were painted in.
    const bitmap original = numbered_picture(4, 3);
    bitmap dest = scrambled(10, 8, 3);
    // Same size and seed as dest, so this holds dest's pixels before the draw.
    const bitmap before = scrambled(10, 8, 3);

    // The target rectangle is 4 by 3, the picture's own size, so no stretching happens and
    // destination (x, y) shows picture (x - 2, y - 1).
    ASSERT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {2, 1, 6, 4}, 4, 3), 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            bool is_key = false;
            for (const pixel_point p : keyed) is_key = is_key || (inside && p.x == x - 2 && p.y == y - 1);
            if (!inside || is_key) {
                EXPECT_EQ(dest.pixel(x, y), before.pixel(x, y));
            } else {
                EXPECT_EQ(dest.pixel(x, y), original.pixel(x - 2, y - 1));
            }
        }
    }
    // The source is changed too: each key-coloured pixel becomes rgb_black and every other pixel
    // keeps its colour.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool is_key = false;
            for (const pixel_point p : keyed) is_key = is_key || (p.x == x && p.y == y);
            EXPECT_EQ(picture.pixel(x, y), is_key ? rgb_black : original.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(MaskedBlit, APictureWithoutTheKeyColourIsDrawnOpaqueAndUnchanged) {
    bitmap picture = numbered_picture(5, 4);
    const std::vector<rgb_color> original = pixels_of(picture);
    bitmap dest = scrambled(5, 4, 9);
    ASSERT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {0, 0, 5, 4}, 5, 4), 1);
    EXPECT_EQ(pixels_of(dest), original);
    EXPECT_EQ(pixels_of(picture), original);
}

// The expected tables match sampling at pixel centres. In "halved", destination x = 0 maps to (0 +
// 0.5) * 4 / 2 = 1. In "wider only", x = 2 gives 2.5 / 3, which rounds down to 0, and x = 3 gives
// 3.5 / 3, which rounds down to 1.
TEST(MaskedBlit, StretchingPicksTheNearestSourcePixel) {
    struct stretch_case {
        const char* name;
        int picture_w, picture_h;
        pixel_rect to;
        // The source pixel each destination pixel of `to` shows, row by row.
        std::vector<pixel_point> expected;
    };
    const stretch_case cases[] = {
        {"doubled",
         2,
         2,
         {0, 0, 4, 4},
         {{0, 0},
          {0, 0},
          {1, 0},
          {1, 0},
          {0, 0},
          {0, 0},
          {1, 0},
          {1, 0},
          {0, 1},
          {0, 1},
          {1, 1},
          {1, 1},
          {0, 1},
          {0, 1},
          {1, 1},
          {1, 1}}},
        {"halved", 4, 4, {0, 0, 2, 2}, {{1, 1}, {3, 1}, {1, 3}, {3, 3}}},
        {"wider only", 2, 1, {0, 0, 6, 1}, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}},
    };
    for (const stretch_case& c : cases) {
        SCOPED_TRACE(c.name);
        bitmap picture = numbered_picture(c.picture_w, c.picture_h);
        const bitmap original = numbered_picture(c.picture_w, c.picture_h);
        bitmap dest(c.to.width(), c.to.height());
        dest.fill(green);
        ASSERT_EQ(draw_transparent_bitmap(dest, picture, key_colour, c.to, c.picture_w, c.picture_h), 1);
        std::size_t i = 0;
        for (int y = c.to.top; y < c.to.bottom; ++y)
            for (int x = c.to.left; x < c.to.right; ++x, ++i)
                EXPECT_EQ(dest.pixel(x, y), original.pixel(c.expected[i].x, c.expected[i].y)) << x << "," << y;
    }
}

// The key pixel is stretched to 3 by 3, so destination columns 0 to 2 keep green in every row.
TEST(MaskedBlit, AStretchedKeyPixelLeavesAHoleOfItsStretchedSize) {
    bitmap picture(2, 1);
    picture.set_pixel(0, 0, key_colour);
    picture.set_pixel(1, 0, red);
    bitmap dest(6, 3);
    dest.fill(green);
    ASSERT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {0, 0, 6, 3}, 2, 1), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.pixel(x, y), x < 3 ? green : red) << x << "," << y;
}

TEST(MaskedBlit, ADestinationPartlyOutsideTheBitmapIsCut) {
    bitmap picture = numbered_picture(4, 4);
    const bitmap original = numbered_picture(4, 4);
    bitmap dest(3, 3);
    dest.fill(green);
    // The 4 by 4 target starts at (-2, -1), so destination (0, 0) shows source (2, 1). Column 2
    // lies at the target's right edge and is outside it.
    ASSERT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {-2, -1, 2, 3}, 4, 4), 1);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x < 2) {
                EXPECT_EQ(dest.pixel(x, y), original.pixel(x + 2, y + 1)) << x << "," << y;
            } else {
                EXPECT_EQ(dest.pixel(x, y), green) << x << "," << y;
            }
        }
    }
}

TEST(MaskedBlit, RefusedCallsChangeNothing) {
    struct refused_case {
        const char* name;
        int dest_w;
        pixel_rect to;
        int mask_w;
        pixel_rect from;
    };
    const refused_case cases[] = {
        {"empty destination bitmap", 0, {0, 0, 2, 2}, 4, {0, 0, 4, 4}},
        {"empty destination rectangle", 6, {3, 3, 3, 5}, 4, {0, 0, 4, 4}},
        {"source block past the picture", 6, {0, 0, 2, 2}, 4, {2, 2, 6, 4}},
        {"source block at a negative place", 6, {0, 0, 2, 2}, 4, {-1, 0, 2, 2}},
        {"mask smaller than the block", 6, {0, 0, 2, 2}, 2, {0, 0, 4, 4}},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        const bitmap source = numbered_picture(4, 4);
        // The mask is 4 pixels high in every case, and only its width varies. In the last case a
        // 2-wide mask cannot cover a 4-wide source block.
        mono_mask mask(c.mask_w, 4);
        // A width of 0 means a default-constructed bitmap, which has no pixels.
        bitmap dest = c.dest_w > 0 ? scrambled(c.dest_w, 6, 5) : bitmap();
        const std::vector<rgb_color> before = pixels_of(dest);
        EXPECT_EQ(stretch_masked(dest, mask, c.to, source, c.from), 0);
        EXPECT_EQ(pixels_of(dest), before);
    }
    bitmap picture = numbered_picture(3, 3);
    bitmap dest(3, 3);
    // Passing a width of 4 for a 3-wide picture asks for more source than there is.
    EXPECT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {0, 0, 3, 3}, 4, 3), 0) << "picture past the source";
    EXPECT_EQ(draw_transparent_bitmap(dest, picture, key_colour, {0, 0, 3, 3}, 0, 3), 0) << "empty picture";
}

}  // namespace
}  // namespace qv::platform
