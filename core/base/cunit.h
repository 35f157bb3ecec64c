#pragma once
// A length with a unit. Percentages are relative to a base size in points that the caller
// supplies, so a setting in percent scales with the type size while one in points stays fixed.
// All arithmetic is single precision.

#include <cstdint>

class cunit {
public:
    // Unit numbers as stored in QVF text.
    enum : std::int32_t {
        unit_none = 0,
        unit_percent = 1,
        unit_point = 2,
        unit_q = 3,  // quarter millimetre
        unit_mm = 4,
        unit_inch = 5,
        unit_pica = 6,
    };
    // Bytes unit_suffix may write, terminator included.
    static constexpr int suffix_size = 3;

    cunit() = default;
    cunit(std::int32_t unit_, float value_) : unit(unit_), value(value_) {}
    cunit(const cunit&) = default;
    cunit& operator=(const cunit&) = default;
    virtual ~cunit() = default;

    // The length expressed in target_unit; a base below 1 pt counts as 12 pt. Unknown units give 0.
    float value_in(std::int32_t target_unit, float base) const;
    // Converts in place; a unitless length stays as it is.
    void set_unit(std::int32_t target_unit, float base);
    // The length in points, with the base taken as given.
    float to_points(float base) const;
    // "%", "pt", "q", "mm", "in", "pc", or a single blank for any other unit.
    void unit_suffix(char* out) const;

    std::int32_t unit = unit_point;
    float value = 0.0f;
};
