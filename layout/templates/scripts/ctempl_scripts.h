#pragma once
// Scripts: subscripts and superscripts set after their base, and the left scripts set before it
// (prescripts, as in the mass and atomic numbers before a chemical symbol). A script template does
// not hold its base: the base is a sibling in the same row (ceq_script_base). The template places
// its script boxes in the base's own vertical frame and takes the base's baseline, shifted as the
// scripts are, so that the row, which puts every member on one baseline, sets the scripts at the
// heights worked out against the base. The row's spacing sets the gap between base and scripts.
//
// The alignment record's mode chooses the rule (0 by the kind of base, 1 the character rule, 2 the
// template rule without tolerance, 3 ink edge to edge, 4 ink middle on the edge, 5 the baseline
// `value` percent of the font size beyond the edge); a mode outside 0-5 is taken as 0.
//
// The placement rules are public so that other templates that set scripts beside something (the
// limits beside an operator) place them alike.

#include <cstdint>
#include <span>

#include "layout/templates/ctempl_element.h"

// --- Placement rules ---------------------------------------------------------------------------

// The script-box alignment modes.
enum ctempl_script_mode : std::int32_t {
    ctempl_script_mode_automatic = 0,
    ctempl_script_mode_character = 1,
    ctempl_script_mode_template = 2,
    ctempl_script_mode_edge_to_edge = 3,
    ctempl_script_mode_centre_to_edge = 4,
    ctempl_script_mode_shifted = 5,
};

// The rule a template is placed by: modes outside 0-5 (only QVF text holds them) are taken as
// automatic; automatic is the character rule for any base but a template, where it stays automatic
// (the template rule with its tolerance).
ctempl_script_mode ctempl_effective_script_mode(std::int32_t mode, const ceq* base);

// A base's geometry in its own frame: the top of its box at 0, as its layout leaves it, whatever
// the row has done with its box since.
struct ctempl_script_base_frame {
    int baseline = 0;
    int ink_top = 0;
    int ink_bottom = 0;
    int centre = 0;  // ceqn::node_center_y in the same frame
};
ctempl_script_base_frame ctempl_script_frame_of(const ceqn* eqn, ceq* base);

// The lengths the rules read, at the font size of the node that places the scripts.
struct ctempl_script_lengths {
    int sup_height = 0;              // "Superscript height", truncated
    int sub_depth = 0;               // "Subscript depth", truncated
    int sup_adjustment = 0;          // "Superscript adjustment", truncated
    int sub_adjustment = 0;          // "Subscript adjustment", truncated
    int sup_adjustment_rounded = 0;  // the same two rounded (the template rule without tolerance)
    int sub_adjustment_rounded = 0;
    int tolerance = 0;   // "Tolerance to align with Char super/subscript", truncated
    float one = 0.0f;    // one point
    float shift = 0.0f;  // the font size times value / 100 (the shifted-baseline mode)
};
// The shifted mode's value (percent of the font size) is taken within +-ctempl_script_shift_limit,
// ten font sizes either way, whatever the text holds (which stays as it was written).
inline constexpr std::int32_t ctempl_script_shift_limit = 1000;
ctempl_script_lengths ctempl_script_lengths_of(const ceqn* eqn, const ceq* node, std::int32_t value);

// How far a script box that starts at the top (0) moves down to stand above (superscript) or
// below (subscript) the base by the mode's rule, before any clamp. Modes 3 and 4 measure the
// script's first element (the box itself when empty).
int ctempl_superscript_drop(ctempl_script_mode mode, const ctempl_script_base_frame& base,
                            const ctempl_script_lengths& lengths, const ceq* script);
int ctempl_subscript_drop(ctempl_script_mode mode, const ctempl_script_base_frame& base,
                          const ctempl_script_lengths& lengths, const ceq* script);

// A pair of scripts held to the base's middle: a superscript whose middle lies below it moves up to
// it, a subscript whose middle lies above it moves down to it (either may be null).
void ctempl_clamp_scripts_to_centre(ceq* sub, ceq* sup, int centre);
// A subscript and a superscript whose inks come closer than `one` are pushed apart, each by half
// the shortfall.
void ctempl_separate_scripts(ceq* sub, ceq* sup, float one);

// --- The template classes --------------------------------------------------------------------------

template <ctempl_code Code>
class ctempl_script : public ctempl_element<Code> {
public:
    static constexpr bool before_base = Code == ctempl_code_lsubscript_lsuperscript || Code == ctempl_code_lsubscript ||
                                        Code == ctempl_code_lsuperscript;
    static constexpr bool with_sub = Code != ctempl_code_superscript && Code != ctempl_code_lsuperscript;
    static constexpr bool with_sup = Code != ctempl_code_subscript && Code != ctempl_code_lsubscript;

    constexpr ctempl_script() = default;
    static const ctempl_script instance;

    // The template with a zeroed alignment record and its script boxes (the subscript box first).
    static ceq* new_node();

    std::span<const ctempl_child_slot> child_slots() const override;
    int set_size_level(ceq* node, int level) const override;
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_template_roles template_roles() const override { return {.script = true}; }
};

template <ctempl_code Code>
const ctempl_script<Code> ctempl_script<Code>::instance;

using ctempl_subscript_superscript = ctempl_script<ctempl_code_subscript_superscript>;
using ctempl_subscript = ctempl_script<ctempl_code_subscript>;
using ctempl_superscript = ctempl_script<ctempl_code_superscript>;
using ctempl_lsubscript_lsuperscript = ctempl_script<ctempl_code_lsubscript_lsuperscript>;
using ctempl_lsubscript = ctempl_script<ctempl_code_lsubscript>;
using ctempl_lsuperscript = ctempl_script<ctempl_code_lsuperscript>;

extern template class ctempl_script<ctempl_code_subscript_superscript>;
extern template class ctempl_script<ctempl_code_subscript>;
extern template class ctempl_script<ctempl_code_superscript>;
extern template class ctempl_script<ctempl_code_lsubscript_lsuperscript>;
extern template class ctempl_script<ctempl_code_lsubscript>;
extern template class ctempl_script<ctempl_code_lsuperscript>;
