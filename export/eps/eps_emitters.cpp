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
#include "platform/system/system.h"

namespace {

constexpr unsigned k_byte_codes = 256;
constexpr double k_percent = 100.0;
// The radical's sign: a nominal size for a size of less than 2 pt, the growth of its tail's pen
// with the sign's height (a tenth for each em beyond one and a half, twice at most), and the
// thinning at the smallest script size.
constexpr double k_least_radical_size = 2.0;
constexpr double k_nominal_radical_size = 12.0;
constexpr double k_tail_growth_start = 1.5;
constexpr double k_tail_growth_per_em = 0.1;
constexpr double k_tail_growth_max = 2.0;
constexpr double k_script_script_thinning = 0.75;
constexpr std::int32_t k_script_script_index = 10;

double points(double units) { return units / 32.0; }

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
double spacing_units(const ceqn& eqn, spacing_index i, double size_pt) {
    return eqn.cunit_to_layout(eqn.spacings[i], static_cast<float>(size_pt));
}

double size_points(ceqn& eqn, std::int32_t size_index) {
    const float base = eqn.base_size_pt();
    const cunit* size = eqn.size_unit(size_index);
    return size != nullptr ? cunit_in_points(*size, base) : base;
}

template <typename Fn>
void for_each_record(const epsf_t* first, Fn&& fn) {
    for (const epsf_t* r = first; r != nullptr && r->node != nullptr; r = r->next) fn(*r, *r->node);
}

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
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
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
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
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
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const int count = glyph_sign_count(&n);
        for (int i = 0; i < count; ++i)
            eps_write_show(w, r.rect.left + i * n.cell.advance - n.cell.origin_x,
                           n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void eps_write_widesymbol_glyph(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        eps_write_show(w, r.rect.left - n.cell.origin_x, n.cell.glyph_box().top + r.rect.bottom + 1, n.cell.code);
    });
}

void eps_write_box_rules(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        if (static_cast<std::uint32_t>(n.back_color) > 1) {
            w.out.append("gsave\r");
            eps_write_color(w, n.back_color, 1);
            fill_rect(w, b.left, b.top, b.right, b.bottom);
            w.out.append("grestore\r");
        }
        // A rule lies half way between a line of a multi-line box and the next line.
        const bool under = n.has_flag(CEQ_UNDERLINE);
        const ceq* next = n.next;
        if ((!under && !n.has_flag(CEQ_UNDERLINE_FULL)) || next == nullptr) return;
        const double fs = w.eqn.font_size_pt_for_node(&n);
        const double ext = spacing_units(w.eqn, spacing_box_line_overhang, fs);
        double th = spacing_units(
            w.eqn, ceq_is_reduced_size(n.size_index()) ? spacing_sub_bar_thickness : spacing_bar_thickness, fs);
        if (th <= 1.0) th = 1.0;
        const int gap = ((next->box.top + next->extent.top) - (n.box.top + n.extent.bottom)) / 2;
        const double y1 = b.top + n.extent.bottom + gap - th / 2;
        // A line that starts with alignment marks is ruled from where its content starts.
        const ceq* parent = n.parent;
        const auto* lines = parent != nullptr ? dynamic_cast<const cinfo_multibox*>(parent->info) : nullptr;
        const bool centred = lines != nullptr && lines->alignment == multibox_align_center;
        int indent = 0;
        if (!centred && n.first_child != nullptr && n.first_child->kind == ceq_kind_align) {
            const ceq* c = n.first_child;
            while (c != nullptr && c->kind == ceq_kind_align) c = c->next;
            indent = std::max(c != nullptr ? c->box.left : b.width(), 0);
        }
        double x1 = b.left + indent - ext;
        double x2 = b.left + b.width() + ext;
        if (!under) {
            // Across the whole multi-line box, from its left edge.
            const int box_left = b.left - n.box.left;
            x1 = box_left + indent - ext;
            x2 = box_left + (parent != nullptr ? parent->box.width() : b.width()) + ext;
        }
        fill_rect(w, x1, y1, x2, y1 + th);
    });
}

