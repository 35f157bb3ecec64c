/*
 * Holds the fixed table of detached palettes and maps each row to its stored keys. Row order is
 * the frame's order, and detached_palette_index searches it by kind and button. make_restore_order
 * builds, at compile time, the same order with Align moved to the end. read_detached_palette and
 * write_detached_palette use the row's name and that name followed by " x" and " y" as keys.
 */
#include "app/shell/detached_palettes.h"

namespace qv::app {

namespace {

using qv::platform::k_section_settings;

constexpr int k_template = 0;
constexpr int k_symbol = 1;

constexpr std::array<detached_palette_row, k_detached_palette_count> k_rows{{
    {"Cup", k_symbol, 3},         {"Operator", k_symbol, 10},  {"ExOperator", k_symbol, 11},
    {"Triang", k_symbol, 7},      {"SArrow", k_symbol, 2},     {"Relation", k_symbol, 5},
    {"NCup", k_symbol, 4},        {"RelationB", k_symbol, 12}, {"RelationC", k_symbol, 6},
    {"Logic", k_symbol, 9},       {"Ellipces", k_symbol, 8},   {"GreekA", k_symbol, 0},
    {"GreekB", k_symbol, 1},      {"GreekC", k_symbol, 13},    {"Shap", k_symbol, 14},
    {"Blkbd", k_symbol, 15},      {"Callig", k_symbol, 16},    {"Frakt", k_symbol, 17},
    {"Fence", k_template, 0},     {"Fraction", k_template, 1}, {"Root", k_template, 5},
    {"Subscript", k_template, 2}, {"Limit", k_template, 9},    {"Sum", k_template, 7},
    {"Integral", k_template, 6},  {"Product", k_template, 8},  {"Bar", k_template, 10},
    {"ArrowA", k_template, 11},   {"ArrowB", k_template, 12},  {"Matrix", k_template, 13},
    {"Box", k_template, 14},      {"Not", k_template, 4},      {"Accent", k_template, 3},
    {"Align", k_template, 17},    {"TSpace", k_template, 15},  {"AlignV", k_template, 16},
}};

// The index of the Align row in k_rows. It must follow that table when rows are added or moved,
// since only this number puts Align last.
constexpr std::size_t k_align_index = 33;

// Copies every index but Align's in table order, then Align's into the one slot left: 0 to 32, 34,
// 35, 33.
constexpr std::array<int, k_detached_palette_count> make_restore_order() {
    std::array<int, k_detached_palette_count> order{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < k_detached_palette_count; ++i) {
        if (i != k_align_index) order[n++] = static_cast<int>(i);
    }
    order[n] = static_cast<int>(k_align_index);
    return order;
}
constexpr std::array<int, k_detached_palette_count> k_restore_order = make_restore_order();

// Example: the "Cup" row and " x" give the key "Cup x".
std::string key_of(const detached_palette_row& row, const char* suffix) { return std::string(row.name) + suffix; }

}  // namespace

std::span<const detached_palette_row, k_detached_palette_count> detached_palette_rows() { return k_rows; }

// A linear search. Kind and button pairs are distinct in k_rows, so a found row is the only match.
int detached_palette_index(int kind, int button) {
    for (std::size_t i = 0; i < k_rows.size(); ++i) {
        if (k_rows[i].kind == kind && k_rows[i].button == button) return static_cast<int>(i);
    }
    return -1;
}

std::span<const int, k_detached_palette_count> detached_palette_restore_order() { return k_restore_order; }

detached_palette_state read_detached_palette(qv::platform::profile_store& store, const detached_palette_row& row) {
    detached_palette_state s;
    // Only a stored 1 counts as open; a missing key or any other number reads as closed.
    s.open = store.get_int(k_section_settings, row.name, 0) == 1;
    s.x = store.get_int(k_section_settings, key_of(row, " x"), k_detached_palette_default_position);
    s.y = store.get_int(k_section_settings, key_of(row, " y"), k_detached_palette_default_position);
    return s;
}

void write_detached_palette(qv::platform::profile_store& store, const detached_palette_row& row,
                            const detached_palette_state& state) {
    store.write_int(k_section_settings, row.name, state.open ? 1 : 0);
    if (!state.open) return;
    store.write_int(k_section_settings, key_of(row, " x"), state.x);
    store.write_int(k_section_settings, key_of(row, " y"), state.y);
}

}  // namespace qv::app
