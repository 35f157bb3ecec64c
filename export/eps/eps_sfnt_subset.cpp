/*
 * Builds a cut-down TrueType file from the font at offset 0 of an sfnt_file. font_tables takes
 * head, hhea, maxp, hmtx, loca and glyf as views and checks their lengths against the counts they
 * declare. sfnt_subset_of closes the requested glyphs over the components of composites, numbers
 * the kept glyphs in their old order, and rebuilds glyf, loca (always the long form) and hmtx (one
 * full metric per glyph). It copies head, hhea and maxp with their counts patched, adds any
 * hinting tables unchanged, and writes the directory and tables sorted by tag. It sets head's
 * checksum adjustment last, over the finished bytes.
 */
#include "export/eps/eps_sfnt_subset.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Fields of the tables rewritten.
constexpr std::uint32_t k_head_checksum_adjustment = 8;
constexpr std::uint32_t k_head_loca_format = 50;
constexpr std::uint32_t k_head_bytes = 54;
constexpr std::uint32_t k_hhea_metric_count = 34;
constexpr std::uint32_t k_hhea_bytes = 36;
constexpr std::uint32_t k_maxp_glyph_count = 4;
constexpr std::uint32_t k_maxp_least_bytes = 6;
constexpr std::uint16_t k_long_loca = 1;
constexpr std::uint32_t k_sfnt_version = 0x00010000u;
// The adjustment written into head is this minus the checksum of the whole file, taken while the
// adjustment is still zero.
constexpr std::uint32_t k_checksum_magic = 0xB1B0AFBAu;
constexpr std::size_t k_directory_bytes = 12;
constexpr std::size_t k_table_record_bytes = 16;
constexpr std::size_t k_long_metric_bytes = 4;

// A glyph's header: its contour count (negative for a composite) and its box.
constexpr std::size_t k_glyph_header_bytes = 10;
// The flags of a composite glyph's component that say how long the component's record is.
constexpr std::uint16_t k_args_are_words = 0x0001;
constexpr std::uint16_t k_have_scale = 0x0008;
constexpr std::uint16_t k_more_components = 0x0020;
constexpr std::uint16_t k_have_xy_scale = 0x0040;
constexpr std::uint16_t k_have_two_by_two = 0x0080;

// The hinting tables, carried as they are when the font has them.
constexpr std::array<std::string_view, 3> k_hinting_tables = {"cvt ", "fpgm", "prep"};

// Reads with no bounds check: callers keep at + 1 inside b, and font_tables::read checks each
// table's length before any field is read.
std::uint16_t u16_of(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

void put_u16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

// Overwrites bytes already present, so b must hold at least at + 4 bytes.
void put_u32(std::string& b, std::size_t at, std::uint32_t v) {
    put_u16(b, at, static_cast<std::uint16_t>(v >> 16));
    put_u16(b, at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

void append_u16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v >> 8));
    b.push_back(static_cast<char>(v & 0xFF));
}

void append_u32(std::string& b, std::uint32_t v) {
    append_u16(b, static_cast<std::uint16_t>(v >> 16));
    append_u16(b, static_cast<std::uint16_t>(v & 0xFFFF));
}

void pad_to_four(std::string& b) {
    while (b.size() % 4 != 0) b.push_back('\0');
}

