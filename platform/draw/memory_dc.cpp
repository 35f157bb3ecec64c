#include "platform/draw/memory_dc.h"

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::platform {

namespace {

// How closely flattened curves follow the true ones, in pixels.
constexpr double flatten_tolerance = 0.05;
// A covered pixel of a rasterized mask (cairo writes 0 or 255 without anti-aliasing).
constexpr std::uint8_t covered_alpha = 128;
// Coordinates are kept within this range before they reach cairo or the line stepper, so that
// outside input cannot overflow the integer arithmetic.
constexpr double coordinate_limit = 1 << 22;

double bounded(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -coordinate_limit, coordinate_limit); }
int to_pixel(double v) { return static_cast<int>(std::floor(bounded(v) + 0.5)); }

// r moved into device pixels (by minus the window origin), its edges kept within int.
pixel_rect bounded_offset(const pixel_rect& r, pixel_point origin) {
    auto edge = [](long long v) {
        return static_cast<int>(
            std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return {edge(static_cast<long long>(r.left) - origin.x), edge(static_cast<long long>(r.top) - origin.y),
            edge(static_cast<long long>(r.right) - origin.x), edge(static_cast<long long>(r.bottom) - origin.y)};
}

// The pixels one drawing call covers, within a box of the bitmap.
class coverage {
public:
    explicit coverage(const pixel_rect& box)
        : box_(box), bits_(box.is_empty() ? 0 : std::size_t(box.width()) * box.height()) {}
    const pixel_rect& box() const { return box_; }
    void set(int x, int y) {
        if (box_.contains(x, y)) bits_[index(x, y)] = 1;
    }
    bool get(int x, int y) const { return box_.contains(x, y) && bits_[index(x, y)] != 0; }
    std::uint8_t* data() { return bits_.data(); }
    const std::uint8_t* data() const { return bits_.data(); }

private:
    std::size_t index(int x, int y) const { return std::size_t(y - box_.top) * box_.width() + (x - box_.left); }
    pixel_rect box_;
    std::vector<std::uint8_t> bits_;
};

void mix(bitmap& bm, const coverage& cov, const coverage* except, rop2 mode, rgb_color color) {
    const pixel_rect& box = cov.box();
    if (box.is_empty()) return;
    bm.flush();
    const std::uint32_t pen_pixel = color.pixel();
    // The coverage's rows are read in place: most of a line's box is not covered.
    const std::size_t width = static_cast<std::size_t>(box.width());
    const std::uint8_t* covered = cov.data();
    for (int y = box.top; y < box.bottom; ++y, covered += width) {
        std::uint32_t* row = bm.row(y);
        for (std::size_t i = 0; i < width; ++i) {
            if (covered[i] == 0) continue;
            const int x = box.left + static_cast<int>(i);
            if (except && except->get(x, y)) continue;
            row[x] = (row[x] & 0xFF000000u) | mix_pixel(mode, pen_pixel, row[x]);
        }
    }
    bm.mark_dirty();
}

// A path moved into device pixels, as cairo takes it.
void add_path(cairo_t* cr, const draw_path& path, double dx, double dy) {
    for (const auto& s : path.segments()) {
        switch (s.kind) {
            case draw_path::step::move:
                cairo_move_to(cr, bounded(s.p[0][0] + dx), bounded(s.p[0][1] + dy));
                break;
            case draw_path::step::line:
                cairo_line_to(cr, bounded(s.p[0][0] + dx), bounded(s.p[0][1] + dy));
                break;
            case draw_path::step::cubic:
                cairo_curve_to(cr, bounded(s.p[0][0] + dx), bounded(s.p[0][1] + dy), bounded(s.p[1][0] + dx),
                               bounded(s.p[1][1] + dy), bounded(s.p[2][0] + dx), bounded(s.p[2][1] + dy));
                break;
            case draw_path::step::close:
                cairo_close_path(cr);
                break;
        }
    }
}

// Device box of the path's points (the curves stay within their control points), widened by `margin`.
pixel_rect path_box(const draw_path& path, double dx, double dy, double margin) {
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& s : path.segments()) {
        const int n = s.kind == draw_path::step::cubic ? 3 : s.kind == draw_path::step::close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, s.p[i][0]), x1 = std::max(x1, s.p[i][0]);
            y0 = std::min(y0, s.p[i][1]), y1 = std::max(y1, s.p[i][1]);
        }
    }
    if (x0 > x1) return {};
    return {static_cast<int>(std::floor(bounded(x0 + dx - margin))),
            static_cast<int>(std::floor(bounded(y0 + dy - margin))),
            static_cast<int>(std::ceil(bounded(x1 + dx + margin))) + 1,
            static_cast<int>(std::ceil(bounded(y1 + dy + margin))) + 1};
}

// The pixels cairo covers when it draws into `box` without anti-aliasing.
template <class Draw>
coverage rasterize(const pixel_rect& box, Draw draw) {
    coverage cov(box);
    if (box.is_empty()) return cov;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width(), box.height());
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return coverage({});
    }
    cairo_surface_set_device_offset(mask, -box.left, -box.top);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, flatten_tolerance);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    std::uint8_t* bits = cov.data();
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            bits[std::size_t(y) * box.width() + x] = data[std::size_t(y) * stride + x] >= covered_alpha;
    cairo_surface_destroy(mask);
    return cov;
}

struct polyline_pixels {
    std::vector<pixel_point> points;
    bool closed = false;
};

// A context that only flattens paths, made once per thread: making one costs more than flattening
// the short lines of editing marks.
class flattening_context {
public:
    flattening_context() : scratch_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr_(cairo_create(scratch_)) {
        cairo_set_tolerance(cr_, flatten_tolerance);
    }
    ~flattening_context() {
        cairo_destroy(cr_);
        cairo_surface_destroy(scratch_);
    }
    flattening_context(const flattening_context&) = delete;
    flattening_context& operator=(const flattening_context&) = delete;
    // The context with an empty path (a new one after an error, which a context keeps for good).
    cairo_t* get() {
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr_);
            cr_ = cairo_create(scratch_);
            cairo_set_tolerance(cr_, flatten_tolerance);
        }
        cairo_new_path(cr_);
        return cr_;
    }

