#pragma once
// The tab (node kind 15): a stop for the tab slots of a multi-line box; written as "#", and the
// reader recognises "#" without making a node.

#include "core/services/ceqn_element.h"

class celem_tab : public ceqn_element {
public:
    constexpr celem_tab() = default;
    static const celem_tab instance;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
};
