#pragma once
// The editor: an equation with its editing state. The caret sits in a box after a node (or at the
// start of the box); a selection runs between two ends in boxes; the typing attributes say what a
// typed character takes. Commands and their undo records build on this state.

#include <cstdint>

#include "core/model/ceqn.h"
#include "core/base/mypoint.h"
#include "core/base/myrect.h"
#include "core/base/mystring.h"
#include "layout/paint/ceqn_paint_state.h"

// Typing attribute bits (typing_flags), the explicit-attribute bits of a node.
inline constexpr std::uint32_t ceqn_typing_size = CEQ_HAS_SIZE;
inline constexpr std::uint32_t ceqn_typing_style = CEQ_HAS_STYLE;
inline constexpr std::uint32_t ceqn_typing_font = CEQ_HAS_FONT;
inline constexpr std::uint32_t ceqn_typing_point_size = CEQ_HAS_POINTSIZE;
inline constexpr std::uint32_t ceqn_typing_face = CEQ_HAS_FACE;

// Copied nodes of a selection: a run of siblings from `first`, unlinked from any tree. Whatever is
// still held when the copy goes is freed.
struct ceqn_selection_copy {
    ceqn_selection_copy() = default;
    ceqn_selection_copy(const ceqn_selection_copy&) = delete;
    ceqn_selection_copy& operator=(const ceqn_selection_copy&) = delete;
    ~ceqn_selection_copy();

    ceq* first = nullptr;
};

// The caret, selection and display state that the screen painter reads come from ceqn_paint_state.
class ceqn_editor : public ceqn, public ceqn_paint_state {
public:
    ceqn_editor();
    ceqn_editor(const ceqn_editor&) = delete;
    ceqn_editor& operator=(const ceqn_editor&) = delete;
    ~ceqn_editor() override = default;

    // Puts the caret after `after` in `box` (null: at the start of the box).
    void set_caret(ceq* box, ceq* after);
    // Selects the nodes of one box after `start` (null: from the box's start) up to `end`.
    void select_range(ceq* box, ceq* start, ceq* end);
    // Ends the selection without changing the tree.
    void end_selection();
    // A selection that holds at least one node.
    bool has_selected_nodes() const;

    // Copies of the tree (editing/editor/ceqn_editor_copy.cpp).
    // Fills `copy` with deep copies of the selected nodes; false (copy untouched) when nothing is
    // selected or a copy cannot be made.
    bool copy_selection(ceqn_selection_copy& copy);
    // Moves the copied nodes into `box` (after what it holds) and leaves the copy empty.
    void paste_selection_copy(ceq* box, ceqn_selection_copy& copy);
    // Gives the selected nodes the size level of their box again and styles the box's typed text.
    void refresh_selection_sizes();
    // A deep copy of a node with its record, its attachments (accents, a phantom's content, a
    // matrix's rule lines) and its whole subtree, its own links unset; null on failure.
    static ceq* clone_subtree(const ceq* node);
    // Copies a node's fields into target and gives it a fresh copy of the source's record; false
    // when the record cannot be made.
    static bool copy_node(const ceq* source, ceq* target);

    std::uint8_t selection_kind = 0;
    ceq* caret_node = nullptr;

    mystring typing_font_name;
    int typing_face = 0;
    float typing_point_size = 0.0f;
    int typing_size_level = 0;
    int typing_style = 0;
    int typing_color = 0;
    std::uint32_t typing_flags = 0;
    std::uint8_t typing_attributes_stale = 0;

    // Change flags an insertion sets: the tree changed, and it must be laid out again.
    std::uint8_t modified = 0;
    std::uint8_t needs_layout = 0;
};
