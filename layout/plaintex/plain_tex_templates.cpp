// The Plain TeX grammar's template steps: scripts and limits, operators, fences, fractions,
// radicals, bars, matrices; and the line restructuring that gives the infix operators and the
// large operators their operands once a whole line has been read.

#include <algorithm>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/tables/ceqn_tables.h"
#include "layout/elements/boxes/elem_box.h"
#include "layout/elements/boxes/elem_multibox.h"
#include "layout/elements/operators/elem_largeop.h"
#include "layout/plaintex/plain_tex_grammar.h"
#include "layout/plaintex/plain_tex_nodes.h"
#include "layout/plaintex/plain_tex_reader.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/templates/accents/ctempl_wide.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/ctempl_frame.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/matrix/ctempl_matrix.h"

using namespace plain_tex_nodes;

namespace {

// The matrix template holds fewer rows and columns than this.
constexpr int k_matrix_limit = 32;

// Puts chain (from its first node) in place of node `at` in at's list; `at` is unlinked.
void replace_with(ceq* at, ceq* chain) {
    if (chain == nullptr) {
        ceq_unlink(at);
        return;
    }
    ceq* last = ceq_last_sibling(chain);
    chain->previous = at->previous;
    last->next = at->next;
    if (at->previous != nullptr) at->previous->next = chain;
    if (at->next != nullptr) at->next->previous = last;
    if (at->parent != nullptr && at->parent->first_child == at) at->parent->first_child = chain;
    for (ceq* n = chain; n != nullptr; n = n->next) {
        n->parent = at->parent;
        if (n == last) break;
    }
    at->previous = at->next = nullptr;
    at->parent = nullptr;
}

// A box's children, taken out; the box node is freed.
ceq* dissolve(ceq* box) {
    ceq* first = box->first_child;
    box->first_child = nullptr;
    detach_chain(first);
    ceq_free_tree(box);
    return first;
}

// An infix operator's slots are empty boxes when its operands arrive.
void fill_slot(ceq* box, ceq* chain) {
    if (box == nullptr) {
        plain_tex_reader::free_chain(chain);
        return;
    }
    if (chain != nullptr) ceq_set_children(box, ceq_first_sibling(chain));
}

}  // namespace

// --- Line restructuring ---------------------------------------------------------------------------------

// The box an infix operator's operand goes into.
ceq* plain_tex_reader::slot(ceq* node, bool left) {
    switch (node->subkind) {
        case ctempl_code_left_right:
        case ctempl_code_equation: {
            ceq* pile = node->first_child;
            if (is_box(pile) && is_pile(pile->first_child)) pile = pile->first_child;
            return is_pile(pile) ? child(pile, left ? 0 : 1) : nullptr;
        }
        case ctempl_code_vertical_fraction:
        case ctempl_code_script_vertical_fraction:
            return child(node, left ? 1 : 0);
        default:
            return child(node, left ? 0 : 1);
    }
}

ceq* plain_tex_reader::collect_bodies(ceq* first) {
    for (ceq* n = first; n != nullptr; n = n->next) {
        if (!n->has_flag(CEQ_TEX_OPERATOR_BOX)) continue;
        n->set_flag(CEQ_TEX_OPERATOR_BOX, false);
        ceq* r = n->next;
        if (r == nullptr || is_mark(r)) continue;
        ceq* body = nullptr;
        if (is_box(r)) {
            ceq_unlink(r);
            body = dissolve(r);
        } else {
            ceq* to = r;
            while (to->next != nullptr && !is_mark(to->next)) to = to->next;
            body = cut(r, to);
        }
        body = collect_bodies(body);
        ceq* box = n->first_child;
        if (is_box(box) && body != nullptr) ceq_set_children(box, body);
    }
    return first;
}

