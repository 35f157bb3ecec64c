#pragma once
// Ghostscript, the consumer of the EPS the program writes: finding it, running it on a file, its
// bounding-box device, and pictures of a page it renders. It is given neither the product's font
// folder nor the system's fonts: the EPS must carry the faces it draws with.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "support/external_program.h"

namespace qv::test {

// The gs program on PATH; empty when there is none.
std::string find_ghostscript();

// Runs gs with the arguments (after -q -dNOPAUSE -dBATCH -dSAFER -dNOPLATFONTS).
program_result run_ghostscript(const std::string& gs, const std::vector<std::string>& args);

// The %%HiResBoundingBox gs's bbox device finds for the ink of an EPS file (points).
struct ink_box {
    double llx = 0, lly = 0, urx = 0, ury = 0;
};
std::optional<ink_box> ghostscript_ink_box(const std::string& gs, const std::string& eps_path, std::string& log);

// Renders an EPS file after the PostScript `prologue` (which may move it on the page) onto a white
// page of width x height pixels at `pixels_per_point`, each pixel the average of supersample x
// supersample samples. Nothing when gs fails (log says why).
std::optional<qv::platform::bitmap> ghostscript_picture(const std::string& gs, const std::string& prologue,
                                                        const std::string& eps_path, int width, int height,
                                                        int pixels_per_point, int supersample, std::string& log);

// Renders the part of a PDF's first page whose top-left corner lies `left`, `top` pixels (at
// pixels_per_point x supersample per point) right of and below the page's, width x height pixels
// at pixels_per_point, each the average of supersample x supersample samples, with pdftoppm.
std::optional<qv::platform::bitmap> pdf_picture(const std::string& pdftoppm, const std::string& pdf_path, int left,
                                                int top, int width, int height, int pixels_per_point, int supersample,
                                                std::string& log);

}  // namespace qv::test

// gs, or a failure in CI (where scripts/setup installs it) and a skip elsewhere.
#define QV_REQUIRE_GHOSTSCRIPT(gs)                                                                   \
    const std::string gs = qv::test::find_ghostscript();                                             \
    if (gs.empty()) {                                                                                \
        const char* ci = std::getenv("CI");                                                          \
        if (ci != nullptr && std::string(ci) == "true")                                              \
            FAIL() << "gs is missing (Debian package ghostscript, see scripts/packages.txt)";        \
        GTEST_SKIP() << "gs is not installed (Debian package ghostscript): the EPS is not rendered"; \
    }
