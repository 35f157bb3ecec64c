#include "export/eps/eps_type42.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "export/eps/eps_font_names.h"
#include "export/eps/eps_text.h"
#include "platform/fonts/fonts.h"

namespace {

// Font files read whole to be carried: the product's faces are tens of kilobytes.
constexpr std::size_t k_max_font_bytes = 16u << 20;
constexpr std::size_t k_table_record_bytes = 16;
constexpr std::size_t k_directory_bytes = 12;
constexpr std::size_t k_hex_bytes_a_line = 64;
constexpr unsigned k_byte_codes = 256;
// Offsets in the 'head' table: units per em, the glyph box, the form of 'loca'.
constexpr std::uint32_t k_head_units_per_em = 18;
constexpr std::uint32_t k_head_x_min = 36;
constexpr std::uint32_t k_head_loca_format = 50;
constexpr std::uint32_t k_maxp_glyph_count = 4;

// The tables an interpreter draws a Type 42 font from.
constexpr std::array<std::string_view, 6> k_needed_tables = {"head", "hhea", "hmtx", "loca", "glyf", "maxp"};

struct table_span {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string tag;
};

std::int16_t s16(const sfnt_file& file, std::uint64_t at) { return static_cast<std::int16_t>(file.u16(at)); }

// A glyph name as a PostScript name token: printable characters other than the delimiters.
bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 127) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 127 && std::string_view("()<>[]{}/%").find(c) == std::string_view::npos;
    });
}

// The offsets inside the glyph table where one glyph ends and the next begins.
std::vector<std::uint64_t> glyph_boundaries(const sfnt_file& file, std::uint32_t font_offset, const table_span& glyf) {
    std::vector<std::uint64_t> cuts;
    const auto head = file.table(font_offset, "head", nullptr);
    const auto maxp = file.table(font_offset, "maxp", nullptr);
    std::uint32_t loca_length = 0;
    const auto loca = file.table(font_offset, "loca", &loca_length);
    if (!head || !maxp || !loca) return cuts;
    const bool long_offsets = file.u16(*head + k_head_loca_format) != 0;
    const std::uint32_t glyphs = file.u16(*maxp + k_maxp_glyph_count);
    const std::uint64_t entry = long_offsets ? 4 : 2;
    for (std::uint64_t g = 0; g <= glyphs && (g + 1) * entry <= loca_length; ++g) {
        const std::uint64_t at = *loca + g * entry;
        const std::uint64_t offset = long_offsets ? file.u32(at) : 2ull * file.u16(at);
        if (offset <= glyf.length) cuts.push_back(glyf.offset + offset);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// The font's bytes cut into the pieces of the sfnts strings: at table boundaries, and inside the
// glyph table at glyph boundaries. Empty when that cannot be done.
std::vector<std::pair<std::uint64_t, std::uint64_t>> font_pieces(const sfnt_file& file, std::uint32_t font_offset) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
    const std::uint64_t size = file.bytes().size();
    const std::uint16_t count = file.u16(font_offset + 4);
    const std::uint64_t directory_end = k_directory_bytes + k_table_record_bytes * count;
    if (count == 0 || directory_end > size) return pieces;
    std::vector<table_span> tables;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t r = k_directory_bytes + k_table_record_bytes * i;
        table_span t;
        t.tag.assign(file.bytes().substr(r, 4));
        t.offset = file.u32(r + 8);
        t.length = file.u32(r + 12);
        if (t.offset < directory_end || t.offset + t.length > size || t.offset % 2 != 0) return {};
        tables.push_back(std::move(t));
    }
    std::sort(tables.begin(), tables.end(),
              [](const table_span& a, const table_span& b) { return a.offset < b.offset; });
    // Every cut an interpreter allows, in order: the end of the directory and each table's start.
    std::vector<std::uint64_t> cuts = {0, directory_end};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i > 0 && tables[i].offset < tables[i - 1].offset + tables[i - 1].length) return {};
        cuts.push_back(tables[i].offset);
        if (tables[i].length > k_type42_max_string) {
            if (tables[i].tag != "glyf") return {};
            for (const std::uint64_t cut : glyph_boundaries(file, font_offset, tables[i]))
                if (cut % 2 == 0) cuts.push_back(cut);
        }
    }
    // The end: the last table, padded as the file pads it.
    const table_span& last = tables.back();
    std::uint64_t end = std::min<std::uint64_t>(size, (last.offset + last.length + 3) & ~std::uint64_t{3});
    if (end % 2 != 0) return {};
    cuts.push_back(end);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // As few strings as the cuts allow.
    std::uint64_t start = 0;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        if (cuts[i] - cuts[i - 1] > k_type42_max_string) return {};
        if (cuts[i] - start > k_type42_max_string) {
            pieces.emplace_back(start, cuts[i - 1]);
            start = cuts[i - 1];
        }
    }
    pieces.emplace_back(start, end);
    return pieces;
}

