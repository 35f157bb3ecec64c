#include "export/eps/eps_type42.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "export/eps/eps_font_names.h"
#include "export/eps/eps_sfnt_subset.h"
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
    // Two digits a byte from one table, written in place: the strings are most of a picture's bytes.
    static constexpr auto k_pairs = [] {
        constexpr char k_hex[] = "0123456789ABCDEF";
        std::array<char, 2 * k_byte_codes> pairs{};
        for (unsigned b = 0; b < k_byte_codes; ++b) {
            pairs[2 * b] = k_hex[b >> 4];
            pairs[2 * b + 1] = k_hex[b & 0xF];
        }
        return pairs;
    }();
    constexpr std::string_view k_end = "00\r>\r";  // the one byte of padding each string ends with
    const std::size_t lines = (bytes.size() + k_hex_bytes_a_line - 1) / k_hex_bytes_a_line;
    const std::size_t start = out.size();
    out.resize(start + 1 + lines + 2 * bytes.size() + k_end.size());
    char* at = out.data() + start;
    *at++ = '<';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % k_hex_bytes_a_line == 0) *at++ = '\r';
        const auto b = static_cast<unsigned char>(bytes[i]);
        *at++ = k_pairs[2u * b];
        *at++ = k_pairs[2u * b + 1];
    }
    std::copy(k_end.begin(), k_end.end(), at);
}

void append_glyph_index_name(std::string& out, std::uint16_t glyph) {
    out.append("gid");
    eps_append_int(out, glyph);
}

// The glyphs of a font as a Type 42 font reaches them: each byte code its Unicode cmap maps, and
// each glyph name (as sfnt_unicode_glyph_names names the glyphs the cmap maps; the first name a
// glyph is given wins).
struct font_reach {
    std::array<std::uint16_t, k_byte_codes> code_glyph{};
    std::vector<std::pair<std::string, std::uint16_t>> names;
    std::unordered_map<std::string, std::uint16_t> name_glyph;
};

font_reach reach_of(const sfnt_file& file, std::uint32_t font_offset) {
    font_reach reach;
    const auto glyph_names = sfnt_unicode_glyph_names(file, font_offset);
    for (const auto& [c, glyph] : sfnt_unicode_cmap(file, font_offset)) {
        if (c < k_byte_codes) reach.code_glyph[c] = glyph;
        const auto it = glyph_names.find(c);
        if (it != glyph_names.end() && plain_name(it->second) && reach.name_glyph.emplace(it->second, glyph).second)
            reach.names.emplace_back(it->second, glyph);
    }
    return reach;
}

// The glyphs one Type 42 definition lists: the encoded codes and the named glyphs, by the glyph
// numbers of the font carried.
struct type42_glyphs {
    std::vector<std::pair<unsigned, std::uint16_t>> codes;
    std::vector<std::pair<std::string, std::uint16_t>> names;
};

// The Type 42 definition of the font at offset 0 of `file` (whole or a subset), reaching `glyphs`.
bool append_type42(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name,
                   const type42_glyphs& glyphs) {
    if (font_offset != 0 || !plain_name(name)) return false;
    for (const std::string_view tag : k_needed_tables)
        if (!file.table(font_offset, tag, nullptr)) return false;
    const auto pieces = font_pieces(file, font_offset);
    if (pieces.empty()) return false;
    const std::uint64_t head = *file.table(font_offset, "head", nullptr);
    const double units = file.u16(head + k_head_units_per_em);
    if (units <= 0) return false;

    std::vector<std::uint16_t> encoded;
    encoded.reserve(glyphs.codes.size());
    for (const auto& [c, glyph] : glyphs.codes) encoded.push_back(glyph);
    std::sort(encoded.begin(), encoded.end());
    encoded.erase(std::unique(encoded.begin(), encoded.end()), encoded.end());

    // Written straight into `out`: nothing can fail from here on.
    std::string& font = out;
    std::size_t hex_bytes = 0;
    for (const auto& [from, to] : pieces) hex_bytes += 2 * (to - from) + (to - from) / k_hex_bytes_a_line + 8;
    font.reserve(font.size() + hex_bytes + 1024 + 32 * (glyphs.codes.size() + glyphs.names.size()));
    font.append("%%BeginResource: font ").append(name).append("\r12 dict begin\r/FontName /").append(name);
    font.append(" def\r/FontType 42 def\r/PaintType 0 def\r/FontMatrix [1 0 0 1 0 0] def\r/FontBBox [");
    for (int i = 0; i < 4; ++i) {
        if (i > 0) font.push_back(' ');
        eps_append_number(font, s16(file, head + k_head_x_min + 2u * static_cast<unsigned>(i)) / units);
    }
    font.append("] def\r/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\r");
    for (const auto& [c, glyph] : glyphs.codes) {
        font.append("dup ");
        eps_append_int(font, c);
        font.append(" /");
        append_glyph_index_name(font, glyph);
        font.append(" put\r");
    }
    font.append("readonly def\r/CharStrings ");
    eps_append_int(font, static_cast<long long>(1 + encoded.size() + glyphs.names.size()));
    font.append(" dict dup begin\r/.notdef 0 def\r");
    for (const std::uint16_t glyph : encoded) {
        font.push_back('/');
        append_glyph_index_name(font, glyph);
        font.push_back(' ');
        eps_append_int(font, glyph);
        font.append(" def\r");
    }
    for (const auto& [glyph_name, glyph] : glyphs.names) {
        font.append("/").append(glyph_name).append(" ");
        eps_append_int(font, glyph);
        font.append(" def\r");
    }
    font.append("end readonly def\r/sfnts [\r");
    for (const auto& [from, to] : pieces) append_hex_string(font, file.bytes().substr(from, to - from));
    font.append("] def\rFontName currentdict end definefont pop\r%%EndResource\r");
    return true;
}

