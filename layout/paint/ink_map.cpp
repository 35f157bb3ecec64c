#include "layout/paint/ink_map.h"

#include <algorithm>
#include <climits>

using qv::platform::corner_order;
using qv::platform::pixel_rect;

void ink_map::assign(std::vector<pixel_rect>& pieces) {
    next_ = 0;
    // The pieces claimed in the last map are not claimed in this one. Once in four billion maps the
    // count comes round, and the old claims are cleared.
    if (++paint_ == 0) {
        for (piece& p : pieces_) p.paint = 0;
        paint_ = 1;
    }
    // Sized once and filled in place: a paint lists a piece for each node it kept, copied or drew.
    const std::size_t size = pieces.size();
    pieces_.resize(size);
    reach_.resize(size);
    // A paint mostly lists its pieces in order (the walk puts a container's own piece back among
    // its children's), none empty: they are taken over in the pass that finds them so.
    {
        const pixel_rect* const listed = pieces.data();
        const pixel_rect* const listed_end = listed + size;
        piece* out = pieces_.data();
        int* reach_at = reach_.data();
        int reach = INT_MIN;
        // The left edge of the piece before: one further left is out of order at once, and only one
        // on the same left edge is ordered by its other edges.
        int left_before = INT_MIN;
        const pixel_rect* r = listed;
        for (; r != listed_end; ++r, ++out, ++reach_at) {
            // Its edges are read before the map is written (which might be the list, to the compiler).
            const int left = r->left, right = r->right;
            if (right <= left || r->bottom <= r->top) break;
            if (left <= left_before) [[unlikely]] {
                if (left < left_before || (r != listed && corner_order(*r, r[-1]))) break;
            }
            left_before = left;
            reach = std::max(reach, right);
            out->rect = *r;
            *reach_at = reach;
        }
        if (r == listed_end) return;
    }
    merge_stretches(pieces);
}

void ink_map::merge_stretches(std::vector<pixel_rect>& pieces) {
    // A paint lists its pieces in the order it drew them or took them along: a few stretches, each
    // from left to right already (the runs copied ahead, then the walk's). A few are merged straight
    // into the map, more sorted first.
    constexpr std::size_t k_most_merged = 8;
    struct stretch {
        const pixel_rect* at;
        const pixel_rect* end;
    };
    stretch stretches[k_most_merged];
    std::size_t count = 0;
    const pixel_rect* const all_end = pieces.data() + pieces.size();
    for (const pixel_rect* from = pieces.data(); from != all_end;) {
        if (count == k_most_merged) {
            std::sort(pieces.begin(), pieces.end(), corner_order);
            stretches[0] = {pieces.data(), all_end};
            count = 1;
            break;
        }
        const pixel_rect* to = from + 1;
        while (to != all_end && !corner_order(*to, to[-1])) ++to;
        stretches[count++] = {from, to};
        from = to;
    }
    std::size_t n = 0;
    int reach = INT_MIN;
    const auto add = [&](const pixel_rect& r) {
        if (r.is_empty()) return;
        take(pieces_[n], reach_[n], r, reach);
        ++n;
    };
    while (count > 1) {
        // The stretch whose next piece comes first (the earliest of equals, as a stable merge takes
        // it), and the one after it: the first gives every piece that comes before the other's next
        // at once (the stretches mostly lie apart, each over its own part of the picture).
        std::size_t first = 0;
        for (std::size_t i = 1; i < count; ++i)
            if (corner_order(*stretches[i].at, *stretches[first].at)) first = i;
        std::size_t second = first == 0 ? 1 : 0;
        for (std::size_t i = second + 1; i < count; ++i)
            if (i != first && corner_order(*stretches[i].at, *stretches[second].at)) second = i;
        const pixel_rect next = *stretches[second].at;
        stretch& from = stretches[first];
        const bool ties_first = first < second;
        do {
            add(*from.at);
            ++from.at;
        } while (from.at != from.end &&
                 (corner_order(*from.at, next) || (ties_first && !corner_order(next, *from.at))));
        if (from.at == from.end) {
            for (std::size_t i = first + 1; i < count; ++i) stretches[i - 1] = stretches[i];
            --count;
        }
    }
    if (count == 1)
        for (const pixel_rect* r = stretches[0].at; r != stretches[0].end; ++r) add(*r);
    pieces_.resize(n);
    reach_.resize(n);
}

bool ink_map::claim_searching(const pixel_rect& wanted, pixel_shift shift) {
    ++searches_;
    auto at = std::lower_bound(pieces_.begin(), pieces_.end(), wanted,
                               [](const piece& p, const pixel_rect& r) { return corner_order(p.rect, r); });
    for (; at != pieces_.end() && at->rect == wanted; ++at) {
        if (claimed(*at)) continue;
        at->paint = paint_;
        at->shift = shift;
        next_ = static_cast<std::size_t>(at - pieces_.begin()) + 1;
        return true;
    }
    return false;
}

const pixel_rect* ink_map::in_the_way(const pixel_rect& area, pixel_shift shift, std::size_t claimed_begin,
                                      std::size_t claimed_end) const {
    if (area.is_empty()) return nullptr;
    // Pieces before the first whose reach passes the area's left edge all end left of it.
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(reach_.begin(), reach_.end(), area.left) - reach_.begin());
    const std::size_t size = pieces_.size();
    // Most pieces near a run are its own, going its way: that is asked first.
    const auto in_the_way = [&](const piece& p) { return !(claimed(p) && p.shift == shift) && p.rect.meets(area); };
    // The pieces before those passed over, then those after them.
    if (i < claimed_begin && claimed_begin < claimed_end) {
        const std::size_t stop = std::min(claimed_begin, size);
        for (; i < stop && pieces_[i].rect.left < area.right; ++i)
            if (in_the_way(pieces_[i])) return &pieces_[i].rect;
        if (i < stop) return nullptr;
    }
    if (i >= claimed_begin && i < claimed_end) i = claimed_end;
    for (; i < size && pieces_[i].rect.left < area.right; ++i)
        if (in_the_way(pieces_[i])) return &pieces_[i].rect;
    return nullptr;
}
