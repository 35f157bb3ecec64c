/*
 * Chooses PostScript font names and writes the font selections and typed-character shows of an EPS
 * body. A name comes from the installed font first; otherwise it is composed once per family and
 * face and kept in w.composed_fonts. eps_select_font caches the last family and face in w, so
 * repeated selections reuse w.current_font without another lookup. eps_write_char walks the
 * records of a run and draws each widened dash as a stretched hyphen. It groups the other records
 * into string shows for plain ASCII or glyph-name array shows for higher codes, one line per
 * group.
 */
#include "export/eps/eps_font_select.h"

#include <algorithm>
#include <cctype>

#include "core/base/mychar.h"
#include "core/model/ceq.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "export/body/export_layout.h"
#include "export/eps/eps_font_names.h"
#include "export/eps/eps_glyph_names.h"
#include "export/eps/eps_text.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

namespace {

// ASCII hyphen, the glyph a widened dash is drawn with once stretched over its box.
constexpr std::uint8_t k_hyphen = 45;
constexpr int k_en_dash_slot = 208;
constexpr int k_em_dash_slot = 209;
constexpr int k_en_dash = 150;
constexpr int k_em_dash = 151;
// String runs only continue below this code and name runs only above it, so a code of exactly 127
// always ends the run before it.
constexpr int k_first_high_code = 127;
// A scale below this many layout units is taken as one unit.
constexpr int k_least_extent = 2;

// True for font names whose first two characters are Q and V.
bool is_editor_face(const mystring& name) {
    return name.length() >= 2 && name.char_at(0) == 'Q' && name.char_at(1) == 'V';
}

// A string with no data gives an empty view, rather than a view built from a null pointer.
std::string_view name_of(const mystring& s) {
    return s.data() != nullptr ? std::string_view(s.data(), s.length()) : std::string_view();
}

// Characters shown inside a string rather than by glyph name.
bool shown_in_string(int c) {
    // The range test comes first because std::isprint is undefined for negative values. For
    // example, 'a', '7' and '+' go in a string, while '(' and '%' go by glyph name.
    if (c >= k_first_high_code || c < 0 || !std::isprint(c)) return false;
    return !std::ispunct(c) || c == '.' || c == ',' || c == '+' || c == '-' || c == '=';
}

// Whether the record after `prev` continues a run: its node is the next sibling of prev's, it has
// no accents and is not a dash drawn by stretching.
bool continues_run(const ceqn& eqn, const epsf_t* prev, const epsf_t* next) {
    // Both records must exist and their nodes must be consecutive siblings. An accented node or a
    // widened dash always starts a new show.
    if (next == nullptr || next->node == nullptr || prev->node->next != next->node) return false;
    const ceq* n = next->node;
    return !ceq_has_accents(n) && !mychar_is_widened_dash(n->code, eqn.font_name_ref(n));
}

void append_string_char(std::string& out, int c) {
    // Parentheses and backslash would end or escape the PostScript string, so each gets a
    // backslash. Control codes, which only a run's continuation lets in, are written in octal.
    if (c == '(' || c == ')' || c == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
    } else if (c < ' ') {
        eps_append_octal_escape(out, static_cast<unsigned>(c));
    } else {
        out.push_back(static_cast<char>(c));
    }
}

// x and y of a show of a node's glyph at the record's rectangle.
void append_show_position(std::string& out, const epsf_t& r) {
    const ceq* n = r.node;
    out.push_back(' ');
    eps_append_points(out, n->extent.left + r.rect.left - n->cell.origin_x);
    out.push_back(' ');
    eps_append_points(out, n->extent.bottom + r.rect.top + n->cell.glyph_box().top + 1);
}

}  // namespace

