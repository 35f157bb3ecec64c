#include "export/svg/svg_body.h"

#include "core/model/ceq.h"
#include "core/services/ceqn_auto_style.h"
#include "core/tables/ceqn_vocabulary.h"
#include "export/svg/svg_figures.h"
#include "export/svg/svg_stretchy.h"
#include "export/svg/svg_text.h"

namespace {

void draw_stretchy(svg_writer_state& w, const epsf_t* first) { svg_stretchy_drawer(first->node->subkind)(w, first); }

}  // namespace

svg_drawer svg_body_drawer(const ceq* node) {
    if (node == nullptr) return nullptr;
    switch (node->kind) {
        case ceq_kind_box:
            return svg_write_box_rules;
        case ceq_kind_template:
            return node->subkind == ctempl_code_box ? svg_write_box_background : nullptr;
        case ceq_kind_char:
            switch (node->subkind) {
                case ceq_char_typed:
                    return svg_write_typed_chars;
                case ceq_char_symbol:
                    return svg_write_symbol_chars;
                case ceq_char_double_byte:
                    return svg_write_twobyte_chars;
                default:
                    return nullptr;
            }
        case ceq_kind_accent:
            return svg_write_accent;
        case ceq_kind_stretchy:
            return draw_stretchy;
        case ceq_kind_largeop:
            return svg_write_largeop;
        case ceq_kind_widesymbol:
            return svg_write_widesymbol;
        case ceq_kind_integral:
            return svg_write_integral_element;
        default:
            return nullptr;
    }
}

void svg_write_body(svg_writer_state& w, const picture_records& records) {
    records.for_each_entry([&](const epsf_t& head) {
        if (const svg_drawer draw = svg_body_drawer(head.node)) draw(w, &head);
    });
}
