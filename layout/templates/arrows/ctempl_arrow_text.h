#pragma once
// Arrows with text: a long arrow (or a pair of arrows or harpoons) with text set over it, under it
// or both, the arrow growing with the text. The text boxes stand at the script level of the
// template; the arrow is a stretchy child stretched to the text's width and a little more, and set
// so that its heads keep a gap from the text's baselines. Where the heads stand in the arrow's box
// comes from the equation's right arrowhead outline, the one the arrow draws with (the built-in
// head when the equation's cannot size an arrow).
//
// Children: over: the text box, the arrow; under: the text box, the arrow; under and over: the
// lower text box, the upper text box, the arrow.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

// The arrow codes a new arrow template is made with: the three single arrows and the six pairs.
// The single harpoons are stretched only when a text holds one (not by the under-and-over class).
bool ctempl_is_text_arrow(std::int32_t code);

template <ctempl_code Code>
class ctempl_arrow_text : public ctempl_element<Code> {
public:
    static constexpr bool with_over = Code != ctempl_code_arrow_under_box;
    static constexpr bool with_under = Code != ctempl_code_arrow_over_box;

    std::span<const ctempl_child_slot> child_slots() const override;
    int layout(ceqn* eqn, ceq* node) const override;

    // The slots as an insertion sizes the children: the arrow at the symbol level of the typing
    // size (the text boxes at its script level, as read).
    static std::span<const ctempl_child_slot> insertion_slots();
};

class ctempl_arrow_over_box : public ctempl_arrow_text<ctempl_code_arrow_over_box> {
public:
    static const ctempl_arrow_over_box instance;
    // Null for a code outside the arrow list.
    static ceq* new_node(std::int32_t arrow_code);
};

class ctempl_arrow_under_box : public ctempl_arrow_text<ctempl_code_arrow_under_box> {
public:
    static const ctempl_arrow_under_box instance;
    static ceq* new_node(std::int32_t arrow_code);
};

class ctempl_arrow_under_over_box : public ctempl_arrow_text<ctempl_code_arrow_under_over_box> {
public:
    static const ctempl_arrow_under_over_box instance;
    static ceq* new_node(std::int32_t arrow_code);
};

extern template class ctempl_arrow_text<ctempl_code_arrow_over_box>;
extern template class ctempl_arrow_text<ctempl_code_arrow_under_box>;
extern template class ctempl_arrow_text<ctempl_code_arrow_under_over_box>;
