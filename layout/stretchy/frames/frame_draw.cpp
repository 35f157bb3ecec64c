/*
 * Draws frame figures around boxes and fills their backgrounds. Each frame's code is its stroke
 * width, and its type picks a frame_kind whose figure is one of these: side bands, an ellipse or
 * rounded rectangle, a concave outline, a polygon read from the outline tables, a pentagon, a
 * hexagon, an octagon or a star. frame_frame_of turns a box, a stroke width and the lengths from
 * frame_lengths_of into the inset rectangle, capped corner lengths and slants that the table
 * outlines and most figures are measured from. On screen frame_draw strokes the smooth path that
 * frame_outline_figure builds through pixel centres; for vector output it uses the device's own
 * shape calls with a pen of the frame's width. frame_fill_figure and frame_fill_background build
 * the same figures for filling, limited by the enclosing template's box, which
 * frame_fill_background expects already made absolute.
 */
#include "layout/stretchy/frames/frame_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "core/model/ceqn.h"
#include "layout/glyphs/glyph_painter.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "platform/draw/draw_context.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

using qv::platform::draw_path;
using qv::platform::pixel_point;
using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

// ---------------------------------------------------------------------------------------------
// Outlines as data: each point is an edge of the inner rectangle moved inward by a corner length
// (from the left or top edge it adds, from the right or bottom edge it subtracts), or a midpoint.

