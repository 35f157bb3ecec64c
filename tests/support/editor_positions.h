#pragma once
// The check that the editor's positions stand in its tree: the caret in a box, the selection's ends
// and the anchor at nodes of their boxes (a selected sub-object's caret and ends on the sub-object).
// The editing tests and the editing fuzz target run it after the steps that move them.

#include <string>

class ceqn_editor;

namespace qv::test {

// What is wrong with the caret, the selection and the anchor: "" when they all stand in the tree.
std::string position_fault(const ceqn_editor& editor);

}  // namespace qv::test
