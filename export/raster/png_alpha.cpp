#include "export/raster/png_alpha.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <vector>

#include "export/raster/dib_image.h"
#include "export/raster/png_memory.h"

namespace {

// How strongly lightness turns into transparency (200 %).
constexpr double k_alpha_gain = 200.0 / 100.0;
// A colour counts as a grey when each channel lies within 15 % of the next.
constexpr double k_grey_low = 0.85;
constexpr double k_grey_high = 1.15;
// Greys up to this value stay opaque; near-greys become partly transparent only below this alpha.
constexpr int k_opaque_grey = 128;
constexpr double k_near_grey_alpha_limit = 127;
constexpr double k_metres_per_inch = 0.0254;
// The zoom at which a pixel is a point.
constexpr double k_full_zoom = 100.0;
constexpr int k_white = 255;
// How far (in channel steps) a pixel may lie from an ink laid over white at some coverage and still
// be taken for it: the drawing rounds each channel.
constexpr double k_ink_tolerance = 2.0;
// Fits closer than this are alike.
constexpr double k_same_fit = 0.5;

bool within(double value, double of) { return value >= k_grey_low * of && value <= k_grey_high * of; }

// The decoded picture between reading and writing: its header, rows and palette.
struct png_picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha;
    bool has_trns = false;
    png_color_16 trns_colour{};
};

// Reads a PNG, with an alpha channel added to RGB when `add_alpha`.
bool read_picture(std::string_view bytes, bool add_alpha, png_picture& p) {
    png_reader r(bytes);
    if (!r.ok()) return false;
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_user_limits(r.png, static_cast<png_uint_32>(k_dib_max_side), static_cast<png_uint_32>(k_dib_max_side));
    png_read_info(r.png, r.info);
    if (add_alpha && png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_RGB) {
        png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    p.width = png_get_image_width(r.png, r.info);
    p.height = png_get_image_height(r.png, r.info);
    p.depth = png_get_bit_depth(r.png, r.info);
    p.colour = png_get_color_type(r.png, r.info);
    if (add_alpha && p.colour == PNG_COLOR_TYPE_RGB) p.colour = PNG_COLOR_TYPE_RGB_ALPHA;
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    if (std::uint64_t{row_bytes} * p.height > k_dib_max_block_bytes) return false;
    p.pixels.resize(row_bytes * p.height);
    p.rows.resize(p.height);
    for (png_uint_32 y = 0; y < p.height; ++y) p.rows[y] = p.pixels.data() + y * row_bytes;
    png_read_image(r.png, p.rows.data());
    png_read_end(r.png, nullptr);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(r.png, r.info, &entries, &count) != 0) p.palette.assign(entries, entries + count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    png_color_16p colour = nullptr;
    if (png_get_tRNS(r.png, r.info, &alpha, &alpha_count, &colour) != 0) {
        p.has_trns = true;
        if (p.colour == PNG_COLOR_TYPE_PALETTE && alpha != nullptr) p.palette_alpha.assign(alpha, alpha + alpha_count);
        if (colour != nullptr) p.trns_colour = *colour;
    }
    return true;
}

// Writes the picture with its palette and transparency, and a pHYs chunk when ppm is not 0.
bool write_picture(png_picture& p, int ppm, std::string& out) {
    png_writer w;
    if (!w.ok()) return false;
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_IHDR(w.png, w.info, p.width, p.height, p.depth, p.colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p.colour == PNG_COLOR_TYPE_PALETTE) {
        if (p.palette.empty()) png_error(w.png, "palette image without a palette");
        png_set_PLTE(w.png, w.info, p.palette.data(), static_cast<int>(p.palette.size()));
    }
    if (p.has_trns) {
        if (p.colour == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(w.png, w.info, p.palette_alpha.data(), static_cast<int>(p.palette_alpha.size()), nullptr);
        } else if ((p.colour & PNG_COLOR_MASK_ALPHA) == 0) {
            png_set_tRNS(w.png, w.info, nullptr, 0, &p.trns_colour);
        }
    }
    if (ppm > 0) {
        png_set_pHYs(w.png, w.info, static_cast<png_uint_32>(ppm), static_cast<png_uint_32>(ppm), PNG_RESOLUTION_METER);
    }
    png_write_info(w.png, w.info);
    png_write_image(w.png, p.rows.data());
    png_write_end(w.png, w.info);
    if (w.bytes.empty()) return false;
    out = std::move(w.bytes);
    return true;
}

}  // namespace

int png_alpha_from_luminance(int red, int green, int blue) {
    const double lum = 0.30 * red + 0.59 * green + 0.11 * blue;
    const double t = std::min(255.0, k_alpha_gain * (255.0 - lum));
    // Which pixels are the ink's anti-aliased edge goes by t; their alpha is their coverage.
    const int coverage = std::clamp(static_cast<int>(255.0 - lum), 0, 255);
    if (red == green && green == blue) return red <= k_opaque_grey ? 255 : coverage;
    if (within(red, green) && within(green, blue) && within(blue, red) && t < k_near_grey_alpha_limit) return coverage;
    return 255;
}

int png_pixels_per_metre(int dpi, int zoom) {
    if (dpi < k_png_min_resolution || dpi > k_png_max_resolution || zoom <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<float>(dpi * (zoom / k_full_zoom) / k_metres_per_inch)));
}