namespace figures {

// Where a coordinate starts: a side of the inner rectangle, or the box's midpoint across (mx) or
// down (my); the midpoints ignore any inward length.
enum class at : std::uint8_t { l, r, t, b, mx, my };
// Which length moves a coordinate inward, as length() computes it: cw and ch are the corner
// lengths, a and c their rounded halves, a2 and c2 twice those halves, k the slant and k1 the
// limited slant.
enum class by : std::uint8_t { none, cw, ch, a, a2, c, c2, k, k1 };
struct coord {
    at edge;
    by inward = by::none;
};
struct point {
    coord x, y;
};

using enum at;
using enum by;

// Eight points clockwise from the top edge, each corner cut by a straight bevel cw across and ch
// down.
constexpr point bevelled[] = {{{l, cw}, {t}}, {{r, cw}, {t}}, {{r}, {t, ch}}, {{r}, {b, ch}},
                              {{r, cw}, {b}}, {{l, cw}, {b}}, {{l}, {b, ch}}, {{l}, {t, ch}}};
// Twelve points: each corner is notched by a square cw wide and ch tall, the outline stepping in
// and back out.
constexpr point notched[] = {{{l, cw}, {t}},     {{r, cw}, {t}},     {{r, cw}, {t, ch}}, {{r}, {t, ch}},
                             {{r}, {b, ch}},     {{r, cw}, {b, ch}}, {{r, cw}, {b}},     {{l, cw}, {b}},
                             {{l, cw}, {b, ch}}, {{l}, {b, ch}},     {{l}, {t, ch}},     {{l, cw}, {t, ch}}};
// Twenty points: each corner steps in twice, first by a2 across and c down, then by a across and
// c2 down; with corner_w 6 and corner_h 6 the steps fall 3 and 6 units in from the sides.
constexpr point stepped[] = {{{l, a2}, {t}}, {{r, a2}, {t}}, {{r, a2}, {t, c}}, {{r, a}, {t, c}}, {{r, a}, {t, c2}},
                             {{r}, {t, c2}}, {{r}, {b, c2}}, {{r, a}, {b, c2}}, {{r, a}, {b, c}}, {{r, a2}, {b, c}},
                             {{r, a2}, {b}}, {{l, a2}, {b}}, {{l, a2}, {b, c}}, {{l, a}, {b, c}}, {{l, a}, {b, c2}},
                             {{l}, {b, c2}}, {{l}, {t, c2}}, {{l, a}, {t, c2}}, {{l, a}, {t, c}}, {{l, a2}, {t, c}}};
// Twenty-nine points whose corners double back on themselves: at the top right the line runs out
// to the right edge at t + c, up to the top, back to r - a and down past its own path to t + c2,
// so each corner forms a small crossed loop.
constexpr point interlaced[] = {
    {{l, a2}, {t}},    {{r, a2}, {t}},    {{r, a2}, {t, c}}, {{r}, {t, c}},     {{r}, {t}},        {{r, a}, {t}},
    {{r, a}, {t, c2}}, {{r}, {t, c2}},    {{r}, {b, c2}},    {{r, a}, {b, c2}}, {{r, a}, {b}},     {{r}, {b}},
    {{r}, {b, c}},     {{r, a2}, {b, c}}, {{r, a2}, {b}},    {{l, a2}, {b}},    {{l, a2}, {b, c}}, {{l, a}, {b, c}},
    {{l}, {b, c}},     {{l}, {b}},        {{l, a}, {b}},     {{l, a}, {b, c2}}, {{l}, {b, c2}},    {{l}, {t, c2}},
    {{l, a}, {t, c2}}, {{l, a}, {t}},     {{l}, {t}},        {{l}, {t, c}},     {{l, a2}, {t, c}}};
// Triangles of three points; in by_type, types 16 and 18 share apex_up, and types 20 and 22 share
// apex_down.
constexpr point apex_up[] = {{{mx}, {t}}, {{r}, {b}}, {{l}, {b}}};
constexpr point pointing_right[] = {{{l}, {t}}, {{r}, {my}}, {{l}, {b}}};
constexpr point right_angle_left[] = {{{l}, {t}}, {{r}, {b}}, {{l}, {b}}};
constexpr point apex_down[] = {{{l}, {t}}, {{mx}, {b}}, {{r}, {t}}};
constexpr point pointing_left[] = {{{l}, {my}}, {{r}, {b}}, {{r}, {t}}};
constexpr point right_angle_right[] = {{{r}, {t}}, {{r}, {b}}, {{l}, {b}}};
constexpr point diamond[] = {{{mx}, {t}}, {{l}, {my}}, {{mx}, {b}}, {{r}, {my}}};
// Slanted figures: k shifts a corner by the full slant, and k1 by the slant capped at half the
// width less the stroke, so a trapezoid's short edge stays within the box.
constexpr point leaning_right[] = {{{l, k}, {t}}, {{r}, {t}}, {{r, k}, {b}}, {{l}, {b}}};
constexpr point trapezoid[] = {{{l, k1}, {t}}, {{r, k1}, {t}}, {{r}, {b}}, {{l}, {b}}};
constexpr point leaning_left[] = {{{l}, {t}}, {{r, k}, {t}}, {{r}, {b}}, {{l, k}, {b}}};
constexpr point inverted_trapezoid[] = {{{l}, {t}}, {{r}, {t}}, {{r, k1}, {b}}, {{l, k1}, {b}}};
// Six points with pointed ends at mid height, each point set back from its corners by the limited
// slant.
constexpr point long_hexagon[] = {{{l, k1}, {t}}, {{r, k1}, {t}}, {{r}, {my}},
                                  {{r, k1}, {b}}, {{l, k1}, {b}}, {{l}, {my}}};
// The chevrons use the full slant k, and the double notch the limited slant k1; each of them meets
// a side at mid height.
constexpr point chevron_right[] = {{{l}, {t}}, {{r, k}, {t}}, {{r}, {my}}, {{r, k}, {b}}, {{l}, {b}}, {{l, k}, {my}}};
constexpr point double_notch[] = {{{l}, {t}}, {{r}, {t}}, {{r, k1}, {my}}, {{r}, {b}}, {{l}, {b}}, {{l, k1}, {my}}};
constexpr point chevron_left[] = {{{l, k}, {t}}, {{r}, {t}}, {{r, k}, {my}}, {{r}, {b}}, {{l, k}, {b}}, {{l}, {my}}};

// Indexed by frame type; empty for the types not drawn as one outline.
// clang-format off
constexpr std::span<const point> by_type[frame_type_count] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},                       // 0-11
    bevelled, notched, stepped, interlaced,                               // 12-15
    apex_up, pointing_right, apex_up, right_angle_left,                   // 16-19
    apex_down, pointing_left, apex_down, right_angle_right,               // 20-23
    diamond, leaning_right, trapezoid, leaning_left, inverted_trapezoid,  // 24-28
    {}, {},                                                               // 29, 30
    long_hexagon, chevron_right, double_notch, chevron_left,              // 31-34
    {}, {},                                                               // 35, 36
};
// clang-format on

