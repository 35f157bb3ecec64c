#include "export/eps/eps_emitters.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_tables.h"
#include "export/eps/eps_color.h"
#include "export/eps/eps_font_names.h"
#include "export/eps/eps_text.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/elements/chars/char_layout.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/stretchy/delimiters/fence_draw.h"
#include "platform/draw/draw_path.h"
#include "platform/system/system.h"

namespace {

constexpr unsigned k_byte_codes = 256;
void line_end(std::string& out, const char* procedure) {
    out.push_back(' ');
    out.append(procedure);
    out.push_back('\r');
}

// A filled rectangle (layout units).
void fill_rect(eps_writer_state& w, double x1, double y1, double x2, double y2) {
    eps_append_points_list(w.out, {x1, y1, x2, y2});
    line_end(w.out, "BUZ0line");
    w.mark(eps_block::line);
}

// The glyph name of a Unicode character in the font selected last.
std::string glyph_name_in_current_font(eps_writer_state& w, unsigned code) {
    {
        std::lock_guard<std::mutex> lock(eps_font_names_lock());
        const auto& names = eps_installed_fonts().glyph_names(w.current_font);
        if (auto it = names.find(code); it != names.end()) return it->second;
    }
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string name = "uni";
    for (int i = 3; i >= 0; --i) name.push_back(k_hex[(code >> (4 * i)) & 0xF]);
    return name;
}

// The stretchy-symbol thickness of a node, at least one unit.
int thickness_of(const ceq* n) { return std::max(n->code, 1); }

// A spacing length in layout units for a font size in points.
}  // namespace

void eps_write_show(eps_writer_state& w, double x, double y, unsigned code) {
    if (code < k_byte_codes) {
        w.out.push_back('(');
        eps_append_octal_escape(w.out, code);
        w.out.append(") ");
        eps_append_points_list(w.out, {x, y});
        line_end(w.out, "BUZ0sh");
        w.mark(eps_block::show);
        return;
    }
    w.out.append("[/").append(glyph_name_in_current_font(w, code)).append("] ");
    eps_append_points_list(w.out, {x, y});
    line_end(w.out, "BUZ0gsh");
    w.mark(eps_block::glyph_show);
}

void eps_write_char_run(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const double x = n.extent.left + r.rect.left - n.cell.origin_x;
        const double y = n.extent.bottom + r.rect.top + n.cell.glyph_box().top + 1;
        const bool greek_style = n.style == ceqn_style_lower_greek || n.style == ceqn_style_upper_greek;
        const bool remapped = greek_style && n.code >= 0 && n.code < ceqn_symbol_count &&
                              (ceqn_symbol_at(n.code)->code & 0xFFFF) != n.cell.code;
        if (remapped && &r == first && r.next == nullptr && n.cell.code < k_byte_codes) {
            // A lone remapped Greek letter is shown with a space after it.
            w.out.push_back('(');
            eps_append_octal_escape(w.out, n.cell.code);
            w.out.append("\\040) ");
            eps_append_points_list(w.out, {x, y});
            line_end(w.out, "BUZ0sh");
            w.mark(eps_block::show);
        } else {
            eps_write_show(w, x, y, n.cell.code);
        }
    });
}

void eps_write_twobyte_chars(eps_writer_state& w, const epsf_t* first) {
    const bool by_char = w.options.EPSByChar != 0;
    const epsf_t* r = first;
    while (r != nullptr && r->node != nullptr) {
        const epsf_t* last = r;
        w.out.append("[/").append(glyph_name_in_current_font(w, static_cast<std::uint16_t>(r->node->code)));
        while (!by_char && last->next != nullptr && last->next->node != nullptr &&
               last->node->next == last->next->node) {
            last = last->next;
            w.out.append("/").append(glyph_name_in_current_font(w, static_cast<std::uint16_t>(last->node->code)));
        }
        w.out.append("] ");
        eps_append_points_list(w.out, {static_cast<double>(r->rect.left - last->node->cell.origin_x),
                                       static_cast<double>(r->rect.bottom - last->node->cell.descent + 1)});
        line_end(w.out, "BUZ0gsh");
        w.mark(eps_block::glyph_show);
        r = last->next;
    }
}

void eps_write_rules(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* info = dynamic_cast<const cinfo_accent*>(n.info);
        const int accent = info != nullptr ? info->accent : -1;
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        switch (accent) {
            case caccent_midbar:
            case caccent_vertical_bar:
                fill_rect(w, b.left, b.top, b.right, b.bottom);
                break;
            case caccent_double_bar:
                fill_rect(w, b.left, b.top, b.right, b.top + t);
                fill_rect(w, b.left, b.bottom - t, b.right, b.bottom);
                break;
            case caccent_double_vertical_bar:
                fill_rect(w, b.left, b.top, b.left + t, b.bottom);
                fill_rect(w, b.right - t, b.top, b.right, b.bottom);
                break;
            default:
                eps_write_show(w, n.extent.left + b.left - n.cell.origin_x,
                               n.extent.bottom + b.top + n.cell.glyph_box().top + 1, n.cell.code);
                break;
        }
    });
}

