#pragma once
// Pictures of stretchy symbols for the tests: a white canvas with a painter, and the comparison
// of a picture with its reference in tests/data/render, as the rendered examples are compared (a
// pixel differs when a channel is off by more than 64; at most 2 pixels in 1000 may differ).
// QV_UPDATE_GOLDEN=1 writes the pictures as the new references instead.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

namespace pictures {

inline constexpr int k_margin = 4;
inline constexpr int k_channel_tolerance = 64;
inline constexpr int k_max_differing_permille = 2;

// A white canvas at a scale (the zoom percentage: a point is scale / 100 pixels) with a painter of
// its own equation; a test may point the painter at another.
struct canvas {
    qv::platform::bitmap bm;
    qv::platform::memory_dc dc;
    ceqn eqn;
    ceqn_draw painter;
    canvas(int width, int height, std::uint32_t scale) : bm(width, height) {
        bm.fill(qv::platform::rgb_white);
        dc.select_bitmap(&bm);
        eqn.scale = scale;
        painter.eqn = &eqn;
    }
    // A canvas whose painter draws for another equation (at that equation's scale).
    canvas(int width, int height, ceqn* other) : bm(width, height) {
        bm.fill(qv::platform::rgb_white);
        dc.select_bitmap(&bm);
        painter.eqn = other;
    }
};
using canvas_ptr = std::unique_ptr<canvas>;

inline bool same_pixels(const qv::platform::bitmap& a, const qv::platform::bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

inline bool close(qv::platform::rgb_color a, qv::platform::rgb_color b) {
    return std::abs(a.red - b.red) <= k_channel_tolerance && std::abs(a.green - b.green) <= k_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_channel_tolerance;
}

struct reference {
    cairo_surface_t* surface;
    explicit reference(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~reference() { cairo_surface_destroy(surface); }
    reference(const reference&) = delete;
    reference& operator=(const reference&) = delete;
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    qv::platform::rgb_color pixel(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t v = 0;
        std::memcpy(&v, row + 4 * x, sizeof v);
        return qv::platform::rgb_color::from_pixel(v);
    }
};

// The picture has ink and matches tests/data/render/<name>.png within the tolerance.
inline void expect_matches_reference(const qv::platform::bitmap& picture, const std::string& name) {
    SCOPED_TRACE(name);
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) inked += picture.pixel(x, y) != qv::platform::rgb_white;
    EXPECT_GT(inked, 20);
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/render/" + name + ".png";
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(picture.write_png(path));
        return;
    }
    const reference want(path);
    ASSERT_TRUE(want.ok()) << path;
    ASSERT_EQ(picture.width(), want.width());
    ASSERT_EQ(picture.height(), want.height());
    int differing = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) differing += !close(picture.pixel(x, y), want.pixel(x, y));
    EXPECT_LE(differing * 1000, k_max_differing_permille * want.width() * want.height())
        << differing << " pixels differ";
}

}  // namespace pictures
