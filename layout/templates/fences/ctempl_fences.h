#pragma once
// Fences: stretchy delimiters beside a box (left, right, or both around it) and the mid fence, a
// vertical bar between two boxes. A delimiter sizes itself to the fenced box by the fence's
// alignment mode and height step (cinfo_align mode and value); the fence places it, puts the box
// and the delimiter on one baseline and sets them apart by the horizontal gap (the narrower line
// gap for bars). The mid fence sizes its bar itself, by the same modes.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

// The delimiter codes a left, right or left-right fence is made with; a mid fence takes the bars.
bool ctempl_is_fence_delimiter(std::int32_t code);
bool ctempl_is_fence_bar(std::int32_t code);

// A fence with delimiters beside its box: the box first, then the delimiters (left before right).
template <ctempl_code Code>
class ctempl_delimited_fence : public ctempl_element<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override;
    std::uint32_t required_parameters() const override { return 2; }
    int layout(ceqn* eqn, ceq* node) const override;
    // A closing parenthesis, brace or angle: scripts after the fence keep the curved gaps.
    ceqn_row_gap_traits row_gap_traits(const ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.fence = true}; }
};

class ctempl_left_right : public ctempl_delimited_fence<ctempl_code_left_right> {
public:
    static const ctempl_left_right instance;
    // Null when either code is no fence delimiter.
    static ceq* new_node(std::int32_t left_code, std::int32_t right_code);
};

class ctempl_left : public ctempl_delimited_fence<ctempl_code_left> {
public:
    static const ctempl_left instance;
    static ceq* new_node(std::int32_t code);
};

class ctempl_right : public ctempl_delimited_fence<ctempl_code_right> {
public:
    static const ctempl_right instance;
    static ceq* new_node(std::int32_t code);
};

// Two boxes with a bar between them; the bar is the third child. Its parameters are optional.
class ctempl_mid : public ctempl_element<ctempl_code_mid> {
public:
    static const ctempl_mid instance;
    // Null when the code is no bar.
    static ceq* new_node(std::int32_t bar_code);

    std::span<const ctempl_child_slot> child_slots() const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.fence = true}; }
};
