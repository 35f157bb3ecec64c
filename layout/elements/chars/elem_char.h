#pragma once
// The character element (node kind 5): a typed character (class 0), a single-byte character
// (class 1, written only), a symbol of the built-in symbol table (class 2) or a double-byte
// character (class 3). Here: making a character, reading its "\C", "\u", "\S" and "\W" items and
// writing runs of alike characters as one item. Measuring with its accents is layout/char_layout
// (through the layout slot, layout/elements/chars/elem_char_layout.cpp); insertion at the caret works on the
// editor and lives with it (editing/insert/char_insert.cpp); painting is layout/char_painting's.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"

// Character classes (the subkind of a character node); the reader's class 4 is "\u", which gives
// class-0 characters.
inline constexpr std::int32_t celem_char_typed = 0;
inline constexpr std::int32_t celem_char_single_byte = 1;
inline constexpr std::int32_t celem_char_symbol = 2;
inline constexpr std::int32_t celem_char_double_byte = 3;
inline constexpr std::int32_t celem_char_numbered = 4;

class celem_char : public ceqn_element {
public:
    constexpr celem_char() = default;

    // A character node with its (empty) cinfo_char.
    static ceq* new_node(std::int32_t char_class, std::int32_t code);
    // Writes node and the following siblings that can share its item; answers the first sibling
    // not written, null when that is the one after `stop`.
    static ceq* write_characters(ceqn* eqn, mystring* out, ceq* node, ceq* stop);

    static bool is_reserved_char(int code);
    static bool is_upper_greek_symbol(int index);
    static bool is_lower_greek_symbol(int index);

    // Only answers the next sibling: characters are written as runs (write_run).
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    ceq* write_run(ceqn* eqn, mystring* out, ceq* node, ceq* stop) const override;
    ceq* read_char(ceqn_import_mgr* reader, int char_class, int level) const override;
    // Paints the character and its accents at its absolute box.
    void draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
    // Its accents, in the order they were attached; the character paints them itself.
    void visit_extra_children(ceq* node, const ceq_extra_visitor& visit) const override;

    // Measures the character and places its accents.
    int layout(ceqn* eqn, ceq* node) const override;
    ceqn_edit_traits edit_traits() const override { return {.text = true}; }

    static const celem_char instance;
};
