// A program nobody here wrote draws the Windows metafiles: every example written as a placeable
// Windows metafile is turned into SVG by wmf2svg (libwmf), drawn by rsvg-convert at the picture's
// size, and compared with our own render of the equation at the same zoom (400 %, and shrunk to
// 100 %) within the render tests' tolerance. The rings of the contour integrals (stroked ellipses)
// and the holes of glyphs must stay open. (emf2svg-conv draws the enhanced metafiles' radical ticks
// thinner than we do, so the enhanced metafiles are not compared yet.)
//
// QV_METAFILE_PICTURES=<folder> keeps the pictures (ours, theirs and their differences).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../screen_picture.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "export/eps/eps_test_support.h"
#include "export/eps/ghostscript.h"
#include "export/raster/equation_picture.h"
#include "layout/paint/equation_render.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using qv::platform::bitmap;

constexpr int k_zoom = 400;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct converter {
    const char* program;
    picture_format format;
    std::vector<std::string> args;  // before the input
};

class MetafileConsumers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_metafile_consumers_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (const char* keep = std::getenv("QV_METAFILE_PICTURES")) keep_ = keep;
        rsvg_ = find_program("rsvg-convert");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The converter's SVG of the picture drawn by rsvg-convert over width x height pixels; nothing
    // (with the reason added as a failure) when a program fails.
    std::optional<bitmap> drawn_by(const std::string& program, const converter& c, const fs::path& picture, int width,
                                   int height) {
        const fs::path svg = picture.string() + ".svg";
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.insert(argv.end(), {picture.string(), "-o", svg.string()});
        const program_result converted = run_program(argv);
        EXPECT_EQ(converted.status, 0) << converted.out;
        if (converted.status != 0) return std::nullopt;
        if (c.format == picture_format::wmf && !place_wmf_drawing(read_bytes(picture), svg, width, height))
            return std::nullopt;
        const fs::path png = svg.string() + ".png";
        const program_result drawn = run_program({rsvg_, "-b", "white", "-f", "png", "-o", png.string(), svg.string()});
        EXPECT_EQ(drawn.status, 0) << drawn.out;
        if (drawn.status != 0) return std::nullopt;
        auto full = read_png_picture(png.string());
        if (!full) return std::nullopt;
        return placed_on_white(*full, width, height);
    }

    // wmf2svg draws the box of what the metafile draws over its page, not the picture's frame: the
    // coordinates of the outermost points in its SVG and in the metafile give the scale and offset
    // on each axis, from which a view box puts the drawing back where the picture has it.
    static bool place_wmf_drawing(const std::string& wmf, const fs::path& svg_path, int width, int height) {
        struct extent {
            double low = 1e300, high = -1e300;
            void add(double v) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        };
        extent ours[2], theirs[2];
        const auto u16 = [&](std::size_t at) {
            return static_cast<std::uint16_t>(static_cast<unsigned char>(wmf[at]) |
                                              static_cast<unsigned char>(wmf[at + 1]) << 8);
        };
        const double units_per_pixel = u16(14) / 96.0;
        for (std::size_t at = 22 + 18; at + 6 <= wmf.size();) {
            const std::size_t words = u16(at) | std::size_t{u16(at + 2)} << 16;
            const std::uint16_t function = u16(at + 4);
            if (words < 3) break;
            std::size_t first = 0, count = 0;
            if (function == 0x0324 || function == 0x0325) {
                count = u16(at + 6);
                first = at + 8;
            } else if (function == 0x0538) {
                const std::size_t parts = u16(at + 6);
                for (std::size_t i = 0; i < parts; ++i) count += u16(at + 8 + 2 * i);
                first = at + 8 + 2 * parts;
            }
            for (std::size_t i = 0; i < count; ++i) {
                ours[0].add(static_cast<std::int16_t>(u16(first + 4 * i)));
                ours[1].add(static_cast<std::int16_t>(u16(first + 4 * i + 2)));
            }
            at += 2 * words;
        }
        std::string svg = read_bytes(svg_path);
        for (std::size_t at = svg.find("points=\""); at != std::string::npos; at = svg.find("points=\"", at)) {
            const char* p = svg.c_str() + at + 8;
            char* end = nullptr;
            for (int axis = 0;; axis ^= 1) {
                while (*p == ' ' || *p == ',' || *p == '\n' || *p == '\t') ++p;
                const double v = std::strtod(p, &end);
                if (end == p) break;
                theirs[axis].add(v);
                p = end;
            }
            at = static_cast<std::size_t>(p - svg.c_str());
        }
        const std::size_t head = svg.find("<svg width=");
        const std::size_t head_end = svg.find('\n', head);
        EXPECT_NE(head, std::string::npos) << svg.substr(0, 400);
        EXPECT_LT(ours[0].low, ours[0].high);
        EXPECT_LT(theirs[0].low, theirs[0].high);
        if (head == std::string::npos || head_end == std::string::npos || !(ours[0].low < ours[0].high) ||
            !(theirs[0].low < theirs[0].high))
            return false;
        double box[4];
        const int size[2] = {width, height};
        for (int axis = 0; axis < 2; ++axis) {
            const double scale = (theirs[axis].high - theirs[axis].low) / (ours[axis].high - ours[axis].low);
            box[axis] = theirs[axis].low - scale * ours[axis].low;
            box[axis + 2] = size[axis] * units_per_pixel * scale;
        }
        char placed[256];
        std::snprintf(placed, sizeof placed,
                      "<svg width=\"%d\" height=\"%d\" viewBox=\"%.6f %.6f %.6f %.6f\" preserveAspectRatio=\"none\"",
                      width, height, box[0], box[1], box[2], box[3]);
        svg.replace(head, head_end - head, placed);
        std::ofstream(svg_path, std::ios::binary | std::ios::trunc) << svg;
        return true;
    }

    void expect_alike(const std::string& name, const bitmap& ours, const bitmap& theirs) {
        for (const int factor : {1, 4}) {
            const bitmap a = shrink(ours, factor);
            const bitmap t = shrink(theirs, factor);
            bitmap difference;
            const picture_comparison c = compare_pictures(a, t, &difference);
            const int percent = k_zoom / factor;
            if (!keep_.empty()) {
                fs::create_directories(keep_);
                const std::string p = "_" + std::to_string(percent) + ".png";
                a.write_png((fs::path(keep_) / (name + "_ours" + p)).string());
                t.write_png((fs::path(keep_) / (name + "_theirs" + p)).string());
                difference.write_png((fs::path(keep_) / (name + "_diff" + p)).string());
            }
            EXPECT_GT(c.inked_theirs, 0) << percent << " %: nothing drawn";
            EXPECT_TRUE(c.within_tolerance())
                << percent << " %: " << c.differing << " of " << c.pixels << " pixels differ";
        }
    }

    fs::path dir_;
    std::string keep_;
    std::string rsvg_;
};

