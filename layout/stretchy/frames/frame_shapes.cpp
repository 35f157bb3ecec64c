/*
 * Fits a box template's frame around its laid-out content: each frame type 0-36 indexes a table
 * giving a sizing rule and a figure, and the lengths come from the equation's box spacings at the
 * template's point size. frame_stretch reads the content's box, baseline and extent, so the
 * content must be laid out first. It then sets the frame's box, baseline, extent and stroke
 * thickness, and moves either the content or the frame right. The polygon helpers step vertex
 * angles the same way, so a width measured here matches the vertices drawn from polygon_points.
 */
#include "layout/stretchy/frames/frame_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/stretchy/cvariable_element.h"
#include "platform/system/system.h"

using qv::platform::round_to_int;
using qv::platform::trunc_to_int;

namespace {

using enum frame_sizing;
// Bits 1, 2, 4 and 8 together (15), the mask of type 0, the full box.
constexpr std::uint8_t k_all_sides = frame_side_left | frame_side_top | frame_side_right | frame_side_bottom;

// Indexed by frame type, one entry for each of the 37 types. Only the sides entries (types 0-6)
// use the side mask; the others carry 0.
constexpr frame_kind k_kinds[frame_type_count] = {
    {rectangle, frame_figure::sides, k_all_sides},
    {rectangle, frame_figure::sides, frame_side_left | frame_side_top},
    {rectangle, frame_figure::sides, frame_side_top | frame_side_right},
    {rectangle, frame_figure::sides, frame_side_left | frame_side_bottom},
    {rectangle, frame_figure::sides, frame_side_right | frame_side_bottom},
    {rectangle, frame_figure::sides, frame_side_top | frame_side_bottom},
    {rectangle, frame_figure::sides, frame_side_left | frame_side_right},
    {circle, frame_figure::ellipse, 0},
    {ellipse, frame_figure::ellipse, 0},
    {cornered, frame_figure::round_ends, 0},
    {cornered, frame_figure::round_corners, 0},
    {cornered, frame_figure::concave, 0},
    {cornered, frame_figure::polygon, 0},  // 12 bevelled corners
    {cornered, frame_figure::polygon, 0},  // 13 notched corners
    {cornered, frame_figure::polygon, 0},  // 14 stepped corners
    {cornered, frame_figure::polygon, 0},  // 15 interlaced corners
    {equilateral, frame_figure::polygon, 0},
    {half_equilateral, frame_figure::polygon, 0},
    {cornered, frame_figure::polygon, 0},  // 18 fitted triangle up
    {cornered, frame_figure::polygon, 0},  // 19 right triangle, left
    {equilateral, frame_figure::polygon, 0},
    {half_equilateral, frame_figure::polygon, 0},
    {cornered, frame_figure::polygon, 0},  // 22 fitted triangle down
    {cornered, frame_figure::polygon, 0},  // 23 right triangle, right
    {slanted, frame_figure::polygon, 0},   // 24 diamond
    {slanted, frame_figure::polygon, 0},
    {slanted, frame_figure::polygon, 0},
    {slanted, frame_figure::polygon, 0},
    {slanted, frame_figure::polygon, 0},  // 28 inverted trapezoid
    {pentagon, frame_figure::pentagon, 0},
    {hexagon, frame_figure::hexagon, 0},
    {slanted, frame_figure::polygon, 0},  // 31 long hexagon
    {slanted, frame_figure::polygon, 0},
    {slanted, frame_figure::polygon, 0},
    {slanted, frame_figure::polygon, 0},  // 34 chevron left
    {octagon, frame_figure::octagon, 0},
    {pentagon, frame_figure::star, 0},
};

constexpr double k_two_pi = 2 * std::numbers::pi;
// The constant of the equilateral widths, as the frames have always used it.
constexpr float k_root3 = 1.73205f;

// A spacing setting converted to layout units at the given point size.
float length_at(ceqn& eqn, spacing_index index, float size_pt) {
    return eqn.cunit_to_layout(eqn.spacings[index], size_pt);
}

// sin² of the angle as a float; the pentagon radius uses it.
float sin_squared(double angle) {
    const double s = std::sin(angle);
    return static_cast<float>(s * s);
}

}  // namespace

