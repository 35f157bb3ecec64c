// The pixels a run of drawing calls may have changed, kept as a few rectangles that together cover
// them all: what a painter copies or erases when only part of a picture changed.
//
// A rectangle that lies close to one already kept is merged into their bounding box, so that the
// list stays short however many calls are recorded (a row of glyphs becomes one rectangle); far
// apart ones stay apart. The area may cover more pixels than were drawn, never fewer.
#pragma once

#include "platform/draw/pixel_rect.h"
#include "platform/draw/region.h"

#include <cstddef>
#include <vector>

namespace qv::platform {

class dirty_area {
public:
    // Most rectangles kept; one more makes the two whose merging covers the fewest extra pixels one.
    static constexpr std::size_t max_rects = 16;

    void add(const pixel_rect& r);
    void add(const dirty_area& other);
    // Emptied, its storage kept for the next rectangles.
    void clear() { rects_.clear(); }
    // The two areas trade rectangles and storage: a painter that takes a context's area every paint
    // and hands its own emptied one back allocates nothing once both have grown.
    void swap(dirty_area& other) noexcept { rects_.swap(other.rects_); }

    bool is_empty() const { return rects_.empty(); }
    // Non-empty rectangles; they may overlap.
    const std::vector<pixel_rect>& rects() const { return rects_; }
    region to_region() const;

private:
    std::vector<pixel_rect> rects_;
};

}  // namespace qv::platform
