// xmllint and rsvg-convert are the consumers of the SVG: every example, the table of every template
// code, a file of every stretchy code and one of every frame style (every second one filled) are
// written as SVG, checked by xmllint, rendered by rsvg-convert on a machine without the product's
// fonts (fontconfig sees the system's fonts only, with a home of its own) and compared with the
// program's own screen render of the same layout, both at 400 % and at 100 %, within the render
// tests' tolerance: the glyphs of the product's faces come from the picture's own definitions.
//
// The vertical arrows, which the pictures do not draw, are expected differences: their boxes, grown
// by two points, are left out of the comparison in both pictures.
// QV_SVG_PICTURES=<folder> keeps the pictures (ours, rsvg's and their differences) for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../eps/ghostscript.h"
#include "../screen_picture.h"
#include "export/svg/svg_writer.h"
#include "platform/fonts/fonts.h"
#include "support/rsvg_drawing.h"
#include "svg_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using qv::platform::bitmap;

const std::vector<int> k_undrawn_stretchy = {26, 27, 28};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SvgConsumers : public svg_test {
protected:
    void SetUp() override {
        svg_test::SetUp();
        dir_ = fs::temp_directory_path() / ("qv_svg_rsvg_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (const char* keep = std::getenv("QV_SVG_PICTURES")) keep_ = keep;
        rsvg_ = find_program("rsvg-convert");
        xmllint_ = find_program("xmllint");
        fc_list_ = find_program("fc-list");
        fs::create_directories(dir_ / "home");
        if (rsvg_.empty() || xmllint_.empty() || fc_list_.empty()) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true")
                ADD_FAILURE() << "rsvg-convert, xmllint or fc-list is missing (see scripts/packages.txt)";
        }
    }
    void TearDown() override {
        fs::remove_all(dir_);
        svg_test::TearDown();
    }
    bool consumers_missing() const { return rsvg_.empty() || xmllint_.empty() || fc_list_.empty(); }
    // The consumers' home: empty, so that no user's font folder brings the product's fonts in.
    std::string home() const { return (dir_ / "home").string(); }

    // Renders the SVG file with its top-left corner `left`, `top` points right of and below the
    // frame's, over the frame at 400 % (each pixel the average of the supersample's).
    std::optional<bitmap> rsvg_picture(const fs::path& svg, double left, double top, const screen_frame& f,
                                       std::string& log) {
        constexpr int s = k_screen_supersample;
        const fs::path png = svg.string() + ".png";
        const rsvg_page page{f.width / double(k_screen_pixels_per_point), f.height / double(k_screen_pixels_per_point),
                             left, top, double(k_screen_pixels_per_point * s)};
        const program_result r = draw_svg_with_rsvg(rsvg_, svg.string(), png.string(), page, home());
        log = r.out;
        if (r.status != 0) return std::nullopt;
        auto full = read_png_picture(png.string());
        if (!full) return std::nullopt;
        // The page may come out a pixel larger or smaller than asked; the frame's part is what counts.
        return shrink(placed_on_white(*full, f.width * s, f.height * s), s);
    }

    void check(const std::string& name, const std::string& qvf) {
        SCOPED_TRACE(name);
        auto eqn = svg_read_qvf(qvf);
        ASSERT_NE(eqn->root, nullptr);
        std::string svg;
        ASSERT_TRUE(svg_write(eqn.get(), svg));
        const fs::path path = dir_ / (name + ".svg");
        std::ofstream(path, std::ios::binary) << svg;

        const program_result lint = run_program({xmllint_, "--noout", "--nonet", path.string()});
        EXPECT_EQ(lint.status, 0) << lint.out;
        EXPECT_TRUE(lint.out.empty()) << lint.out;

        // The layout the SVG was drawn from.
        eqn->scale = 3200;
        eqn->invalidate_node_forced(eqn->root);
        const screen_frame f = screen_frame_of(*eqn);
        double x0 = 0, y0 = 0;
        const std::size_t at = svg.find("viewBox=\"");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(svg.c_str() + at, "viewBox=\"%lf %lf", &x0, &y0), 2);
        std::string log;
        auto theirs = rsvg_picture(path, x0 - f.left / double(k_screen_units_per_point),
                                   y0 - f.top / double(k_screen_units_per_point), f, log);
        ASSERT_TRUE(theirs.has_value()) << log;
        bitmap ours = screen_picture(*eqn, f);
        const std::vector<myrect> left_out = stretchy_boxes(*eqn, k_undrawn_stretchy);
        blank(ours, f, left_out);
        blank(*theirs, f, left_out);
        expect_alike(name, ours, *theirs);
    }

    void expect_alike(const std::string& name, const bitmap& ours, const bitmap& theirs) {
        for (const int factor : {1, k_screen_pixels_per_point}) {
            const bitmap a = shrink(ours, factor);
            const bitmap t = shrink(theirs, factor);
            bitmap difference;
            const picture_comparison c = compare_pictures(a, t, &difference);
            const int percent = 400 / factor;
            if (!keep_.empty()) {
                fs::create_directories(keep_);
                const std::string p = "_" + std::to_string(percent) + ".png";
                a.write_png((fs::path(keep_) / (name + "_ours" + p)).string());
                t.write_png((fs::path(keep_) / (name + "_rsvg" + p)).string());
                difference.write_png((fs::path(keep_) / (name + "_rsvg_diff" + p)).string());
            }
            EXPECT_GT(c.inked_theirs, 0) << percent << " %: rsvg-convert drew nothing";
            EXPECT_TRUE(c.within_tolerance())
                << "rsvg-convert at " << percent << " %: " << c.differing << " of " << c.pixels << " pixels differ";
        }
    }

    fs::path dir_;
    std::string keep_;
    std::string rsvg_, xmllint_, fc_list_;
};

