#pragma once
// The built-in tables: the symbol catalogue, the summation and integral glyph choices, the
// built-in function names and the factory defaults of every equation setting. They are made
// before first use and live until the program ends. The symbol table is writable: the glyph of
// an equation's SUM or INT choice can be written into the shared rows "\sum", "\int", "\oint"
// and "\xint" just before use; what lays out or paints those glyphs for one equation asks
// ceqn_symbol_with_choices instead, which no other equation's choice can reach.
//
// The symbol rows (font slot, spacing class, code) and the symbols' names are generated at build
// time from resources/fonts/symbols.tsv, the table the generated fonts are built from; the spacing
// lengths from resources/tables/spacing.tsv.

#include <cstdint>

#include "core/base/cunit.h"
#include "core/model/ceqn_values.h"

struct ceqn_symbol {
    std::int32_t index;          // equals its row
    std::int32_t font_slot;      // 0-15; layout adds 16 / 32 for the script sizes
    std::int32_t spacing_class;  // 0 ordinary, 3 binary operator, 4 relation, 9 alphabetic
    std::int32_t code;           // low 16 bits: the character code in that font
    const char* name;            // the TeX name
};

inline constexpr int ceqn_symbol_count = 716;
inline constexpr int ceqn_sum_row_count = 6;
inline constexpr int ceqn_int_row_count = 9;
inline constexpr int ceqn_function_count = 49;
inline constexpr int ceqn_size_count = 11;
inline constexpr int ceqn_style_kind_count = 11;
inline constexpr int ceqn_style_count = 33;
inline constexpr int ceqn_font_slot_count = 48;
inline constexpr int ceqn_font_class_count = 16;
inline constexpr int ceqn_font_set_count = 4;
inline constexpr int ceqn_spacing_count = 140;
inline constexpr int ceqn_gap_rows = 12;
inline constexpr int ceqn_gap_columns = 11;
inline constexpr int ceqn_root_param_count = 5;
inline constexpr int ceqn_char_count = 256;

// Symbol indexes by TeX name: ceqn_symbol_plus is the row of "\plus". The choices rewrite the rows
// ceqn_symbol_sum, ceqn_symbol_int, ceqn_symbol_oint and ceqn_symbol_xint.
enum ceqn_symbol_index : std::int32_t {
#include "ceqn_symbol_ids.inc"
};

// SUM settings 1-6 and INT settings 1-3 index the SUM and INT tables (INT picks rows INT - 1,
// INT + 2 and INT + 5); the factory choices are SUM 2 and INT 1.
inline constexpr int ceqn_sum_choice_first = 1;
inline constexpr int ceqn_sum_choice_last = ceqn_sum_row_count;
inline constexpr int ceqn_int_choice_first = 1;
inline constexpr int ceqn_int_choice_last = 3;
inline constexpr int ceqn_default_sum_choice = 2;
inline constexpr int ceqn_default_int_choice = 1;
// A choice outside its range becomes the factory choice, so that no row outside the tables is read.
int ceqn_checked_sum_choice(int choice);
int ceqn_checked_int_choice(int choice);

// The handle through which equations reach the tables; the first one completes them.
class ceqn_table {
public:
    ceqn_table();
    ceqn_table(const ceqn_table&) = delete;
    ceqn_table& operator=(const ceqn_table&) = delete;
    virtual ~ceqn_table() = default;
};

// Completes the derived parts (function-name index, default arrowheads); runs once per process.
void ceqn_table_build();

// Row i of the symbol table; any i outside 0-715 gives the fallback row "\unknown" (index 716,
// slot 1, class 0, code 63).
ceqn_symbol* ceqn_symbol_at(int i);
// Rows of the SUM and INT tables; an index outside the table gives row 0.
const ceqn_symbol* ceqn_sum_symbol_at(int i);
const ceqn_symbol* ceqn_int_symbol_at(int i);
// Writes SUM row (choice - 1) into "\sum", and INT rows INT - 1, INT + 2, INT + 5 into "\int",
// "\oint" and "\xint"; choices are checked first.
void ceqn_apply_sum_choice(int sum_choice);
void ceqn_apply_int_choice(int int_choice);
// The row an equation with these SUM and INT choices shows for symbol i: for "\sum" the SUM row of
// its choice, for "\int", "\oint" and "\xint" the INT rows of its choice, else ceqn_symbol_at(i).
// Choices are checked first. Nothing shared is read or written, so equations with different
// choices laid out or painted one after another each keep their own glyphs.
const ceqn_symbol* ceqn_symbol_with_choices(int i, int sum_choice, int int_choice);

namespace ceqn_tables_detail {
// The function entries once made, null before: readers and styling ask for them by the dozen for
// every letter they meet, so the question is answered inline.
extern const ceqn_function* const* function_entries;
const ceqn_function* const* make_function_entries();
}  // namespace ceqn_tables_detail

// Entry i of the 49 function names (entry 0 for i outside 0-48).
inline const ceqn_function* ceqn_function_at(int i) {
    const ceqn_function* const* entries = ceqn_tables_detail::function_entries;
    if (entries == nullptr) entries = ceqn_tables_detail::make_function_entries();
    return entries[i >= 0 && i < ceqn_function_count ? i : 0];
}
// First entry whose name starts with byte c; 0 when none does (and for c outside 0-255).
int ceqn_function_index_for_char(int c);
// Length of the longest function name.
int ceqn_function_max_length();

struct ceqn_script_weight {
    float w1, w2, w3, w4, w5, w6, w7, w8;
};
// Weight entry of character code c; c outside 0-255 gives entry 0.
const ceqn_script_weight* ceqn_script_weight_table1(int c);
const ceqn_script_weight* ceqn_script_weight_table2(int c);

// Font slot of the sized-variant glyphs of a stretchy code; 0 outside 0-62.
int ceqn_stretchy_font_class(int code);

// Default size of level i (entry 0, 12 pt, outside 0-10) and its name on the size page.
const cunit* ceqn_default_size(int i);
const char* ceqn_size_name(int i);
// Default style i (entry 0 outside 0-32) and the labels of the eleven style kinds.
const ceqn_style* ceqn_default_style(int i);
const char* ceqn_style_kind_label(int kind);
// Font name of slot i in set 0, and in set s; "" outside the tables.
const char* ceqn_default_font_name(int i);
const char* ceqn_font_set_name(int s, int i);
const char* ceqn_font_set_label(int s);
float ceqn_default_root_param(int i);
// Default gap value; 0 outside 12 x 11.
int ceqn_default_gap(int row, int column);
// Spacing class of byte c; 0 outside 0-255.
int ceqn_char_class(int c);
// The default arrowhead outlines.
const ceqn_glyph* ceqn_default_arrow_left();
const ceqn_glyph* ceqn_default_arrow_right();
// Default spacing i; from 140 on a shared zero length with unit 0.
const cunit* ceqn_default_spacing(int i);
// The label beside spacing i on its page ("" when no page shows it, and outside 0-139).
const char* ceqn_spacing_label(int i);

// The spacing pages: a title and the spacing indices shown, in box order.
struct ceqn_spacing_page {
    const char* title;
    const int* indices;
    int count;
};
int ceqn_spacing_page_count();
const ceqn_spacing_page* ceqn_spacing_page_at(int page);

// Names the shape page gives SUM settings 1-4 and INT settings 1-3; "" otherwise.
const char* ceqn_sum_shape_name(int choice);
const char* ceqn_int_shape_name(int choice);
