// The bundled examples rendered against reference pictures, within a small tolerance for the
// smoothing of glyph edges; and what the renderer refuses.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/base/failure_codes.h"
#include "layout/paint/equation_render.h"

using qv::platform::bitmap;
using qv::platform::rgb_color;

namespace {

constexpr int k_reference_zoom = 200;
// A pixel differs when one channel is off by more than this; a picture matches while at most
// k_max_differing_permille of its pixels differ.
constexpr int k_channel_tolerance = 64;
constexpr int k_max_differing_permille = 2;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string examples_dir() { return std::string(QV_TEST_DATA_DIR) + "/../../examples/"; }

struct reference {
    cairo_surface_t* surface;
    explicit reference(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~reference() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    rgb_color pixel(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t p = 0;
        std::memcpy(&p, row + 4 * x, sizeof p);
        return rgb_color::from_pixel(p);
    }
};

bool close(rgb_color a, rgb_color b) {
    return std::abs(a.red - b.red) <= k_channel_tolerance && std::abs(a.green - b.green) <= k_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_channel_tolerance;
}

class RenderTest : public ::testing::Test {};

TEST_F(RenderTest, BundledExamplesMatchTheirReferencePictures) {
    for (const char* name : {"quadratic", "accents", "spaces"}) {
        const std::string text = file_text(examples_dir() + name + ".qvf");
        ASSERT_FALSE(text.empty()) << name;
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure)) << name << " failure " << failure;
        bitmap picture;
        ASSERT_TRUE(render_equation(eqn, k_reference_zoom, picture)) << name;
        const reference want(std::string(QV_TEST_DATA_DIR) + "/render/" + name + ".png");
        ASSERT_TRUE(want.ok()) << name;
        ASSERT_EQ(picture.width(), want.width()) << name;
        ASSERT_EQ(picture.height(), want.height()) << name;
        int differing = 0, inked = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                differing += !close(picture.pixel(x, y), want.pixel(x, y));
                inked += picture.pixel(x, y) != qv::platform::rgb_white;
            }
        EXPECT_GT(inked, 100) << name;  // something was painted
        EXPECT_LE(differing * 1000, k_max_differing_permille * want.width() * want.height())
            << name << ": " << differing << " pixels differ";
    }
}

TEST_F(RenderTest, ZoomScalesThePicture) {
    const std::string text = file_text(examples_dir() + "accents.qvf");
    ceqn small_eqn, large_eqn;
    std::uint32_t failure = 0;
    ASSERT_TRUE(read_equation_text(text.data(), text.size(), small_eqn, failure));
    ASSERT_TRUE(read_equation_text(text.data(), text.size(), large_eqn, failure));
    bitmap small, large;
    ASSERT_TRUE(render_equation(small_eqn, 100, small));
    ASSERT_TRUE(render_equation(large_eqn, 400, large));
    const int ink_w_small = small.width() - 2 * k_render_margin, ink_w_large = large.width() - 2 * k_render_margin;
    // Lengths are rounded at each zoom, so the widths are near, not equal.
    EXPECT_NEAR(ink_w_large, 4 * ink_w_small, ink_w_small / 2);
}

TEST_F(RenderTest, RefusesWhatCannotBeRendered) {
    ceqn eqn;
    bitmap picture;
    EXPECT_FALSE(render_equation(eqn, 100, picture));  // no root
    std::uint32_t failure = 0;
    const std::string bad = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\SP(99)}}";
    EXPECT_FALSE(read_equation_text(bad.data(), bad.size(), eqn, failure));
    EXPECT_EQ(failure, fail_malformed_qvf);
    const std::string good = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)}}";
    ASSERT_TRUE(read_equation_text(good.data(), good.size(), eqn, failure));
    for (int zoom : {0, k_render_min_zoom - 1, k_render_max_zoom + 1, -100}) EXPECT_FALSE(render_equation(eqn, zoom, picture)) << zoom;
    EXPECT_TRUE(render_equation(eqn, k_render_min_zoom, picture));
    // A picture larger than can be made is refused before anything is painted.
    eqn.sizes[0] = cunit(cunit::unit_point, 2000.0f);
    EXPECT_FALSE(render_equation(eqn, k_render_max_zoom, picture));
    EXPECT_FALSE(picture.is_valid());
    EXPECT_FALSE(read_equation_text(nullptr, 0, eqn, failure));
}

}  // namespace