private:
    cairo_surface_t* scratch_;
    cairo_t* cr_;
};

// The device pixels a path covers when it is one rectangle whose sides run along whole pixel edges
// (a rule or a bar at a whole-pixel place): filled smoothly, each of them takes the full colour and
// no other pixel changes. Nothing when the path is any other figure.
std::optional<pixel_rect> whole_pixel_rectangle(const draw_path& path, double dx, double dy) {
    const auto& segments = path.segments();
    // Four corners, the first perhaps repeated, then the close.
    std::size_t n = segments.size();
    if (n < 5 || n > 6 || segments.front().kind != draw_path::step::move ||
        segments.back().kind != draw_path::step::close)
        return std::nullopt;
    --n;
    double x[5], y[5];
    for (std::size_t i = 0; i < n; ++i) {
        const auto& s = segments[i];
        if (i > 0 && s.kind != draw_path::step::line) return std::nullopt;
        x[i] = s.p[0][0] + dx, y[i] = s.p[0][1] + dy;
        constexpr double k_exact = 1 << 22;  // whole coordinates held exactly
        if (!(std::abs(x[i]) < k_exact && std::abs(y[i]) < k_exact) || x[i] != std::floor(x[i]) ||
            y[i] != std::floor(y[i]))
            return std::nullopt;
    }
    if (n == 5 && (x[4] != x[0] || y[4] != y[0])) return std::nullopt;
    // Sides alternate between level and upright, starting either way.
    const bool level_first = y[1] == y[0];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t j = (i + 1) % 4;
        const bool level = (i % 2 == 0) == level_first;
        if (level ? y[j] != y[i] : x[j] != x[i]) return std::nullopt;
    }
    const pixel_rect box =
        pixel_rect{static_cast<int>(x[0]), static_cast<int>(y[0]), static_cast<int>(x[2]), static_cast<int>(y[2])}
            .normalized();
    return box;
}

// Mixes the one-pixel outline of `reach` (at least two pixels each way) where the picture holds it,
// inside `box`: the top and bottom rows, then the sides down the rows between. `mix` gives a pixel's
// new colour from its old one.
template <class Mix>
void mix_outline(bitmap& bm, const pixel_rect& reach, const pixel_rect& box, Mix mix) {
    for (const int y : {reach.top, reach.bottom - 1}) {
        if (y < box.top || y >= box.bottom) continue;
        std::uint32_t* row = bm.row(y);
        for (int x = box.left; x < box.right; ++x) row[x] = (row[x] & 0xFF000000u) | mix(row[x]);
    }
    const int side_top = std::max(reach.top + 1, box.top), side_bottom = std::min(reach.bottom - 1, box.bottom);
    if (side_top >= side_bottom) return;
    const std::ptrdiff_t step = bm.row_step();
    std::uint32_t* left = reach.left == box.left ? bm.row(side_top) + reach.left : nullptr;
    std::uint32_t* right = reach.right == box.right ? bm.row(side_top) + reach.right - 1 : nullptr;
    for (int y = side_top; y < side_bottom; ++y) {
        if (left) *left = (*left & 0xFF000000u) | mix(*left), left += step;
        if (right) *right = (*right & 0xFF000000u) | mix(*right), right += step;
    }
}

// An open figure of level and upright lines between whole pixels (the editing marks, the outlines
// of empty slots) flattens to its own points: nothing needs cairo. Points cairo would merge (a
// line carried on in the same direction) or drop (a line of no length) step the same pixels.
bool flatten_upright_lines(const draw_path& path, double dx, double dy, std::vector<polyline_pixels>& out) {
    const auto& segments = path.segments();
    if (segments.size() < 2 || segments.front().kind != draw_path::step::move) return false;
    constexpr double k_exact = 1 << 22;  // whole coordinates cairo holds exactly
    polyline_pixels line;
    line.points.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        if (i > 0 && s.kind != draw_path::step::line) return false;
        const double x = s.p[0][0] + dx, y = s.p[0][1] + dy;
        if (!(std::abs(x) < k_exact && std::abs(y) < k_exact) || x != std::floor(x) || y != std::floor(y)) return false;
        const pixel_point p{static_cast<int>(x), static_cast<int>(y)};
        if (i > 0 && p.x != line.points.back().x && p.y != line.points.back().y) return false;
        line.points.push_back(p);
    }
    out.push_back(std::move(line));
    return true;
}

// The path flattened into straight lines between device pixels.
std::vector<polyline_pixels> flatten(const draw_path& path, double dx, double dy) {
    std::vector<polyline_pixels> out;
    if (flatten_upright_lines(path, dx, dy, out)) return out;
    thread_local flattening_context context;
    cairo_t* cr = context.get();
    add_path(cr, path, dx, dy);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    if (flat->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t& d = flat->data[i];
            switch (d.header.type) {
                case CAIRO_PATH_MOVE_TO:
                    out.push_back(
                        {{{to_pixel(flat->data[i + 1].point.x), to_pixel(flat->data[i + 1].point.y)}}, false});
                    break;
                case CAIRO_PATH_LINE_TO:
                    if (out.empty()) out.emplace_back();
                    out.back().points.push_back(
                        {to_pixel(flat->data[i + 1].point.x), to_pixel(flat->data[i + 1].point.y)});
                    break;
                case CAIRO_PATH_CLOSE_PATH:
                    if (!out.empty()) out.back().closed = true;
                    break;
                case CAIRO_PATH_CURVE_TO:
                    break;
            }
        }
    }
    cairo_path_destroy(flat);
    cairo_new_path(cr);
    // A figure closed by cairo is followed by a move to its start that draws nothing.
    std::erase_if(out, [](const polyline_pixels& p) { return p.points.size() < 2 && !p.closed; });
    return out;
}

pixel_rect points_box(const std::vector<polyline_pixels>& lines) {
    pixel_rect box{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::min()};
    for (const auto& line : lines)
        for (const auto& p : line.points) {
            box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x + 1), box.bottom = std::max(box.bottom, p.y + 1);
        }
    return box.left > box.right ? pixel_rect{} : box;
}

