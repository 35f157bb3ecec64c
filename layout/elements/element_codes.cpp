/*
 * Looks up the interface label of a spacing class and the neighbour classes of a template code,
 * answering "" or (0, 0) for any index outside its table.
 */
#include "layout/elements/element_codes.h"

namespace {

constexpr const char* k_spacing_class_labels[spacing_class_count] = {
    "Ordinary character", "Large operator", "Single operator", "Binary operator",
    "Relation",           "Opening",        "Closing",         "Punctuation",
    "Inner Template",     "Alphabet character", "Numeric character",
};

}  // namespace

const char* spacing_class_label(int c) { return c >= 0 && c < spacing_class_count ? k_spacing_class_labels[c] : ""; }

ctempl_spacing_pair ctempl_spacing_pair_of(int c) {
    return c >= 0 && c < ctempl_code_count ? ctempl_spacing_pairs[c] : ctempl_spacing_pair{0, 0};
}
