// The shortcut tables. A row gives the cell a key names without modifiers, with Shift, with Caps
// Lock on and with both; "as plain" entries repeat the plain cell.
#include "editing/palette/shortcut_keys.h"

namespace {

// A default target has group -1 and is invalid. The tables use it for states with no shortcut, and
// lookups return it for keys that are not listed.
constexpr shortcut_target none{};
// tp and sp build targets in the template and symbol families.
constexpr shortcut_target tp(template_group group, int item) { return {palette_family::templates, group, item}; }
constexpr shortcut_target sp(symbol_group group, int item) { return {palette_family::symbols, group, item}; }

// Ctrl+key: the Caps Lock column holds with and without Shift (but for M, whose Shift cell wins).
constexpr shortcut_row ctrl_row(int key, shortcut_target plain, shortcut_target shift, shortcut_target caps) {
    // The Caps Lock cell is copied into the Caps Lock plus Shift slot. For example, for Ctrl+F:
    // plain gives fraction 0, Shift gives fraction 1, and Caps Lock with or without Shift gives
    // fraction 4.
    return {key, plain, shift, caps, caps};
}
// After Ctrl+T: Caps Lock counts without Shift only (but for ".").
constexpr shortcut_row t_row(int key, shortcut_target plain, shortcut_target shift, shortcut_target caps) {
    // With Caps Lock and Shift together, the Shift cell applies.
    return {key, plain, shift, caps, shift};
}
// After Ctrl+K and Ctrl+G Caps Lock changes nothing.
constexpr shortcut_row plain_shift(int key, shortcut_target plain, shortcut_target shift) {
    // The Caps Lock slots repeat the plain and Shift cells.
    return {key, plain, shift, plain, shift};
}

// Rows are searched in order and the first row with a matching key wins, so each key appears once
// in a table. Ctrl+M without modifiers has no target; with Shift, or with Caps Lock and Shift, it
// gives matrix 5, and with Caps Lock alone it gives matrix 2.
constexpr shortcut_row k_ctrl[] = {
    ctrl_row('0', tp(group_fence, 0), tp(group_fence, 3), tp(group_fence, 0)),
    ctrl_row('9', tp(group_fence, 0), tp(group_fence, 3), tp(group_fence, 0)),
    ctrl_row('B', tp(group_box, 0), tp(group_box, 0), tp(group_box, 0)),
    ctrl_row('F', tp(group_fraction, 0), tp(group_fraction, 1), tp(group_fraction, 4)),
    ctrl_row('H', tp(group_sbspscript, 0), tp(group_sbspscript, 0), tp(group_sbspscript, 0)),
    ctrl_row('I', tp(group_integral, 4), tp(group_integral, 4), tp(group_integral, 0)),
    ctrl_row('J', tp(group_sbspscript, 2), tp(group_sbspscript, 2), tp(group_sbspscript, 2)),
    ctrl_row('L', tp(group_sbspscript, 1), tp(group_sbspscript, 1), tp(group_sbspscript, 1)),
    {'M', none, tp(group_matrix, 5), tp(group_matrix, 2), tp(group_matrix, 5)},
    ctrl_row('R', tp(group_root, 0), tp(group_root, 1), tp(group_root, 0)),
    ctrl_row(vk_minus, tp(group_overbar, 0), tp(group_overbar, 1), tp(group_negate, 4)),
    ctrl_row(vk_slash, tp(group_negate, 2), tp(group_negate, 3), tp(group_negate, 0)),
    ctrl_row(vk_backquote, tp(group_accent, 3), tp(group_accent, 19), tp(group_accent, 4)),
    ctrl_row(vk_left_bracket, tp(group_fence, 1), tp(group_fence, 2), tp(group_fence, 1)),
    ctrl_row(vk_right_bracket, tp(group_fence, 1), tp(group_fence, 2), tp(group_fence, 1)),
    ctrl_row(vk_backslash, tp(group_fence, 4), tp(group_fence, 5), tp(group_fence, 4)),
    ctrl_row(vk_oem_102, tp(group_fence, 4), tp(group_fence, 5), tp(group_fence, 4)),
    ctrl_row(vk_quote, tp(group_accent, 6), tp(group_accent, 7), tp(group_accent, 8)),
};

// Rows whose Shift cell is none, such as H, J and L, also have no target with Caps Lock and Shift.
// The period row gives accent 11 under Caps Lock with or without Shift.
constexpr shortcut_row k_prefix_t_rows[] = {
    t_row('0', tp(group_fence, 0), tp(group_fence, 3), tp(group_fence, 0)),
    t_row('9', tp(group_fence, 0), tp(group_fence, 3), tp(group_fence, 0)),
    t_row('A', tp(group_overarrow, 0), tp(group_overarrow, 1), tp(group_overarrow, 0)),
    t_row('B', tp(group_box, 0), tp(group_box, 9), tp(group_box, 0)),
    t_row('D', tp(group_fraction, 6), tp(group_fraction, 7), tp(group_fraction, 6)),
    // With Caps Lock the cell named would be a fraction the group does not have; the slash
    // fraction, which Ctrl+F gives with Caps Lock, stands in for it.
    t_row('F', tp(group_fraction, 0), tp(group_fraction, 1), tp(group_fraction, 4)),
    t_row('H', tp(group_sbspscript, 0), none, tp(group_sbspscript, 0)),
    t_row('I', tp(group_integral, 4), tp(group_integral, 2), tp(group_integral, 0)),
    t_row('J', tp(group_sbspscript, 2), none, tp(group_sbspscript, 2)),
    t_row('L', tp(group_sbspscript, 1), none, tp(group_sbspscript, 1)),
    t_row('M', tp(group_matrix, 11), tp(group_matrix, 5), tp(group_matrix, 2)),
    t_row('N', tp(group_largeop, 7), tp(group_largeop, 6), tp(group_largeop, 5)),
    t_row('P', tp(group_largeop, 2), tp(group_largeop, 1), tp(group_largeop, 0)),
    t_row('R', tp(group_root, 0), tp(group_root, 1), tp(group_root, 0)),
    t_row('S', tp(group_sum, 2), tp(group_sum, 1), tp(group_sum, 0)),
    t_row('U', tp(group_limit, 1), tp(group_limit, 0), tp(group_limit, 1)),
    t_row(vk_minus, tp(group_overbar, 0), tp(group_overbar, 1), tp(group_negate, 4)),
    {vk_period, tp(group_accent, 9), tp(group_accent, 10), tp(group_accent, 11), tp(group_accent, 11)},
    t_row(vk_slash, tp(group_negate, 2), tp(group_negate, 3), tp(group_negate, 0)),
    t_row(vk_backquote, tp(group_accent, 3), tp(group_accent, 5), tp(group_accent, 3)),
    t_row(vk_left_bracket, tp(group_fence, 1), tp(group_fence, 2), tp(group_fence, 1)),
    t_row(vk_right_bracket, tp(group_fence, 1), tp(group_fence, 2), tp(group_fence, 1)),
    t_row(vk_backslash, tp(group_fence, 4), tp(group_fence, 5), tp(group_fence, 4)),
    t_row(vk_oem_102, tp(group_fence, 4), tp(group_fence, 5), tp(group_fence, 4)),
    t_row(vk_quote, tp(group_accent, 6), tp(group_accent, 7), tp(group_accent, 8)),
};

// A digit with Shift names no cell, with or without Caps Lock. For example, K then 5 gives space
// cell 15.
constexpr shortcut_row k_prefix_k_rows[] = {
    // Digits without Shift: the fixed spaces.
    plain_shift('0', tp(group_space, 14), none),
    plain_shift('1', tp(group_space, 16), none),
    plain_shift('2', tp(group_space, 17), none),
    plain_shift('3', tp(group_space, 18), none),
    plain_shift('4', tp(group_space, 19), none),
    plain_shift('5', tp(group_space, 15), none),
    plain_shift('6', tp(group_space, 4), none),
    plain_shift('7', tp(group_space, 5), none),
    plain_shift('8', tp(group_space, 6), none),
    plain_shift('9', tp(group_space, 13), none),
    plain_shift('A', sp(group_arrow, 1), sp(group_arrow, 0)),
    plain_shift('B', sp(group_oplus, 16), sp(group_oplus, 12)),
    plain_shift('C', sp(group_cup, 0), sp(group_cup, 1)),
    plain_shift('D', sp(group_etc, 0), sp(group_etc, 16)),
    plain_shift('E', sp(group_cup, 12), sp(group_cup, 13)),
    plain_shift('I', sp(group_etc, 2), sp(group_etc, 33)),
    plain_shift('O', sp(group_pm, 16), sp(group_pm, 17)),
    plain_shift('P', sp(group_etc, 40), sp(group_etc, 3)),
    plain_shift('S', sp(group_dddot, 0), sp(group_dddot, 1)),
    plain_shift('T', sp(group_pm, 6), sp(group_pm, 7)),
    plain_shift('U', sp(group_cup, 3), sp(group_cup, 2)),
    plain_shift('V', sp(group_oplus, 20), sp(group_oplus, 21)),
    plain_shift(vk_semicolon, sp(group_dddot, 3), sp(group_dddot, 4)),
    plain_shift(vk_equals, sp(group_doteqdot, 24), sp(group_doteqdot, 7)),
    plain_shift(vk_comma, sp(group_leq, 4), sp(group_leq, 6)),
    plain_shift(vk_minus, sp(group_pm, 4), sp(group_pm, 5)),
    plain_shift(vk_period, sp(group_leq, 5), sp(group_leq, 7)),
    plain_shift(vk_left_bracket, sp(group_dddot, 18), sp(group_dddot, 21)),
    plain_shift(vk_right_bracket, sp(group_dddot, 20), sp(group_dddot, 23)),
    plain_shift(vk_quote, sp(group_dddot, 19), sp(group_dddot, 22)),
};

// Greek: the lower-case letter without Shift, the capital at the same cell with it.
constexpr shortcut_row greek(int key, int item) {
    // For example, greek('D', 3) gives lower-case cell 3 plain or with Caps Lock, and upper-case
    // cell 3 with Shift.
    return plain_shift(key, sp(group_lgreek, item), sp(group_ugreek, item));
}

constexpr shortcut_row k_prefix_g_rows[] = {
    greek('A', 0),
    greek('B', 1),
    greek('C', 21),
    greek('D', 3),
    greek('E', 4),
    greek('F', 20),
    greek('G', 2),
    greek('H', 6),
    greek('I', 8),
    greek('K', 9),
    greek('L', 10),
    greek('M', 11),
    greek('N', 12),
    greek('O', 14),
    greek('P', 15),
    greek('Q', 7),
    greek('R', 16),
    greek('S', 17),
    greek('T', 18),
    greek('U', 19),
    greek('W', 23),
    greek('X', 13),
    greek('Y', 22),
    greek('Z', 5),
    // The variants: varphi and vartheta, varpi and varsigma.
    plain_shift('J', sp(group_lgreek, 24), sp(group_lgreek, 28)),
    plain_shift('V', sp(group_lgreek, 27), sp(group_lgreek, 26)),
};

}  // namespace

