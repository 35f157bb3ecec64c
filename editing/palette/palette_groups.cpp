// The cells of the template and symbol palettes. Template codes, stretchy codes and symbol indexes
// are the generated vocabulary's names; accent and space codes are the model's own numbers, named
// below for the cells that use them.
#include "editing/palette/palette_groups.h"

#include "core/tables/ceqn_tables.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/elements/chars/char_layout.h"

namespace {

// Accent codes (a cinfo_accent's code; the accent element maps each to its glyph).
enum : std::int32_t {
    // Each enumerator is the code an accent or strike cell stores. Every enumerator here is used
    // by k_accent or k_negate below.
    accent_not = 0,
    accent_midbar = 1,
    accent_bar = 2,
    accent_vec = 3,
    accent_tilde = 4,
    accent_prime = 5,
    accent_doubleprime = 6,
    accent_tripleprime = 7,
    accent_dot = 8,
    accent_ddot = 9,
    accent_dddot = 10,
    accent_check = 11,
    accent_hat = 12,
    accent_breve = 13,
    accent_acute = 14,
    accent_bprime = 16,
    accent_backslash = 17,
    accent_cross = 18,
    accent_doubleprime_above = 19,
    accent_circdot = 20,
    accent_degree = 21,
    accent_double_bar = 22,
    accent_vertical_bar = 23,
    accent_double_vertical_bar = 24,
    accent_afrown = 25,
    accent_lrvec = 26,
    accent_rvec = 27,
    accent_rharpoonup = 28,
    accent_lharpoonup = 29,
};

// The styles of the three math alphabets.
enum : std::int32_t {
    // Each style is the single argument of the styled-character cells that alphabet() builds for
    // one group.
    style_blackboard = 33,
    style_calligraphic = 34,
    style_fraktur = 35,
};

// Character codes of the dashes the space group types.
enum : std::int32_t {
    char_hyphen = 45,
    // These codes are the code of typed_char cells in the space group. palette_cell_name shows
    // each as "character N", because all of them lie above the printable ASCII range.
    char_en_dash = 208,
    char_em_dash = 209,
    char_figure_dash = 301,
    char_n_dash = 464,
    char_m_dash = 465,
};

// The strike-through items of the negate group that the struck symbols run.
constexpr std::int32_t k_negate_not_item = 2;
// Both values are indexes into k_negate: item 2 is strike(accent_not) and item 3 is
// strike(accent_backslash). Reordering k_negate changes what every struck cell runs.
constexpr std::int32_t k_negate_backslash_item = 3;

// Packs one cell. Every extra argument is cast to int32 so enums and character literals share one
// array, and arg_count records how many were given, for example 4 for a matrix cell.
template <class... A>
constexpr palette_item make(palette_action action, std::int32_t code, A... a) {
    palette_item item;
    item.action = action;
    item.code = code;
    item.args = {static_cast<std::int32_t>(a)...};
    item.arg_count = static_cast<std::uint8_t>(sizeof...(A));
    return item;
}

// A template cell, where the code is the template code and the arguments are whatever that
// template's cells need, such as stretchy codes for a fence.
template <class... A>
constexpr palette_item tmpl(ctempl_code code, A... a) {
    return make(palette_action::template_item, code, a...);
}
// A value-initialized cell, used for blank places at the end of a group.
constexpr palette_item empty() { return {}; }
constexpr palette_item symbol(ceqn_symbol_index s) { return make(palette_action::symbol, s); }
// A symbol cell that also names the negate item whose strike is applied to it.
constexpr palette_item struck(ceqn_symbol_index s, std::int32_t negate_item) {
    return make(palette_action::struck_symbol, s, negate_item);
}
// The accent code goes into code and the position into the first argument, the reverse of the
// parameter order.
constexpr palette_item accent(std::int32_t position, std::int32_t code) {
    return make(palette_action::accent, code, position);
}
constexpr palette_item strike(std::int32_t code) { return make(palette_action::strike, code); }
constexpr palette_item space(std::int32_t code) { return make(palette_action::space, code); }
constexpr palette_item typed(std::int32_t code) { return make(palette_action::typed_char, code); }
// A cell for actions that carry at most a code, such as the dialogs, struts or a power's exponent.
constexpr palette_item action(palette_action a, std::int32_t code = 0) { return make(a, code); }

// ---- Template palette ----

constexpr palette_item k_fence[] = {
    tmpl(ctempl_code_left_right, cvariable_code_lparen, cvariable_code_rparen),
    tmpl(ctempl_code_left_right, cvariable_code_lbracket, cvariable_code_rbracket),
    tmpl(ctempl_code_left_right, cvariable_code_lbrace, cvariable_code_rbrace),
    tmpl(ctempl_code_left_right, cvariable_code_langle, cvariable_code_rangle),
    tmpl(ctempl_code_left_right, cvariable_code_vertical_line, cvariable_code_vertical_line),
    tmpl(ctempl_code_left_right, cvariable_code_vertical_double_line, cvariable_code_vertical_double_line),
    tmpl(ctempl_code_left_right, cvariable_code_lbbracket, cvariable_code_rbbracket),
    tmpl(ctempl_code_left_right, cvariable_code_lceil, cvariable_code_rceil),
    tmpl(ctempl_code_left_right, cvariable_code_lbracket, cvariable_code_lbracket),
    tmpl(ctempl_code_left_right, cvariable_code_rbracket, cvariable_code_rbracket),
    tmpl(ctempl_code_left_right, cvariable_code_rbracket, cvariable_code_lbracket),
    tmpl(ctempl_code_left_right, cvariable_code_lfloor, cvariable_code_rfloor),
    tmpl(ctempl_code_left, cvariable_code_lparen),
    tmpl(ctempl_code_right, cvariable_code_rparen),
    tmpl(ctempl_code_left, cvariable_code_lbracket),
    tmpl(ctempl_code_right, cvariable_code_rbracket),
    tmpl(ctempl_code_left, cvariable_code_lbrace),
    tmpl(ctempl_code_right, cvariable_code_rbrace),
    tmpl(ctempl_code_left, cvariable_code_langle),
    tmpl(ctempl_code_right, cvariable_code_rangle),
    tmpl(ctempl_code_left, cvariable_code_vertical_line),
    tmpl(ctempl_code_right, cvariable_code_vertical_line),
    tmpl(ctempl_code_left, cvariable_code_vertical_double_line),
    tmpl(ctempl_code_right, cvariable_code_vertical_double_line),
    tmpl(ctempl_code_left_right, cvariable_code_lbracket, cvariable_code_rparen),
    tmpl(ctempl_code_left_right, cvariable_code_lparen, cvariable_code_rbracket),
    tmpl(ctempl_code_left_right, cvariable_code_vertical_line, cvariable_code_rangle),
    tmpl(ctempl_code_left_right, cvariable_code_langle, cvariable_code_vertical_line),
    tmpl(ctempl_code_left_right, cvariable_code_lopenbracket, cvariable_code_ropenbracket),
    tmpl(ctempl_code_left, cvariable_code_lopenbracket),
    tmpl(ctempl_code_right, cvariable_code_ropenbracket),
    tmpl(ctempl_code_mid, cvariable_code_vertical_line),
    tmpl(ctempl_code_left_right, cvariable_code_vertical_triple_line, cvariable_code_vertical_triple_line),
    tmpl(ctempl_code_left, cvariable_code_vertical_triple_line),
    tmpl(ctempl_code_right, cvariable_code_vertical_triple_line),
    tmpl(ctempl_code_mid, cvariable_code_vertical_double_line),
};

// Each vertical fraction carries one stretchy code for its line, so four cells share one template
// with different lines.
constexpr palette_item k_fraction[] = {
    tmpl(ctempl_code_vertical_fraction, cvariable_code_horizontal_line),
    tmpl(ctempl_code_script_vertical_fraction),
    tmpl(ctempl_code_diagonal_fraction),
    tmpl(ctempl_code_script_diagonal_fraction),
    tmpl(ctempl_code_slash_fraction),
    tmpl(ctempl_code_vertical_fraction, cvariable_code_horizontal_transparent_line),
    tmpl(ctempl_code_vertical_fraction, cvariable_code_horizontal_double_line),
    tmpl(ctempl_code_vertical_fraction, cvariable_code_horizontal_triple_line),
};

// The power cells carry a character code, or k_power_minus_one, as their code. palette_cell_name
// shows them as "power 2", "power 3" and "power -1".
constexpr palette_item k_sbspscript[] = {
    tmpl(ctempl_code_superscript),
    tmpl(ctempl_code_subscript),
    tmpl(ctempl_code_subscript_superscript),
    tmpl(ctempl_code_lsuperscript),
    tmpl(ctempl_code_lsubscript),
    tmpl(ctempl_code_lsubscript_lsuperscript),
    action(palette_action::power, '2'),
    action(palette_action::power, '3'),
    action(palette_action::power, k_power_minus_one),
};

// The first cell removes accents. The bprime accent appears twice, once above the base and once
// before it.
constexpr palette_item k_accent[] = {
    action(palette_action::remove_accents),
    accent(caccent_after, accent_degree),
    accent(caccent_above, accent_circdot),
    accent(caccent_above, accent_bar),
    accent(caccent_above, accent_vec),
    accent(caccent_above, accent_lrvec),
    accent(caccent_after, accent_prime),
    accent(caccent_after, accent_doubleprime),
    accent(caccent_after, accent_tripleprime),
    accent(caccent_above, accent_dot),
    accent(caccent_above, accent_ddot),
    accent(caccent_above, accent_dddot),
    accent(caccent_above, accent_check),
    accent(caccent_above, accent_hat),
    accent(caccent_above, accent_breve),
    accent(caccent_above, accent_acute),
    accent(caccent_above, accent_doubleprime_above),
    accent(caccent_above, accent_bprime),
    accent(caccent_before, accent_bprime),
    accent(caccent_above, accent_tilde),
    accent(caccent_above, accent_afrown),
    accent(caccent_above, accent_rvec),
    accent(caccent_above, accent_rharpoonup),
    accent(caccent_above, accent_lharpoonup),
};

// The first seven cells are strike actions taken by code; struck symbol cells elsewhere run items
// 2 and 3 of this list. The rest are negate templates with a stretchy stroke.
constexpr palette_item k_negate[] = {
    strike(accent_midbar),
    strike(accent_cross),
    strike(accent_not),
    strike(accent_backslash),
    strike(accent_double_bar),
    strike(accent_vertical_bar),
    strike(accent_double_vertical_bar),
    tmpl(ctempl_code_negate, cvariable_code_horizontal_line),
    tmpl(ctempl_code_negate, cvariable_code_cross),
    tmpl(ctempl_code_negate, cvariable_code_slash),
    tmpl(ctempl_code_negate, cvariable_code_backslash),
    tmpl(ctempl_code_negate, cvariable_code_horizontal_double_line),
    tmpl(ctempl_code_negate, cvariable_code_vertical_line),
    tmpl(ctempl_code_negate, cvariable_code_vertical_double_line),
};

// root_index cells carry the character code of the index, '3' or '4', which palette_cell_name
// appends after "root with index".
constexpr palette_item k_root[] = {
    tmpl(ctempl_code_sqrt),
    tmpl(ctempl_code_root_of),
    action(palette_action::root_index, '3'),
    action(palette_action::root_index, '4'),
    tmpl(ctempl_code_rsqrt),
    tmpl(ctempl_code_rroot_of),
    tmpl(ctempl_code_division),
    tmpl(ctempl_code_division_quotient),
    tmpl(ctempl_code_rdivision),
    tmpl(ctempl_code_rdivision_quotient),
    tmpl(ctempl_code_angle_division, cvariable_code_angle_division),
    tmpl(ctempl_code_angle_division, cvariable_code_angle_division_variable),
};

// Integrals: the template by the item modulo 5, the sign (type, count) by the item divided by 5.
constexpr ctempl_code k_integral_templates[] = {
    ctempl_code_int_box,           ctempl_code_int_under_box, ctempl_code_int_sub_box, ctempl_code_int_under_over_box,
    ctempl_code_int_sub_super_box,
};
// Carries the sign for one block of five integral cells; type and count become that cell's two
// arguments.
struct integral_sign {
    std::int32_t type;
    std::int32_t count;
};
// Sign types: 0 integral, 1 contour integral, 2 and 3 contour integrals with an arrow turning right
// and left.
constexpr integral_sign k_integral_signs[] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}};

