// A figure to fill or stroke: straight lines, cubic curves and elliptic arcs, in logical pixels.
// Filling treats the coordinates as pixel edges (a figure from x 0 to x 4 covers pixels 0 to 3);
// stroking runs through the centres of the pixels the coordinates name.
#pragma once

#include "platform/draw/pixel_rect.h"

#include <span>
#include <vector>

namespace qv::platform {

class draw_path {
public:
    enum class step : unsigned char { move, line, cubic, close };
    struct segment {
        step kind = step::move;
        // move and line: p[0]; cubic: control points p[0], p[1] and end point p[2].
        double p[3][2] = {};
    };

    void move_to(double x, double y);
    void line_to(double x, double y);
    void cubic_to(double x1, double y1, double x2, double y2, double x3, double y3);
    // Elliptic arc about (cx, cy) with half-axes rx and ry, from start_angle over sweep (radians, with y
    // growing downward, so a positive sweep turns clockwise on the screen). A line joins the current
    // point to the start of the arc; without a current point the arc starts a new figure.
    void arc(double cx, double cy, double rx, double ry, double start_angle, double sweep);
    // Closes the current figure back to its first point.
    void close();

    bool is_empty() const { return segments_.empty(); }
    const std::vector<segment>& segments() const { return segments_; }

    // A closed figure through the points (a polygon) or an open one (a polyline).
    static draw_path through(std::span<const pixel_point> points, bool closed);
    // The rectangle (left, top)-(right, bottom) as one closed figure, corners clockwise from the
    // first.
    static draw_path rectangle(double left, double top, double right, double bottom);
    // The ellipse whose bounding box is (left, top)-(right, bottom).
    static draw_path ellipse(double left, double top, double right, double bottom);
    // A rectangle with corners rounded by quarters of an ellipse corner_w wide and corner_h high.
    static draw_path round_rect(double left, double top, double right, double bottom, double corner_w, double corner_h);

private:
    std::vector<segment> segments_;
    bool has_current_ = false;
};

}  // namespace qv::platform