void eps_write_ellipse(eps_writer_state& w, const epsf_t* first) {
    if (first == nullptr || first->node == nullptr) return;
    // The fraction level of the place: a unit thicker inside a fraction.
    const int width = std::max(w.eqn.fraction_level_of_ancestors(first->node), 1);
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const int c = w.eqn.int_sign_advance(&n);
        const auto* record = dynamic_cast<const cinfo_largeop*>(n.info);
        const int k = record != nullptr ? std::max(record->value, 0) : 0;
        const int half_w = ((k - 1) * n.cell.advance + c) / 2;
        const int half_h = c / 2;
        const myrect& b = r.rect;
        if (half_w > 0 && half_h > 0) {
            eps_append_points_list(w.out, {static_cast<double>(half_w), static_cast<double>(half_h),
                                           static_cast<double>((b.left + b.right) / 2),
                                           static_cast<double>((b.top + b.bottom) / 2), static_cast<double>(width)});
            line_end(w.out, "BUZ0ellipse");
            w.mark(eps_block::ellipse);
        }
        const ceqn_symbol* sign = ceqn_symbol_at(ceqn_symbol_int);
        for (int i = 0; i < k; ++i)
            eps_write_show(w, i * n.cell.advance + b.left - n.cell.origin_x, n.cell.glyph_box().top + b.bottom + 1,
                           static_cast<unsigned>(sign->code & 0xFFFF));
    });
}

namespace {

// An angle bracket or a slash: the points (layout units) and the line width, then the procedure.
void polyline(eps_writer_state& w, std::initializer_list<double> units, int thickness, const char* procedure,
              eps_block block) {
    eps_append_points_list(w.out, units);
    w.out.push_back(' ');
    eps_append_points(w.out, thickness);
    line_end(w.out, procedure);
    w.mark(block);
}

}  // namespace

void eps_draw_langle(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const double m = (b.top + b.bottom) / 2;
        polyline(w, {double(b.right), double(b.top), double(b.left), m, double(b.right), double(b.bottom)},
                 thickness_of(&n), "BUZ0angle", eps_block::angle);
    });
}

void eps_draw_rangle(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const double m = (b.top + b.bottom) / 2;
        polyline(w, {double(b.left), double(b.top), double(b.right), m, double(b.left), double(b.bottom)},
                 thickness_of(&n), "BUZ0angle", eps_block::angle);
    });
}

void eps_draw_slash(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        polyline(w, {double(b.right), double(b.top), double(b.left), double(b.bottom)}, thickness_of(&n), "BUZ0slash",
                 eps_block::slash);
    });
}

void eps_draw_backslash(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        polyline(w, {double(b.left), double(b.top), double(b.right), double(b.bottom)}, thickness_of(&n), "BUZ0slash",
                 eps_block::slash);
    });
}

void eps_draw_cross(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        polyline(w, {double(b.right), double(b.top), double(b.left), double(b.bottom)}, thickness_of(&n), "BUZ0slash",
                 eps_block::slash);
        polyline(w, {double(b.left), double(b.top), double(b.right), double(b.bottom)}, thickness_of(&n), "BUZ0slash",
                 eps_block::slash);
    });
}

void eps_draw_line(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        // The transparent line takes its room and shows nothing.
        if (n.subkind == cvariable_code_horizontal_transparent_line) return;
        fill_rect(w, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
    });
}

void eps_draw_vertical_double_line(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        fill_rect(w, b.left, b.top, b.left + t, b.bottom);
        fill_rect(w, b.right - t, b.top, b.right, b.bottom);
    });
}

void eps_draw_vertical_triple_line(eps_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.left + t + point);
        fill_rect(w, b.left, b.top, b.left + t, b.bottom);
        fill_rect(w, g, b.top, g + t, b.bottom);
        fill_rect(w, b.right - t, b.top, b.right, b.bottom);
    });
}

void eps_draw_horizontal_double_line(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        fill_rect(w, b.left, b.top, b.right, b.top + t);
        fill_rect(w, b.left, b.bottom - t, b.right, b.bottom);
    });
}

void eps_draw_horizontal_triple_line(eps_writer_state& w, const epsf_t* first) {
    const double point = w.eqn.to_layout(1.0f);
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int t = thickness_of(&n);
        const int g = qv::platform::trunc_to_int(b.top + t + point);
        fill_rect(w, b.left, b.top, b.right, b.top + t);
        fill_rect(w, b.left, g, b.right, g + t);
        fill_rect(w, b.left, b.bottom - t, b.right, b.bottom);
    });
}

