// Ghostscript is the consumer of the EPS, and qpdf and pdftoppm of the PDF made from it: every
// example, the table of every template, a file of every stretchy code and one of every frame style
// (every second one filled) are written as EPS and PDF, rendered by gs and by pdftoppm and compared
// with the program's own screen render of the same layout (scale 3200, one pixel per 1/32 point),
// both averaged down to 400 % and 100 %, within the render tests' tolerance (a pixel differs when a
// channel is off by more than 64; at most 2 in 1000 may differ). gs's bounding-box device finds the
// ink inside "%%BoundingBox:"; qpdf checks the PDF's structure and pdffonts finds every font
// embedded.
//
// The vertical arrows, which the EPS does not draw, are expected differences: their boxes, grown by
// two points, are left out of the comparison in both pictures.
// QV_EPS_PICTURES=<folder> keeps the pictures (ours, gs's, pdftoppm's and their differences) for
// looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceq_walk.h"
#include "eps_test_support.h"
#include "export/body/picture_bounds.h"
#include "export/pdf/eps_to_pdf.h"
#include "ghostscript.h"
#include "layout/paint/ceqn_draw.h"
#include "platform/draw/memory_dc.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using qv::platform::bitmap;
using qv::platform::rgb_color;

constexpr int k_units_per_point = 32;
constexpr int k_pixels_per_point = 4;  // 400 %
constexpr int k_supersample = k_units_per_point / k_pixels_per_point;
constexpr int k_margin_pixels = 8;
constexpr int k_band_rows = 256;  // rows of the full-resolution render painted at once
constexpr int k_channel_tolerance = 64;
constexpr int k_max_differing_permille = 2;
// How far the box of a construct not drawn yet is grown before it is left out (layout units).
constexpr int k_left_out_growth = 2 * k_units_per_point;

// Stretchy codes the EPS does not draw: the vertical arrows.
const std::set<int> k_undrawn_stretchy = {26, 27, 28};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool close(rgb_color a, rgb_color b) {
    return std::abs(a.red - b.red) <= k_channel_tolerance && std::abs(a.green - b.green) <= k_channel_tolerance &&
           std::abs(a.blue - b.blue) <= k_channel_tolerance;
}

// The rectangle (layout units, absolute) the comparison looks at, with the picture's origin.
struct frame {
    int left = 0, top = 0;      // layout units at pixel (0, 0)
    int width = 0, height = 0;  // pixels at 400 %
};

frame frame_of(const ceqn& eqn) {
    const picture_bounds b = picture_bounds_of(eqn);
    const int margin = k_margin_pixels * k_supersample;
    auto down = [](int v) {
        return v >= 0 ? v / k_supersample * k_supersample : -((-v + k_supersample - 1) / k_supersample) * k_supersample;
    };
    frame f;
    f.left = down(b.all.left) - margin;
    f.top = down(b.all.top) - margin;
    f.width = (b.all.right + margin - f.left + k_supersample - 1) / k_supersample;
    f.height = (b.all.bottom + margin - f.top + k_supersample - 1) / k_supersample;
    return f;
}

// Our screen render of the export layout, painted band by band at one pixel per layout unit and
// averaged down to the frame's pixels.
bitmap our_picture(ceqn& eqn, const frame& f) {
    bitmap out(f.width, f.height);
    const int full_width = f.width * k_supersample;
    std::vector<long> sums(static_cast<std::size_t>(f.width) * 3);
    for (int band = 0; band < f.height * k_supersample; band += k_band_rows) {
        bitmap picture(full_width, k_band_rows);
        picture.fill(qv::platform::rgb_white);
        qv::platform::memory_dc dc;
        dc.select_bitmap(&picture);
        ceqn_draw painter;
        painter.eqn = &eqn;
        myrect origin;
        origin.set(-f.left, -f.top - band, -f.left + full_width, -f.top - band + k_band_rows);
        myrect clip;
        clip.set(0, 0, full_width, k_band_rows);
        painter.draw_equation_plain(&dc, origin, &clip);
        dc.select_bitmap(nullptr);
        for (int row = 0; row < k_band_rows; row += k_supersample) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int dy = 0; dy < k_supersample; ++dy)
                for (int x = 0; x < full_width; ++x) {
                    const rgb_color c = picture.pixel(x, row + dy);
                    long* s = &sums[static_cast<std::size_t>(x / k_supersample) * 3];
                    s[0] += c.red;
                    s[1] += c.green;
                    s[2] += c.blue;
                }
            const int y = (band + row) / k_supersample;
            if (y >= f.height) break;
            constexpr long n = k_supersample * k_supersample;
            for (int x = 0; x < f.width; ++x) {
                const long* s = &sums[static_cast<std::size_t>(x) * 3];
                out.set_pixel(x, y,
                              rgb_color{static_cast<std::uint8_t>((s[0] + n / 2) / n),
                                        static_cast<std::uint8_t>((s[1] + n / 2) / n),
                                        static_cast<std::uint8_t>((s[2] + n / 2) / n)});
            }
        }
    }
    return out;
}

