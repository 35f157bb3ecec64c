/*
 * Writes an equation as text in the \INFORMATION, \SETTING and \CONTENT sections, with each line
 * ended by a carriage return. The content is built before the settings because write_attributes
 * registers each node's font in a process-wide table through font_number. write_settings_rest then
 * emits that table as \FONT lines, and reset_fonts empties it before and after. Nodes flow through
 * write_node, which hands each one to a template, variable or element writer that calls back for
 * children and ranges. Per thread, the last settings lines, colour lines and date text are kept
 * and reused when the next equation's values match.
 */
#include "core/qvf/ceqn_export_mgr.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/myarray.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/qvf_number.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_tables.h"
#include "platform/system/system.h"

namespace {

constexpr char k_cr = '\r';
// Background colour ids 0 and 1 mean none.
constexpr std::int32_t k_no_back_color = 1;
// The five low bits of a cell's face. write_attributes writes 1 for none, and otherwise these bits
// doubled.
constexpr int k_face_bits = 0x1F;
// Room for the header and settings of a usual text, and for its content.
constexpr std::uint32_t k_usual_text_bytes = 8192;
constexpr std::uint32_t k_usual_content_bytes = 1024;

// The bucket chains own the font records. by_name holds the same pointers without owning them, so
// both are cleared together.
struct font_table {
    myarray<ceqn_export_mgr::font_t*> buckets;
    // The record of each name: the buckets give the order of the "\FONT(" lines, this the look-up,
    // which every character with a font of its own makes.
    std::unordered_map<std::string, ceqn_export_mgr::font_t*> by_name;
    // Number for the next new name; numbers run from 0 in the order of first use.
    int next_number = 0;
};

// A single table for the process, unlike the per-thread caches further down.
font_table& fonts() {
    static font_table table;
    return table;
}

// Deletes a bucket's chain, reading each next link before its record is deleted.
void free_chain(ceqn_export_mgr::font_t* f) {
    while (f != nullptr) {
        ceqn_export_mgr::font_t* next = f->next;
        delete f;
        f = next;
    }
}

void line(mystring* out, const char* text) {
    out->append(text);
    out->append(k_cr);
}

void append_int(mystring* out, int v) { out->append_int(v); }

// One settings line gathered on the stack and appended whole: the settings block is most of the
// text, and each small append to it went through the string's growth check.
class setting_line {
public:
    explicit setting_line(const char* key) { add(key); }
    void add(const char* text) {
        const std::size_t n = std::strlen(text);
        if (fits(n)) {
            std::memcpy(end_, text, n);
            end_ += n;
        }
    }
    void add(char c) {
        if (fits(1)) *end_++ = c;
    }
    void add_int(int v) {
        if (fits(k_int_room)) end_ = std::to_chars(end_, end_ + k_int_room, v).ptr;
    }
    void add_g_plain(double v) {
        if (fits(qvf_number_room)) end_ += qvf_format_g_plain(end_, v);
    }
    void add_escaped(const char* text, std::uint32_t length) {
        // Room for two bytes is asked for each character (a backslash and the character), even
        // when no backslash is needed.
        for (std::uint32_t i = 0; i < length && fits(2); ++i) {
            if (ceqn_export_mgr::is_reserved(text[i])) *end_++ = '\\';
            *end_++ = text[i];
        }
    }
    // The line with its closing parenthesis and line end, or false when it did not fit the
    // buffer (the caller then writes it piece by piece).
    bool end_into(mystring* out) {
        add(')');
        add(k_cr);
        if (overflow_) return false;
        out->append(text_, static_cast<std::uint32_t>(end_ - text_));
        return true;
    }

private:
    // Enough for any 32-bit int with its sign: -2147483648 takes eleven characters.
    static constexpr std::size_t k_int_room = 12;
    static constexpr std::size_t k_room = 1024;
    // Overflow is sticky. Once one piece does not fit, nothing more is added and end_into reports
    // false.
    bool fits(std::size_t n) {
        if (static_cast<std::size_t>(text_ + k_room - end_) < n) overflow_ = true;
        return !overflow_;
    }
    char text_[k_room];
    char* end_ = text_;
    bool overflow_ = false;
};

// The settings keyword in its compact or long form.
const char* keyword(bool compact, const char* short_form, const char* long_form) {
    return compact ? short_form : long_form;
}

// Writes the key, point count, value, length and height, then x,y for each point. A point the
// glyph does not give is written as 0,0.
void write_arrowhead(mystring* out, const char* key, const ceqn_glyph& g) {
    out->append(key);
    out->append_uint(g.count);
    out->append(',');
    append_int(out, g.value);
    out->append(',');
    append_int(out, g.length);
    out->append(',');
    append_int(out, g.height);
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const mypoint* p = g.point_at(i);
        out->append(',');
        append_int(out, p != nullptr ? p->x : 0);
        out->append(',');
        append_int(out, p != nullptr ? p->y : 0);
    }
    line(out, ")");
}