fs::path examples_dir() { return fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"; }

#define QV_REQUIRE_SVG_CONSUMERS()                                             \
    if (consumers_missing())                                                   \
    GTEST_SKIP() << "rsvg-convert or xmllint is not installed (librsvg2-bin, " \
                    "libxml2-utils): the SVG is not checked"

TEST_F(SvgConsumers, TheRendererSeesNoneOfTheProductsFonts) {
    QV_REQUIRE_SVG_CONSUMERS();
    const program_result r = run_with_system_fonts_only({fc_list_, "--format", "%{family}\t%{file}\n"}, home());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Liberation Serif"), std::string::npos) << "the system's fonts are missing:\n" << r.out;
    const std::string product_dir = fs::weakly_canonical(qv::platform::font_dir()).string();
    for (const char* family : {"REVizeruvOdi", "QVExtra", "QVa Extra", "QVArrow", "QVVariable"})
        EXPECT_EQ(r.out.find(family), std::string::npos) << family;
    EXPECT_EQ(r.out.find(product_dir), std::string::npos) << r.out;
}

TEST_F(SvgConsumers, EveryExampleAndEveryTemplateCodeDrawsAsTheScreenDoes) {
    QV_REQUIRE_SVG_CONSUMERS();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(examples_dir()))
        if (e.path().extension() == ".qvf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    for (const fs::path& p : files) check(p.stem().string(), read_file(p));
}

TEST_F(SvgConsumers, EveryStretchyCodeDrawsAsTheScreenDoes) {
    QV_REQUIRE_SVG_CONSUMERS();
    check("every_stretchy_code", read_file(fs::path(QV_TEST_DATA_DIR) / "eps" / "every_stretchy_code.qvf"));
}

TEST_F(SvgConsumers, EveryFrameStyleDrawsAsTheScreenDoes) {
    QV_REQUIRE_SVG_CONSUMERS();
    check("every_frame_style", read_file(fs::path(QV_TEST_DATA_DIR) / "eps" / "every_frame_style.qvf"));
}

}  // namespace
