#pragma once
// An integer rectangle in layout units. It need not be normalised: width and height are absolute
// differences, and contains() tests the edges in the stored order.

#include <cstdint>

#include "core/base/mypoint.h"

class myrect {
public:
    myrect() = default;
    myrect(const myrect&) = default;
    myrect& operator=(const myrect&) = default;
    virtual ~myrect() = default;

    std::int32_t width() const { return absolute_difference(right, left); }
    std::int32_t height() const { return absolute_difference(bottom, top); }

    // Edges moved past the int range stop at its ends.
    void offset(std::int32_t dx, std::int32_t dy) {
        left = moved(left, dx);
        right = moved(right, dx);
        top = moved(top, dy);
        bottom = moved(bottom, dy);
    }
    void set(std::int32_t left_, std::int32_t top_, std::int32_t right_, std::int32_t bottom_) {
        left = left_;
        top = top_;
        right = right_;
        bottom = bottom_;
    }
    void set_from(const myrect& other) { *this = other; }
    myrect& assign(const myrect& other) { return *this = other; }
    bool equals(const myrect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool contains(const mypoint& p) const { return contains_xy(p.x, p.y); }
    bool contains_xy(std::int32_t x, std::int32_t y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

private:
    static std::int32_t moved(std::int32_t v, std::int32_t d) {
        const std::int64_t w = std::int64_t{v} + d;
        if (w > INT32_MAX) return INT32_MAX;
        if (w < INT32_MIN) return INT32_MIN;
        return static_cast<std::int32_t>(w);
    }
    // Computed wide: the difference of two extreme coordinates does not fit 32 bits.
    static std::int32_t absolute_difference(std::int32_t a, std::int32_t b) {
        const std::int64_t d = std::int64_t{a} - b;
        return static_cast<std::int32_t>(d < 0 ? -d : d);
    }
};
