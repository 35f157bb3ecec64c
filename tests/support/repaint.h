#pragma once
// The check behind incremental painting: the picture the screen painter keeps up to date edit by
// edit must be the picture a full repaint of the same tree gives. The editing tests and the editing
// fuzz target compare the two after every step.

#include <string>

#include "platform/draw/bitmap.h"

class ceqn_editor;

namespace qv::test {

// Paints the editor's equation afresh with a painter of its own, every node drawn, into `out`; the
// tree's painted state stays as the incremental painter left it. False when nothing was painted.
bool full_repaint(ceqn_editor& editor, qv::platform::bitmap& out);

// Where two pictures differ beyond anti-aliasing: "" when they agree. Kept nodes keep their pixels
// by rectangle, and a glyph's soft edge may reach into a kept neighbour's rectangle (fonts set
// glyphs close): when that glyph is drawn again, moved or removed, the fringe it left inside the
// neighbour's rectangle stays, a little darker or lighter than a full repaint, and undoing it would
// mean drawing every neighbour in the row again. So a pixel may be off by a fringe's worth in each
// channel, and few pixels may be off at all; a missing, misplaced or stale glyph or line is far
// more and far darker.
std::string picture_difference(const qv::platform::bitmap& a, const qv::platform::bitmap& b);

}  // namespace qv::test