ceq* plain_tex_reader::restructure_chain(ceq* first) {
    // The list's head may change as operands move, so the chain is held by a box while it is worked on.
    ceq* holder = new_box();
    if (holder == nullptr) return first;
    if (first != nullptr) ceq_set_children(holder, first);
    for (ceq* n = holder->first_child; n != nullptr; n = n->next) {
        if (is_box(n)) {
            ceq* inner = take_box_children(n);
            inner = collect_bodies(restructure_chain(inner));
            if (inner != nullptr) ceq_set_children(n, inner);
            continue;
        }
        if (n->has_flag(CEQ_TEX_TEMPLATE_A)) {
            ceq* d = n->previous;
            if (d != nullptr && !is_mark(d)) {
                ceq* operand = nullptr;
                if (is_box(d)) {
                    ceq_unlink(d);
                    operand = dissolve(d);
                } else {
                    ceq* from = d;
                    while (from->previous != nullptr && !is_mark(from->previous)) from = from->previous;
                    operand = cut(from, d);
                }
                fill_slot(slot(n, true), operand);
            }
        }
        if (n->has_flag(CEQ_TEX_TEMPLATE_B)) {
            ceq* d = n->next;
            if (d != nullptr && !is_mark(d)) {
                ceq* operand = nullptr;
                if (is_box(d)) {
                    ceq_unlink(d);
                    operand = restructure_chain(dissolve(d));
                } else {
                    ceq* to = d;
                    while (to->next != nullptr && !is_mark(to->next) && !to->next->has_flag(CEQ_TEX_TEMPLATE_A))
                        to = to->next;
                    operand = cut(d, to);
                }
                fill_slot(slot(n, false), collect_bodies(operand));
            }
        }
        n->set_flag(CEQ_TEX_TEMPLATE_A | CEQ_TEX_TEMPLATE_B, false);
    }
    ceq* result = collect_bodies(holder->first_child);
    result = take_box_children(holder);
    ceq_free_tree(holder);
    return result;
}

ceq* plain_tex_reader::take_box_children(ceq* box) {
    ceq* first = box->first_child;
    box->first_child = nullptr;
    detach_chain(first);
    return first;
}

ceq* plain_tex_reader::flatten(ceq* first) {
    ceq* holder = new_box();
    if (holder == nullptr) return first;
    if (first != nullptr) ceq_set_children(holder, first);
    for (ceq* n = holder->first_child; n != nullptr;) {
        if (is_box(n)) {
            ceq* inner = take_box_children(n);
            ceq* next = n->next;
            replace_with(n, inner);
            ceq_free_tree(n);
            n = inner != nullptr ? inner : next;
            continue;
        }
        n = n->next;
    }
    ceq* result = take_box_children(holder);
    ceq_free_tree(holder);
    return result;
}

ceq* plain_tex_reader::restructure_line(ceq* chain) {
    if (chain == nullptr) return nullptr;
    // A pile standing alone as a line is the line.
    if (is_pile(chain) && chain->next == nullptr && chain->previous == nullptr) return chain;
    ceq* first = collect_bodies(restructure_chain(first_of(chain)));
    first = flatten(first);
    return first != nullptr ? ceq_last_sibling(first) : nullptr;
}

// --- Scripts, limits and operators -----------------------------------------------------------------------

ceq* plain_tex_reader::unwrap(ceq* v) {
    if (is_box(v)) return dissolve(v);
    if (is_pile(v)) return ctempl_equation::new_node(v);
    return v;
}

bool plain_tex_reader::takes_limits(ceq* base) {
    if (base == nullptr) return false;
    ceq* last = is_box(base) ? ceq_last_sibling(base->first_child) : ceq_last_sibling(base);
    if (last == nullptr || last->kind != ceq_kind_char || last->style != 1) return false;
    const cinfo_char* info = ceq_char_info(last);
    if (info == nullptr || info->function < 0) return false;
    return ceqn_function_at(info->function)->value == 0;
}

