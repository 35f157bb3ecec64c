#pragma once
// The codes that select a template's or a stretchy symbol's element object, the spacing classes
// that index the gap table, and the spacing classes each template gives its neighbours.

#include <cstdint>

#include "core/services/ceqn_element.h"

// Template codes: the subkind of a template node (kind 4).
enum class ctempl_code : std::int32_t {
    left_right = 0,
    left = 1,
    right = 2,
    upper_horizontal = 3,
    lower_horizontal = 4,
    mid = 5,
    vertical_fraction = 6,
    script_vertical_fraction = 7,
    diagonal_fraction = 8,
    script_diagonal_fraction = 9,
    slash_fraction = 10,
    sqrt = 11,
    root_of = 12,
    division = 13,
    division_quotient = 14,
    subscript_superscript = 15,
    subscript = 16,
    superscript = 17,
    lsubscript_lsuperscript = 18,
    lsubscript = 19,
    lsuperscript = 20,
    under_over_script = 21,
    under_script = 22,
    over_script = 23,
    op_sub_super = 24,
    op_sub = 25,
    op_super = 26,
    op_under_over = 27,
    op_under = 28,
    op_over = 29,
    int_box = 30,
    int_sub_box = 31,
    int_sub_super_box = 32,
    int_under_box = 33,
    int_under_over_box = 34,
    op_box = 35,
    op_sub_box = 36,
    op_sub_super_box = 37,
    op_under_box = 38,
    op_under_over_box = 39,
    arrow_under_over_box = 40,
    arrow_under_box = 41,
    arrow_over_box = 42,
    underarrow = 43,
    overarrow = 44,
    under = 45,
    over = 46,
    matrix = 47,
    left_accent = 48,
    upper_accent = 49,
    right_accent = 50,
    equation = 51,
    buildrel = 52,
    wide = 53,
    rdivision = 54,
    rdivision_quotient = 55,
    negate = 56,
    box = 57,
    slot_full = 58,
    slot_symbol = 59,
    angle_division = 60,
    rsqrt = 61,
    rroot_of = 62,
    centerarrow = 63,
};

// Stretchy-symbol codes: the subkind of a stretchy-symbol node (kind 7). Codes 60 and 61 are drawn
// as code 25 but keep their own code in the node and in the text.
enum class cvariable_code : std::int32_t {
    sqrt = 0,
    integral = 1,
    ointegral = 2,
    lparen = 3,
    rparen = 4,
    lbracket = 5,
    rbracket = 6,
    lbrace = 7,
    rbrace = 8,
    langle = 9,
    rangle = 10,
    lfloor = 11,
    rfloor = 12,
    lceil = 13,
    rceil = 14,
    overbrace = 15,
    underbrace = 16,
    overbracket = 17,
    underbracket = 18,
    overparen = 19,
    underparen = 20,
    slash = 21,
    vertical_line = 22,
    horizontal_line = 23,
    vertical_double_line = 24,
    horizontal_double_line = 25,
    uparrow = 26,
    downarrow = 27,
    updownarrow = 28,
    leftarrow = 29,
    rightarrow = 30,
    leftrightarrow = 31,
    division = 32,
    lbbracket = 33,
    rbbracket = 34,
    rdivision = 35,
    backslash = 36,
    cross = 37,
    box = 38,
    lopenbracket = 39,
    ropenbracket = 40,
    overtilde = 41,
    overhat = 42,
    oint_arrow_r = 43,
    oint_arrow_l = 44,
    sright_lleft_arrows = 45,
    lright_sleft_arrows = 46,
    lright_lleft_arrows = 47,
    sright_lleft_harpoons = 48,
    lright_sleft_harpoons = 49,
    lright_lleft_harpoons = 50,
    left_harpoon_up = 51,
    left_harpoon_down = 52,
    right_harpoon_up = 53,
    right_harpoon_down = 54,
    angle_division = 55,
    angle_division_variable = 56,
    vertical_triple_line = 57,
    horizontal_triple_line = 58,
    horizontal_transparent_line = 59,
    horizontal_double_line_b = 60,
    horizontal_double_line_c = 61,
    rsqrt = 62,
};