// Steps a one-pixel line from `a` towards `b`, leaving out `b`; `phase` counts the pixels stepped so
// that a dotted line keeps its rhythm across its segments. Only the steps whose major coordinate falls
// in the coverage box are walked: the error term at the first of them is computed, not stepped to.
void step_line(coverage& cov, pixel_point a, pixel_point b, bool dotted, int& phase) {
    const long long adx = std::llabs(static_cast<long long>(b.x) - a.x),
                    ady = std::llabs(static_cast<long long>(b.y) - a.y);
    const bool x_major = adx >= ady;
    // Major axis (m) and minor axis (n), as seen along the line.
    const long long major = x_major ? adx : ady, minor = x_major ? ady : adx;
    const long long m0 = x_major ? a.x : a.y, n0 = x_major ? a.y : a.x;
    const int sm = (x_major ? b.x > a.x : b.y > a.y) ? 1 : -1;
    const int sn = (x_major ? b.y > a.y : b.x > a.x) ? 1 : -1;
    const long long lo = x_major ? cov.box().left : cov.box().top, hi = x_major ? cov.box().right : cov.box().bottom;
    const long long steps = major;
    const int start_phase = phase;
    phase = static_cast<int>((start_phase + steps) % (2 * dot_run));
    long long first = sm > 0 ? lo - m0 : m0 - hi + 1;
    long long last = sm > 0 ? hi - m0 : m0 - lo + 1;
    first = std::max(first, 0LL);
    last = std::min(last, steps);
    if (first >= last) return;

    const long long err0 = major / 2;
    // Minor steps taken before step i: the error term stays in [0, major).
    auto wraps = [&](long long i) { return minor == 0 ? 0 : (i * minor - err0 + major - 1) / major; };
    long long k = wraps(first);
    long long err = err0 - first * minor + k * major;
    long long m = m0 + sm * first, n = n0 + sn * k;
    for (long long i = first; i < last; ++i) {
        if (!dotted || ((start_phase + i) / dot_run) % 2 == 0) {
            if (x_major)
                cov.set(static_cast<int>(m), static_cast<int>(n));
            else
                cov.set(static_cast<int>(n), static_cast<int>(m));
        }
        m += sm;
        err -= minor;
        if (err < 0) n += sn, err += major;
    }
}

bool paints(const pen& p) { return p.style != pen_style::null; }
bool is_wide(const pen& p) { return p.width > 1; }
bool paints(const brush& b) { return b.style != brush_style::null; }