void write_clr_line(mystring* out, const color_unit_t& c) {
    out->append("\\CLR(");
    append_int(out, c.id);
    out->append(',');
    // The name is cut at its first zero byte, or at the field's size when it has none.
    ceqn_export_mgr::append_escaped(out, c.name, static_cast<std::uint32_t>(strnlen(c.name, sizeof c.name)));
    out->append(',');
    append_int(out, c.space);
    out->append(',');
    append_int(out, c.flag);
    out->append(',');
    for (int i = 0; i < 4; ++i) {
        append_int(out, c.components[i]);
        out->append(',');
    }
    qvf_append_number(*out, c.percent, 'f', 1, 2);
    out->append(',');
    append_int(out, c.option);
    line(out, ")");
}

void write_color_line(mystring* out, const color_unit_t& c) {
    constexpr double k_byte_scale = 255.0;
    out->append("\\COLOR(");
    append_int(out, c.id);
    out->append(',');
    ceqn_export_mgr::append_escaped(out, c.name, static_cast<std::uint32_t>(strnlen(c.name, sizeof c.name)));
    out->append(',');
    // Red, green and blue bytes taken from the low end of rgb, each written as byte / 255: a byte
    // of 255 gives 1 and 51 gives 0.2.
    for (int shift = 0; shift <= 16; shift += 8) {
        qvf_append_f(*out, static_cast<double>((c.rgb >> shift) & 0xFF) / k_byte_scale);
        out->append(',');
    }
    qvf_append_number(*out, c.percent, 'f', 1, 2);
    line(out, ")");
}

// All \CLR lines come before all \COLOR lines. Entries the table cannot give are skipped in both
// passes.
void write_color_lines(ceqn* eqn, mystring* out) {
    for (std::uint32_t i = 0; i < eqn->colors.count(); ++i) {
        color_unit_t c;
        if (eqn->colors.get(i, &c)) write_clr_line(out, c);
    }
    for (std::uint32_t i = 0; i < eqn->colors.count(); ++i) {
        color_unit_t c;
        if (eqn->colors.get(i, &c)) write_color_line(out, c);
    }
}

// Everything of a colour its two lines are made of.
bool same_color_lines(const color_unit_t& a, const color_unit_t& b) {
    if (a.id != b.id || a.rgb != b.rgb || a.space != b.space || a.flag != b.flag || a.option != b.option) return false;
    // The percent is compared by its bits, so -0 and 0 differ and a NaN equals itself, just as
    // their written text would.
    if (std::bit_cast<std::uint32_t>(a.percent) != std::bit_cast<std::uint32_t>(b.percent)) return false;
    if (std::memcmp(a.components, b.components, sizeof a.components) != 0) return false;
    const std::size_t n = strnlen(a.name, sizeof a.name);
    return n == strnlen(b.name, sizeof b.name) && std::memcmp(a.name, b.name, n) == 0;
}

// The colour table the thread last wrote and its lines: the table of most equations is the
// standard one, and its numbers formatted anew for each took more than the comparison. A table of
// more than k_kept_colors colours is written but not kept.
struct written_colors {
    static constexpr std::size_t k_kept_colors = 256;
    bool valid = false;
    std::vector<color_unit_t> colors;
    std::string lines;

    // Matches only when the table's readable entries equal the kept ones in count and in order.
    bool same_as(const ceqn_color_table& table) const {
        if (!valid) return false;
        std::size_t kept = 0;
        for (std::uint32_t i = 0; i < table.count(); ++i) {
            color_unit_t c;
            if (!table.get(i, &c)) continue;
            if (kept == colors.size() || !same_color_lines(colors[kept], c)) return false;
            ++kept;
        }
        return kept == colors.size();
    }
    void assign(const ceqn_color_table& table) {
        colors.clear();
        for (std::uint32_t i = 0; i < table.count(); ++i) {
            color_unit_t c;
            if (table.get(i, &c)) colors.push_back(c);
        }
    }
};
written_colors& thread_written_colors() {
    // One per thread, so threads writing at the same time never share kept lines.
    thread_local written_colors kept;
    return kept;
}

}  // namespace

std::size_t ceqn_kept_color_count() { return thread_written_colors().colors.size(); }