void eps_draw_angle_division(eps_writer_state& w, const epsf_t* first) {
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const int c = qv::platform::round_to_int(
            static_cast<float>(spacing_units(w.eqn, spacing_angle_division_width, w.eqn.font_size_pt_for_node(&n))));
        polyline(
            w, {double(b.left + c), double(b.top), double(b.left), double(b.bottom), double(b.right), double(b.bottom)},
            thickness_of(&n), "BUZ0angle", eps_block::angle);
    });
}

int eps_radical_metrics(ceqn& eqn, const ceq* templ) {
    if (templ == nullptr || templ->kind != ceq_kind_template ||
        (templ->subkind != ctempl_code_sqrt && templ->subkind != ctempl_code_root_of) || templ->first_child == nullptr)
        return 0;
    const double fs = size_points(eqn, templ->size_index());
    const double u = eqn.to_layout(static_cast<float>(fs));
    const double r =
        (eqn.spacings[spacing_radical_tail_end_width].value + eqn.spacings[spacing_radical_tail_width].value +
         eqn.spacings[spacing_radical_slope_width].value) /
        k_percent;
    const double q = eqn.spacings[spacing_radical_width_ratio].value / k_percent;
    const int m = qv::platform::trunc_to_int(spacing_units(eqn, spacing_radical_max_tall_width, fs));
    const int a = std::max(m, qv::platform::trunc_to_int(u * r));
    const double h = templ->first_child->box.height();
    const double v = u * r + (h - u) * q * r;
    return v > a ? a : qv::platform::trunc_to_int(v);
}

namespace {

void write_radical(eps_writer_state& w, const epsf_t* first, const char* procedure, eps_block block) {
    ceqn& eqn = w.eqn;
    for_each_record(first, [&](const epsf_t& r, const ceq& n) {
        const myrect& b = r.rect;
        const double a = n.code > 1 ? n.code : 1;
        const double box_w = points(b.width()), box_h = points(b.height());
        const double c = size_points(eqn, n.size_index());
        const double full = c < k_least_radical_size ? k_nominal_radical_size : c;
        const double line = points(a);
        auto s = [&](spacing_index i) { return points(spacing_units(eqn, i, c)); };
        double tail = std::max(line, s(spacing_radical_tail_line_thickness));
        const double k = std::clamp((box_h - k_tail_growth_start * full) / full * k_tail_growth_per_em + 1.0, 1.0,
                                    k_tail_growth_max);
        tail *= k;
        double rate1 = s(spacing_radical_tail_end_width) / full;
        double rate3 = s(spacing_radical_tail_width) / full + rate1;
        double rate2 = s(spacing_radical_slope_width) / full + rate3;
        const double rate4 = s(spacing_radical_tail_end_elevation) / full;
        const double rate5 = s(spacing_radical_tail_end_height) / full;
        double tail_end = std::max(s(spacing_radical_tail_end_thickness), line / 2) * k;
        const double tail_width = points(eps_radical_metrics(eqn, n.parent));
        if (tail_width != 0 && rate2 != 0) {
            const double grown = tail_width / full;
            rate1 *= grown / rate2;
            rate3 *= grown / rate2;
            rate2 = grown;
        }
        const std::int32_t index = n.parent != nullptr ? n.parent->size_index() : n.size_index();
        const double thinning = eqn.spacings[spacing_sub_box_line_thickness].value / k_percent;
        if ((index == 1 || index == 2 || index == k_script_script_index) && thinning > 0) {
            tail *= thinning;
            tail_end *= thinning;
            if (index == k_script_script_index) {
                tail *= k_script_script_thinning;
                tail_end *= k_script_script_thinning;
            }
        }
        eps_append_numbers(w.out, {box_w, box_h, full, points(b.left), points(b.bottom), line, tail, rate1, rate2,
                                   rate3, rate4, rate5, tail_end});
        line_end(w.out, procedure);
        w.mark(block);
    });
}

}  // namespace

void eps_draw_sqrt(eps_writer_state& w, const epsf_t* first) { write_radical(w, first, "BUZ0sqr", eps_block::radical); }

void eps_draw_rsqrt(eps_writer_state& w, const epsf_t* first) {
    write_radical(w, first, "BUZ0rsqr", eps_block::rradical);
}
