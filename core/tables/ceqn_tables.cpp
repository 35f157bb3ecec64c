/*
 * Holds the built-in tables of the equation model, from symbol rows, sum and integral shapes,
 * function names, sizes, styles and font sets to spacing, gaps, root parameters, character
 * classes, script weights and arrowheads, with accessors that check each index. An index outside
 * its table falls back to a fixed row, zero or an empty string instead of failing. Styles,
 * function entries, sizes and spacings become objects on the first call to tables(). The function
 * first-letter index, the longest name length and the arrowhead points are filled by
 * ceqn_table_build, which the function-name and arrow accessors run themselves. Applying a sum or
 * integral choice rewrites the shared symbol rows, while ceqn_symbol_with_choices only reads the
 * shape rows.
 */
#include "core/tables/ceqn_tables.h"

#include <cstring>

#include "core/tables/ceqn_vocabulary.h"

namespace {

// ---- Symbols -------------------------------------------------------------------------------

// Rows 0-715 from the generated table, then the fallback row.
ceqn_symbol symbol_rows[ceqn_symbol_count + 1] = {
#include "ceqn_symbol_rows.inc"
    {ceqn_symbol_count, 1, 0, '?', "\\unknown"},
};
static_assert(sizeof(symbol_rows) / sizeof(symbol_rows[0]) == ceqn_symbol_count + 1,
              "the generated symbol table must hold exactly 716 rows");

// Font slot of the first four sum rows; the last two use slots 4 and 2.
constexpr int k_sum_slot = 9;
// Indexed by sum choice minus one, so choice 1 gives code 33 and choice 5 gives code 82 in slot 4.
constexpr ceqn_symbol sum_rows[ceqn_sum_row_count] = {
    {ceqn_symbol_sum, k_sum_slot, 0, 33, "\\sum"},  {ceqn_symbol_sum, k_sum_slot, 0, 47, "\\sum"},
    {ceqn_symbol_sum, k_sum_slot, 0, 124, "\\sum"}, {ceqn_symbol_sum, k_sum_slot, 0, 123, "\\sum"},
    {ceqn_symbol_sum, 4, 0, 82, "\\sum"},           {ceqn_symbol_sum, 2, 0, 83, "\\sum"},
};

// Three rows for each integral symbol; the row used is (int choice - 1) plus the symbol's offset,
// so choice 2 gives the oint row 1 + 3 = 4, code 120.
constexpr ceqn_symbol int_rows[ceqn_int_row_count] = {
    {ceqn_symbol_int, 9, 0, 35, "\\int"},    {ceqn_symbol_int, 9, 0, 119, "\\int"},
    {ceqn_symbol_int, 9, 0, 121, "\\int"},   {ceqn_symbol_oint, 9, 0, 36, "\\oint"},
    {ceqn_symbol_oint, 9, 0, 120, "\\oint"}, {ceqn_symbol_oint, 9, 0, 122, "\\oint"},
    {ceqn_symbol_xint, 15, 0, 33, "\\xint"}, {ceqn_symbol_xint, 15, 0, 43, "\\xint"},
    {ceqn_symbol_xint, 15, 0, 53, "\\xint"},
};
// Offsets of the "\int", "\oint" and "\xint" rows from INT - 1.
constexpr int k_int_row_offset = 0;
constexpr int k_oint_row_offset = 3;
constexpr int k_xint_row_offset = 6;

// Indexed by shape choice minus one through ceqn_sum_shape_name and ceqn_int_shape_name.
const char* const sum_shape_names[] = {"Eastern shape", "Western shape", "Western Classic shape",
                                       "Eastern Modern shape"};
const char* const int_shape_names[] = {"Normal shape", "Square shape", "Vertical shape"};

// ---- Function names ------------------------------------------------------------------------

struct function_row {
    const char* name;
    int value;
};
// In byte order of the names: the first-letter index relies on it.
constexpr function_row function_rows[ceqn_function_count] = {
    {"Im", 1},   {"Pr", 0},     {"Re", 1},      {"arccos", 1},    {"arcsin", 1},    {"arctan", 1},    {"arg", 1},
    {"bmod", 1}, {"cos", 1},    {"cosec", 1},   {"cosh", 1},      {"cot", 1},       {"coth", 1},      {"cov", 1},
    {"csc", 1},  {"deg", 1},    {"det", 0},     {"dim", 1},       {"exp", 1},       {"gcd", 0},       {"glb", 0},
    {"hom", 1},  {"imz", 1},    {"inf", 0},     {"injlim", 0},    {"int", 1},       {"ker", 1},       {"lg", 1},
    {"lim", 0},  {"liminf", 0}, {"limsup", 0},  {"ln", 1},        {"log", 1},       {"max", 0},       {"min", 0},
    {"mod", 1},  {"pmod", 1},   {"projlim", 0}, {"rez", 1},       {"sec", 1},       {"sin", 1},       {"sinh", 1},
    {"sup", 0},  {"tan", 1},    {"tanh", 1},    {"varinjlim", 0}, {"varliminf", 0}, {"varlimsup", 0}, {"varprojlim", 0},
};

// ---- Sizes, styles, fonts ------------------------------------------------------------------

struct size_row {
    std::int32_t unit;
    float value;
    const char* name;
};
// The first row is an absolute point size and the rest are percentages; built_tables turns each
// into a cunit.
constexpr size_row size_rows[ceqn_size_count] = {
    {cunit::unit_point, 12.0f, "Full size"},
    {cunit::unit_percent, 50.0f, "Subscript size"},
    {cunit::unit_percent, 35.0f, "Sub-subscript size"},
    {cunit::unit_percent, 145.0f, "Symbol size"},
    {cunit::unit_percent, 70.0f, "Sub-symbol size"},
    {cunit::unit_percent, 125.0f, "User 1 size"},
    {cunit::unit_percent, 75.0f, "User 2 size"},
    {cunit::unit_percent, 50.0f, "User 3 size"},
    {cunit::unit_percent, 160.0f, "Integral Symbol"},
    {cunit::unit_percent, 80.0f, "Integral Sub-Symbol"},
    {cunit::unit_percent, 25.0f, "Subsub-Subscript"},
};

// Eleven labels, one per style kind, matching the eleven rows in each style set.
const char* const style_kind_labels[ceqn_style_kind_count] = {
    "Math",    "Function", "Variables", "L.C. Greek", "U.C. Greek",         "Vector",
    "Numbers", "Text",     "User 1",    "User 2",     "Operator + - = < >",
};

struct style_row {
    const char* name;
    int face;
};
// Short names for the face bits in the style rows below.
constexpr int B = ceqn_face_bold;
constexpr int I = ceqn_face_italic;
// Set 0 (ordinary size), set 1 (subscript size), set 2 (sub-subscript sizes); eleven kinds each.
constexpr style_row style_rows[ceqn_style_count] = {
    {"REVizeruvOdi", 0},      {"REVizeruvOdi", 0},    {"REVizeruvOdi", I}, {"VAVizovarUvoZavez", I},
    {"VAVizovarUvoZavez", 0}, {"REVizeruvOdi", B},    {"REVizeruvOdi", 0}, {"Times New Roman", 0},
    {"Courier New", 0},       {"Times New Roman", 0}, {"REVizeruvOdi", 0},

    {"REVizeruvOdi", 0},      {"REVizeruvOdi", 0},    {"REVizeruvOdi", I}, {"VAVizovarUvoZavez", I},
    {"VAVizovarUvoZavez", 0}, {"REVizeruvOdi", B},    {"REVizeruvOdi", 0}, {"Times New Roman", 0},
    {"Courier New", 0},       {"Times New Roman", 0}, {"REVizeruvOdi", 0},

    {"REVizeruvOdi", B},      {"REVizeruvOdi", 0},    {"REVizeruvOdi", I}, {"VAVizovarUvoZavez", I},
    {"VAVizovarUvoZavez", 0}, {"REVizeruvOdi", B},    {"REVizeruvOdi", 0}, {"Times New Roman", 0},
    {"Courier New", 0},       {"Times New Roman", 0}, {"REVizeruvOdi", 0},
};

// Labels of the four font sets, in the order of font_sets.
const char* const font_set_labels[ceqn_font_set_count] = {
    "Factory Setting",
    "QV Quorvelix Fonts(Legacy setting)",
    "QVa Quorvelix Fonts(Same fonts in Sub/Sub-sub boxes)",
    "QVa Quorvelix Fonts( ~S & ~SS fonts in Sub/Sub-sub boxes)",
};

// Slots 0-15 for ordinary size, 16-31 subscript size, 32-47 sub-subscript sizes.
const char* const font_sets[ceqn_font_set_count][ceqn_font_slot_count] = {
    {
        // set 0
        "REVizeruvOdi",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "QVArrow",
        "QVBinary",
        "QVNegate",
        "QVRelation",
        "QVVariable2",
        "QVEtc",
        "QVExtra",
        "QVVariableA",
        "QVVariableB",
        "QVVariableC",
        "QVVariableD",
        "REVizeruvOdi",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "QVArrow",
        "QVBinary",
        "QVNegate",
        "QVRelation",
        "QVVariable2",
        "QVEtc",
        "QVExtra",
        "QVVariableA",
        "QVVariableB",
        "QVVariableC",
        "QVVariableD",
        "REVizeruvOdi",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "REVizeruvOdi",
        "VAVizovarUvoZavez",
        "QVArrow",
        "QVBinary",
        "QVNegate",
        "QVRelation",
        "QVVariable2",
        "QVEtc",
        "QVExtra",
        "QVVariableA",
        "QVVariableB",
        "QVVariableC",
        "QVVariableD",
    },
    {
        // set 1
        "REDivur",    "REDivur",     "QVGreek", "REDivur", "QVGreek",     "QVArrow",     "QVBinary",    "QVNegate",
        "QVRelation", "QVVariable2", "QVEtc",   "QVExtra", "QVVariableA", "QVVariableB", "QVVariableC", "QVVariableD",
        "REDivur",    "REDivur",     "QVGreek", "REDivur", "QVGreek",     "QVArrow",     "QVBinary",    "QVNegate",
        "QVRelation", "QVVariable2", "QVEtc",   "QVExtra", "QVVariableA", "QVVariableB", "QVVariableC", "QVVariableD",
        "REDivur",    "REDivur",     "QVGreek", "REDivur", "QVGreek",     "QVArrow",     "QVBinary",    "QVNegate",
        "QVRelation", "QVVariable2", "QVEtc",   "QVExtra", "QVVariableA", "QVVariableB", "QVVariableC", "QVVariableD",
    },
    {
        // set 2
        "QVa Century",   "QVa Century",   "RAr Uzoru",     "QVa Century",   "RAr Uzoru",     "QVa Arrow",
        "QVa Binary",    "QVa Negate",    "QVa Relation",  "QVa Variable2", "QVa Etc",       "QVa Extra",
        "QVVariableA",   "QVVariableB",   "QVVariableC",   "QVVariableD",   "QVa Century",   "QVa Century",
        "RAr Uzoru",     "QVa Century",   "RAr Uzoru",     "QVa Arrow",     "QVa Binary",    "QVa Negate",
        "QVa Relation",  "QVa Variable2", "QVa Etc",       "QVa Extra",     "QVa VariableA", "QVa VariableB",
        "QVa VariableC", "QVa VariableD", "QVa Century",   "QVa Century",   "RAr Uzoru",     "QVa Century",
        "RAr Uzoru",     "QVa Arrow",     "QVa Binary",    "QVa Negate",    "QVa Relation",  "QVa Variable2",
        "QVa Etc",       "QVa Extra",     "QVa VariableA", "QVa VariableB", "QVa VariableC", "QVa VariableD",
    },
    {
        // set 3
        "QVa Century",      "QVa Century",      "RAr Uzoru",        "QVa Century",     "RAr Uzoru",
        "QVa Arrow",        "QVa Binary",       "QVa Negate",       "QVa Relation",    "QVa Variable2",
        "QVa Etc",          "QVa Extra",        "QVa VariableA",    "QVa VariableB",   "QVa VariableC",
        "QVa VariableD",    "QVa CenturyS",     "QVa CenturyS",     "RAr Uzoru",       "QVa CenturyS",
        "RAr UzoruS",       "QVa Arrow S",      "QVa Binary S",     "QVa Negate S",    "QVa Relation S",
        "QVa Variable2 S",  "QVa Etc S",        "QVa Extra S",      "QVa VariableA S", "QVa VariableB S",
        "QVa VariableC S",  "QVa VariableD S",  "QVa CenturySS",    "QVa CenturySS",   "RAr Uzoru",
        "QVa CenturySS",    "RAr UzoruSS",      "QVa Arrow SS",     "QVa Binary SS",   "QVa Negate SS",
        "QVa Relation SS",  "QVa Variable2 SS", "QVa Etc SS",       "QVa Extra SS",    "QVa VariableA SS",
        "QVa VariableB SS", "QVa VariableC SS", "QVa VariableD SS",
    },
};

// ---- Spacing -------------------------------------------------------------------------------

struct spacing_row {
    std::int32_t unit;
    float value;
    const char* label;
};
// Filled from a generated include; the rows give the units, values and labels of the default
// spacings.
constexpr spacing_row spacing_rows[] = {
#include "ceqn_spacing_rows.inc"
};
// The array takes its length from the include, so an include with any other row count fails the
// build.
static_assert(sizeof(spacing_rows) / sizeof(spacing_rows[0]) == ceqn_spacing_count,
              "the spacing table must hold exactly 140 rows");

#include "ceqn_spacing_pages.inc"

// ---- Gaps, ROOT -------------------------------------------------------------

// Rows: left neighbour's spacing class; columns: right neighbour's. Row 11 holds the function-name
// settings; its column 10 is a flag word.
constexpr int gap_rows[ceqn_gap_rows][ceqn_gap_columns] = {
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {7, 0, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1},
    {8, 8, 1, 0, 1, 8, 0, 1, 8, 8, 8}, {3, 3, 1, 8, 0, 3, 0, 0, 3, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7}, {7, 7, 1, 8, 7, 7, 0, 7, 7, 7, 7}, {7, 7, 1, 8, 3, 7, 0, 0, 7, 7, 7},
    {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {0, 7, 1, 8, 3, 7, 0, 0, 7, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Read by index through ceqn_default_root_param; out-of-range indices give 0.
constexpr float root_params[ceqn_root_param_count] = {0.05f, 0.6f, 0.15f, 0.23f, 0.085f};

// ---- Character classes ----------------------------------------------------------------------

int class_of_byte(int c) {
    // The tests run in this order, so a byte goes to the first class that holds it; anything else,
    // such as '.' or '!', is ordinary.
    if (c >= '0' && c <= '9') return spacing_class_numeric;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return spacing_class_alphabet;
    // The c != 0 guard is needed because strchr finds the terminating zero of its string, so a
    // zero byte would match every set.
    if (c != 0 && std::strchr("([{", c) != nullptr) return spacing_class_opening;
    if (c != 0 && std::strchr(")]}", c) != nullptr) return spacing_class_closing;
    if (c != 0 && std::strchr(",:;", c) != nullptr) return spacing_class_punctuation;
    // '^' and '|' count as binary operators here.
    if (c != 0 && std::strchr("*+-^|", c) != nullptr) return spacing_class_binary_operator;
    if (c != 0 && std::strchr("<=>", c) != nullptr) return spacing_class_relation;
    return spacing_class_ordinary;
}

// ---- Script weights -------------------------------------------------------------------------

struct weight_exception {
    int code;
    ceqn_script_weight weight;
};
// Every character gets this weight in table 1 unless an exception below replaces it.
constexpr ceqn_script_weight weight1_common = {0, 0, 0.5f, 0.5f, 0, 0, 0, 0};
constexpr weight_exception weight1_exceptions[] = {
    {'f', {0, 0, 1.5f, 1.25f, 0, 0, 0, 0}},
    {'j', {0, 0, 1.5f, 1.25f, 0, 0, 0, 0}},
    {'L', {0, 0, 0.5f, 0.5f, 1.5f, 1.25f, 1.0f, 0.75f}},
};
constexpr ceqn_script_weight weight2_common = {0, 0, 0, 0, 0, 0, 0.5f, 0.5f};
constexpr weight_exception weight2_exceptions[] = {
    {'F', {0, 0, 0, 0, 1.25f, 1.0f, 1.5f, 1.25f}},
    {'P', {0, 0, 0, 0, 1.25f, 1.0f, 1.5f, 1.25f}},
    {'T', {0.5f, 0.25f, 0.25f, 0, 1.25f, 1.0f, 1.5f, 1.25f}},
    {'V', {1.25f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f, 1.25f}},
    {'W', {1.25f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f, 1.25f}},
    {'Y', {1.25f, 1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.5f, 1.25f}},
    {'f', {0, 0, 0, 0, 0.5f, 0.5f, 1.5f, 1.25f}},
    {'r', {0, 0, 0, 0, 0.5f, 0.5f, 1.5f, 1.25f}},
    {255, {0, 0, 0, 0, 0, 0, 0, 0}},
};

struct weight_table {
    // One weight per character code, indexed directly by the code.
    ceqn_script_weight entries[ceqn_char_count];
};

// Fills every entry with the common weight, then overwrites the exception codes in order, so a
// code listed twice keeps its last weight. Each exception code must be below ceqn_char_count, as
// it indexes the array directly.
template <std::size_t N>
weight_table make_weights(const ceqn_script_weight& common, const weight_exception (&exceptions)[N]) {
    weight_table t{};
    for (auto& e : t.entries) e = common;
    for (const auto& x : exceptions) t.entries[x.code] = x.weight;
    return t;
}

// Built once, on the first call, as a function-local static; weights2 works the same way.
const weight_table& weights1() {
    static const weight_table t = make_weights(weight1_common, weight1_exceptions);
    return t;
}
const weight_table& weights2() {
    static const weight_table t = make_weights(weight2_common, weight2_exceptions);
    return t;
}

// ---- Arrowheads -----------------------------------------------------------------------------

constexpr std::uint32_t k_arrow_points = 5;
constexpr std::int32_t k_arrow_value = 33;
constexpr std::int32_t k_arrow_length = 120;
constexpr std::int32_t k_arrow_height = 80;
// The left arrowhead mirrors the right one in a 120 by 80 box: each x becomes 120 - x and the
// points run in reverse order, so (40, 33) on the right is (80, 33) on the left.
const mypoint arrow_left_points[k_arrow_points] = {{80, 47}, {120, 80}, {0, 40}, {120, 0}, {80, 33}};
const mypoint arrow_right_points[k_arrow_points] = {{40, 33}, {0, 0}, {120, 40}, {0, 80}, {40, 47}};

// ---- Objects made on first use ----------------------------------------------------------------

struct built_tables {
    // Owned here, together with the function objects: created in the constructor, deleted in the
    // destructor.
    ceqn_style* styles[ceqn_style_count] = {};
    ceqn_function* functions[ceqn_function_count] = {};
    cunit sizes[ceqn_size_count];
    cunit spacings[ceqn_spacing_count];
    // Returned by ceqn_default_spacing for an index outside the spacing table.
    cunit zero_spacing{cunit::unit_none, 0.0f};
    ceqn_glyph arrow_left;
    ceqn_glyph arrow_right;

    built_tables() {
        for (int i = 0; i < ceqn_style_count; ++i) styles[i] = new ceqn_style(style_rows[i].name, style_rows[i].face);
        for (int i = 0; i < ceqn_function_count; ++i) {
            functions[i] = new ceqn_function(function_rows[i].name, function_rows[i].value);
        }
        for (int i = 0; i < ceqn_size_count; ++i) sizes[i] = cunit(size_rows[i].unit, size_rows[i].value);
        for (int i = 0; i < ceqn_spacing_count; ++i) spacings[i] = cunit(spacing_rows[i].unit, spacing_rows[i].value);
    }
    // Copying is deleted because the style and function pointers are owned; a copy would delete
    // them a second time.
    built_tables(const built_tables&) = delete;
    built_tables& operator=(const built_tables&) = delete;
    ~built_tables() {
        for (auto* s : styles) delete s;
        for (auto* f : functions) delete f;
    }
};

// The single instance is built on the first call, so every accessor that reaches the objects
// builds them as needed.
built_tables& tables() {
    static built_tables t;
    return t;
}

// Derived parts, filled by ceqn_table_build.
bool table_built = false;
// For each first byte, the index of the first function row starting with it, e.g. 'a' gives 3 and
// 'c' gives 8. Bytes that no name starts with keep 0, the index of "Im".
int function_first_letter[ceqn_char_count] = {};
// The longest name's length, 10 for "varprojlim", once built.
int function_longest_name = 0;

bool in_range(int i, int count) { return i >= 0 && i < count; }

}  // namespace

// A choice outside the supported range is replaced by the default choice; the int check below
// works the same way.
int ceqn_checked_sum_choice(int choice) {
    return (choice >= ceqn_sum_choice_first && choice <= ceqn_sum_choice_last) ? choice : ceqn_default_sum_choice;
}

int ceqn_checked_int_choice(int choice) {
    return (choice >= ceqn_int_choice_first && choice <= ceqn_int_choice_last) ? choice : ceqn_default_int_choice;
}

// Constructing a table fills the derived parts as a side effect.
ceqn_table::ceqn_table() { ceqn_table_build(); }

void ceqn_table_build() {
    if (table_built) return;
    // The flag makes every later call return at once, so the derived parts are filled only once.
    table_built = true;
    int longest = 0;
    int previous_first = -1;
    for (int i = 0; i < ceqn_function_count; ++i) {
        const char* name = function_rows[i].name;
        const int length = static_cast<int>(std::strlen(name));
        if (length > longest) longest = length;
        const int first = static_cast<unsigned char>(name[0]);
        // Because the rows are sorted by byte, each first byte's run is contiguous and its first
        // index is recorded once; rows out of order would overwrite an earlier index with a later
        // one.
        if (first != previous_first) function_first_letter[first] = i;
        previous_first = first;
    }
    function_longest_name = longest;
    // The arrowhead glyphs get their points here rather than in built_tables, so they hold points
    // only after a build.
    built_tables& t = tables();
    t.arrow_left.set_points(k_arrow_points, arrow_left_points, k_arrow_value, k_arrow_length, k_arrow_height);
    t.arrow_right.set_points(k_arrow_points, arrow_right_points, k_arrow_value, k_arrow_length, k_arrow_height);
}

ceqn_symbol* ceqn_symbol_at(int i) { return &symbol_rows[in_range(i, ceqn_symbol_count) ? i : ceqn_symbol_count]; }

// An out-of-range index gives row 0, in both shape tables.
const ceqn_symbol* ceqn_sum_symbol_at(int i) { return &sum_rows[in_range(i, ceqn_sum_row_count) ? i : 0]; }

const ceqn_symbol* ceqn_int_symbol_at(int i) { return &int_rows[in_range(i, ceqn_int_row_count) ? i : 0]; }

// Only the code is copied into the shared sum row; its font slot stays as the symbol table set it,
// whichever shape row supplies the code.
void ceqn_apply_sum_choice(int sum_choice) {
    const ceqn_symbol* row = ceqn_sum_symbol_at(ceqn_checked_sum_choice(sum_choice) - 1);
    symbol_rows[ceqn_symbol_sum].code = row->code;
}

// Copies font slot and code for all three integral symbols; choice 3 gives base 2 and the rows 2,
// 5 and 8, codes 121, 122 and 53.
void ceqn_apply_int_choice(int int_choice) {
    const int base = ceqn_checked_int_choice(int_choice) - 1;
    const struct {
        int symbol;
        int offset;
    } targets[] = {{ceqn_symbol_int, k_int_row_offset},
                   {ceqn_symbol_oint, k_oint_row_offset},
                   {ceqn_symbol_xint, k_xint_row_offset}};
    for (const auto& t : targets) {
        const ceqn_symbol* row = ceqn_int_symbol_at(base + t.offset);
        symbol_rows[t.symbol].font_slot = row->font_slot;
        symbol_rows[t.symbol].code = row->code;
    }
}

// Picks the same rows as the apply functions but without writing the shared table, so each
// equation reads its own shapes; other symbols come from the table as it stands.
const ceqn_symbol* ceqn_symbol_with_choices(int i, int sum_choice, int int_choice) {
    const int int_base = ceqn_checked_int_choice(int_choice) - 1;
    switch (i) {
        case ceqn_symbol_sum:
            return ceqn_sum_symbol_at(ceqn_checked_sum_choice(sum_choice) - 1);
        case ceqn_symbol_int:
            return ceqn_int_symbol_at(int_base + k_int_row_offset);
        case ceqn_symbol_oint:
            return ceqn_int_symbol_at(int_base + k_oint_row_offset);
        case ceqn_symbol_xint:
            return ceqn_int_symbol_at(int_base + k_xint_row_offset);
        default:
            return ceqn_symbol_at(i);
    }
}

// Null until make_function_entries is called.
const ceqn_function* const* ceqn_tables_detail::function_entries = nullptr;

// Points the shared pointer at the function objects owned by the built tables, building them if
// needed.
const ceqn_function* const* ceqn_tables_detail::make_function_entries() {
    function_entries = tables().functions;
    return function_entries;
}

// Builds the derived parts first; a byte outside the character range gives 0, the same as a byte
// that no name starts with.
int ceqn_function_index_for_char(int c) {
    ceqn_table_build();
    return in_range(c, ceqn_char_count) ? function_first_letter[c] : 0;
}

int ceqn_function_max_length() {
    ceqn_table_build();
    return function_longest_name;
}

// Out-of-range codes read entry 0, in both weight tables.
const ceqn_script_weight* ceqn_script_weight_table1(int c) {
    return &weights1().entries[in_range(c, ceqn_char_count) ? c : 0];
}

const ceqn_script_weight* ceqn_script_weight_table2(int c) {
    return &weights2().entries[in_range(c, ceqn_char_count) ? c : 0];
}

// Gives 0 when the code has no variable traits.
int ceqn_stretchy_font_class(int code) {
    const cvariable_traits* t = cvariable_traits_of(code);
    return t != nullptr ? t->variant_slot : 0;
}

// Out-of-range indices give row 0, the full size; ceqn_default_style falls back to style 0 the
// same way.
const cunit* ceqn_default_size(int i) { return &tables().sizes[in_range(i, ceqn_size_count) ? i : 0]; }

const char* ceqn_size_name(int i) { return in_range(i, ceqn_size_count) ? size_rows[i].name : ""; }

const ceqn_style* ceqn_default_style(int i) { return tables().styles[in_range(i, ceqn_style_count) ? i : 0]; }

const char* ceqn_style_kind_label(int kind) {
    return in_range(kind, ceqn_style_kind_count) ? style_kind_labels[kind] : "";
}

// The defaults are the names of font set 0.
const char* ceqn_default_font_name(int i) { return ceqn_font_set_name(0, i); }

const char* ceqn_font_set_name(int s, int i) {
    return (in_range(s, ceqn_font_set_count) && in_range(i, ceqn_font_slot_count)) ? font_sets[s][i] : "";
}

const char* ceqn_font_set_label(int s) { return in_range(s, ceqn_font_set_count) ? font_set_labels[s] : ""; }

float ceqn_default_root_param(int i) { return in_range(i, ceqn_root_param_count) ? root_params[i] : 0.0f; }

int ceqn_default_gap(int row, int column) {
    return (in_range(row, ceqn_gap_rows) && in_range(column, ceqn_gap_columns)) ? gap_rows[row][column] : 0;
}

int ceqn_char_class(int c) { return in_range(c, ceqn_char_count) ? class_of_byte(c) : 0; }

const ceqn_glyph* ceqn_default_arrow_left() {
    ceqn_table_build();
    return &tables().arrow_left;
}

const ceqn_glyph* ceqn_default_arrow_right() {
    ceqn_table_build();
    return &tables().arrow_right;
}

// Out-of-range indices give the zero spacing rather than null.
const cunit* ceqn_default_spacing(int i) {
    built_tables& t = tables();
    return in_range(i, ceqn_spacing_count) ? &t.spacings[i] : &t.zero_spacing;
}

const char* ceqn_spacing_label(int i) { return in_range(i, ceqn_spacing_count) ? spacing_rows[i].label : ""; }

// Counted from the page array that the generated pages include defines.
int ceqn_spacing_page_count() { return static_cast<int>(sizeof(k_spacing_pages) / sizeof(k_spacing_pages[0])); }

const ceqn_spacing_page* ceqn_spacing_page_at(int page) {
    return in_range(page, ceqn_spacing_page_count()) ? &k_spacing_pages[page] : nullptr;
}

// Choices are 1-based: 1 to 4 name a sum shape, and 0 or 5 give an empty string.
const char* ceqn_sum_shape_name(int choice) {
    constexpr int count = sizeof(sum_shape_names) / sizeof(sum_shape_names[0]);
    return in_range(choice - 1, count) ? sum_shape_names[choice - 1] : "";
}

const char* ceqn_int_shape_name(int choice) {
    constexpr int count = sizeof(int_shape_names) / sizeof(int_shape_names[0]);
    return in_range(choice - 1, count) ? int_shape_names[choice - 1] : "";
}
