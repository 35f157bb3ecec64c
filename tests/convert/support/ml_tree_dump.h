// A readable dump of a converter tree for tests: one line per node, indented by depth, with the node's class,
// its own fields and the formatting it carries itself. Node classes it does not know show their kind code.
//
//   CMlTopEquation {size=12 face=1}
//     CMlBox
//       CMlCharacter "x" {face=4}
//       CMlSymbol 401
#pragma once

#include <string>

class CMlBase;
class CMlAttribute;

std::string ml_dump_tree(const CMlBase& root);
// The formatting fields that differ from a new attribute, as "{...}"; empty when the attribute is not present.
std::string ml_dump_attribute(const CMlAttribute& attribute);
