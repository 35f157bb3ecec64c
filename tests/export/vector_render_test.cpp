// The EPS and the SVG of every golden case (every equation of the golden files under tests/data, the
// QVF files there and the examples), drawn by Ghostscript and rsvg-convert at 100 % (each pixel the
// average of 4 x 4), against the screen painter's picture of the layout the writers drew from (32
// units a point, averaged down to 100 %), the pictures placed on one page: the ink of each (a pixel
// with a channel below three quarters, the equation's background and its blends with white being
// paper) must reach the same box within one pixel on every side.
//
// `render` at 100 % lays the equation out at that zoom, where glyphs are measured in whole pixels,
// and comes out up to a few points wider than the pictures (which keep 1/32 pt): that is the
// layout's rounding at the zoom, not the writers', so the comparison is with the painter over the
// writers' layout. A pixel-by-pixel comparison at 100 % is not made: thin rules and the consumers'
// own smoothing differ by more than a channel tolerance on too many edges.
//
// The consumers run two at a time after the pictures are written.
// QV_VECTOR_PICTURES=<folder> keeps ours and theirs for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/model/ceqn_scale.h"
#include "eps/eps_test_support.h"
#include "eps/ghostscript.h"
#include "export/body/export_layout.h"
#include "export/body/picture_bounds.h"
#include "export/svg/svg_writer.h"
#include "golden_cases.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/paint/equation_render.h"
#include "screen_picture.h"
#include "support/address_sanitizer.h"
#include "support/rsvg_drawing.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using qv::platform::bitmap;
using qv::platform::rgb_color;

constexpr int k_zoom = 100;                // one pixel a point
constexpr int k_supersample = 4;           // each consumer pixel the average of 4 x 4 samples
constexpr int k_ink_below = 192;           // a channel darker than this is ink (a quarter)
constexpr int k_box_tolerance_pixels = 1;  // per side of the ink box
constexpr int k_consumer_threads = 2;

// Differences seen and not yet mended: each must still differ (a mended one comes off the list).
struct known_difference {
    const char* name;
    const char* consumer;
    const char* what;
};
const known_difference k_known_differences[] = {
    {"eps/symbols_accents_and_operators.test", "rsvg",
     "two double-byte characters no face here has: boxes in rsvg, nothing on the screen"},
    {"svg/symbols_accents_and_operators.test", "rsvg",
     "two double-byte characters no face here has: boxes in rsvg, nothing on the screen"},
    {"layout/bars_italic_and_narrow.test", "gs", "the thin bars drawn darker than the screen's"},
    {"layout/division_mirrored.test", "gs", "the division's bar drawn darker and longer than the screen's"},
    {"layout/matrix_3x3_same_width.test", "gs", "the row rule reaching past the matrix"},
};

bool known(const std::string& name, const std::string& consumer) {
    for (const known_difference& k : k_known_differences)
        if (name == k.name && consumer == k.consumer) return true;
    return false;
}

struct box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// Paper is white, the equation's background, or a blend of the two (the background's edge).
bool is_paper(std::uint32_t pixel, rgb_color background) {
    const rgb_color c = rgb_color::from_pixel(pixel);
    const auto lighter = [](int v, int paper) { return v >= paper - 64; };
    if (background != qv::platform::rgb_white && lighter(c.red, background.red) && lighter(c.green, background.green) &&
        lighter(c.blue, background.blue))
        return true;
    return std::min({c.red, c.green, c.blue}) >= k_ink_below;
}

