/*
 * Holds the PostScript text of each procedure block, turns it once into carriage-return line ends,
 * and appends the blocks a body used. k_source is indexed by eps_block's value, so its entries
 * must stay in the enum's order. all_blocks builds the converted copies on first use and keeps
 * them for the life of the program, and the string_views handed out point into them.
 * eps_append_procset adds the elliptic-arc helper whenever a block that calls BUZ0ellipse2 is
 * used, then writes every marked block in ascending enum order. The rounded and rounded_fill
 * blocks each carry the same BUZ0rrp, and inverted and inverted_fill the same BUZ0rRp, so each
 * block works alone, and using both only defines the procedure twice with the same body.
 */
#include "export/eps/eps_procset.h"

#include <array>
#include <string>

namespace {

// The blocks as written here, with line feeds; the file carries them with carriage returns.
constexpr std::array<std::string_view, k_eps_block_count> k_source = {
    // custom colours
    R"(/bdef {bind def} bind def
/xdef {exch def} bdef
/makereadonlyarray {/packedarray where {pop packedarray} {array astore readonly} ifelse} bdef
/L1? {/languagelevel where {pop languagelevel 2 lt} {true} ifelse} bdef
/findcmykcustomcolor where {pop} {/findcmykcustomcolor {5 makereadonlyarray} bdef} ifelse
/setcustomcolor where {pop} {
L1? {
/setcustomcolor {exch aload pop pop 4 {4 index mul 4 1 roll} repeat 5 -1 roll pop setcmykcolor} bdef
} {
/setcustomcolor {10 dict begin exch aload pop /cn xdef /ck xdef /cy xdef /cm xdef /cc xdef
[/Separation cn dup type /stringtype eq {cvn} if /DeviceCMYK
[/dup cvx cc /mul cvx /exch cvx /dup cvx cm /mul cvx /exch cvx /dup cvx cy /mul cvx /exch cvx ck /mul cvx] cvx
] setcolorspace end setcolor} bdef
} ifelse
} ifelse
/ik 0 def /iy 0 def /im 0 def /ic 0 def
/imagetint {ic .3 mul im .59 mul add iy .11 mul add ik add dup 1 gt {pop 1} if} bdef
/setcmykcolor where {pop} {/setcmykcolor {/ik xdef /iy xdef /im xdef /ic xdef 1 imagetint sub setgray} bdef} ifelse
)",
    // fonts
    R"(/BUZ0fs 0 def
/BUZ0cf 0 def
/BUZ0cat {exch dup length 2 index length add string dup dup 4 2 roll copy length 4 -1 roll putinterval} bind def
/BUZ0ff {dup FontDirectory exch known not {dup dup length string cvs (|______) exch BUZ0cat cvn
dup FontDirectory exch known {exch pop} {pop} ifelse} if findfont} bind def
/BUZ0SF {/BUZ0fs exch def BUZ0fs BUZ0fs neg matrix scale makefont setfont} bind def
/BUZ0sf {BUZ0ff dup /BUZ0cf exch def exch BUZ0SF} bind def
/BUZ0vsf {BUZ0ff 3 1 roll .001 mul exch .001 mul exch matrix scale makefont dup /BUZ0cf exch def exch BUZ0SF} bind def
)",
    // ellipse
    R"(/BUZ0ellipse {setlinewidth matrix currentmatrix 5 1 roll newpath translate scale 0 0 1 0 360 arc setmatrix stroke} bind def
)",
    // glyph show
    R"(/BUZ0sh {moveto show} bind def
/BUZ0bsh {4 index 3 1 roll BUZ0sh BUZ0sh} bind def
)",
    // glyph show by name
    R"(/BUZ0gls {{glyphshow} forall} bind def
/BUZ0gsh {moveto BUZ0gls} bind def
)",
    // rectangle fill
    R"(/BUZ0line {newpath 3 index 3 index moveto 1 index 3 index lineto 2 copy lineto 3 index 1 index lineto
closepath fill pop pop pop pop} bind def
)",
    // radical
    R"(/BUZ0sqr {20 dict begin
