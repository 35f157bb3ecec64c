// The drawers of an EPS body that the walk calls for one entry (a chain of equal records): glyph
// shows of symbols, accents, large operators and wide symbols, characters of two bytes, the rules
// of boxed lines, and the stretchy symbols drawn as figures (angle brackets, slashes, bars, angle
// divisions, radical signs: the figures the screen fills and strokes). The font and the colour are
// already set by the walk; each drawer marks the procedure blocks it calls.
#pragma once

#include <cstdint>

#include "export/eps/eps_writer_state.h"

class ceq;
class ceqn;

// "(\ooo) x y BUZ0sh" with x and y in layout units. A code beyond one byte is shown by its glyph
// name in the font selected last ("[/name] x y BUZ0gsh"): a string holds one byte per character.
void eps_write_show(eps_writer_state& w, double x, double y, unsigned code);

void eps_write_char_run(eps_writer_state& w, const epsf_t* first);       // symbols (character class 2)
void eps_write_twobyte_chars(eps_writer_state& w, const epsf_t* first);  // characters of two bytes (class 3)
void eps_write_rules(eps_writer_state& w, const epsf_t* first);          // accents
void eps_write_largeop_glyph(eps_writer_state& w, const epsf_t* first);  // large operators
void eps_write_widesymbol_glyph(eps_writer_state& w, const epsf_t* first);
void eps_write_box_rules(eps_writer_state& w, const epsf_t* first);  // boxes: background and rule

// Stretchy symbols drawn as figures.
void eps_draw_langle(eps_writer_state& w, const epsf_t* first);
void eps_draw_rangle(eps_writer_state& w, const epsf_t* first);
void eps_draw_slash(eps_writer_state& w, const epsf_t* first);
void eps_draw_backslash(eps_writer_state& w, const epsf_t* first);
void eps_draw_cross(eps_writer_state& w, const epsf_t* first);
void eps_draw_line(eps_writer_state& w, const epsf_t* first);
void eps_draw_vertical_double_line(eps_writer_state& w, const epsf_t* first);
void eps_draw_vertical_triple_line(eps_writer_state& w, const epsf_t* first);
void eps_draw_horizontal_double_line(eps_writer_state& w, const epsf_t* first);
void eps_draw_horizontal_triple_line(eps_writer_state& w, const epsf_t* first);
void eps_draw_angle_division(eps_writer_state& w, const epsf_t* first);
void eps_draw_sqrt(eps_writer_state& w, const epsf_t* first);
void eps_draw_rsqrt(eps_writer_state& w, const epsf_t* first);