box ink_of(const bitmap& b, rgb_color background) {
    box ink{b.width(), b.height(), 0, 0};
    b.flush();
    for (int y = 0; y < b.height(); ++y) {
        const std::uint32_t* row = b.row(y);
        for (int x = 0; x < b.width(); ++x) {
            if (is_paper(row[x], background)) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    return ink;
}

std::string text_of(const box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.right) + ", " +
           std::to_string(b.bottom) + ")";
}

// What one case needs once its pictures are written: the files, the page and where each picture's
// top-left corner goes on it.
struct prepared {
    std::string name;
    bitmap screen;
    rgb_color background;
    int width = 0, height = 0;  // pixels at 100 %
    fs::path eps, svg;
    std::string eps_prologue;          // moves the EPS onto the page
    double svg_left = 0, svg_top = 0;  // points
    std::optional<bitmap> gs, rsvg;
    std::string log;
};

class VectorRender : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        dir_ = fs::temp_directory_path() / ("qv_vector_render_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        if (const char* keep = std::getenv("QV_VECTOR_PICTURES")) keep_ = keep;
        rsvg_ = find_program("rsvg-convert");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        eps_test::TearDown();
    }

    // Writes the case's EPS and SVG and renders the screen picture; false when the text is no
    // equation (a golden file of unreadable input).
    bool prepare(const golden_case& c, prepared& p) {
        auto eqn = std::make_unique<ceqn>();
        std::uint32_t failure = 0;
        if (!read_equation_text(c.qvf.data(), c.qvf.size(), *eqn, failure)) return false;
        p.name = c.name;
        std::string file = c.name;
        std::replace(file.begin(), file.end(), '/', '_');
        std::string eps, body, svg;
        EXPECT_TRUE(eps_write(eqn.get(), eps, body)) << c.name;
        EXPECT_TRUE(svg_write(eqn.get(), svg)) << c.name;
        p.eps = dir_ / (file + ".eps");
        p.svg = dir_ / (file + ".svg");
        std::ofstream(p.eps, std::ios::binary) << eps;
        std::ofstream(p.svg, std::ios::binary) << svg;

        // The screen painter's picture of the layout the writers drew from (32 units a point, each
        // pixel of 400 % the average of 8 x 8), and where the frame lies in points.
        ceqn_set_scale(*eqn, k_export_scale);
        const picture_bounds b = picture_bounds_of(*eqn);
        double x0 = 0, y0 = 0;
        const std::size_t at = svg.find("viewBox=\"");
        EXPECT_NE(at, std::string::npos) << c.name;
        if (at != std::string::npos) {
            EXPECT_EQ(std::sscanf(svg.c_str() + at, "viewBox=\"%lf %lf", &x0, &y0), 2);
        }
        const screen_frame f = screen_frame_of(*eqn);
        p.screen = shrink(screen_picture(*eqn, f), k_screen_pixels_per_point);
        p.background = qv::platform::rgb_white;
        if (static_cast<std::uint32_t>(eqn->background_color) > 1)
            ceqn_paint_color(eqn.get(), eqn->background_color, p.background);
        p.width = p.screen.width();
        p.height = p.screen.height();
        const double left = f.left / double(k_screen_units_per_point), top = f.top / double(k_screen_units_per_point);
        // The EPS puts a body point (x, y) at (x, bottom - y) in points.
        const double page_h = static_cast<double>(p.height);
        const double tx = -left;
        const double ty = page_h + top - b.all.bottom / double(k_screen_units_per_point);
        p.eps_prologue = std::to_string(tx) + " " + std::to_string(ty) + " translate";
        p.svg_left = x0 - left;
        p.svg_top = y0 - top;
        return true;
    }

    void draw(const std::string& gs, prepared& p) {
        std::string log;
        p.gs = ghostscript_picture(gs, p.eps_prologue, p.eps.string(), p.width, p.height, 1, k_supersample, log);
        p.log = log;
        if (rsvg_.empty()) return;
        const fs::path png = p.svg.string() + ".png";
        const rsvg_page page{static_cast<double>(p.width), static_cast<double>(p.height), p.svg_left, p.svg_top,
                             k_supersample};
        const program_result r =
            draw_svg_with_rsvg(rsvg_, p.svg.string(), png.string(), page, (dir_ / "home").string());
        p.log += r.out;
        if (r.status != 0) return;
        auto full = read_png_picture(png.string());
        if (full)
            p.rsvg = shrink(placed_on_white(*full, p.width * k_supersample, p.height * k_supersample), k_supersample);
    }

    // Whether the consumer's ink box lies within the tolerance of render's on every side.
    bool alike(const prepared& p, const std::string& consumer, const bitmap& theirs, std::string& why) const {
        const box ours = ink_of(p.screen, p.background);
        const box drawn = ink_of(theirs, p.background);
        if (!keep_.empty()) {
            fs::create_directories(keep_);
            std::string file = p.name;
            std::replace(file.begin(), file.end(), '/', '_');
            p.screen.write_png((fs::path(keep_) / (file + "_screen.png")).string());
            theirs.write_png((fs::path(keep_) / (file + "_" + consumer + ".png")).string());
        }
        const bool same = ours.empty() == drawn.empty() &&
                          (ours.empty() || (std::abs(ours.left - drawn.left) <= k_box_tolerance_pixels &&
                                            std::abs(ours.top - drawn.top) <= k_box_tolerance_pixels &&
                                            std::abs(ours.right - drawn.right) <= k_box_tolerance_pixels &&
                                            std::abs(ours.bottom - drawn.bottom) <= k_box_tolerance_pixels));
        if (!same) {
            why = p.name + ": the screen's ink " + text_of(ours) + ", " + consumer + "'s " + text_of(drawn);
            return false;
        }
        return true;
    }

    fs::path dir_;
    std::string keep_;
    std::string rsvg_;
};

TEST_F(VectorRender, EveryGoldenCaseDrawsAsTheScreenDoesAtOneHundredPercent) {
    if (qv::test::k_address_sanitizer)
        GTEST_SKIP()
            << "a comparison of pictures drawn by other programs: the sanitizers add nothing to it but minutes";
    QV_REQUIRE_GHOSTSCRIPT(gs);
    if (rsvg_.empty()) {
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") ADD_FAILURE() << "rsvg-convert is missing";
    }
    const std::vector<golden_case> cases = golden_cases();
    std::vector<prepared> pictures;
    pictures.reserve(cases.size());
    for (const golden_case& c : cases) {
        prepared p;
        if (prepare(c, p)) pictures.push_back(std::move(p));
    }
    // Every golden file but the one of text that is no equation.
    ASSERT_GE(pictures.size(), 170u);

    std::vector<std::thread> workers;
    std::size_t next = 0;
    std::mutex taking;
    for (int t = 0; t < k_consumer_threads; ++t) {
        workers.emplace_back([&] {
            for (;;) {
                std::size_t i = 0;
                {
                    std::lock_guard<std::mutex> lock(taking);
                    if (next == pictures.size()) return;
                    i = next++;
                }
                draw(gs, pictures[i]);
            }
        });
    }
    for (std::thread& w : workers) w.join();

    int differing = 0, known_alike = 0;
    for (const prepared& p : pictures) {
        for (const std::string consumer : {"gs", "rsvg"}) {
            const std::optional<bitmap>& theirs = consumer == "gs" ? p.gs : p.rsvg;
            if (consumer == "rsvg" && rsvg_.empty()) continue;
            if (!theirs) {
                ADD_FAILURE() << p.name << ": " << consumer << " drew nothing\n" << p.log;
                continue;
            }
            std::string why;
            const bool same = alike(p, consumer, *theirs, why);
            if (known(p.name, consumer)) {
                known_alike += same;
                EXPECT_FALSE(same) << p.name << " draws as the screen does in " << consumer
                                   << " now: take it off the known differences";
            } else if (!same) {
                ++differing;
                ADD_FAILURE() << why;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << pictures.size() << " cases";
    EXPECT_EQ(known_alike, 0);
}

}  // namespace