// The sum of the bytes as big-endian 32-bit words, the last one padded with zeros.
std::uint32_t checksum(std::string_view b) {
    // Sums with unsigned wraparound, so the result is modulo 2^32; e.g. the three bytes 00 01 02
    // count as the word 0x00010200.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < b.size() ? static_cast<unsigned char>(b[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// The places of the glyph numbers of a composite glyph's components (none for a simple glyph).
// False when a component's record runs past the glyph.
bool component_places(std::string_view glyph, std::vector<std::size_t>& places) {
    places.clear();
    // An empty glyph (shorter than the header) or one with a non-negative contour count is simple:
    // true with no places.
    if (glyph.size() < k_glyph_header_bytes || static_cast<std::int16_t>(u16_of(glyph, 0)) >= 0) return true;
    std::size_t p = k_glyph_header_bytes;
    for (;;) {
        // Each record starts with its flags and the component's glyph number, four bytes in all.
        if (p + 4 > glyph.size()) return false;
        const std::uint16_t flags = u16_of(glyph, p);
        places.push_back(p + 2);
        // Two word arguments take 4 bytes, two byte arguments 2; e.g. flags 0x0009 give 4 + 4 + 2
        // = 10 bytes for the record.
        p += 4 + ((flags & k_args_are_words) != 0 ? 4 : 2);
        if ((flags & k_have_scale) != 0)
            p += 2;
        else if ((flags & k_have_xy_scale) != 0)
            p += 4;
        else if ((flags & k_have_two_by_two) != 0)
            p += 8;
        if ((flags & k_more_components) == 0) break;
    }
    // The last record's scale can run past the glyph even when its first four bytes fit.
    return p <= glyph.size();
}

// What the subset is read from: the font's tables as views, checked against the file.
struct font_tables {
    std::string_view head, hhea, maxp, hmtx, loca, glyf;
    bool long_loca = false;
    std::uint32_t glyph_count = 0;
    std::uint32_t metric_count = 0;

    bool read(const sfnt_file& file) {
        const std::string_view bytes = file.bytes();
        auto view = [&](std::string_view tag, std::string_view& out) {
            std::uint32_t length = 0;
            const auto at = file.table(0, tag, &length);
            if (!at) return false;
            out = bytes.substr(*at, length);
            return true;
        };
        if (!view("head", head) || !view("hhea", hhea) || !view("maxp", maxp) || !view("hmtx", hmtx) ||
            !view("loca", loca) || !view("glyf", glyf))
            return false;
        // These lengths keep the fixed-offset fields read below, and those rewritten later, inside
        // their tables.
        if (head.size() < k_head_bytes || hhea.size() < k_hhea_bytes || maxp.size() < k_maxp_least_bytes) return false;
        long_loca = u16_of(head, k_head_loca_format) != 0;
        glyph_count = u16_of(maxp, k_maxp_glyph_count);
        metric_count = u16_of(hhea, k_hhea_metric_count);
        // A metric count above the glyph count would make the trailing bearing count wrap in the
        // checks and reads below.
        if (glyph_count == 0 || metric_count == 0 || metric_count > glyph_count) return false;
        // loca holds glyph_count + 1 offsets; e.g. 100 glyphs in the short form need 202 bytes.
        if (loca.size() < (glyph_count + 1) * std::size_t{long_loca ? 4u : 2u}) return false;
        // hmtx holds metric_count records of 4 bytes, then a 2-byte bearing for each later glyph;
        // e.g. 100 glyphs and 90 metrics need 360 + 20 = 380 bytes.
        return hmtx.size() >= k_long_metric_bytes * metric_count + 2 * std::size_t{glyph_count - metric_count};
    }

    std::uint32_t location(std::uint32_t g) const {
        // Long entries are byte offsets; short ones are stored halved, hence the doubling.
        if (long_loca) return static_cast<std::uint32_t>(u16_of(loca, 4 * g)) << 16 | u16_of(loca, 4 * g + 2);
        return 2u * u16_of(loca, 2 * g);
    }
    // The glyph's bytes; false when they lie outside the glyph table.
    bool glyph(std::uint32_t g, std::string_view& out) const {
        // A glyph's bytes run from its offset to the next glyph's, so g must be below glyph_count
        // for both loca entries to lie inside the checked length.
        const std::uint32_t from = location(g), to = location(g + 1);
        if (from > to || to > glyf.size()) return false;
        out = glyf.substr(from, to - from);
        return true;
    }
    std::uint16_t advance(std::uint32_t g) const {
        // Glyphs past the last full metric share its advance.
        return u16_of(hmtx, k_long_metric_bytes * std::min(g, metric_count - 1));
    }
    std::uint16_t left_bearing(std::uint32_t g) const {
        if (g < metric_count) return u16_of(hmtx, k_long_metric_bytes * g + 2);
        // Bearings of glyphs past metric_count come after the full records, one 16-bit value each.
        return u16_of(hmtx, k_long_metric_bytes * metric_count + 2 * std::size_t{g - metric_count});
    }
};

}  // namespace

std::uint16_t sfnt_subset::new_glyph(std::uint16_t old_glyph) const {
    const auto it = std::lower_bound(old_glyphs.begin(), old_glyphs.end(), old_glyph);
    // The binary search relies on old_glyphs being ascending, which the building loop in
    // sfnt_subset_of gives.
    return it != old_glyphs.end() && *it == old_glyph ? static_cast<std::uint16_t>(it - old_glyphs.begin()) : 0;
}