// Bounds-checked, so callers can treat null as "unknown type" and fall back to the rectangle rule.
const frame_kind* frame_kind_of(std::int32_t frame_type) {
    if (frame_type < 0 || frame_type >= frame_type_count) return nullptr;
    return &k_kinds[frame_type];
}

// -1 both for a null node and for a node whose info is not a box-style record.
std::int32_t frame_type_of(const ceq* frame) {
    const auto* style = frame != nullptr ? dynamic_cast<const cinfo_boxstyle*>(frame->info) : nullptr;
    return style != nullptr ? style->frame_type : -1;
}

// The negated test also sends NaN to 0. Values in (0, 1] become 1, so 0.4 gives 1, while 2.5 stays
// 2.5.
float frame_clamp_thickness(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return t <= 1.0f ? 1.0f : t;
}

// The template's size unit gives the point size; the base size is used when the template is null
// or its size index names no unit.
frame_lengths frame_lengths_of(ceqn& eqn, const ceq* box_template) {
    const float base = eqn.base_size_pt();
    const cunit* size = box_template != nullptr ? eqn.size_unit(box_template->size_index()) : nullptr;
    const float pt = size != nullptr ? cunit_in_points(*size, base) : base;
    frame_lengths f;
    f.height = length_at(eqn, spacing_box_height, pt);
    f.depth = length_at(eqn, spacing_box_depth, pt);
    f.side_gap = length_at(eqn, spacing_frame_side_gap, pt);
    f.min_gap = length_at(eqn, spacing_box_min_gap, pt);
    f.thickness = frame_clamp_thickness(length_at(eqn, spacing_frame_thickness, pt));
    f.corner_width = length_at(eqn, spacing_corner_width, pt);
    f.corner_height = length_at(eqn, spacing_corner_height, pt);
    f.corner_side_gap = length_at(eqn, spacing_corner_side_gap, pt);
    f.circle_thickness = frame_clamp_thickness(length_at(eqn, spacing_circle_line_thickness, pt));
    f.circle_gap = length_at(eqn, spacing_circle_min_gap, pt);
    f.em = eqn.to_layout(pt);
    f.point = eqn.to_layout(1.0f);
    return f;
}