/te exch def /r5 exch def /r4 exch def /r3 exch def /r2 exch def /r1 exch def
/tt exch def /lw exch def /bb exch def /bl exch def /pf exch def /bh exch def /bw exch def
/th lw pf div def /th2 tt pf div def /th3 te pf div def /w bw pf div def /h bh pf div def
/vl r1 0 eq {0} {r5 h mul r3 mul r1 div} ifelse def
gsave bl bb translate pf pf neg scale 0 setlinewidth
newpath th3 h r4 mul moveto r1 r5 h mul rlineto r3 th3 add 0 lineto r2 th3 add h th sub lineto
w h th sub lineto w h lineto r3 h lineto r3 h r4 mul vl add lineto 0 h r4 mul lineto closepath clip
newpath th3 0 moveto th3 h r4 mul lineto 0 h r4 mul th3 add lineto 0 h lineto w h lineto w 0 lineto closepath clip
newpath th3 h r4 mul moveto r1 r5 h mul rlineto r3 th3 add 0 lineto th2 2 mul setlinewidth stroke
newpath r3 th3 add 0 moveto r2 th3 add h th sub lineto w h th sub lineto th 2 mul setlinewidth stroke
grestore end} bind def
)",
    // angle
    R"(/BUZ0angle {newpath setlinewidth 6 -2 roll moveto 4 -2 roll lineto lineto stroke} bind def
)",
    // elliptic arc helper
    R"(/ellipsedict 8 dict def
ellipsedict /mtrx matrix put
/BUZ0ellipse2 {ellipsedict begin /ndang exch def /stang exch def /yr exch def /xr exch def /yc exch def /xc exch def
/savematrix mtrx currentmatrix def xc yc translate xr yr scale 0 0 1 stang ndang arc savematrix setmatrix end} bind def
)",
    // oval frame
    R"(/BUZ0oval {BUZ0ellipse2 setlinewidth stroke} bind def
)",
    // rounded frame
    R"(/BUZ0rrp {6 dict begin /rh exch def /rw exch def /h exch def /w exch def /yt exch def /xt exch def
xt rw add yt moveto xt w add rw sub yt lineto xt w add rw sub yt rh add rw rh 270 360 BUZ0ellipse2
xt w add yt h add rh sub lineto xt w add rw sub yt h add rh sub rw rh 0 90 BUZ0ellipse2
xt rw add yt h add lineto xt rw add yt h add rh sub rw rh 90 180 BUZ0ellipse2
xt yt rh add lineto xt rw add yt rh add rw rh 180 270 BUZ0ellipse2 end} bind def
/BUZ0rrect {newpath BUZ0rrp closepath setlinewidth stroke} bind def
)",
    // inverted-corner frame
    R"(/BUZ0rRp {6 dict begin /rh exch def /rw exch def /h exch def /w exch def /yt exch def /xt exch def
xt w add rw sub yt moveto xt rw add yt lineto xt yt rw rh 0 90 BUZ0ellipse2
xt yt h add rh sub lineto xt yt h add rw rh 270 360 BUZ0ellipse2
xt w add rw sub yt h add lineto xt w add yt h add rw rh 180 270 BUZ0ellipse2
xt w add yt rh add lineto xt w add yt rw rh 90 180 BUZ0ellipse2 end} bind def
/BUZ0rRrect {newpath BUZ0rRp closepath setlinewidth stroke} bind def
)",
    // slash
    R"(/BUZ0slash {newpath setlinewidth 4 2 roll moveto lineto stroke} bind def
)",
    // reversed radical
    R"(/BUZ0rsqr {20 dict begin
/te exch def /r5 exch def /r4 exch def /r3 exch def /r2 exch def /r1 exch def
/tt exch def /lw exch def /bb exch def /bl exch def /pf exch def /bh exch def /bw exch def
/th lw pf div def /th2 tt pf div def /th3 te pf div def /w bw pf div def /h bh pf div def
gsave bl bb translate pf pf neg scale th setlinewidth
newpath 0 h th sub moveto w r2 th3 add sub h th sub lineto w r3 th3 add sub th2 lineto
w r1 sub th3 sub h r4 mul h r5 mul add th3 sub th2 add lineto w th3 sub h r4 mul lineto stroke
grestore end} bind def
)",
    // circle frame
    R"(/BUZ0circle {newpath 4 -1 roll setlinewidth 0 360 arc closepath stroke} bind def
)",
    // oval fill
    R"(/BUZ0ovalfill {newpath BUZ0ellipse2 closepath 0 setlinewidth fill} bind def
)",
    // rounded fill
    R"(/BUZ0rrp {6 dict begin /rh exch def /rw exch def /h exch def /w exch def /yt exch def /xt exch def
