// The size pass after a Plain TeX read: the reader makes every node at full size; this walk gives
// each the level its place calls for, template by template. A node whose size a prefix fixed
// ("\scriptstyle" ...) keeps its level and so does everything below it.

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/plaintex/plain_tex.h"
#include "layout/plaintex/plain_tex_nodes.h"

using plain_tex_nodes::child;

namespace {

bool fixed(const ceq* n) { return n == nullptr || n->has_flag(CEQ_HAS_SIZE); }

void set(ceq* n, int level) {
    if (!fixed(n)) n->size_level = level;
}

int S(int level) { return script_size_level(level); }
int Y(int level) { return symbol_size_level(level); }

void accents(ceq* n, int level) {
    const cinfo_char* info = ceq_char_info(n);
    for (ceq* a = info != nullptr ? info->accents : nullptr; a != nullptr; a = a->next_accent) a->size_level = level;
}

void phantom(ceq* n, int level) {
    auto* record = dynamic_cast<cinfo_phantom*>(n->info);
    if (record == nullptr || record->content == nullptr) return;
    set(record->content, level);
    plain_tex_fix_tree(level, record->content);
}

// An integral's sign: a stretchy one at the level, a glyph at the symbol size.
void sign(ceq* n, int level) { set(n, n != nullptr && n->kind == ceq_kind_stretchy ? level : Y(level)); }

void fix_template(int l, ceq* t) {
    ceq* c1 = child(t, 0);
    ceq* c2 = child(t, 1);
    ceq* c3 = child(t, 2);
    ceq* c4 = child(t, 3);
    const auto F = [](int level, ceq* n) { plain_tex_fix_tree(level, n); };
    switch (t->subkind) {
        case ctempl_code_left_right:
            F(l, c1);
            set(c2, l);
            set(c3, l);
            break;
        case ctempl_code_left:
            F(l, c1);
            set(c2, l);
            break;
        case ctempl_code_right:
        case ctempl_code_under:
        case ctempl_code_over:
        case ctempl_code_left_accent:
        case ctempl_code_upper_accent:
        case ctempl_code_right_accent:
        case ctempl_code_wide:
            F(l, c1);
            set(c2, l);
            break;
        case ctempl_code_upper_horizontal:
        case ctempl_code_lower_horizontal:
            F(S(l), c2);
            set(c3, l);
            F(l, c1);
            break;
        case ctempl_code_mid:
        case ctempl_code_slash_fraction:
        case ctempl_code_diagonal_fraction:
            F(l, c1);
            set(c3, l);
            F(l, c2);
            break;
        case ctempl_code_vertical_fraction:
            F(l, c2);
            set(c3, l);
            F(l, c1);
            break;
        case ctempl_code_script_vertical_fraction:
        case ctempl_code_arrow_under_over_box:
            F(S(l), c2);
            set(c3, l);
            F(S(l), c1);
            break;
        case ctempl_code_script_diagonal_fraction:
            F(S(l), c1);
            set(c3, l);
            F(S(l), c2);
            break;
        case ctempl_code_sqrt:
            set(c2, l);
            F(l, c1);
            break;
        case ctempl_code_root_of:
            set(c3, l);
            F(S(l), c2);
            F(l, c1);
            break;
        case ctempl_code_division:
        case ctempl_code_equation:
        case ctempl_code_rdivision:
            F(l, c1);
            break;
        case ctempl_code_division_quotient:
        case ctempl_code_buildrel:
        case ctempl_code_rdivision_quotient:
            F(l, c1);
            F(l, c2);
            break;
        case ctempl_code_subscript_superscript:
        case ctempl_code_lsubscript_lsuperscript:
            F(S(l), c2);
            F(S(l), c1);
            break;
        case ctempl_code_subscript:
        case ctempl_code_superscript:
        case ctempl_code_lsubscript:
        case ctempl_code_lsuperscript:
            F(S(l), c1);
            break;
        case ctempl_code_under_over_script:
            F(l, c1);
            F(S(l), c3);
            F(S(l), c2);
            break;
        case ctempl_code_under_script:
        case ctempl_code_over_script:
            F(l, c1);
            F(S(l), c2);
            break;
        case ctempl_code_op_sub_super:
        case ctempl_code_op_under_over:
            F(Y(l), c1);
            F(S(l), c3);
            F(S(l), c2);
            break;
        case ctempl_code_op_sub:
        case ctempl_code_op_super:
        case ctempl_code_op_under:
        case ctempl_code_op_over:
            F(Y(l), c1);
            F(S(l), c2);
            break;
        case ctempl_code_int_box:
            sign(c2, l);
            F(l, c1);
            break;
        case ctempl_code_int_sub_box:
        case ctempl_code_int_under_box:
            sign(c3, l);
            F(S(l), c2);
            F(l, c1);
            break;
        case ctempl_code_int_sub_super_box:
        case ctempl_code_int_under_over_box:
            sign(c4, l);
            F(S(l), c3);
            F(S(l), c2);
            F(l, c1);
            break;
        case ctempl_code_op_box:
            set(c2, Y(l));
            F(l, c1);
            break;
        case ctempl_code_op_sub_box:
        case ctempl_code_op_under_box:
            set(c3, Y(l));
            F(S(l), c2);
            F(l, c1);
            break;
        case ctempl_code_op_sub_super_box:
        case ctempl_code_op_under_over_box:
            set(c4, Y(l));
            F(S(l), c3);
            F(S(l), c2);
            F(l, c1);
            break;
        case ctempl_code_arrow_under_box:
        case ctempl_code_arrow_over_box:
            set(c2, l);
            F(S(l), c1);
            break;
        case ctempl_code_underarrow:
        case ctempl_code_overarrow:
            set(c2, l);
            F(l, c1);
            break;
        case ctempl_code_matrix:
            for (ceq* column = c1; column != nullptr; column = column->next) {
                set(column, t->size_index());
                for (ceq* cell = column->first_child; cell != nullptr; cell = cell->next) F(l, cell);
            }
            break;
        case ctempl_code_negate:
        case ctempl_code_box:
            F(l, c1);
            if (c2 != nullptr) c2->size_level = l;
            break;
        default:
            break;
    }
}

}  // namespace

ceq* plain_tex_fix_tree(int level, ceq* node) {
    if (fixed(node)) return node;
    node->size_level = level;
    ceq* last = node;
    for (ceq* c = node->first_child; c != nullptr; c = c->next) {
        last = c;
        if (fixed(c)) continue;
        c->size_level = level;
        switch (c->kind) {
            case ceq_kind_box:
                plain_tex_fix_tree(level, c);
                break;
            case ceq_kind_template:
                fix_template(level, c);
                break;
            case ceq_kind_char:
                accents(c, level);
                break;
            case ceq_kind_vphantom:
                phantom(c, level);
                break;
            default:
                break;
        }
    }
    return last;
}

void plain_tex_fix_node(int level, ceq* node) {
    if (fixed(node)) return;
    node->size_level = level;
    switch (node->kind) {
        case ceq_kind_multibox:
            for (ceq* row = node->first_child; row != nullptr; row = row->next) plain_tex_fix_tree(level, row);
            break;
        case ceq_kind_template:
            fix_template(level, node);
            break;
        case ceq_kind_char:
            accents(node, level);
            break;
        case ceq_kind_vphantom:
            phantom(node, level);
            break;
        case ceq_kind_box:
            plain_tex_fix_tree(level, node);
            break;
        default:
            break;
    }
}
