/*
 * A pair of coordinates with copying and exact comparison. equals needs both coordinates to match,
 * and is_zero holds only at (0, 0).
 */
#pragma once
// An integer point in layout units.

#include <cstdint>

class mypoint {
public:
    mypoint() = default;
    mypoint(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
    mypoint(const mypoint&) = default;
    mypoint& operator=(const mypoint&) = default;
    virtual ~mypoint() = default;

    void set(std::int32_t x_, std::int32_t y_) {
        x = x_;
        y = y_;
    }
    void assign(const mypoint& other) { *this = other; }
    bool is_zero() const { return x == 0 && y == 0; }
    bool equals(const mypoint& other) const { return x == other.x && y == other.y; }

    std::int32_t x = 0;
    std::int32_t y = 0;
};