// Cell i takes template i % 5 and sign i / 5. For example, i = 7 gives int_sub_box with sign {0,
// 2}. Eight signs times five templates fill all 40 cells, so i / 5 stays within the sign list.
constexpr std::array<palette_item, 40> integral_items() {
    std::array<palette_item, 40> items{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const integral_sign s = k_integral_signs[i / 5];
        items[i] = make(palette_action::integral, k_integral_templates[i % 5], s.type, s.count);
    }
    return items;
}
constexpr auto k_integral = integral_items();

// Operators: the template by the item modulo 5, in this order (not the integrals').
constexpr ctempl_code k_operator_templates[] = {
    ctempl_code_op_box,     ctempl_code_op_under_box,     ctempl_code_op_under_over_box,
    ctempl_code_op_sub_box, ctempl_code_op_sub_super_box,
};
// The value a palette operator's record takes.
constexpr std::int32_t k_operator_value = 1;

// The five operator templates around the sum sign, in k_operator_templates order, then the plain
// sum symbol as a sixth cell.
constexpr palette_item k_sum[] = {
    tmpl(k_operator_templates[0], ceqn_symbol_sum, k_operator_value),
    tmpl(k_operator_templates[1], ceqn_symbol_sum, k_operator_value),
    tmpl(k_operator_templates[2], ceqn_symbol_sum, k_operator_value),
    tmpl(k_operator_templates[3], ceqn_symbol_sum, k_operator_value),
    tmpl(k_operator_templates[4], ceqn_symbol_sum, k_operator_value),
    symbol(ceqn_symbol_sum),
};