cairo_fill_rule_t fill_rule(fill_mode mode) {
    return mode == fill_mode::winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Exact ink box of an outline (y up), from its lines and the extremes of its curves.
struct ink_box {
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    void add(double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool has_ink() const { return x1 > x0 && y1 > y0; }
};

double cubic_at(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Parameters in (0, 1) where one coordinate of a cubic turns.
std::vector<double> cubic_turns(double p0, double p1, double p2, double p3) {
    const double a = p3 - 3 * p2 + 3 * p1 - p0, b = 2 * (p2 - 2 * p1 + p0), c = p1 - p0;
    std::vector<double> roots;
    constexpr double epsilon = 1e-12;
    if (std::fabs(a) < epsilon) {
        if (std::fabs(b) > epsilon) roots.push_back(-c / b);
    } else if (double disc = b * b - 4 * a * c; disc >= 0) {
        const double s = std::sqrt(disc);
        roots.push_back((-b + s) / (2 * a));
        roots.push_back((-b - s) / (2 * a));
    }
    std::erase_if(roots, [](double t) { return !(t > 0 && t < 1); });
    return roots;
}

ink_box outline_box(const glyph_outline& outline) {
    ink_box box;
    double cx = 0, cy = 0;
    for (const auto& s : outline.segments) {
        switch (s.kind) {
            case glyph_outline::step::move:
            case glyph_outline::step::line:
                cx = s.p[0][0], cy = s.p[0][1];
                box.add(cx, cy);
                break;
            case glyph_outline::step::cubic: {
                for (int axis = 0; axis < 2; ++axis) {
                    const double p0 = axis == 0 ? cx : cy;
                    for (double t : cubic_turns(p0, s.p[0][axis], s.p[1][axis], s.p[2][axis])) {
                        const double v = cubic_at(p0, s.p[0][axis], s.p[1][axis], s.p[2][axis], t);
                        if (axis == 0)
                            box.add(v, s.p[2][1]);
                        else
                            box.add(s.p[2][0], v);
                    }
                }
                cx = s.p[2][0], cy = s.p[2][1];
                box.add(cx, cy);
                break;
            }
            case glyph_outline::step::close:
                break;
        }
    }
    return box;
}

// Hands a glyph outline (pixels, y up) to cairo, every point placed by `place` (x, y) -> device (x, y).
template <class Place>
void add_glyph_path(cairo_t* cr, const glyph_outline& outline, Place place) {
    for (const auto& s : outline.segments) {
        switch (s.kind) {
            case glyph_outline::step::move: {
                const auto [x, y] = place(s.p[0][0], s.p[0][1]);
                cairo_move_to(cr, x, y);
                break;
            }
            case glyph_outline::step::line: {
                const auto [x, y] = place(s.p[0][0], s.p[0][1]);
                cairo_line_to(cr, x, y);
                break;
            }
            case glyph_outline::step::cubic: {
                const auto [x1, y1] = place(s.p[0][0], s.p[0][1]);
                const auto [x2, y2] = place(s.p[1][0], s.p[1][1]);
                const auto [x3, y3] = place(s.p[2][0], s.p[2][1]);
                cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
                break;
            }
            case glyph_outline::step::close:
                cairo_close_path(cr);
                break;
        }
    }
}

}  // namespace

// Named rather than anonymous: the cache below is declared in the header, and a member of a type with
// internal linkage in it is a warning wherever this file is compiled as part of a larger unit.
namespace glyph_cache_parts {

// One glyph rasterized at the pen position (0, 0): its mask and where the mask's top-left corner lies.
struct glyph_raster {
    cairo_surface_t* mask = nullptr;
    // The same pixels as pixman sees them: text_out composites them straight onto the picture.
    pixman_image_t* image = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    // What text_out needs of the glyph's measurement, kept with the mask so that one look-up serves
    // both: its cell increment when it could be measured, and whether it is too big to keep a mask
    // of (it is then filled from its outline every time).
    std::optional<int> advance;
    bool too_big = false;
};

struct glyph_key {
    logical_font font;
    std::uint16_t code;
    bool smooth;
    bool operator==(const glyph_key&) const = default;
};

struct glyph_key_hash {
    std::size_t operator()(const glyph_key& k) const {
        std::size_t h = std::hash<std::string>{}(k.font.face_name);
        for (int v : {k.font.height, k.font.width, k.font.weight, int(k.font.italic), int(k.font.char_set),
                      int(k.font.quality), int(k.font.pitch_and_family), int(k.code), int(k.smooth)})
            h = h * 1000003u ^ std::hash<int>{}(v);
        return h;
    }
};

// Past this many glyphs, or past max_cached_glyph_bytes of masks, the cache starts over.
constexpr std::size_t max_cached_rasters = 4096;
// Rasters are kept for glyphs up to this size; bigger ones are filled from their outlines each time.
constexpr unsigned max_cached_side = 512;

}  // namespace glyph_cache_parts
using namespace glyph_cache_parts;

struct memory_dc::glyph_cache {
    std::unordered_map<glyph_key, glyph_raster, glyph_key_hash> rasters;
    std::size_t bytes = 0;  // of all masks kept

    // The picture and the ink text_out composites the masks with, as pixman sees them: one of each,
    // made again when the picture's pixels or the text colour are not the ones they were made for
    // (making them costs about as much as compositing a glyph).
    pixman_image_t* picture = nullptr;
    const std::uint32_t* picture_pixels = nullptr;
    int picture_w = 0, picture_h = 0;
    std::ptrdiff_t picture_step = 0;
    pixman_image_t* ink = nullptr;
    rgb_color ink_color;

    ~glyph_cache() {
        clear();
        drop_images();
    }
    void drop_images() {
        if (picture) pixman_image_unref(picture);
        if (ink) pixman_image_unref(ink);
        picture = ink = nullptr;
    }
    // Both images for compositing onto `bm` in `color`; false when pixman cannot make them.
    bool images_for(bitmap& bm, rgb_color color) {
        if (picture == nullptr || picture_pixels != bm.row(0) || picture_w != bm.width() || picture_h != bm.height() ||
            picture_step != bm.row_step()) {
            if (picture) pixman_image_unref(picture);
            picture = pixman_image_create_bits(PIXMAN_x8r8g8b8, bm.width(), bm.height(), bm.row(0),
                                               static_cast<int>(bm.row_step() * sizeof(std::uint32_t)));
            picture_pixels = bm.row(0), picture_w = bm.width(), picture_h = bm.height(), picture_step = bm.row_step();
        }
        if (ink == nullptr || ink_color != color) {
            if (ink) pixman_image_unref(ink);
            // Each 8-bit channel as cairo widens it to 16 bits.
            constexpr std::uint16_t widen = 257;
            const pixman_color_t colour{static_cast<std::uint16_t>(color.red * widen),
                                        static_cast<std::uint16_t>(color.green * widen),
                                        static_cast<std::uint16_t>(color.blue * widen), 0xFFFF};
            ink = pixman_image_create_solid_fill(&colour);
            ink_color = color;
        }
        return picture != nullptr && ink != nullptr;
    }
    static void release(glyph_raster& g) {
        if (g.image) pixman_image_unref(g.image);
        if (g.mask) cairo_surface_destroy(g.mask);
        g = {};
    }
    static std::size_t bytes_of(const glyph_raster& g) {
        return g.mask ? static_cast<std::size_t>(cairo_image_surface_get_stride(g.mask)) *
                            static_cast<std::size_t>(g.height)
                      : 0;
    }
    void clear() {
        for (auto& [key, g] : rasters) release(g);
        rasters.clear();
        bytes = 0;
    }

    // The glyph's entry (valid until the next call): its mask, none for a code without an outline or
    // ink or for a glyph too big to keep, and its measurement.
    const glyph_raster& find(font_service& fonts, const logical_font& font, std::uint16_t code, bool smooth) {
        glyph_key key{font, code, smooth};
        if (auto it = rasters.find(key); it != rasters.end()) return it->second;
        const auto metrics = fonts.measure_glyph(font, code);
        const bool too_big =
            metrics && (metrics->black_box_x > max_cached_side || metrics->black_box_y > max_cached_side);
        glyph_raster g = too_big ? glyph_raster{} : rasterize_glyph(fonts, font, code, smooth);
        g.too_big = too_big;
        if (metrics) g.advance = metrics->cell_inc_x;
        const std::size_t size = bytes_of(g);
        if (rasters.size() >= max_cached_rasters || bytes + size > max_cached_glyph_bytes) clear();
        auto& stored = rasters.emplace(std::move(key), g).first->second;
        bytes += size;
        return stored;
    }

    // Cuts the mask down to the pixels its glyph covers: what text_out reports as drawn is then the
    // glyph's own ink, not its margin, and the screen painter does not take a neighbour whose box meets
    // that margin for one the glyph overlaps. False when no pixel is covered.
    static bool trim_to_ink(glyph_raster& g) {
        const unsigned char* data = cairo_image_surface_get_data(g.mask);
        const int stride = cairo_image_surface_get_stride(g.mask);
        int x0 = g.width, y0 = g.height, x1 = 0, y1 = 0;
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < g.width; ++x) {
                if (row[x] == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = y + 1;
            }
        }
        if (x1 <= x0 || y1 <= y0) return false;
        if (x0 == 0 && y0 == 0 && x1 == g.width && y1 == g.height) return true;
        cairo_surface_t* tight = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
        if (cairo_surface_status(tight) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(tight);
            return false;
        }
        cairo_surface_flush(tight);
        unsigned char* to = cairo_image_surface_get_data(tight);
        const int to_stride = cairo_image_surface_get_stride(tight);
        for (int y = y0; y < y1; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y - y0) * to_stride,
                        data + static_cast<std::ptrdiff_t>(y) * stride + x0, static_cast<std::size_t>(x1 - x0));
        cairo_surface_mark_dirty(tight);
        cairo_surface_destroy(g.mask);
        g.mask = tight;
        g.left += x0;
        g.top += y0;
        g.width = x1 - x0;
        g.height = y1 - y0;
        return true;
    }

    static glyph_raster rasterize_glyph(font_service& fonts, const logical_font& font, std::uint16_t code,
                                        bool smooth) {
        auto outline = fonts.outline_glyph(font, code);
        if (!outline) return {};
        const ink_box ink = outline_box(*outline);
        if (!(ink.x1 > ink.x0 || ink.y1 > ink.y0)) return {};
        glyph_raster g;
        // One pixel of margin for the anti-aliased edge.
        g.left = static_cast<int>(std::floor(bounded(ink.x0))) - 1;
        g.top = static_cast<int>(std::floor(bounded(-ink.y1))) - 1;
        g.width = static_cast<int>(std::ceil(bounded(ink.x1))) + 1 - g.left;
        g.height = static_cast<int>(std::ceil(bounded(-ink.y0))) + 1 - g.top;
        g.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, g.width, g.height);
        if (cairo_surface_status(g.mask) != CAIRO_STATUS_SUCCESS) {
            release(g);
            return {};
        }
        cairo_t* cr = cairo_create(g.mask);
        cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_set_tolerance(cr, flatten_tolerance);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        const double dx = -g.left, dy = -g.top;
        add_glyph_path(cr, *outline, [&](double gx, double gy) { return std::pair{gx + dx, -gy + dy}; });
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(g.mask);
        if (!trim_to_ink(g)) {
            release(g);
            return {};
        }
        g.image = pixman_image_create_bits(PIXMAN_a8, g.width, g.height,
                                           reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(g.mask)),
                                           cairo_image_surface_get_stride(g.mask));
        if (g.image == nullptr) release(g);
        return g;
    }
};

