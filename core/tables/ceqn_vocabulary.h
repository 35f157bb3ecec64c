#pragma once
// The names of the model's numbers, so that code reads spacing_prime_after and
// ctempl_code_right_accent where the data holds 102 and 50. Generated at build time from
// resources/tables (spacing_classes.tsv, spacing.tsv, templates.tsv, stretchy.tsv):
//   spacing_class    spacing_class_<name>: the rows and columns 0-10 of the gap table
//   spacing_index    spacing_<id>: the equation's spacing lengths
//   ctempl_code      ctempl_code_<name>: the subkind of a template node (kind 4), ctempl_code_count codes
//   ctempl_family    ctempl_family_<family>: templates that share a layout (fractions, scripts ...)
//   cvariable_code   cvariable_code_<name>: the subkind of a stretchy-symbol node (kind 7)
//   cvariable_family cvariable_family_<family>: stretchy symbols sized and drawn alike
// Symbol indexes have their names beside the symbol table (core/tables/ceqn_tables.h).

#include <cstdint>

#include "ceqn_vocabulary_ids.inc"

// How a template's "\T" item writes the parameters after its code (and reads them back).
enum ctempl_shape : std::int32_t {
    ctempl_shape_a,  // the code alone; parameters after it are ignored
    ctempl_shape_b,  // the position when it is not 0; read back only from exactly two parameters
    ctempl_shape_c,  // the position always
    ctempl_shape_d,  // the fence mode, then its value when that is not 0
    ctempl_shape_e,  // the script-box mode when not 0; mode 5 also its value
    ctempl_shape_f,  // a list of the class's own
};

// How a template passes a size level L to its children ("box": the child's whole subtree through
// the box element; "node": the child alone).
enum ctempl_size_form : std::int32_t {
    ctempl_size_form_s1,   // box L, node L
    ctempl_size_form_s2,   // box L, node L, node L
    ctempl_size_form_s3,   // box L, box L, node L
    ctempl_size_form_s4,   // box L, box script(L), node L
    ctempl_size_form_s5,   // box L
    ctempl_size_form_s6,   // box symbol(L)
    ctempl_size_form_s7,   // box script(L), node L
    ctempl_size_form_s8,   // box script(L), box script(L), node L
    ctempl_size_form_s9,   // each column node L, each of its cells box L
    ctempl_size_form_own,  // the class passes it itself
};

// Where a new template's alignment record takes its defaults.
enum ctempl_align_default : std::int32_t {
    ctempl_align_default_none,
    ctempl_align_default_ralign,    // position: the program's template alignment ("ralign")
    ctempl_align_default_valign,    // mode: the setting "valign" (fences)
    ctempl_align_default_lopalign,  // position: the setting "lopalign" (operator boxes, integrals)
    ctempl_align_default_sbalign,   // mode and value: the script-box settings, chosen at insertion
};

// What code asks of a template code without its element object.
struct ctempl_traits {
    const char* name;  // as in ctempl_code_<name>
    ctempl_family family;
    // The spacing classes the template shows its left and right neighbour.
    spacing_class left;
    spacing_class right;
    // The neighbour on that side measures its gap against the first (last) visible element inside
    // the template's first box, not against the template (under and over scripts, bars and arrows
    // over and under, accent templates; the integrals and operator boxes on their right only).
    bool inner_first;
    bool inner_last;
    ctempl_shape shape;
    ctempl_size_form size_form;
    ctempl_align_default align_default;
};

// The record a new stretchy node carries in ceq::info.
enum class cvariable_record : std::uint8_t {
    none,
    stretch,   // cinfo_stretch: one sized glyph or glyph pieces
    boxstyle,  // cinfo_boxstyle: the frame type
};

// What a stretchy symbol's text holds after its code, kept in the node.
enum class cvariable_parameter : std::uint8_t {
    none,
    count,       // integral signs side by side, in ceq::code
    frame_type,  // in the cinfo_boxstyle record
};

struct cvariable_traits {
    const char* name;  // as in cvariable_code_<name>
    cvariable_family family;
    spacing_class left;
    spacing_class right;
    // The font slot (0-15) of the glyphs of its larger sizes.
    std::int32_t variant_slot;
    cvariable_record record;
    cvariable_parameter parameter;
    // The code whose class serves this code: its own, but for the two spare double-line codes.
    std::int32_t instance;
};

// Where the scripts of a script template stand against its base (none for the other templates).
struct ctempl_script_sides {
    bool upper;
    bool lower;
    bool before;  // left scripts, before their base
    bool any() const { return upper || lower; }
};

// The traits of a code; null outside 0 to the code count.
const ctempl_traits* ctempl_traits_of(std::int32_t code);
const cvariable_traits* cvariable_traits_of(std::int32_t code);
// Whether a code is of a family (false outside the table).
bool ctempl_in_family(std::int32_t code, ctempl_family family);
bool cvariable_in_family(std::int32_t code, cvariable_family family);
// Where a template code's scripts stand (none outside the table).
ctempl_script_sides ctempl_scripts_of(std::int32_t code);
// Whether a stretchy code is an arrow that an arrow with text over or under it is made with.
bool cvariable_carries_text(std::int32_t code);

// The label the user interface shows for spacing class c; "" outside 0-10.
const char* spacing_class_label(std::int32_t c);
