#include "layout/paint/ink_map.h"

#include <algorithm>

using qv::platform::corner_order;
using qv::platform::pixel_rect;

void ink_map::assign(std::vector<pixel_rect>& pieces) {
    std::erase_if(pieces, [](const pixel_rect& r) { return r.is_empty(); });
    // A paint lists its pieces in the order it drew them or took them along: a few stretches, each
    // from left to right already (the runs copied ahead, then the walk's). A few are merged, more sorted.
    constexpr std::size_t k_most_merged = 8;
    std::size_t stretch_ends[k_most_merged];
    std::size_t stretches = 0;
    for (auto from = pieces.begin(); from != pieces.end() && stretches <= k_most_merged;) {
        from = std::is_sorted_until(from, pieces.end(), corner_order);
        if (stretches < k_most_merged) stretch_ends[stretches] = static_cast<std::size_t>(from - pieces.begin());
        ++stretches;
    }
    if (stretches > k_most_merged) {
        std::sort(pieces.begin(), pieces.end(), corner_order);
    } else {
        for (std::size_t i = 1; i < stretches; ++i)
            std::inplace_merge(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(stretch_ends[i - 1]),
                               pieces.begin() + static_cast<std::ptrdiff_t>(stretch_ends[i]), corner_order);
    }
    next_ = 0;
    // Sized once and filled in place: a paint lists a piece for each node it kept, copied or drew.
    const std::size_t n = pieces.size();
    pieces_.resize(n);
    reach_.resize(n);
    int reach = n == 0 ? 0 : pieces.front().right;
    for (std::size_t i = 0; i < n; ++i) {
        const pixel_rect& r = pieces[i];
        pieces_[i] = {r, {}, false};
        reach = std::max(reach, r.right);
        reach_[i] = reach;
    }
}

bool ink_map::claim_searching(const pixel_rect& wanted, pixel_shift shift) {
    auto at = std::lower_bound(pieces_.begin(), pieces_.end(), wanted,
                               [](const piece& p, const pixel_rect& r) { return corner_order(p.rect, r); });
    for (; at != pieces_.end() && at->rect == wanted; ++at) {
        if (at->claimed) continue;
        at->claimed = true;
        at->shift = shift;
        next_ = static_cast<std::size_t>(at - pieces_.begin()) + 1;
        return true;
    }
    return false;
}

const pixel_rect* ink_map::in_the_way(const pixel_rect& area, pixel_shift shift) const {
    if (area.is_empty()) return nullptr;
    // Pieces before the first whose reach passes the area's left edge all end left of it.
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(reach_.begin(), reach_.end(), area.left) - reach_.begin());
    for (; i < pieces_.size() && pieces_[i].rect.left < area.right; ++i) {
        const piece& p = pieces_[i];
        // Most pieces near a run are its own, going its way: that is asked first.
        if (!(p.claimed && p.shift == shift) && p.rect.meets(area)) return &p.rect;
    }
    return nullptr;
}
