// What the EPS writer reads of TrueType and OpenType font files it embeds or names glyphs of (the
// sfnt table directory, the 'cmap' and 'post' tables): the glyph names under which a PostScript
// interpreter that loads the file reaches its characters. Files are read as outside input: every
// offset and count is checked against the bytes read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The bytes of a font file, read whole up to a bound.
class sfnt_file {
public:
    // False when the file cannot be read or is larger than max_bytes.
    bool load(const std::string& path, std::size_t max_bytes);
    // Takes bytes made in memory (a subset of a font) as the file.
    void assign(std::string bytes) { bytes_ = std::move(bytes); }
    std::string_view bytes() const { return bytes_; }

    // Offset of table `tag` (compared without case) in the font whose offset table starts at
    // `font_offset`; nullopt when there is none or it lies outside the file.
    std::optional<std::uint32_t> table(std::uint32_t font_offset, std::string_view tag, std::uint32_t* length) const;
    // Big-endian integers; 0 beyond the end.
    std::uint16_t u16(std::uint64_t at) const;
    std::uint32_t u32(std::uint64_t at) const;

private:
    std::string bytes_;
};

// The offsets of the fonts a file holds: one at 0 for a font file, the first `max_fonts` of the
// offset array of a collection ("ttcf").
std::vector<std::uint32_t> sfnt_font_offsets(const sfnt_file& file, std::size_t max_fonts);

// Character -> glyph index of the best Unicode cmap subtable (format 12 before format 4), in the
// subtable's order.
std::vector<std::pair<std::uint32_t, std::uint16_t>> sfnt_unicode_cmap(const sfnt_file& file,
                                                                       std::uint32_t font_offset);
// Glyph index -> name of a 'post' table of format 2; empty for other formats.
std::vector<std::string> sfnt_post_names(const sfnt_file& file, std::uint32_t font_offset);

// Unicode character -> glyph name of one font: the names of its 'post' table (format 2) for the
// glyphs its Unicode cmap maps to, "uniXXXX" where the table names none.
std::unordered_map<std::uint32_t, std::string> sfnt_unicode_glyph_names(const sfnt_file& file,
                                                                        std::uint32_t font_offset);