// lo and hi start at 0, so the span always includes x = 0. The angle is advanced before each
// vertex. For the hexagon with r = 10 and a = π/2, the rounded x values are -9, -9, 0, 9, 9, 0,
// giving a width of 18.
int regular_polygon_width(double r, double a, int n) {
    if (n < 1) return 0;
    int lo = 0, hi = 0;
    for (int i = 1; i <= n; ++i) {
        a += k_two_pi / n;
        const int x = round_to_int(static_cast<float>(r * std::cos(a)));
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return hi - lo;
}

// Same stepping as regular_polygon_width, but unrounded and offset to the centre.
std::vector<frame_point> polygon_points(double cx, double cy, double r, double a, int n) {
    std::vector<frame_point> out;
    for (int i = 1; i <= n; ++i) {
        a += k_two_pi / n;
        out.push_back({std::cos(a) * r + cx, std::sin(a) * r + cy});
    }
    return out;
}

// The thickness is stored both rounded (the node's code) and exact. Ascent and descent are the
// content's ink measured from its baseline.
void frame_stretch(ceqn* eqn, ceq* frame, ceq* content) {
    if (eqn == nullptr || frame == nullptr || content == nullptr || frame->parent == nullptr) return;
    const frame_lengths f = frame_lengths_of(*eqn, frame->parent);
    const float t = f.thickness;
    cvariable_element::set_stroke_thickness(frame, round_to_int(t), t);
    const float asc = static_cast<float>(content->baseline - content->extent.top);
    const float desc = static_cast<float>(content->extent.bottom - content->baseline);
    const int wc = content->box.width();
    const float w = static_cast<float>(wc);

    // Above and below the content: at least the gap, at least the least height and depth.
    int baseline = round_to_int(std::max(asc + f.min_gap, f.height) + t);
    // Example with t = 2: ascent 100, min_gap 20 and least height 80 give baseline round(120 + 2)
    // = 122. Descent 30 and least depth 40 then give height round(50 + 122 + 2) = 174.
    int height = round_to_int(std::max(desc + f.min_gap, f.depth) + static_cast<float>(baseline) + t);
    int width = 0;
    // Only used when centre is false.
    int content_shift = 0;  // for the rules that fit the width to the content
    bool centre = true;     // for the others: centred on each other
    // Only the circle rounds the half difference; the others truncate it.
    bool round_halves = false;

    // An unknown type has a null kind and takes the rectangle branch, so the later kind-> access
    // in the circle branch only runs with a real kind.
    const frame_kind* kind = frame_kind_of(frame_type_of(frame));
    switch (kind != nullptr ? kind->sizing : rectangle) {
        case rectangle:
            width = round_to_int(w + 2 * f.side_gap + 2 * t);
            content_shift = round_to_int(f.side_gap + t);
            centre = false;
            break;
        case circle:
        case ellipse: {
            const float ct = f.circle_thickness;
            cvariable_element::set_stroke_thickness(frame, round_to_int(ct), ct);
            baseline = round_to_int(std::max(asc + f.circle_gap, f.height) + ct);
            height = round_to_int(std::max(desc + f.circle_gap, f.depth) + static_cast<float>(baseline) + ct);
            // The circle is a square as tall as the circle-gap height.
            if (kind->sizing == circle) {
                width = height;
                round_halves = true;
            } else {
                width = round_to_int(w + 2 * f.corner_side_gap + 2 * ct);
                content_shift = round_to_int(f.corner_side_gap + ct);
                centre = false;
            }
            break;
        }
        case cornered:
            // Recomputes both values: the baseline is truncated and the thickness sits inside the
            // max with the least depth. It then falls through to take the slanted width.
            baseline = trunc_to_int(std::max(asc + f.min_gap, f.height) + t);
            height = round_to_int(std::max(desc + f.min_gap + t, f.depth) + static_cast<float>(baseline));
            [[fallthrough]];
        case slanted:
            width = round_to_int(w + 2 * f.corner_side_gap + 2 * t);
            content_shift = round_to_int(f.corner_side_gap + t);
            centre = false;
            break;
        case equilateral:
            // Width 2h/√3; height 174 gives 200.92, rounded to 201.
            width = round_to_int(2 * static_cast<float>(height) / k_root3);
            break;
        case half_equilateral:
            // Width h·√3/2; height 174 gives 150.69, rounded to 151.
            width = round_to_int(static_cast<float>(height) * k_root3 * 0.5f);
            break;
        case pentagon: {
            const float h = static_cast<float>(height);
            // The height is halved as an integer before the float sum. Height 174 gives r =
            // trunc(87 + 174·0.0955/2) = 95; the pentagon's width at that radius plus t is then
            // truncated.
            const int r = trunc_to_int(static_cast<float>(height / 2) + h * sin_squared(std::numbers::pi / 10) / 2);
            width = trunc_to_int(static_cast<float>(regular_polygon_width(r, -std::numbers::pi / 2, 5)) + t);
            break;
        }
        case hexagon:
            // The radius is the integer half height. Height 174 gives r = 87, vertices x from -75
            // to 75, and width 150 + t, truncated.
            width = trunc_to_int(static_cast<float>(regular_polygon_width(height / 2, std::numbers::pi / 2, 6)) + t);
            break;
        case octagon:
            // Never narrower than tall.
            width = std::max(round_to_int(w + 2 * f.side_gap + 2 * t), height);
            break;
    }

    // The box starts at the origin; only the shift below may move it.
    frame->box.set(0, 0, width, height);
    frame->baseline = baseline;
    // These rules keep the frame at 0 and push the content in by the side gap plus thickness.
    if (!centre) {
        content->box.offset(content_shift, 0);
    } else {
        // The absolute width difference.
        const int wider = wc > width ? wc - width : width - wc;
        // With a difference of 7, truncation gives 3; the circle instead rounds 3.5 with
        // round_to_int.
        const int half = round_halves ? round_to_int(static_cast<float>(wider) / 2) : wider / 2;
        // Whichever is narrower moves right by half, so a content wider than the frame shifts the
        // frame.
        if (wc > width)
            frame->box.offset(half, 0);
        else
            content->box.offset(half, 0);
    }
    // The ink is the whole frame, measured from its own box (which may have moved right).
    frame->extent.set(0, 0, width, height);
}
