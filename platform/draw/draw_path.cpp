/*
 * Builds a path as a list of move, line, cubic and close segments, with has_current_ marking an
 * open subpath. line_to and cubic_to start a subpath themselves when none is open, and close ends
 * one. Arcs become cubic pieces of at most a quarter turn. The shape factories build rectangles,
 * ellipses, rounded rectangles and polylines from these steps.
 */
#include "platform/draw/draw_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::platform {

namespace {

// Arcs are split into pieces of at most a quarter turn, each drawn as one cubic curve.
constexpr double max_arc_piece = std::numbers::pi / 2;

}  // namespace

void draw_path::move_to(double x, double y) {
    segment s;
    s.kind = step::move;
    s.p[0][0] = x, s.p[0][1] = y;
    segments_.push_back(s);
    has_current_ = true;
}

void draw_path::line_to(double x, double y) {
    // With no open subpath, a line starts one at its end point instead.
    if (!has_current_) return move_to(x, y);
    segment s;
    s.kind = step::line;
    s.p[0][0] = x, s.p[0][1] = y;
    segments_.push_back(s);
}

void draw_path::cubic_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    // With no open subpath, the curve starts at its first control point.
    if (!has_current_) move_to(x1, y1);
    segment s;
    s.kind = step::cubic;
    s.p[0][0] = x1, s.p[0][1] = y1;
    s.p[1][0] = x2, s.p[1][1] = y2;
    s.p[2][0] = x3, s.p[2][1] = y3;
    segments_.push_back(s);
}

void draw_path::arc(double cx, double cy, double rx, double ry, double start_angle, double sweep) {
    // This joins the arc's start to the path so far, or opens a subpath there.
    line_to(cx + rx * std::cos(start_angle), cy + ry * std::sin(start_angle));
    // A full turn gives ceil(4 - 1e-9) = 4 pieces. The small offset stops rounding error from
    // adding a piece, and a zero sweep still gets one piece.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / max_arc_piece - 1e-9)));
    const double piece = sweep / pieces;
    // Control-point distance of a cubic that follows a circular arc of angle `piece`.
    const double k = 4.0 / 3.0 * std::tan(piece / 4);
    double a = start_angle;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + piece;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // The control points lie along the tangents at a and b, at distance k, scaled by rx and ry
        // for an ellipse.
        cubic_to(cx + rx * (ca - k * sa), cy + ry * (sa + k * ca), cx + rx * (cb + k * sb), cy + ry * (sb - k * cb),
                 cx + rx * cb, cy + ry * sb);
        a = b;
    }
}

void draw_path::close() {
    if (!has_current_) return;
    segment s;
    s.kind = step::close;
    segments_.push_back(s);
    // A later line_to or cubic_to then starts a new subpath.
    has_current_ = false;
}

draw_path draw_path::through(std::span<const pixel_point> points, bool closed) {
    draw_path p;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            p.move_to(points[i].x, points[i].y);
        else
            p.line_to(points[i].x, points[i].y);
    }
    if (closed && !points.empty()) p.close();
    return p;
}

draw_path draw_path::rectangle(double left, double top, double right, double bottom) {
    draw_path p;
    // Its five steps in one allocation: a rule's figure costs little more than its allocations.
    p.segments_.reserve(5);
    p.move_to(left, top);
    p.line_to(right, top);
    p.line_to(right, bottom);
    p.line_to(left, bottom);
    p.close();
    return p;
}

draw_path draw_path::ellipse(double left, double top, double right, double bottom) {
    draw_path p;
    // A full turn starting at angle 0 (the rightmost point). fabs lets reversed edges give the
    // same ellipse.
    p.arc((left + right) / 2, (top + bottom) / 2, std::fabs(right - left) / 2, std::fabs(bottom - top) / 2, 0,
          2 * std::numbers::pi);
    p.close();
    return p;
}

draw_path draw_path::round_rect(double left, double top, double right, double bottom, double corner_w,
                                double corner_h) {
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    // The radii are half the corner sizes, capped so that two corners fit. A width of 10 with
    // corner_w 30 gives rx 5.
    const double rx = std::min(std::fabs(corner_w), r - l) / 2, ry = std::min(std::fabs(corner_h), b - t) / 2;
    constexpr double quarter = std::numbers::pi / 2;
    draw_path p;
    // The corners are traced from the top point, clockwise on screen since y points down. Each
    // arc's opening line_to draws the straight side from the previous corner.
    p.arc(r - rx, t + ry, rx, ry, -quarter, quarter);
    p.arc(r - rx, b - ry, rx, ry, 0, quarter);
    p.arc(l + rx, b - ry, rx, ry, quarter, quarter);
    p.arc(l + rx, t + ry, rx, ry, 2 * quarter, quarter);
    p.close();
    return p;
}

}  // namespace qv::platform
