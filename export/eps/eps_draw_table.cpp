#include "export/eps/eps_draw_table.h"

#include "export/eps/eps_arrows.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_frames.h"
#include "export/eps/eps_stretchy.h"

namespace {

// The vertical arrows, which the EPS draws nothing for.
void eps_draw_nothing(eps_writer_state&, const epsf_t*) {}

}  // namespace

const eps_drawer eps_draw_table[cvariable_code_count] = {
    eps_draw_sqrt,                    // sqrt
    eps_draw_integral,                // integral
    eps_draw_integral,                // ointegral
    eps_draw_fence_glyphs,            // lparen
    eps_draw_fence_glyphs,            // rparen
    eps_draw_fence_glyphs,            // lbracket
    eps_draw_fence_glyphs,            // rbracket
    eps_draw_fence_glyphs,            // lbrace
    eps_draw_fence_glyphs,            // rbrace
    eps_draw_langle,                  // langle
    eps_draw_rangle,                  // rangle
    eps_draw_fence_glyphs,            // lfloor
    eps_draw_fence_glyphs,            // rfloor
    eps_draw_fence_glyphs,            // lceil
    eps_draw_fence_glyphs,            // rceil
    eps_draw_wide,                    // overbrace
    eps_draw_wide,                    // underbrace
    eps_draw_wide,                    // overbracket
    eps_draw_wide,                    // underbracket
    eps_draw_wide,                    // overparen
    eps_draw_wide,                    // underparen
    eps_draw_slash,                   // slash
    eps_draw_line,                    // vertical_line
    eps_draw_line,                    // horizontal_line
    eps_draw_vertical_double_line,    // vertical_double_line
    eps_draw_horizontal_double_line,  // horizontal_double_line
    eps_draw_nothing,                 // uparrow
    eps_draw_nothing,                 // downarrow
    eps_draw_nothing,                 // updownarrow
    eps_draw_arrows,                  // leftarrow
    eps_draw_arrows,                  // rightarrow
    eps_draw_arrows,                  // leftrightarrow
    eps_draw_division,                // division
    eps_draw_fence_glyphs,            // lbbracket
    eps_draw_fence_glyphs,            // rbbracket
    eps_draw_division,                // rdivision
    eps_draw_backslash,               // backslash
    eps_draw_cross,                   // cross
    eps_draw_box,                     // box
    eps_draw_fence_glyphs,            // lopenbracket
    eps_draw_fence_glyphs,            // ropenbracket
    eps_draw_wide,                    // overtilde
    eps_draw_wide,                    // overhat
    eps_draw_integral,                // oint_arrow_r
    eps_draw_integral,                // oint_arrow_l
    eps_draw_arrows,                  // sright_lleft_arrows
    eps_draw_arrows,                  // lright_sleft_arrows
    eps_draw_arrows,                  // lright_lleft_arrows
    eps_draw_arrows,                  // sright_lleft_harpoons
    eps_draw_arrows,                  // lright_sleft_harpoons
    eps_draw_arrows,                  // lright_lleft_harpoons
    eps_draw_arrows,                  // left_harpoon_up
    eps_draw_arrows,                  // left_harpoon_down
    eps_draw_arrows,                  // right_harpoon_up
    eps_draw_arrows,                  // right_harpoon_down
    eps_draw_angle_division,          // angle_division
    eps_draw_angle_division,          // angle_division_variable
    eps_draw_vertical_triple_line,    // vertical_triple_line
    eps_draw_horizontal_triple_line,  // horizontal_triple_line
    eps_draw_line,                    // horizontal_transparent_line
    eps_draw_horizontal_double_line,  // horizontal_double_line_b
    eps_draw_horizontal_double_line,  // horizontal_double_line_c
    eps_draw_rsqrt,                   // rsqrt
};

eps_drawer eps_stretchy_drawer(int code) {
    return code >= 0 && code < cvariable_code_count ? eps_draw_table[code] : eps_draw_nothing;
}
