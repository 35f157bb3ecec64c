#pragma once
// Pictures of stretchy symbols painted through their classes, kept as reference PNGs in
// tests/data/render and compared within a tolerance (QV_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/model/ceqn.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/memory_dc.h"

namespace stretchy_pictures {

using qv::platform::bitmap;
using qv::platform::rgb_color;

// A white picture and a painter for one equation.
struct canvas {
    bitmap bm;
    qv::platform::memory_dc dc;
    ceqn_draw painter;
    canvas(int width, int height, ceqn* eqn) : bm(width, height) {
        bm.fill(qv::platform::rgb_white);
        dc.select_bitmap(&bm);
        painter.eqn = eqn;
    }
};

struct reference {
    cairo_surface_t* surface;
    explicit reference(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~reference() { cairo_surface_destroy(surface); }
    reference(const reference&) = delete;
    reference& operator=(const reference&) = delete;
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    rgb_color pixel(int x, int y) const {
        const unsigned char* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t v = 0;
        std::memcpy(&v, p + 4 * x, sizeof v);
        return rgb_color::from_pixel(v);
    }
};

// As the rendered examples are compared: a pixel differs when a channel is off by more than 64,
// and at most 2 pixels in 1000 may differ.
constexpr int k_channel_tolerance = 64;
constexpr int k_max_differing_permille = 2;

inline bool close(rgb_color a, rgb_color b) {
    return std::abs(a.red - b.red) <= k_channel_tolerance && std::abs(a.green - b.green) <= k_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_channel_tolerance;
}

// Compares the picture with tests/data/render/<name>.png, or writes it there under QV_UPDATE_GOLDEN.
inline void expect_matches_reference(const bitmap& picture, const std::string& name) {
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
        << name << ": " << differing << " pixels differ";
}

}  // namespace stretchy_pictures
