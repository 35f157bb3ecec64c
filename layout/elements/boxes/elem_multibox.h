#pragma once
// The multi-line box (node kind 2) and the row box (node kind 3), which share the cinfo_multibox
// record.
//
// A multi-line box holds the lines of a multi-line equation, one box per line. It stacks them with
// the line spacing of the settings, aligns them by its alignment mode (at alignment marks, centred,
// right, at "=", at ".", at ","), takes a baseline by the "Baseline Location" setting when it is an
// equation's root (the middle otherwise), and draws the rules that lines with an underline flag
// carry. The layout and the alignment passes are in elem_multibox_layout.cpp.
//
// A row box is a plain container of boxes and multi-line boxes: the matrix makes one per column,
// lays it out itself and aligns its cells through align_lines. It has no layout and no painting
// of its own.

#include <cstdint>

#include "core/model/ceq.h"
#include "core/services/ceqn_element.h"

// Line alignment modes (cinfo_multibox::alignment); any other value aligns at the marks.
inline constexpr std::int32_t multibox_align_at_marks = 0;
inline constexpr std::int32_t multibox_align_center = 1;
inline constexpr std::int32_t multibox_align_right = 2;
inline constexpr std::int32_t multibox_align_at_equals = 3;
inline constexpr std::int32_t multibox_align_at_equals_all = 4;
inline constexpr std::int32_t multibox_align_at_period = 5;
inline constexpr std::int32_t multibox_align_at_comma = 6;

// Codes of the "Baseline Location" setting for a root multi-line box.
inline constexpr int multibox_baseline_first_line = 1;
inline constexpr int multibox_baseline_centre_line = 2;
inline constexpr int multibox_baseline_last_line = 3;
inline constexpr int multibox_baseline_bottom = 4;
inline constexpr int multibox_baseline_top = 5;
inline constexpr int multibox_baseline_displacement = 6;

class celem_multibox : public ceqn_element {
public:
    constexpr celem_multibox() = default;
    static const celem_multibox instance;

    // A new multi-line box with its record holding the two numbers.
    static ceq* new_node(std::int32_t alignment, std::int32_t value);
    // Places the lines horizontally by a mode (modes outside 1-6 align at the marks); afterwards no
    // line is marked as needing layout. The matrix calls it on its row boxes.
    static void align_lines(ceqn* eqn, ceq* multibox, std::int32_t mode);
    static void align_at_marks(ceqn* eqn, ceq* multibox);
    static void align_center(ceqn* eqn, ceq* multibox);
    static void align_right(ceqn* eqn, ceq* multibox);
    static void align_at_char(ceqn* eqn, ceq* multibox, int ch, bool all_lines);

    // Lines stacked by the line spacing and the least gap, aligned, and the baseline chosen; the
    // extent reaches over the rules' overhang and the outer line spaces.
    int layout(ceqn* eqn, ceq* node) const override;
    // The level for the multi-line box and every line.
    int set_size_level(ceq* node, int level) const override;
    // After "\M": [attributes] (alignment, value) { "\B" lines }.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    ceqn_edit_traits edit_traits() const override { return {.lines = true}; }
    // The rules under lines that carry an underline flag, over the painted lines.
    void draw_over_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const override;
};

class celem_rowbox : public ceqn_element {
public:
    constexpr celem_rowbox() = default;
    static const celem_rowbox instance;

    static ceq* new_node(std::int32_t alignment, std::int32_t value);
    // After "\R": [attributes] (alignment, value) { boxes and multi-line boxes }.
    ceq* read_element(ceqn_import_mgr* reader, int level) const override;
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override;
    ceqn_edit_traits edit_traits() const override { return {.cells = true}; }
};