memory_dc::memory_dc() : glyphs_(std::make_unique<glyph_cache>()) {}

memory_dc::memory_dc(std::shared_ptr<font_service> fonts)
    : draw_context(std::move(fonts)), glyphs_(std::make_unique<glyph_cache>()) {}

memory_dc::~memory_dc() = default;

bitmap* memory_dc::select_bitmap(bitmap* b) {
    drawn_.clear();
    drawn_bounds_ = {};
    return std::exchange(bitmap_, b);
}

void memory_dc::take_drawn_area(dirty_area& into) {
    into.clear();
    into.swap(drawn_);
}

void memory_dc::record(const pixel_rect& device) {
    ++drawing_calls_;
    if (bitmap_ == nullptr) return;
    if (keeps_drawn_area_) drawn_.add(device.intersect(bitmap_->bounds()));
    drawn_bounds_ = drawn_bounds_.united(device.normalized());
}

void memory_dc::note_reach(const pixel_rect& device) {
    if (bitmap_ != nullptr) drawn_bounds_ = drawn_bounds_.united(device.normalized());
}

std::size_t memory_dc::cached_glyph_bytes() const { return glyphs_->bytes; }

void memory_dc::move_to(pixel_point p) {
    draw_context::move_to(p);
    dot_phase_ = 0;
}

void memory_dc::line_to(pixel_point p) {
    const pixel_point from = position_;
    position_ = p;
    draw_path path;
    path.move_to(from.x, from.y);
    path.line_to(p.x, p.y);
    draw_shape(nullptr, fill_mode::alternate, &path, false);
}

void memory_dc::polyline(std::span<const pixel_point> points) {
    if (points.size() < 2 || outline_rectangle(points)) return;
    const int phase = dot_phase_;
    dot_phase_ = 0;
    draw_path path = draw_path::through(points, false);
    draw_shape(nullptr, fill_mode::alternate, &path, false);
    dot_phase_ = phase;
}

bool memory_dc::outline_rectangle(std::span<const pixel_point> points) {
    const pen& p = current_pen();
    if (points.size() != 5 || !bitmap_ || !bitmap_->is_valid() || !paints(p) || is_wide(p) || p.style == pen_style::dot)
        return false;
    const pixel_point a = points[0], c = points[2];
    if (!(points[1] == pixel_point{c.x, a.y} && points[3] == pixel_point{a.x, c.y} && points[4] == a && c.x > a.x &&
          c.y > a.y))
        return false;
    const pixel_point o = window_origin();
    const long long left = static_cast<long long>(a.x) - o.x, top = static_cast<long long>(a.y) - o.y;
    const long long right = static_cast<long long>(c.x) - o.x, bottom = static_cast<long long>(c.y) - o.y;
    if (std::llabs(left) >= coordinate_limit || std::llabs(top) >= coordinate_limit ||
        std::llabs(right) >= coordinate_limit || std::llabs(bottom) >= coordinate_limit)
        return false;
    // The sides, one pixel wide: each line leaves out its end, which the next line begins with, so
    // together they cover every pixel of the rectangle's edge once.
    const pixel_rect reach{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right) + 1,
                           static_cast<int>(bottom) + 1};
    note_reach(reach);
    const pixel_rect box = reach.intersect(bitmap_->bounds());
    record(box);
    if (box.is_empty()) return true;
    bitmap_->flush();
    const std::uint32_t pen_pixel = p.color.pixel();
    const rop2 mode = current_rop2();
    // Most modes give one colour whatever was there (the pen's own, usually).
    const std::uint32_t plain = mix_pixel(mode, pen_pixel, 0);
    const bool is_plain = plain == mix_pixel(mode, pen_pixel, 0xFFFFFFu);
    if (is_plain)
        mix_outline(*bitmap_, reach, box, [plain](std::uint32_t) { return plain; });
    else
        mix_outline(*bitmap_, reach, box, [=](std::uint32_t pixel) { return mix_pixel(mode, pen_pixel, pixel); });
    bitmap_->mark_dirty();
    return true;
}