// Eight operator symbols; each gets a block of five cells in largeop_items.
constexpr ceqn_symbol_index k_large_operators[] = {
    ceqn_symbol_prod,     ceqn_symbol_coprod,   ceqn_symbol_bigcap,   ceqn_symbol_bigcup,
    ceqn_symbol_biguplus, ceqn_symbol_bigsqcup, ceqn_symbol_bigwedge, ceqn_symbol_bigvee,
};

// Cell i is template i % 5 with operator i / 5. For example, i = 12 gives op_under_over_box with
// bigcap, and eight operators times five templates make the 40 cells.
constexpr std::array<palette_item, 40> largeop_items() {
    std::array<palette_item, 40> items{};
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = tmpl(k_operator_templates[i % 5], k_large_operators[i / 5], k_operator_value);
    return items;
}
constexpr auto k_largeop = largeop_items();

// Twelve templates that take no arguments, so their names carry no parenthesised part.
constexpr palette_item k_limit[] = {
    tmpl(ctempl_code_over_script),  tmpl(ctempl_code_under_script),  tmpl(ctempl_code_under_over_script),
    tmpl(ctempl_code_slot_full),    tmpl(ctempl_code_op_super),      tmpl(ctempl_code_op_sub),
    tmpl(ctempl_code_op_sub_super), tmpl(ctempl_code_slot_symbol),   tmpl(ctempl_code_op_over),
    tmpl(ctempl_code_op_under),     tmpl(ctempl_code_op_under_over), tmpl(ctempl_code_buildrel),
};

// The two wide cells pass a symbol index, not a stretchy code, as their argument.
constexpr palette_item k_overbar[] = {
    tmpl(ctempl_code_over, cvariable_code_horizontal_line),
    tmpl(ctempl_code_under, cvariable_code_horizontal_line),
    tmpl(ctempl_code_over, cvariable_code_horizontal_double_line),
    tmpl(ctempl_code_under, cvariable_code_horizontal_double_line),
    tmpl(ctempl_code_over, cvariable_code_overbrace),
    tmpl(ctempl_code_under, cvariable_code_underbrace),
    tmpl(ctempl_code_upper_horizontal, cvariable_code_overbrace),
    tmpl(ctempl_code_lower_horizontal, cvariable_code_underbrace),
    tmpl(ctempl_code_over, cvariable_code_overparen),
    tmpl(ctempl_code_under, cvariable_code_underparen),
    tmpl(ctempl_code_upper_horizontal, cvariable_code_overparen),
    tmpl(ctempl_code_lower_horizontal, cvariable_code_underparen),
    tmpl(ctempl_code_over, cvariable_code_overbracket),
    tmpl(ctempl_code_under, cvariable_code_underbracket),
    tmpl(ctempl_code_upper_horizontal, cvariable_code_overbracket),
    tmpl(ctempl_code_lower_horizontal, cvariable_code_underbracket),
    tmpl(ctempl_code_over, cvariable_code_overtilde),
    tmpl(ctempl_code_over, cvariable_code_overhat),
    tmpl(ctempl_code_wide, ceqn_symbol_widehat),
    tmpl(ctempl_code_wide, ceqn_symbol_widetriangle),
};

// Five arrows over each of three templates. The under-arrow block uses the down harpoons where the
// other two blocks use the up ones.
constexpr palette_item k_overarrow[] = {
    tmpl(ctempl_code_overarrow, cvariable_code_rightarrow),
    tmpl(ctempl_code_overarrow, cvariable_code_leftarrow),
    tmpl(ctempl_code_overarrow, cvariable_code_leftrightarrow),
    tmpl(ctempl_code_overarrow, cvariable_code_right_harpoon_up),
    tmpl(ctempl_code_overarrow, cvariable_code_left_harpoon_up),
    tmpl(ctempl_code_underarrow, cvariable_code_rightarrow),
    tmpl(ctempl_code_underarrow, cvariable_code_leftarrow),
    tmpl(ctempl_code_underarrow, cvariable_code_leftrightarrow),
    tmpl(ctempl_code_underarrow, cvariable_code_right_harpoon_down),
    tmpl(ctempl_code_underarrow, cvariable_code_left_harpoon_down),
    tmpl(ctempl_code_centerarrow, cvariable_code_rightarrow),
    tmpl(ctempl_code_centerarrow, cvariable_code_leftarrow),
    tmpl(ctempl_code_centerarrow, cvariable_code_leftrightarrow),
    tmpl(ctempl_code_centerarrow, cvariable_code_right_harpoon_up),
    tmpl(ctempl_code_centerarrow, cvariable_code_left_harpoon_up),
};

// Long arrows: blocks of three arrows, each set over the three templates in turn.
constexpr ctempl_code k_long_arrow_templates[] = {ctempl_code_arrow_over_box, ctempl_code_arrow_under_box,
                                                  ctempl_code_arrow_under_over_box};
// Rows are arrow families: single arrows, paired arrows and paired harpoons. Each row has three
// arrows.
constexpr cvariable_code k_long_arrows[3][3] = {
    {cvariable_code_rightarrow, cvariable_code_leftarrow, cvariable_code_leftrightarrow},
    {cvariable_code_lright_sleft_arrows, cvariable_code_sright_lleft_arrows, cvariable_code_lright_lleft_arrows},
    {cvariable_code_lright_sleft_harpoons, cvariable_code_sright_lleft_harpoons, cvariable_code_lright_lleft_harpoons},
};

// Cell i takes arrow row i / 9, template (i / 3) % 3 and arrow i % 3. The % 3 keeps the template
// index within range as i / 3 runs to 8. For example, i = 13 gives arrow_under_box with
// sright_lleft_arrows.
constexpr std::array<palette_item, 27> longarrow_items() {
    std::array<palette_item, 27> items{};
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = tmpl(k_long_arrow_templates[(i / 3) % 3], k_long_arrows[i / 9][i % 3]);
    return items;
}
constexpr auto k_longarrow = longarrow_items();

// Matrices: columns, rows, then the column and row alignments the matrix dialog starts with.
constexpr std::int32_t k_matrix_column_align = 1;
// The argument order columns, rows, column align, row align matches the matrix inserter's
// parameters.
constexpr std::int32_t k_matrix_row_align = 0;
constexpr palette_item matrix(std::int32_t columns, std::int32_t rows) {
    return tmpl(ctempl_code_matrix, columns, rows, k_matrix_column_align, k_matrix_row_align);
}
// Here the code holds the dots pattern rather than a template code, and the dialog cells leave it
// at 0. The size arguments follow as in matrix().
constexpr palette_item matrix_with(palette_action a, std::int32_t columns, std::int32_t rows,
                                   std::int32_t pattern = 0) {
    return make(a, pattern, columns, rows, k_matrix_column_align, k_matrix_row_align);
}

// Nine fixed sizes come first, then three dialog cells that open at 4×1, 1×4 and 4×4, then three
// dotted matrices.
constexpr palette_item k_matrix[] = {
    matrix(2, 1),
    matrix(1, 2),
    matrix(2, 2),
    matrix(3, 1),
    matrix(1, 3),
    matrix(3, 3),
    matrix(4, 1),
    matrix(1, 4),
    matrix(4, 4),
    matrix_with(palette_action::matrix_dialog, 4, 1),
    matrix_with(palette_action::matrix_dialog, 1, 4),
    matrix_with(palette_action::matrix_dialog, 4, 4),
    matrix_with(palette_action::matrix_dots, 3, 1, k_dots_row),
    matrix_with(palette_action::matrix_dots, 1, 3, k_dots_column),
    matrix_with(palette_action::matrix_dots, 3, 3, k_dots_square),
};

