/*
 * Runs rsvg-convert through /usr/bin/env so the child sees only the system's fontconfig set-up and
 * a home chosen by the test. draw_svg_with_rsvg turns the page into options and hands them to
 * run_with_system_fonts_only.
 */
#include "support/rsvg_drawing.h"

namespace qv::test {

namespace {

constexpr double k_points_per_inch = 72.0;

std::string points(double v) { return std::to_string(v) + "pt"; }

}  // namespace

program_result run_with_system_fonts_only(const std::vector<std::string>& argv, const std::string& home) {
    // env -u removes FONTCONFIG_PATH, and each NAME=value argument sets a variable before argv
    // runs; the data, config and cache folders under home are not created here.
    std::vector<std::string> command = {"/usr/bin/env",
                                        "-u",
                                        "FONTCONFIG_PATH",
                                        "FONTCONFIG_FILE=/etc/fonts/fonts.conf",
                                        "HOME=" + home,
                                        "XDG_DATA_HOME=" + home + "/data",
                                        "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_CACHE_HOME=" + home + "/cache"};
    command.insert(command.end(), argv.begin(), argv.end());
    return run_program(std::move(command));
}

program_result draw_svg_with_rsvg(const std::string& rsvg, const std::string& svg, const std::string& png,
                                  const rsvg_page& page, const std::string& home) {
    // Pixels per point become dots per inch, the same for x and y: 2 pixels per point give 144.
    const std::string dpi = std::to_string(k_points_per_inch * page.pixels_per_point);
    return run_with_system_fonts_only(
        {rsvg, "-d", dpi, "-p", dpi, "--left=" + points(page.left), "--top=" + points(page.top), "--page-width",
         points(page.width), "--page-height", points(page.height), "-b", "white", "-f", "png", "-o", png, svg},
        home);
}

}  // namespace qv::test
