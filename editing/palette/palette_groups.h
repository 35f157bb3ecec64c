#pragma once
// The cells of the template and symbol palettes as data: for every group (a palette button) the
// list of its cells, each one action with constant arguments. The palette-group handlers
// (palette_handlers.h) perform a cell by reading its row here; the palettes, their tear-off bars and
// the keyboard shortcuts all name a cell by (family, group, item).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

enum class palette_family : std::uint8_t { templates, symbols };

// What a cell does. Most cells are one inserter call with the row's arguments; the rest follow
// the rules of palette_handlers.cpp.
enum class palette_action : std::uint8_t {
    empty,          // a blank cell: nothing, no message, no beep
    symbol,         // the symbol `code`
    struck_symbol,  // the symbol `code`, then the negate group's strike-through item args[0]
    typed_char,     // the typed character `code` (automatic text style)
    styled_char,    // the typed character `code` in the fixed style args[0]
    template_item,  // the template of code `code` with args[0 .. arg_count)
    integral,       // the integral template `code` with (Shift held, args[0] sign type, args[1] count)
    space,          // the fixed space of space code `code`
    strut,          // a mathstrut, its ascent half, its descent half, a strut of height value args[0]
    strut_ascent,
    strut_descent,
    strut_h,
    align_mark,      // an alignment mark
    accent,          // an accent of code `code` at position args[0] on the character before the caret,
                     // or after a template the accent template of that position
    remove_accents,  // all accents off the character before the caret
    strike,          // an accent of code `code` through the character before the caret
    frame_dialog,    // a framed box of the type the frame dialog gives, or a change of the current frame
    matrix_dialog,   // a matrix of the size the matrix dialog gives, opened with args[0] x args[1]
    matrix_dots,     // the matrix args[0] x args[1], then the dots of pattern `code` in its cells
    root_index,      // a root with index, the index box holding the digit `code`
    power,           // a superscript holding the power `code` (a digit, or -1), the caret after it
    spaced_hyphen,   // a zero space, a hyphen and a zero space, as one step
    preferences,     // the spacing preferences of the active document; inserts nothing
};

struct palette_item {
    palette_action action = palette_action::empty;
    std::int32_t code = 0;
    std::array<std::int32_t, 4> args{};
    std::uint8_t arg_count = 0;

    std::span<const std::int32_t> arguments() const { return {args.data(), arg_count}; }
};

struct palette_group {
    std::string_view name;  // the handler's name without "cdo_": "fence", "ugreek" ...
    std::span<const palette_item> items;
};

inline constexpr int k_palette_group_count = 18;

// The groups by number, in button order.
enum template_group : int {
    group_fence,
    group_fraction,
    group_sbspscript,
    group_accent,
    group_negate,
    group_root,
    group_integral,
    group_sum,
    group_largeop,
    group_limit,
    group_overbar,
    group_overarrow,
    group_longarrow,
    group_matrix,
    group_box,
    group_space,
    group_phantom,
    group_align,
};
enum symbol_group : int {
    group_ugreek,
    group_lgreek,
    group_arrow,
    group_cup,
    group_ncup,
    group_leq,
    group_nleq,
    group_triangle,
    group_dddot,
    group_doteqdot,
    group_pm,
    group_oplus,
    group_therefore,
    group_etc,
    group_shap,
    group_mathbb,
    group_mathcal,
    group_mathfrak,
};

// The 18 groups of a family, in button order.
std::span<const palette_group> palette_groups(palette_family family);
// A group by family and number; null outside 0-17.
const palette_group* palette_group_at(palette_family family, int group);
// A group by name in either family; false when no group has the name.
bool find_palette_group(std::string_view name, palette_family& family, int& group);

// The matrix cells the dotted matrix items fill (palette_action::matrix_dots).
enum : std::int32_t {
    k_dots_row = 0,     // "\cdots" in the second column
    k_dots_column = 1,  // "\vdots" in the second row
    k_dots_square = 2,  // the 3 x 3 pattern: cdots above and below, vdots beside, ddots in the centre
};
// The power of the superscript item with a minus sign ("-1").
inline constexpr std::int32_t k_power_minus_one = -1;
