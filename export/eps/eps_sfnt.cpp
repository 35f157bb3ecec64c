/*
 * Loads a TrueType or OpenType file or collection into memory and derives, for one font in it, the
 * glyph name each Unicode value shows. load fills the byte buffer, and every other call reads from
 * it, so it comes first. sfnt_font_offsets gives the start of each font's table directory, and
 * table finds a tagged table in that directory. sfnt_unicode_cmap expands the preferred Unicode
 * cmap subtable into (character, glyph) pairs, and sfnt_post_names turns a format 2 'post' table
 * into one name per glyph. sfnt_unicode_glyph_names joins the two and falls back to uniXXXX or
 * uXXXXXX names; all reads go through u16 and u32, which return 0 past the end of the bytes.
 */
#include "export/eps/eps_sfnt.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace {

// The glyph names a 'post' table of format 2 refers to by the indices below 258.
constexpr std::array<std::string_view, 258> k_standard_mac_names = {
    ".notdef",
    ".null",
    "nonmarkingreturn",
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu",
    "partialdiff",
    "summation",
    "product",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Omega",
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "nonbreakingspace",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "apple",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
    "Lslash",
    "lslash",
    "Scaron",
    "scaron",
    "Zcaron",
    "zcaron",
    "brokenbar",
    "Eth",
    "eth",
    "Yacute",
    "yacute",
    "Thorn",
    "thorn",
    "minus",
    "multiply",
    "onesuperior",
    "twosuperior",
    "threesuperior",
    "onehalf",
    "onequarter",
    "threequarters",
    "franc",
    "Gbreve",
    "gbreve",
    "Idotaccent",
    "Scedilla",
    "scedilla",
    "Cacute",
    "cacute",
    "Ccaron",
    "ccaron",
    "dcroat",
};

// cmap platform IDs: 0 is Unicode; 3 is Windows, whose encodings 1 (BMP) and 10 (full repertoire)
// are Unicode.
constexpr std::uint16_t k_platform_unicode = 0;
constexpr std::uint16_t k_platform_windows = 3;
// Characters mapped per font at most: more than any font holds.
constexpr std::size_t k_max_mapped = 1u << 20;
// Compares table tags folding only ASCII A to Z, so a directory entry "CMAP" matches "cmap";
// strings of different lengths never match.
bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Builds the fallback name from the hex value: 0x41 gives "uni0041", 0x1F600 gives "u01F600",
// always in upper-case digits.
std::string uni_name(std::uint32_t u) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string name = u > 0xFFFF ? "u" : "uni";
    const int digits = u > 0xFFFF ? 6 : 4;
    for (int i = digits - 1; i >= 0; --i) name.push_back(k_hex[(u >> (4 * i)) & 0xF]);
    return name;
}

}  // namespace

// Opening at the end lets tellg give the size. A file larger than max_bytes, or one that cannot be
// opened or read, leaves the buffer empty and returns false; an empty file returns true with no
// bytes.
bool sfnt_file::load(const std::string& path, std::size_t max_bytes) {
    bytes_.clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > max_bytes) return false;
    in.seekg(0);
    bytes_.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(bytes_.data(), size)) {
        bytes_.clear();
        return false;
    }
    return true;
}

// Big-endian, as sfnt stores numbers: bytes 01 02 give 258. Any read that would pass the end gives
// 0.
std::uint16_t sfnt_file::u16(std::uint64_t at) const {
    if (at + 2 > bytes_.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[at]) << 8 |
                                      static_cast<unsigned char>(bytes_[at + 1]));
}

// Built from two u16 reads, so when only the low half lies past the end that half reads as 0.
std::uint32_t sfnt_file::u32(std::uint64_t at) const { return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2); }

