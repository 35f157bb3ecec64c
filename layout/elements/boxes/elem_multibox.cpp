#include "layout/elements/boxes/elem_multibox.h"

#include <cstdint>
#include <memory>

#include "core/base/failure_codes.h"
#include "core/base/myclassarray.h"
#include "core/model/ceq_info.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_layout.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/geometry/placement.h"
#include "layout/glyphs/glyph_painter.h"
#include "platform/draw/draw_context.h"
#include "platform/system/system.h"

constinit const celem_multibox celem_multibox::instance;
constinit const celem_rowbox celem_rowbox::instance;

namespace {

// What the attribute list of a row box carries; a multi-line box carries its size level, and its
// colour (written whenever it has one) is read back with it.
constexpr std::uint32_t k_rowbox_mask =
    CEQ_HAS_SIZE | CEQ_HAS_POINTSIZE | CEQ_HAS_FACE | CEQ_HAS_COLOR | CEQ_HAS_BACKCOLOR;
constexpr std::uint32_t k_multibox_read_mask = ceqn_mask_multibox | CEQ_HAS_COLOR;

// The two numbers are written unsigned, so a negative one comes back as a number above the int
// range: it is taken modulo 2^32, which gives the value that was written. A number beyond even
// that, or an argument without digits, reads as 0.
std::int32_t number_argument(myclassarray<mystring>& list, std::uint32_t i) {
    try {
        return ceqn_import_mgr::int_arg(list, i);
    } catch (std::uint32_t code) {
        if (code != fail_unexpected_token) throw;
    }
    mystring clean;
    try {
        ceqn_import_mgr::extract_number(ceqn_import_mgr::arg(list, i)->c_str(), clean);
    } catch (std::uint32_t code) {
        if (code != fail_unexpected_token) throw;
        return 0;
    }
    std::uint64_t v = 0;
    const char* p = clean.c_str();
    if (*p < '0' || *p > '9') return 0;  // a minus sign: then the int range was left below
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > UINT32_MAX) return 0;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

void write_numbers(mystring* out, const ceq* node) {
    const auto* record = dynamic_cast<const cinfo_multibox*>(node->info);
    out->append('(');
    out->append_uint(static_cast<std::uint32_t>(record != nullptr ? record->alignment : 0));
    out->append(',');
    out->append_uint(static_cast<std::uint32_t>(record != nullptr ? record->value : 0));
    out->append(')');
}

// Reads "[attributes](alignment, value)" and makes the node with make; the node has its
// attributes. Malformed text throws 2.
template <typename Make>
ceq* read_head(ceqn_import_mgr* reader, std::uint32_t mask, int level, Make make) {
    reader->skip_blanks();
    ceq_attrib a;
    if (reader->peek() == '[') reader->read_attributes(a, mask);
    const ceqn_import_mgr::kept_list_use kept(*reader);
    std::int32_t alignment = 0, value = 0;
    try {
        if (kept.read('(', ')') < 2) throw fail_malformed_qvf;
        alignment = number_argument(kept.arguments(), 0);
        value = number_argument(kept.arguments(), 1);
    } catch (std::uint32_t code) {
        throw code == fail_unexpected_token ? fail_malformed_qvf : code;
    }
    ceq* node = make(alignment, value);
    if (node == nullptr) throw fail_out_of_memory;
    try {
        reader->apply_attributes(node, a, level);
    } catch (...) {
        ceq_free_tree(node);
        throw;
    }
    return node;
}

// Reads "{ children }" into node; read_child reads one child after its keyword (null: the list
// ends there), throwing 2 for a keyword it does not take. Any failure frees node, 5 becoming 2.
template <typename ReadChild>
ceq* read_body(ceqn_import_mgr* reader, ceq* node, ReadChild read_child) {
    try {
        reader->skip_blanks();
        if (reader->next_byte() != '{') throw fail_malformed_qvf;
        ceq* tail = nullptr;
        for (;;) {
            reader->skip_blanks();
            if (reader->peek() == '}') {
                reader->next_byte();
                break;
            }
            // The keyword is looked at before anything more is read.
            ceq* child = read_child(reader->read_keyword_view());
            if (child == nullptr) break;
            child->parent = node;
            if (tail == nullptr) {
                node->first_child = child;
            } else {
                tail->next = child;
                child->previous = tail;
            }
            tail = child;
        }
    } catch (std::uint32_t code) {
        ceq_free_tree(node);
        throw code == fail_unexpected_token ? fail_malformed_qvf : code;
    } catch (...) {
        ceq_free_tree(node);
        throw;
    }
    return node;
}

// Lines read at the box's own level, the level its layout gives them.
int line_level(const ceq* node) { return node->size_level; }

}  // namespace

// ---- multi-line box ----

ceq* celem_multibox::new_node(std::int32_t alignment, std::int32_t value) { return ceq_new_multibox(alignment, value); }

int celem_multibox::set_size_level(ceq* node, int level) const {
    if (node == nullptr) return 0;
    node->reset_layout(level);
    for (ceq* line = node->first_child; line != nullptr; line = line->next) {
        if (line->kind == ceq_kind_box) celem_box::instance.set_size_level(line, level);
    }
    return 0;
}

