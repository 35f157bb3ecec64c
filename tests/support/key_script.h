#pragma once
// The key-script driver: replays keys and commands against an editor and tells, after each step,
// where the caret and the selection are and what the equation's QVF text is. Tests keep scripts
// with their expected transcripts as golden files; later editing commands add their steps to the
// table (add_key_script_step) and the GUI tests reuse it.
//
// A script has one step per line; blank lines and lines beginning with "#" are skipped:
//   left right up down home end top bottom pageup pagedown tab    keys; "shift+" extends a selection,
//                                                                 "ctrl+" takes the key's Ctrl command,
//                                                                 shift+tab is Backtab
//   ctrl+a | selectall       Select All
//   undo | redo              the document's Undo and Redo
//   zoom PERCENT             the view scale
//   goto PATH:N              puts the caret after the N-th node of the box at PATH (no selection)
//   select PATH:N PATH:N     selects from the first position (the anchor side) to the second (the
//                            caret side); a multi-line box's path with :0 selects the whole box
//   change-frame-type N, change-limit-position, change-integral-height,
//   box-underline PATH TYPE, line-spacing UNIT VALUE UNIT VALUE      the template and box switches
//   type TEXT                typed keys, one character each ("\s" is the space bar)
//   return | delete | backspace     the Return, Delete and Backspace keys
// the mouse, as the view hands it to the editor:
//   click POINT              the left button pressed and let go at the point
//   alt+click POINT          the same with the left Alt key: a template's rule, a matrix rule or an
//                            accent alone, else the whole box under the point
//   shift+click POINT        the selection extended from the anchor (from the caret when nothing
//                            is selected) to the point
//   double-click POINT       the run of like nodes at the point; the next double click in a row
//                            selects the whole box (box selection), the one after it the run again
//   drag POINT POINT...      the button pressed at the first point and moved through the others
//   drag-on POINT...         the button, still held (after a click or Shift+click), moved on
// and whatever a command adds. A step that the table does not know, or a bad argument, is
// reported in the transcript as "error: ..." and the script goes on. Shift+click and the drags
// answer whether a selection is active afterwards.
//
// Positions are written PATH:N, the caret after the N-th node of the box at PATH (N = 0 at the
// start of the box); a path is the child indexes from the root ("/" is the root, "/1/0" the first
// child of the root's second child). A point is X,Y in layout units of the whole equation, or
// PATH@FX,FY: inside the node at PATH, at the fraction FX of its width and FY of its height from
// its top-left corner (FY may be left out: the middle).

#include <functional>
#include <string>

#include "core/base/mypoint.h"

class ceq;
class ceqn_editor;

namespace qv::test {

// A step: runs on the editor with the text after the step's name; answers the command's result, or
// throws std::invalid_argument for a bad argument.
using key_script_step = std::function<bool(ceqn_editor& editor, const std::string& argument)>;
// Adds a step (or replaces one of the same name).
void add_key_script_step(const std::string& name, key_script_step step);

// Reads QVF text into the editor (its settings and tree), lays it out and puts the caret at the
// start of its first box with an empty history. False with a message when the text does not read.
bool load_editor_text(ceqn_editor& editor, const std::string& qvf, std::string& error);

// The transcript of a script: each step's line, its result, the caret, the selection, the anchor
// and the equation's content as QVF text.
std::string run_key_script(ceqn_editor& editor, const std::string& script);
// Runs one step line (no comment, no blank): its result, or false with `error` set when the table
// has no such step or its argument is bad.
bool run_key_step(ceqn_editor& editor, const std::string& line, std::string& error);

// The "\CONTENT" part of the equation's QVF text, its line breaks dropped.
std::string content_text(ceqn_editor& editor);
// The node at a path; null when there is none.
ceq* node_at_path(ceqn_editor& editor, const std::string& path);
// Reads PATH:N; throws std::invalid_argument when it names no position.
void position_at(ceqn_editor& editor, const std::string& text, ceq*& box, ceq*& node);
// Reads a point (X,Y or PATH@FX,FY); throws std::invalid_argument when it names none.
mypoint point_at(ceqn_editor& editor, const std::string& text);
// A position as PATH:N; "none" without a box; PATH:sub-object PATH for a selected sub-object.
std::string describe_position(const ceqn_editor& editor, const ceq* box, const ceq* node);

}  // namespace qv::test