void memory_dc::rectangle(const pixel_rect& r) {
    const pixel_rect n = r.normalized();
    if (n.is_empty()) return;
    draw_path fill;
    fill.move_to(n.left, n.top);
    fill.line_to(n.right, n.top);
    fill.line_to(n.right, n.bottom);
    fill.line_to(n.left, n.bottom);
    fill.close();
    const pixel_point corners[] = {
        {n.left, n.top}, {n.right - 1, n.top}, {n.right - 1, n.bottom - 1}, {n.left, n.bottom - 1}};
    draw_path outline = draw_path::through(corners, true);
    const int phase = std::exchange(dot_phase_, 0);
    draw_shape(&fill, fill_mode::alternate, &outline, true);
    dot_phase_ = phase;
}

void memory_dc::ellipse(const pixel_rect& r) {
    const pixel_rect n = r.normalized();
    if (n.is_empty()) return;
    draw_path fill = draw_path::ellipse(n.left, n.top, n.right, n.bottom);
    draw_path outline = draw_path::ellipse(n.left, n.top, n.right - 1, n.bottom - 1);
    const int phase = std::exchange(dot_phase_, 0);
    draw_shape(&fill, fill_mode::alternate, &outline, true);
    dot_phase_ = phase;
}

void memory_dc::round_rect(const pixel_rect& r, int corner_w, int corner_h) {
    const pixel_rect n = r.normalized();
    if (n.is_empty()) return;
    draw_path fill = draw_path::round_rect(n.left, n.top, n.right, n.bottom, corner_w, corner_h);
    draw_path outline = draw_path::round_rect(n.left, n.top, n.right - 1, n.bottom - 1, corner_w, corner_h);
    const int phase = std::exchange(dot_phase_, 0);
    draw_shape(&fill, fill_mode::alternate, &outline, true);
    dot_phase_ = phase;
}

void memory_dc::polygon(std::span<const pixel_point> points, fill_mode mode) {
    if (points.size() < 2) return;
    draw_path path = draw_path::through(points, true);
    stroke_and_fill_path(path, mode);
}

void memory_dc::fill_path(const draw_path& path, fill_mode mode) { draw_shape(&path, mode, nullptr, true); }

void memory_dc::stroke_path(const draw_path& path) {
    const int phase = std::exchange(dot_phase_, 0);
    draw_shape(nullptr, fill_mode::alternate, &path, false);
    dot_phase_ = phase;
}

void memory_dc::stroke_and_fill_path(const draw_path& path, fill_mode mode) {
    const int phase = std::exchange(dot_phase_, 0);
    draw_shape(&path, mode, &path, true);
    dot_phase_ = phase;
}

void memory_dc::draw_shape(const draw_path* fill, fill_mode mode, const draw_path* outline, bool fill_with_brush) {
    if (!bitmap_ || !bitmap_->is_valid()) return;
    const pixel_rect clip = bitmap_->bounds();
    const double dx = -window_origin().x, dy = -window_origin().y;
    const pen& p = current_pen();

    coverage stroke({});
    if (outline && paints(p)) {
        if (is_wide(p)) {
            const double half = p.width / 2.0;
            // Stroked through the pixel centres the coordinates name.
            const pixel_rect reach = path_box(*outline, dx + 0.5, dy + 0.5, half + 1);
            note_reach(reach);
            stroke = rasterize(reach.intersect(clip), [&](cairo_t* cr) {
                add_path(cr, *outline, dx + 0.5, dy + 0.5);
                cairo_set_line_width(cr, p.width);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            });
        } else {
            auto lines = flatten(*outline, dx, dy);
            const pixel_rect reach = points_box(lines);
            note_reach(reach);
            stroke = coverage(reach.intersect(clip));
            const bool dotted = p.style == pen_style::dot;
            for (const auto& line : lines) {
                for (std::size_t i = 1; i < line.points.size(); ++i)
                    step_line(stroke, line.points[i - 1], line.points[i], dotted, dot_phase_);
                if (line.closed) step_line(stroke, line.points.back(), line.points.front(), dotted, dot_phase_);
            }
        }
    }
    if (fill && fill_with_brush && paints(current_brush())) {
        const pixel_rect reach = path_box(*fill, dx, dy, 1);
        note_reach(reach);
        coverage inside = rasterize(reach.intersect(clip), [&](cairo_t* cr) {
            add_path(cr, *fill, dx, dy);
            cairo_set_fill_rule(cr, fill_rule(mode));
            cairo_fill(cr);
        });
        record(inside.box());
        mix(*bitmap_, inside, &stroke, current_rop2(), current_brush().color);
    }
    record(stroke.box());
    mix(*bitmap_, stroke, nullptr, current_rop2(), p.color);
}

void memory_dc::fill_rect(const pixel_rect& r, const brush& b) {
    if (!bitmap_ || !bitmap_->is_valid() || !paints(b)) return;
    const pixel_rect reach = bounded_offset(r.normalized(), window_origin());
    note_reach(reach);
    const pixel_rect part = reach.intersect(bitmap_->bounds());
    if (!part.is_empty()) fill_device_rects(std::span<const pixel_rect>(&part, 1), b);
}

void memory_dc::fill_rects(std::span<const pixel_rect> rects, const brush& b) {
    if (!bitmap_ || !bitmap_->is_valid() || !paints(b)) return;
    // Past as many as a record keeps one by one, each is filled on its own, so that every part is
    // recorded as fill_rect records it.
    if (rects.size() > dirty_area::max_rects) {
        for (const pixel_rect& r : rects) fill_rect(r, b);
        return;
    }
    pixel_rect parts[dirty_area::max_rects];
    std::size_t count = 0;
    for (const pixel_rect& r : rects) {
        const pixel_rect reach = bounded_offset(r.normalized(), window_origin());
        note_reach(reach);
        if (const pixel_rect part = reach.intersect(bitmap_->bounds()); !part.is_empty()) parts[count++] = part;
    }
    if (count > 0) fill_device_rects(std::span<const pixel_rect>(parts, count), b);
}

void memory_dc::fill_region(const region& rgn, const brush& b) {
    if (!bitmap_ || !bitmap_->is_valid() || !paints(b)) return;
    const pixel_rect clip = bitmap_->bounds();
    std::vector<pixel_rect> parts;
    note_reach(bounded_offset(rgn.bounds(), window_origin()));
    for (const auto& r : rgn.rects())
        if (const pixel_rect part = bounded_offset(r, window_origin()).intersect(clip); !part.is_empty())
            parts.push_back(part);
    if (!parts.empty()) fill_device_rects(parts, b);
}

