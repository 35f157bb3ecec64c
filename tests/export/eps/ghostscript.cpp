#include "export/eps/ghostscript.h"

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/fonts/fonts.h"

namespace qv::test {

namespace fs = std::filesystem;

std::string find_ghostscript() { return find_program("gs"); }

program_result run_ghostscript(const std::string& gs, const std::vector<std::string>& args) {
    std::vector<std::string> all = {gs,        "-q",      "-dNOPAUSE",
                                    "-dBATCH", "-dSAFER", "-sFONTPATH=" + qv::platform::font_dir().string()};
    all.insert(all.end(), args.begin(), args.end());
    return run_program(all);
}

std::optional<ink_box> ghostscript_ink_box(const std::string& gs, const std::string& eps_path, std::string& log) {
    const program_result r = run_ghostscript(gs, {"-sDEVICE=bbox", eps_path, "-c", "showpage"});
    log = r.out;
    if (r.status != 0) return std::nullopt;
    const std::size_t at = r.out.find("%%HiResBoundingBox:");
    if (at == std::string::npos) return std::nullopt;
    ink_box b;
    std::istringstream numbers(r.out.substr(at + std::strlen("%%HiResBoundingBox:")));
    if (!(numbers >> b.llx >> b.lly >> b.urx >> b.ury)) return std::nullopt;
    return b;
}

namespace {

std::optional<qv::platform::bitmap> read_png(const std::string& path) {
    std::optional<qv::platform::bitmap> picture;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        qv::platform::bitmap bm(w, h);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, data + y * stride + 4 * x, sizeof p);
                bm.set_pixel(x, y, qv::platform::rgb_color::from_pixel(p));
            }
        picture = std::move(bm);
    }
    cairo_surface_destroy(s);
    return picture;
}

}  // namespace

std::optional<qv::platform::bitmap> pdf_picture(const std::string& pdftoppm, const std::string& pdf_path, int left,
                                                int top, int width, int height, int pixels_per_point, int supersample,
                                                std::string& log) {
    const int full_w = width * supersample, full_h = height * supersample;
    // pdftoppm crops from the page's top-left corner on; the part of the frame outside the page is white.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int w = left + full_w - x0, h = top + full_h - y0;
    qv::platform::bitmap full(full_w, full_h);
    full.fill(qv::platform::rgb_white);
    if (w > 0 && h > 0) {
        char png_template[] = "/tmp/qv_pdf_png_XXXXXX";
        const int fd = mkstemp(png_template);
        if (fd < 0) return std::nullopt;
        ::close(fd);
        const std::string base = std::string(png_template) + "_page";
        const program_result r =
            run_program({pdftoppm, "-png", "-singlefile", "-r", std::to_string(72 * pixels_per_point * supersample),
                         "-x", std::to_string(x0), "-y", std::to_string(y0), "-W", std::to_string(w), "-H",
                         std::to_string(h), pdf_path, base});
        std::remove(png_template);
        log = r.out;
        if (r.status != 0) return std::nullopt;
        const auto page = read_png(base + ".png");
        std::remove((base + ".png").c_str());
        if (!page) return std::nullopt;
        for (int y = 0; y < page->height() && y + y0 - top < full_h; ++y)
            for (int x = 0; x < page->width() && x + x0 - left < full_w; ++x)
                full.set_pixel(x + x0 - left, y + y0 - top, page->pixel(x, y));
    }
    qv::platform::bitmap out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            long sum[3] = {0, 0, 0};
            for (int dy = 0; dy < supersample; ++dy)
                for (int dx = 0; dx < supersample; ++dx) {
                    const qv::platform::rgb_color c = full.pixel(x * supersample + dx, y * supersample + dy);
                    sum[0] += c.red;
                    sum[1] += c.green;
                    sum[2] += c.blue;
                }
            const long n = static_cast<long>(supersample) * supersample;
            out.set_pixel(x, y,
                          qv::platform::rgb_color{static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                                                  static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                                                  static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
        }
    return out;
}

std::optional<qv::platform::bitmap> ghostscript_picture(const std::string& gs, const std::string& prologue,
                                                        const std::string& eps_path, int width, int height,
                                                        int pixels_per_point, int supersample, std::string& log) {
    char png_template[] = "/tmp/qv_gs_png_XXXXXX";
    const int fd = mkstemp(png_template);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    const int dpi = 72 * pixels_per_point * supersample;
    const program_result r = run_ghostscript(
        gs, {"-sDEVICE=png16m", "-r" + std::to_string(dpi), "-dDownScaleFactor=" + std::to_string(supersample),
             "-dDEVICEWIDTHPOINTS=" + std::to_string(static_cast<double>(width) / pixels_per_point),
             "-dDEVICEHEIGHTPOINTS=" + std::to_string(static_cast<double>(height) / pixels_per_point), "-dFIXEDMEDIA",
             "-sOutputFile=" + std::string(png_template), "-c", prologue, "-f", eps_path, "-c", "showpage"});
    log = r.out;
    std::optional<qv::platform::bitmap> picture;
    if (r.status == 0) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(png_template);
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            qv::platform::bitmap bm(w, h);
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t p = 0;
                    std::memcpy(&p, data + y * stride + 4 * x, sizeof p);
                    bm.set_pixel(x, y, qv::platform::rgb_color::from_pixel(p));
                }
            picture = std::move(bm);
        }
        cairo_surface_destroy(s);
    }
    std::remove(png_template);
    return picture;
}

}  // namespace qv::test
