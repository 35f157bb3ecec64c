#pragma once
// What a palette cell is called where a person reads it, the tip over the cell: a symbol by its TeX
// name, a template by its name and the stretchy symbols it is made with, the other cells by what
// they do; and the keys that insert the cell, where a shortcut table names it. The names come from
// the symbol table and the template and stretchy-symbol vocabulary, not from a list of their own.

#include <string>

#include "editing/palette/palette_groups.h"

// The cell's name; "" for a blank cell or one outside its group.
std::string palette_cell_name(palette_family family, int group, int item);
// The keys of the cell's shortcut, as "Ctrl+Shift+D" or "Ctrl+T, F" (the first the tables give);
// "" when no key inserts it.
std::string palette_cell_shortcut(palette_family family, int group, int item);
// The tip: the name, and the shortcut in parentheses after it when there is one.
std::string palette_cell_tip(palette_family family, int group, int item);