double length(by what, const frame_frame& f) {
    // Halves are rounded to whole units before doubling, so a2 and c2 are always even: corner_w
    // 6.6 gives a = 3 and a2 = 6, not 6.6.
    switch (what) {
        case none:
            return 0;
        case cw:
            return f.corner_w;
        case ch:
            return f.corner_h;
        case a:
            return round_to_int(static_cast<float>(f.corner_w / 2));
        case a2:
            return 2 * round_to_int(static_cast<float>(f.corner_w / 2));
        case c:
            return round_to_int(static_cast<float>(f.corner_h / 2));
        case c2:
            return 2 * round_to_int(static_cast<float>(f.corner_h / 2));
        case k:
            return f.slant;
        case k1:
            return f.slant_limited;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// Left and top add the length, right and bottom subtract it, and the result is truncated; with
// f.left 10 and corner_w 6.6, {l, cw} gives trunc(16.6) = 16.
int value(const coord& p, const frame_frame& f) {
    const double d = length(p.inward, f);
    switch (p.edge) {
        case l:
            return trunc_to_int(f.left + d);
        case t:
            return trunc_to_int(f.top + d);
        case r:
            return trunc_to_int(f.right - d);
        case b:
            return trunc_to_int(f.bottom - d);
        // The midpoints are returned as stored, with no inward length applied.
        case mx:
            return f.mid_x;
        case my:
            return f.mid_y;
    }
    return 0;
}

}  // namespace figures

// ---------------------------------------------------------------------------------------------
// The regular figures

constexpr double k_pi = std::numbers::pi;

// Used with π/10 (≈ 0.0955) to lower the pentagon's and star's centre, and with π/16 (≈ 0.038) to
// widen the octagon's radius.
double sin_squared(double angle) { return std::sin(angle) * std::sin(angle); }

// The pentagon and hexagon: vertices rounded to whole units, closed.
std::vector<pixel_point> regular_polygon(int cx, int cy, double radius, double angle, int n) {
    std::vector<pixel_point> out;
    // Each vertex from polygon_points is rounded to the nearest whole unit on its own.
    for (const frame_point& p : polygon_points(cx, cy, radius, angle, n))
        out.push_back({round_to_int(static_cast<float>(p.x)), round_to_int(static_cast<float>(p.y))});
    return out;
}

// The octagon about (cx, cy), its right half moved out to `right` and its left half to `left`.
draw_path octagon(double cx, double cy, double radius, int left, int right) {
    std::vector<frame_point> p = polygon_points(cx, cy, radius, k_pi / 8, 8);
    // How far the right half moves to reach `right`, measured from p[6]; zero when that point
    // already reaches it, and truncated, so right 100 and p[6].x 80.7 give 19.
    const int e1 = trunc_to_int(std::max(right - p[6].x, 0.0));
    const int e2 = trunc_to_int(std::max(p[2].x - left, 0.0));
    // Points 0, 5, 6 and 7 move right and 1 to 4 move left, so the figure widens to the given
    // edges without changing its height.
    for (int i : {0, 5, 6, 7}) p[i].x += e1;
    for (int i : {1, 2, 3, 4}) p[i].x -= e2;
    draw_path path;
    for (const frame_point& q : p) path.line_to(q.x, q.y);
    path.close();
    return path;
}

// The five-pointed star about (cx, cy) with its outer points at `radius`; its two upper inner points
// level with the outer points beside them.
draw_path star(double cx, double cy, double radius) {
    const std::vector<frame_point> o = polygon_points(cx, cy, radius, -k_pi / 2, 5);
    // dy, the vertical distance from the first outer point to the second, sets the inner radius:
    // dy 40 gives 40 / 4 + 40 × 0.0955 / 2 ≈ 11.9.
    const double dy = o[1].y - o[0].y;
    const std::vector<frame_point> s =
        polygon_points(cx, cy, dy / 4 + dy * sin_squared(k_pi / 10) / 2, 5 * k_pi / 2, 5);
    // The outline alternates outer and inner points; s[1] and s[2] keep their x but take the first
    // outer point's y.
    const frame_point outline[] = {o[0], s[3], o[1], s[4], o[2], s[0], o[3], {s[1].x, o[0].y}, o[4], {s[2].x, o[0].y}};
    draw_path path;
    for (const frame_point& q : outline) path.line_to(q.x, q.y);
    path.close();
    return path;
}

// Sides joined by quarter arcs that curve into the frame about each corner.
draw_path concave(const frame_frame& f, int h) {
    // The corner lengths, rounded to whole units, become the arc radii.
    const int rw = round_to_int(static_cast<float>(f.corner_w)), rh = round_to_int(static_cast<float>(f.corner_h));
    // Right and bottom are pushed out by h because frame_frame_of insets them by the whole stroke
    // but left and top only by half; with a stroke of 4, h is 2 and all four sides end up 2 units
    // inside the box.
    const double l = f.left, t = f.top, r = f.right + h, b = f.bottom + h;
    constexpr double quarter = k_pi / 2;
    draw_path p;
    // The path starts on the left side, rh above the bottom, so the first arc's leading line runs
    // up that side.
    p.move_to(l, b - rh);
    p.arc(l, t, rw, rh, quarter, -quarter);  // line up the left side, then round to the top
    p.arc(r, t, rw, rh, 2 * quarter, -quarter);
    p.arc(r, b, rw, rh, 3 * quarter, -quarter);
    p.arc(l, b, rw, rh, 0, -quarter);
    p.close();
    return p;
}

// Starts from black and passes that colour to ceqn_paint_color to be filled in; the call's result
// is not checked here.
qv::platform::rgb_color line_color(glyph_painter* painter, const ceq* frame) {
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(painter->equation(), frame->color, color);
    return color;
}

// Corner and slant lengths are measured from the frame's parent when it has one, otherwise from
// the frame itself.
const ceq* sized_by(const ceq* frame) { return frame->parent != nullptr ? frame->parent : frame; }

// The path moved by half a pixel: from pixel names to the centres of those pixels, where a pen
// strokes.
draw_path through_centres(const draw_path& path) {
    // Every point of every segment, control points included, moves by +0.5 in x and y; close steps
    // carry no point and are copied as they are.
    draw_path out;
    for (const draw_path::segment& s : path.segments()) {
        switch (s.kind) {
            case draw_path::step::move:
                out.move_to(s.p[0][0] + 0.5, s.p[0][1] + 0.5);
                break;
            case draw_path::step::line:
                out.line_to(s.p[0][0] + 0.5, s.p[0][1] + 0.5);
                break;
            case draw_path::step::cubic:
                out.cubic_to(s.p[0][0] + 0.5, s.p[0][1] + 0.5, s.p[1][0] + 0.5, s.p[1][1] + 0.5, s.p[2][0] + 0.5,
                             s.p[2][1] + 0.5);
                break;
            case draw_path::step::close:
                out.close();
                break;
        }
    }
    return out;
}

// A side drawn on the screen: a band of the exact thickness `e` along the box's edge, smooth.
void fill_band(qv::platform::draw_context& dc, double x0, double y0, double x1, double y1) {
    draw_path band;
    band.move_to(x0, y0);
    band.line_to(x1, y0);
    band.line_to(x1, y1);
    band.line_to(x0, y1);
    band.close();
    dc.fill_path_smooth(band, qv::platform::fill_mode::winding);
}

void draw_sides(qv::platform::draw_context& dc, const myrect& box, int w, double e, std::uint8_t sides) {
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    struct side {
        std::uint8_t bit;
        pixel_point line[2];
        pixel_point fill[4];
    };
    // Each side's line runs one unit inside the box's edge and is used only for vector output.
    const side all[] = {
        {frame_side_left, {{L + 1, T + 1}, {L + 1, B - 1}}, {{L, T}, {L, B}, {L + w, B}, {L + w, T}}},
        {frame_side_top, {{L + 1, T + 1}, {R - 1, T + 1}}, {{L, T}, {R, T}, {R, T + w}, {L, T + w}}},
        {frame_side_right, {{R - 1, T + 1}, {R - 1, B - 1}}, {{R - w, T}, {R - w, B}, {R, B}, {R, T}}},
        {frame_side_bottom, {{L + 1, B - 1}, {R - 1, B - 1}}, {{L, B - w}, {R, B - w}, {R, B}, {L, B}}},
    };
    for (const side& s : all) {
        if ((sides & s.bit) == 0) continue;
        // Vector output draws each chosen side as a line with the pen the caller selected; the
        // screen fills a band instead.
        if (is_vector_output()) {
            dc.move_to(s.line[0]);
            dc.line_to(s.line[1]);
            continue;
        }
        // Bands of thickness e lie along the inside of the box's edge; with R 100 and e 1.5, the
        // right band spans 98.5 to 100.
        switch (s.bit) {
            case frame_side_left:
                fill_band(dc, L, T, L + e, B);
                break;
            case frame_side_top:
                fill_band(dc, L, T, R, T + e);
                break;
            case frame_side_right:
                fill_band(dc, R - e, T, R, B);
                break;
            default:
                fill_band(dc, L, B - e, R, B);
                break;
        }
    }
}

// The pentagon's or the hexagon's vertices in a frame box stroked `w` wide.
std::vector<pixel_point> regular_figure(frame_figure figure, const myrect& box, int w) {
    const int H = box.height();
    if (figure == frame_figure::pentagon) {
        // The pentagon's centre drops by d and its radius grows by d: with H 40 and w 2, d ≈ 40 ×
        // 0.0955 / 2 ≈ 1.91 and the radius is trunc(19 + 1.91) = 20.
        const double d = H * sin_squared(k_pi / 10) / 2;
        return regular_polygon(trunc_to_int((box.left + box.right) * 0.5),
                               trunc_to_int((box.top + box.bottom) * 0.5 + d),
                               trunc_to_int(static_cast<double>((H - w) / 2) + d), -k_pi / 2, 5);
    }
    // The hexagon's radius is (H - w) / 2 in integer division, so H 41 with w 2 gives 19.
    return regular_polygon(trunc_to_int((box.left + box.right) * 0.5), trunc_to_int((box.top + box.bottom) * 0.5),
                           (H - w) / 2, k_pi / 2, 6);
}

// The outline of a frame figure other than the sides, through the points it names.
draw_path figure_path(frame_figure figure, std::int32_t type, const frame_frame& f, const myrect& box, int w) {
    const int H = box.height();
    switch (figure) {
        case frame_figure::ellipse:
            // The ellipse and both rounded rectangles end one unit short of the inset right and
            // bottom edges.
            return draw_path::ellipse(f.left, f.top, f.right - 1, f.bottom - 1);
        case frame_figure::round_ends:
            // Round ends take the box height for both corner sizes, which is larger than the inset
            // rectangle's height.
            return draw_path::round_rect(f.left, f.top, f.right - 1, f.bottom - 1, H, H);
        case frame_figure::round_corners:
            // Corner sizes are twice the corner lengths, capped at the box's width and height.
            return draw_path::round_rect(f.left, f.top, f.right - 1, f.bottom - 1,
                                         trunc_to_int(std::min(2 * f.corner_w, 1.0 * box.width())),
                                         trunc_to_int(std::min(2 * f.corner_h, 1.0 * H)));
        case frame_figure::concave:
            // Half the stroke, rounded, lets concave undo the extra inset on the right and bottom.
            return concave(f, round_to_int(static_cast<float>(w) / 2));
        case frame_figure::polygon:
            return draw_path::through(frame_outline_points(type, f), true);
        case frame_figure::pentagon:
        case frame_figure::hexagon:
            return draw_path::through(regular_figure(figure, box, w), true);
        case frame_figure::octagon:
            // The centre moves up and left by half the stroke; the radius is half of H - w plus
            // about 0.038 H, and the halves are then stretched out to the box's left and right.
            return octagon((box.left + box.right - w) * 0.5, (box.top + box.bottom - w) * 0.5,
                           (H - w) * 0.5 + H * sin_squared(k_pi / 16), box.left, box.right);
        case frame_figure::star: {
            const double d = H * sin_squared(k_pi / 10) / 2;
            // The star drops by the same d as the pentagon, and its outer radius is half the box
            // height plus d.
            return star((box.left + box.right) * 0.5, (box.top + box.bottom) * 0.5 + d, H * 0.5 + d);
        }
        case frame_figure::sides:
            // Sides are drawn as bands, not as one outline, so they get an empty path here.
            break;
    }
    return {};
}

}  // namespace