// Every cell but the last is the box template with one numeric argument; the last opens the frame
// dialog.
constexpr palette_item k_box[] = {
    tmpl(ctempl_code_box, 0), tmpl(ctempl_code_box, 5),
    tmpl(ctempl_code_box, 1), tmpl(ctempl_code_box, 2),
    tmpl(ctempl_code_box, 3), tmpl(ctempl_code_box, 4),
    tmpl(ctempl_code_box, 7), tmpl(ctempl_code_box, 9),
    tmpl(ctempl_code_box, 8), action(palette_action::frame_dialog),
};

// The codes are the model's space numbers, not in ascending order. palette_cell_name shows them as
// they stand, so the first cell reads "space 25".
constexpr palette_item k_space[] = {
    space(25),  // 1/16 em
    space(7),   // 1/8 em
    space(2),   // 1/6 em
    space(8),   // 1/4 em
    space(3),   // 1/3 em
    space(4),   // 1/2 em
    space(6),   // 1 em
    space(26),  // size/16
    space(9),   // size/8
    space(10),  // size/6
    space(11),  // size/4
    space(12),  // size/3
    space(13),  // size/2
    space(14),  // the size
    space(0),   // zero
    space(23),  // 0.5 pt
    space(1),   // 1 pt
    space(15),  // 2 pt
    space(16),  // 3 pt
    space(17),  // 4 pt
    space(5),   // the space character
    space(24),  // 0.125 mm
    space(18),  // 0.25 mm
    space(19),  // 0.5 mm
    space(20),  // 0.75 mm
    space(21),  // 1 mm
    space(22),  // 1.25 mm
    space(28),  // 1 n
    action(palette_action::spaced_hyphen),
    typed(char_en_dash),
    typed(char_em_dash),
    typed(char_n_dash),
    typed(char_m_dash),
    typed(char_figure_dash),
    action(palette_action::preferences),
};

// The three strut_h cells carry code 0 and differ only in their single argument.
constexpr palette_item k_phantom[] = {
    action(palette_action::strut),       action(palette_action::strut_ascent), action(palette_action::strut_descent),
    make(palette_action::strut_h, 0, 3), make(palette_action::strut_h, 0, 4),  make(palette_action::strut_h, 0, 5),
};

constexpr palette_item k_align[] = {action(palette_action::align_mark)};

// ---- Symbol palette ----

constexpr palette_item k_ugreek[] = {
    symbol(ceqn_symbol_Alpha),
    symbol(ceqn_symbol_Beta),
    symbol(ceqn_symbol_Gamma),
    symbol(ceqn_symbol_Delta),
    symbol(ceqn_symbol_Epsilon),
    symbol(ceqn_symbol_Zeta),
    symbol(ceqn_symbol_Eta),
    symbol(ceqn_symbol_Theta),
    symbol(ceqn_symbol_Iota),
    symbol(ceqn_symbol_Kappa),
    symbol(ceqn_symbol_Lambda),
    symbol(ceqn_symbol_Mu),
    symbol(ceqn_symbol_Nu),
    symbol(ceqn_symbol_Xi),
    symbol(ceqn_symbol_Omicron),
    symbol(ceqn_symbol_Pi),
    symbol(ceqn_symbol_Rho),
    symbol(ceqn_symbol_Sigma),
    symbol(ceqn_symbol_Tau),
    symbol(ceqn_symbol_Upsilon),
    symbol(ceqn_symbol_Phi),
    symbol(ceqn_symbol_Chi),
    symbol(ceqn_symbol_Psi),
    symbol(ceqn_symbol_Omega),
    symbol(ceqn_symbol_varUpsilon),
    empty(),
    empty(),
    empty(),
};

// Ends in a blank cell. varepsilon takes the usual epsilon place, and epsilon follows later in the
// list.
constexpr palette_item k_lgreek[] = {
    symbol(ceqn_symbol_alpha),      symbol(ceqn_symbol_beta),
    symbol(ceqn_symbol_gamma),      symbol(ceqn_symbol_delta),
    symbol(ceqn_symbol_varepsilon), symbol(ceqn_symbol_zeta),
    symbol(ceqn_symbol_eta),        symbol(ceqn_symbol_theta),
    symbol(ceqn_symbol_iota),       symbol(ceqn_symbol_kappa),
    symbol(ceqn_symbol_lambda),     symbol(ceqn_symbol_mu),
    symbol(ceqn_symbol_nu),         symbol(ceqn_symbol_xi),
    symbol(ceqn_symbol_omicron),    symbol(ceqn_symbol_pi),
    symbol(ceqn_symbol_rho),        symbol(ceqn_symbol_sigma),
    symbol(ceqn_symbol_tau),        symbol(ceqn_symbol_upsilon),
    symbol(ceqn_symbol_phi),        symbol(ceqn_symbol_chi),
    symbol(ceqn_symbol_psi),        symbol(ceqn_symbol_omega),
    symbol(ceqn_symbol_varphi),     symbol(ceqn_symbol_varkappa),
    symbol(ceqn_symbol_varsigma),   symbol(ceqn_symbol_varpi),
    symbol(ceqn_symbol_vartheta),   symbol(ceqn_symbol_epsilon),
    symbol(ceqn_symbol_varpsi),     empty(),
};

