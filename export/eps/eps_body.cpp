#include "export/eps/eps_body.h"

#include "core/model/ceq.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/eps/eps_color.h"
#include "export/eps/eps_draw_table.h"
#include "export/eps/eps_emitters.h"
#include "export/eps/eps_font_select.h"
#include "export/eps/eps_frames.h"
#include "export/eps/eps_stretchy.h"

namespace {

void draw_stretchy(eps_writer_state& w, const epsf_t* first) { eps_stretchy_drawer(first->node->subkind)(w, first); }

}  // namespace

eps_drawer eps_body_drawer(const ceq* node) {
    if (node == nullptr) return nullptr;
    switch (node->kind) {
        case ceq_kind_box:
            return eps_write_box_rules;
        case ceq_kind_template:
            return node->subkind == ctempl_code_box ? eps_write_box_background : nullptr;
        case ceq_kind_char:
            switch (node->subkind) {
                case ceq_char_typed:
                    return eps_write_char;
                case ceq_char_symbol:
                    return eps_write_char_run;
                case ceq_char_double_byte:
                    return eps_write_twobyte_chars;
                default:
                    return nullptr;
            }
        case ceq_kind_accent:
            return eps_write_rules;
        case ceq_kind_stretchy:
            return draw_stretchy;
        case ceq_kind_largeop:
            return eps_write_largeop_glyph;
        case ceq_kind_widesymbol:
            return eps_write_widesymbol_glyph;
        case ceq_kind_integral:
            return eps_write_integral_element;
        default:
            return nullptr;
    }
}

void eps_write_body(eps_writer_state& w, const picture_records& records) {
    records.for_each_entry([&](const epsf_t& head) {
        const ceq* node = head.node;
        if (node == nullptr) return;
        eps_write_setfont(w, node);
        if (node->kind != ceq_kind_box && node->kind != ceq_kind_multibox) eps_write_color(w, node->color, 0);
        if (const eps_drawer draw = eps_body_drawer(node)) draw(w, &head);
    });
}