namespace {

// Reuses the kept lines on a match. Otherwise it writes the lines and copies them back out of out,
// from the point where they began.
void write_colors(ceqn* eqn, mystring* out) {
    written_colors& kept = thread_written_colors();
    if (kept.same_as(eqn->colors)) {
        out->append(kept.lines.data(), static_cast<std::uint32_t>(kept.lines.size()));
        return;
    }
    const std::uint32_t from = out->length();
    write_color_lines(eqn, out);
    // Marked invalid before copying, so an exception while copying leaves the cache unused rather
    // than matched against half-copied values.
    kept.valid = false;
    if (eqn->colors.count() > written_colors::k_kept_colors) {
        // Tables over 256 colours drop both values and lines, so a following table is always
        // written anew.
        kept.colors = {};
        kept.lines = {};
        return;
    }
    kept.assign(eqn->colors);
    kept.lines.assign(out->data() + from, out->length() - from);
    kept.valid = true;
}

void write_bkclr(ceqn* eqn, mystring* out) {
    out->append("\\BKCLR(");
    append_int(out, eqn->background_color);
    line(out, ")");
}

std::uint32_t box_rule_code(const ceq* n) {
    // The two rule bits give 1 and 2, an underline 4, or else a full-width one 8.
    std::uint32_t code = (n->flags & CEQ_BOX_RULE) >> CEQ_BOX_RULE_SHIFT;
    if ((n->flags & CEQ_UNDERLINE) != 0) {
        code += 4;
    } else if ((n->flags & CEQ_UNDERLINE_FULL) != 0) {
        code += 8;
    }
    return code;
}

// Writes the nodes from first on, up to and including stop (to the end when stop is null).
void write_range(ceqn* eqn, mystring* out, ceq* first, ceq* stop) {
    // write_node returns null once stop has been written, which ends the loop.
    for (ceq* n = first; n != nullptr;) n = ceqn_export_mgr::write_node(eqn, out, n, stop);
}

// Writes \B, the box's attributes, then the range in braces; a null first gives an empty pair.
void write_box_part(ceqn* eqn, mystring* out, ceq* box, ceq* first, ceq* stop) {
    out->append("\\B");
    ceqn_export_mgr::write_attributes(eqn, out, box, ceqn_mask_box);
    out->append('{');
    write_range(eqn, out, first, stop);
    out->append('}');
}

}  // namespace

ceqn_writer_environment& ceqn_writer_env() {
    static ceqn_writer_environment env;
    return env;
}

const std::string& ceqn_date_text_at(std::time_t now) {
    struct kept_date {
        bool valid = false;
        std::time_t second = 0;
        std::string text;
    };
    thread_local kept_date kept;
    // Formats once per second per thread: calls within the same second return the same kept text.
    if (!kept.valid || kept.second != now) {
        // localtime_r does not read the time zone again either: the text of a second stays.
        kept.valid = false;
        kept.text = qv::platform::format_date_at(now);
        kept.second = now;
        kept.valid = true;
    }
    return kept.text;
}

// Maps a style's position in the file to its slot in memory. The file lists ten styles for each of
// three variants, then the eleventh style of each; memory keeps each variant's eleven styles
// together. File 12 gives 1*11 + 2 = 13, file 30 gives 10 and file 31 gives 21. Indexes out of
// range come back unchanged.
int ceqn_style_memory_index(int file_index) {
    constexpr int k_kind = ceqn_style_kind_count;  // 11 styles per size variant
    constexpr int k_shared = 10;                   // the first ten of each variant keep their order
    if (file_index < 0 || file_index >= ceqn_style_count) return file_index;
    if (file_index < 3 * k_shared) return (file_index / k_shared) * k_kind + file_index % k_shared;
    return (file_index - 3 * k_shared) * k_kind + k_shared;
}

// Inverse found by searching every file index. A memory index that no file index maps to is
// returned as it is.
int ceqn_style_file_index(int memory_index) {
    for (int f = 0; f < ceqn_style_count; ++f) {
        if (ceqn_style_memory_index(f) == memory_index) return f;
    }
    return memory_index;
}

void ceqn_export_mgr::append_escaped(mystring* out, const char* text, std::uint32_t length) {
    // Runs between reserved characters go in whole.
    std::uint32_t from = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        if (!is_reserved(text[i])) continue;
        out->append(text + from, i - from);
        out->append('\\');
        // from points at the reserved character itself, so it starts the next run right after its
        // backslash: "a(b" is written as "a", "\", then "(b".
        from = i;
    }
    out->append(text + from, length - from);
}

bool ceqn_export_mgr::numbered_char_reads_back(int unicode) {
    constexpr int k_first_numbered = 128;
    constexpr int k_byte_limit = 256;
    const int code = qv::platform::unmap_c1_char(unicode);
    // True only for characters that map to a byte from 128 to 255 and back to the same character,
    // so writing them by that byte number reads back the same.
    return code >= k_first_numbered && code < k_byte_limit && qv::platform::map_c1_char(code) == unicode;
}

void ceqn_export_mgr::append_escaped(mystring* out, const mystring& text) {
    append_escaped(out, text.data(), text.length());
}

void ceqn_export_mgr::reset_fonts() {
    font_table& t = fonts();
    // Most equations name no font of their own: the table the last write emptied is empty still.
    if (t.next_number == 0 && t.buckets.count() == font_bucket_count) return;
    // The buckets own their chains. by_name's pointers die with the chains and are cleared just
    // after.
    for (std::uint32_t i = 0; i < t.buckets.count(); ++i) {
        font_t* f = nullptr;
        t.buckets.get(i, &f);
        free_chain(f);
    }
    t.buckets.clear();
    t.by_name.clear();
    t.buckets.append_null(font_bucket_count);
    t.next_number = 0;
}

