// The bundled examples rendered against reference pictures, within a small tolerance for the
// smoothing of glyph edges; and what the renderer refuses.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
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
    struct example {
        std::string name;
        int zoom;
        std::string picture;
    };
    std::vector<example> examples;
    for (const char* name : {"quadratic", "accents", "spaces", "integrals", "continued_fraction", "matrix", "radicals",
                             "sum_limits", "integral_limits", "subscripts", "tensor", "unary_minus"})
        examples.push_back({name, k_reference_zoom, name});
    // At 100 % a layout unit is a pixel: the fraction bar must come out on the math axis, between
    // the strokes of "=", and its rules and the radical's smooth.
    examples.push_back({"quadratic", 100, "quadratic_100"});
    // The table of every template is looked at as a reader sees it and close up, where a misplaced
    // hairline shows.
    examples.push_back({"templates", 100, "templates_100"});
    examples.push_back({"templates", 400, "templates_400"});
    for (const example& e : examples) {
        const std::string& name = e.picture;
        const std::string text = file_text(examples_dir() + e.name + ".qvf");
        ASSERT_FALSE(text.empty()) << name;
        ceqn eqn;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure)) << name << " failure " << failure;
        bitmap picture;
        ASSERT_TRUE(render_equation(eqn, e.zoom, picture)) << name;
        const std::string path = std::string(QV_TEST_DATA_DIR) + "/render/" + name + ".png";
        if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(picture.write_png(path)) << path;
            continue;
        }
        const reference want(path);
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

// Whatever the zoom, every pixel of ink lies inside the picture with white around it: the margin
// was 4 pixels at every zoom, so that strokes thicker than their whole units and smoothed edges
// touched the edge from 1600 % and were cut at 3200 %.
TEST_F(RenderTest, EveryExampleHoldsAllItsInkWithAMarginAtEveryZoom) {
    const char* names[] = {"quadratic", "radicals",   "integrals",       "continued_fraction", "matrix",
                           "accents",   "sum_limits", "integral_limits", "unary_minus",        "tensor"};
    int rendered = 0;
    for (const char* name : names) {
        for (int zoom : {100, 400, 1600, 3200}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(zoom));
            const std::string text = file_text(examples_dir() + name + ".qvf");
            ceqn eqn;
            std::uint32_t failure = 0;
            ASSERT_TRUE(read_equation_text(text.data(), text.size(), eqn, failure));
            bitmap picture;
            render_refusal why = render_refusal::none;
            if (!render_equation(eqn, zoom, picture, &why)) {
                EXPECT_EQ(why, render_refusal::picture_too_large);
                continue;
            }
            ++rendered;
            int outside = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const bool in_margin = x < k_render_margin || y < k_render_margin ||
                                           x >= picture.width() - k_render_margin ||
                                           y >= picture.height() - k_render_margin;
                    outside += in_margin && picture.pixel(x, y) != qv::platform::rgb_white;
                }
            EXPECT_EQ(outside, 0);
        }
    }
    EXPECT_GE(rendered, 36);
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
    for (int zoom : {0, ceqn_zoom_least - 1, ceqn_zoom_most + 1, -100})
        EXPECT_FALSE(render_equation(eqn, zoom, picture)) << zoom;
    EXPECT_TRUE(render_equation(eqn, ceqn_zoom_least, picture));
    // A picture larger than can be made is refused before anything is painted.
    eqn.sizes[0] = cunit(cunit::unit_point, 2000.0f);
    EXPECT_FALSE(render_equation(eqn, ceqn_zoom_most, picture));
    EXPECT_FALSE(picture.is_valid());
    EXPECT_FALSE(read_equation_text(nullptr, 0, eqn, failure));
}

// A point size in an item's attribute list is bounded as the settings' sizes are: beyond the bound the
// attribute is passed over, so the item is laid out and painted at its size level's size (as if the
// attribute were not there) instead of at a size no layout length can hold.
TEST_F(RenderTest, PointSizesBeyondTheSettingsBoundArePassedOver) {
    const std::string forty_digits(40, '9');
    const struct {
        std::string item;
        std::string plain;
    } cases[] = {
        {"\\A[,,,,,,9999999999](2,8){\\C(x)}", "\\A(2,8){\\C(x)}"},
        {"\\A(2,8){\\C[,,,,,,9999999999](x)}", "\\A(2,8){\\C(x)}"},
        {"\\C[,,,,,," + forty_digits + "](x)", "\\C(x)"},
        {"\\C[,,,,,,3000.5](x)", "\\C(x)"},
        {"\\C[,,,,,,-" + forty_digits + "](x)", "\\C(x)"},
    };
    auto render = [](const std::string& item, bitmap& picture, ceqn& eqn) {
        const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + item + "}}";
        std::uint32_t failure = 0;
        return read_equation_text(text.data(), text.size(), eqn, failure) && render_equation(eqn, 100, picture);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ceqn hostile_eqn, plain_eqn;
        bitmap hostile, plain;
        ASSERT_TRUE(render(c.plain, plain, plain_eqn));
        ASSERT_TRUE(render(c.item, hostile, hostile_eqn));
        const ceq* character = hostile_eqn.root->first_child;
        EXPECT_FALSE(character->has_flag(CEQ_HAS_POINTSIZE));
        for (const ceq* a = dynamic_cast<const cinfo_char&>(*character->info).accents; a != nullptr; a = a->next_accent)
            EXPECT_FALSE(a->has_flag(CEQ_HAS_POINTSIZE));
        ASSERT_EQ(hostile.width(), plain.width());
        ASSERT_EQ(hostile.height(), plain.height());
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) ASSERT_EQ(hostile.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
    }
    // Up to the bound the size is taken.
    ceqn eqn, plain_eqn;
    bitmap picture, plain;
    ASSERT_TRUE(render("\\C[,,,,,,24](x)", picture, eqn));
    ASSERT_TRUE(render("\\C(x)", plain, plain_eqn));
    EXPECT_TRUE(eqn.root->first_child->has_flag(CEQ_HAS_POINTSIZE));
    EXPECT_FLOAT_EQ(eqn.root->first_child->cell.size, 24.0f);
    EXPECT_GT(picture.height(), plain.height());
}

}  // namespace
