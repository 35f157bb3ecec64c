/*
 * Maps character codes to PostScript glyph names for glyph-name shows. eps_char_glyph_name first
 * passes a code through map_c1_char and then latin1_to_mac_roman. A result from 1 to 255 indexes
 * the 256-entry table directly. Any other result is looked up by the map_c1_char value in the
 * second table, a list of code-name pairs searched in order up to a zero-code sentinel. An empty
 * view means the code has no name here.
 */
#include "export/eps/eps_glyph_names.h"

#include "platform/system/system.h"

// clang-format off
const eps_glyph_name_t eps_mac_glyph_name_table[256] = {
    {0x0000, ".null"}, {0x0001, ".notdef"}, {0x0002, ".notdef"}, {0x0003, ".notdef"}, {0x0004, ".notdef"},
    {0x0005, ".notdef"}, {0x0006, ".notdef"}, {0x0007, ".notdef"}, {0x0008, ".null"}, {0x0009, "space"},
    {0x000A, "nonmarkingreturn"}, {0x000B, ".notdef"}, {0x000C, ".notdef"}, {0x000D, "nonmarkingreturn"},
    {0x000E, ".notdef"}, {0x000F, ".notdef"}, {0x0010, ".notdef"}, {0x0011, ".notdef"}, {0x0012, ".notdef"},
    {0x0013, ".notdef"}, {0x0014, ".notdef"}, {0x0015, ".notdef"}, {0x0016, ".notdef"}, {0x0017, ".notdef"},
    {0x0018, ".notdef"}, {0x0019, ".notdef"}, {0x001A, ".notdef"}, {0x001B, ".notdef"}, {0x001C, ".notdef"},
    {0x001D, ".null"}, {0x001E, ".notdef"}, {0x001F, ".notdef"}, {0x0020, "space"}, {0x0021, "exclam"},
    {0x0022, "quotedbl"}, {0x0023, "numbersign"}, {0x0024, "dollar"}, {0x0025, "percent"}, {0x0026, "ampersand"},
    {0x0027, "quotesingle"}, {0x0028, "parenleft"}, {0x0029, "parenright"}, {0x002A, "asterisk"}, {0x002B, "plus"},
    {0x002C, "comma"}, {0x002D, "hyphen"}, {0x002E, "period"}, {0x002F, "slash"}, {0x0030, "zero"}, {0x0031, "one"},
    {0x0032, "two"}, {0x0033, "three"}, {0x0034, "four"}, {0x0035, "five"}, {0x0036, "six"}, {0x0037, "seven"},
    {0x0038, "eight"}, {0x0039, "nine"}, {0x003A, "colon"}, {0x003B, "semicolon"}, {0x003C, "less"},
    {0x003D, "equal"}, {0x003E, "greater"}, {0x003F, "question"}, {0x0040, "at"}, {0x0041, "A"}, {0x0042, "B"},
    {0x0043, "C"}, {0x0044, "D"}, {0x0045, "E"}, {0x0046, "F"}, {0x0047, "G"}, {0x0048, "H"}, {0x0049, "I"},
    {0x004A, "J"}, {0x004B, "K"}, {0x004C, "L"}, {0x004D, "M"}, {0x004E, "N"}, {0x004F, "O"}, {0x0050, "P"},
    {0x0051, "Q"}, {0x0052, "R"}, {0x0053, "S"}, {0x0054, "T"}, {0x0055, "U"}, {0x0056, "V"}, {0x0057, "W"},
    {0x0058, "X"}, {0x0059, "Y"}, {0x005A, "Z"}, {0x005B, "bracketleft"}, {0x005C, "backslash"},
    {0x005D, "bracketright"}, {0x005E, "asciicircum"}, {0x005F, "underscore"}, {0x0060, "grave"}, {0x0061, "a"},
    {0x0062, "b"}, {0x0063, "c"}, {0x0064, "d"}, {0x0065, "e"}, {0x0066, "f"}, {0x0067, "g"}, {0x0068, "h"},
    {0x0069, "i"}, {0x006A, "j"}, {0x006B, "k"}, {0x006C, "l"}, {0x006D, "m"}, {0x006E, "n"}, {0x006F, "o"},
    {0x0070, "p"}, {0x0071, "q"}, {0x0072, "r"}, {0x0073, "s"}, {0x0074, "t"}, {0x0075, "u"}, {0x0076, "v"},
    {0x0077, "w"}, {0x0078, "x"}, {0x0079, "y"}, {0x007A, "z"}, {0x007B, "braceleft"}, {0x007C, "bar"},
    {0x007D, "braceright"}, {0x007E, "asciitilde"}, {0x007F, ".notdef"}, {0x0080, "Adieresis"}, {0x0081, "Aring"},
    {0x0082, "Ccedilla"}, {0x0083, "Eacute"}, {0x0084, "Ntilde"}, {0x0085, "Odieresis"}, {0x0086, "Udieresis"},
    {0x0087, "aacute"}, {0x0088, "agrave"}, {0x0089, "acircumflex"}, {0x008A, "adieresis"}, {0x008B, "atilde"},
    {0x008C, "aring"}, {0x008D, "ccedilla"}, {0x008E, "eacute"}, {0x008F, "egrave"}, {0x0090, "ecircumflex"},
    {0x0091, "edieresis"}, {0x0092, "iacute"}, {0x0093, "igrave"}, {0x0094, "icircumflex"}, {0x0095, "idieresis"},
    {0x0096, "ntilde"}, {0x0097, "oacute"}, {0x0098, "ograve"}, {0x0099, "ocircumflex"}, {0x009A, "odieresis"},
    {0x009B, "otilde"}, {0x009C, "uacute"}, {0x009D, "ugrave"}, {0x009E, "ucircumflex"}, {0x009F, "udieresis"},
    {0x00A0, "dagger"}, {0x00A1, "degree"}, {0x00A2, "cent"}, {0x00A3, "sterling"}, {0x00A4, "section"},
    {0x00A5, "bullet"}, {0x00A6, "paragraph"}, {0x00A7, "germandbls"}, {0x00A8, "registered"}, {0x00A9, "copyright"},
    {0x00AA, "trademark"}, {0x00AB, "acute"}, {0x00AC, "dieresis"}, {0x00AD, "notequal"}, {0x00AE, "AE"},
    {0x00AF, "Oslash"}, {0x00B0, "infinity"}, {0x00B1, "plusminus"}, {0x00B2, "lessequal"}, {0x00B3, "greaterequal"},
    {0x00B4, "yen"}, {0x00B5, "mu"}, {0x00B6, "partialdiff"}, {0x00B7, "summation"}, {0x00B8, "product"},
    {0x00B9, "pi"}, {0x00BA, "integral"}, {0x00BB, "ordfeminine"}, {0x00BC, "ordmasculine"}, {0x00BD, "Omega"},
    {0x00BE, "ae"}, {0x00BF, "oslash"}, {0x00C0, "questiondown"}, {0x00C1, "exclamdown"}, {0x00C2, "logicalnot"},
    {0x00C3, "radical"}, {0x00C4, "florin"}, {0x00C5, "approxequal"}, {0x00C6, "Delta"}, {0x00C7, "guillemotleft"},
    {0x00C8, "guillemotright"}, {0x00C9, "ellipsis"}, {0x00CA, "space"}, {0x00CB, "Agrave"}, {0x00CC, "Atilde"},
    {0x00CD, "Otilde"}, {0x00CE, "OE"}, {0x00CF, "oe"}, {0x00D0, "endash"}, {0x00D1, "emdash"},
    {0x00D2, "quotedblleft"}, {0x00D3, "quotedblright"}, {0x00D4, "quoteleft"}, {0x00D5, "quoteright"},
    {0x00D6, "divide"}, {0x00D7, "lozenge"}, {0x00D8, "ydieresis"}, {0x00D9, "Ydieresis"}, {0x00DA, "fraction"},
    {0x00DB, "Euro"}, {0x00DC, "guilsinglleft"}, {0x00DD, "guilsinglright"}, {0x00DE, "fi"}, {0x00DF, "fl"},
    {0x00E0, "daggerdbl"}, {0x00E1, "periodcentered"}, {0x00E2, "quotesinglbase"}, {0x00E3, "quotedblbase"},
    {0x00E4, "perthousand"}, {0x00E5, "Acircumflex"}, {0x00E6, "Ecircumflex"}, {0x00E7, "Aacute"},
    {0x00E8, "Edieresis"}, {0x00E9, "Egrave"}, {0x00EA, "Iacute"}, {0x00EB, "Icircumflex"}, {0x00EC, "Idieresis"},
    {0x00ED, "Igrave"}, {0x00EE, "Oacute"}, {0x00EF, "Ocircumflex"}, {0x00F0, "apple"}, {0x00F1, "Ograve"},
    {0x00F2, "Uacute"}, {0x00F3, "Ucircumflex"}, {0x00F4, "Ugrave"}, {0x00F5, "dotlessi"}, {0x00F6, "circumflex"},
    {0x00F7, "tilde"}, {0x00F8, "macron"}, {0x00F9, "breve"}, {0x00FA, "dotaccent"}, {0x00FB, "ring"},
    {0x00FC, "cedilla"}, {0x00FD, "hungarumlaut"}, {0x00FE, "ogonek"}, {0x00FF, "caron"},
};

