#pragma once
// Accent templates: an accent (prime, dot, tilde ...) on something that is not a character. The
// content box holds the item; the accent node stands at its upper left, centred above it or at its
// upper right, by the "Accents" lengths of the spacing settings. Inserting one does not open an
// empty box: the item before the caret moves into the template (editing/insert/accent_insert.h).
//
// Children: the content box, the accent node. No alignment record.

#include <cstdint>
#include <span>

#include "layout/elements/chars/char_layout.h"
#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_accent : public ctempl_element<Code> {
public:
    // The accent position the class gives its accent node.
    static constexpr std::int32_t accent_position = Code == ctempl_code_left_accent    ? caccent_before
                                                    : Code == ctempl_code_right_accent ? caccent_after
                                                                                       : caccent_above;

    // The template with an empty content box and a new accent node of the code at the class's
    // position.
    static ceq* new_node(std::int32_t accent_code);

    std::span<const ctempl_child_slot> child_slots() const override;
    bool has_align_record() const override { return false; }
    int layout(ceqn* eqn, ceq* node) const override;
    // An accent after the content (a prime) sets what follows off by the "Prime After gap".
    ceqn_row_gap_traits row_gap_traits(const ceq*) const override {
        return {.prime_after = accent_position == caccent_after};
    }

    static const ctempl_accent instance;
};

template <ctempl_code Code>
const ctempl_accent<Code> ctempl_accent<Code>::instance;

using ctempl_left_accent = ctempl_accent<ctempl_code_left_accent>;
using ctempl_upper_accent = ctempl_accent<ctempl_code_upper_accent>;
using ctempl_right_accent = ctempl_accent<ctempl_code_right_accent>;

extern template class ctempl_accent<ctempl_code_left_accent>;
extern template class ctempl_accent<ctempl_code_upper_accent>;
extern template class ctempl_accent<ctempl_code_right_accent>;
