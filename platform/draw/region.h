// A set of pixels made of rectangles, combined by union, difference and intersection: what the screen
// painter uses to erase around reusable parts of the picture and to invert only the part of a selection
// that changed.
//
// Kept canonical (horizontal bands of disjoint, sorted spans; touching bands with equal spans merged),
// so that two regions covering the same pixels compare equal.
#pragma once

#include "platform/draw/pixel_rect.h"

#include <span>
#include <vector>

namespace qv::platform {

class region {
public:
    region() = default;
    explicit region(const pixel_rect& r);
    // The union of the rectangles, made in one sweep down them (uniting them one at a time costs a
    // pass over the whole region each).
    static region from_rects(std::span<const pixel_rect> rects);

    region& unite(const region& other);
    region& subtract(const region& other);
    region& intersect(const region& other);
    region& offset(int dx, int dy);

    bool is_empty() const { return bands_.empty(); }
    bool contains(int x, int y) const;
    pixel_rect bounds() const;
    // The region as disjoint rectangles, top to bottom, left to right.
    std::vector<pixel_rect> rects() const;

    bool operator==(const region&) const = default;

private:
    struct span {
        int left, right;
        bool operator==(const span&) const = default;
    };
    struct band {
        int top, bottom;
        std::vector<span> spans;
        bool operator==(const band&) const = default;
    };
    enum class op { unite, subtract, intersect };

    static region combine(const region& a, const region& b, op how);
    static std::vector<span> combine_spans(const std::vector<span>& a, const std::vector<span>& b, op how);

    std::vector<band> bands_;
};

}  // namespace qv::platform