int ceqn_export_mgr::font_number(const mystring& name) {
    font_table& t = fonts();
    // Creates the buckets on first use.
    if (t.buckets.count() != font_bucket_count) reset_fonts();
    // A name with no data looks up as the empty key.
    std::string key(name.data() != nullptr ? name.data() : "", name.length());
    if (const auto known = t.by_name.find(key); known != t.by_name.end()) return known->second->number;
    const auto hash = static_cast<std::uint32_t>(name.hash());
    const std::uint32_t bucket = hash % font_bucket_count;
    auto f = std::make_unique<font_t>();
    f->hash = hash;
    f->number = t.next_number;
    f->name = name;
    // The new record goes at the head of its bucket's chain, so \FONT lines list a bucket's newest
    // name first.
    t.buckets.get(bucket, &f->next);
    t.by_name.emplace(std::move(key), f.get());
    font_t* head = f.release();
    t.buckets.set(bucket, &head);
    // Post-increment: the new name gets the old value of next_number.
    return t.next_number++;
}

void ceqn_export_mgr::write_header(ceqn* eqn, mystring* out) {
    line(out, "\\INFORMATION");
    line(out, "{");
    out->append("\\CREATOR(");
    out->append(ceqn_creator_text);
    line(out, ")");
    out->append("\\TITLE(");
    if (eqn == nullptr || eqn->title.empty()) {
        out->append(ceqn_untitled_text);
    } else {
        append_escaped(out, eqn->title);
    }
    line(out, ")");
    out->append("\\VERSION(");
    append_int(out, ceqn_version_major);
    out->append(", ");
    append_int(out, ceqn_version_minor);
    out->append(", ");
    append_int(out, ceqn_version_release);
    line(out, ")");
    // A current_date function set in the environment overrides the date; otherwise this thread's
    // text for the present second is used.
    const auto date_source = ceqn_writer_env().current_date;
    out->append("\\DATE(");
    if (date_source != nullptr) {
        out->append(date_source().c_str());
    } else {
        const std::string& date = ceqn_date_text_at(std::time(nullptr));
        out->append(date.data(), static_cast<std::uint32_t>(date.size()));
    }
    line(out, ")");
    line(out, "\\EXPLAIN()");
    line(out, "}");
}