std::string eps_postscript_font_name(eps_writer_state& w, std::string_view font_name, int face) {
    std::string result;
    // An installed font's name wins and is not added to composed_fonts.
    if (auto installed = eps_installed_postscript_name(font_name, face)) {
        result = eps_safe_name(*installed);
    } else {
        const auto known =
            std::find_if(w.composed_fonts.begin(), w.composed_fonts.end(),
                         [&](const epsf_fontname_t& f) { return f.font_name == font_name && f.face == face; });
        // A family and face composed before reuse the stored name, so each pair is listed only
        // once.
        if (known != w.composed_fonts.end()) {
            result = known->composed_name;
        } else {
            result = eps_safe_name(font_name);
            // A suffix is added only when the name holds neither Bold nor Italic. For example, Foo
            // with face 3 becomes Foo-BoldItalic, while FooBold with face 1 stays FooBold.
            if (result.find("Bold") == std::string::npos && result.find("Italic") == std::string::npos) {
                if ((face & 3) == 3)
                    result += "-BoldItalic";
                else if ((face & 1) != 0)
                    result += "-Bold";
                else if ((face & 2) != 0)
                    result += "-Italic";
            }
            w.composed_fonts.push_back({std::string(font_name), result, face});
        }
    }
    // Every call records the name, including the calls answered from composed_fonts.
    w.note_document_font(result);
    return result;
}

const std::string& eps_select_font(eps_writer_state& w, std::string_view font_name, int face) {
    // The name is looked up again only on the first call or when the family or face changes.
    // Nothing is written here; the caller writes the selection line.
    if (!w.font_selected || w.current_face != face || w.current_family != font_name) {
        w.current_font = eps_postscript_font_name(w, font_name, face);
        w.current_family.assign(font_name);
        w.current_face = face;
        w.font_selected = true;
    }
    return w.current_font;
}

void eps_write_setfont(eps_writer_state& w, const ceq* node) {
    // A null node, or a node of a kind that shows no glyphs, writes nothing and leaves the
    // selection as it was.
    if (node == nullptr) return;
    switch (node->kind) {
        case ceq_kind_char:
        case ceq_kind_accent:
        case ceq_kind_largeop:
        case ceq_kind_widesymbol:
        case ceq_kind_integral:
            break;
        default:
            return;
    }
    // The selection line is written even when the font did not change, so the node's size is
    // always restated.
    const std::string& name = eps_select_font(w, name_of(w.eqn.font_name_ref(node)), w.eqn.face_for_node(node));
    eps_append_number(w.out, w.eqn.font_size_pt_for_node(node));
    w.out.append(" /").append(name).append(" BUZ0sf\r");
    w.mark(eps_block::fonts);
}

void eps_write_glyph_scaled(eps_writer_state& w, const myrect& box, std::string_view font_name, int face, float size_pt,
                            std::uint8_t code) {
    mychar c;
    c.name.assign(font_name.data(), static_cast<std::uint32_t>(font_name.size()));
    c.face = face;
    // A size of zero or less keeps the size the mychar starts with.
    if (size_pt > 0) c.size = size_pt;
    c.code = code;
    // Measured at the export scale, so the glyph box is in the same layout units as box.
    c.measure(static_cast<float>(k_export_scale));
    const myrect g = c.glyph_box();
    // An extent below 2 counts as 1, which keeps the ratios finite for an empty box or an empty
    // glyph.
    auto at_least = [](int v) { return v < k_least_extent ? 1.0 : static_cast<double>(v); };
    const double bw = at_least(box.width()), bh = at_least(box.height());
    const double gw = at_least(g.width()), gh = at_least(g.height());
    const std::string& name = eps_select_font(w, font_name, face);
    // The horizontal and vertical scales are in thousandths. For example, a box 200 units wide
    // over a glyph 100 units wide gives 2000.
    eps_append_numbers(w.out, {c.size, 1000.0 * bw / gw, 1000.0 * bh / gh});
    w.out.append(" /").append(name).append(" BUZ0vsf\r");
    // The ink starts at the box's left edge and ends one unit below its bottom edge.
    const double x = std::min(box.left, box.right) - c.origin_x * (bw / gw);
    const double y = g.top * (bh / gh) + std::max(box.top, box.bottom) + 1;
    w.out.push_back('(');
    eps_append_octal_escape(w.out, code);
    w.note_shown_code(code);
    w.out.append(") ");
    eps_append_points_list(w.out, {x, y});
    w.out.append(" BUZ0sh\r");
    // This single glyph uses both the font-selection block and the show block.
    w.mark(eps_block::fonts);
    w.mark(eps_block::show);
}

