// Glyph painting: characters, glyphs stretched into rectangles, and tall or
// wide delimiters assembled from glyph pieces of the symbol table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "core/base/mychar.h"
#include "core/model/ceqn.h"
#include "core/tables/ceqn_tables.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/system/system.h"

namespace {

// Glyph lengths and font heights are scaled by resolution / 72; the glyph resolution is 72 both ways.
constexpr int k_glyph_resolution = 72;
constexpr int k_points_per_inch = 72;
constexpr int k_ansi_char_set = 0;
// Measuring a piece at 100 % keeps its font size's units (layout units).
constexpr float k_piece_measure_scale = 100.0f;
// No gap of a delimiter needs more extenders than this; a longer run means the pieces cannot close it.
constexpr int k_max_extenders = 4096;

using qv::platform::trunc_to_int;

// a x b / c rounded half away from zero, within -INT_MAX..INT_MAX so that its negation (a character
// height) is always an int.
int mul_div(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    constexpr long long limit = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(q, -limit, limit));
}

int ink_height(const mychar& c) { return std::abs(c.box.bottom - c.box.top); }
int ink_width(const mychar& c) { return std::abs(c.box.right - c.box.left); }

// The glyph-box edges with y upward: box.top is the ink bottom, box.bottom the ink top.
int ink_bottom_up(const mychar& c) { return c.box.top; }
int ink_top_up(const mychar& c) { return c.box.bottom; }

}  // namespace

void glyph_painter::glyph_font(dc_t* dc, const myfont& font, int width, int height, std::uint8_t char_set) {
    qv::platform::logical_font lf;
    lf.face_name = qv::platform::cut_face_name(
        font.name.data() != nullptr ? std::string_view(font.name.data(), font.name.length()) : std::string_view());
    lf.height = height;
    lf.width = width;
    lf.weight = (font.face & myfont_bold) != 0 ? qv::platform::font_weight_bold : qv::platform::font_weight_normal;
    lf.italic = (font.face & myfont_italic) != 0;
    lf.char_set = char_set;
    lf.quality = font_quality();
    dc->select_font(lf);
}

void glyph_painter::draw_char(dc_t* dc, const myfont& font, int x, int baseline_y, int code) {
    if (dc == nullptr) return;
    const qv::platform::logical_font previous = dc->selected_font();
    glyph_font(dc, font, 0, -mul_div(trunc_to_int(font.size), k_glyph_resolution, k_points_per_inch),
               qv::platform::default_char_set);
    dc->text_out(x, baseline_y, std::u16string(1, static_cast<char16_t>(code & 0xFF)));
    dc->restore_font(previous);
}

void glyph_painter::draw_double_byte_char(dc_t* dc, const myfont& font, int x, int baseline_y, std::uint16_t code) {
    if (dc == nullptr) return;
    const qv::platform::logical_font previous = dc->selected_font();
    glyph_font(dc, font, 0, -mul_div(trunc_to_int(font.size), k_glyph_resolution, k_points_per_inch),
               qv::platform::default_char_set);
    dc->text_out(x, baseline_y, std::u16string(1, static_cast<char16_t>(code)));
    dc->restore_font(previous);
}

namespace {

// The glyph's ink stretched over the target. The stretch divides by the glyph's ink size, so a
// glyph without ink (a blank, or a code the font lacks) paints nothing.
void stretch_glyph(qv::platform::draw_context* dc, const myrect& target, int code) {
    const auto metrics = dc->get_glyph_outline_metrics(static_cast<std::uint16_t>(code & 0xFF));
    if (!metrics || metrics->black_box_x == 0 || metrics->black_box_y == 0 || metrics->is_blank()) return;
    const qv::platform::pixel_rect t = to_pixel_rect(target).normalized();
    if (t.is_empty()) return;
    dc->draw_glyph_in_rect(static_cast<std::uint16_t>(code & 0xFF), t);
}

}  // namespace