// The table directory at font_offset holds its table count at +4 and 16-byte records from +12:
// tag, checksum, offset at +8 and length at +12. Offsets are from the start of the file. The first
// record whose tag matches without case wins.
std::optional<std::uint32_t> sfnt_file::table(std::uint32_t font_offset, std::string_view tag,
                                              std::uint32_t* length) const {
    const std::uint16_t count = u16(std::uint64_t{font_offset} + 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t record = std::uint64_t{font_offset} + 12 + 16ull * i;
        // A directory cut short by the end of the file ends the search with no table.
        if (record + 16 > bytes_.size()) return std::nullopt;
        if (!equal_nocase(std::string_view(bytes_).substr(record, 4), tag)) continue;
        const std::uint32_t offset = u32(record + 8);
        const std::uint32_t size = u32(record + 12);
        if (offset > bytes_.size()) return std::nullopt;
        // The length is clipped to what the file holds: in a file of 100 bytes, offset 80 with
        // declared length 50 gives 20.
        if (length != nullptr)
            *length = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
        return offset;
    }
    return std::nullopt;
}

// A collection ("ttcf") lists its font count at byte 8 and 32-bit offsets from byte 12; any other
// file is a single font at offset 0. Files under 12 bytes give no fonts.
std::vector<std::uint32_t> sfnt_font_offsets(const sfnt_file& file, std::size_t max_fonts) {
    const std::string_view bytes = file.bytes();
    if (bytes.size() < 12) return {};
    if (bytes.substr(0, 4) != "ttcf") return {0};
    std::vector<std::uint32_t> offsets;
    const std::uint32_t count = file.u32(8);
    for (std::uint32_t i = 0; i < count && offsets.size() < max_fonts; ++i) {
        const std::uint64_t at = 12 + 4ull * i;
        if (at + 4 > bytes.size()) break;
        const std::uint32_t offset = file.u32(at);
        // Offsets whose 12-byte directory header would run past the end are skipped, and at most
        // max_fonts are kept.
        if (offset + 12ull <= bytes.size()) offsets.push_back(offset);
    }
    return offsets;
}

std::vector<std::pair<std::uint32_t, std::uint16_t>> sfnt_unicode_cmap(const sfnt_file& file,
                                                                       std::uint32_t font_offset) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> map;
    std::uint32_t length = 0;
    const auto at = file.table(font_offset, "cmap", &length);
    if (!at) return map;
    const std::uint64_t base = *at;
    // The cmap header holds its subtable count at +2 and 8-byte encoding records from +4:
    // platform, encoding and a subtable offset relative to the cmap start.
    const std::uint16_t tables = file.u16(base + 2);
    std::uint64_t best = 0;
    int best_rank = 0;
    for (std::uint16_t i = 0; i < tables; ++i) {
        const std::uint64_t r = base + 4 + 8ull * i;
        if (r + 8 > file.bytes().size()) break;
        const std::uint16_t platform = file.u16(r);
        const std::uint16_t encoding = file.u16(r + 2);
        const std::uint64_t sub = base + file.u32(r + 4);
        const std::uint16_t format = file.u16(sub);
        const bool unicode =
            platform == k_platform_unicode || (platform == k_platform_windows && (encoding == 1 || encoding == 10));
        if (!unicode || (format != 4 && format != 12)) continue;
        // Format 12 (rank 2) is preferred over format 4 (rank 1); because the comparison is
        // strict, the first subtable of equal rank is kept.
        const int rank = format == 12 ? 2 : 1;
        if (rank > best_rank) {
            best_rank = rank;
            best = sub;
        }
    }
    if (best_rank == 0) return map;
    const std::uint64_t size = file.bytes().size();
    if (best_rank == 2) {
        // Format 12 holds its group count at +12 and 12-byte groups from +16: first character,
        // last character, first glyph. Group 0x41 to 0x43 at glyph 36 yields (0x41,36), (0x42,37)
        // and (0x43,38).
        const std::uint32_t groups = file.u32(best + 12);
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint64_t r = best + 16 + 12ull * g;
            if (r + 12 > size) break;
            const std::uint32_t first = file.u32(r), last = file.u32(r + 4), glyph = file.u32(r + 8);
            // A 64-bit counter keeps c <= last from wrapping when last is 0xFFFFFFFF, and
            // k_max_mapped bounds the total.
            for (std::uint64_t c = first; c <= last && map.size() < k_max_mapped; ++c)
                map.emplace_back(static_cast<std::uint32_t>(c), static_cast<std::uint16_t>(glyph + (c - first)));
        }
        return map;
    }
    // Format 4 stores twice the segment count at +6, then the end codes from +14, a 2-byte pad,
    // and the start codes, deltas and range offsets, each array holding one 16-bit entry per
    // segment.
    const std::uint16_t segments = file.u16(best + 6) / 2;
    const std::uint64_t ends = best + 14;
    const std::uint64_t starts = ends + 2ull * segments + 2;
    const std::uint64_t deltas = starts + 2ull * segments;
    const std::uint64_t ranges = deltas + 2ull * segments;
    for (std::uint16_t s = 0; s < segments; ++s) {
        const std::uint16_t last = file.u16(ends + 2ull * s);
        const std::uint16_t first = file.u16(starts + 2ull * s);
        const std::uint16_t delta = file.u16(deltas + 2ull * s);
        const std::uint64_t range_at = ranges + 2ull * s;
        const std::uint16_t range = file.u16(range_at);
        // Character 0xFFFF is never mapped, so the segment that ends at it adds nothing for that
        // code.
        for (std::uint32_t c = first; c <= last && c != 0xFFFF && map.size() < k_max_mapped; ++c) {
            std::uint16_t glyph = 0;
            if (range == 0) {
                // The sum wraps modulo 65536: c 0x41 with delta 0xFFE3 gives glyph 0x24, that is
                // 36.
                glyph = static_cast<std::uint16_t>(c + delta);
            } else {
                // A non-zero range offset counts in bytes from its own slot to the glyph array
                // entry for c; a 0 read there stays 0.
                glyph = file.u16(range_at + range + 2ull * (c - first));
                if (glyph != 0) glyph = static_cast<std::uint16_t>(glyph + delta);
            }
            // Glyph 0 means the character has no glyph, so it is left out.
            if (glyph != 0) map.emplace_back(c, glyph);
        }
    }
    return map;
}