std::string_view eps_typed_glyph_name(int code, bool editor_face) {
    // Outside the editor's own faces these two codes are the code page's dashes, as measured.
    if (!editor_face && code == k_en_dash_slot) code = k_en_dash;
    if (!editor_face && code == k_em_dash_slot) code = k_em_dash;
    return eps_char_glyph_name(code);
}

void eps_write_char(eps_writer_state& w, const epsf_t* first) {
    const bool by_char = w.options.EPSByChar != 0;
    const epsf_t* r = first;
    while (r != nullptr && r->node != nullptr) {
        const ceq* n = r->node;
        // The walk stops at the first record that is not a typed character, and nothing after it
        // is shown here.
        if (n->kind != ceq_kind_char || n->subkind != ceq_char_typed) return;
        const int c = n->code;
        const mystring& font = w.eqn.font_name_ref(n);
        // A widened dash is drawn as the hyphen stretched over the node's extent, moved by the
        // record's offset. It uses face 0 and the node's point size cut to a whole number.
        if (mychar_is_widened_dash(c, font)) {
            myrect ink = n->extent;
            ink.offset(r->rect.left, r->rect.top);
            eps_write_glyph_scaled(w, ink, name_of(font), 0,
                                   static_cast<float>(qv::platform::trunc_to_int(w.eqn.font_size_pt_for_node(n))),
                                   k_hyphen);
            r = r->next;
            // The stretched font must not carry over to the next show.
            if (r != nullptr && r->node != nullptr) eps_write_setfont(w, r->node);
            continue;
        }
        const epsf_t* last = r;
        if (shown_in_string(c)) {
            w.out.push_back('(');
            append_string_char(w.out, c);
            w.note_shown_code(static_cast<unsigned>(c));
            // Unless EPSByChar forces one show per character, the string grows while the run
            // continues with codes 0 to 126. These later characters are escaped but are not
            // checked with shown_in_string.
            while (!by_char && continues_run(w.eqn, last, last->next) && last->next->node->code >= 0 &&
                   last->next->node->code < k_first_high_code) {
                last = last->next;
                append_string_char(w.out, last->node->code);
                w.note_shown_code(static_cast<unsigned>(last->node->code));
            }
            w.out.push_back(')');
            // The whole string is placed at the first record's position.
            append_show_position(w.out, *r);
            w.out.append(" BUZ0sh\r");
            w.mark(eps_block::show);
        } else {
            const bool editor_face = is_editor_face(font);
            auto append_name = [&](int code) {
                std::string_view name = eps_typed_glyph_name(code, editor_face);
                // A code with no glyph name is shown as .notdef. It is counted in w.unnamed_glyphs
                // and beeps once for each such glyph.
                if (name.empty()) {
                    name = ".notdef";
                    ++w.unnamed_glyphs;
                    qv::platform::ui().beep(qv::platform::message_icon::error);
                }
                w.out.push_back('/');
                w.out.append(name);
                w.note_shown_name(name);
            };
            w.out.push_back('[');
            append_name(c);
            // A name run only continues with codes above 127.
            while (!by_char && continues_run(w.eqn, last, last->next) && last->next->node->code > k_first_high_code) {
                last = last->next;
                append_name(last->node->code);
            }
            w.out.push_back(']');
            append_show_position(w.out, *r);
            w.out.append(" BUZ0gsh\r");
            w.mark(eps_block::glyph_show);
        }
        // Resumes after the last record the show took in.
        r = last->next;
    }
}