// The spacing classes: the columns and first eleven rows of the equation's gap table. Row 11
// holds the gaps around function names and the table's switches.
enum class spacing_class : std::int32_t {
    ordinary = 0,
    large_operator = 1,
    single_operator = 2,
    binary_operator = 3,
    relation = 4,
    opening = 5,
    closing = 6,
    punctuation = 7,
    inner_template = 8,
    alphabet = 9,
    numeric = 10,
};
inline constexpr int spacing_class_count = 11;

// The label the user interface shows for class c; "" outside 0-10.
const char* spacing_class_label(int c);

// The classes a template gives its left and right neighbours.
struct ctempl_spacing_pair {
    std::int32_t left;
    std::int32_t right;
};

inline constexpr ctempl_spacing_pair ctempl_spacing_pairs[ctempl_code_count] = {
    {5, 6},  // 0 left_right
    {5, 0},  // 1 left
    {0, 6},  // 2 right
    {8, 8},  // 3 upper_horizontal
    {8, 8},  // 4 lower_horizontal
    {8, 8},  // 5 mid
    {8, 8},  // 6 vertical_fraction
    {8, 8},  // 7 script_vertical_fraction
    {8, 8},  // 8 diagonal_fraction
    {8, 8},  // 9 script_diagonal_fraction
    {8, 8},  // 10 slash_fraction
    {8, 8},  // 11 sqrt
    {8, 8},  // 12 root_of
    {8, 8},  // 13 division
    {8, 8},  // 14 division_quotient
    {0, 8},  // 15 subscript_superscript
    {0, 8},  // 16 subscript
    {0, 8},  // 17 superscript
    {8, 0},  // 18 lsubscript_lsuperscript
    {8, 0},  // 19 lsubscript
    {8, 0},  // 20 lsuperscript
    {0, 0},  // 21 under_over_script
    {0, 0},  // 22 under_script
    {0, 0},  // 23 over_script
    {1, 0},  // 24 op_sub_super
    {1, 0},  // 25 op_sub
    {1, 0},  // 26 op_super
    {1, 0},  // 27 op_under_over
    {1, 0},  // 28 op_under
    {1, 0},  // 29 op_over
    {1, 0},  // 30 int_box
    {1, 0},  // 31 int_sub_box
    {1, 0},  // 32 int_sub_super_box
    {1, 0},  // 33 int_under_box
    {1, 0},  // 34 int_under_over_box
    {1, 0},  // 35 op_box
    {1, 0},  // 36 op_sub_box
    {1, 0},  // 37 op_sub_super_box
    {1, 0},  // 38 op_under_box
    {1, 0},  // 39 op_under_over_box
    {4, 4},  // 40 arrow_under_over_box
    {4, 4},  // 41 arrow_under_box
    {4, 4},  // 42 arrow_over_box
    {0, 0},  // 43 underarrow
    {0, 0},  // 44 overarrow
    {0, 0},  // 45 under
    {0, 0},  // 46 over
    {8, 8},  // 47 matrix
    {8, 8},  // 48 left_accent
    {8, 8},  // 49 upper_accent
    {8, 8},  // 50 right_accent
    {0, 0},  // 51 equation
    {0, 0},  // 52 buildrel
    {0, 0},  // 53 wide
    {8, 8},  // 54 rdivision
    {8, 8},  // 55 rdivision_quotient
    {0, 0},  // 56 negate
    {8, 8},  // 57 box
    {0, 0},  // 58 slot_full
    {0, 0},  // 59 slot_symbol
    {8, 8},  // 60 angle_division
    {8, 8},  // 61 rsqrt
    {8, 8},  // 62 rroot_of
    {0, 0},  // 63 centerarrow
};

// The pair of template code c; (0, 0) outside 0-63.
ctempl_spacing_pair ctempl_spacing_pair_of(int c);