namespace {

std::string_view view_of(const mystring& s) {
    // A null data pointer views as empty, so it compares equal to an empty kept string.
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// A float as its bits: a negative zero is written otherwise than a zero, and a NaN equals itself.
std::uint32_t bits_of(float v) { return std::bit_cast<std::uint32_t>(v); }

// An arrowhead as the settings line has it.
struct kept_glyph {
    std::int32_t count = 0, value = 0, length = 0, height = 0;
    std::vector<std::int32_t> coordinates;  // x and y of each point

    // Points are read as write_arrowhead writes them, with a missing point as 0,0, so a match
    // means the same line text. The count check comes first, which keeps the coordinate reads
    // inside the kept vector.
    bool same_as(const ceqn_glyph& g) const {
        if (std::uint32_t(count) != g.count || value != g.value || length != g.length || height != g.height)
            return false;
        for (std::uint32_t i = 0; i < g.count; ++i) {
            const mypoint* p = g.point_at(i);
            const int x = p != nullptr ? p->x : 0, y = p != nullptr ? p->y : 0;
            if (coordinates[2 * i] != x || coordinates[2 * i + 1] != y) return false;
        }
        return true;
    }
    void assign(const ceqn_glyph& g) {
        count = static_cast<std::int32_t>(g.count);
        value = g.value;
        length = g.length;
        height = g.height;
        coordinates.clear();
        for (std::uint32_t i = 0; i < g.count; ++i) {
            const mypoint* p = g.point_at(i);
            coordinates.push_back(p != nullptr ? p->x : 0);
            coordinates.push_back(p != nullptr ? p->y : 0);
        }
    }
};

// Everything the settings lines before the "\FONT(" lines are made of, as the last settings the
// thread wrote had it, and those lines. Most equations of a document, and every equation of a
// program that writes many, share their settings: their lines (four kilobytes of formatted numbers
// and names) are written once. The values are compared in place, not gathered into a key first:
// gathering them cost more than the comparison.
struct written_settings {
    bool valid = false;
    bool compact = false;
    std::string styleset;
    std::string style_names[ceqn_style_count];
    std::int32_t style_values[ceqn_style_count] = {};
    std::int32_t units[ceqn_size_count + ceqn_spacing_count] = {};
    std::uint32_t value_bits[ceqn_size_count + ceqn_spacing_count] = {};
    int gap[ceqn_gap_rows][ceqn_gap_columns] = {};
    std::string font_names[ceqn_font_slot_count];
    kept_glyph arrow_left, arrow_right;
    std::string lines;

    // Indexes sizes and then spacings as one run: i equal to ceqn_size_count is spacing 0.
    static const cunit& unit_at(ceqn* eqn, int i) {
        return i < ceqn_size_count ? eqn->sizes[i] : eqn->spacings[i - ceqn_size_count];
    }
    static bool same_units(const cunit* from, int count, const std::int32_t* kept_units,
                           const std::uint32_t* kept_bits) {
        for (int i = 0; i < count; ++i)
            if (kept_units[i] != from[i].unit || kept_bits[i] != bits_of(from[i].value)) return false;
        return true;
    }
    // Compares in place the values write_settings_lines formats, including the compact flag and
    // the styleset name, which also appear in the lines.
    bool same_as(ceqn* eqn, bool compact_form, const std::string& ss) const {
        if (!valid || compact != compact_form || styleset != ss) return false;
        for (int i = 0; i < ceqn_style_count; ++i)
            if (style_values[i] != eqn->styles[i].value || style_names[i] != view_of(eqn->styles[i].name)) return false;
        if (!same_units(eqn->sizes, ceqn_size_count, units, value_bits) ||
            !same_units(eqn->spacings, ceqn_spacing_count, units + ceqn_size_count, value_bits + ceqn_size_count))
            return false;
        if (std::memcmp(gap, eqn->gap, sizeof gap) != 0) return false;
        for (int i = 0; i < ceqn_font_slot_count; ++i)
            if (font_names[i] != view_of(eqn->font_names[i])) return false;
        return arrow_left.same_as(eqn->arrow_left) && arrow_right.same_as(eqn->arrow_right);
    }
    void assign(ceqn* eqn, bool compact_form, const std::string& ss) {
        compact = compact_form;
        styleset = ss;
        for (int i = 0; i < ceqn_style_count; ++i) {
            style_values[i] = eqn->styles[i].value;
            style_names[i] = view_of(eqn->styles[i].name);
        }
        for (int i = 0; i < ceqn_size_count + ceqn_spacing_count; ++i) {
            const cunit& u = unit_at(eqn, i);
            units[i] = u.unit;
            value_bits[i] = bits_of(u.value);
        }
        std::memcpy(gap, eqn->gap, sizeof gap);
        for (int i = 0; i < ceqn_font_slot_count; ++i) font_names[i] = view_of(eqn->font_names[i]);
        arrow_left.assign(eqn->arrow_left);
        arrow_right.assign(eqn->arrow_right);
    }
};
written_settings& thread_written_settings() {
    thread_local written_settings kept;
    return kept;
}

}  // namespace

// Only the lines through the arrowheads are kept here. The \FONT lines depend on the content just
// written, and write_settings_rest writes everything after the arrowheads on each call, with the
// colours reusing their own cache.
void ceqn_export_mgr::write_settings(ceqn* eqn, mystring* out) {
    const bool compact = ceqn_writer_env().compact_format != 0;
    const std::string& ss = ceqn_writer_env().styleset_name;
    written_settings& kept = thread_written_settings();
    if (kept.same_as(eqn, compact, ss)) {
        out->append(kept.lines.data(), static_cast<std::uint32_t>(kept.lines.size()));
    } else {
        const std::uint32_t from = out->length();
        write_settings_lines(eqn, out, compact, ss);
        // Invalid while assigning, so an exception during the copy leaves no half-filled entry
        // that could match.
        kept.valid = false;
        kept.assign(eqn, compact, ss);
        kept.lines.assign(out->data() + from, out->length() - from);
        kept.valid = true;
    }
    write_settings_rest(eqn, out);
}

// Each line is built first in a setting_line on the stack. When it overflowed, the same line is
// written again piece by piece straight into out, so the text is the same either way.
void ceqn_export_mgr::write_settings_lines(ceqn* eqn, mystring* out, bool compact, const std::string& ss) {
    line(out, "\\SETTING");
    line(out, "{");
    out->append("\\SSNAME(");
    append_escaped(out, ss.data(), static_cast<std::uint32_t>(ss.size()));
    line(out, ")");
    for (int i = 0; i < ceqn_style_count; ++i) {
        // Lines go out in file order, each taking its style from the memory slot that
        // ceqn_style_memory_index gives.
        const ceqn_style& s = eqn->styles[ceqn_style_memory_index(i)];
        setting_line l(keyword(compact, "\\st(", "\\STYLE("));
        l.add_int(i);
        l.add(',');
        l.add_escaped(s.name.data(), s.name.length());
        l.add(", ");
        l.add_int(s.value);
        if (l.end_into(out)) continue;
        out->append(keyword(compact, "\\st(", "\\STYLE("));
        append_int(out, i);
        out->append(',');
        append_escaped(out, s.name);
        out->append(", ");
        append_int(out, s.value);
        line(out, ")");
    }
    for (int i = 0; i < ceqn_size_count; ++i) {
        const cunit* u = eqn->size_unit_raw(i);
        setting_line l(keyword(compact, "\\sz(", "\\SIZE("));
        l.add_int(i);
        l.add(',');
        l.add_int(u->unit);
        l.add(',');
        l.add_g_plain(u->value);
        if (l.end_into(out)) continue;
        out->append(keyword(compact, "\\sz(", "\\SIZE("));
        append_int(out, i);
        out->append(',');
        append_int(out, u->unit);
        out->append(',');
        qvf_append_g_plain(*out, u->value);
        line(out, ")");
    }
    for (int i = 0; i < ceqn_spacing_count; ++i) {
        const cunit& u = eqn->spacings[i];
        setting_line l(keyword(compact, "\\sp(", "\\SPACING("));
        l.add_int(i);
        l.add(',');
        l.add_int(u.unit);
        l.add(',');
        l.add_g_plain(u.value);
        if (l.end_into(out)) continue;
        out->append(keyword(compact, "\\sp(", "\\SPACING("));
        append_int(out, i);
        out->append(',');
        append_int(out, u.unit);
        out->append(',');
        qvf_append_g_plain(*out, u.value);
        line(out, ")");
    }
    for (int r = 0; r < ceqn_gap_rows; ++r) {
        setting_line l("\\GAP(");
        l.add_int(r);
        for (int c = 0; c < ceqn_gap_columns; ++c) {
            l.add(',');
            l.add_int(eqn->gap[r][c]);
        }
        if (l.end_into(out)) continue;
        out->append("\\GAP(");
        append_int(out, r);
        for (int c = 0; c < ceqn_gap_columns; ++c) {
            out->append(',');
            append_int(out, eqn->gap[r][c]);
        }
        line(out, ")");
    }
    // The root parameters written are the defaults, not values taken from the equation.
    out->append("\\ROOT(");
    for (int i = 0; i < ceqn_root_param_count; ++i) {
        if (i > 0) out->append(',');
        qvf_append_g(*out, ceqn_default_root_param(i), 4);
    }
    line(out, ")");
    for (int i = 0; i < ceqn_font_slot_count; ++i) {
        const mystring& name = eqn->font_names[i];
        // Names longer than ceqn_max_slot_name_bytes are cut to that many bytes, in both the stack
        // path and the fallback path.
        const std::uint32_t shown = name.length() < ceqn_max_slot_name_bytes ? name.length() : ceqn_max_slot_name_bytes;
        setting_line l(keyword(compact, "\\mf(", "\\QVFONTS("));
        l.add_int(i);
        l.add(',');
        l.add_escaped(name.data(), shown);
        if (l.end_into(out)) continue;
        out->append(keyword(compact, "\\mf(", "\\QVFONTS("));
        append_int(out, i);
        out->append(',');
        append_escaped(out, name.data(),
                       name.length() < ceqn_max_slot_name_bytes ? name.length() : ceqn_max_slot_name_bytes);
        line(out, ")");
    }
    write_arrowhead(out, "\\al(", eqn->arrow_left);
    write_arrowhead(out, "\\ar(", eqn->arrow_right);
}

// Fonts go out in bucket order, so their numbers need not ascend. The closing brace at the end
// closes the \SETTING block that the kept or new lines opened.
void ceqn_export_mgr::write_settings_rest(ceqn* eqn, mystring* out) {
    font_table& t = fonts();
    for (std::uint32_t b = 0; b < t.buckets.count(); ++b) {
        font_t* f = nullptr;
        t.buckets.get(b, &f);
        for (; f != nullptr; f = f->next) {
            out->append("\\FONT(");
            append_int(out, f->number);
            out->append(',');
            append_escaped(out, f->name);
            line(out, ")");
        }
    }
    write_colors(eqn, out);
    write_bkclr(eqn, out);
    out->append("\\SUM(");
    append_int(out, eqn->sum_choice());
    line(out, ")");
    out->append("\\INT(");
    append_int(out, eqn->int_choice());
    line(out, ")");
    out->append("\\SHOWBASE(");
    append_int(out, ceqn_program().show_root_baseline);
    line(out, ")");
    line(out, "}");
}

bool ceqn_export_mgr::write_content(ceqn* eqn, mystring* out) {
    if (eqn == nullptr) return false;
    out->append("\\CONTENT\r{\r");
    ceq* root = eqn->root;
    // Only a box-like root is written; otherwise the section holds just its braces.
    if (ceq_is_box_like(root)) {
        write_node(eqn, out, root, nullptr);
    }
    out->append("\r}\r");
    return true;
}

bool ceqn_export_mgr::write_equation(ceqn* eqn, mystring* out) {
    if (eqn == nullptr || out == nullptr) return false;
    // Emptied first, so font numbers start at 0 and only this equation's fonts are listed.
    reset_fonts();
    // An empty string keeps the room a caller made for it; either way the text gets room for a
    // usual equation at once instead of growing a few bytes at a time through its first kilobytes.
    if (!out->empty()) out->clear();
    out->reserve(k_usual_text_bytes);
    write_header(eqn, out);
    mystring content;
    content.reserve(k_usual_content_bytes);
    // Content is built before the settings because writing it fills the font table behind the
    // \FONT lines. It goes to its own string because the settings must precede it in the text.
    write_content(eqn, &content);
    write_settings(eqn, out);
    out->append(content);
    // Emptied again, so the next call's reset_fonts finds the table empty and returns at once.
    reset_fonts();
    return true;
}

bool ceqn_export_mgr::write_settings_only(ceqn* eqn, mystring* out) {
    if (eqn == nullptr || out == nullptr) return false;
    // No content is written here, so the \FONT list comes out empty.
    reset_fonts();
    out->clear();
    write_header(eqn, out);
    write_settings(eqn, out);
    reset_fonts();
    return true;
}

// Leaves the font table alone and writes only the colours and background colour inside the
// \SETTING braces.
bool ceqn_export_mgr::write_color_settings(ceqn* eqn, mystring* out) {
    if (eqn == nullptr || out == nullptr) return false;
    out->clear();
    write_header(eqn, out);
    line(out, "\\SETTING");
    line(out, "{");
    write_colors(eqn, out);
    write_bkclr(eqn, out);
    line(out, "}");
    return true;
}

// Templates and stretchy nodes have writers of their own. Any other kind goes to its element,
// whose write_run may consume several nodes and returns the node after them. A kind with no
// element is skipped.
ceq* ceqn_export_mgr::write_node(ceqn* eqn, mystring* out, ceq* node, ceq* stop) {
    if (node == nullptr) return nullptr;
    ceq* next = nullptr;
    if (node->kind == ceq_kind_template) {
        next = write_template(eqn, out, node);
    } else if (node->kind == ceq_kind_stretchy) {
        next = write_variable(eqn, out, node);
    } else {
        const ceqn_element* e = ceqn_element_for_kind(node->kind);
        if (e == nullptr) return node == stop ? nullptr : node->next;
        next = e->write_run(eqn, out, node, stop);
    }
    // Null ends the range once stop itself was written, or once a run consumed it, which shows as
    // next being stop's successor.
    if (stop != nullptr && (node == stop || next == stop->next)) return nullptr;
    return next;
}

void ceqn_export_mgr::write_children(ceqn* eqn, mystring* out, ceq* node) {
    if (node == nullptr) return;
    write_range(eqn, out, node->first_child, nullptr);
}

ceq* ceqn_export_mgr::write_template(ceqn* eqn, mystring* out, ceq* node) {
    if (node == nullptr) return nullptr;
    const ceqn_element* e = template_element_for_code(node->subkind);
    if (e == nullptr) return node->next;
    out->append("\\T");
    write_attributes(eqn, out, node, ceqn_mask_template);
    return e->write(eqn, out, node);
}

ceq* ceqn_export_mgr::write_variable(ceqn* eqn, mystring* out, ceq* node) {
    if (node == nullptr) return nullptr;
    const ceqn_element* e = variable_element_for_code(node->subkind);
    if (e == nullptr) return node->next;
    out->append("\\V");
    write_attributes(eqn, out, node, ceqn_mask_variable);
    return e->write(eqn, out, node);
}

bool ceqn_export_mgr::write_attributes(ceqn*, mystring* out, ceq* n, std::uint32_t m) {
    if (n == nullptr) return false;
    const bool nudged = n->nudge.x != 0 || n->nudge.y != 0;
    const bool plain_box = n->kind == ceq_kind_box && n->back_color == 0;
    const bool plain_frame = n->kind == ceq_kind_template && n->subkind == ctempl_code_box && n->back_color == 0;
    // Writes nothing and returns false when no masked flag is set, the node is not nudged, and it
    // is either a box or box template without background colour or has colour 0.
    if ((m & n->flags) == 0 && !nudged && (plain_box || plain_frame || n->color == 0)) return false;
    const auto has = [&](std::uint32_t bit) { return (m & bit) != 0 && (n->flags & bit) != 0; };
    // Every field is written even when empty, separated by commas: nudge x, nudge y, size, style,
    // spacing class, font, point size, face, colour, box rules, and after one more comma a
    // background colour above 1.
    out->append('[');
    if (n->nudge.x != 0) append_int(out, n->nudge.x);
    out->append(',');
    if (n->nudge.y != 0) append_int(out, n->nudge.y);
    out->append(',');
    if (has(CEQ_HAS_SIZE)) append_int(out, n->size_index());
    out->append(',');
    if (has(CEQ_HAS_STYLE)) append_int(out, n->style);
    out->append(',');
    if (has(CEQ_HAS_CLASS)) append_int(out, n->spacing_class);
    out->append(',');
    // Registers the cell's font in the table, numbering it on first use.
    if (has(CEQ_HAS_FONT)) append_int(out, font_number(n->cell.name));
    out->append(',');
    if (has(CEQ_HAS_POINTSIZE)) qvf_append_g_plain(*out, n->cell.size, 3, 3, true);
    out->append(',');
    if (has(CEQ_HAS_FACE)) {
        const int face = n->cell.face & k_face_bits;
        // Face bits of 0 are written as 1, and other values doubled, so 3 becomes 6.
        append_int(out, face == 0 ? 1 : face << 1);
    }
    out->append(',');
    if (n->color > 0) append_int(out, n->color);
    out->append(',');
    if (n->kind == ceq_kind_box && (m & (CEQ_BOX_RULE | CEQ_UNDERLINE | CEQ_UNDERLINE_FULL)) != 0) {
        const std::uint32_t code = box_rule_code(n);
        if (code != 0) out->append_uint(code);
    }
    // Ids 0 and 1 mean none, so only ids above 1 get the extra field.
    if ((m & CEQ_HAS_BACKCOLOR) != 0 && n->back_color > k_no_back_color) {
        out->append(',');
        append_int(out, n->back_color);
    }
    out->append(']');
    return true;
}

// Returns false for no selection, a caret inside a template or character, or a single empty box.
// Otherwise it writes header, settings and the selected content, building the content first as
// write_equation does.
bool ceqn_export_mgr::write_selection(ceqn* eqn, const ceqn_selection& sel, mystring* out) {
    if (eqn == nullptr || out == nullptr || sel.kind == 0 || sel.start_box == nullptr || sel.end_box == nullptr) {
        return false;
    }
    if (sel.kind == 1 && sel.caret_node != nullptr && sel.caret_node->parent != nullptr &&
        (sel.caret_node->parent->kind == ceq_kind_template || sel.caret_node->parent->kind == ceq_kind_char)) {
        return false;
    }
    if (sel.start_box == sel.end_box && sel.start_box->first_child == nullptr) return false;
    reset_fonts();
    mystring content("\\CONTENT\r{\r");
    if (sel.start_box->kind == ceq_kind_multibox) {
        write_node(eqn, &content, sel.start_box, nullptr);
    } else if (sel.start_box == sel.end_box) {
        ceq* box = sel.start_box;
        ceq* first = box->first_child;
        ceq* stop = nullptr;
        bool empty = false;
        // With both end nodes null the whole box is written; with one null, the part runs from the
        // box's first child up to and including the other end's node.
        if (sel.start_node == nullptr && sel.end_node == nullptr) {
            stop = nullptr;
        } else if (sel.start_node == nullptr) {
            stop = sel.end_node;
        } else if (sel.end_node == nullptr) {
            stop = sel.start_node;
        } else if (sel.start_node->box.left == sel.end_node->box.left) {
            empty = true;
        } else {
            // Nodes are ordered by left edge. The part runs from the node after the leftmost end
            // up to and including the other end.
            const bool start_left = sel.start_node->box.left < sel.end_node->box.left;
            ceq* left = start_left ? sel.start_node : sel.end_node;
            first = left->next;
            stop = start_left ? sel.end_node : sel.start_node;
        }
        write_box_part(eqn, &content, box, empty ? nullptr : first, stop);
    } else {
        // The two boxes are ordered by top edge, upper one first.
        const bool start_first = sel.start_box->box.top <= sel.end_box->box.top;
        ceq* first_box = start_first ? sel.start_box : sel.end_box;
        ceq* first_node = start_first ? sel.start_node : sel.end_node;
        ceq* last_box = start_first ? sel.end_box : sel.start_box;
        ceq* last_node = start_first ? sel.end_node : sel.start_node;
        int between = 0;
        for (ceq* b = first_box->next; b != nullptr && b != last_box; b = b->next) ++between;
        // Counts the parts to be written: the first box when it has children, each box in between,
        // and the last box when its end node is set. Two or more parts are wrapped in a \M of the
        // parent multibox.
        const int n = (first_box->first_child != nullptr ? 1 : 0) + between + (last_node != nullptr ? 1 : 0);
        ceq* multibox = first_box->parent;
        if (n >= 2) {
            content.append("\\M");
            write_attributes(eqn, &content, multibox, ceqn_mask_multibox);
            content.append('(');
            // Alignment and value come from the parent's info when it is a cinfo_multibox, and are
            // 0 otherwise.
            const auto* info = multibox != nullptr ? dynamic_cast<const cinfo_multibox*>(multibox->info) : nullptr;
            content.append_uint(info != nullptr ? static_cast<unsigned>(info->alignment) : 0u);
            content.append(',');
            content.append_uint(info != nullptr ? static_cast<unsigned>(info->value) : 0u);
            content.append("){");
        }
        if (first_box->first_child != nullptr) {
            // The first box is written from after its end node, or whole when that node is null.
            ceq* from = first_node != nullptr ? first_node->next : first_box->first_child;
            write_box_part(eqn, &content, first_box, from, nullptr);
        }
        for (ceq* b = first_box->next; b != nullptr && b != last_box; b = b->next)
            write_node(eqn, &content, b, nullptr);
        // The last box is written from its start up to and including its end node.
        if (last_node != nullptr) write_box_part(eqn, &content, last_box, last_box->first_child, last_node);
        if (n >= 2) content.append('}');
    }
    content.append("}\r");
    // Header and settings go out only after the content is built, so the \FONT lines cover every
    // font the selection uses.
    write_header(eqn, out);
    write_settings(eqn, out);
    out->append(content);
    reset_fonts();
    return true;
}