ceq* plain_tex_reader::limited_op(ceq* op, std::int32_t limits, ceq* sub, ceq* super) {
    const bool integral = op->kind == ceq_kind_integral || op->kind == ceq_kind_stretchy;
    const bool with_limits = limits == TK_LIMITS;
    std::int32_t code = 0;
    if (sub == nullptr) {
        code = integral ? ctempl_code_int_box : ctempl_code_op_box;
    } else if (super == nullptr) {
        code = integral ? (with_limits ? ctempl_code_int_under_box : ctempl_code_int_sub_box)
                        : (with_limits ? ctempl_code_op_under_box : ctempl_code_op_sub_box);
    } else {
        code = integral ? (with_limits ? ctempl_code_int_under_over_box : ctempl_code_int_sub_super_box)
                        : (with_limits ? ctempl_code_op_under_over_box : ctempl_code_op_sub_super_box);
    }
    ceq* body = new_box();
    ceq* t = template_with(
        code, {body, sub != nullptr ? boxed(sub) : nullptr, super != nullptr ? boxed(super) : nullptr, op});
    if (t == nullptr) return nullptr;
    t->set_flag(CEQ_TEX_OPERATOR_BOX, true);
    apply_environment(t);
    return t;
}

ceq* plain_tex_reader::scripts(ceq* base, std::int32_t limits, ceq* sub, ceq* super) {
    const bool as_limits = limits == 0 ? takes_limits(base) : limits == TK_LIMITS;
    if (as_limits) {
        const std::int32_t code = sub != nullptr && super != nullptr ? ctempl_code_under_over_script
                                  : sub != nullptr                   ? ctempl_code_under_script
                                                                     : ctempl_code_over_script;
        ceq* b = boxed(base);
        ceq* t =
            template_with(code, {b, sub != nullptr ? boxed(sub) : nullptr, super != nullptr ? boxed(super) : nullptr});
        if (t != nullptr) apply_environment(t);
        return t;
    }
    const bool empty = is_box(base) && base->first_child == nullptr;
    std::int32_t code = 0;
    if (sub != nullptr && super != nullptr) {
        code = empty ? ctempl_code_lsubscript_lsuperscript : ctempl_code_subscript_superscript;
    } else if (sub != nullptr) {
        code = empty ? ctempl_code_lsubscript : ctempl_code_subscript;
    } else {
        code = empty ? ctempl_code_lsuperscript : ctempl_code_superscript;
    }
    ceq* t = template_with(code, {sub != nullptr ? boxed(sub) : nullptr, super != nullptr ? boxed(super) : nullptr});
    if (t == nullptr) return nullptr;
    ceq* before = unwrap(base);
    if (before != nullptr) {
        ceq* first = first_of(before);
        ceq_append_siblings(first, t);
        apply_environment(first);
    } else {
        apply_environment(t);
    }
    return t;
}