xt rw add yt moveto xt w add rw sub yt lineto xt w add rw sub yt rh add rw rh 270 360 BUZ0ellipse2
xt w add yt h add rh sub lineto xt w add rw sub yt h add rh sub rw rh 0 90 BUZ0ellipse2
xt rw add yt h add lineto xt rw add yt h add rh sub rw rh 90 180 BUZ0ellipse2
xt yt rh add lineto xt rw add yt rh add rw rh 180 270 BUZ0ellipse2 end} bind def
/BUZ0rrectfill {newpath BUZ0rrp closepath 0 setlinewidth fill} bind def
)",
    // inverted-corner fill
    R"(/BUZ0rRp {6 dict begin /rh exch def /rw exch def /h exch def /w exch def /yt exch def /xt exch def
xt w add rw sub yt moveto xt rw add yt lineto xt yt rw rh 0 90 BUZ0ellipse2
xt yt h add rh sub lineto xt yt h add rw rh 270 360 BUZ0ellipse2
xt w add rw sub yt h add lineto xt w add yt h add rw rh 180 270 BUZ0ellipse2
xt w add yt rh add lineto xt w add yt rw rh 90 180 BUZ0ellipse2 end} bind def
/BUZ0rRrectfill {newpath BUZ0rRp closepath 0 setlinewidth fill} bind def
)",
};

// The converted copies of k_source, one std::string per block, in the same order.
struct blocks {
    std::array<std::string, k_eps_block_count> text;
    blocks() {
        // k_source has exactly k_eps_block_count entries, so every slot of text is filled.
        for (std::size_t i = 0; i < k_source.size(); ++i) {
            text[i] = k_source[i];
            // Only line feeds change and the raw strings hold no carriage returns, so every line
            // ends with exactly one CR; the trailing line feed of each block becomes its final CR.
            for (char& c : text[i])
                if (c == '\n') c = '\r';
        }
    }
};

const blocks& all_blocks() {
    // A function-local static is built once, on the first call, and never destroyed before exit,
    // so views into its strings stay valid.
    static const blocks b;
    return b;
}

// True when `used` holds any block whose procedures call BUZ0ellipse2, which is defined only in
// the ellipse_helper block.
bool needs_arc_helper(const eps_block_set& used) {
    // BUZ0oval and BUZ0ovalfill call BUZ0ellipse2 directly; the rounded and inverted frames and
    // fills reach it through BUZ0rrp or BUZ0rRp. The ellipse block draws its own arc and is not
    // listed.
    for (eps_block b : {eps_block::oval, eps_block::rounded, eps_block::inverted, eps_block::oval_fill,
                        eps_block::rounded_fill, eps_block::inverted_fill}) {
        if (used.has(b)) return true;
    }
    return false;
}

}  // namespace

// Gives the converted text of one block; the view stays valid for the program's life.
std::string_view eps_procset_block(eps_block b) {
    const auto i = static_cast<std::size_t>(b);
    // A value outside the enum, such as static_cast<eps_block>(18), gives an empty view instead of
    // indexing past the array.
    return i < k_eps_block_count ? std::string_view(all_blocks().text[i]) : std::string_view();
}

void eps_append_procset(std::string& out, const eps_block_set& used) {
    // Works on a copy so the caller's set keeps only what the body marked.
    eps_block_set blocks = used;
    // Marking is idempotent, so a body that already marked the helper gets it once.
    if (needs_arc_helper(used)) blocks.mark(eps_block::ellipse_helper);
    // Ascending order puts ellipse_helper at 8 ahead of the blocks 9 to 17 that call it, so
    // BUZ0ellipse2 is defined earlier in the file than its callers.
    for (int i = 0; i < k_eps_block_count; ++i) {
        const auto b = static_cast<eps_block>(i);
        if (blocks.has(b)) out.append(eps_procset_block(b));
    }
}