// The boxes (absolute layout units) of what the EPS does not draw yet.
void collect_left_out(const ceqn& eqn, const ceq* node, int x, int y, std::vector<myrect>& out) {
    myrect at = node->box;
    at.offset(x + nudge_to_layout(node->nudge.x, eqn.scale), y + nudge_to_layout(node->nudge.y, eqn.scale));
    const bool stretchy_not_drawn = node->kind == ceq_kind_stretchy && k_undrawn_stretchy.count(node->subkind) != 0;
    if (stretchy_not_drawn) {
        myrect r = at;
        r.set(r.left - k_left_out_growth, r.top - k_left_out_growth, r.right + k_left_out_growth,
              r.bottom + k_left_out_growth);
        out.push_back(r);
    }
    ceq_for_each_child(node, ceq_walk::painted,
                       [&](const ceq* child) { collect_left_out(eqn, child, at.left, at.top, out); });
}

void blank(bitmap& b, const frame& f, const std::vector<myrect>& rects) {
    for (const myrect& r : rects) {
        const int x0 = std::max(0, (r.left - f.left) / k_supersample),
                  x1 = std::min(b.width(), (r.right - f.left) / k_supersample + 1);
        const int y0 = std::max(0, (r.top - f.top) / k_supersample),
                  y1 = std::min(b.height(), (r.bottom - f.top) / k_supersample + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) b.set_pixel(x, y, qv::platform::rgb_white);
    }
}

// Every block of factor x factor pixels averaged into one.
bitmap shrink(const bitmap& b, int factor) {
    bitmap out(b.width() / factor, b.height() / factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            long r = 0, g = 0, bl = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const rgb_color c = b.pixel(x * factor + dx, y * factor + dy);
                    r += c.red;
                    g += c.green;
                    bl += c.blue;
                }
            const long n = static_cast<long>(factor) * factor;
            out.set_pixel(
                x, y,
                rgb_color{static_cast<std::uint8_t>((r + n / 2) / n), static_cast<std::uint8_t>((g + n / 2) / n),
                          static_cast<std::uint8_t>((bl + n / 2) / n)});
        }
    return out;
}

struct comparison {
    int differing = 0;
    int inked_ours = 0;
    int inked_theirs = 0;
    int pixels = 0;
};

comparison compare(const bitmap& ours, const bitmap& theirs, bitmap* difference) {
    comparison c;
    c.pixels = ours.width() * ours.height();
    if (difference != nullptr) *difference = bitmap(ours.width(), ours.height());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const rgb_color a = ours.pixel(x, y), b = theirs.pixel(x, y);
            const bool differs = !close(a, b);
            c.differing += differs;
            c.inked_ours += a != qv::platform::rgb_white;
            c.inked_theirs += b != qv::platform::rgb_white;
            if (difference != nullptr)
                difference->set_pixel(
                    x, y,
                    differs ? rgb_color{255, 0, 0}
                            : (a != qv::platform::rgb_white ? rgb_color{160, 160, 160} : qv::platform::rgb_white));
        }
    return c;
}

