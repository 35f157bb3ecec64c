#include "platform/draw/dirty_area.h"

#include <algorithm>
#include <limits>

namespace qv::platform {

namespace {

long long area(const pixel_rect& r) { return static_cast<long long>(r.width()) * r.height(); }

pixel_rect bounding(const pixel_rect& a, const pixel_rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Pixels the bounding box of a and b covers beyond a and b themselves (overlaps counted twice,
// which only makes overlapping rectangles merge more readily).
long long waste(const pixel_rect& a, const pixel_rect& b) { return area(bounding(a, b)) - area(a) - area(b); }

// Close enough to keep as one: the bounding box is at most twice the two together.
bool worth_merging(const pixel_rect& a, const pixel_rect& b) { return waste(a, b) <= area(a) + area(b); }

}  // namespace

void dirty_area::add(const pixel_rect& r) {
    pixel_rect next = r.normalized();
    if (next.is_empty()) return;
    for (const pixel_rect& e : rects_)
        if (e.left <= next.left && e.top <= next.top && next.right <= e.right && next.bottom <= e.bottom) return;
    // A merged rectangle may now lie close to others: look again until none is.
    for (std::size_t i = 0; i < rects_.size();) {
        if (worth_merging(rects_[i], next)) {
            next = bounding(rects_[i], next);
            rects_[i] = rects_.back();
            rects_.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    // Room for the most it keeps and the one past them, at once: an area that grows rectangle by
    // rectangle would otherwise reallocate four times on its way there.
    if (rects_.capacity() == 0) rects_.reserve(max_rects + 1);
    rects_.push_back(next);
    if (rects_.size() <= max_rects) return;
    std::size_t best_i = 0, best_j = 1;
    long long best = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < rects_.size(); ++i)
        for (std::size_t j = i + 1; j < rects_.size(); ++j)
            if (const long long w = waste(rects_[i], rects_[j]); w < best) best = w, best_i = i, best_j = j;
    rects_[best_i] = bounding(rects_[best_i], rects_[best_j]);
    rects_[best_j] = rects_.back();
    rects_.pop_back();
}

void dirty_area::add(const dirty_area& other) {
    if (&other == this) return;
    for (const pixel_rect& r : other.rects_) add(r);
}

region dirty_area::to_region() const { return region::from_rects(rects_); }

}  // namespace qv::platform