void glyph_painter::draw_glyph_in_rect(dc_t* dc, const myfont& font, const myrect& target, int code) {
    if (dc == nullptr) return;
    const qv::platform::logical_font previous = dc->selected_font();
    glyph_font(dc, font, mul_div(target.width(), k_glyph_resolution, k_points_per_inch),
               -mul_div(trunc_to_int(font.size), k_glyph_resolution, k_points_per_inch), k_ansi_char_set);
    stretch_glyph(dc, target, code);
    dc->restore_font(previous);
}

void glyph_painter::draw_glyph_in_rect_by_height(dc_t* dc, const myfont& font, const myrect& target, int code) {
    if (dc == nullptr) return;
    const qv::platform::logical_font previous = dc->selected_font();
    glyph_font(dc, font, mul_div(target.width(), k_glyph_resolution, k_points_per_inch),
               -mul_div(target.height(), k_glyph_resolution, k_points_per_inch), k_ansi_char_set);
    stretch_glyph(dc, target, code);
    dc->restore_font(previous);
}

namespace {

// One piece of a delimiter: the symbol entry's glyph in the font of its slot at the node's size,
// bold kept and italic dropped, measured in layout units.
mychar piece_char(const ceqn* eqn, const ceq* node, int index) {
    const ceqn_symbol* symbol = ceqn_symbol_at(index);
    mychar c;
    if (const mystring* name = const_cast<ceqn*>(eqn)->font_name_slot(symbol->font_slot)) c.name = *name;
    c.face = eqn->face_for_node(node) & myfont_bold;
    const float size = eqn->font_size_for_node(node);
    if (size > 0) c.size = size;
    c.code = static_cast<std::uint16_t>(symbol->code & 0xFFFF);
    c.measure(k_piece_measure_scale);
    return c;
}

// The next position of a run of extenders, or `from` itself when the piece would not advance.
int next_step(int from, float advance) { return trunc_to_int(static_cast<float>(from) + advance); }

}  // namespace

// Extenders from y down to y_end, each overlapping the one before by a point, then one more whose
// ink bottom lies on y_end. The run moves only downward and by at least a pixel per extender, and
// stops once it has reached the last extender's place, so that a piece that does not advance (a
// blank or substituted glyph) or one that overshoots cannot keep it going.
void glyph_painter::fill_vertical_gap(dc_t* dc, const mychar& ext, int x, int y, int y_end) {
    const float pt = eqn->to_layout(1.0f);
    const int h = ink_height(ext);
    for (int i = 0; i < k_max_extenders && h < y_end - y; ++i) {
        draw_char(dc, ext, x, y + ink_top_up(ext), ext.code);
        int next = next_step(y, static_cast<float>(ink_top_up(ext)) - pt);
        if (next <= y) next = y + std::max(h, 1);
        y = next;
    }
    draw_char(dc, ext, x, y_end + ink_bottom_up(ext), ext.code);
}

void glyph_painter::fill_horizontal_gap(dc_t* dc, const mychar& ext, int baseline, int x, int x_end) {
    const float pt = eqn->to_layout(1.0f);
    const int w = ink_width(ext);
    for (int i = 0; i < k_max_extenders && w < x_end - x; ++i) {
        draw_char(dc, ext, x - ext.origin_x, baseline, ext.code);
        int next = next_step(x, static_cast<float>(ext.advance - ext.origin_x) - pt);
        if (next <= x) next = x + std::max(w, 1);
        x = next;
    }
    draw_char(dc, ext, x_end - ext.origin_x - w, baseline, ext.code);
}

void glyph_painter::draw_vertical_pieces(dc_t* dc, ceq* node, int top, int extender, int bottom) {
    if (dc == nullptr || node == nullptr || eqn == nullptr) return;
    const mychar t = piece_char(eqn, node, top), e = piece_char(eqn, node, extender), b = piece_char(eqn, node, bottom);
    const myrect& n = node->box;
    const float pt = eqn->to_layout(1.0f);
    const int x = n.left - std::min(t.origin_x, b.origin_x);
    draw_char(dc, t, x, n.top + ink_top_up(t), t.code);
    draw_char(dc, b, x, n.bottom + ink_bottom_up(b), b.code);
    const int y = trunc_to_int(static_cast<float>(n.top + ink_top_up(t)) - pt);
    const int y_end = trunc_to_int(static_cast<float>(n.bottom - ink_height(b)) + pt);
    fill_vertical_gap(dc, e, x, y, y_end);
}

