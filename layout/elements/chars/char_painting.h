#pragma once
// The painting of boxes and characters, which the box and character elements' draw slots call:
// a box's background, an empty slot with its outline, and a character's glyph with its accents.

#include "core/model/ceq.h"
#include "platform/draw/draw_context.h"

class glyph_painter;

// Fills the node's box (absolute) with its background colour when its id is above 1 and in the
// equation's colour table.
void fill_box_background(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);
// An empty box: its background, then (while empty slots are shown and the nesting display is off)
// a grey outline along its edges.
void paint_empty_box(qv::platform::draw_context* dc, glyph_painter* painter, ceq* box);
// A character at its absolute box, with its accents, in its colour.
void paint_char(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node);
