// Colours in an EPS: the operator that sets a node's colour (grey, RGB, CMYK or a named custom
// colour, with the overprint that goes with it) and the header comments that name the custom
// colours and the process inks the file uses.
#pragma once

#include <cstdint>
#include <string>

#include "export/eps/eps_writer_state.h"

class ceq;
class ceqn;

// Appends the colour operator of a colour id, or "%d setgray" with the fall-back grey (0 for nodes,
// 1 for backgrounds) when the equation has no such colour. A named custom colour marks the
// custom-colour block.
void eps_write_color(eps_writer_state& w, std::int32_t color_id, int fallback_gray);

// Process-colour bits of the colour comments.
inline constexpr int k_eps_ink_cyan = 1;
inline constexpr int k_eps_ink_magenta = 2;
inline constexpr int k_eps_ink_yellow = 4;
inline constexpr int k_eps_ink_black = 8;

// Appends "%%DocumentCustomColors:" and "%%CMYKCustomColor:" (with their "%%+" lines) for the custom
// colours used from the root on or chosen as background, and answers the process inks of every
// colour used (a bit per ink). Marks the custom-colour block when there is a custom colour.
int eps_write_color_comments(eps_writer_state& w, std::string& header);