frame_figure_path frame_outline_figure(ceqn& eqn, const ceq* frame, const myrect& box) {
    frame_figure_path out;
    // A code of zero or less means no stroke, so nothing is outlined.
    if (frame == nullptr || frame->code <= 0) return out;
    const std::int32_t type = frame_type_of(frame);
    const frame_kind* kind = frame_kind_of(type);
    if (kind == nullptr) return out;
    const int w = frame->code;
    // painted_stroke gives the painted thickness as a double, while w keeps the whole-number code
    // used for the insets.
    out.width = cvariable_element::painted_stroke(frame);
    if (kind->figure == frame_figure::sides) {
        // Sides become separate closed rectangles in one path, marked by bands.
        out.bands = true;
        const double L = box.left, T = box.top, R = box.right, B = box.bottom, e = out.width;
        auto band = [&](double x0, double y0, double x1, double y1) {
            out.path.move_to(x0, y0);
            out.path.line_to(x1, y0);
            out.path.line_to(x1, y1);
            out.path.line_to(x0, y1);
            out.path.close();
        };
        if ((kind->sides & frame_side_left) != 0) band(L, T, L + e, B);
        if ((kind->sides & frame_side_top) != 0) band(L, T, R, T + e);
        if ((kind->sides & frame_side_right) != 0) band(R - e, T, R, B);
        if ((kind->sides & frame_side_bottom) != 0) band(L, B - e, R, B);
        return out;
    }
    const frame_lengths len = frame_lengths_of(eqn, sized_by(frame));
    // The box is its own limit here, so corner lengths are capped at half the frame's own box.
    const frame_frame f = frame_frame_of(box, w, len.corner_width, len.corner_height, len.point, len.em, box);
    // The outline is moved onto pixel centres, where frame_draw strokes it.
    out.path = through_centres(figure_path(kind->figure, type, f, box, w));
    return out;
}

