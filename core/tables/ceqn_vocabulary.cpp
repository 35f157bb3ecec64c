/*
 * Answers what other code asks about template codes, stretchy-symbol codes and spacing classes by
 * looking up rows in generated tables. Every lookup goes through row_of, which checks the code
 * against the table's length and gives null outside it. Each public function turns that null into
 * a neutral answer: null traits, false, no script sides or an empty label.
 */
#include "core/tables/ceqn_vocabulary.h"

#include <cstddef>

namespace {

#include "ceqn_vocabulary_rows.inc"

// These checks stop the build when a generated table's length differs from the count of the codes
// that index it; row_of alone would just return null for codes past a short table.
static_assert(sizeof(k_spacing_class_labels) / sizeof(k_spacing_class_labels[0]) == spacing_class_count);
static_assert(sizeof(k_template_traits) / sizeof(k_template_traits[0]) == ctempl_code_count);
static_assert(sizeof(k_stretchy_traits) / sizeof(k_stretchy_traits[0]) == cvariable_code_count);
static_assert(sizeof(k_template_script_sides) / sizeof(k_template_script_sides[0]) == ctempl_code_count);
static_assert(sizeof(k_stretchy_over_text) / sizeof(k_stretchy_over_text[0]) == cvariable_code_count);

template <typename Row, std::size_t N>
const Row* row_of(const Row (&rows)[N], std::int32_t i) {
    // The length N comes from the array type, so the bound follows the table. For an 11-row table,
    // i = 10 gives the last row, while i = 11 or i = -1 gives null.
    return i >= 0 && static_cast<std::size_t>(i) < N ? &rows[i] : nullptr;
}

}  // namespace

const ctempl_traits* ctempl_traits_of(std::int32_t code) { return row_of(k_template_traits, code); }

const cvariable_traits* cvariable_traits_of(std::int32_t code) { return row_of(k_stretchy_traits, code); }

bool ctempl_in_family(std::int32_t code, ctempl_family family) {
    const ctempl_traits* t = ctempl_traits_of(code);
    return t != nullptr && t->family == family;
}

bool cvariable_in_family(std::int32_t code, cvariable_family family) {
    const cvariable_traits* t = cvariable_traits_of(code);
    return t != nullptr && t->family == family;
}

ctempl_script_sides ctempl_scripts_of(std::int32_t code) {
    const ctempl_script_sides* sides = row_of(k_template_script_sides, code);
    // The value-initialised sides have all three flags false, so any() is false for an unknown
    // code.
    return sides != nullptr ? *sides : ctempl_script_sides{};
}

bool cvariable_carries_text(std::int32_t code) {
    const bool* yes = row_of(k_stretchy_over_text, code);
    return yes != nullptr && *yes;
}

const char* spacing_class_label(std::int32_t c) {
    const char* const* label = row_of(k_spacing_class_labels, c);
    return label != nullptr ? *label : "";
}