// Searched from the start, and the first matching code wins. Several codes share one name, so a
// name does not tell which code produced it. The final entry with code 0 only ends the search, and
// its name is never returned.
const eps_glyph_name_t eps_glyph_name_table[] = {
    {0x0027, "quotesingle"}, {0x0060, "grave"}, {0x00A0, "space"}, {0x00A1, "exclamdown"}, {0x00A2, "cent"},
    {0x00A3, "sterling"}, {0x00A4, "currency"}, {0x00A5, "yen"}, {0x00A6, "brokenbar"}, {0x00A7, "section"},
    {0x00A8, "dieresis"}, {0x00A9, "copyright"}, {0x00AA, "ordfeminine"}, {0x00AB, "guillemotleft"},
    {0x00AC, "logicalnot"}, {0x00AD, "hyphen"}, {0x00AE, "registered"}, {0x00AF, "macron"}, {0x00B0, "degree"},
    {0x00B1, "plusminus"}, {0x00B2, "twosuperior"}, {0x00B3, "threesuperior"}, {0x00B4, "acute"}, {0x00B5, "mu"},
    {0x00B6, "paragraph"}, {0x00B7, "periodcentered"}, {0x00B8, "cedilla"}, {0x00B9, "onesuperior"},
    {0x00BA, "ordmasculine"}, {0x00BB, "guillemotright"}, {0x00BC, "onequarter"}, {0x00BD, "onehalf"},
    {0x00BE, "threequarters"}, {0x00BF, "questiondown"}, {0x00C0, "Agrave"}, {0x00C1, "Aacute"},
    {0x00C2, "Acircumflex"}, {0x00C3, "Atilde"}, {0x00C4, "Adieresis"}, {0x00C5, "Aring"}, {0x00C6, "AE"},
    {0x00C7, "Ccedilla"}, {0x00C8, "Egrave"}, {0x00C9, "Eacute"}, {0x00CA, "Ecircumflex"}, {0x00CB, "Edieresis"},
    {0x00CC, "Igrave"}, {0x00CD, "Iacute"}, {0x00CE, "Icircumflex"}, {0x00CF, "Idieresis"}, {0x00D0, "Eth"},
    {0x00D1, "Ntilde"}, {0x00D2, "Ograve"}, {0x00D3, "Oacute"}, {0x00D4, "Ocircumflex"}, {0x00D5, "Otilde"},
    {0x00D6, "Odieresis"}, {0x00D7, "multiply"}, {0x00D8, "Oslash"}, {0x00D9, "Ugrave"}, {0x00DA, "Uacute"},
    {0x00DB, "Ucircumflex"}, {0x00DC, "Udieresis"}, {0x00DD, "Yacute"}, {0x00DE, "Thorn"}, {0x00DF, "germandbls"},
    {0x00E0, "agrave"}, {0x00E1, "aacute"}, {0x00E2, "acircumflex"}, {0x00E3, "atilde"}, {0x00E4, "adieresis"},
    {0x00E5, "aring"}, {0x00E6, "ae"}, {0x00E7, "ccedilla"}, {0x00E8, "egrave"}, {0x00E9, "eacute"},
    {0x00EA, "ecircumflex"}, {0x00EB, "edieresis"}, {0x00EC, "igrave"}, {0x00ED, "iacute"}, {0x00EE, "icircumflex"},
    {0x00EF, "idieresis"}, {0x00F0, "eth"}, {0x00F1, "ntilde"}, {0x00F2, "ograve"}, {0x00F3, "oacute"},
    {0x00F4, "ocircumflex"}, {0x00F5, "otilde"}, {0x00F6, "odieresis"}, {0x00F7, "divide"}, {0x00F8, "oslash"},
    {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucircumflex"}, {0x00FC, "udieresis"}, {0x00FD, "yacute"},
    {0x00FE, "thorn"}, {0x00FF, "ydieresis"}, {0x0110, "Eth"}, {0x0131, "dotlessi"}, {0x0141, "Lslash"},
    {0x0142, "lslash"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0160, "Scaron"}, {0x0161, "scaron"},
    {0x0178, "Ydieresis"}, {0x017D, "Zcaron"}, {0x017E, "zcaron"}, {0x0189, "Eth"}, {0x0192, "florin"},
    {0x02C6, "circumflex"}, {0x02C7, "caron"}, {0x02C9, "macron"}, {0x02D8, "breve"}, {0x02D9, "dotaccent"},
    {0x02DA, "ring"}, {0x02DB, "ogonek"}, {0x02DC, "tilde"}, {0x02DD, "hungarumlaut"}, {0x03BC, "mu"},
    {0x2000, "space"}, {0x2001, "space"}, {0x2002, "space"}, {0x2003, "space"}, {0x2004, "space"}, {0x2005, "space"},
    {0x2006, "space"}, {0x2009, "space"}, {0x200A, "space"}, {0x2010, "hyphen"}, {0x2011, "hyphen"},
    {0x2012, "endash"}, {0x2013, "endash"}, {0x2014, "emdash"}, {0x2015, "emdash"}, {0x2018, "quoteleft"},
    {0x2019, "quoteright"}, {0x201A, "quotesinglbase"}, {0x201C, "quotedblleft"}, {0x201D, "quotedblright"},
    {0x201E, "quotedblbase"}, {0x2020, "dagger"}, {0x2021, "daggerdbl"}, {0x2022, "bullet"}, {0x2026, "ellipsis"},
    {0x2030, "perthousand"}, {0x2039, "guilsinglleft"}, {0x203A, "guilsinglright"}, {0x2044, "fraction"},
    {0x2122, "trademark"}, {0x2212, "minus"}, {0x2215, "slash"}, {0x2219, "periodcentered"}, {0xFB01, "fi"},
    {0xFB02, "fl"}, {0x0000, ".notdef"},
};
// clang-format on

namespace {

// Upper bound on the search. The table's sentinel comes long before this many entries, so the
// bound only matters if the sentinel were missing.
constexpr int k_max_records = 1000;

}  // namespace

// Returns the position of code in the second table, or -1. The sentinel test comes before the
// match test, so a code of 0 is never found.
int eps_glyph_name_index(std::uint16_t code) {
    for (int i = 0; i < k_max_records; ++i) {
        if (eps_glyph_name_table[i].code == 0) return -1;
        // The first match ends the search, so a later entry with the same code would never be
        // returned.
        if (eps_glyph_name_table[i].code == code) return i;
    }
    // Reached only if no sentinel appears within k_max_records entries.
    return -1;
}

// If map_c1_char and latin1_to_mac_roman give 0xD0, the result is the first table's endash. If the
// second mapping gives nothing from 1 to 255 and u is 0x2212, the search finds minus.
std::string_view eps_char_glyph_name(int code) {
    // u is the code after map_c1_char. It, not the raw code, is what the second table is searched
    // for.
    const int u = qv::platform::map_c1_char(code);
    // m is u after latin1_to_mac_roman. Only values from 1 to 255 index the first table.
    const int m = qv::platform::latin1_to_mac_roman(u);
    // A hit here returns the first table's name even when the second table also lists u, so the
    // first table always takes precedence.
    if (m >= 1 && m <= 255) return eps_mac_glyph_name_table[m].name;
    // Values outside 1 to 0xFFFF have no name, since the second table holds 16-bit codes. The
    // check also keeps the cast below from truncating a larger value onto another code.
    if (u <= 0 || u > 0xFFFF) return {};
    const int i = eps_glyph_name_index(static_cast<std::uint16_t>(u));
    // A miss gives an empty view, which eps_write_char turns into .notdef, a count in
    // unnamed_glyphs and a beep.
    return i >= 0 ? std::string_view(eps_glyph_name_table[i].name) : std::string_view();
}