frame_fill_path frame_fill_figure(ceqn& eqn, const ceq* frame, const myrect& box, const myrect& outer) {
    frame_fill_path out;
    if (frame == nullptr) return out;
    const std::int32_t type = frame_type_of(frame);
    const frame_kind* kind = frame_kind_of(type);
    if (kind == nullptr) return out;
    // Unlike the outline, a fill is still built for a code of zero or less, measured as if there
    // were no stroke.
    const int w = std::max(frame->code, 0);
    const frame_lengths len = frame_lengths_of(eqn, sized_by(frame));
    // Corner lengths are capped at half of `outer` rather than half of the frame's own box.
    const frame_frame f = frame_frame_of(box, w, len.corner_width, len.corner_height, len.point, len.em, outer);
    // A copy whose midpoints come from the inset rectangle, so table outlines used for filling are
    // centred inside the stroke.
    frame_frame inner = f;
    inner.mid_x = (f.left + f.right) / 2;
    inner.mid_y = (f.top + f.bottom) / 2;
    const int W = box.width(), H = box.height();
    switch (kind->figure) {
        case frame_figure::sides:
            out.path = draw_path::through(
                std::vector<pixel_point>{{f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}},
                true);
            break;
        case frame_figure::ellipse:
            out.path = draw_path::ellipse(f.left, f.top, f.right, f.bottom);
            // Only these three shapes set outline, to the stroke width w.
            out.outline = w;
            break;
        case frame_figure::round_ends:
            out.path = draw_path::round_rect(f.left, f.top, f.right, f.bottom, H, H);
            out.outline = w;
            break;
        case frame_figure::round_corners:
            out.path =
                draw_path::round_rect(f.left, f.top, f.right, f.bottom, trunc_to_int(std::min(2 * f.corner_w, 1.0 * W)),
                                      trunc_to_int(std::min(2 * f.corner_h, 1.0 * H)));
            out.outline = w;
            break;
        case frame_figure::concave:
            out.path = concave(f, round_to_int(static_cast<float>(w) / 2));
            break;
        case frame_figure::polygon:
            out.path = draw_path::through(frame_outline_points(type, inner), true);
            break;
        case frame_figure::pentagon: {
            const double d = (f.bottom - f.top) * sin_squared(k_pi / 10) / 2;
            // The pentagon and hexagon here use half the box height with no stroke deducted,
            // unlike regular_figure.
            out.path = draw_path::through(
                regular_polygon(trunc_to_int(box.left + W * 0.5), trunc_to_int(box.top + H * 0.5 + d),
                                trunc_to_int(static_cast<double>(H / 2) + d), -k_pi / 2, 5),
                true);
            break;
        }
        case frame_figure::hexagon:
            out.path = draw_path::through(
                regular_polygon(trunc_to_int(box.left + W * 0.5), trunc_to_int(box.top + H * 0.5), H / 2, k_pi / 2, 6),
                true);
            break;
        case frame_figure::octagon: {
            const double half = (f.bottom - f.top) * 0.5;
            out.path = octagon((f.left + f.right) * 0.5, (f.top + f.bottom) * 0.5,
                               half + outer.height() * sin_squared(k_pi / 16), outer.left, outer.right);
            break;
        }
        case frame_figure::star: {
            // The star's drop comes from the outer height, and its centre and radius from the
            // inset rectangle.
            const double d = outer.height() * sin_squared(k_pi / 10) / 2;
            out.path = star((f.left + f.right) * 0.5, (f.top + f.bottom) * 0.5 + d, (f.bottom - f.top) * 0.5 + d);
            break;
        }
    }
    return out;
}