// Plain symbol cells, mostly in left and right (or up and down) pairs.
constexpr palette_item k_arrow[] = {
    symbol(ceqn_symbol_leftarrow),
    symbol(ceqn_symbol_rightarrow),
    symbol(ceqn_symbol_longleftarrow),
    symbol(ceqn_symbol_longrightarrow),
    symbol(ceqn_symbol_Leftarrow),
    symbol(ceqn_symbol_Rightarrow),
    symbol(ceqn_symbol_Longleftarrow),
    symbol(ceqn_symbol_Longrightarrow),
    symbol(ceqn_symbol_leftrightarrow),
    symbol(ceqn_symbol_Leftrightarrow),
    symbol(ceqn_symbol_longleftrightarrow),
    symbol(ceqn_symbol_Longleftrightarrow),
    symbol(ceqn_symbol_leftrightarrows),
    symbol(ceqn_symbol_rightleftarrows),
    symbol(ceqn_symbol_leftleftarrows),
    symbol(ceqn_symbol_rightrightarrows),
    symbol(ceqn_symbol_uparrow),
    symbol(ceqn_symbol_downarrow),
    symbol(ceqn_symbol_Uparrow),
    symbol(ceqn_symbol_Downarrow),
    symbol(ceqn_symbol_updownarrow),
    symbol(ceqn_symbol_Updownarrow),
    symbol(ceqn_symbol_upuparrows),
    symbol(ceqn_symbol_downdownarrows),
    symbol(ceqn_symbol_leftharpoonup),
    symbol(ceqn_symbol_rightharpoonup),
    symbol(ceqn_symbol_leftharpoondown),
    symbol(ceqn_symbol_rightharpoondown),
    symbol(ceqn_symbol_rightleftharpoons),
    symbol(ceqn_symbol_leftrightharpoons),
    symbol(ceqn_symbol_leftleftharpoons),
    symbol(ceqn_symbol_rightrightharpoons),
    symbol(ceqn_symbol_upharpoonleft),
    symbol(ceqn_symbol_upharpoonright),
    symbol(ceqn_symbol_downharpoonleft),
    symbol(ceqn_symbol_downharpoonright),
    symbol(ceqn_symbol_leftrightharpoon),
    symbol(ceqn_symbol_rightleftharpoon),
    symbol(ceqn_symbol_twoheadleftarrow),
    symbol(ceqn_symbol_twoheadrightarrow),
    symbol(ceqn_symbol_shortrightlongleftarrows),
    symbol(ceqn_symbol_longrightshortleftarrows),
    symbol(ceqn_symbol_shortrightlongleftharpoons),
    symbol(ceqn_symbol_longrightshortleftharpoons),
    symbol(ceqn_symbol_Lleftarrow),
    symbol(ceqn_symbol_Rrightarrow),
    symbol(ceqn_symbol_looparrowleft),
    symbol(ceqn_symbol_looparrowright),
    symbol(ceqn_symbol_mapsfrom),
    symbol(ceqn_symbol_mapsto),
    symbol(ceqn_symbol_longmapsfrom),
    symbol(ceqn_symbol_longmapsto),
    symbol(ceqn_symbol_leftarrowtail),
    symbol(ceqn_symbol_rightarrowtail),
    symbol(ceqn_symbol_hookleftarrow),
    symbol(ceqn_symbol_hookrightarrow),
    symbol(ceqn_symbol_nearrow),
    symbol(ceqn_symbol_searrow),
    symbol(ceqn_symbol_swarrow),
    symbol(ceqn_symbol_nwarrow),
    symbol(ceqn_symbol_neswarrow),
    symbol(ceqn_symbol_nwsearrow),
    symbol(ceqn_symbol_Lsh),
    symbol(ceqn_symbol_Rsh),
    symbol(ceqn_symbol_leadsto),
    symbol(ceqn_symbol_rightsquigarrow),
    symbol(ceqn_symbol_leftrightsquigarrow),
    symbol(ceqn_symbol_longrightleftarrows),
    symbol(ceqn_symbol_leftspoon),
    symbol(ceqn_symbol_multimap),
    symbol(ceqn_symbol_leftfilledspoon),
    symbol(ceqn_symbol_rightfilledspoon),
    symbol(ceqn_symbol_curvearrowupright),
    symbol(ceqn_symbol_curvearrowrightdown),
    symbol(ceqn_symbol_curvearrowdownright),
    symbol(ceqn_symbol_curvearrowrightup),
    symbol(ceqn_symbol_curvearrowleft),
    symbol(ceqn_symbol_curvearrowright),
    symbol(ceqn_symbol_circlearrowleft),
    symbol(ceqn_symbol_circlearrowright),
    symbol(ceqn_symbol_dashleftarrow),
    symbol(ceqn_symbol_dashrightarrow),
    symbol(ceqn_symbol_dashleftrightarrow),
    symbol(ceqn_symbol_leftarrowtriangle),
    symbol(ceqn_symbol_rightarrowtriangle),
    symbol(ceqn_symbol_leftrightarrowtriangle),
    symbol(ceqn_symbol_circlearrowleftcenter),
    symbol(ceqn_symbol_circlearrowrightcenter),
    symbol(ceqn_symbol_nleftarrow),
    symbol(ceqn_symbol_nrightarrow),
    symbol(ceqn_symbol_nLeftarrow),
    symbol(ceqn_symbol_nRightarrow),
    symbol(ceqn_symbol_nleftrightarrow),
    symbol(ceqn_symbol_nLeftrightarrow),
    symbol(ceqn_symbol_shortleftarrow),
    symbol(ceqn_symbol_shortrightarrow),
};

// Plain symbol cells; the later entries are the small forms of the earlier relations.
constexpr palette_item k_cup[] = {
    symbol(ceqn_symbol_subset),      symbol(ceqn_symbol_supset),      symbol(ceqn_symbol_cap),
    symbol(ceqn_symbol_cup),         symbol(ceqn_symbol_sqsubset),    symbol(ceqn_symbol_sqsupset),
    symbol(ceqn_symbol_sqcap),       symbol(ceqn_symbol_sqcup),       symbol(ceqn_symbol_subseteq),
    symbol(ceqn_symbol_supseteq),    symbol(ceqn_symbol_subseteqq),   symbol(ceqn_symbol_supseteqq),
    symbol(ceqn_symbol_in),          symbol(ceqn_symbol_ni),          symbol(ceqn_symbol_sqsubseteq),
    symbol(ceqn_symbol_sqsupseteq),  symbol(ceqn_symbol_Subset),      symbol(ceqn_symbol_Supset),
    symbol(ceqn_symbol_Cap),         symbol(ceqn_symbol_Cup),         symbol(ceqn_symbol_vee),
    symbol(ceqn_symbol_wedge),       symbol(ceqn_symbol_veebar),      symbol(ceqn_symbol_barwedge),
    symbol(ceqn_symbol_subsetsmall), symbol(ceqn_symbol_supsetsmall), symbol(ceqn_symbol_capsmall),
    symbol(ceqn_symbol_cupsmall),    symbol(ceqn_symbol_insmall),     symbol(ceqn_symbol_nismall),
    symbol(ceqn_symbol_indownsmall), symbol(ceqn_symbol_inupsmall),
};

// The last four cells are subset and supset struck through with negate items 2 and 3, not separate
// symbols.
constexpr palette_item k_ncup[] = {
    symbol(ceqn_symbol_nsubset),
    symbol(ceqn_symbol_nsupset),
    symbol(ceqn_symbol_nsubsetsmall),
    symbol(ceqn_symbol_nsupsetsmall),
    symbol(ceqn_symbol_nin),
    symbol(ceqn_symbol_nni),
    symbol(ceqn_symbol_ninsmall),
    symbol(ceqn_symbol_nnismall),
    symbol(ceqn_symbol_subsetneq),
    symbol(ceqn_symbol_supsetneq),
    symbol(ceqn_symbol_varsubsetneq),
    symbol(ceqn_symbol_varsupsetneq),
    symbol(ceqn_symbol_subsetneqq),
    symbol(ceqn_symbol_supsetneqq),
    symbol(ceqn_symbol_varsubsetneqq),
    symbol(ceqn_symbol_varsupsetneqq),
    symbol(ceqn_symbol_varsubsetneqqvert),
    symbol(ceqn_symbol_varsupsetneqqvert),
    symbol(ceqn_symbol_varsubsetneqqleft),
    symbol(ceqn_symbol_varsupsetneqqleft),
    symbol(ceqn_symbol_nsubseteq),
    symbol(ceqn_symbol_nsupseteq),
    symbol(ceqn_symbol_nsubseteqq),
    symbol(ceqn_symbol_nsupseteqq),
    symbol(ceqn_symbol_ninrslash),
    symbol(ceqn_symbol_nnirslash),
    symbol(ceqn_symbol_ninlslash),
    symbol(ceqn_symbol_nnilslash),
    symbol(ceqn_symbol_varsubsetneqqright),
    symbol(ceqn_symbol_varsupsetneqqright),
    symbol(ceqn_symbol_ninsmallrslash),
    symbol(ceqn_symbol_ninsmalllslash),
    struck(ceqn_symbol_subset, k_negate_not_item),
    struck(ceqn_symbol_supset, k_negate_not_item),
    struck(ceqn_symbol_subset, k_negate_backslash_item),
    struck(ceqn_symbol_supset, k_negate_backslash_item),
};

