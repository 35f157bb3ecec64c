/*
 * Records draw_context calls as metafile_figure entries in figures_ instead of painting pixels.
 * Each path is shifted by the window origin, optionally by half a pixel onto pixel centres, its
 * cubics flattened into points, and stored as a fill of polygons or a stroke of polylines. Most
 * shape calls go through shape(), which checks drawing() and then the brush and pen styles. Text
 * and glyph calls fetch outlines from the font service and fill them with the text colour.
 */
#include "platform/metafile/metafile_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::platform {

namespace {

// Straight pieces a cubic curve is flattened into, per pixel of its control polygon's length, and
// the bounds on their number.
constexpr double k_pieces_per_pixel = 2.0;
constexpr int k_least_pieces = 2;
constexpr int k_most_pieces = 64;

// Appends the points at t = 1/n ... 1 only, because the start point p0 is already the last point
// of the part. The piece count follows the control polygon's length: 10 pixels gives ceil(20) = 20
// pieces, 0.3 pixels gives 1, raised to 2, and 100 pixels gives 200, lowered to 64.
void flatten_cubic(std::vector<metafile_point>& out, metafile_point p0, metafile_point p1, metafile_point p2,
                   metafile_point p3) {
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int pieces =
        std::clamp(static_cast<int>(std::ceil(length * k_pieces_per_pixel)), k_least_pieces, k_most_pieces);
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces, u = 1 - t;
        // The cubic Bezier weights at t; they sum to 1.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

}  // namespace

std::vector<std::vector<metafile_point>> metafile_recorder::flatten(const draw_path& path, bool centre) const {
    // Subtracting the window origin gives device pixels; the extra 0.5 moves a one-pixel stroke
    // from x = 3 to 3.5, the centre of pixel 3.
    const double dx = -window_origin().x + (centre ? 0.5 : 0.0);
    const double dy = -window_origin().y + (centre ? 0.5 : 0.0);
    std::vector<std::vector<metafile_point>> parts;
    for (const draw_path::segment& s : path.segments()) {
        const metafile_point p{s.p[0][0] + dx, s.p[0][1] + dy};
        switch (s.kind) {
            case draw_path::step::move:
                // A move always opens a new part, even after a part left with a single point; such
                // parts are dropped at the end.
                parts.push_back({p});
                break;
            case draw_path::step::line:
                // A line with no preceding move opens a part that lacks a start point.
                if (parts.empty()) parts.emplace_back();
                parts.back().push_back(p);
                break;
            case draw_path::step::cubic: {
                // A cubic with no current point starts from its first control point.
                if (parts.empty() || parts.back().empty()) parts.push_back({p});
                const metafile_point start = parts.back().back();
                flatten_cubic(parts.back(), start, p, {s.p[1][0] + dx, s.p[1][1] + dy},
                              {s.p[2][0] + dx, s.p[2][1] + dy});
                break;
            }
            case draw_path::step::close:
                // Closing a part of one point does nothing.
                if (!parts.empty() && parts.back().size() > 1) {
                    const metafile_point first = parts.back().front();
                    parts.back().push_back(first);
                    // What is drawn after a close starts from the figure's first point.
                    parts.push_back({first});
                }
                break;
        }
    }
    // A part of fewer than two points draws nothing.
    std::erase_if(parts, [](const std::vector<metafile_point>& part) { return part.size() < 2; });
    return parts;
}

void metafile_recorder::add_fill(const draw_path& path, fill_mode mode, rgb_color color) {
    auto parts = flatten(path, false);
    // A fill needs at least three points to enclose any area.
    std::erase_if(parts, [](const std::vector<metafile_point>& part) { return part.size() < 3; });
    if (parts.empty()) return;
    figures_.push_back({metafile_figure::kind::fill, color, 0, mode, std::move(parts)});
}

void metafile_recorder::add_stroke(const draw_path& path, double width, rgb_color color, bool centre) {
    auto parts = flatten(path, centre);
    if (parts.empty()) return;
    // Strokes are recorded at least 1 pixel wide, so a pen of width 0 is recorded as 1.
    figures_.push_back(
        {metafile_figure::kind::stroke, color, std::max(1.0, width), fill_mode::winding, std::move(parts)});
}

void metafile_recorder::shape(const draw_path& path, fill_mode mode) {
    if (!drawing()) return;
    if (current_brush().style != brush_style::null) add_fill(path, mode, current_brush().color);
    if (current_pen().style != pen_style::null) add_stroke(path, current_pen().width, current_pen().color, true);
}

void metafile_recorder::line_to(pixel_point p) {
    // The current position always moves to p, even when polyline records nothing.
    const pixel_point points[2] = {position_, p};
    polyline(points);
    position_ = p;
}

void metafile_recorder::polyline(std::span<const pixel_point> points) {
    if (!drawing() || current_pen().style == pen_style::null || points.size() < 2) return;
    add_stroke(draw_path::through(points, false), current_pen().width, current_pen().color, true);
}

void metafile_recorder::rectangle(const pixel_rect& r) {
    // The fill runs along the pixel edges, from left to right and from top to bottom. The outline
    // runs through the centres of the outermost pixels: for the rectangle 0,0,10,5 it goes through
    // x 0.5 to 9.5 and y 0.5 to 4.5.
    if (r.is_empty()) return;
    draw_path fill;
    fill.move_to(r.left, r.top);
    fill.line_to(r.right, r.top);
    fill.line_to(r.right, r.bottom);
    fill.line_to(r.left, r.bottom);
    fill.close();
    if (!drawing()) return;
    if (current_brush().style != brush_style::null) add_fill(fill, fill_mode::winding, current_brush().color);
    if (current_pen().style != pen_style::null) {
        const pixel_point corners[] = {
            {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        add_stroke(draw_path::through(corners, true), current_pen().width, current_pen().color, true);
    }
}

void metafile_recorder::ellipse(const pixel_rect& r) {
    shape(draw_path::ellipse(r.left, r.top, r.right, r.bottom), fill_mode::winding);
}

void metafile_recorder::round_rect(const pixel_rect& r, int corner_w, int corner_h) {
    shape(draw_path::round_rect(r.left, r.top, r.right, r.bottom, corner_w, corner_h), fill_mode::winding);
}

void metafile_recorder::polygon(std::span<const pixel_point> points, fill_mode mode) {
    // A polygon of fewer than two points is not recorded.
    if (points.size() < 2) return;
    shape(draw_path::through(points, true), mode);
}

void metafile_recorder::fill_path(const draw_path& path, fill_mode mode) {
    if (drawing() && current_brush().style != brush_style::null) add_fill(path, mode, current_brush().color);
}

void metafile_recorder::stroke_path(const draw_path& path) {
    if (drawing() && current_pen().style != pen_style::null)
        add_stroke(path, current_pen().width, current_pen().color, true);
}

void metafile_recorder::stroke_and_fill_path(const draw_path& path, fill_mode mode) { shape(path, mode); }

void metafile_recorder::fill_path_smooth(const draw_path& path, fill_mode mode) {
    add_fill(path, mode, current_brush().color);
}

void metafile_recorder::stroke_path_smooth(const draw_path& path, double width) {
    add_stroke(path, width, current_pen().color, false);
}

void metafile_recorder::fill_rect(const pixel_rect& r, const brush& b) {
    if (!drawing() || b.style == brush_style::null || r.is_empty()) return;
    draw_path fill;
    fill.move_to(r.left, r.top);
    fill.line_to(r.right, r.top);
    fill.line_to(r.right, r.bottom);
    fill.line_to(r.left, r.bottom);
    fill.close();
    add_fill(fill, fill_mode::winding, b.color);
}

void metafile_recorder::fill_region(const region& rgn, const brush& b) {
    // Each rectangle of the region is recorded as its own fill figure.
    for (const pixel_rect& r : rgn.rects()) fill_rect(r, b);
}

void metafile_recorder::glyph(const glyph_outline& outline, const glyph_transform& t) {
    draw_path path;
    for (const glyph_outline::segment& s : outline.segments) {
        auto x = [&](int i) { return t.offset_x + t.scale_x * s.p[i][0]; };
        // Outline y counts up from the baseline while device y counts down, so it is subtracted.
        auto y = [&](int i) { return t.offset_y - t.scale_y * s.p[i][1]; };
        switch (s.kind) {
            case glyph_outline::step::move:
                path.move_to(x(0), y(0));
                break;
            case glyph_outline::step::line:
                path.line_to(x(0), y(0));
                break;
            case glyph_outline::step::cubic:
                path.cubic_to(x(0), y(0), x(1), y(1), x(2), y(2));
                break;
            case glyph_outline::step::close:
                path.close();
                break;
        }
    }
    add_fill(path, fill_mode::winding, text_color());
}

void metafile_recorder::text_out(int x, int baseline_y, std::u16string_view codes) {
    double pen_x = x;
    for (char16_t code : codes) {
        // The metrics are fetched even for a code without an outline, so the pen still advances
        // over it; a code without metrics does not advance the pen.
        const auto metrics = get_glyph_outline_metrics(code);
        if (auto outline = fonts().outline_glyph(selected_font(), code))
            glyph(*outline, glyph_transform{1, 1, pen_x, static_cast<double>(baseline_y)});
        if (metrics) pen_x += metrics->cell_inc_x;
    }
}

void metafile_recorder::draw_glyph(std::uint16_t code, const glyph_transform& t) {
    if (auto outline = fonts().outline_glyph(selected_font(), code)) glyph(*outline, t);
}

void metafile_recorder::draw_glyph_in_rect(std::uint16_t code, const pixel_rect& target) {
    if (target.is_empty()) return;
    auto outline = fonts().outline_glyph(selected_font(), code);
    if (!outline) return;
    // The box covers every point of the outline, cubic control points included, so it can be
    // larger than the ink.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const glyph_outline::segment& s : outline->segments) {
        // Move and line carry one point, cubic three, close none.
        const int points = s.kind == glyph_outline::step::cubic ? 3 : s.kind == glyph_outline::step::close ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            x0 = std::min(x0, s.p[i][0]);
            x1 = std::max(x1, s.p[i][0]);
            y0 = std::min(y0, s.p[i][1]);
            y1 = std::max(y1, s.p[i][1]);
        }
    }
    // An empty outline leaves x0 above x1, and a flat one gives zero width or height; neither can
    // be stretched to the target.
    if (x1 <= x0 || y1 <= y0) return;
    glyph_transform t;
    // Example: outline x from 1 to 9 and target width 16 give scale_x 2 and offset_x left - 2, so
    // x = 1 lands on left; offset_y maps the topmost y1 to target.top.
    t.scale_x = target.width() / (x1 - x0);
    t.scale_y = target.height() / (y1 - y0);
    t.offset_x = target.left - x0 * t.scale_x;
    t.offset_y = target.top + y1 * t.scale_y;
    glyph(*outline, t);
}

// There are no pixels to copy, so nothing is recorded.
void metafile_recorder::bit_blt(pixel_point, int, int, const memory_dc&, pixel_point, blit_op) {}

}  // namespace qv::platform