std::vector<std::string> sfnt_post_names(const sfnt_file& file, std::uint32_t font_offset) {
    std::vector<std::string> names;
    const auto at = file.table(font_offset, "post", nullptr);
    // Only post format 2.0 (0x00020000) names its glyphs individually; any other format gives no
    // names.
    if (!at || file.u32(*at) != 0x00020000u) return names;
    const std::uint64_t base = *at;
    // The glyph count is at +32 and one 16-bit name index per glyph follows from +34, then the
    // Pascal strings of the extra names.
    const std::uint16_t glyphs = file.u16(base + 32);
    const std::string_view bytes = file.bytes();
    if (base + 34 + 2ull * glyphs > bytes.size()) return names;
    // The names of indices 258 and up, in order.
    std::vector<std::string_view> extra;
    // Each extra name is a length byte followed by that many bytes; a string cut off by the end of
    // the file ends the list.
    for (std::uint64_t p = base + 34 + 2ull * glyphs; p < bytes.size();) {
        const std::size_t n = static_cast<unsigned char>(bytes[p]);
        if (p + 1 + n > bytes.size()) break;
        extra.push_back(bytes.substr(p + 1, n));
        p += 1 + n;
    }
    names.resize(glyphs);
    for (std::uint16_t g = 0; g < glyphs; ++g) {
        const std::uint16_t index = file.u16(base + 34 + 2ull * g);
        // Indices below 258 take a standard name and higher ones extra[index - 258]; index 260
        // gives extra[2]. An index with no string leaves that glyph's name empty.
        if (index < k_standard_mac_names.size())
            names[g] = k_standard_mac_names[index];
        else if (index - k_standard_mac_names.size() < extra.size())
            names[g] = extra[index - k_standard_mac_names.size()];
    }
    return names;
}

std::unordered_map<std::uint32_t, std::string> sfnt_unicode_glyph_names(const sfnt_file& file,
                                                                        std::uint32_t font_offset) {
    std::unordered_map<std::uint32_t, std::string> out;
    const std::vector<std::string> names = sfnt_post_names(file, font_offset);
    for (const auto& [c, glyph] : sfnt_unicode_cmap(file, font_offset)) {
        // A glyph outside the name list, or one named empty or ".notdef", gets the uni_name
        // fallback. emplace keeps the first pair when a character repeats.
        if (glyph < names.size() && !names[glyph].empty() && names[glyph] != ".notdef")
            out.emplace(c, names[glyph]);
        else
            out.emplace(c, uni_name(c));
    }
    return out;
}