bool make_png_alpha_from_luminance(std::string& png, int dpi, int zoom) {
    png_picture p;
    if (!read_picture(png, true, p)) return false;
    if (p.colour == PNG_COLOR_TYPE_RGB_ALPHA && p.depth == 8) {
        for (png_uint_32 y = 0; y < p.height; ++y) {
            unsigned char* px = p.rows[y];
            for (png_uint_32 x = 0; x < p.width; ++x, px += 4) {
                px[3] = static_cast<unsigned char>(png_alpha_from_luminance(px[0], px[1], px[2]));
                // A partly covered pixel is black ink, not a lighter grey: over a dark background
                // its grey would show as a light fringe.
                if (px[3] != 255) px[0] = px[1] = px[2] = 0;
            }
        }
    }
    std::string out;
    if (!write_picture(p, png_pixels_per_metre(dpi, zoom), out)) return false;
    png = std::move(out);
    return true;
}

std::array<unsigned char, 4> png_ink_pixel(qv::platform::rgb_color pixel,
                                           std::span<const qv::platform::rgb_color> inks) {
    const int p[3] = {pixel.red, pixel.green, pixel.blue};
    if (p[0] == k_white && p[1] == k_white && p[2] == k_white) return {0, 0, 0, 0};
    double best_coverage = -1, best_error = 0;
    qv::platform::rgb_color best{};
    auto try_ink = [&](qv::platform::rgb_color ink) {
        const int c[3] = {ink.red, ink.green, ink.blue};
        // The channel farthest from white measures the coverage most finely.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (c[i] < c[k]) k = i;
        const int depth = k_white - c[k];
        if (depth == 0) return;
        double coverage = static_cast<double>(k_white - p[k]) / depth;
        if (coverage * depth > depth + k_ink_tolerance) return;
        coverage = std::min(coverage, 1.0);
        double error = 0;
        for (int i = 0; i < 3; ++i) error = std::max(error, std::abs(k_white - coverage * (k_white - c[i]) - p[i]));
        // Any grey is black and every lighter grey ink laid over white: of inks that fit alike the
        // one covering most is taken, so that a grey ink keeps its colour where it covers wholly.
        const bool better = best_coverage < 0 || error < best_error - k_same_fit ||
                            (error <= best_error + k_same_fit && coverage > best_coverage);
        if (error <= k_ink_tolerance && better) {
            best_error = error;
            best_coverage = coverage;
            best = ink;
        }
    };
    try_ink(qv::platform::rgb_black);
    for (const qv::platform::rgb_color ink : inks) try_ink(ink);
    if (best_coverage < 0)
        return {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]), static_cast<unsigned char>(p[2]),
                static_cast<unsigned char>(k_white)};
    const auto alpha = static_cast<unsigned char>(std::lround(best_coverage * k_white));
    if (alpha == 0) return {0, 0, 0, 0};
    return {best.red, best.green, best.blue, alpha};
}

bool png_with_ink_alpha(const qv::platform::bitmap& picture, std::span<const qv::platform::rgb_color> inks, int dpi,
                        int zoom, std::string& out) {
    if (!picture.is_valid()) return false;
    constexpr std::size_t k_channels = 4;
    const auto width = static_cast<png_uint_32>(picture.width());
    const auto height = static_cast<png_uint_32>(picture.height());
    // One row at a time: the picture is not held a second time (hundreds of megabytes at 3200 %).
    std::vector<unsigned char> row_bytes(k_channels * width);
    png_writer w;
    if (!w.ok()) return false;
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (const int ppm = png_pixels_per_metre(dpi, zoom); ppm > 0)
        png_set_pHYs(w.png, w.info, static_cast<png_uint_32>(ppm), static_cast<png_uint_32>(ppm), PNG_RESOLUTION_METER);
    png_write_info(w.png, w.info);
    picture.flush();
    // Pictures are mostly runs of one colour (the ground, the inside of glyphs): the last pixel's
    // answer is kept.
    std::uint32_t last_pixel = 0;
    std::array<unsigned char, 4> last = png_ink_pixel(qv::platform::rgb_color::from_pixel(last_pixel), inks);
    for (png_uint_32 y = 0; y < height; ++y) {
        unsigned char* px = row_bytes.data();
        const std::uint32_t* row = picture.row(static_cast<int>(y));
        for (png_uint_32 x = 0; x < width; ++x, px += k_channels) {
            if (row[x] != last_pixel) {
                last_pixel = row[x];
                last = png_ink_pixel(qv::platform::rgb_color::from_pixel(last_pixel), inks);
            }
            std::copy(last.begin(), last.end(), px);
        }
        png_write_row(w.png, row_bytes.data());
    }
    png_write_end(w.png, w.info);
    if (w.bytes.empty()) return false;
    out = std::move(w.bytes);
    return true;
}

bool make_png_white_transparent(std::string& png) {
    png_picture p;
    if (!read_picture(png, false, p) || (p.colour & PNG_COLOR_MASK_ALPHA) != 0) return false;
    const int white = (1 << p.depth) - 1;
    if (p.colour == PNG_COLOR_TYPE_PALETTE) {
        // Entries up to the last white one get an alpha: 0 for white, what they had otherwise.
        std::size_t last = 0;
        bool any = false;
        for (std::size_t i = 0; i < p.palette.size(); ++i) {
            if (p.palette[i].red == 255 && p.palette[i].green == 255 && p.palette[i].blue == 255) {
                last = i;
                any = true;
            }
        }
        if (!any) return false;
        p.palette_alpha.resize(std::max(p.palette_alpha.size(), last + 1), 255);
        for (std::size_t i = 0; i <= last; ++i) {
            const png_color& c = p.palette[i];
            if (c.red == 255 && c.green == 255 && c.blue == 255) p.palette_alpha[i] = 0;
        }
    } else {
        p.trns_colour = png_color_16{0, static_cast<png_uint_16>(white), static_cast<png_uint_16>(white),
                                     static_cast<png_uint_16>(white), static_cast<png_uint_16>(white)};
    }
    p.has_trns = true;
    std::string out;
    if (!write_picture(p, 0, out)) return false;
    png = std::move(out);
    return true;
}