// Unknown types give an empty list, and so do known types whose by_type entry is empty.
std::vector<pixel_point> frame_outline_points(std::int32_t frame_type, const frame_frame& f) {
    std::vector<pixel_point> out;
    if (frame_kind_of(frame_type) == nullptr) return out;
    for (const figures::point& p : figures::by_type[frame_type])
        out.push_back({figures::value(p.x, f), figures::value(p.y, f)});
    return out;
}

frame_frame frame_frame_of(const myrect& box, int thickness, float corner_w, float corner_h, float point, float em,
                           const myrect& limit) {
    frame_frame f;
    // Left and top move in by half the stroke, rounded, but right and bottom by the whole stroke:
    // a box from 0 to 100 with thickness 4 gives left 2 and right 96.
    const int h = round_to_int(static_cast<float>(thickness) / 2);
    f.left = box.left + h;
    f.top = box.top + h;
    f.right = box.right - thickness;
    f.bottom = box.bottom - thickness;
    // The midpoints come from the box itself, not from the inset edges.
    f.mid_x = (box.left + box.right) / 2;
    f.mid_y = (box.top + box.bottom) / 2;
    const double half_w = limit.width() / 2.0, half_h = limit.height() / 2.0;
    // Each corner length is rounded, raised to at least `point` and capped at half the limit's
    // size: corner_w 7.4, point 1 and a limit 100 wide give 7.
    f.corner_w = std::min(std::max(static_cast<double>(round_to_int(corner_w)), static_cast<double>(point)), half_w);
    f.corner_h = std::min(std::max(static_cast<double>(round_to_int(corner_h)), static_cast<double>(point)), half_h);
    // The slant scales the corner width by box height over em: height 60, corner 7 and em 14 give
    // 30; an em of 0 or less gives no slant.
    f.slant = em > 0 ? box.height() * f.corner_w / em : 0.0;
    // Capped at half the box width less the stroke: with width 100 and thickness 2, a slant of 60
    // becomes 48.
    f.slant_limited = std::min(f.slant, box.width() / 2.0 - thickness);
    return f;
}

