// The option steps of the structure commands' rotate items, as the tests read them, and the apply
// operations the alignment, fence height and line spacing dialogs preview through.
#pragma once

#include "app/commands/command_map.h"
#include "editing/palette/palette_handlers.h"

class cinfo_matrix;

namespace qv::app {

// Fence alignment rotate: the next option, after 5 comes 0.
int next_fence_option(int option);
// Super/subscript alignment rotate: 1 to 5 step on, 5 goes to 0, anything else to 1.
int next_script_option(int option);
// Template alignment rotate: 0 to 1, 1 to 2, anything else to 0.
int next_template_option(int option);
// Large operator rotate: 1 when it is not 1, else 0.
int next_largeop_option(int option);

// The fence heights the steps stay within.
inline constexpr int k_fence_step_least = -10;
inline constexpr int k_fence_step_most = 10;

// Each acts on the template of its family around the caret (nothing without one, or while a
// selection is active), runs the editor's command and re-displays; true when the equation changed.
bool ApplyFenceAlign(CQuorvelixDoc& doc, int option);
bool ApplyTemplateAlign(CQuorvelixDoc& doc, int option);
bool ApplyLargeOpAlign(CQuorvelixDoc& doc, int option);
// Steps outside -10 to 10 are ignored.
bool ApplyFenceHeight(CQuorvelixDoc& doc, int step);
// The caret line's leading and trailing space, as the editor's line spacing command takes them.
bool ApplyLineSpacing(CQuorvelixDoc& doc, int leading_unit, float leading, int trailing_unit, float trailing);

// The steps a dialog's previews made, undone before its OK applies the choice, so that the choice
// is one undo step; `previews` is counted down to 0.
void TakeBackPreviews(CQuorvelixDoc& doc, int& previews);

// What the matrix dialog opens with for a matrix: its counts, alignments, flags and the rules it
// has inside its grid.
ceqn_matrix_choice matrix_choice_of(const cinfo_matrix& record);
// A new matrix (in no tree) of the dialog's choice: counts, alignments, flags and the rules that lie
// inside the new grid.
ceq* matrix_with_layout(const ceqn_matrix_choice& layout);

}  // namespace qv::app
