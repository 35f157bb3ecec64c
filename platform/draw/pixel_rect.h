// Integer points and rectangles in device or logical pixels. A rectangle covers the pixels from its
// left/top edge up to but not including its right/bottom edge.
#pragma once

#include <algorithm>
#include <climits>

namespace qv::platform {

struct pixel_point {
    int x = 0;
    int y = 0;
    bool operator==(const pixel_point&) const = default;
};

struct pixel_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Always inline: the paint's walks ask these of every node in loops the compiler otherwise
    // leaves calls in, once they have grown large.
    [[gnu::always_inline]] bool operator==(const pixel_rect&) const = default;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    [[gnu::always_inline]] bool is_empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    [[gnu::always_inline]] pixel_rect offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    [[gnu::always_inline]] pixel_rect intersect(const pixel_rect& o) const {
        pixel_rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                     std::min(bottom, o.bottom)};
        return r.is_empty() ? pixel_rect{} : r;
    }
    [[gnu::always_inline]] bool meets(const pixel_rect& o) const {
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    // The smallest rectangle covering both (an empty one adds nothing).
    [[gnu::always_inline]] pixel_rect united(const pixel_rect& o) const {
        if (o.is_empty()) return *this;
        if (is_empty()) return o;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    // The same rectangle with left <= right and top <= bottom.
    pixel_rect normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
};

// The smallest rectangle covering rectangles taken one by one, as united() gathers them (an empty one
// adds nothing), kept in four running edges rather than tested for emptiness at every step.
class pixel_bounds {
public:
    [[gnu::always_inline]] void add(const pixel_rect& r) {
        if (r.is_empty()) [[unlikely]]
            return;
        left_ = std::min(left_, r.left), top_ = std::min(top_, r.top);
        right_ = std::max(right_, r.right), bottom_ = std::max(bottom_, r.bottom);
    }
    pixel_rect rect() const { return left_ <= right_ ? pixel_rect{left_, top_, right_, bottom_} : pixel_rect{}; }

private:
    int left_ = INT_MAX, top_ = INT_MAX, right_ = INT_MIN, bottom_ = INT_MIN;
};

// The parts of `r` outside `hole`, which it meets, as up to four rectangles passed to `add`: the bands
// above and below the hole, and the sides between them.
template <typename Add>
void pieces_outside(const pixel_rect& r, const pixel_rect& hole, Add&& add) {
    const int top = std::max(r.top, hole.top), bottom = std::min(r.bottom, hole.bottom);
    if (r.top < top) add(pixel_rect{r.left, r.top, r.right, top});
    if (r.left < hole.left) add(pixel_rect{r.left, top, hole.left, bottom});
    if (hole.right < r.right) add(pixel_rect{hole.right, top, r.right, bottom});
    if (bottom < r.bottom) add(pixel_rect{r.left, bottom, r.right, r.bottom});
}

// Orders rectangles by left, top, right and bottom edge: for sorting and searching lists of them. A
// function object rather than a function, so that the algorithms it is handed to call it inline at every
// optimisation level (a forced-inline function passed by pointer is an indirect call GCC refuses).
struct corner_order_fn {
    [[gnu::always_inline]] bool operator()(const pixel_rect& a, const pixel_rect& b) const {
        if (a.left != b.left) return a.left < b.left;
        if (a.top != b.top) return a.top < b.top;
        if (a.right != b.right) return a.right < b.right;
        return a.bottom < b.bottom;
    }
};
inline constexpr corner_order_fn corner_order{};

}  // namespace qv::platform
