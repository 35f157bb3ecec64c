#pragma once
// Small equation trees for tests and benchmarks: characters, boxes and their children.

#include <initializer_list>
#include <string>

#include "core/model/ceq.h"

namespace qv::test {

// A character node of a class (ceq_char_typed, ceq_char_symbol, ...) with the style typing gives
// it: a symbol its table style, typed text the style of what it is (letter, digit, sign).
ceq* styled_char(int char_class, int code);
// A character node as the reader makes it before styling: its record, no style.
ceq* typed(int code);
ceq* symbol(int index);

// Appends node (and the siblings that follow it) to the box's children.
void append_child(ceq* box, ceq* node);
// The box's i-th child; null past the last.
ceq* nth_child(const ceq* box, int i);
// A new row box holding the nodes in order.
ceq* box_of(std::initializer_list<ceq*> children);
// Appends a row of `count` typed letters and digits, every fifth node a space, to the box's
// children (the row the painting and typing benchmarks measure); answers the row's node `index`
// (counted from 0), null when there is none.
ceq* append_sample_row(ceq* box, int count, int index);

// The structure of a tree as text, one node a line, children indented two spaces under their
// parent: the kind (a template by its code's name, a character with its code), the size level,
// "explicit-size" when the node carries that mark and the colour id when it is not 0. Geometry is
// left out: the dump says what the tree holds, not where it stands.
std::string tree_dump(const ceq* node);

}  // namespace qv::test