ceq* plain_tex_reader::baseless_scripts(ceq* sub, ceq* super) {
    const std::int32_t code = sub != nullptr && super != nullptr ? ctempl_code_subscript_superscript
                              : sub != nullptr                   ? ctempl_code_subscript
                                                                 : ctempl_code_superscript;
    ceq* t = template_with(code, {sub != nullptr ? boxed(sub) : nullptr, super != nullptr ? boxed(super) : nullptr});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::operator_name(ceq* group, bool with_limits, ceq* sub, ceq* super) {
    if (with_limits) return scripts(group, TK_LIMITS, sub, super);
    return scripts(group, TK_NOLIMITS, sub, super);
}

ceq* plain_tex_reader::mathop(ceq* operand, std::int32_t limits, ceq* sub, ceq* super) {
    const bool with_limits = limits == TK_LIMITS;
    std::int32_t code = 0;
    if (sub != nullptr && super != nullptr) {
        code = with_limits ? ctempl_code_op_under_over : ctempl_code_op_sub_super;
    } else if (sub != nullptr) {
        code = with_limits ? ctempl_code_op_under : ctempl_code_op_sub;
    } else {
        code = with_limits ? ctempl_code_op_over : ctempl_code_op_super;
    }
    ceq* t = template_with(
        code, {boxed(operand), sub != nullptr ? boxed(sub) : nullptr, super != nullptr ? boxed(super) : nullptr});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::arrow_text(ceq* arrow, ceq* under, ceq* over) {
    const std::int32_t code = under != nullptr && over != nullptr ? ctempl_code_arrow_under_over_box
                              : under != nullptr                  ? ctempl_code_arrow_under_box
                                                                  : ctempl_code_arrow_over_box;
    ceq* t = template_with(code,
                           {under != nullptr ? boxed(under) : nullptr, over != nullptr ? boxed(over) : nullptr, arrow});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::division(bool right, ceq* a, ceq* b) {
    const std::int32_t code = right ? (b != nullptr ? ctempl_code_rdivision_quotient : ctempl_code_rdivision)
                                    : (b != nullptr ? ctempl_code_division_quotient : ctempl_code_division);
    ceq* t = template_with(code, {boxed(a), b != nullptr ? boxed(b) : nullptr,
                                  stretchy(right ? cvariable_code_rdivision : cvariable_code_division)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::horizontal_brace(bool over, ceq* a, ceq* b) {
    const std::int32_t code = over ? (b != nullptr ? ctempl_code_upper_horizontal : ctempl_code_over)
                                   : (b != nullptr ? ctempl_code_lower_horizontal : ctempl_code_under);
    ceq* t = template_with(code, {boxed(a), b != nullptr ? boxed(b) : nullptr,
                                  stretchy(over ? cvariable_code_overbrace : cvariable_code_underbrace)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::wide_accent(std::int32_t token, ceq* a) {
    ceq* symbol = celem_widesymbol::new_node(token == TK_WIDEHAT     ? ceqn_symbol_widehat
                                             : token == TK_WIDETILDE ? ceqn_symbol_widetilde
                                                                     : ceqn_symbol_widetriangle);
    ceq* t = template_with(ctempl_code_wide, {boxed(a), symbol});
    if (t != nullptr) apply_environment(t);
    return t;
}

// --- Fences, fractions, radicals, bars ----------------------------------------------------------------------

ceq* plain_tex_reader::fence(std::int32_t open, ceq* left, ceq* a, std::int32_t close, ceq* right) {
    ceq* t = nullptr;
    if (left != nullptr && right != nullptr) {
        t = template_with(ctempl_code_left_right, {boxed(a), left, right});
    } else if (left != nullptr) {
        t = template_with(ctempl_code_left, {boxed(a), left});
    } else {
        t = template_with(ctempl_code_right, {boxed(a), right});
    }
    if (t == nullptr) return nullptr;
    if (auto* record = dynamic_cast<cinfo_align*>(t->info)) {
        record->mode = open == TK_BLEFT && close == TK_BRIGHT ? 1 : open == TK_CLEFT && close == TK_CRIGHT ? 2 : 0;
    }
    apply_environment(t);
    return t;
}

ceq* plain_tex_reader::cases(ceq* group) {
    ceq* t = template_with(ctempl_code_left, {boxed(group), stretchy(cvariable_code_lbrace)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::binomial(ceq* a, ceq* b) {
    ceq* fence = ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rparen);
    ceq* rel = ctempl_buildrel::new_node();
    if (fence == nullptr || rel == nullptr) {
        ceq_free_tree(fence);
        ceq_free_tree(rel);
        free_chain(a);
        free_chain(b);
        return nullptr;
    }
    ceq_fill_box(rel->first_child, a);
    ceq* second = rel->first_child->next;
    if (b != nullptr) ceq_set_children(second, first_of(b));
    ceq_set_children(fence->first_child, rel);
    apply_environment(fence);
    return fence;
}

ceq* plain_tex_reader::radical(bool closed, ceq* index, ceq* a) {
    ceq* t = index == nullptr
                 ? template_with(ctempl_code_sqrt, {boxed(a), stretchy(cvariable_code_sqrt)})
                 : template_with(ctempl_code_root_of, {boxed(a), boxed(index), stretchy(cvariable_code_sqrt)});
    if (t == nullptr) return nullptr;
    if (auto* record = dynamic_cast<cinfo_align*>(t->info)) record->value = closed ? 1 : 0;
    apply_environment(t);
    return t;
}

ceq* plain_tex_reader::fraction(std::int32_t token, ceq* a, ceq* b) {
    const std::int32_t code = token == TK_TFRAC ? ctempl_code_script_vertical_fraction : ctempl_code_vertical_fraction;
    ceq* t = template_with(code, {boxed(b), boxed(a), stretchy(cvariable_code_horizontal_line)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::decoration(std::int32_t token, ceq* a) {
    std::int32_t code = ctempl_code_over;
    std::int32_t mark = cvariable_code_horizontal_line;
    switch (token) {
        case TK_OVERLEFTARROW:
            code = ctempl_code_overarrow;
            mark = cvariable_code_leftarrow;
            break;
        case TK_OVERRIGHTARROW:
            code = ctempl_code_overarrow;
            mark = cvariable_code_rightarrow;
            break;
        case TK_OVERLEFTRIGHTARROW:
            code = ctempl_code_overarrow;
            mark = cvariable_code_leftrightarrow;
            break;
        case TK_UNDERLEFTARROW:
            code = ctempl_code_underarrow;
            mark = cvariable_code_leftarrow;
            break;
        case TK_UNDERRIGHTARROW:
            code = ctempl_code_underarrow;
            mark = cvariable_code_rightarrow;
            break;
        case TK_UNDERLEFTRIGHTARROW:
            code = ctempl_code_underarrow;
            mark = cvariable_code_leftrightarrow;
            break;
        case TK_OVERLINE:
            code = ctempl_code_over;
            mark = cvariable_code_horizontal_line;
            break;
        case TK_OVEREQ:
            code = ctempl_code_over;
            mark = cvariable_code_horizontal_double_line;
            break;
        case TK_UNDERLINE:
            code = ctempl_code_under;
            mark = cvariable_code_horizontal_line;
            break;
        case TK_UNDEREQ:
            code = ctempl_code_under;
            mark = cvariable_code_horizontal_double_line;
            break;
        case TK_OVERBRACKET:
            code = ctempl_code_over;
            mark = cvariable_code_overbracket;
            break;
        case TK_UNDERBRACKET:
            code = ctempl_code_under;
            mark = cvariable_code_underbracket;
            break;
        case TK_OVERPAREN:
            code = ctempl_code_over;
            mark = cvariable_code_overparen;
            break;
        case TK_UNDERPAREN:
            code = ctempl_code_under;
            mark = cvariable_code_underparen;
            break;
        default:
            break;
    }
    ceq* t = template_with(code, {boxed(a), stretchy(mark)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::buildrel(ceq* over, ceq* relation) {
    // The template's first box is the one drawn on top, as TeX sets the text over the relation.
    ceq* t = template_with(ctempl_code_buildrel, {boxed(over), boxed(relation)});
    if (t != nullptr) apply_environment(t);
    return t;
}

ceq* plain_tex_reader::vphantom(ceq* a) {
    if (is_box(a) && a->first_child == nullptr) return a;
    ceq* n = ceq_new(ceq_kind_vphantom, 0, 0);
    if (n == nullptr) return nullptr;
    auto* record = new cinfo_phantom;
    record->content = boxed(a);
    n->info = record;
    apply_environment(n);
    return n;
}

ceq* plain_tex_reader::fraction_with_delimiters(bool with_bar, ceq* a, ceq* left, ceq* right, ceq* b) {
    ceq* inner = nullptr;
    if (with_bar) {
        inner = template_with(ctempl_code_vertical_fraction,
                              {boxed(b), boxed(a), stretchy(cvariable_code_horizontal_line)});
    } else {
        ceq* pile = ceq_new_multibox(1, 0);
        ceq* top = new_box();
        ceq* bottom = new_box();
        ceq_fill_box(top, a);
        ceq_fill_box(bottom, b);
        ceq_set_children(pile, top);
        ceq_append_siblings(top, bottom);
        ceq* parens = ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rparen);
        ceq_set_children(parens->first_child, ctempl_equation::new_node(pile));
        inner = parens;
    }
    ceq* t = template_with(ctempl_code_left_right, {boxed(inner), left, right});
    if (t != nullptr) apply_environment(t);
    return t;
}

// --- Matrices ------------------------------------------------------------------------------------------------

ceq* plain_tex_reader::make_matrix(ceq* group) {
    // The rows' cells: runs between alignment marks. Counted first, so that a group the matrix
    // cannot hold is kept as it was rather than losing its cells.
    std::vector<ceq*> rows;
    if (is_box(group)) {
        rows.push_back(group);
    } else if (is_pile(group)) {
        for (ceq* r = group->first_child; r != nullptr; r = r->next) rows.push_back(r);
    } else {
        return nullptr;
    }
    int columns = 0;
    for (ceq* r : rows) {
        int cells = 1;
        for (ceq* c = r->first_child; c != nullptr; c = c->next) cells += is_mark(c) ? 1 : 0;
        columns = std::max(columns, cells);
    }
    const int row_count = static_cast<int>(rows.size());
    if (row_count >= k_matrix_limit || columns >= k_matrix_limit) return nullptr;
    if (row_count == 1 && columns < 2) return nullptr;
    std::int32_t halign = 1;
    std::int32_t valign = 0;
    if (is_pile(group) && group->has_flag(CEQ_TEX_MULTILINE)) {
        const auto* record = static_cast<const cinfo_multibox*>(group->info);
        halign = record->alignment;
        valign = record->value;
    }
    ceq* matrix = ctempl_matrix::new_node(columns, row_count, halign, valign);
    if (matrix == nullptr) return nullptr;
    for (int r = 0; r < row_count; ++r) {
        ceq* row = rows[static_cast<std::size_t>(r)];
        ceq* chain = take_box_children(row);
        int column = 0;
        while (chain != nullptr) {
            ceq* end = chain;
            while (end != nullptr && !is_mark(end)) end = end->next;
            ceq* rest = end != nullptr ? end->next : nullptr;
            ceq* cell_first = end == chain ? nullptr : chain;
            if (end != nullptr) {
                if (end->previous != nullptr) end->previous->next = nullptr;
                end->previous = end->next = nullptr;
                ceq_free_tree(end);
            }
            if (rest != nullptr) rest->previous = nullptr;
            ceq* cell = child(child(matrix, column), r);
            if (cell_first != nullptr) ceq_set_children(cell, cell_first);
            ++column;
            chain = rest;
            if (end == nullptr) break;
        }
    }
    free_chain(group);
    apply_environment(matrix);
    return matrix;
}

ceq* plain_tex_reader::pmatrix(ceq* group) {
    ceq* matrix = make_matrix(group);
    ceq* parens = ctempl_left_right::new_node(cvariable_code_lparen, cvariable_code_rparen);
    if (parens == nullptr) {
        if (matrix != nullptr) ceq_free_tree(matrix);
        return nullptr;
    }
    // A group the matrix cannot hold stays inside the parentheses as it was.
    ceq* content = matrix != nullptr ? matrix : group;
    if (is_box(content)) {
        ceq_fill_box(parens->first_child, content);
    } else if (content != nullptr) {
        ceq_set_children(parens->first_child, content);
    }
    apply_environment(parens);
    return parens;
}

ceq* plain_tex_reader::bordermatrix(ceq* group) {
    ceq* matrix = make_matrix(group);
    return matrix != nullptr ? matrix : group;
}
