#pragma once
// Under and over scripts: a small script stacked under or over a main box (limits under "lim",
// text over a relation sign), or one of each. Unlike the scripts beside a base these templates hold
// their base: the first child is the main box at the template's level, the scripts follow at the
// script level. The boxes are stacked with the limit distances measured at the main box's size,
// centred on the widest, and the template takes the main box's baseline.
//
// Children: the main box, then the under script (codes 21 and 22) or the over script (code 23),
// then for code 21 the over script.

#include <span>

#include "layout/templates/ctempl_element.h"

template <ctempl_code Code>
class ctempl_under_over_family : public ctempl_element<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override;
    // Code 21 carries no alignment record; the others read one (position only, kept for the text).
    bool has_align_record() const override { return Code != ctempl_code_under_over_script; }
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
};

class ctempl_under_over_script : public ctempl_under_over_family<ctempl_code_under_over_script> {
public:
    static const ctempl_under_over_script instance;
    // No record; main box (subkind 0, level 0), under script (1, level 1), over script (2, level 1).
    static ceq* new_node();
};

class ctempl_under_script : public ctempl_under_over_family<ctempl_code_under_script> {
public:
    static const ctempl_under_script instance;
    // A record whose position is the program's template alignment; main box and under script.
    static ceq* new_node();
};

class ctempl_over_script : public ctempl_under_over_family<ctempl_code_over_script> {
public:
    static const ctempl_over_script instance;
    // No record; main box and over script (subkind 2; read back from text it has subkind 1 and a
    // record).
    static ceq* new_node();
};

extern template class ctempl_under_over_family<ctempl_code_under_over_script>;
extern template class ctempl_under_over_family<ctempl_code_under_script>;
extern template class ctempl_under_over_family<ctempl_code_over_script>;
