#include "core/model/ceqn_values.h"

#include <algorithm>
#include <memory>

namespace {
constexpr std::uint32_t k_arrowhead_points = 5;
}

void ceqn_glyph::append_point(int x, int y) {
    // Held until the array has it, so that a failed growth does not leak the point.
    std::unique_ptr<mypoint> p(new mypoint(x, y));
    mypoint* raw = p.get();
    if (points.append(&raw, 1)) p.release();
}

void ceqn_glyph::assign(const ceqn_glyph& other) {
    if (&other == this) return;
    // Equations and readers mostly hold the built-in arrowheads: no new points for the same ones.
    if (points.count() == count && same_as(other)) return;
    points.clear();
    value = other.value;
    length = other.length;
    height = other.height;
    count = other.count;
    for (std::uint32_t i = 0; i < other.count; ++i) {
        const mypoint* p = other.point_at(i);
        if (p == nullptr) break;
        append_point(p->x, p->y);
    }
}

mypoint* ceqn_glyph::point_at(std::uint32_t i) const {
    mypoint* p = nullptr;
    return points.get(i, &p) ? p : nullptr;
}

void ceqn_glyph::set_points(std::uint32_t n, const mypoint* pts, std::int32_t value_, std::int32_t length_,
                            std::int32_t height_) {
    points.clear();
    for (std::uint32_t i = 0; i < n; ++i) append_point(pts[i].x, pts[i].y);
    count = n;
    value = value_;
    length = length_;
    height = height_;
}

void ceqn_glyph::set_left_arrowhead(int a, int b, int c, int d, int e) {
    const mypoint outline[k_arrowhead_points] = {
        {c, (a + d) / 2}, {b, a}, {0, a / 2}, {b, 0}, {c, (a - d) / 2},
    };
    set_points(k_arrowhead_points, outline, e, b, a);
}

void ceqn_glyph::set_right_arrowhead(int a, int b, int c, int d, int e) {
    const int tip = std::max(b, c);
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
    return point_at(count - 1) != nullptr;
}
