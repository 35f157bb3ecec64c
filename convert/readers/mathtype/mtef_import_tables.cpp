// The character maps of the direct MTEF import: a character's 8-bit font position in a Greek, symbol or extra-symbol
// typeface to the number of its symbol in the built-in symbol table (an expanding character to the code of its
// stretchy symbol); positions not listed are not converted.
#include "convert/readers/mathtype/mtef_import_tables.h"

#include <array>

namespace {

// Typefaces 4 and 5 (small and capital Greek).
constexpr MtefCharMapEntry kGreek[] = {
    {0x41, 0},    // Alpha
    {0x42, 2},    // Beta
    {0x43, 5},    // Chi
    {0x44, 7},    // Delta
    {0x45, 10},   // Epsilon
    {0x46, 32},   // Phi
    {0x47, 14},   // Gamma
    {0x48, 11},   // Eta
    {0x49, 16},   // Iota
    {0x4A, 512},  // vartheta
    {0x4B, 18},   // Kappa
    {0x4C, 19},   // Lambda
    {0x4D, 27},   // Mu
    {0x4E, 28},   // Nu
    {0x4F, 30},   // Omicron
    {0x50, 33},   // Pi
    {0x51, 45},   // Theta
    {0x52, 36},   // Rho
    {0x53, 41},   // Sigma
    {0x54, 44},   // Tau
    {0x55, 48},   // Upsilon
    {0x56, 507},  // varsigma
    {0x57, 29},   // Omega
    {0x58, 52},   // Xi
    {0x59, 34},   // Psi
    {0x5A, 53},   // Zeta
    {0x61, 57},   // alpha
    {0x62, 81},   // beta
    {0x63, 133},  // chi
    {0x64, 163},  // delta
    {0x65, 183},  // epsilon
    {0x66, 503},  // varphi: the font's phi at this position is the curly one (U+03C6)
    {0x67, 197},  // gamma
    {0x68, 189},  // eta
    {0x69, 233},  // iota
    {0x6A, 375},  // phi: the straight phi symbol (U+03D5)
    {0x6B, 239},  // kappa
    {0x6C, 240},  // lambda
    {0x6D, 294},  // mu
    {0x6E, 339},  // nu
    {0x6F, 348},  // omicron
    {0x70, 376},  // pi
    {0x71, 460},  // theta
    {0x72, 400},  // rho
    {0x73, 418},  // sigma
    {0x74, 458},  // tau
    {0x75, 498},  // upsilon
    {0x76, 504},  // varpi
    {0x77, 347},  // omega
    {0x78, 528},  // xi
    {0x79, 391},  // psi
    {0x7A, 530},  // zeta
    {0xA1, 48},   // Upsilon
};

// Typeface 6 (symbols).
constexpr MtefCharMapEntry kSymbol[] = {
    {0x22, 195},  // forall
    {0x24, 192},  // exists
    {0x27, 66},   // backepsilon
    {0x2A, 63},   // ast
    {0x2B, 378},  // plus
    {0x2D, 291},  // minus
    {0x3D, 187},  // equal
    {0x40, 144},  // cong
    {0x44, 7},    // Delta
    {0x57, 29},   // Omega
    {0x5C, 459},  // therefore
    {0x5E, 103},  // bot
    {0xA3, 257},  // leq
    {0xA5, 227},  // infty
    {0xAB, 252},  // leftrightarrow
    {0xAC, 248},  // leftarrow
    {0xAD, 493},  // uparrow
    {0xAE, 401},  // rightarrow
    {0xAF, 177},  // downarrow
    {0xB0, 544},  // degree
    {0xB1, 379},  // pm
    {0xB3, 198},  // geq
    {0xB4, 464},  // times
    {0xB5, 390},  // propto
    {0xB6, 373},  // partial
    {0xB7, 126},  // bullet
    {0xB8, 169},  // div
    {0xB9, 304},  // ne
    {0xBA, 188},  // equiv
    {0xBB, 60},   // approx
    {0xC0, 56},   // aleph
    {0xC1, 15},   // Im
    {0xC2, 35},   // Re
    {0xC3, 526},  // wp
    {0xC4, 352},  // otimes
    {0xC5, 350},  // oplus
    {0xC6, 182},  // emptyset
    {0xC7, 128},  // cap
    {0xC8, 147},  // cup
    {0xC9, 451},  // supset
    {0xCA, 452},  // supseteq
    {0xCB, 437},  // subset
    {0xCC, 437},  // subset
    {0xCD, 438},  // subseteq
    {0xCE, 226},  // in
    {0xCF, 321},  // notin
    {0xD0, 59},   // angle
    {0xD1, 301},  // nabla
    {0xD5, 389},  // prod
    {0xD7, 129},  // cdot
    {0xD8, 306},  // neg
    {0xD9, 522},  // wedge
    {0xDA, 519},  // vee
    {0xDB, 21},   // Leftrightarrow
    {0xDC, 20},   // Leftarrow
    {0xDD, 46},   // Uparrow
    {0xDE, 37},   // Rightarrow
    {0xDF, 9},    // Downarrow
    {0xE0, 167},  // diamondsuit
    {0xE1, 241},  // langle
    {0xE5, 450},  // sum
    {0xF1, 392},  // rangle
    {0xF2, 423},  // smallint
};

// Typeface 11 (extra mathematical symbols).
constexpr MtefCharMapEntry kExtra[] = {
    {0x3A, 419},  // sim
    {0x3B, 420},  // simeq
    {0x3C, 469},  // triangleleft
    {0x3D, 269},  // ll
    {0x3E, 472},  // triangleright
    {0x3F, 202},  // gg
    {0x40, 471},  // triangleq
    {0x41, 471},  // triangleq
    {0x42, 172},  // doteq
    {0x43, 145},  // coprod
    {0x49, 84},   // bigcap
    {0x4A, 288},  // mho
    {0x4B, 246},  // ldots
    {0x4C, 130},  // cdots
    {0x4E, 162},  // ddots
    {0x4F, 162},  // ddots
    {0x50, 366},  // parallel
    {0x51, 80},   // because
    {0x52, 287},  // measuredangle
    {0x53, 428},  // sphericalangle
    {0x55, 86},   // bigcup
    {0x56, 513},  // vartriangle
    {0x57, 435},  // square
    {0x5A, 305},  // nearrow
    {0x5B, 457},  // swarrow
    {0x5C, 305},  // nearrow
    {0x5D, 413},  // searrow
    {0x5E, 342},  // nwarrow
    {0x5F, 342},  // nwarrow
    {0x61, 286},  // mapsto
    {0x62, 494},  // updownarrow
    {0x63, 47},   // Updownarrow
    {0x64, 85},   // bigcirc
    {0x65, 343},  // odot
    {0x66, 442},  // succ
    {0x67, 129},  // cdot
    {0x6C, 181},  // ell
    {0x6D, 293},  // mp
    {0x6F, 134},  // circ
    {0x70, 380},  // prec
    {0x72, 218},  // hbar
    {0x80, 404},  // rightleftarrows
    {0x81, 404},  // rightleftarrows
    {0x82, 404},  // rightleftarrows
    {0x83, 405},  // rightleftharpoons
    {0x84, 405},  // rightleftharpoons
    {0x85, 405},  // rightleftharpoons
    {0xA7, 242},  // lbbracket
    {0xA8, 393},  // rbbracket
};

// Typefaces 6 and 11 of versions 1 to 4 (symbols).
constexpr MtefCharMapEntry kSymbol3[] = {
    {0x22, 195},  // forall
    {0x24, 192},  // exists
    {0x27, 66},   // backepsilon
    {0x2A, 63},   // ast
    {0x2B, 378},  // plus
    {0x2D, 291},  // minus
    {0x3C, 469},  // triangleleft
    {0x3E, 472},  // triangleright
    {0x40, 421},  // simeqq
    {0x43, 145},  // coprod
    {0x44, 222},  // hslash
    {0x51, 80},   // because
    {0x5C, 459},  // therefore
    {0x5E, 103},  // bot
    {0x61, 286},  // mapsto
    {0x62, 494},  // updownarrow
    {0x63, 47},   // Updownarrow
    {0x66, 442},  // succ
    {0x68, 218},  // hbar
    {0x6C, 181},  // ell
    {0x6D, 293},  // mp
    {0x6F, 134},  // circ
    {0x70, 380},  // prec
    {0xA3, 257},  // leq
    {0xA5, 227},  // infty
    {0xAB, 252},  // leftrightarrow
    {0xAC, 248},  // leftarrow
    {0xAD, 493},  // uparrow
    {0xAE, 401},  // rightarrow
    {0xAF, 177},  // downarrow
    {0xB0, 543},  // idx_circdot
    {0xB1, 379},  // pm
    {0xB2, 464},  // times
    {0xB3, 198},  // geq
    {0xB5, 390},  // propto
    {0xB6, 373},  // partial
    {0xB7, 126},  // bullet
    {0xB8, 169},  // div
    {0xB9, 304},  // ne
    {0xBA, 188},  // equiv
    {0xBB, 60},   // approx
    {0xC0, 56},   // aleph
    {0xC1, 15},   // Im
    {0xC2, 35},   // Re
    {0xC3, 526},  // wp
    {0xC4, 352},  // otimes
    {0xC5, 350},  // oplus
    {0xC6, 182},  // emptyset
    {0xC7, 128},  // cap
    {0xC8, 147},  // cup
    {0xC9, 451},  // supset
    {0xCA, 452},  // supseteq
    {0xCC, 437},  // subset
    {0xCD, 438},  // subseteq
    {0xCE, 226},  // in
    {0xCF, 321},  // notin
    {0xD0, 59},   // angle
    {0xD1, 301},  // nabla
    {0xD5, 389},  // prod
    {0xD7, 129},  // cdot
    {0xD8, 306},  // neg
    {0xD9, 522},  // wedge
    {0xDA, 519},  // vee
    {0xDB, 21},   // Leftrightarrow
    {0xDC, 20},   // Leftarrow
    {0xDD, 46},   // Uparrow
    {0xDE, 37},   // Rightarrow
    {0xDF, 9},    // Downarrow
    {0xE0, 167},  // diamondsuit
    {0xE1, 241},  // langle
    {0xE5, 450},  // sum
    {0xF1, 392},  // rangle
    {0xF2, 423},  // smallint
};

// Typeface 22 of versions 1 to 4 (expanding characters): stretchy-symbol codes.
constexpr MtefCharMapEntry kExpand[] = {
    {0x28, 3},   // lparen
    {0x29, 4},   // rparen
    {0x41, 15},  // overbrace
    {0x42, 16},  // underbrace
    {0x43, 30},  // rightarrow
    {0x44, 29},  // leftarrow
    {0x45, 31},  // leftrightarrow
    {0x5B, 5},   // lbracket
    {0x5D, 6},   // rbracket
    {0x61, 22},  // vertical_line
    {0x62, 22},  // vertical_line
    {0x63, 24},  // vertical_double_line
    {0x64, 24},  // vertical_double_line
    {0x65, 9},   // langle
    {0x66, 10},  // rangle
    {0x7B, 7},   // lbrace
    {0x7D, 8},   // rbrace
    {0xE9, 13},  // lceil
    {0xEB, 11},  // lfloor
    {0xF2, 1},   // integral
    {0xF9, 14},  // rceil
    {0xFB, 12},  // rfloor
};

using MtefCharMap = std::array<std::int16_t, 256>;

template <std::size_t N>
MtefCharMap Build(const MtefCharMapEntry (&rows)[N]) {
    MtefCharMap map;
    map.fill(-1);
    for (const MtefCharMapEntry& row : rows) map[row.position] = row.symbol;
    return map;
}

}  // namespace

int mtef_char_map(mtef_map which, int position) {
    static const MtefCharMap greek = Build(kGreek);
    static const MtefCharMap symbol = Build(kSymbol);
    static const MtefCharMap extra = Build(kExtra);
    static const MtefCharMap symbol3 = Build(kSymbol3);
    static const MtefCharMap expand = Build(kExpand);
    if (position < 0 || position > 255) return -1;
    const MtefCharMap* const maps[] = {&greek, &symbol, &extra, &symbol3, &expand};
    const MtefCharMap& map = *maps[static_cast<int>(which)];
    return map[static_cast<std::size_t>(position)];
}