void append_hex_string(std::string& out, std::string_view bytes) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    out.push_back('<');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % k_hex_bytes_a_line == 0) out.push_back('\r');
        const auto b = static_cast<unsigned char>(bytes[i]);
        out.push_back(k_hex[b >> 4]);
        out.push_back(k_hex[b & 0xF]);
    }
    // The one byte of padding each string of the array ends with.
    out.append("00\r>\r");
}

std::string glyph_index_name(std::uint16_t glyph) { return "gid" + std::to_string(glyph); }

}  // namespace

bool eps_append_type42_font(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name) {
    if (font_offset != 0 || !plain_name(name)) return false;
    for (const std::string_view tag : k_needed_tables)
        if (!file.table(font_offset, tag, nullptr)) return false;
    const auto pieces = font_pieces(file, font_offset);
    if (pieces.empty()) return false;
    const std::uint64_t head = *file.table(font_offset, "head", nullptr);
    const double units = file.u16(head + k_head_units_per_em);
    if (units <= 0) return false;

    // The codes "show" reaches, and the names "glyphshow" reaches.
    std::vector<std::pair<unsigned, std::uint16_t>> codes;
    std::vector<std::pair<std::string, std::uint16_t>> names;
    std::set<std::string, std::less<>> named;
    const auto cmap = sfnt_unicode_cmap(file, font_offset);
    const auto glyph_names = sfnt_unicode_glyph_names(file, font_offset);
    std::set<std::uint16_t> encoded;
    for (const auto& [c, glyph] : cmap) {
        if (c < k_byte_codes) {
            codes.emplace_back(c, glyph);
            encoded.insert(glyph);
        }
        const auto it = glyph_names.find(c);
        if (it != glyph_names.end() && plain_name(it->second) && named.insert(it->second).second)
            names.emplace_back(it->second, glyph);
    }

    std::string font;
    font.reserve(2 * file.bytes().size() + 4096);
    font.append("%%BeginResource: font ").append(name).append("\r12 dict begin\r/FontName /").append(name);
    font.append(" def\r/FontType 42 def\r/PaintType 0 def\r/FontMatrix [1 0 0 1 0 0] def\r/FontBBox [");
    for (int i = 0; i < 4; ++i) {
        if (i > 0) font.push_back(' ');
        eps_append_number(font, s16(file, head + k_head_x_min + 2u * static_cast<unsigned>(i)) / units);
    }
    font.append("] def\r/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\r");
    for (const auto& [c, glyph] : codes) {
        font.append("dup ");
        eps_append_int(font, c);
        font.append(" /").append(glyph_index_name(glyph)).append(" put\r");
    }
    font.append("readonly def\r/CharStrings ");
    eps_append_int(font, static_cast<long long>(1 + encoded.size() + names.size()));
    font.append(" dict dup begin\r/.notdef 0 def\r");
    for (const std::uint16_t glyph : encoded) {
        font.append("/").append(glyph_index_name(glyph)).append(" ");
        eps_append_int(font, glyph);
        font.append(" def\r");
    }
    for (const auto& [glyph_name, glyph] : names) {
        font.append("/").append(glyph_name).append(" ");
        eps_append_int(font, glyph);
        font.append(" def\r");
    }
    font.append("end readonly def\r/sfnts [\r");
    for (const auto& [from, to] : pieces) append_hex_string(font, file.bytes().substr(from, to - from));
    font.append("] def\rFontName currentdict end definefont pop\r%%EndResource\r");
    out.append(font);
    return true;
}

void eps_append_product_fonts(std::string& out, const std::vector<std::string>& postscript_names) {
    const std::filesystem::path product = qv::platform::font_dir();
    for (const std::string& name : postscript_names) {
        std::string path;
        std::uint32_t offset = 0;
        {
            std::lock_guard<std::mutex> lock(eps_font_names_lock());
            const std::optional<eps_font_file> font = eps_font_file_of(name);
            if (!font) continue;
            path = font->path;
            offset = font->offset;
        }
        std::error_code ec;
        if (!std::filesystem::equivalent(std::filesystem::path(path).parent_path(), product, ec)) continue;
        sfnt_file file;
        if (!file.load(path, k_max_font_bytes)) continue;
        eps_append_type42_font(out, file, offset, name);
    }
}