void frame_draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* frame) {
    if (dc == nullptr || painter == nullptr || frame == nullptr || painter->equation() == nullptr) return;
    const int w = frame->code;
    if (w <= 0) return;
    const std::int32_t type = frame_type_of(frame);
    const frame_kind* kind = frame_kind_of(type);
    if (kind == nullptr) return;
    const qv::platform::rgb_color color = line_color(painter, frame);
    // The solid brush in the line colour is held for the whole call; figures other than sides
    // select a hollow brush over it.
    qv::platform::scoped_brush brush(*dc, {qv::platform::brush_style::solid, color});
    // On the screen every figure is stroked at the exact thickness, smooth as the glyphs inside it,
    // through the centres of the pixels its points name, as the pen did.
    const bool vector = is_vector_output();
    const double e = cvariable_element::painted_stroke(frame);
    if (kind->figure == frame_figure::sides) {
        // The pen gets the frame's width only for vector output; on screen its width is 0, and the
        // sides are filled as bands with the brush.
        qv::platform::scoped_pen pen(*dc, {qv::platform::pen_style::solid, vector ? w : 0, color});
        draw_sides(*dc, frame->box, w, e, kind->sides);
        return;
    }
    qv::platform::scoped_pen pen(*dc, {qv::platform::pen_style::solid, w, color});
    // A null brush, so the device's ellipse, rounded-rectangle and polygon calls below draw
    // outlines without filling them.
    qv::platform::scoped_brush hollow(*dc, {qv::platform::brush_style::null, color});
    if (!vector) {
        // On screen the outline comes from frame_outline_figure and is stroked smooth at the
        // painted width rather than the pen's.
        const frame_figure_path figure = frame_outline_figure(*painter->equation(), frame, frame->box);
        if (!figure.path.is_empty()) dc->stroke_path_smooth(figure.path, figure.width);
        return;
    }
    const frame_lengths len = frame_lengths_of(*painter->equation(), sized_by(frame));
    const myrect& box = frame->box;
    // Vector output measures the figure against the frame's own box, as the screen path does.
    const frame_frame f = frame_frame_of(box, w, len.corner_width, len.corner_height, len.point, len.em, box);
    const int H = box.height();
    switch (kind->figure) {
        case frame_figure::ellipse:
            dc->ellipse({f.left, f.top, f.right, f.bottom});
            break;
        case frame_figure::round_ends:
            dc->round_rect({f.left, f.top, f.right, f.bottom}, H, H);
            break;
        case frame_figure::round_corners:
            dc->round_rect({f.left, f.top, f.right, f.bottom},
                           trunc_to_int(std::min(2 * f.corner_w, 1.0 * box.width())),
                           trunc_to_int(std::min(2 * f.corner_h, 1.0 * H)));
            break;
        case frame_figure::polygon:
            dc->polygon(frame_outline_points(type, f), qv::platform::fill_mode::winding);
            break;
        case frame_figure::pentagon:
        case frame_figure::hexagon:
            dc->polygon(regular_figure(kind->figure, box, w), qv::platform::fill_mode::winding);
            break;
        // Concave, octagon and star have no device call of their own, so they are stroked as
        // paths.
        default: {
            const draw_path path = figure_path(kind->figure, type, f, box, w);
            if (!path.is_empty()) dc->stroke_path(path);
            break;
        }
    }
}

