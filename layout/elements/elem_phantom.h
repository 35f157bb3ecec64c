#pragma once
// Vertical and horizontal phantoms (node kinds 12 and 13), made by the TeX reader around content
// they keep in their record. Only their keyword is written; they read back as no node. Their
// content is measured but never painted.

#include "core/services/ceqn_element.h"

class celem_vphantom : public ceqn_element {
public:
    constexpr celem_vphantom() = default;
    static const celem_vphantom instance;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const override;
};

class celem_hphantom : public ceqn_element {
public:
    constexpr celem_hphantom() = default;
    static const celem_hphantom instance;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const override;
};

