/*
 * Runs Ghostscript and pdftoppm as outside programs for the export tests and turns their output
 * into ink boxes or bitmaps. Every gs call goes through run_ghostscript, so each one shares the
 * same fixed options. To render, the code reserves a unique name with mkstemp and closes it at
 * once. The program writes its PNG there, or beside it for pdftoppm. The PNG is read back and the
 * files are removed. pdf_picture places the crop on a white frame and shrinks it itself, while
 * ghostscript_picture leaves the averaging to gs's DownScaleFactor.
 */
#include "export/eps/ghostscript.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "export/screen_picture.h"

namespace qv::test {

namespace fs = std::filesystem;

std::string find_ghostscript() { return find_program("gs"); }

program_result run_ghostscript(const std::string& gs, const std::vector<std::string>& args) {
    // The EPS carries the product's faces: gs is given no font folder and none of the system's fonts,
    // so that what it draws comes from the EPS alone (or its own fonts, which draw other glyphs).
    std::vector<std::string> all = {gs, "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dNOPLATFONTS"};
    // The caller's arguments follow the fixed options, so every call starts from the same quiet,
    // batch, no-pause settings.
    all.insert(all.end(), args.begin(), args.end());
    return run_program(all);
}

std::optional<ink_box> ghostscript_ink_box(const std::string& gs, const std::string& eps_path, std::string& log) {
    // The trailing "-c showpage" ends the page after the file, so the bbox device reports a box
    // even for an EPS that does not show its page itself.
    const program_result r = run_ghostscript(gs, {"-sDEVICE=bbox", eps_path, "-c", "showpage"});
    // The log is set before the status check, so a failing run can still be explained.
    log = r.out;
    if (r.status != 0) return std::nullopt;
    const std::size_t at = r.out.find("%%HiResBoundingBox:");
    if (at == std::string::npos) return std::nullopt;
    ink_box b;
    // Only the high-resolution line is parsed: the four numbers after its tag are read in the
    // order llx, lly, urx, ury, in points.
    std::istringstream numbers(r.out.substr(at + std::strlen("%%HiResBoundingBox:")));
    // If fewer than four numbers parse, there is no box rather than a partial one.
    if (!(numbers >> b.llx >> b.lly >> b.urx >> b.ury)) return std::nullopt;
    return b;
}

std::optional<qv::platform::bitmap> pdf_picture(const std::string& pdftoppm, const std::string& pdf_path, int left,
                                                int top, int width, int height, int pixels_per_point, int supersample,
                                                std::string& log) {
    // The frame is measured in samples, so a width of 100 at supersample 4 becomes 400.
    const int full_w = width * supersample, full_h = height * supersample;
    // pdftoppm crops from the page's top-left corner on; the part of the frame outside the page is white.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    // For example, left = -10 and full_w = 400 give x0 = 0 and w = 390, and the 10 columns left of
    // the page are filled in white below. With left = 5, x0 = 5 and w = 400.
    const int w = left + full_w - x0, h = top + full_h - y0;
    // When the frame lies wholly left of or above the page, pdftoppm is not run and an all-white
    // frame is returned at the requested size.
    if (w <= 0 || h <= 0) return shrink(placed_on_white(qv::platform::bitmap(), full_w, full_h), supersample);
    char png_template[] = "/tmp/qv_pdf_png_XXXXXX";
    const int fd = mkstemp(png_template);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    // With -singlefile, pdftoppm writes base + ".png", a separate file beside the reserved name.
    const std::string base = std::string(png_template) + "_page";
    const program_result r =
        run_program({pdftoppm, "-png", "-singlefile", "-r", std::to_string(72 * pixels_per_point * supersample), "-x",
                     std::to_string(x0), "-y", std::to_string(y0), "-W", std::to_string(w), "-H", std::to_string(h),
                     pdf_path, base});
    std::remove(png_template);
    log = r.out;
    if (r.status != 0) return std::nullopt;
    const auto page = read_png_picture(base + ".png");
    // The PNG is deleted whether or not it could be read.
    std::remove((base + ".png").c_str());
    if (!page) return std::nullopt;
    // The offset x0 - left puts the crop back at its place in the frame before shrink averages
    // each supersample × supersample block.
    return shrink(placed_on_white(*page, full_w, full_h, x0 - left, y0 - top), supersample);
}

std::optional<qv::platform::bitmap> ghostscript_picture(const std::string& gs, const std::string& prologue,
                                                        const std::string& eps_path, int width, int height,
                                                        int pixels_per_point, int supersample, std::string& log) {
    char png_template[] = "/tmp/qv_gs_png_XXXXXX";
    const int fd = mkstemp(png_template);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    const int dpi = 72 * pixels_per_point * supersample;
    // The media is given in points. For example, 200 pixels at 2 pixels per point is 100 points,
    // which is 800 samples at 576 dpi, and a downscale factor of 4 brings that back to 200 pixels.
    // FIXEDMEDIA keeps the EPS from resizing the page. The prologue runs before the file and
    // showpage runs after it.
    const program_result r = run_ghostscript(
        gs, {"-sDEVICE=png16m", "-r" + std::to_string(dpi), "-dDownScaleFactor=" + std::to_string(supersample),
             "-dDEVICEWIDTHPOINTS=" + std::to_string(static_cast<double>(width) / pixels_per_point),
             "-dDEVICEHEIGHTPOINTS=" + std::to_string(static_cast<double>(height) / pixels_per_point), "-dFIXEDMEDIA",
             "-sOutputFile=" + std::string(png_template), "-c", prologue, "-f", eps_path, "-c", "showpage"});
    log = r.out;
    std::optional<qv::platform::bitmap> picture;
    // The PNG is read only when gs succeeded, and the reserved file is removed either way.
    if (r.status == 0) picture = read_png_picture(png_template);
    std::remove(png_template);
    return picture;
}

}  // namespace qv::test
