#pragma once
// When a paint may reuse a node's pixels from the previous picture: keep them where they are, or
// copy them to where the node has moved. The planning before the erase and the drawing walk both
// ask these rules, so that they agree on every node. Rectangles are absolute (the walk's boxes).

#include <algorithm>
#include <cstdint>

#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "layout/paint/ink_map.h"
#include "platform/draw/pixel_rect.h"

namespace reuse_rules {

// A coordinate moved as myrect::offset moves it (held at the ends of the range), with the test
// for the rare overflow kept off the common path: the walks move every box they pass.
inline std::int32_t moved_coordinate(std::int32_t v, std::int32_t d) {
    std::int32_t sum = 0;
    if (__builtin_add_overflow(v, d, &sum)) [[unlikely]]
        return d > 0 ? INT32_MAX : INT32_MIN;
    return sum;
}

inline myrect moved(const myrect& r, int dx, int dy) {
    myrect m;
    m.set(moved_coordinate(r.left, dx), moved_coordinate(r.top, dy), moved_coordinate(r.right, dx),
          moved_coordinate(r.bottom, dy));
    return m;
}

inline myrect grown_by_one(myrect r) {
    r.right += 1;
    r.bottom += 1;
    return r;
}

inline bool touches(const myrect& box, const myrect& clip) {
    return !(box.right < clip.left || box.left > clip.right || box.bottom < clip.top || box.top > clip.bottom);
}

inline bool strictly_inside(const myrect& r, const myrect& outer) {
    return outer.left < r.left && r.left < outer.right && outer.left < r.right && r.right < outer.right &&
           outer.top < r.top && r.top < outer.bottom && outer.top < r.bottom && r.bottom < outer.bottom;
}

// A character without accents or a space: a leaf whose drawing is one piece of ink within its
// reach (pixel_reach_of), so that the plan may claim and gather it without walking a subtree.
inline bool one_piece_leaf(const ceq* node) {
    if (node->first_child != nullptr) return false;
    if (node->kind == ceq_kind_space) return true;
    const cinfo_char* info = ceq_char_info(node);
    return info != nullptr && info->accents == nullptr;
}

// Whether a node's recorded ink (painted_node::ink) covers any pixel.
inline bool has_ink(const myrect& r) { return r.right > r.left && r.bottom > r.top; }

// Whether a node's pixels are its recorded ink alone (see pixel_reach_of): a character or a space
// that was drawn.
inline bool reach_is_ink_alone(const ceq* node, const myrect& ink) {
    return (node->kind == ceq_kind_char || node->kind == ceq_kind_space) && has_ink(ink);
}

// The pixels a node's drawing may touch with its box at `box`: its ink, or an empty box's own
// rectangle, and the pixel row and column on their far edges (a stroke ending on the extent's
// bottom or right edge, as a radical sign's tail and bar do, paints the pixels there), and whatever
// its own drawing touched when it was last drawn (a sign may reach a pixel out of its extent).
// Keeping, copying and the test for ink drawn earlier all use this one rectangle, so a copy brings
// every pixel the keep would have left in place. `ink` is what the node's drawing touched, relative
// to its box.
// A character or a space that was drawn is its ink alone: its glyph (or a space's mark) touches no
// other pixel, and the rest of its extent (the far column above all) often holds the edge of a
// neighbour's ink, which would tie it to that neighbour's fate (drawn again beside every letter
// that changes or moves off).
// The walks ask it of every node they pass: it is worked out in pixels, as they use it.
[[gnu::always_inline]] inline qv::platform::pixel_rect pixel_reach_of(const ceq* node, const myrect& ink,
                                                                      const myrect& box) {
    qv::platform::pixel_rect r;
    if (reach_is_ink_alone(node, ink))
        return {box.left + ink.left, box.top + ink.top, box.left + ink.right, box.top + ink.bottom};
    if (node->kind == ceq_kind_box && node->first_child == nullptr) {
        r = {box.left, box.top, box.right + 1, box.bottom + 1};
    } else {
        const myrect& e = node->extent;
        r = {moved_coordinate(e.left, box.left), moved_coordinate(e.top, box.top),
             moved_coordinate(e.right, box.left) + 1, moved_coordinate(e.bottom, box.top) + 1};
    }
    if (has_ink(ink)) {
        r.left = std::min(r.left, box.left + ink.left);
        r.top = std::min(r.top, box.top + ink.top);
        r.right = std::max(r.right, box.left + ink.right);
        r.bottom = std::max(r.bottom, box.top + ink.bottom);
    }
    return r;
}

inline myrect pixels_of(const ceq* node, const myrect& ink, const myrect& box) {
    const qv::platform::pixel_rect p = pixel_reach_of(node, ink, box);
    myrect r;
    r.set(p.left, p.top, p.right, p.bottom);
    return r;
}

// What a copy of the node with its box at `box` takes: its pixels, or for a character with accents
// its whole box down to its ink's bottom (the accents sit above the ink) as well.
inline myrect copy_rect(const ceq* node, const myrect& ink, const myrect& box) {
    myrect r = pixels_of(node, ink, box);
    if (ceq_has_accents(node)) {
        r.left = std::min(r.left, box.left);
        r.top = std::min(r.top, box.top);
        r.right = std::max(r.right, box.right + 1);
    }
    return r;
}

inline pixel_shift shift_of(const myrect& box, const myrect& painted) {
    return {box.left - painted.left, box.top - painted.top};
}

// Kept: its pixels from the last paint (`holds`: still good) are still in the picture, where it is now.
inline bool stays_in_place(bool holds, const myrect& box, const myrect& painted, const myrect& painted_bounds) {
    return holds && box.equals(painted) && strictly_inside(painted, painted_bounds);
}

// Whether this picture may take pixels from the previous one at all: painted at the same scale,
// and the previous one as large.
inline bool picture_allows_copies(std::uint32_t scale, int painted_scale, const myrect& painted_bounds,
                                  const myrect& clip) {
    return scale == static_cast<std::uint32_t>(painted_scale) && painted_bounds.width() >= clip.width() &&
           painted_bounds.height() >= clip.height();
}

// Copied, where the picture allows it: unchanged (`holds`) but moved (or on the picture's edge), not
// nudged when painted, with its old pixels wholly in the previous picture and its new place wholly in
// this one.
inline bool node_may_move(bool holds, const mypoint& painted_nudge, const myrect& box, const myrect& painted,
                          const myrect& pb) {
    if (!holds || !painted_nudge.is_zero()) return false;
    // Unmoved (most nodes, when little changed): its old pixels need only meet the previous picture.
    if (box.equals(painted))
        return painted.right > pb.left && painted.left < pb.right && painted.bottom > pb.top && painted.top < pb.bottom;
    return painted.width() == box.width() && painted.height() == box.height() && painted.right > pb.left &&
           painted.left < pb.right && painted.bottom > pb.top && painted.top < pb.bottom &&
           !(painted.left < pb.left && pb.left < painted.right && painted.left < box.left) &&
           !(painted.left < pb.right && pb.right < painted.right && painted.left > box.left) &&
           !(painted.top < pb.top && pb.top < painted.bottom && painted.top < box.top) &&
           !(painted.top < pb.bottom && pb.bottom < painted.bottom && painted.top > box.top);
}

}  // namespace reuse_rules
