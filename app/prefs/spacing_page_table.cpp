/*
 * Holds the fixed tables behind the spacing-length pages. Each page has a title, two notes (empty
 * when absent), a default picture and its rows. Each row names a spacing-length index, which units
 * its field offers, the rule its text keeps, the clamp bounds and an optional picture. Rows
 * written with only an index take spacing_row's defaults for the other fields. picture_of falls
 * back to the page's picture, and clamp_replacement applies a row's clamp bounds to a typed value.
 */
#include "app/prefs/spacing_page_table.h"

namespace qv::app {

namespace {

// These short aliases keep each row on one line; they are used only inside the tables below.
constexpr row_units all = row_units::all;
constexpr row_units percent_fixed = row_units::percent_fixed;
constexpr row_units percent_by_unit = row_units::percent_by_unit;
constexpr row_rule none = row_rule::none;
constexpr row_rule range = row_rule::range_by_unit;
constexpr row_rule clamp = row_rule::clamp;

// Rows top to bottom: spacing length, units, rule (clamp bounds), and a picture of its own.
constexpr spacing_row k_fence[] = {
    {0, all, none},
    {1},
    {61},
    {2, all, range, 0, 0, "$$\\left|{a \\over b}\\right|$$"},
    {3, all, range, 0, 0, "$$\\left|{a \\over b}\\right|$$"},
    {83, all, range, 0, 0, "$$\\left(x\\right)$$"},
    {84},
    {99, percent_fixed, clamp, 0, 100, "$$\\bf\\left|x\\right|$$"},
};
// Rows appear in the order the page shows them. Indexes 126 and 127 come last and share a picture.
constexpr spacing_row k_fraction[] = {
    {4},
    {5},
    {6},
    {7},
    {8, all, range, 0, 0, "$$x^{a \\over b}$$"},
    {95},
    {9, all, range, 0, 0, "$$a\\slash b$$"},
    {126, all, range, 0, 0, "$$\\rdivision{a}{x+b}$$"},
    {127, all, range, 0, 0, "$$\\rdivision{a}{x+b}$$"},
};
// These three rows rely entirely on the defaults and the page's picture.
constexpr spacing_row k_limit[] = {{10}, {11}, {12}};
constexpr spacing_row k_script[] = {
    {13},
    {14},
    {15},
    {16},
    {62},
    {63},
    {103, all, range, 0, 0, "$${}^{a}_{b}x$$"},
    {104, all, range, 0, 0, "$${}^{a}_{b}x$$"},
};
constexpr spacing_row k_script2[] = {
    {87}, {88}, {89}, {90}, {118}, {115}, {116}, {91, all, range, 0, 0, "$$x^{2}\\left[x\\right]^{2}$$"},
};
// The order is display order, not index order: 25 comes before 24, and 120 sits between 24 and 26.
constexpr spacing_row k_root[] = {{22}, {23}, {25}, {24}, {120}, {26}, {27}, {28}, {29}, {75}};
constexpr spacing_row k_root2[] = {
    {74}, {85}, {94, percent_fixed, clamp, 0, 100}, {76}, {77}, {78}, {79}, {80}, {81}, {82},
};
constexpr spacing_row k_sum[] = {
    {30},
    {31},
    {32},
    {119, all, range, 0, 0, "$$\\int_{0}^{1}x$$"},
    {129, all, range, 0, 0, "$$\\int_{0}^{1}x$$"},
    {113, all, range, 0, 0, "$$\\int_{0}^{1}x$$"},
    {114, percent_by_unit, clamp, 50, 200, "$$\\oint x$$"},
    {92, all, range, 0, 0, "$$\\int_{0}^{1}x$$"},
};
constexpr spacing_row k_matrix[] = {{17}, {93}, {18}, {19}, {20}, {21}};
constexpr spacing_row k_arrow[] = {
    {48},
    {49, all, range, 0, 0, "$$\\underrightarrow{AB}$$"},
    {70},
    {72},
    {86},
    {107},
    {50, all, range, 0, 0, "$$a\\longrightarrow\\limits^{f}_{g}b$$"},
    {51, all, range, 0, 0, "$$a\\longrightarrow\\limits^{f}_{g}b$$"},
    {64, all, range, 0, 0, "$$a\\longrightarrow\\limits^{f}_{g}b$$"},
};
constexpr spacing_row k_over[] = {
    {33},
    {34, all, range, 0, 0, "$$\\underline{x+y}$$"},
    {35},
    {71},
    {73},
    {105},
    {106},
    {36},
    {124, all, range, 0, 0, "$$\\underline{x+y}$$"},
    {125, all, range, 0, 0, "$$\\overline{\\overline{x+y}}$$"},
};
constexpr spacing_row k_box[] = {
    {41}, {42}, {43}, {44}, {45}, {137}, {138}, {139}, {135}, {136},
};
constexpr spacing_row k_negate[] = {{46}, {131}, {132}, {47}};
constexpr spacing_row k_accent[] = {
    {37},
    {40},
    {39, all, range, 0, 0, "$$f'$$"},
    {100, all, range, 0, 0, "$$f'$$"},
    {101, all, range, 0, 0, "$$f'$$"},
    {102, all, range, 0, 0, "$$f'x$$"},
    {108},
    {110},
    {111, percent_fixed},
    {109},
};
constexpr spacing_row k_text[] = {
    {55},
    {56},
    {65},
    {66},
    {128},
    {98, percent_by_unit, clamp, 0, 50},
    {96, percent_by_unit, clamp, 0, 100},
    {97, percent_by_unit, clamp, 0, 50},
};
constexpr spacing_row k_enlarging[] = {
    {67},
    {68, all, range, 0, 0, "$$\\overbrace{a+b+c+d}$$"},
    {69, all, range, 0, 0, "$$\\int {a \\over b}$$"},
};

// The array size must match k_spacing_length_page_count. An empty note string means the page shows
// no text in that place.
constexpr spacing_page k_pages[k_spacing_length_page_count] = {
    {"Fences and Vertical Bars", "", "", "$$\\left({a \\over b}\\right)$$", k_fence},
    {"Fractions and Divisions", "", "", "$${a+b \\over c}$$", k_fraction},
    {"Limit and Large Operators", "", "", "$$\\mathop{lim}\\limits_{x}^{y} f$$", k_limit},
    {"Super / Subscript to Character",
     "These fields are for super/subscripts that come left or right to a 'character'.", "", "$$x^{2}_{i}$$", k_script},
    {"Super / Subscript to Template",
     "These fields are for super/subscripts that come after a template, like fence, fraction, ...", "",
     "$$\\left(x\\right)^{2}_{i}$$", k_script2},
    {"Radical Shape", "", "", "$$\\root 3 \\of{x+y}$$", k_root},
    {"Radical Shape 2", "", "", "$$\\sqrt{a \\over b}$$", k_root2},
    {"Sum, Integral, and Large Operators", "", "(0: auto calculation, small value: stay outside)",
     "$$\\sum_{i=1}^{n} x$$", k_sum},
    {"Matrix", "", "", "$$\\pmatrix{a & b \\cr c & d}$$", k_matrix},
    {"Vector and Long Arrows", "", "", "$$\\overrightarrow{AB}$$", k_arrow},
    {"Over / Under templates", "", "", "$$\\overline{x+y}$$", k_over},
    {"Framed and Circled Boxes", "", "", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(57){\\B{\\C(ab)}\\V(38,0)}}}",
     k_box},
    {"Negates", "", "", "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(56){\\B{\\C(x)}\\V(36)}}}", k_negate},
    {"Accents", "", "", "$$\\hat{x}$$", k_accent},
    {"Line Spacing and Box Property", "",
     "If 'Min. Line gap' or 'Min. Sub line gap' is 0, it allows overlapping between two lines.",
     "$$\\eqalign{a &= b \\cr c &= d}$$", k_text},
    {"Enlarging Fence and Integral",
     "When a proper sized symbol is not available, stretch it instead of switching to overlapped stitches "
     "until it is longer than:",
     "(Set 0 to let Quorvelix decide automatically for the best result)",
     "$$\\left(\\matrix{a\\cr b\\cr c\\cr d}\\right)$$", k_enlarging},
};

}  // namespace

// The span views static tables, so it stays valid for the whole run.
std::span<const spacing_page> spacing_length_pages() { return k_pages; }

std::string_view picture_of(const spacing_page& page, const spacing_row& row) {
    // Only a null row picture falls back to the page's picture; an empty row picture would still
    // be used.
    return row.picture != nullptr ? row.picture : page.picture;
}

std::optional<int> clamp_replacement(const spacing_row& row, double value) {
    // Only clamp rows give a replacement. For index 114 (50 to 200), 250 gives 200, 30 gives 50,
    // and 120 gives nothing.
    if (row.rule != row_rule::clamp) return std::nullopt;
    // The comparison is done on the double, so 100.5 in a 0-to-100 row is replaced by 100.
    if (value > row.clamp_high) return row.clamp_high;
    if (value < row.clamp_low) return row.clamp_low;
    return std::nullopt;
}

}  // namespace qv::app
