#pragma once
// Small value types of the equation settings: a style entry, a built-in function name and an
// arrowhead outline.

#include <cstdint>
#include <memory>

#include "core/base/myclassarray.h"
#include "core/base/mypoint.h"
#include "core/base/mystring.h"

// Face bits of a style.
inline constexpr std::int32_t ceqn_face_bold = 1;
inline constexpr std::int32_t ceqn_face_italic = 2;

class ceqn_style {
public:
    ceqn_style() = default;
    ceqn_style(const char* name_, std::int32_t value_) : name(name_), value(value_) {}
    ceqn_style(const ceqn_style& other) = default;
    ceqn_style& operator=(const ceqn_style& other) = default;
    virtual ~ceqn_style() = default;

    mystring name;           // font name
    std::int32_t value = 0;  // face bits
};

class ceqn_function {
public:
    ceqn_function(const char* name_, std::int32_t value_) : name(name_), value(value_) {}
    ceqn_function(const ceqn_function&) = default;
    virtual ~ceqn_function() = default;

    mystring name;
    // 0 for names whose limits go under and over them when Plain TeX is read, 1 for the others.
    std::int32_t value = 0;
};

// An arrowhead outline needs its two shaft joins, two wing tips and tip.
inline constexpr std::uint32_t ceqn_arrowhead_min_points = 5;

// An arrowhead outline of integer points in the glyph's own units.
class ceqn_glyph {
public:
    ceqn_glyph() = default;
    ceqn_glyph(const ceqn_glyph&) = delete;
    ceqn_glyph& operator=(const ceqn_glyph&) = delete;
    virtual ~ceqn_glyph() = default;

    // Copies value, length, height and count, then the other glyph's first `count` points.
    void assign(const ceqn_glyph& other);
    // The i-th point, null when out of range.
    mypoint* point_at(std::uint32_t i) const;
    // Rebuild the outline from height a, length b, notch c, shaft d and value e (the halvings
    // truncate toward zero). Left: tip at x = 0; right: tip at x = max(b, c).
    void set_left_arrowhead(int a, int b, int c, int d, int e);
    void set_right_arrowhead(int a, int b, int c, int d, int e);
    // Replaces the outline by `n` given points.
    void set_points(std::uint32_t n, const mypoint* points, std::int32_t value_, std::int32_t length_,
                    std::int32_t height_);
    bool same_as(const ceqn_glyph& other) const;
    // Whether arrows can be sized and drawn from the outline: a scale (value) above 0, a length and
    // height not below 0 and the points of a whole head. Files, settings and dialogs may hand in
    // others; whoever draws with one takes the built-in head instead.
    bool usable_arrowhead() const;

    std::uint32_t count = 0;
    std::int32_t value = 0;
    std::int32_t length = 0;
    std::int32_t height = 0;

private:
    // An outline of a few points (the built-in heads have five) is held in place, a longer one on
    // the heap: every equation holds two heads, and a block for each point cost more than making
    // the rest of an empty equation.
    static constexpr std::uint32_t held_points = 8;
    mypoint* stored() const { return more_ != nullptr ? more_.get() : const_cast<mypoint*>(held_); }
    // Replaces the points by n points from `from` (which may be null when n is 0).
    void store(std::uint32_t n, const mypoint* from);

    mypoint held_[held_points];
    std::unique_ptr<mypoint[]> more_;
    std::uint32_t stored_count_ = 0;
};