void memory_dc::fill_device_rects(std::span<const pixel_rect> parts, const brush& b) {
    const std::uint32_t color = b.color.pixel();
    const rop2 mode = current_rop2();
    if (mode == rop2::nop) return;
    if (parts.size() <= dirty_area::max_rects) {
        for (const auto& part : parts) record(part);
    } else {
        // The pieces of a region around many others: their box is near enough, and quick to note.
        pixel_rect box = parts.front();
        for (const auto& part : parts)
            box = {std::min(box.left, part.left), std::min(box.top, part.top), std::max(box.right, part.right),
                   std::max(box.bottom, part.bottom)};
        record(box);
    }
    bitmap_->flush();
    // A mode whose result does not depend on the pixels there paints one plain colour, row by row:
    // an erase around many kept nodes is many small rectangles, which a cairo path costs more to
    // set up than to fill.
    const std::uint32_t plain = mix_pixel(mode, color, 0);
    if (plain == mix_pixel(mode, color, 0xFFFFFFu)) {
        // Pixels are 32-bit words, as wchar_t is here: the C library's wide fill stores many at a time.
        static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
        const auto word = static_cast<wchar_t>(plain);
        for (const auto& part : parts)
            for (int y = part.top; y < part.bottom; ++y)
                std::wmemset(reinterpret_cast<wchar_t*>(bitmap_->row(y) + part.left), word,
                             static_cast<std::size_t>(part.width()));
        bitmap_->mark_dirty();
        return;
    }
    // The rectangles are disjoint: every pixel is mixed once.
    for (const auto& part : parts)
        for (int y = part.top; y < part.bottom; ++y) {
            std::uint32_t* row = bitmap_->row(y);
            for (int x = part.left; x < part.right; ++x)
                row[x] = (row[x] & 0xFF000000u) | mix_pixel(mode, color, row[x]);
        }
    bitmap_->mark_dirty();
}

void memory_dc::glyph_fill(const std::vector<std::pair<const glyph_outline*, glyph_transform>>& glyphs) {
    if (!bitmap_ || !bitmap_->is_valid() || glyphs.empty()) return;
    bitmap_->mark_dirty();
    cairo_t* cr = cairo_create(bitmap_->surface());
    const bool smooth = selected_font().quality != nonantialiased_quality;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, flatten_tolerance);
    const rgb_color c = text_color();
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double ox = -window_origin().x, oy = -window_origin().y;
    for (const auto& [outline, t] : glyphs)
        add_glyph_path(cr, *outline, [&](double gx, double gy) {
            return std::pair{bounded(ox + t.offset_x + t.scale_x * gx), bounded(oy + t.offset_y - t.scale_y * gy)};
        });
    // The box of the path's points holds its curves (they stay within their control points) and every
    // pixel their smoothed edges touch.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    if (x1 > x0 || y1 > y0)
        record({static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1});
    cairo_fill(cr);
    cairo_destroy(cr);
    bitmap_->flush();
}

void memory_dc::fill_path_smooth(const draw_path& path, fill_mode mode) {
    if (paints(current_brush())) smooth_shape(path, mode, 0.0, current_brush().color);
}

void memory_dc::stroke_path_smooth(const draw_path& path, double width) {
    if (paints(current_pen()) && width > 0.0) smooth_shape(path, fill_mode::winding, width, current_pen().color);
}

void memory_dc::smooth_shape(const draw_path& path, fill_mode mode, double width, rgb_color color) {
    if (!bitmap_ || !bitmap_->is_valid() || path.is_empty()) return;
    const double dx = -window_origin().x, dy = -window_origin().y;
    if (width == 0.0)
        if (const auto box = whole_pixel_rectangle(path, dx, dy)) {
            // Covered wholly or not at all: the colour itself (cairo's opaque fourth byte with it),
            // without cairo's setting up.
            note_reach(*box);
            const pixel_rect part = box->intersect(bitmap_->bounds());
            record(part);
            if (part.is_empty()) return;
            bitmap_->flush();
            static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
            const auto word = static_cast<wchar_t>(0xFF000000u | color.pixel());
            for (int y = part.top; y < part.bottom; ++y)
                std::wmemset(reinterpret_cast<wchar_t*>(bitmap_->row(y) + part.left), word,
                             static_cast<std::size_t>(part.width()));
            bitmap_->mark_dirty();
            return;
        }
    const double half = std::min(width, coordinate_limit) / 2.0;
    // Every pixel the smoothed edges touch lies within the points' box widened by the half width and
    // one pixel (curves stay within their control points).
    record(path_box(path, dx, dy, half + 1.0));
    bitmap_->mark_dirty();
    cairo_t* cr = cairo_create(bitmap_->surface());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_tolerance(cr, flatten_tolerance);
    cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
    add_path(cr, path, dx, dy);
    if (width > 0.0) {
        cairo_set_line_width(cr, 2.0 * half);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_set_fill_rule(cr, fill_rule(mode));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    bitmap_->flush();
}

void memory_dc::text_out(int x, int baseline_y, std::u16string_view codes) {
    if (!bitmap_ || !bitmap_->is_valid() || codes.empty()) return;
    const logical_font& font = selected_font();
    const bool smooth = font.quality != nonantialiased_quality;
    // The glyphs' masks go onto the picture through pixman itself, as cairo would put them (an opaque
    // colour over the picture through the mask) without cairo's setting up around each one.
    bitmap_->flush();
    bool images_made = false, images_ready = false;
    long long pen_x = static_cast<long long>(x) - window_origin().x;
    const long long pen_y = static_cast<long long>(baseline_y) - window_origin().y;
    std::vector<glyph_outline> large;  // glyphs too big to keep, filled from their outlines
    std::vector<std::pair<const glyph_outline*, glyph_transform>> large_at;
    for (char16_t code : codes) {
        const glyph_raster& g = glyphs_->find(fonts(), font, code, smooth);
        if (g.too_big) {
            if (auto outline = fonts().outline_glyph(font, code)) {
                large.push_back(std::move(*outline));
                large_at.push_back({nullptr, glyph_transform{1, 1, static_cast<double>(pen_x + window_origin().x),
                                                             static_cast<double>(baseline_y)}});
            }
        } else if (g.mask != nullptr) {
            const long long left = pen_x + g.left, top = pen_y + g.top;
            // Wholly outside the picture (and far enough to be outside cairo's range): nothing to paint.
            if (left < bitmap_->width() && top < bitmap_->height() && left + g.width > 0 && top + g.height > 0) {
                // Within the picture's reach, so the corners fit in int.
                record({static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + g.width),
                        static_cast<int>(top + g.height)});
                if (!images_made) {
                    images_ready = glyphs_->images_for(*bitmap_, text_color());
                    images_made = true;
                }
                if (images_ready)
                    pixman_image_composite32(PIXMAN_OP_OVER, glyphs_->ink, g.image, glyphs_->picture, 0, 0, 0, 0,
                                             static_cast<int>(left), static_cast<int>(top), g.width, g.height);
            } else if (std::llabs(left) < coordinate_limit && std::llabs(top) < coordinate_limit) {
                note_reach({static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + g.width),
                            static_cast<int>(top + g.height)});
            }
        }
        if (g.advance) pen_x += *g.advance;
    }
    // Written past cairo: it is told before it draws the large glyphs.
    bitmap_->mark_dirty();
    for (std::size_t i = 0; i < large.size(); ++i) large_at[i].first = &large[i];
    glyph_fill(large_at);
}

