#pragma once
// The stretchy symbols (node kind 7): delimiters, bars, lines, braces, radical, integral and division
// signs, arrows, frames. Each code has one stateless class with a single instance; what its codes
// share (their text, their node and its record, their spacing) is read from the code's row of the
// stretchy table (resources/tables/stretchy.tsv), so a class adds only how it is sized and drawn.
//
// A stretchy symbol takes its size from what it encloses or spans: the template that holds it
// measures its own content first and then calls the symbol's stretch, which sets the node's box to
// (0, 0, width, height), its extent to the same and its baseline; the template then moves the box.
// The symbol's own layout does nothing, and the caret never enters it.
//
// Families are declared beside this file, one header each (fences, bars, lines, ...), their code
// classes made with cvariable_class below; layout/element_table.cpp puts every code's class into the
// element tables.

#include <cstdint>

#include "core/base/myclassarray.h"
#include "core/base/mystring.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"

class ceq;
class ceqn;

// Integral signs stand one to three side by side.
inline constexpr std::int32_t cvariable_min_sign_count = 1;
inline constexpr std::int32_t cvariable_max_sign_count = 3;

class cvariable_element : public ceqn_element {
public:
    explicit constexpr cvariable_element(std::int32_t code) : code_(code) {}

    // The code this class serves, and that code's row of the stretchy table.
    std::int32_t code() const { return code_; }
    const cvariable_traits& traits() const;

    // A new free node of this class: kind 7, the class's code, the record its code carries (a fresh
    // cinfo_stretch, or a cinfo_boxstyle holding `value` as the frame type) and ceq::code 0, or for
    // the integral signs `value` as their count, kept within 1-3. Classes whose text holds no
    // parameter ignore `value`. The caller owns the node until it links it into a tree.
    ceq* make_node(std::int32_t value) const;

    // Sizes the node to the box it fences, encloses or stands beside (fences and bars, braces,
    // integrals, radicals, the frame), once the holding template has measured that box: sets the
    // node's box, extent and baseline and, for glyph-drawn symbols, its cell and its cinfo_stretch
    // choice; some families also move the fitted box's baseline. Nothing for a null argument.
    // Nothing by default: lines are stretched to a length and a thickness (cvariable_hline), and the
    // slashes, the cross and the angle divisions are sized by their templates.
    virtual void stretch(ceqn* eqn, ceq* node, ceq* fitted) const;

    // The shared element operations: spacing classes from the table; "(code)" written and read, or
    // "(code,value)" for the classes with a parameter. Layout, size levels, the entry box and
    // read_element are the element interface's empty ones; draw is empty until a family paints.
    int left_spacing_class() const override;
    int right_spacing_class() const override;
    // Builds the node from a "\V" item's parameters (the first, the code, chose the class): the
    // parameter after the code when the class has one (failure 2 when it is missing or is a number
    // beyond the int range; no digits read as 0), the rest ignored; the node gets `level`.
    ceq* read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;

    // The class serving a code (60 and 61: the double line's), and a stretchy node's class; null
    // outside 0-62 and for nodes of other kinds.
    static const cvariable_element* for_code(std::int32_t code);
    static const cvariable_element* of(const ceq* node);
    // Writes what every stretch writes: box (0, 0, width, height), the extent a copy of it, baseline.
    static void set_stretched_box(ceq* node, int width, int height, int baseline);
    // An integral node's sign count as sizing and drawing use it: ceq::code kept within 1-3.
    static std::int32_t sign_count(const ceq* node);
    // Keeps the stroke thickness a template gives the symbol it holds in the node's ceq::code, whole
    // layout units as its box is measured, and the exact thickness it stands for (`exact`, or the
    // whole one when not given) in ceq::param, which its drawing reads; a symbol whose text carries a
    // count in ceq::code (the integral signs, which any stretchy slot may hold) keeps its count, so
    // that laying it out again or saving it sees the same.
    static void set_stroke_thickness(ceq* node, std::int32_t thickness, float exact = 0.0f);
    // The thickness a drawn stroke of the node is painted with, in layout units (pixels on the
    // screen): the exact one of its layout, never thinner than one pixel.
    static double painted_stroke(const ceq* node);

private:
    std::int32_t code_;
};

// A new node of any code (60 and 61 give a double line, code 25); null outside 0-62. `value` as for
// make_node. For the templates and readers that hold a code rather than a class.
ceq* cvariable_new_node(std::int32_t code, std::int32_t value = 0);

// The class of one code: its single instance and its new_node, with the behaviour of Family, the
// class the codes of a family share (cvariable_element when they share nothing more).
template <std::int32_t Code, typename Family = cvariable_element>
class cvariable_class : public Family {
public:
    constexpr cvariable_class() : Family(Code) {}
    static const cvariable_class instance;
    static ceq* new_node() { return instance.make_node(0); }
};

template <std::int32_t Code, typename Family>
const cvariable_class<Code, Family> cvariable_class<Code, Family>::instance;

// The same for the classes whose text and node carry a value: the integral signs (their count) and
// the frame (its type).
template <std::int32_t Code, typename Family = cvariable_element>
class cvariable_valued_class : public Family {
public:
    constexpr cvariable_valued_class() : Family(Code) {}
    static const cvariable_valued_class instance;
    static ceq* new_node(std::int32_t value) { return instance.make_node(value); }
};

template <std::int32_t Code, typename Family>
const cvariable_valued_class<Code, Family> cvariable_valued_class<Code, Family>::instance;
