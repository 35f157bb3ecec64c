#pragma once
// The line-space item (node kind 21): extra space before (item 1) or after (item 2) a line of a
// multi-line box, read inside the line and folded into it by the box reader. It writes nothing:
// the box writes the line's two lengths itself.

#include "core/services/ceqn_element.h"

inline constexpr int k_linespace_space_before = 1;
inline constexpr int k_linespace_space_after = 2;
inline constexpr int k_linespace_last_item = 3;

class celem_linespace : public ceqn_element {
public:
    constexpr celem_linespace() = default;
    static const celem_linespace instance;
    static ceq* new_node(int item);
    // An ignored attribute list and "(item, unit, amount)"; an item above 3 is malformed.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
};