class EpsGhostscript : public eps_test {
protected:
    void SetUp() override {
        eps_test::SetUp();
        dir_ = fs::temp_directory_path() / ("qv_eps_gs_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (const char* keep = std::getenv("QV_EPS_PICTURES")) keep_ = keep;
        qpdf_ = find_program("qpdf");
        pdftoppm_ = find_program("pdftoppm");
        pdffonts_ = find_program("pdffonts");
        check_pdf_ = !qpdf_.empty() && !pdftoppm_.empty() && !pdffonts_.empty();
        const char* ci = std::getenv("CI");
        if (!check_pdf_ && ci != nullptr && std::string(ci) == "true")
            ADD_FAILURE() << "qpdf or poppler-utils is missing (see scripts/packages.txt)";
    }
    void TearDown() override {
        fs::remove_all(dir_);
        eps_test::TearDown();
    }

    // Writes the equation of a QVF text as EPS, renders it with gs, and compares.
    void check(const std::string& gs, const std::string& name, const std::string& qvf) {
        SCOPED_TRACE(name);
        auto eqn = read_qvf(qvf);
        ASSERT_NE(eqn->root, nullptr);
        std::string eps, body;
        ASSERT_TRUE(eps_write(eqn.get(), eps, body));
        const fs::path eps_path = dir_ / (name + ".eps");
        std::ofstream(eps_path, std::ios::binary) << eps;

        // The layout the EPS was drawn from.
        eqn->scale = 3200;
        eqn->invalidate_node_forced(eqn->root);
        const frame f = frame_of(*eqn);
        const picture_bounds b = picture_bounds_of(*eqn);

        // gs draws the EPS on a page whose top-left corner is the frame's: the EPS puts a body point
        // (x, y) at (x, bottom - y) in points, which the prologue moves by (tx, ty).
        const double page_h = static_cast<double>(f.height) / k_pixels_per_point;
        const double tx = -f.left / double(k_units_per_point);
        const double ty = page_h + f.top / double(k_units_per_point) - b.all.bottom / double(k_units_per_point);
        const std::string prologue = std::to_string(tx) + " " + std::to_string(ty) + " translate";
        std::string log;
        auto theirs = ghostscript_picture(gs, prologue, eps_path.string(), f.width, f.height, k_pixels_per_point,
                                          k_supersample, log);
        ASSERT_TRUE(theirs.has_value()) << log;
        EXPECT_EQ(log.find("Error"), std::string::npos) << log;
        ASSERT_EQ(theirs->width(), f.width);
        ASSERT_EQ(theirs->height(), f.height);
        bitmap ours = our_picture(*eqn, f);

        std::vector<myrect> left_out;
        collect_left_out(*eqn, eqn->root, 0, 0, left_out);
        blank(ours, f, left_out);
        blank(*theirs, f, left_out);

        expect_alike(name, "gs", ours, *theirs);
        if (check_pdf_) check_pdf(name, eps, body, f, left_out, ours);

        // The ink gs finds lies inside the bounding box the header gives.
        const auto ink = ghostscript_ink_box(gs, eps_path.string(), log);
        ASSERT_TRUE(ink.has_value()) << log;
        const std::string bbox = line_starting(eps, "%%BoundingBox: ");
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury), 4) << bbox;
        EXPECT_LE(llx, ink->llx) << bbox;
        EXPECT_LE(lly, ink->lly) << bbox;
        EXPECT_GE(urx, ink->urx) << bbox;
        EXPECT_GE(ury, ink->ury) << bbox;
    }

    // Both pictures at 400 % and at 100 % within the tolerance.
    void expect_alike(const std::string& name, const std::string& consumer, const bitmap& ours, const bitmap& theirs) {
        for (const int factor : {1, k_pixels_per_point}) {
            const bitmap a = factor == 1 ? copy(ours) : shrink(ours, factor);
            const bitmap t = factor == 1 ? copy(theirs) : shrink(theirs, factor);
            bitmap difference;
            const comparison c = compare(a, t, &difference);
            const int percent = 400 / factor;
            if (!keep_.empty()) {
                fs::create_directories(keep_);
                const std::string p = "_" + std::to_string(percent) + ".png";
                a.write_png((fs::path(keep_) / (name + "_ours" + p)).string());
                t.write_png((fs::path(keep_) / (name + "_" + consumer + p)).string());
                difference.write_png((fs::path(keep_) / (name + "_" + consumer + "_diff" + p)).string());
            }
            EXPECT_GT(c.inked_theirs, 0) << percent << " %: " << consumer << " drew nothing";
            EXPECT_LE(c.differing * 1000, k_max_differing_permille * c.pixels)
                << consumer << " at " << percent << " %: " << c.differing << " of " << c.pixels << " pixels differ";
        }
    }

    // The PDF made from the EPS: qpdf finds its structure sound, every font is embedded, and
    // pdftoppm draws what the screen does.
    void check_pdf(const std::string& name, const std::string& eps, const std::string& body, const frame& f,
                   const std::vector<myrect>& left_out, const bitmap& ours) {
        const fs::path pdf_path = dir_ / (name + ".pdf");
        ceps2pdf pdf(eps, body);
        ASSERT_TRUE(pdf.run(pdf_path.string())) << eps2pdf_error_text(pdf.error());
        const program_result checked = run_program({qpdf_, "--check", pdf_path.string()});
        EXPECT_EQ(checked.status, 0) << checked.out;
        const program_result fonts = run_program({pdffonts_, pdf_path.string()});
        ASSERT_EQ(fonts.status, 0) << fonts.out;
        // pdffonts: a heading, a line of dashes, then one line per font whose "emb" column says yes.
        std::istringstream lines(fonts.out);
        std::string line;
        int listed = 0;
        bool listing = false;
        while (std::getline(lines, line)) {
            if (line.rfind("----", 0) == 0) {
                listing = true;
                continue;
            }
            // poppler's warnings about the ToUnicode maps libharu writes come with the list.
            if (!listing || line.empty() || line.rfind("Syntax Warning", 0) == 0) continue;
            ++listed;
            EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
        }
        EXPECT_GT(listed, 0) << fonts.out;

        // The page is the EPS's bounding box; the body's origin is where its transform puts it.
        const std::string bbox = line_starting(eps, "%%BoundingBox: ");
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury), 4);
        const std::size_t at = eps.find(" translate scale");
        ASSERT_NE(at, std::string::npos);
        const std::size_t start = eps.rfind('\r', at);
        double sx = 0, sy = 0, ox = 0, oy = 0;
        ASSERT_EQ(std::sscanf(eps.c_str() + start + 1, "%lf %lf %lf %lf", &sx, &sy, &ox, &oy), 4);
        constexpr int full = k_pixels_per_point * k_supersample;
        const int left = f.left - static_cast<int>(std::lround((llx - ox) * full));
        const int top = f.top + static_cast<int>(std::lround((ury - oy) * full));
        std::string log;
        auto theirs = pdf_picture(pdftoppm_, pdf_path.string(), left, top, f.width, f.height, k_pixels_per_point,
                                  k_supersample, log);
        ASSERT_TRUE(theirs.has_value()) << log;
        blank(*theirs, f, left_out);
        expect_alike(name, "pdf", ours, *theirs);
    }

    static bitmap copy(const bitmap& b) {
        bitmap c(b.width(), b.height());
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) c.set_pixel(x, y, b.pixel(x, y));
        return c;
    }

    fs::path dir_;
    std::string keep_;
    std::string qpdf_, pdftoppm_, pdffonts_;
    bool check_pdf_ = false;
};

fs::path examples_dir() { return fs::path(QV_TEST_DATA_DIR) / ".." / ".." / "examples"; }

TEST_F(EpsGhostscript, EveryExampleDrawsAsTheScreenDoes) {
    QV_REQUIRE_GHOSTSCRIPT(gs);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(examples_dir()))
        if (e.path().extension() == ".qvf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    for (const fs::path& p : files) check(gs, p.stem().string(), read_file(p));
}

TEST_F(EpsGhostscript, EveryStretchyCodeDrawsAsTheScreenDoes) {
    QV_REQUIRE_GHOSTSCRIPT(gs);
    check(gs, "every_stretchy_code", read_file(fs::path(QV_TEST_DATA_DIR) / "eps" / "every_stretchy_code.qvf"));
}

TEST_F(EpsGhostscript, EveryFrameStyleDrawsAsTheScreenDoes) {
    QV_REQUIRE_GHOSTSCRIPT(gs);
    check(gs, "every_frame_style", read_file(fs::path(QV_TEST_DATA_DIR) / "eps" / "every_frame_style.qvf"));
}

}  // namespace
