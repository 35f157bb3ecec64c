#pragma once
// Vertical and horizontal phantoms (node kinds 12 and 13), made by the TeX reader around content
// they keep in their record. Only their keyword is written; they read back as no node.

#include "core/services/ceqn_element.h"

// What both phantoms share: their content, measured but never painted.
class celem_phantom : public ceqn_element {
public:
    constexpr celem_phantom() = default;
    void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const override;
};

class celem_vphantom : public celem_phantom {
public:
    constexpr celem_vphantom() = default;
    static const celem_vphantom instance;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
};

class celem_hphantom : public celem_phantom {
public:
    constexpr celem_hphantom() = default;
    static const celem_hphantom instance;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
};