void eps_write_largeop_glyph(eps_writer_state& w, const epsf_t* first) {
    // Every sign the layout made room for, side by side.
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const int count = glyph_sign_count(&n);
        for (int i = 0; i < count; ++i)
            eps_write_show(w, r.rect.left + i * n.cell.advance - n.cell.origin_x,
                           n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void eps_write_widesymbol_glyph(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        eps_write_show(w, r.rect.left - n.cell.origin_x, n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void eps_write_box_rules(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        if (static_cast<std::uint32_t>(n.back_color) > 1) {
            w.out.append("gsave\r");
            eps_write_color(w, n.back_color, 1);
            fill_rect(w, b.left, b.top, b.right, b.bottom);
            w.out.append("grestore\r");
        }
        box_rule_rect rule;
        if (epsf_box_rule(w.eqn, r, rule)) fill_rect(w, rule.left, rule.top, rule.right, rule.bottom);
    });
}

namespace {

// A figure filled as the screen fills it.
void fill_figure(eps_writer_state& w, const qv::platform::draw_path& figure) {
    if (figure.is_empty()) return;
    eps_append_path(w.out, figure);
    w.out.append("fill\r");
}

// The angle brackets, the slash and the backslash: the figure the screen fills, its arms as thick
// as the layout's exact stroke.
void draw_fence_figure(eps_writer_state& w, const epsf_t* first, std::int32_t code) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        fill_figure(w, fence_screen_figure(code, r.rect, fence_painted_stroke(&n)));
    });
}

}  // namespace

void eps_draw_langle(eps_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_langle); }

void eps_draw_rangle(eps_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_rangle); }

void eps_draw_slash(eps_writer_state& w, const epsf_t* first) { draw_fence_figure(w, first, cvariable_code_slash); }

void eps_draw_backslash(eps_writer_state& w, const epsf_t* first) {
    draw_fence_figure(w, first, cvariable_code_backslash);
}

void eps_draw_cross(eps_writer_state& w, const epsf_t* first) {
    draw_fence_figure(w, first, cvariable_code_slash);
    draw_fence_figure(w, first, cvariable_code_backslash);
}

void eps_draw_line(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        // The transparent line takes its room and shows nothing.
        if (n.subkind == cvariable_code_horizontal_transparent_line) return;
        fill_rect(w, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
    });
}

void eps_draw_vertical_double_line(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        fill_rect(w, b.left, b.top, b.left + t, b.bottom);
        fill_rect(w, b.right - t, b.top, b.right, b.bottom);
    });
}

void eps_draw_vertical_triple_line(eps_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.left + t + point);
        fill_rect(w, b.left, b.top, b.left + t, b.bottom);
        fill_rect(w, g, b.top, g + t, b.bottom);
        fill_rect(w, b.right - t, b.top, b.right, b.bottom);
    });
}

void eps_draw_horizontal_double_line(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        fill_rect(w, b.left, b.top, b.right, b.top + t);
        fill_rect(w, b.left, b.bottom - t, b.right, b.bottom);
    });
}

void eps_draw_horizontal_triple_line(eps_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.top + t + point);
        fill_rect(w, b.left, b.top, b.right, b.top + t);
        fill_rect(w, b.left, g, b.right, g + t);
        fill_rect(w, b.left, b.bottom - t, b.right, b.bottom);
    });
}

void eps_draw_angle_division(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        fill_figure(w, cvariable_division_sign::angle_figure(w.eqn, &n, r.rect, thickness_of(&n)));
    });
}

namespace {

// The radical sign as the screen strokes it: each stroke of the sign's figure from the centre of the
// pixel it starts at to that of the pixel it ends at, with round ends, the slope and the bar at the
// exact thickness of the layout.
void write_radical(eps_writer_state& w, const epsf_t* first) {
    for_each_epsf(first, [&](const epsf_t& r, const ceq& n) {
        const auto* sign = dynamic_cast<const cvariable_radical*>(cvariable_element::of(&n));
        if (sign == nullptr) return;
        const std::vector<radical_stroke> strokes = sign->strokes(w.eqn, &n);
        if (strokes.empty()) return;
        // The strokes are placed in the node's box; the record's is absolute.
        const double dx = r.rect.left - n.box.left + 0.5, dy = r.rect.top - n.box.top + 0.5;
        const int h = std::max(n.code, 1);
        const double exact = cvariable_element::painted_stroke(&n);
        w.out.append("gsave 1 setlinecap 1 setlinejoin\r");
        for (const radical_stroke& s : strokes) {
            w.out.append("newpath ");
            eps_append_points_list(w.out, {s.from.x + dx, s.from.y + dy});
            w.out.append(" moveto ");
            eps_append_points_list(w.out, {s.to.x + dx, s.to.y + dy});
            w.out.append(" lineto ");
            eps_append_points(w.out, s.pen == h ? exact : static_cast<double>(s.pen));
            w.out.append(" setlinewidth stroke\r");
        }
        w.out.append("grestore\r");
    });
}

}  // namespace

void eps_draw_sqrt(eps_writer_state& w, const epsf_t* first) { write_radical(w, first); }

void eps_draw_rsqrt(eps_writer_state& w, const epsf_t* first) { write_radical(w, first); }