// Plain symbol cells, mostly in less and greater pairs.
constexpr palette_item k_leq[] = {
    symbol(ceqn_symbol_less),        symbol(ceqn_symbol_greater),     symbol(ceqn_symbol_prec),
    symbol(ceqn_symbol_succ),        symbol(ceqn_symbol_leq),         symbol(ceqn_symbol_geq),
    symbol(ceqn_symbol_leqq),        symbol(ceqn_symbol_geqq),        symbol(ceqn_symbol_leqslant),
    symbol(ceqn_symbol_geqslant),    symbol(ceqn_symbol_eqslantless), symbol(ceqn_symbol_eqslantgtr),
    symbol(ceqn_symbol_lessgtr),     symbol(ceqn_symbol_gtrless),     symbol(ceqn_symbol_lessdot),
    symbol(ceqn_symbol_gtrdot),      symbol(ceqn_symbol_lesssim),     symbol(ceqn_symbol_gtrsim),
    symbol(ceqn_symbol_lessapprox),  symbol(ceqn_symbol_gtrapprox),   symbol(ceqn_symbol_lesseqgtr),
    symbol(ceqn_symbol_gtreqless),   symbol(ceqn_symbol_lesseqqgtr),  symbol(ceqn_symbol_gtreqqless),
    symbol(ceqn_symbol_ll),          symbol(ceqn_symbol_gg),          symbol(ceqn_symbol_lll),
    symbol(ceqn_symbol_ggg),         symbol(ceqn_symbol_preceq),      symbol(ceqn_symbol_succeq),
    symbol(ceqn_symbol_curlyvee),    symbol(ceqn_symbol_curlywedge),  symbol(ceqn_symbol_precsim),
    symbol(ceqn_symbol_succsim),     symbol(ceqn_symbol_precapprox),  symbol(ceqn_symbol_succapprox),
    symbol(ceqn_symbol_preccurlyeq), symbol(ceqn_symbol_succcurlyeq), symbol(ceqn_symbol_curlyeqprec),
    symbol(ceqn_symbol_curlyeqsucc), symbol(ceqn_symbol_smile),       symbol(ceqn_symbol_frown),
    symbol(ceqn_symbol_asymp),       symbol(ceqn_symbol_between),     symbol(ceqn_symbol_smallsmile),
    symbol(ceqn_symbol_smallfrown),  symbol(ceqn_symbol_langle),      symbol(ceqn_symbol_rangle),
};

// Plain symbol cells; each is a negated or strict form from the leq group.
constexpr palette_item k_nleq[] = {
    symbol(ceqn_symbol_nless),     symbol(ceqn_symbol_ngtr),        symbol(ceqn_symbol_nprec),
    symbol(ceqn_symbol_nsucc),     symbol(ceqn_symbol_nleq),        symbol(ceqn_symbol_ngeq),
    symbol(ceqn_symbol_nleqq),     symbol(ceqn_symbol_ngeqq),       symbol(ceqn_symbol_lneq),
    symbol(ceqn_symbol_gneq),      symbol(ceqn_symbol_lneqq),       symbol(ceqn_symbol_gneqq),
    symbol(ceqn_symbol_nleqslant), symbol(ceqn_symbol_ngeqslant),   symbol(ceqn_symbol_npreceq),
    symbol(ceqn_symbol_nsucceq),   symbol(ceqn_symbol_lnsim),       symbol(ceqn_symbol_gnsim),
    symbol(ceqn_symbol_lnapprox),  symbol(ceqn_symbol_gnapprox),    symbol(ceqn_symbol_precnsim),
    symbol(ceqn_symbol_succnsim),  symbol(ceqn_symbol_precnapprox), symbol(ceqn_symbol_succnapprox),
    symbol(ceqn_symbol_lvertneqq), symbol(ceqn_symbol_gvertneqq),   symbol(ceqn_symbol_precneqq),
    symbol(ceqn_symbol_succneqq),
};

// Plain symbol cells.
constexpr palette_item k_triangle[] = {
    symbol(ceqn_symbol_triangleleft),
    symbol(ceqn_symbol_triangleright),
    symbol(ceqn_symbol_triangleup),
    symbol(ceqn_symbol_triangledown),
    symbol(ceqn_symbol_vartriangleleft),
    symbol(ceqn_symbol_vartriangleright),
    symbol(ceqn_symbol_unlhd),
    symbol(ceqn_symbol_unrhd),
    symbol(ceqn_symbol_ntriangleleft),
    symbol(ceqn_symbol_ntriangleright),
    symbol(ceqn_symbol_ntrianglelefteq),
    symbol(ceqn_symbol_ntrianglerighteq),
    symbol(ceqn_symbol_lhd),
    symbol(ceqn_symbol_rhd),
    symbol(ceqn_symbol_bigtriangleup),
    symbol(ceqn_symbol_bigtriangledown),
    symbol(ceqn_symbol_blacktriangleleft),
    symbol(ceqn_symbol_blacktriangleright),
    symbol(ceqn_symbol_blacktriangle),
    symbol(ceqn_symbol_blacktriangledown),
    symbol(ceqn_symbol_nabla),
    symbol(ceqn_symbol_increment),
    symbol(ceqn_symbol_vertDelta),
    symbol(ceqn_symbol_reverseDelta),
    symbol(ceqn_symbol_ltimes),
    symbol(ceqn_symbol_rtimes),
    symbol(ceqn_symbol_Join),
    symbol(ceqn_symbol_bowtie),
    symbol(ceqn_symbol_angle),
    symbol(ceqn_symbol_angleleft),
    symbol(ceqn_symbol_neg),
    symbol(ceqn_symbol_negreverse),
    symbol(ceqn_symbol_angleunderbar),
    symbol(ceqn_symbol_angleleftunderbar),
    symbol(ceqn_symbol_angledoubleunderbar),
    symbol(ceqn_symbol_angleleftdoubletunderbar),
    symbol(ceqn_symbol_measuredangle),
    symbol(ceqn_symbol_sphericalangle),
    symbol(ceqn_symbol_sphericalwingangle),
    symbol(ceqn_symbol_vertsphericalangle),
};

