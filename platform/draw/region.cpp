/*
 * Keeps a pixel set as bands sorted top to bottom, each band a run of rows sharing one sorted list
 * of disjoint spans. from_rects builds such a list by sweeping the distinct top and bottom edges
 * of its rectangles. The three set operations go through combine, which walks the band edges of
 * both regions and hands each stretch of rows to combine_spans, which walks the span edges the
 * same way. Both builders join a new band into the one above when it touches it and has equal
 * spans, and neither keeps a band without spans; bounds() and contains() rely on that.
 */
#include "platform/draw/region.h"

#include <algorithm>

namespace qv::platform {

// Normalized first, so a rectangle given with swapped corners still counts; an empty one leaves
// the region without bands.
region::region(const pixel_rect& r) {
    const pixel_rect n = r.normalized();
    if (!n.is_empty()) bands_.push_back({n.top, n.bottom, {{n.left, n.right}}});
}

region region::from_rects(std::span<const pixel_rect> rects) {
    // A single rectangle (a small change's area) needs no sweep.
    if (rects.size() == 1) return region(rects.front());
    // Sorting by top lets `next` hand the rectangles to the sweep in order; empty ones are dropped
    // here.
    std::vector<pixel_rect> by_top;
    by_top.reserve(rects.size());
    for (const auto& r : rects)
        if (const pixel_rect n = r.normalized(); !n.is_empty()) by_top.push_back(n);
    std::sort(by_top.begin(), by_top.end(), [](const pixel_rect& a, const pixel_rect& b) { return a.top < b.top; });
    // Every distinct top and bottom edge, sorted: between two neighbours no rectangle starts or
    // ends, so each slab has one fixed set of covering rectangles.
    std::vector<int> ys;
    ys.reserve(2 * by_top.size());
    for (const auto& r : by_top) ys.push_back(r.top), ys.push_back(r.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    region out;
    std::vector<const pixel_rect*> active;
    std::vector<span> row;
    active.reserve(by_top.size());
    row.reserve(by_top.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        // A rectangle joins `active` at the slab where its top begins, so its bottom then lies
        // below y0; it leaves at the first slab starting at or after its bottom.
        std::erase_if(active, [&](const pixel_rect* r) { return r->bottom <= y0; });
        while (next < by_top.size() && by_top[next].top <= y0) active.push_back(&by_top[next++]);
        // A slab no rectangle covers is skipped, so the next band found does not touch the last
        // one kept and starts a band of its own.
        if (active.empty()) continue;
        row.clear();
        for (const pixel_rect* r : active) row.push_back({r->left, r->right});
        std::sort(row.begin(), row.end(), [](const span& a, const span& b) { return a.left < b.left; });
        // Overlapping and touching spans merged in place; a band like the one above only lengthens it.
        std::size_t kept = 0;
        // For example spans {0,5}, {3,8}, {8,10}, {12,14} become {0,10} and {12,14}: a span
        // starting at or before the kept one's right end extends it.
        for (std::size_t i = 1; i < row.size(); ++i) {
            if (row[i].left <= row[kept].right)
                row[kept].right = std::max(row[kept].right, row[i].right);
            else
                row[++kept] = row[i];
        }
        row.resize(kept + 1);
        // Rectangles {0,0,10,10} and {5,5,15,15} give slabs 0-5, 5-10 and 10-15 with spans {0,10},
        // {0,15} and {5,15}; only touching bands with equal spans are joined.
        if (!out.bands_.empty() && out.bands_.back().bottom == y0 && out.bands_.back().spans == row)
            out.bands_.back().bottom = y1;
        else
            out.bands_.push_back({y0, y1, row});
    }
    return out;
}

// Both combinations walk the edges of two sorted lists at once, lefts (tops) at even places and
// rights (bottoms) at odd ones: after the edges up to x, an odd count passed means x lies inside.
// Touching pieces pass two edges at once and stay inside.

std::vector<region::span> region::combine_spans(const std::vector<span>& a, const std::vector<span>& b, op how) {
    // One side empty: the other side or nothing, without a walk.
    if (b.empty()) return how == op::intersect ? std::vector<span>{} : a;
    if (a.empty()) return how == op::unite ? b : std::vector<span>{};
    const auto edge = [](const std::vector<span>& v, std::size_t i) {
        return i % 2 == 0 ? v[i / 2].left : v[i / 2].right;
    };
    const std::size_t na = 2 * a.size(), nb = 2 * b.size();
    std::size_t ia = 0, ib = 0;
    std::vector<span> out;
    // x0 starts at the leftmost edge of either list; each turn passes the edges at x0, then
    // decides the stretch from x0 to the nearer next edge x1.
    int x0 = std::min(a.front().left, b.front().left);
    for (;;) {
        while (ia < na && edge(a, ia) == x0) ++ia;
        while (ib < nb && edge(b, ib) == x0) ++ib;
        if (ia == na && ib == nb) break;
        // A list whose edges are all passed lies outside from here on.
        const int x1 = ia == na ? edge(b, ib) : ib == nb ? edge(a, ia) : std::min(edge(a, ia), edge(b, ib));
        const bool in_a = ia % 2 == 1, in_b = ib % 2 == 1;
        // Subtracting {5,15} from {0,10}: the stretch 0-5 lies in a only and is kept, 5-10 lies in
        // both and is dropped, 10-15 lies in b only, giving {0,5}.
        const bool in = how == op::unite ? (in_a || in_b) : how == op::subtract ? (in_a && !in_b) : (in_a && in_b);
        if (in) {
            // Extending a stretch that begins where the last one ended keeps spans maximal:
            // uniting {0,5} with {5,9} gives one span {0,9}.
            if (!out.empty() && out.back().right == x0)
                out.back().right = x1;
            else
                out.push_back({x0, x1});
        }
        x0 = x1;
    }
    return out;
}

region region::combine(const region& a, const region& b, op how) {
    if (b.bands_.empty()) return how == op::intersect ? region{} : a;
    if (a.bands_.empty()) return how == op::unite ? b : region{};
    const auto edge = [](const std::vector<band>& v, std::size_t i) {
        return i % 2 == 0 ? v[i / 2].top : v[i / 2].bottom;
    };
    // Stands for the spans of rows outside every band of one side, so combine_spans sees that side
    // as empty there; static so the references below can bind to it.
    static const std::vector<span> none;
    const std::size_t na = 2 * a.bands_.size(), nb = 2 * b.bands_.size();
    std::size_t ia = 0, ib = 0;
    region out;
    int y0 = std::min(a.bands_.front().top, b.bands_.front().top);
    for (;;) {
        while (ia < na && edge(a.bands_, ia) == y0) ++ia;
        while (ib < nb && edge(b.bands_, ib) == y0) ++ib;
        if (ia == na && ib == nb) break;
        const int y1 = ia == na   ? edge(b.bands_, ib)
                       : ib == nb ? edge(a.bands_, ia)
                                  : std::min(edge(a.bands_, ia), edge(b.bands_, ib));
        // An odd count of passed band edges means y0 lies inside a band, whose spans cover the
        // whole stretch.
        const auto& sa = ia % 2 == 1 ? a.bands_[ia / 2].spans : none;
        const auto& sb = ib % 2 == 1 ? b.bands_[ib / 2].spans : none;
        auto spans = combine_spans(sa, sb, how);
        // Rows where the combination is empty get no band, and an equal band touching the last one
        // is joined to it, so the result is canonical too.
        if (!spans.empty()) {
            if (!out.bands_.empty() && out.bands_.back().bottom == y0 && out.bands_.back().spans == spans)
                out.bands_.back().bottom = y1;
            else
                out.bands_.push_back({y0, y1, std::move(spans)});
        }
        y0 = y1;
    }
    return out;
}

region& region::unite(const region& other) {
    *this = combine(*this, other, op::unite);
    return *this;
}

region& region::subtract(const region& other) {
    *this = combine(*this, other, op::subtract);
    return *this;
}

region& region::intersect(const region& other) {
    *this = combine(*this, other, op::intersect);
    return *this;
}

region& region::offset(int dx, int dy) {
    // Moving every edge by the same amount keeps the order and the joins, so the result stays
    // canonical.
    for (auto& band : bands_) {
        band.top += dy;
        band.bottom += dy;
        for (auto& s : band.spans) s.left += dx, s.right += dx;
    }
    return *this;
}

bool region::contains(int x, int y) const {
    for (const auto& band : bands_) {
        // Bands are sorted by top, so once y lies above one, no later band holds it.
        if (y < band.top) return false;
        if (y >= band.bottom) continue;
        for (const auto& s : band.spans)
            if (x >= s.left && x < s.right) return true;
        // Bands do not overlap, so y lies in this band alone and no other band can hold x.
        return false;
    }
    return false;
}

pixel_rect region::bounds() const {
    if (bands_.empty()) return {};
    // Top and bottom come from the first and last bands; left and right need every band, read from
    // each band's first and last span since spans are sorted and no band is stored without spans.
    pixel_rect r{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
                 bands_.back().bottom};
    for (const auto& band : bands_) {
        r.left = std::min(r.left, band.spans.front().left);
        r.right = std::max(r.right, band.spans.back().right);
    }
    return r;
}

std::vector<pixel_rect> region::rects() const {
    std::vector<pixel_rect> out;
    for (const auto& band : bands_)
        for (const auto& s : band.spans) out.push_back({s.left, band.top, s.right, band.bottom});
    return out;
}

}  // namespace qv::platform