void memory_dc::draw_glyph(std::uint16_t code, const glyph_transform& t) {
    if (!bitmap_ || !bitmap_->is_valid()) return;
    auto outline = fonts().outline_glyph(selected_font(), code);
    if (outline) glyph_fill({{&*outline, t}});
}

void memory_dc::draw_glyph_in_rect(std::uint16_t code, const pixel_rect& target) {
    if (!bitmap_ || !bitmap_->is_valid() || target.is_empty()) return;
    auto outline = fonts().outline_glyph(selected_font(), code);
    if (!outline) return;
    const ink_box ink = outline_box(*outline);
    if (!ink.has_ink()) return;
    glyph_transform t;
    t.scale_x = target.width() / (ink.x1 - ink.x0);
    t.scale_y = target.height() / (ink.y1 - ink.y0);
    t.offset_x = target.left - ink.x0 * t.scale_x;
    t.offset_y = target.top + ink.y1 * t.scale_y;
    glyph_fill({{&*outline, t}});
}

void memory_dc::bit_blt(pixel_point dest, int width, int height, const memory_dc& source, pixel_point from,
                        blit_op op) {
    if (!bitmap_ || !bitmap_->is_valid() || !source.bitmap_ || !source.bitmap_->is_valid() || width <= 0 || height <= 0)
        return;
    bitmap& dst_bm = *bitmap_;
    const bitmap& src_bm = *source.bitmap_;
    // Both corners in device pixels, then the block cut to what both bitmaps hold.
    long long dx = static_cast<long long>(dest.x) - window_origin().x,
              dy = static_cast<long long>(dest.y) - window_origin().y;
    long long sx = static_cast<long long>(from.x) - source.window_origin().x;
    long long sy = static_cast<long long>(from.y) - source.window_origin().y;
    long long w = width, h = height;
    auto cut_front = [](long long& a, long long& b, long long& len) {
        const long long shift = std::max({0LL, -a, -b});
        a += shift, b += shift, len -= shift;
    };
    cut_front(dx, sx, w);
    cut_front(dy, sy, h);
    w = std::min({w, dst_bm.width() - dx, src_bm.width() - sx});
    h = std::min({h, dst_bm.height() - dy, src_bm.height() - sy});
    if (w <= 0 || h <= 0) return;

    // Cut to both bitmaps, every corner is within int.
    record({static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(dx + w), static_cast<int>(dy + h)});
    const bool same = &src_bm == &dst_bm;
    src_bm.flush();
    dst_bm.flush();
    if (op == blit_op::copy) {
        // Row by row: a painter copies many small blocks, each of which a cairo context would cost
        // more to set up than to copy. Within one bitmap a block moved down is copied from its
        // bottom row up, so that each row is read before the copy writes over it (memmove keeps a
        // row moved along itself intact).
        const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
        const bool upward = same && dy > sy;
        const long long first = upward ? h - 1 : 0;
        std::uint32_t* to = dst_bm.row(static_cast<int>(dy + first)) + dx;
        const std::uint32_t* at = src_bm.row(static_cast<int>(sy + first)) + sx;
        const std::ptrdiff_t to_step = upward ? -dst_bm.row_step() : dst_bm.row_step();
        const std::ptrdiff_t at_step = upward ? -src_bm.row_step() : src_bm.row_step();
        for (long long y = 0; y < h; ++y, to += to_step, at += at_step) {
            if (same)
                std::memmove(to, at, row_bytes);
            else
                std::memcpy(to, at, row_bytes);
        }
        dst_bm.mark_dirty();
        return;
    }
    // Within one bitmap the rows are taken before any is written, so that an overlapping block stays intact.
    std::vector<std::uint32_t> block(same ? static_cast<std::size_t>(w) * h : 0);
    if (same)
        for (long long y = 0; y < h; ++y)
            std::memcpy(&block[y * w], src_bm.row(static_cast<int>(sy + y)) + sx,
                        static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    for (long long y = 0; y < h; ++y) {
        std::uint32_t* row = dst_bm.row(static_cast<int>(dy + y)) + dx;
        const std::uint32_t* src = same ? &block[y * w] : src_bm.row(static_cast<int>(sy + y)) + sx;
        for (long long x = 0; x < w; ++x) {
            const std::uint32_t s = src[x] & 0xFFFFFFu;
            switch (op) {
                case blit_op::copy:
                    row[x] = s;
                    break;
                case blit_op::and_source:
                    row[x] = row[x] & s;
                    break;
                case blit_op::or_source:
                    row[x] = (row[x] | s) & 0xFFFFFFu;
                    break;
                case blit_op::xor_source:
                    row[x] = (row[x] ^ s) & 0xFFFFFFu;
                    break;
            }
        }
    }
    dst_bm.mark_dirty();
}

}  // namespace qv::platform