// Plain symbol cells.
constexpr palette_item k_dddot[] = {
    symbol(ceqn_symbol_therefore),
    symbol(ceqn_symbol_because),
    symbol(ceqn_symbol_proportion),
    symbol(ceqn_symbol_ldots),
    symbol(ceqn_symbol_cdots),
    symbol(ceqn_symbol_hdots),
    symbol(ceqn_symbol_bdots),
    symbol(ceqn_symbol_ddots),
    symbol(ceqn_symbol_vdots),
    symbol(ceqn_symbol_hdotdot),
    symbol(ceqn_symbol_righttherefore),
    symbol(ceqn_symbol_lefttherefore),
    symbol(ceqn_symbol_diamonddots),
    symbol(ceqn_symbol_fivedots),
    symbol(ceqn_symbol_sixdots),
    symbol(ceqn_symbol_sevendots),
    symbol(ceqn_symbol_eightdots),
    symbol(ceqn_symbol_ninedots),
    symbol(ceqn_symbol_singlequoteleftdown),
    symbol(ceqn_symbol_singlequoteleftup),
    symbol(ceqn_symbol_singlequoterightdown),
    symbol(ceqn_symbol_dblquoteleftdown),
    symbol(ceqn_symbol_dblquoteleftup),
    symbol(ceqn_symbol_dblquoterightdown),
};

// Plain symbol cells.
constexpr palette_item k_doteqdot[] = {
    symbol(ceqn_symbol_doteqdot),
    symbol(ceqn_symbol_risingdotseq),
    symbol(ceqn_symbol_fallingdotseq),
    symbol(ceqn_symbol_doteq),
    symbol(ceqn_symbol_circeq),
    symbol(ceqn_symbol_eqcirc),
    symbol(ceqn_symbol_triangleq),
    symbol(ceqn_symbol_equiv),
    symbol(ceqn_symbol_sim),
    symbol(ceqn_symbol_approx),
    symbol(ceqn_symbol_simeq),
    symbol(ceqn_symbol_cong),
    symbol(ceqn_symbol_backsim),
    symbol(ceqn_symbol_backapprox),
    symbol(ceqn_symbol_backsimeq),
    symbol(ceqn_symbol_backsimeqq),
    symbol(ceqn_symbol_wr),
    symbol(ceqn_symbol_approxeq),
    symbol(ceqn_symbol_bumpeq),
    symbol(ceqn_symbol_Bumpeq),
    symbol(ceqn_symbol_shortmid),
    symbol(ceqn_symbol_shortparallel),
    symbol(ceqn_symbol_mid),
    symbol(ceqn_symbol_parallel),
    symbol(ceqn_symbol_ne),
    symbol(ceqn_symbol_vertne),
    symbol(ceqn_symbol_nequiv),
    symbol(ceqn_symbol_vertnequiv),
    symbol(ceqn_symbol_neleft),
    symbol(ceqn_symbol_nequivleft),
    symbol(ceqn_symbol_mideq),
    symbol(ceqn_symbol_paralleleq),
    symbol(ceqn_symbol_nshortmid),
    symbol(ceqn_symbol_nshortparallel),
    symbol(ceqn_symbol_nmid),
    symbol(ceqn_symbol_nparallel),
    symbol(ceqn_symbol_slopeparallel),
    symbol(ceqn_symbol_nslopeparallel),
    symbol(ceqn_symbol_nsim),
    symbol(ceqn_symbol_ncong),
    symbol(ceqn_symbol_nbar),
    symbol(ceqn_symbol_nbareq),
    symbol(ceqn_symbol_sslasheq),
    symbol(ceqn_symbol_hateq),
};

// The fourth cell is the equal sign struck through by negate item 2, shown by name as "... struck
// through".
constexpr palette_item k_pm[] = {
    symbol(ceqn_symbol_plus),
    symbol(ceqn_symbol_minus),
    symbol(ceqn_symbol_equal),
    struck(ceqn_symbol_equal, k_negate_not_item),
    symbol(ceqn_symbol_pm),
    symbol(ceqn_symbol_mp),
    symbol(ceqn_symbol_times),
    symbol(ceqn_symbol_div),
    symbol(ceqn_symbol_setminus),
    symbol(ceqn_symbol_colon),
    symbol(ceqn_symbol_coloncolon),
    symbol(ceqn_symbol_slashdiv),
    symbol(ceqn_symbol_divideontimes),
    symbol(ceqn_symbol_ast),
    symbol(ceqn_symbol_star),
    symbol(ceqn_symbol_diamond),
    symbol(ceqn_symbol_circ),
    symbol(ceqn_symbol_bullet),
    symbol(ceqn_symbol_cdot),
    symbol(ceqn_symbol_centerdot),
    symbol(ceqn_symbol_bot),
    symbol(ceqn_symbol_top),
    symbol(ceqn_symbol_leftthreetimes),
    symbol(ceqn_symbol_rightthreetimes),
    symbol(ceqn_symbol_vdash),
    symbol(ceqn_symbol_dashv),
    symbol(ceqn_symbol_vDash),
    symbol(ceqn_symbol_Vdash),
    symbol(ceqn_symbol_nvdash),
    symbol(ceqn_symbol_nvDash),
    symbol(ceqn_symbol_nVdash),
    symbol(ceqn_symbol_nVDash),
    symbol(ceqn_symbol_dotplus),
    symbol(ceqn_symbol_uplus),
    symbol(ceqn_symbol_models),
    symbol(ceqn_symbol_intercal),
    symbol(ceqn_symbol_plussim),
    symbol(ceqn_symbol_bigast),
    symbol(ceqn_symbol_simgtr),
    symbol(ceqn_symbol_bighat),
};

// Plain symbol cells.
constexpr palette_item k_oplus[] = {
    symbol(ceqn_symbol_oplus),      symbol(ceqn_symbol_ominus),      symbol(ceqn_symbol_otimes),
    symbol(ceqn_symbol_oslash),     symbol(ceqn_symbol_circledcirc), symbol(ceqn_symbol_circleddash),
    symbol(ceqn_symbol_circledast), symbol(ceqn_symbol_odiv),        symbol(ceqn_symbol_boxplus),
    symbol(ceqn_symbol_boxminus),   symbol(ceqn_symbol_boxtimes),    symbol(ceqn_symbol_boxdiv),
    symbol(ceqn_symbol_bigcirc),    symbol(ceqn_symbol_odot),        symbol(ceqn_symbol_varnothing),
    symbol(ceqn_symbol_bigoplus),   symbol(ceqn_symbol_boxvoid),     symbol(ceqn_symbol_boxdot),
    symbol(ceqn_symbol_boxslash),   symbol(ceqn_symbol_bigotimes),   symbol(ceqn_symbol_checkmark),
    symbol(ceqn_symbol_CheckedBox), symbol(ceqn_symbol_male),        symbol(ceqn_symbol_female),
};

// Plain symbol cells.
constexpr palette_item k_therefore[] = {
    symbol(ceqn_symbol_forall),   symbol(ceqn_symbol_exists),      symbol(ceqn_symbol_digamma),
    symbol(ceqn_symbol_Finv),     symbol(ceqn_symbol_backepsilon), symbol(ceqn_symbol_nexists),
    symbol(ceqn_symbol_Game),     symbol(ceqn_symbol_mho),         symbol(ceqn_symbol_Im),
    symbol(ceqn_symbol_Re),       symbol(ceqn_symbol_aleph),       symbol(ceqn_symbol_wp),
    symbol(ceqn_symbol_ell),      symbol(ceqn_symbol_imath),       symbol(ceqn_symbol_jmath),
    symbol(ceqn_symbol_Bbbk),     symbol(ceqn_symbol_hbar),        symbol(ceqn_symbol_hslash),
    symbol(ceqn_symbol_hbarwide), symbol(ceqn_symbol_smallint),
};

