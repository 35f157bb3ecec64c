// The sixteen pages of spacing lengths of the Equation Preferences, in the order of their tabs:
// each page's heading and notes, and its rows top to bottom with the spacing length each edits,
// the units its unit list offers, the rule its typed text is held to and the equation its picture
// shows. The export margin page and the gap-table page are not among them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/model/ceqn.h"

namespace qv::app {

// What a row's unit list offers. Percent-only rows list "%" alone: the fixed ones show their
// number under "%" whatever unit the length carries; the others select the stored unit's entry
// like a full row (and have none selected when it is not percent).
enum class row_units { all, percent_fixed, percent_by_unit };

// What typing into a row's field is held to: nothing, the range of its unit (a message, then the
// unit's replacement), or a clamp between two whole numbers (silently).
enum class row_rule { none, range_by_unit, clamp };

struct spacing_row {
    int spacing;
    row_units units = row_units::all;
    row_rule rule = row_rule::range_by_unit;
    int clamp_low = 0;
    int clamp_high = 0;
    // The equation the row's picture shows, when it differs from the page's.
    const char* picture = nullptr;
};

struct spacing_page {
    const char* heading;
    // Notes above the rows and below them ("" for none).
    const char* note_above;
    const char* note_below;
    // The equation the page's pictures show: Plain TeX ("$$ ... $$") or QVF text.
    const char* picture;
    std::span<const spacing_row> rows;
};

inline constexpr int k_spacing_length_page_count = 16;
std::span<const spacing_page> spacing_length_pages();

// The equation a row's picture shows.
std::string_view picture_of(const spacing_page& page, const spacing_row& row);

// The bound a clamp row's field is given instead of `value`, or none when the value stands (and
// for rows of the other rules).
std::optional<int> clamp_replacement(const spacing_row& row, double value);

}  // namespace qv::app
