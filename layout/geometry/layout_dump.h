#pragma once
// The layout of an equation as text: every node's kind, class (a template's by its code's name) and
// code, box, extent and baseline, one line each, indented two spaces a level, a character's accents
// before its children. The command-line program's "layout" job prints it, and the layout golden
// files hold it.

#include <string>

class ceq;

// The dump of a laid-out node and everything below it; each line ends with a line break.
std::string ceqn_layout_dump(const ceq* root);