// Plain symbol cells.
constexpr palette_item k_etc[] = {
    symbol(ceqn_symbol_partial),
    symbol(ceqn_symbol_eth),
    symbol(ceqn_symbol_infty),
    symbol(ceqn_symbol_varpropto),
    symbol(ceqn_symbol_beth),
    symbol(ceqn_symbol_daleth),
    symbol(ceqn_symbol_gimel),
    symbol(ceqn_symbol_complement),
    symbol(ceqn_symbol_aast),
    symbol(ceqn_symbol_aaast),
    symbol(ceqn_symbol_billiards),
    symbol(ceqn_symbol_dollar),
    symbol(ceqn_symbol_euro),
    symbol(ceqn_symbol_euro2),
    symbol(ceqn_symbol_euro3),
    symbol(ceqn_symbol_pounds),
    symbol(ceqn_symbol_degree),
    symbol(ceqn_symbol_emptyset),
    symbol(ceqn_symbol_perthousand),
    symbol(ceqn_symbol_emptysetsmall),
    symbol(ceqn_symbol_clubsuit),
    symbol(ceqn_symbol_spadesuit),
    symbol(ceqn_symbol_heartsuit),
    symbol(ceqn_symbol_diamondsuit),
    symbol(ceqn_symbol_bigstar),
    symbol(ceqn_symbol_blacksquare),
    symbol(ceqn_symbol_blacklozenge),
    symbol(ceqn_symbol_Diamond),
    symbol(ceqn_symbol_flat),
    symbol(ceqn_symbol_natural),
    symbol(ceqn_symbol_sharp),
    symbol(ceqn_symbol_circledS),
    symbol(ceqn_symbol_dag),
    symbol(ceqn_symbol_S),
    symbol(ceqn_symbol_P),
    symbol(ceqn_symbol_surd),
    symbol(ceqn_symbol_ddag),
    symbol(ceqn_symbol_ddag2),
    symbol(ceqn_symbol_dddag),
    symbol(ceqn_symbol_ddddag),
    symbol(ceqn_symbol_propto),
    symbol(ceqn_symbol_layedS),
    symbol(ceqn_symbol_layedDollar),
    symbol(ceqn_symbol_simline),
};

// The second half repeats the shapes in their L form, in the same order.
constexpr palette_item k_shap[] = {
    symbol(ceqn_symbol_circ2),          symbol(ceqn_symbol_triangle2),
    symbol(ceqn_symbol_square2),        symbol(ceqn_symbol_Diamond2),
    symbol(ceqn_symbol_pentagon),       symbol(ceqn_symbol_hexagon),
    symbol(ceqn_symbol_parallelgram),   symbol(ceqn_symbol_trapezoid),
    symbol(ceqn_symbol_trapezoidleft),  symbol(ceqn_symbol_trapezoidright),
    symbol(ceqn_symbol_rect),           symbol(ceqn_symbol_rectlong),
    symbol(ceqn_symbol_maleblock),      symbol(ceqn_symbol_femaleblock),
    symbol(ceqn_symbol_maleblockL),     symbol(ceqn_symbol_femaleblockL),
    symbol(ceqn_symbol_circ2L),         symbol(ceqn_symbol_triangle2L),
    symbol(ceqn_symbol_square2L),       symbol(ceqn_symbol_Diamond2L),
    symbol(ceqn_symbol_pentagonL),      symbol(ceqn_symbol_hexagonL),
    symbol(ceqn_symbol_parallelgramL),  symbol(ceqn_symbol_trapezoidL),
    symbol(ceqn_symbol_trapezoidleftL), symbol(ceqn_symbol_trapezoidrightL),
    symbol(ceqn_symbol_rectL),          symbol(ceqn_symbol_rectlongL),
};

// The three alphabets: "A" to "Z" in the group's style, then two blank cells.
constexpr std::array<palette_item, 28> alphabet(std::int32_t style) {
    // Only cells 0 to 25 are filled, with character codes 'A' to 'Z'. Cells 26 and 27 stay
    // value-initialized as blanks, and each filled cell is shown as "A (mathbb)" and so on.
    std::array<palette_item, 28> items{};
    for (std::int32_t i = 0; i < 26; ++i)
        items[static_cast<std::size_t>(i)] = make(palette_action::styled_char, 'A' + i, style);
    return items;
}
// Each alphabet group differs only in the style argument its cells carry.
constexpr auto k_mathbb = alphabet(style_blackboard);
constexpr auto k_mathcal = alphabet(style_calligraphic);
constexpr auto k_mathfrak = alphabet(style_fraktur);

// A group's index in palette_group_at is its place here. The names are what find_palette_group
// matches and what styled-character names append.
constexpr palette_group k_template_groups[k_palette_group_count] = {
    {"fence", k_fence},         {"fraction", k_fraction}, {"sbspscript", k_sbspscript},
    {"accent", k_accent},       {"negate", k_negate},     {"root", k_root},
    {"integral", k_integral},   {"sum", k_sum},           {"largeop", k_largeop},
    {"limit", k_limit},         {"overbar", k_overbar},   {"overarrow", k_overarrow},
    {"longarrow", k_longarrow}, {"matrix", k_matrix},     {"box", k_box},
    {"space", k_space},         {"phantom", k_phantom},   {"align", k_align},
};

// The symbol family's groups, indexed and named in the same way as the template family's.
constexpr palette_group k_symbol_groups[k_palette_group_count] = {
    {"ugreek", k_ugreek},       {"lgreek", k_lgreek},     {"arrow", k_arrow}, {"cup", k_cup},
    {"ncup", k_ncup},           {"leq", k_leq},           {"nleq", k_nleq},   {"triangle", k_triangle},
    {"dddot", k_dddot},         {"doteqdot", k_doteqdot}, {"pm", k_pm},       {"oplus", k_oplus},
    {"therefore", k_therefore}, {"etc", k_etc},           {"shap", k_shap},   {"mathbb", k_mathbb},
    {"mathcal", k_mathcal},     {"mathfrak", k_mathfrak},
};

}  // namespace

// Every family other than templates gets the symbol groups.
std::span<const palette_group> palette_groups(palette_family family) {
    if (family == palette_family::templates) return k_template_groups;
    return k_symbol_groups;
}

// One bound, k_palette_group_count, serves both families because both arrays are declared with
// that size.
const palette_group* palette_group_at(palette_family family, int group) {
    if (group < 0 || group >= k_palette_group_count) return nullptr;
    return &palette_groups(family)[static_cast<std::size_t>(group)];
}

// Templates are searched first, so a name found in both families resolves to the template group.
// On no match, family and group are left as they were.
bool find_palette_group(std::string_view name, palette_family& family, int& group) {
    for (palette_family f : {palette_family::templates, palette_family::symbols}) {
        const auto groups = palette_groups(f);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].name == name) {
                family = f;
                group = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}
