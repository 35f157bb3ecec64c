/*
 * Builds, reads, writes, lays out and paints accent nodes. new_node keeps the accent code in a
 * cinfo_accent record and the glyph's symbol-table index in the node's code. read_element and
 * write share the form "\A", optional attributes, then "(position,code)". Layout passes to
 * ceqn_layout_accent. For the bar codes, that function stores the bar thickness in the node's
 * code. draw_accent reads that thickness back when it fills bars, and paints glyph accents from
 * their measured cell. An accent's box is relative to its character's box until draw_accent
 * offsets it.
 */
#include "layout/elements/chars/elem_accent.h"

#include <algorithm>
#include <memory>

#include "core/base/failure_codes.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_nudge.h"
#include "core/model/ceqn.h"
#include "core/model/ceqn_program_values.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/tables/ceqn_tables.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/system/system.h"

namespace {

// Indexed by accent code, 0 to 29. Lookups go through accent_glyph_index, which returns 0 outside
// that range.
constexpr int k_accent_glyphs[k_accent_code_count] = {
    320, 290, 71, 518, 463, 388, 176, 475, 171, 161, 160, 132, 217, 125, 54,
    209, 110, 70, 146, 176, 543, 544, 0,   0,   0,   55,  283, 412, 398, 267,
};

int accent_code_of(const ceq* accent) {
    const auto* info = dynamic_cast<const cinfo_accent*>(accent->info);
    // Gives -1 without an accent record. That matches none of draw_accent's bar branches, so such
    // a node is painted as a glyph.
    return info != nullptr ? info->accent : -1;
}

// A bar of the accent's rectangle: a filled figure on screen, a plain line in vector output.
void fill_bar(qv::platform::draw_context* dc, const myrect& r, qv::platform::rgb_color color) {
    const qv::platform::pixel_rect p = to_pixel_rect(r).normalized();
    // A rectangle that is empty once normalised paints nothing.
    if (p.is_empty()) return;
    dc->fill_rect(p, qv::platform::brush{qv::platform::brush_style::solid, color});
}

myrect myrect_of(int left, int top, int right, int bottom) {
    myrect r;
    r.set(left, top, right, bottom);
    return r;
}

void vector_line(qv::platform::draw_context* dc, int x0, int y0, int x1, int y1) {
    dc->move_to({x0, y0});
    dc->line_to({x1, y1});
}

}  // namespace

const celem_accent celem_accent::instance;

int accent_glyph_index(int accent_code) {
    return accent_code >= 0 && accent_code < k_accent_code_count ? k_accent_glyphs[accent_code] : 0;
}

bool accent_is_line(int accent_code) {
    return accent_code == caccent_midbar || accent_code == caccent_double_bar || accent_code == caccent_vertical_bar ||
           accent_code == caccent_double_vertical_bar;
}

ceq* celem_accent::new_node(int position, int accent_code) {
    // The unique_ptr frees the node if allocating the record throws; ownership passes to the
    // caller only after the record is attached.
    std::unique_ptr<ceq> node(ceq_new(ceq_kind_accent, position, accent_glyph_index(accent_code)));
    node->info = new cinfo_accent(accent_code);
    return node.release();
}

int celem_accent::layout(ceqn* eqn, ceq* node) const {
    ceqn_layout_accent(eqn, node);
    // Always reports 0; any failure stays inside ceqn_layout_accent.
    return 0;
}

ceq* celem_accent::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    ceq_attrib a;
    const ceqn_import_mgr::kept_list_use kept(*reader);
    std::int32_t position = 0, code = 0;
    try {
        reader->skip_blanks();
        if (reader->peek() == '[')
            reader->read_attributes(a, CEQ_HAS_SIZE | CEQ_HAS_CLASS | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR);
        // At least two arguments are required; fewer throws fail_malformed_qvf before any node
        // exists.
        if (kept.read('(', ')') < 2) throw fail_malformed_qvf;
        position = ceqn_import_mgr::int_arg(kept.arguments(), 0);
        code = ceqn_import_mgr::int_arg(kept.arguments(), 1);
    } catch (std::uint32_t failure) {
        // An unexpected token is reported as a malformed file; every other failure code is
        // rethrown unchanged.
        throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
    }
    ceq* node = new_node(position, code);
    reader->apply_attributes(node, a, level);
    return node;
}

// Writes the form read_element parses: the subkind as the position, then the accent code, which is
// -1 without a record.
ceq* celem_accent::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        out->append("\\A");
        ceqn_export_mgr::write_attributes(eqn, out, node, k_accent_attribute_mask);
        out->append("(");
        out->append_int(node->subkind);
        out->append(",");
        out->append_int(accent_code_of(node));
        out->append(")");
    }
    // The next node is returned whether or not there is an output string, so a caller can walk a
    // list with out null.
    return node->next;
}

