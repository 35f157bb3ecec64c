// The EPS writer's own PostScript procedures. Every drawing operation of an EPS body calls one of
// them (each name begins with BUZ0); they come in blocks, and a file carries only the blocks its
// body used, in the fixed order of eps_block.
#pragma once

#include <bitset>
#include <string_view>

enum class eps_block : int {
    custom_color,    // bdef, xdef, fall-backs of findcmykcustomcolor, setcustomcolor, setcmykcolor
    fonts,           // BUZ0fs, BUZ0cf, BUZ0cat, BUZ0ff, BUZ0SF, BUZ0sf, BUZ0vsf
    ellipse,         // BUZ0ellipse
    show,            // BUZ0sh, BUZ0bsh
    glyph_show,      // BUZ0gls, BUZ0gsh
    line,            // BUZ0line
    radical,         // BUZ0sqr
    angle,           // BUZ0angle
    ellipse_helper,  // ellipsedict, BUZ0ellipse2
    oval,            // BUZ0oval
    rounded,         // BUZ0rrect
    inverted,        // BUZ0rRrect
    slash,           // BUZ0slash
    rradical,        // BUZ0rsqr
    circle,          // BUZ0circle
    oval_fill,       // BUZ0ovalfill
    rounded_fill,    // BUZ0rrectfill
    inverted_fill,   // BUZ0rRrectfill
};
inline constexpr int k_eps_block_count = 18;

// The blocks a body used.
class eps_block_set {
public:
    void mark(eps_block b) { bits_.set(static_cast<std::size_t>(b)); }
    bool has(eps_block b) const { return bits_.test(static_cast<std::size_t>(b)); }
    void reset() { bits_.reset(); }

private:
    std::bitset<k_eps_block_count> bits_;
};

// The text of one block: complete definitions, every line ended by a carriage return.
std::string_view eps_procset_block(eps_block b);
// Appends the blocks of `used` in the fixed order; the elliptic-arc helper comes with any block
// that draws through it.
void eps_append_procset(std::string& out, const eps_block_set& used);
