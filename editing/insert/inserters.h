#pragma once
// Insertion at the caret, by element class. The classes of layout/ build nodes (new_node) and know
// nothing of the editor; what puts a new node of a class at the caret is that class's inserter here,
// ceqn_inserter<class>::insert_at_caret (editor, the command's do-record, then the class's own
// choices: a delimiter code, a frame type, a bar code ...). The palette groups call them with
// their items' arguments, typing calls the character's, and ceqn_inserter_for_template finds a
// template code's by code.
//
// Each answers false, the tree unchanged, when its node cannot be made or the selection cannot be
// removed (templ_insert.h gives the steps every template follows).

#include <cstdint>
#include <span>

#include "core/tables/ceqn_vocabulary.h"

class ceq;
class ceqn_editor;
class ceqn_do_record;

class celem_char;
class celem_accent;
class celem_space;
class celem_mathstrut;
class celem_mathstrut_ascent;
class celem_mathstrut_descent;
class celem_mathstrut_h;
class celem_align;
class ctempl_left_right;
class ctempl_left;
class ctempl_right;
class ctempl_mid;
class ctempl_upper_horizontal;
class ctempl_lower_horizontal;
class ctempl_vertical_fraction;
class ctempl_script_vertical_fraction;
class ctempl_diagonal_fraction;
class ctempl_script_diagonal_fraction;
class ctempl_slash_fraction;
class ctempl_division;
class ctempl_division_quotient;
class ctempl_rdivision;
class ctempl_rdivision_quotient;
class ctempl_angle_division;
class ctempl_under_over_script;
class ctempl_under_script;
class ctempl_over_script;
class ctempl_arrow_over_box;
class ctempl_arrow_under_box;
class ctempl_arrow_under_over_box;
class ctempl_over;
class ctempl_under;
class ctempl_overarrow;
class ctempl_underarrow;
class ctempl_centerarrow;
class ctempl_wide;
class ctempl_buildrel;
class ctempl_box;
class ctempl_negate;
class ctempl_slot_full;
class ctempl_slot_symbol;
class ctempl_matrix;
template <ctempl_code Code>
class ctempl_radical;
template <ctempl_code Code>
class ctempl_script;
template <ctempl_code Code>
class ctempl_limit_operator;
template <ctempl_code Code>
class ctempl_integral;
template <ctempl_code Code>
class ctempl_operator_box;
template <ctempl_code Code>
class ctempl_accent;

// The steps every template's insertion follows (templ_insert.h): a new node of class T made from the
// arguments, inserted with the class's child slots.
template <class T, class... Args>
bool ctempl_insert_new(ceqn_editor* editor, ceqn_do_record* record, Args... args);

// A template class with nothing of its own to do at insertion inserts a new node made from the
// item's arguments (its new_node's) as it stands. Only the classes whose insertion differs have
// an inserter of their own below.
template <typename Element>
struct ceqn_inserter {
    template <typename... Args>
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, Args... args) {
        return ctempl_insert_new<Element>(editor, record, args...);
    }
};

// Characters (char_insert.cpp): insert_at_caret takes class 0 (typed), 2 (symbol) or 3 (double-byte)
// and refuses any other class. A new character goes after the caret, replacing a selection, styled
// from the editor's typing attributes.
template <>
struct ceqn_inserter<celem_char> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int char_class, int code);
    static bool insert_plain_char(ceqn_editor* editor, ceqn_do_record* record, int code);
    static bool insert_symbol(ceqn_editor* editor, ceqn_do_record* record, int index);
    static bool insert_wide_char(ceqn_editor* editor, ceqn_do_record* record, int code);
    // A typed character given a style of its own (the blackboard, calligraphic and fraktur letters).
    static bool insert_char_in_style(ceqn_editor* editor, ceqn_do_record* record, int code, int style);
};

// Accents (insert_invisible.cpp): attaches a new accent to `character` (null: the node before the
// caret), which must be a character; refused while a selection is active.
template <>
struct ceqn_inserter<celem_accent> {
    static bool append_to_char(ceqn_editor* editor, ceqn_do_record* record, ceq* character, int position,
                               int accent_code);
};

// Spaces, struts and the alignment mark (insert_invisible.cpp). The alignment mark is refused next
// to another mark.
template <>
struct ceqn_inserter<celem_space> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int code);
};
template <>
struct ceqn_inserter<celem_mathstrut> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};
template <>
struct ceqn_inserter<celem_mathstrut_ascent> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};
template <>
struct ceqn_inserter<celem_mathstrut_descent> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};
template <>
struct ceqn_inserter<celem_mathstrut_h> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, int value);
};
template <>
struct ceqn_inserter<celem_align> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};

// The vertical fractions (fence_fraction_insert.cpp) take their bar by stretchy code and enter their
// numerator or denominator by the setting "Western".
template <>
struct ceqn_inserter<ctempl_vertical_fraction> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t bar_code);
};
template <>
struct ceqn_inserter<ctempl_script_vertical_fraction> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};

// The matrix (matrix_insert.cpp): `columns` x `rows` empty cells (each kept within 1-31), made with the
// column and row alignments.
template <>
struct ceqn_inserter<ctempl_matrix> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t columns, std::int32_t rows,
                                std::int32_t column_align, std::int32_t row_align);
};

// Scripts (script_insert.cpp): a script template takes its mode and value from the script-box
// settings of the editor's typing size level; the caret goes into the first box.
template <ctempl_code Code>
struct ceqn_inserter<ctempl_script<Code>> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};

// Arrows with text (arrow_text_insert.cpp), by the stretchy code of the arrow.
template <>
struct ceqn_inserter<ctempl_arrow_over_box> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t arrow_code);
};
template <>
struct ceqn_inserter<ctempl_arrow_under_box> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t arrow_code);
};
template <>
struct ceqn_inserter<ctempl_arrow_under_over_box> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t arrow_code);
};

// Buildrel and the accent templates (wide_insert.cpp, accent_insert.cpp). The buildrel
// enters its upper box when "Western" is 1 (the default), else the lower one. An accent template moves
// the item before the caret (a script template with the ones before it and their base) into itself
// and leaves the caret after it; false when nothing stands before the caret.
template <>
struct ceqn_inserter<ctempl_buildrel> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record);
};
template <ctempl_code Code>
struct ceqn_inserter<ctempl_accent<Code>> {
    static bool insert_at_caret(ceqn_editor* editor, ceqn_do_record* record, std::int32_t accent_code);
};

// A template code's inserter with the arguments of a palette item, in the order its class's
// insert_at_caret takes them. False for a wrong number of arguments.
using ceqn_template_inserter = bool (*)(ceqn_editor* editor, ceqn_do_record* record,
                                        std::span<const std::int32_t> args);
// Null for a code outside 0-63 and for the codes nothing inserts at the caret (the equation wrapper,
// which only the TeX readers make).
ceqn_template_inserter ceqn_inserter_for_template(int code);

#include "editing/insert/templ_insert.h"