TEST_F(MetafileConsumers, EveryExampleDrawsAsTheScreenDoes) {
    const converter converters[] = {
        {"wmf2svg", picture_format::wmf, {}},
    };
    const bool ci = std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true";
    if (rsvg_.empty()) {
        if (ci) FAIL() << "rsvg-convert is missing (see scripts/packages.txt)";
        GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    }
    std::vector<fs::path> examples;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"))
        if (e.path().extension() == ".qvf") examples.push_back(e.path());
    std::sort(examples.begin(), examples.end());
    ASSERT_GE(examples.size(), 12u);
    for (const converter& c : converters) {
        SCOPED_TRACE(c.program);
        const std::string program = find_program(c.program);
        if (program.empty()) {
            if (ci) ADD_FAILURE() << c.program << " is missing (see scripts/packages.txt)";
            continue;
        }
        for (const fs::path& example : examples) {
            SCOPED_TRACE(example.filename().string());
            auto eqn = read_qvf(read_bytes(example));
            ASSERT_NE(eqn->root, nullptr);
            bitmap ours;
            ASSERT_TRUE(render_equation(*eqn, k_zoom, ours));
            picture_options options;
            options.zoom = k_zoom;
            const fs::path path = dir_ / (example.stem().string() + "." + picture_format_extension(c.format));
            ASSERT_TRUE(write_equation_picture_file(*eqn, c.format, options, path).ok);
            auto theirs = drawn_by(program, c, path, ours.width(), ours.height());
            ASSERT_TRUE(theirs.has_value());
            expect_alike(example.stem().string() + "_" + picture_format_extension(c.format), ours, *theirs);
        }
    }
}

}  // namespace