void frame_fill_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box_template, ceq* frame) {
    if (dc == nullptr || painter == nullptr || box_template == nullptr || frame == nullptr ||
        painter->equation() == nullptr)
        return;
    // Background colours 0 and 1 are skipped without drawing, as is any colour for which
    // ceqn_paint_color returns false.
    if (frame->back_color == 0 || frame->back_color == 1) return;
    qv::platform::rgb_color color;
    if (!ceqn_paint_color(painter->equation(), frame->back_color, color)) return;
    const std::int32_t type = frame_type_of(frame);
    const frame_kind* kind = frame_kind_of(type);
    if (kind == nullptr) return;
    const int w = frame->code;
    qv::platform::scoped_brush brush(*dc, {qv::platform::brush_style::solid, color});
    // The pen has the fill colour, so shapes drawn by the device are outlined in the background
    // colour too, at the frame's width.
    qv::platform::scoped_pen pen(*dc, {qv::platform::pen_style::solid, std::max(w, 0), color});
    // The frame's box is relative to the template's, which the walkers have made absolute.
    myrect box = frame->box;
    box.offset(box_template->box.left, box_template->box.top);
    // The template's box limits the corner lengths and sizes the octagon and the star.
    const myrect& outer = box_template->box;
    const frame_lengths len = frame_lengths_of(*painter->equation(), sized_by(frame));
    const frame_frame f = frame_frame_of(box, w, len.corner_width, len.corner_height, len.point, len.em, outer);
    // The regular figures are centred on the inner rectangle here.
    frame_frame inner = f;
    inner.mid_x = (f.left + f.right) / 2;
    inner.mid_y = (f.top + f.bottom) / 2;
    const int W = box.width(), H = box.height();
    // Most figures fill the inset rectangle rather than the frame's whole box.
    const qv::platform::pixel_rect r{f.left, f.top, f.right, f.bottom};
    constexpr auto fill = qv::platform::fill_mode::winding;
    switch (kind->figure) {
        case frame_figure::sides:
            // Sides fill a plain rectangle, normalized in case the inset edges cross on a box
            // thinner than its stroke.
            dc->fill_rect(r.normalized(), {qv::platform::brush_style::solid, color});
            break;
        case frame_figure::ellipse:
            dc->ellipse(r);
            break;
        case frame_figure::round_ends:
            dc->round_rect(r, H, H);
            break;
        case frame_figure::round_corners:
            dc->round_rect(r, trunc_to_int(std::min(2 * f.corner_w, 1.0 * W)),
                           trunc_to_int(std::min(2 * f.corner_h, 1.0 * H)));
            break;
        case frame_figure::concave:
            dc->fill_path(concave(f, round_to_int(static_cast<float>(w) / 2)), fill);
            break;
        // Table outlines are centred on the inset rectangle through inner.
        case frame_figure::polygon:
            dc->fill_path(draw_path::through(frame_outline_points(type, inner), true), fill);
            break;
        case frame_figure::pentagon: {
            const double d = (f.bottom - f.top) * sin_squared(k_pi / 10) / 2;
            const auto points = regular_polygon(trunc_to_int(box.left + W * 0.5), trunc_to_int(box.top + H * 0.5 + d),
                                                trunc_to_int(static_cast<double>(H / 2) + d), -k_pi / 2, 5);
            dc->fill_path(draw_path::through(points, true), fill);
            break;
        }
        case frame_figure::hexagon: {
            const auto points =
                regular_polygon(trunc_to_int(box.left + W * 0.5), trunc_to_int(box.top + H * 0.5), H / 2, k_pi / 2, 6);
            dc->fill_path(draw_path::through(points, true), fill);
            break;
        }
        case frame_figure::octagon: {
            const double half = (f.bottom - f.top) * 0.5;
            dc->fill_path(octagon((f.left + f.right) * 0.5, (f.top + f.bottom) * 0.5,
                                  half + outer.height() * sin_squared(k_pi / 16), outer.left, outer.right),
                          fill);
            break;
        }
        case frame_figure::star: {
            const double d = outer.height() * sin_squared(k_pi / 10) / 2;
            dc->fill_path(star((f.left + f.right) * 0.5, (f.top + f.bottom) * 0.5 + d, (f.bottom - f.top) * 0.5 + d),
                          fill);
            break;
        }
    }
}