// The whole font, reaching every glyph its cmap maps.
type42_glyphs whole_font_glyphs(const font_reach& reach) {
    type42_glyphs glyphs;
    for (unsigned c = 0; c < k_byte_codes; ++c)
        if (reach.code_glyph[c] != 0) glyphs.codes.emplace_back(c, reach.code_glyph[c]);
    glyphs.names = reach.names;
    return glyphs;
}

bool append_subset(std::string& out, const sfnt_file& file, std::uint32_t font_offset, const font_reach& reach,
                   std::string_view name, const eps_shown_glyphs& shown) {
    std::vector<std::uint16_t> wanted;
    std::vector<std::pair<std::string_view, std::uint16_t>> named;
    for (unsigned c = 0; c < k_byte_codes; ++c)
        if (shown.codes.test(c) && reach.code_glyph[c] != 0) wanted.push_back(reach.code_glyph[c]);
    for (const std::string& n : shown.names) {
        const auto it = reach.name_glyph.find(n);
        if (it == reach.name_glyph.end()) continue;
        wanted.push_back(it->second);
        named.emplace_back(it->first, it->second);
    }
    std::optional<sfnt_subset> subset = font_offset == 0 ? sfnt_subset_of(file, wanted) : std::nullopt;
    if (!subset) return append_type42(out, file, font_offset, name, whole_font_glyphs(reach));
    type42_glyphs glyphs;
    for (unsigned c = 0; c < k_byte_codes; ++c)
        if (shown.codes.test(c) && reach.code_glyph[c] != 0)
            glyphs.codes.emplace_back(c, subset->new_glyph(reach.code_glyph[c]));
    for (const auto& [n, glyph] : named) glyphs.names.emplace_back(std::string(n), subset->new_glyph(glyph));
    sfnt_file cut;
    cut.assign(std::move(subset->bytes));
    return append_type42(out, cut, 0, name, glyphs);
}

// A product face read once: its file and what its glyphs are reached by.
struct product_face {
    sfnt_file file;
    std::uint32_t offset = 0;
    font_reach reach;
};

// The product faces read so far, by file (nullptr: the file is no product face or cannot be read).
std::mutex& product_faces_lock() {
    static std::mutex lock;
    return lock;
}

const product_face* product_face_of(const std::string& path, std::uint32_t offset) {
    static std::unordered_map<std::string, std::unique_ptr<product_face>> faces;
    const std::string key = path + '#' + std::to_string(offset);
    std::lock_guard<std::mutex> lock(product_faces_lock());
    const auto known = faces.find(key);
    if (known != faces.end()) return known->second.get();
    std::unique_ptr<product_face> face;
    std::error_code ec;
    if (std::filesystem::equivalent(std::filesystem::path(path).parent_path(), qv::platform::font_dir(), ec)) {
        face = std::make_unique<product_face>();
        face->offset = offset;
        if (face->file.load(path, k_max_font_bytes))
            face->reach = reach_of(face->file, offset);
        else
            face.reset();
    }
    return faces.emplace(key, std::move(face)).first->second.get();
}

// The Type 42 definitions made last, by face and glyphs shown: the next picture of a batch, or the
// same equation sent again, mostly shows the same glyphs of the same faces, and a definition depends
// on nothing else (the faces do not change while the program runs). Each thread keeps its own few.
constexpr std::size_t k_definitions_kept = 64;

struct made_definition {
    // What the definition was made for: the face's PostScript name and the glyphs shown in it,
    // compared as they are (a picture looks up each face it carries).
    std::string font;
    std::bitset<k_byte_codes> codes;
    std::vector<std::string> names;
    std::string text;

    bool made_for(std::string_view name, const eps_shown_glyphs& shown) const {
        return !text.empty() && codes == shown.codes && font == name && names == shown.names;
    }
};

struct made_definitions {
    std::array<made_definition, k_definitions_kept> made;
    std::size_t next = 0;
};

void append_product_definition(std::string& out, const product_face& face, std::string_view name,
                               const eps_shown_glyphs& shown) {
    thread_local made_definitions kept;
    for (const made_definition& d : kept.made) {
        if (d.made_for(name, shown)) {
            out.append(d.text);
            return;
        }
    }
    const std::size_t from = out.size();
    if (!append_subset(out, face.file, face.offset, face.reach, name, shown)) return;
    made_definition& d = kept.made[kept.next];
    kept.next = (kept.next + 1) % kept.made.size();
    d.font.assign(name);
    d.codes = shown.codes;
    d.names = shown.names;
    d.text.assign(out, from, std::string::npos);
}

}  // namespace

void eps_shown_glyphs::note_name(std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

bool eps_append_type42_font(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name) {
    return append_type42(out, file, font_offset, name, whole_font_glyphs(reach_of(file, font_offset)));
}

bool eps_append_type42_subset(std::string& out, const sfnt_file& file, std::uint32_t font_offset, std::string_view name,
                              const eps_shown_glyphs& shown) {
    return append_subset(out, file, font_offset, reach_of(file, font_offset), name, shown);
}

void eps_append_product_fonts(std::string& out, const std::vector<std::string>& postscript_names,
                              const std::vector<eps_shown_glyphs>& shown) {
    static const eps_shown_glyphs k_nothing_shown;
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
        const product_face* face = product_face_of(path, offset);
        if (face == nullptr) continue;
        const auto used =
            std::find_if(shown.begin(), shown.end(), [&](const eps_shown_glyphs& s) { return s.font == name; });
        // A face selected and nothing shown in it is still defined: the body selects it by name.
        append_product_definition(out, *face, name, used != shown.end() ? *used : k_nothing_shown);
    }
}
