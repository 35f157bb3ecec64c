// rsvg-convert drawing our SVG as a machine without our fonts would: the system's fontconfig set-up and a home of
// its own, so that neither the build's fonts.conf nor a user's font folder brings fonts in.
#pragma once

#include <string>
#include <vector>

#include "support/external_program.h"

namespace qv::test {

// Runs argv (argv[0] a path) with the system's fontconfig set-up and `home` (a folder of the test's, empty) as
// its home and its data, configuration and cache folders.
program_result run_with_system_fonts_only(const std::vector<std::string>& argv, const std::string& home);

// The page rsvg-convert draws on: its size in points, where the SVG's top-left corner goes on it (points right of
// and below the page's) and how many pixels make a point.
struct rsvg_page {
    double width = 0, height = 0;
    double left = 0, top = 0;
    double pixels_per_point = 1;
};

// Draws the SVG file over the page, on white, into a PNG file with the rsvg-convert at `rsvg`, run as
// run_with_system_fonts_only does.
program_result draw_svg_with_rsvg(const std::string& rsvg, const std::string& svg, const std::string& png,
                                  const rsvg_page& page, const std::string& home);

}  // namespace qv::test