void celem_accent::draw(qv::platform::draw_context* dc, glyph_painter* painter, ceq* node) const {
    if (dc == nullptr || painter == nullptr || node == nullptr) return;
    if (node->kind == ceq_kind_char) {
        const auto* info = dynamic_cast<const cinfo_char*>(node->info);
        if (info == nullptr) return;
        for (ceq* a = info->accents; a != nullptr; a = a->next_accent) draw_accent(dc, painter, node, a);
    } else if (node->kind == ceq_kind_accent) {
        // A character's accents are not children: the painter reaches an accent node only as the
        // child of an accent template, and then its box is absolute already.
        const ceq* owner = node->parent != nullptr && node->parent->kind == ceq_kind_char ? node->parent : nullptr;
        // With no character parent, the accent's own box is used unshifted.
        draw_accent(dc, painter, owner, node);
    }
}

void celem_accent::draw_accent(qv::platform::draw_context* dc, glyph_painter* painter, const ceq* character,
                               ceq* accent) {
    const ceqn* eqn = painter->equation();
    if (dc == nullptr || eqn == nullptr || accent == nullptr) return;
    myrect r = accent->box;
    // Accent boxes are relative to the character's box, which place_accents moved to the origin,
    // so the character's top-left makes them absolute.
    if (character != nullptr) r.offset(character->box.left, character->box.top);
    const bool outline = ceqn_program().show_nudged_parts != 0;
    if (!accent->nudge.is_zero()) {
        // The outline is drawn twice: at the unnudged place, then after the offset at the nudged
        // one, with the last argument telling the two apart.
        if (outline) draw_nudge_outline(dc, r, accent->extent, accent, false);
        r.offset(nudge_to_layout(accent->nudge.x, eqn->scale), nudge_to_layout(accent->nudge.y, eqn->scale));
    }
    qv::platform::rgb_color color = qv::platform::rgb_black;
    ceqn_paint_color(eqn, accent->color, color);
    const int code = accent_code_of(accent);
    // For bar codes ceqn_layout_accent stored the bar thickness in the node's code. It is clamped
    // to at least 1 so every bar shows. Example: t 2 with top 10 and bottom 20 fills rows 10 to 12
    // and 18 to 20.
    const int t = std::max(accent->code, 1);
    const bool vector = is_vector_output();
    if (code == caccent_midbar || code == caccent_vertical_bar) {
        if (!vector) {
            fill_bar(dc, r, color);
        } else {
            qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
            if (code == caccent_midbar) {
                // In vector output a bar is a 1-wide line: the midbar along the rectangle's top,
                // the vertical bar down its middle.
                vector_line(dc, r.left, r.top, r.right, r.top);
            } else {
                const int mid = (r.left + r.right) / 2;
                vector_line(dc, mid, r.top, mid, r.bottom);
            }
        }
    } else if (code == caccent_double_bar) {
        if (!vector) {
            fill_bar(dc, myrect_of(r.left, r.top, r.right, r.top + t), color);
            fill_bar(dc, myrect_of(r.left, r.bottom - t, r.right, r.bottom), color);
        } else {
            qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
            vector_line(dc, r.left, r.top, r.right, r.top);
            vector_line(dc, r.left, r.bottom, r.right, r.bottom);
        }
    } else if (code == caccent_double_vertical_bar) {
        if (!vector) {
            fill_bar(dc, myrect_of(r.left, r.top, r.left + t, r.bottom), color);
            fill_bar(dc, myrect_of(r.right - t, r.top, r.right, r.bottom), color);
        } else {
            qv::platform::scoped_pen p(*dc, qv::platform::pen{qv::platform::pen_style::solid, 1, color});
            vector_line(dc, r.left, r.top, r.left, r.bottom);
            vector_line(dc, r.right, r.top, r.right, r.bottom);
        }
    } else {
        myfont font;
        eqn->font_for_node(accent, font);
        // The node's font size is in points; the painter wants layout units.
        font.size = eqn->to_layout(font.size);
        const qv::platform::rgb_color previous = dc->set_text_color(color);
        // As for characters, the origin offset is removed from the left edge. The baseline is
        // found from the ink bottom, because the accent's box was set to its glyph's ink size.
        painter->draw_char(dc, font, r.left - accent->cell.origin_x, r.bottom + accent->cell.glyph_box().top,
                           accent->cell.code);
        dc->set_text_color(previous);
    }
    if (!accent->nudge.is_zero() && outline) draw_nudge_outline(dc, r, accent->extent, accent, true);
}