ceq* celem_multibox::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    ceq* node = read_head(reader, k_multibox_read_mask, level, new_node);
    const int lines_at = line_level(node);
    return read_body(reader, node, [&](std::string_view key) -> ceq* {
        if (key != "\\B") throw fail_malformed_qvf;
        return reader->read_box(0, lines_at);
    });
}

ceq* celem_multibox::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out == nullptr) return node->next;
    out->append("\\M");
    ceqn_export_mgr::write_attributes(eqn, out, node, ceqn_mask_multibox);
    write_numbers(out, node);
    out->append('{');
    // Only boxes are lines; the reader would refuse anything else and lose the whole equation.
    for (ceq* line = node->first_child; line != nullptr; line = line->next) {
        if (line->kind == ceq_kind_box) celem_box::instance.write(eqn, out, line);
    }
    out->append('}');
    return node->next;
}

void celem_multibox::draw_over_children(qv::platform::draw_context* dc, glyph_painter* painter, ceq* mb) const {
    ceqn* eqn = painter != nullptr ? painter->equation() : nullptr;
    if (dc == nullptr || eqn == nullptr || mb == nullptr || mb->first_child == nullptr) return;
    // The lines carry the multi-line box's level (set_size_level gives it to them).
    const ceq* first = mb->first_child;
    const float fs = eqn->font_size_pt_for_node(first);
    const bool reduced = ceq_is_reduced_size(first->size_index());
    const float overhang = eqn->cunit_to_layout(eqn->spacings[spacing_box_line_overhang], fs);
    float t = eqn->cunit_to_layout(eqn->spacings[reduced ? spacing_sub_bar_thickness : spacing_bar_thickness], fs);
    if (t <= 1.0f) t = 1.0f;

    qv::platform::rgb_color colour = qv::platform::rgb_black;
    ceqn_paint_color(eqn, mb->color, colour);
    qv::platform::scoped_brush b(*dc, qv::platform::brush{qv::platform::brush_style::solid, colour});
    qv::platform::scoped_pen p(
        *dc, qv::platform::pen{qv::platform::pen_style::solid, qv::platform::round_to_int(t), colour});

    const auto* record = dynamic_cast<const cinfo_multibox*>(mb->info);
    const bool centred = record != nullptr && record->alignment == multibox_align_center;
    for (const ceq* line = mb->first_child; line != nullptr && line->next != nullptr; line = line->next) {
        const bool under = line->has_flag(CEQ_UNDERLINE);
        if (!under && !line->has_flag(CEQ_UNDERLINE_FULL)) continue;
        const ceq* next = line->next;
        // Half way between this line's ink and the next one's.
        const int g = (ink_top(next) - (line->box.top + line->extent.bottom)) / 2;
        const int y = qv::platform::trunc_to_int(static_cast<double>(mb->box.top) + line->box.top +
                                                 line->extent.bottom + g - 0.5 * t);
        // A line that starts with alignment marks is ruled from where its content starts.
        int r = 0;
        if (!centred && line->first_child != nullptr && line->first_child->kind == ceq_kind_align) {
            const ceq* c = line->first_child;
            while (c != nullptr && c->kind == ceq_kind_align) c = c->next;
            r = c != nullptr ? c->box.left : line->box.width();
            if (r < 0) r = 0;
        }
        const double from = under ? static_cast<double>(mb->box.left) + line->box.left + r - overhang
                                  : static_cast<double>(mb->box.left) + r - overhang;
        const double to = under ? static_cast<double>(mb->box.left) + line->box.right + overhang
                                : static_cast<double>(mb->box.right) + overhang;
        dc->move_to({qv::platform::trunc_to_int(from), y});
        dc->line_to({qv::platform::trunc_to_int(to), y});
    }
}

// ---- row box ----

ceq* celem_rowbox::new_node(std::int32_t alignment, std::int32_t value) {
    std::unique_ptr<ceq> node(ceq_new(ceq_kind_rowbox, 0, 0));
    node->info = new cinfo_multibox(alignment, value);
    return node.release();
}

ceq* celem_rowbox::read_element(ceqn_import_mgr* reader, int level) const {
    if (reader == nullptr) return nullptr;
    ceq* node = read_head(reader, k_rowbox_mask, level, new_node);
    const int children_at = line_level(node);
    return read_body(reader, node, [&](std::string_view key) -> ceq* {
        if (key == "\\B") return reader->read_box(0, children_at);
        if (key == "\\M") return celem_multibox::instance.read_element(reader, children_at);
        throw fail_malformed_qvf;
    });
}

ceq* celem_rowbox::write(ceqn* eqn, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out == nullptr) return node->next;
    out->append("\\R");
    ceqn_export_mgr::write_attributes(eqn, out, node, k_rowbox_mask);
    write_numbers(out, node);
    out->append('{');
    ceqn_export_mgr::write_children(eqn, out, node);
    out->append('}');
    return node->next;
}