// An enum value not listed gives an empty span, so shortcut_lookup finds no row.
std::span<const shortcut_row> shortcut_rows(shortcut_table table) {
    switch (table) {
        case shortcut_table::ctrl:
            return k_ctrl;
        case shortcut_table::prefix_t:
            return k_prefix_t_rows;
        case shortcut_table::prefix_k:
            return k_prefix_k_rows;
        case shortcut_table::prefix_g:
            return k_prefix_g_rows;
    }
    return {};
}

// Caps Lock is checked before Shift: Caps Lock alone gives row.caps and both give row.caps_shift.
// For example, in prefix_t, H with Shift alone gives the row's shift target, which is none.
shortcut_target shortcut_lookup(shortcut_table table, int key, unsigned flags) {
    const bool shift = (flags & ceqn_key_shift) != 0;
    const bool caps = (flags & ceqn_key_caps_lock) != 0;
    for (const shortcut_row& row : shortcut_rows(table)) {
        if (row.key != key) continue;
        if (caps) return shift ? row.caps_shift : row.caps;
        return shift ? row.shift : row.plain;
    }
    return none;
}

// The digit keys 1 to 9 map to 0 to 8, 0 maps to 9, and A to Z map to 10 to 35, following the
// order of the cell labels. For example, 'C' gives 12. Any other code, including lower-case letter
// codes, gives -1.
int palette_key_index(int key) {
    if (key >= '1' && key <= '9') return key - '1';
    if (key == '0') return 9;
    if (key >= 'A' && key <= 'Z') return 10 + key - 'A';
    return -1;
}
