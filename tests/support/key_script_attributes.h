#pragma once
// The key-script steps of the attribute, nudge, alignment and matrix commands (see key_script.h):
//   face BITS ON             Bold (1), Italic (2) on (1) or off (0)
//   typing-face BITS | typing-face mixed   whether the face that typing takes is BITS (uniform over a
//                            selection), or the selection's faces differ (face 0, not uniform)
//   size LEVEL | style N | color ID | math-default
//   backcolor ID [PATH]      the background of the box (or frame) at PATH, else of the equation
//   font NAME | point-size PT | point-step PT      the font dialog's name, an absolute or relative size
//   nudge-left | nudge-right | nudge-up | nudge-down | nudge-set X Y
//   align FLAGS H V | fence-align MODE | root-align N | script-align MODE VALUE | largeop-align N
//   fence-height PATH LEVEL
//   matrix-add WHAT WHERE    WHAT 1 a row, 2 a column; WHERE 1 above (left of) the caret's cell, 0 below (right)
//   matrix-del WHAT | matrix-change ROWS COLUMNS   Change Matrix to a grid of that size

#include <map>
#include <string>

#include "support/key_script.h"

namespace qv::test {

void add_attribute_key_steps(std::map<std::string, key_script_step>& table);

}  // namespace qv::test