std::optional<sfnt_subset> sfnt_subset_of(const sfnt_file& file, const std::vector<std::uint16_t>& glyphs) {
    font_tables f;
    if (!f.read(file)) return std::nullopt;

    // The glyphs kept: .notdef, those asked for, and the parts of the composites among them.
    std::vector<bool> kept(f.glyph_count, false);
    // Glyph 0 is always kept, so the subset's glyph 0 is the font's .notdef.
    std::vector<std::uint16_t> pending = {0};
    for (const std::uint16_t g : glyphs)
        if (g < f.glyph_count) pending.push_back(g);
    std::vector<std::size_t> places;
    while (!pending.empty()) {
        const std::uint16_t g = pending.back();
        pending.pop_back();
        // Each glyph is expanded once, which also ends cycles of composites pointing at each
        // other.
        if (kept[g]) continue;
        kept[g] = true;
        std::string_view data;
        if (!f.glyph(g, data) || !component_places(data, places)) return std::nullopt;
        for (const std::size_t at : places) {
            const std::uint16_t part = u16_of(data, at);
            // One component outside the font fails the whole subset.
            if (part >= f.glyph_count) return std::nullopt;
            pending.push_back(part);
        }
    }
    sfnt_subset subset;
    // Taking kept glyphs in ascending order makes each glyph's position its new number.
    for (std::uint32_t g = 0; g < f.glyph_count; ++g)
        if (kept[g]) subset.old_glyphs.push_back(static_cast<std::uint16_t>(g));
    const auto count = static_cast<std::uint16_t>(subset.old_glyphs.size());

    // The glyphs in their new order, composites pointing at their parts' new numbers; each glyph
    // starts on a four-byte boundary.
    std::string glyf, loca, hmtx;
    for (const std::uint16_t g : subset.old_glyphs) {
        std::string_view data;
        // The results are not checked again: the first pass read every kept glyph and its
        // components without failing.
        f.glyph(g, data);
        append_u32(loca, static_cast<std::uint32_t>(glyf.size()));
        const std::size_t start = glyf.size();
        glyf.append(data);
        component_places(data, places);
        // Every component was kept by the closure above, so new_glyph finds each one and never
        // falls back to 0 here.
        for (const std::size_t at : places) put_u16(glyf, start + at, subset.new_glyph(u16_of(data, at)));
        pad_to_four(glyf);
        // Every glyph gets a full metric, which is why hhea's metric count becomes the glyph
        // count.
        append_u16(hmtx, f.advance(g));
        append_u16(hmtx, f.left_bearing(g));
    }
    append_u32(loca, static_cast<std::uint32_t>(glyf.size()));

    std::string head(f.head.substr(0, k_head_bytes));
    // Zeroed first: both head's table checksum and the file checksum are taken with the adjustment
    // at zero.
    put_u32(head, k_head_checksum_adjustment, 0);
    // loca was written with 32-bit entries, so head must declare the long form.
    put_u16(head, k_head_loca_format, k_long_loca);
    std::string hhea(f.hhea.substr(0, k_hhea_bytes));
    put_u16(hhea, k_hhea_metric_count, count);
    std::string maxp(f.maxp);
    put_u16(maxp, k_maxp_glyph_count, count);

    // The tables by tag, as the directory lists them.
    std::vector<std::pair<std::string_view, std::string>> tables;
    for (const std::string_view tag : k_hinting_tables) {
        std::uint32_t length = 0;
        if (const auto at = file.table(0, tag, &length))
            tables.emplace_back(tag, std::string(file.bytes().substr(*at, length)));
    }
    tables.emplace_back("glyf", std::move(glyf));
    tables.emplace_back("head", std::move(head));
    tables.emplace_back("hhea", std::move(hhea));
    tables.emplace_back("hmtx", std::move(hmtx));
    tables.emplace_back("loca", std::move(loca));
    tables.emplace_back("maxp", std::move(maxp));
    // The directory lists tables in ascending tag order; byte comparison orders "cvt " before
    // "fpgm" before "glyf".
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::string& out = subset.bytes;
    const auto table_count = static_cast<std::uint16_t>(tables.size());
    // Finds the largest power of two not above the table count; e.g. 9 tables give power 8, log2
    // 3, a search range of 128 and a range shift of 16.
    std::uint16_t power = 1, log2 = 0;
    while (power * 2 <= table_count) {
        power = static_cast<std::uint16_t>(power * 2);
        ++log2;
    }
    append_u32(out, k_sfnt_version);
    append_u16(out, table_count);
    append_u16(out, static_cast<std::uint16_t>(power * k_table_record_bytes));
    append_u16(out, log2);
    append_u16(out, static_cast<std::uint16_t>((table_count - power) * k_table_record_bytes));
    // The first table follows the directory: 12 + 16 × 9 = 156 for nine tables.
    std::size_t offset = k_directory_bytes + k_table_record_bytes * table_count;
    std::size_t head_at = 0;
    for (const auto& [tag, data] : tables) {
        out.append(tag);
        append_u32(out, checksum(data));
        append_u32(out, static_cast<std::uint32_t>(offset));
        append_u32(out, static_cast<std::uint32_t>(data.size()));
        if (tag == "head") head_at = offset;
        // Advancing by the padded length keeps these offsets in step with the padding the write
        // loop adds.
        offset += (data.size() + 3) & ~std::size_t{3};
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        pad_to_four(out);
    }
    // This makes the whole file sum to the magic value modulo 2^32.
    put_u32(out, head_at + k_head_checksum_adjustment, k_checksum_magic - checksum(out));
    return subset;
}
