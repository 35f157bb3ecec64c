/*
 * Reads and writes the gap-table cells that the spacing rule page edits. Class indexes are
 * bounds-checked, and stored space codes are turned into list entries and back through
 * space_kind_entry and space_code_of_entry. The rule's switches share one word at the flag row's
 * flag column, and each setter changes only its own bit. copy_rule_cells reuses the same
 * accessors, so a copy touches exactly the cells and bits the page can change.
 */
#include "app/prefs/gap_table_edits.h"

#include "app/prefs/shape_choices.h"

namespace qv::app {

namespace {

// Valid classes are 0 to 10; a negative class or one of 11 or more is outside the table.
bool class_in_table(int c) { return c >= 0 && c < k_atom_class_count; }

}  // namespace

int atom_classes_listed(const gap_table& gap) {
    // With the separate-letters-and-digits bit set, all 11 classes are listed; otherwise only the
    // first 9 are.
    return gap_switch(gap, k_gap_separate_letters_digits) ? k_atom_class_count : k_atom_classes_shown;
}

int gap_pair_entry(const gap_table& gap, int left, int right) {
    if (!class_in_table(left) || !class_in_table(right)) return -1;
    return space_kind_entry(gap[left][right]);
}

bool set_gap_pair(gap_table& gap, int left, int right, int entry) {
    if (!class_in_table(left) || !class_in_table(right)) return false;
    gap[left][right] = space_code_of_entry(entry);
    return true;
}

int gap_function_entry(const gap_table& gap, int column) {
    // Any other column reads as entry 0, not -1, and the setter below ignores it.
    if (column != k_gap_function_column && column != k_gap_function_letters_column) return 0;
    return space_kind_entry(gap[ceqn_gap_flag_row][column]);
}

void set_gap_function(gap_table& gap, int column, int entry) {
    if (column != k_gap_function_column && column != k_gap_function_letters_column) return;
    gap[ceqn_gap_flag_row][column] = space_code_of_entry(entry);
}

bool gap_switch(const gap_table& gap, int bit) { return (gap[ceqn_gap_flag_row][ceqn_gap_flag_column] & bit) != 0; }

void set_gap_switch(gap_table& gap, int bit, bool on) {
    int& word = gap[ceqn_gap_flag_row][ceqn_gap_flag_column];
    // For example, word 0x6 with bit 0x4 cleared becomes 0x2, and setting 0x8 makes it 0xE.
    word = on ? (word | bit) : (word & ~bit);
}

void copy_rule_cells(const gap_table& from, gap_table& to) {
    for (int left = 0; left < k_atom_class_count; ++left)
        for (int right = 0; right < k_atom_class_count; ++right) to[left][right] = from[left][right];
    for (int column : {k_gap_function_column, k_gap_function_letters_column})
        to[ceqn_gap_flag_row][column] = from[ceqn_gap_flag_row][column];
    // The switches are copied bit by bit, so bits of `to` other than these three keep their
    // values.
    for (int bit : {k_gap_separate_letters_digits, k_gap_comma_decimal, k_gap_not_in_scripts})
        set_gap_switch(to, bit, gap_switch(from, bit));
}

}  // namespace qv::app
