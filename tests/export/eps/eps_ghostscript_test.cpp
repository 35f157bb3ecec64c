// Ghostscript is the consumer of the EPS, and qpdf and pdftoppm of the PDF made from it: every
// example, the table of every template, a file of every stretchy code and one of every frame style
// (every second one filled) are written as EPS and PDF, rendered by gs and by pdftoppm and compared
// with the program's own screen render of the same layout (scale 3200, one pixel per 1/32 point),
// both averaged down to 400 % and 100 %, within the render tests' tolerance (a pixel differs when a
// channel is off by more than 64; at most 2 in 1000 may differ). gs's bounding-box device finds the
// ink inside "%%HiResBoundingBox:", and that inside the whole points of "%%BoundingBox:"; qpdf checks the PDF's
// structure and pdffonts finds every font embedded.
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
#include <sstream>
#include <string>
#include <vector>

#include "../screen_picture.h"
#include "eps_test_support.h"
#include "export/body/picture_bounds.h"
#include "export/pdf/eps_to_pdf.h"
#include "ghostscript.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::test;
using qv::platform::bitmap;
using qv::platform::rgb_color;

constexpr int k_units_per_point = k_screen_units_per_point;
constexpr int k_pixels_per_point = k_screen_pixels_per_point;  // 400 %
constexpr int k_supersample = k_screen_supersample;

// Stretchy codes the EPS does not draw: the vertical arrows.
const std::vector<int> k_undrawn_stretchy = {26, 27, 28};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        const screen_frame f = screen_frame_of(*eqn);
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
        bitmap ours = screen_picture(*eqn, f);

        const std::vector<myrect> left_out = stretchy_boxes(*eqn, k_undrawn_stretchy);
        blank(ours, f, left_out);
        blank(*theirs, f, left_out);

        expect_alike(name, "gs", ours, *theirs);
        if (check_pdf_) check_pdf(name, eps, body, f, left_out, ours);

        // The ink gs finds lies inside the bounding box the header gives.
        const auto ink = ghostscript_ink_box(gs, eps_path.string(), log);
        ASSERT_TRUE(ink.has_value()) << log;
        // Both boxes enclose it: the whole-point one in integers (as readers take it), the exact one
        // inside that.
        long il = 0, ib = 0, ir = 0, it = 0;
        char after = 0;
        const std::string box = line_starting(eps, "%%BoundingBox: ");
        ASSERT_EQ(std::sscanf(box.c_str(), "%%%%BoundingBox: %ld %ld %ld %ld%c", &il, &ib, &ir, &it, &after), 4) << box;
        const std::string bbox = line_starting(eps, "%%HiResBoundingBox: ");
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury), 4)
            << bbox;
        EXPECT_LE(llx, ink->llx) << bbox;
        EXPECT_LE(lly, ink->lly) << bbox;
        EXPECT_GE(urx, ink->urx) << bbox;
        EXPECT_GE(ury, ink->ury) << bbox;
        EXPECT_TRUE(il <= llx && ib <= lly && ir >= urx && it >= ury && llx - il < 1 && lly - ib < 1 && ir - urx < 1 &&
                    it - ury < 1)
            << box << " / " << bbox;
    }

    // Both pictures at 400 % and at 100 % within the tolerance.
    void expect_alike(const std::string& name, const std::string& consumer, const bitmap& ours, const bitmap& theirs) {
        for (const int factor : {1, k_pixels_per_point}) {
            const bitmap a = factor == 1 ? placed_on_white(ours, ours.width(), ours.height()) : shrink(ours, factor);
            const bitmap t =
                factor == 1 ? placed_on_white(theirs, theirs.width(), theirs.height()) : shrink(theirs, factor);
            bitmap difference;
            const picture_comparison c = compare_pictures(a, t, &difference);
            const int percent = 400 / factor;
            if (!keep_.empty()) {
                fs::create_directories(keep_);
                const std::string p = "_" + std::to_string(percent) + ".png";
                a.write_png((fs::path(keep_) / (name + "_ours" + p)).string());
                t.write_png((fs::path(keep_) / (name + "_" + consumer + p)).string());
                difference.write_png((fs::path(keep_) / (name + "_" + consumer + "_diff" + p)).string());
            }
            EXPECT_GT(c.inked_theirs, 0) << percent << " %: " << consumer << " drew nothing";
            EXPECT_TRUE(c.within_tolerance())
                << consumer << " at " << percent << " %: " << c.differing << " of " << c.pixels << " pixels differ";
        }
    }

    // The PDF made from the EPS: qpdf finds its structure sound, every font is embedded, and
    // pdftoppm draws what the screen does.
    void check_pdf(const std::string& name, const std::string& eps, const std::string& body, const screen_frame& f,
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
        const std::string bbox = line_starting(eps, "%%HiResBoundingBox: ");
        double llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &llx, &lly, &urx, &ury), 4);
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
