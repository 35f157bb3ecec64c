/*
 * Stores arrowhead outlines in ceqn_glyph, keeping up to eight points in a buffer inside the
 * object and more on the heap; store picks the place, and assign, set_points and both arrowhead
 * builders go through it. count is the outline's stated length and may exceed the points actually
 * stored. point_at checks stored_count_, so same_as and usable_arrowhead reject outlines that fall
 * short.
 */
#include "core/model/ceqn_values.h"

#include <algorithm>
#include <memory>

namespace {
constexpr std::uint32_t k_arrowhead_points = 5;
}

void ceqn_glyph::store(std::uint32_t n, const mypoint* from) {
    // More than held_points (8) go to the heap; eight or fewer use held_ and free any heap block.
    if (n > held_points) {
        // Made before anything changes, so that a failed allocation leaves the outline as it was.
        std::unique_ptr<mypoint[]> more(new mypoint[n]);
        std::copy(from, from + n, more.get());
        more_ = std::move(more);
    } else {
        more_.reset();
        std::copy(from, from + n, held_);
    }
    stored_count_ = n;
}

void ceqn_glyph::assign(const ceqn_glyph& other) {
    if (&other == this) return;
    // Equations and readers mostly hold the built-in arrowheads: nothing to copy for the same ones.
    if (stored_count_ == count && same_as(other)) return;
    // The other outline's first `count` points, as many of them as it holds.
    store(std::min(other.count, other.stored_count_), other.stored());
    value = other.value;
    length = other.length;
    height = other.height;
    count = other.count;
}

mypoint* ceqn_glyph::point_at(std::uint32_t i) const { return i < stored_count_ ? stored() + i : nullptr; }

void ceqn_glyph::set_points(std::uint32_t n, const mypoint* pts, std::int32_t value_, std::int32_t length_,
                            std::int32_t height_) {
    // A null pts stores nothing while count still becomes n, so point_at gives null and
    // usable_arrowhead fails.
    store(pts != nullptr ? n : 0, pts);
    count = n;
    value = value_;
    length = length_;
    height = height_;
}

void ceqn_glyph::set_left_arrowhead(int a, int b, int c, int d, int e) {
    // For a = 10, b = 6, c = 4, d = 2: (4,6), (6,10), (0,5), (6,0), (4,4).
    const mypoint outline[k_arrowhead_points] = {
        {c, (a + d) / 2}, {b, a}, {0, a / 2}, {b, 0}, {c, (a - d) / 2},
    };
    set_points(k_arrowhead_points, outline, e, b, a);
}

void ceqn_glyph::set_right_arrowhead(int a, int b, int c, int d, int e) {
    const int tip = std::max(b, c);
    // The join sits at b - c when b exceeds c, else at 0.
    const int joint = b > c ? b - c : 0;
    const mypoint outline[k_arrowhead_points] = {
        {joint, (a - d) / 2}, {tip - b, 0}, {tip, a / 2}, {tip - b, a}, {joint, (a + d) / 2},
    };
    set_points(k_arrowhead_points, outline, e, b, a);
}

bool ceqn_glyph::same_as(const ceqn_glyph& other) const {
    if (count != other.count || value != other.value || length != other.length || height != other.height) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const mypoint* p = point_at(i);
        const mypoint* q = other.point_at(i);
        if (p == nullptr || q == nullptr || !p->equals(*q)) return false;
    }
    return true;
}

bool ceqn_glyph::usable_arrowhead() const {
    if (value <= 0 || length < 0 || height < 0 || count < ceqn_arrowhead_min_points) return false;
    // The last stated point must actually be stored.
    return point_at(count - 1) != nullptr;
}