void glyph_painter::draw_vertical_brace_pieces(dc_t* dc, ceq* node, int top, int middle, int bottom, int extender) {
    if (dc == nullptr || node == nullptr || eqn == nullptr) return;
    const mychar t = piece_char(eqn, node, top), m = piece_char(eqn, node, middle);
    const mychar b = piece_char(eqn, node, bottom), e = piece_char(eqn, node, extender);
    const myrect& n = node->box;
    const float pt = eqn->to_layout(1.0f);
    const int height = n.height();
    const int x = n.left - std::min(m.origin_x, b.origin_x);
    draw_char(dc, t, x, n.top + ink_top_up(t), t.code);
    draw_char(dc, b, x, n.bottom + ink_bottom_up(b), b.code);
    draw_char(dc, m, x,
              n.top + ink_bottom_up(m) + qv::platform::round_to_int(0.5f * static_cast<float>(ink_height(m) + height)),
              m.code);
    fill_vertical_gap(dc, e, x, trunc_to_int(static_cast<float>(n.top + ink_top_up(t)) - pt),
                      trunc_to_int(static_cast<float>(n.top + (height - ink_height(m)) / 2) + pt));
    fill_vertical_gap(dc, e, x, trunc_to_int(static_cast<float>(n.top + (height + ink_height(m)) / 2) - pt),
                      trunc_to_int(static_cast<float>(n.bottom - ink_height(b)) + pt));
}

void glyph_painter::draw_horizontal_pieces(dc_t* dc, ceq* node, int left, int extender, int right) {
    if (dc == nullptr || node == nullptr || eqn == nullptr) return;
    const mychar l = piece_char(eqn, node, left), e = piece_char(eqn, node, extender), r = piece_char(eqn, node, right);
    const myrect& n = node->box;
    const float pt = eqn->to_layout(1.0f);
    const int baseline = n.top + node->baseline;
    draw_char(dc, l, n.left - l.origin_x, baseline, l.code);
    draw_char(dc, r, n.right - r.origin_x - ink_width(r), baseline, r.code);
    fill_horizontal_gap(dc, e, baseline, trunc_to_int(static_cast<float>(n.left - l.origin_x + l.advance) - pt),
                        trunc_to_int(static_cast<float>(n.right - r.origin_x - ink_width(r)) + pt));
}

void glyph_painter::draw_horizontal_brace_pieces(dc_t* dc, ceq* node, int left, int middle, int right, int extender) {
    if (dc == nullptr || node == nullptr || eqn == nullptr) return;
    const mychar l = piece_char(eqn, node, left), m = piece_char(eqn, node, middle);
    const mychar r = piece_char(eqn, node, right), e = piece_char(eqn, node, extender);
    const myrect& n = node->box;
    const float pt = eqn->to_layout(1.0f);
    const int baseline = n.top + node->baseline;
    const int middle_x = n.left + n.width() / 2 - ink_width(m) / 2 - m.origin_x;
    draw_char(dc, l, n.left - l.origin_x, baseline, l.code);
    draw_char(dc, r, n.right - r.origin_x - ink_width(r), baseline, r.code);
    draw_char(dc, m, middle_x, baseline, m.code);
    fill_horizontal_gap(dc, e, baseline, trunc_to_int(static_cast<float>(n.left - l.origin_x + l.advance) - pt),
                        trunc_to_int(static_cast<float>(middle_x) + pt));
    fill_horizontal_gap(dc, e, baseline, trunc_to_int(static_cast<float>(middle_x + m.advance) - pt),
                        trunc_to_int(static_cast<float>(n.right - r.origin_x - ink_width(r)) + pt));
}
