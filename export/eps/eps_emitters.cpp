/*
 * Writes the glyph shows and actual-text comments of an EPS body into w.out. A code below 256 goes
 * out as an octal-escaped string shown with BUZ0sh. Any other code goes out as a one-name array
 * shown with BUZ0gsh, and its name is looked up among the glyph names of the font in
 * w.current_font under eps_font_names_lock. Every show records what it showed through
 * note_shown_code or note_shown_name and marks the procedure block it calls. The font therefore
 * has to be selected before any of these run.
 */
#include "export/eps/eps_emitters.h"

#include <mutex>

#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_tables.h"
#include "export/eps/eps_font_names.h"
#include "export/eps/eps_text.h"

namespace {

// Codes below this fit one byte of a PostScript string; higher codes are shown by glyph name
// instead.
constexpr unsigned k_byte_codes = 256;
// Ends a show line with a blank, the procedure's name and a carriage return, the line ending every
// emitter here uses.
void line_end(std::string& out, const char* procedure) {
    out.push_back(' ');
    out.append(procedure);
    out.push_back('\r');
}

// The glyph name of a Unicode character in the font selected last, noted as shown in it.
std::string glyph_name_in_current_font(eps_writer_state& w, unsigned code) {
    std::string name;
    {
        // eps_glyph_names needs this lock, and the map it returns is only valid while the lock is
        // held, so the name is copied out inside this block.
        std::lock_guard<std::mutex> lock(eps_font_names_lock());
        const auto& names = eps_glyph_names(w.current_font);
        if (auto it = names.find(code); it != names.end()) name = it->second;
    }
    // The font names no glyph for the code, so the name is "uni" plus four hexadecimal digits: for
    // example 0x2212 gives uni2212.
    if (name.empty()) {
        static constexpr char k_hex[] = "0123456789ABCDEF";
        name = "uni";
        for (int i = 3; i >= 0; --i) name.push_back(k_hex[(code >> (4 * i)) & 0xF]);
    }
    // The name is recorded whether it came from the font or from the fallback.
    w.note_shown_name(name);
    return name;
}

}  // namespace

void eps_write_show(eps_writer_state& w, double x, double y, unsigned code) {
    if (code < k_byte_codes) {
        w.note_shown_code(code);
        w.out.push_back('(');
        eps_append_octal_escape(w.out, code);
        w.out.append(") ");
        eps_append_points_list(w.out, {x, y});
        line_end(w.out, "BUZ0sh");
        w.mark(eps_block::show);
        return;
    }
    // The name is searched in the font selected last, so the right font must already be current.
    w.out.append("[/").append(glyph_name_in_current_font(w, code)).append("] ");
    eps_append_points_list(w.out, {x, y});
    line_end(w.out, "BUZ0gsh");
    w.mark(eps_block::glyph_show);
}

void eps_begin_actual_text(eps_writer_state& w, std::u32string_view text, double x, double y) {
    // Empty text writes nothing at all, not even the opening comment line.
    if (text.empty()) return;
    static constexpr char k_hex[] = "0123456789ABCDEF";
    constexpr std::uint32_t k_planes = 0x10000, k_high = 0xD800, k_low = 0xDC00, k_ten_bits = 0x3FF;
    // Code units a line holds, so that one stays well within a document comment's 255 characters.
    constexpr int k_units_a_line = 40;
    int units = 0;
    // Appends one UTF-16 unit as a blank and four hex digits. Before the 41st unit of a line it
    // starts a "%QVActualText+" line, so no line holds more than 40 units (200 characters of
    // units).
    const auto unit = [&](std::uint32_t u) {
        if (units == k_units_a_line) {
            w.out.append("\r%QVActualText+");
            units = 0;
        }
        w.out.push_back(' ');
        for (int i = 3; i >= 0; --i) w.out.push_back(k_hex[(u >> (4 * i)) & 0xF]);
        ++units;
    };
    w.out.append("%QVActualText ");
    eps_append_points_list(w.out, {x, y});
    for (const char32_t c : text) {
        if (c < k_planes) {
            unit(c);
        } else {
            // A character past U+FFFF becomes a surrogate pair. For U+1D465, subtracting 0x10000
            // leaves 0xD465; its top bits 0x35 give D835, and its low ten bits 0x065 give DC65.
            unit(k_high + ((c - k_planes) >> 10));
            unit(k_low + ((c - k_planes) & k_ten_bits));
        }
    }
    w.out.push_back('\r');
}

void eps_end_actual_text(eps_writer_state& w) { w.out.append("%QVActualTextEnd\r"); }

void eps_write_char_run(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        // The record's rectangle is an offset added to the node's extent, and the glyph's origin
        // is subtracted so that the ink lands where the layout put it.
        const double x = n.extent.left + r.rect.left - n.cell.origin_x;
        const double y = n.extent.bottom + r.rect.top + n.cell.glyph_box().top + 1;
        const bool greek_style = n.style == ceqn_style_lower_greek || n.style == ceqn_style_upper_greek;
        // A Greek-style node counts as remapped when the symbol table's code for it, cut to 16
        // bits, differs from the code its cell shows. An n.code outside the symbol table is never
        // treated as remapped.
        const bool remapped = greek_style && n.code >= 0 && n.code < ceqn_symbol_count &&
                              (ceqn_symbol_at(n.code)->code & 0xFFFF) != n.cell.code;
        // The padded form is only used when this record is the whole entry (it is the first and
        // has no next) and the code fits one string byte.
        if (remapped && &r == first && r.next == nullptr && n.cell.code < k_byte_codes) {
            // A lone remapped Greek letter is shown with a space after it.
            w.note_shown_code(n.cell.code);
            w.note_shown_code(' ');
            w.out.push_back('(');
            eps_append_octal_escape(w.out, n.cell.code);
            // \040 is the octal escape of the space written after the letter, inside the same
            // string.
            w.out.append("\\040) ");
            eps_append_points_list(w.out, {x, y});
            line_end(w.out, "BUZ0sh");
            w.mark(eps_block::show);
        } else {
            // Every other record goes through the general show, which picks a string or a glyph
            // name by the code.
            eps_write_show(w, x, y, n.cell.code);
        }
    });
}

void eps_write_twobyte_chars(eps_writer_state& w, const epsf_t* first) {
    const bool by_char = w.options.EPSByChar != 0;
    const epsf_t* r = first;
    while (r != nullptr && r->node != nullptr) {
        const epsf_t* last = r;
        // The node's code is cut to 16 bits before its glyph name is looked up.
        w.out.append("[/").append(glyph_name_in_current_font(w, static_cast<std::uint16_t>(r->node->code)));
        // Unless EPSByChar asks for one show per glyph, the records whose nodes are consecutive
        // siblings join the same name array and are drawn by one show.
        while (!by_char && last->next != nullptr && last->next->node != nullptr &&
               last->node->next == last->next->node) {
            last = last->next;
            w.out.append("/").append(glyph_name_in_current_font(w, static_cast<std::uint16_t>(last->node->code)));
        }
        w.out.append("] ");
        // The position takes the left and bottom of the first record, but the origin and descent
        // of the last node in the group.
        eps_append_points_list(w.out, {static_cast<double>(r->rect.left - last->node->cell.origin_x),
                                       static_cast<double>(r->rect.bottom - last->node->cell.descent + 1)});
        line_end(w.out, "BUZ0gsh");
        w.mark(eps_block::glyph_show);
        // Resumes after the last record the group took in, so no record is shown twice.
        r = last->next;
    }
}
