#pragma once
// Fractions: the built-up fraction with its numerator over a horizontal bar over its denominator
// (and its script-size variant), the diagonal fraction with the numerator up and left of a slanted
// stroke and the denominator down and right of it (and its script-size variant), and the in-line
// fraction with both on one baseline around a slash. The bar or slash is a stretchy node whose box
// and stroke thickness (ceq::code) the fraction sets. The vertical fractions hold the denominator
// first; the diagonal and slash fractions the numerator.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_fraction : public ctempl_element<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override;
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.aligned_parts = true}; }
};

class ctempl_vertical_fraction : public ctempl_fraction<ctempl_code_vertical_fraction> {
public:
    static const ctempl_vertical_fraction instance;
    // The bar by its stretchy code: double, triple or transparent line, any other code a single line.
    static ceq* new_node(std::int32_t bar_code);
};

class ctempl_script_vertical_fraction : public ctempl_fraction<ctempl_code_script_vertical_fraction> {
public:
    static const ctempl_script_vertical_fraction instance;
    static ceq* new_node();
};

class ctempl_diagonal_fraction : public ctempl_fraction<ctempl_code_diagonal_fraction> {
public:
    static const ctempl_diagonal_fraction instance;
    static ceq* new_node();
};

class ctempl_script_diagonal_fraction : public ctempl_fraction<ctempl_code_script_diagonal_fraction> {
public:
    static const ctempl_script_diagonal_fraction instance;
    static ceq* new_node();
};

class ctempl_slash_fraction : public ctempl_fraction<ctempl_code_slash_fraction> {
public:
    static const ctempl_slash_fraction instance;
    static ceq* new_node();
};

// Whether a new vertical fraction takes the caret (and a kept selection) into its numerator: the
// setting "Western" (default 1) is 1; otherwise the denominator.
bool ctempl_numerator_first();
