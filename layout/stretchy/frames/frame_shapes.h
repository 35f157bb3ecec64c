#pragma once
// The frames of the box template: each frame type names a sizing rule (how the frame is fitted
// around the content and where the content goes inside it) and a figure (what is stroked). The
// lengths all come from the equation's box spacings at the template's point size.

#include <cstdint>
#include <vector>

#include "core/model/ceq.h"

class ceqn;

inline constexpr std::int32_t frame_type_count = 37;

enum class frame_sizing : std::uint8_t {
    rectangle,         // content plus side gaps, centred by moving the content
    circle,            // a square as tall as the content plus circle gaps
    ellipse,           // content plus corner side gaps, circle gaps and thickness
    cornered,          // content plus corner side gaps; baseline truncated, thickness inside the depth
    slanted,           // content plus corner side gaps
    equilateral,       // as wide as an equilateral triangle of the frame's height
    half_equilateral,  // half of that, for the sideways triangles
    pentagon,          // as wide as the pentagon (and the star) of the frame's height
    hexagon,           // as wide as the hexagon of the frame's height
    octagon,           // content plus side gaps, never narrower than tall
};

enum class frame_figure : std::uint8_t {
    sides,          // some of the four sides of the box
    ellipse,        // ellipse in the inner rectangle
    round_ends,     // rounded rectangle, corners as tall as the box
    round_corners,  // rounded rectangle, corners of the corner size
    concave,        // sides joined by inward quarter arcs
    polygon,        // a closed outline from the figure table
    pentagon,
    hexagon,
    octagon,
    star,
};

// Sides of a sides figure.
inline constexpr std::uint8_t frame_side_left = 1;
inline constexpr std::uint8_t frame_side_top = 2;
inline constexpr std::uint8_t frame_side_right = 4;
inline constexpr std::uint8_t frame_side_bottom = 8;

struct frame_kind {
    frame_sizing sizing;
    frame_figure figure;
    std::uint8_t sides;  // frame_side_* bits of a sides figure
};

// The kind of a frame type; null outside 0-36 (such a frame is sized as a rectangle and neither
// stroked nor filled).
const frame_kind* frame_kind_of(std::int32_t frame_type);
// A frame node's type; -1 without its record.
std::int32_t frame_type_of(const ceq* frame);

// The box spacings at a template's point size, in layout units; both thicknesses clamped (nothing
// at 0 or below, at least one unit above 0).
struct frame_lengths {
    float height = 0;        // least distance from the inner top to the baseline
    float depth = 0;         // least distance from the baseline to the inner bottom
    float side_gap = 0;      // rectangle and octagon
    float min_gap = 0;       // above and below the content
    float thickness = 0;     // all frames but the circle and the ellipse
    float corner_width = 0;  // corner width, and slant of the slanted figures
    float corner_height = 0;
    float corner_side_gap = 0;  // ellipse, cornered and slanted
    float circle_thickness = 0;
    float circle_gap = 0;
    float em = 0;     // the point size in layout units
    float point = 0;  // 1 pt in layout units
};
frame_lengths frame_lengths_of(ceqn& eqn, const ceq* box_template);
float frame_clamp_thickness(float t);

// Sizes the frame node around the laid-out content and moves the one of the two that must move
// right so that the content sits in the frame; stores the line thickness in the frame's code.
// Nothing unless the equation, both nodes and the frame's parent are there.
void frame_stretch(ceqn* eqn, ceq* frame, ceq* content);

// The width of the regular n-gon of radius r whose vertices lie at a + 2 pi i / n (i = 1..n), each
// x rounded; 0 for n below 1.
int regular_polygon_width(double r, double a, int n);

struct frame_point {
    double x = 0;
    double y = 0;
};
// The n vertices about (cx, cy) at the angles a + 2 pi i / n, i = 1..n (y grows downward); empty for
// n below 1.
std::vector<frame_point> polygon_points(double cx, double cy, double r, double a, int n);
