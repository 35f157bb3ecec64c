// The gap table as the TeX spacing rule page edits it: the space kind between two atom classes,
// the spaces around and between the letters of function names, and three switches of the rule.
// Cells hold space codes, read through their low 16 bits; the page touches no other cell of the
// switch row and no other bit of its switch word.
#pragma once

#include "core/model/ceqn.h"

namespace qv::app {

// Classes 0-8 always; the alphabetic and numeric classes (9, 10) only while they are separated.
inline constexpr int k_atom_classes_shown = 9;
inline constexpr int k_atom_class_count = 11;
inline constexpr int k_gap_function_column = 0;
inline constexpr int k_gap_function_letters_column = 1;

// The switches of the rule, as bits of the switch word (row 11, column 10).
inline constexpr int k_gap_separate_letters_digits = 0x2;
inline constexpr int k_gap_comma_decimal = 0x4;
inline constexpr int k_gap_not_in_scripts = 0x8;

using gap_table = int[ceqn_gap_rows][ceqn_gap_columns];

// How many classes the class lists hold with the table's switches as they are.
int atom_classes_listed(const gap_table& gap);

// The space-kind entry a cell shows; -1 for classes outside the table.
int gap_pair_entry(const gap_table& gap, int left, int right);
// Stores the code of an entry between two classes; false (nothing stored) for a class outside the
// table.
bool set_gap_pair(gap_table& gap, int left, int right, int entry);
// The function-name spaces: around the name (column 0) and between its letters (column 1).
int gap_function_entry(const gap_table& gap, int column);
void set_gap_function(gap_table& gap, int column, int entry);
bool gap_switch(const gap_table& gap, int bit);
void set_gap_switch(gap_table& gap, int bit, bool on);

// Copies the cells the page edits (every pair of classes, the two function-name spaces and the three
// switches) from one table into another, whose other cells and switch bits stay as they are.
void copy_rule_cells(const gap_table& from, gap_table& to);

}  // namespace qv::app
