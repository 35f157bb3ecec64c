#include "layout/geometry/row_spacing.h"

#include <algorithm>
#include <cstdint>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/services/ceqn_auto_style.h"
#include "core/services/ceqn_element.h"
#include "core/services/ceqn_layout.h"

namespace {

// Gap table row 11.
constexpr int gap_function_row = 11;
constexpr int gap_function_around = 0;
constexpr int gap_function_inside = 1;
constexpr int gap_switch_first_column = 2;
constexpr int gap_last_switched_level = 8;
constexpr int gap_flag_column = 10;
constexpr int flag_separate_alnum = 2;
constexpr int flag_comma_decimal = 4;
constexpr int flag_no_function_gap_in_scripts = 8;

constexpr int code_comma = 44;

constexpr int accent_before = 0;
constexpr int accent_after = 1;

bool is_script_level(int level) { return ceq_is_script_size(level) || ceq_is_script_script_size(level); }

bool is_char_of(const ceq* n, int char_class) {
    return n != nullptr && n->kind == ceq_kind_char && n->subkind == char_class;
}
bool is_typed(const ceq* n) { return is_char_of(n, ceq_char_typed); }
bool is_symbol(const ceq* n) { return is_char_of(n, ceq_char_symbol); }
bool is_wide(const ceq* n) { return is_char_of(n, ceq_char_double_byte); }
bool is_spaced_char(const ceq* n) { return is_typed(n) || is_symbol(n) || is_wide(n); }
bool is_template(const ceq* n) { return n != nullptr && n->kind == ceq_kind_template; }
bool is_function(const ceq* n) { return n->style == ceqn_style_function; }
bool in_ordinary_group(int c) {
    return c == spacing_class_ordinary || c == spacing_class_alphabet || c == spacing_class_numeric;
}

bool has_accent_at(const ceq* n, int position) {
    const cinfo_char* info = ceq_char_info(n);
    return info != nullptr && info->accent_slot[position] != nullptr;
}

int table_class_typed(const ceq* n) { return ceqn_char_class(n->code); }
int table_class_symbol(const ceq* n) { return ceqn_symbol_at(n->code)->spacing_class; }
int own_or(const ceq* n, int table) { return n->has_flag(CEQ_HAS_CLASS) ? n->spacing_class : table; }
int class_typed(const ceq* n) { return own_or(n, table_class_typed(n)); }
int class_symbol(const ceq* n) { return own_or(n, table_class_symbol(n)); }
int class_wide(const ceq* n) { return own_or(n, spacing_class_ordinary); }

int template_left(const ceq* t) {
    const ceqn_element* e = template_element_for_code(t->subkind);
    return e != nullptr ? e->left_spacing_class() : spacing_class_ordinary;
}
int template_right(const ceq* t) {
    const ceqn_element* e = template_element_for_code(t->subkind);
    return e != nullptr ? e->right_spacing_class() : spacing_class_ordinary;
}

bool is_plus_or_minus(const ceq* n) { return n->code == ceqn_symbol_plus || n->code == ceqn_symbol_minus; }

bool is_script(int code) { return ctempl_in_family(code, ctempl_family_script); }
// A script template with a subscript (superscript) alone after its base.
bool is_lone_subscript(int code) {
    const ctempl_script_sides s = ctempl_scripts_of(code);
    return s.lower && !s.upper && !s.before;
}
bool is_lone_superscript(int code) {
    const ctempl_script_sides s = ctempl_scripts_of(code);
    return s.upper && !s.lower && !s.before;
}

// A script template keeps the gap of its superscript (`up`) or of its subscript (`down`) from its
// neighbour, the larger of the two when it has both.
int script_gap(const ctempl_script_sides& s, int up, int down) {
    return s.upper && s.lower ? std::max(up, down) : s.upper ? up : down;
}

// The large operators and integral signs that stand in a row by themselves: they space as the
// operator templates do, by their element's classes.
bool is_operator_element(const ceq* n) {
    return n != nullptr && (n->kind == ceq_kind_largeop || n->kind == ceq_kind_integral);
}
int element_class(const ceq* n, bool right_side) {
    const ceqn_element* e = ceqn_element_for_node(n);
    if (e == nullptr) return spacing_class_ordinary;
    return right_side ? e->right_spacing_class() : e->left_spacing_class();
}

// Unary signs. A plus, minus or other sign of the binary-operator table class that starts a row or
// follows a relation, another operator (binary or large), an opening or punctuation is unary, as
// in "x = -b", "a + -b", "(-1)", "1, -2": it spaces as a single operator on both sides, what its
// left neighbour's row of the gap table gives a single operator and the single operator's row gives
// what follows.
bool is_sign(const ceq* n) {
    if (is_typed(n)) return table_class_typed(n) == spacing_class_binary_operator;
    if (is_symbol(n)) return table_class_symbol(n) == spacing_class_binary_operator;
    return false;
}
// The class a node shows the node on its right, as far as the unary rule asks (-1: none).
int class_shown_right(const ceq* n) {
    if (is_typed(n)) return class_typed(n);
    if (is_symbol(n)) return class_symbol(n);
    if (is_wide(n)) return class_wide(n);
    if (is_template(n)) return template_right(n);
    if (is_operator_element(n)) return element_class(n, true);
    return -1;
}
// Whether a sign standing after `before` (null: first in its row) is unary.
bool unary_after(const ceq* before) {
    if (before == nullptr) return true;
    const int c = class_shown_right(before);
    return c == spacing_class_binary_operator || c == spacing_class_large_operator || c == spacing_class_relation ||
           c == spacing_class_opening || c == spacing_class_punctuation;
}
const ceq* left_neighbour(const ceq* n) {
    const ceq* p = n->previous;
    while (ceqn_is_row_mark(p)) p = p->previous;
    return p;
}
bool is_unary_sign(const ceq* n) { return is_sign(n) && unary_after(left_neighbour(n)); }

// The element at a template's left or right edge as its class sees it: its content's own element
// (null when it shows none) or the template itself; the template itself too when no class is
// registered for its code.
const ceq* edge_element(const ceq* t, bool right_edge) {
    const ceqn_element* e = template_element_for_code(t->subkind);
    return e != nullptr ? e->edge_element(t, right_edge) : t;
}

// I's horizontal offset inside the template t: the box lefts of I and its ancestors below t.
int offset_inside(const ceq* inner, const ceq* t) {
    int s = 0;
    for (const ceq* n = inner; n != nullptr && n != t; n = n->parent) s += n->box.left;
    return s;
}

// What is particular to a template where it meets its row neighbours (none for a code without class).
ceqn_row_gap_traits gap_traits(const ceq* t) {
    const ceqn_element* e = template_element_for_code(t->subkind);
    return e != nullptr ? e->row_gap_traits(t) : ceqn_row_gap_traits{};
}

// What every rule of one row reads: the row's font size and the conversions at it.
class row_terms {
public:
    row_terms(ceqn* eqn, const ceq* left) : eqn_(eqn) {
        const ceq* row = left->parent;
        base_ = eqn->base_size_pt();
        row_level_ = row->size_index();
        const cunit* size = eqn->size_unit(row_level_);
        points_ = size != nullptr ? cunit_in_points(*size, base_) : base_;
        layout_size_ = eqn->to_layout(points_);
        scaled_ = row_level_ != 0 && row_level_ != ceq_level_symbol;
        ratio_ = base_ != 0.0f ? points_ / base_ : 1.0f;
    }

    float raw_length(int kind) const { return eqn_->dimension(kind, layout_size_); }
    // G: a gap kind's length, scaled for rows away from the full and symbol sizes.
    int gap_length(int kind) const { return round_to_int(raw_length(kind) * (scaled_ ? ratio_ : 1.0f)); }
    // The general character-template case rounds before the scaling and again after it.
    int gap_length_twice_rounded(int kind) const {
        const int once = round_to_int(raw_length(kind));
        return round_to_int(static_cast<float>(once) * (scaled_ ? ratio_ : 1.0f));
    }
    int unscaled_gap_length(int kind) const { return round_to_int(raw_length(kind)); }
    int spacing(spacing_index i) const { return round_to_int(eqn_->cunit_to_layout(eqn_->spacings[i], points_)); }
    int scale_row(int e) const { return scaled_ ? round_to_int(static_cast<float>(e) * ratio_) : e; }
    bool scaled() const { return scaled_; }

    // The function-name rule: the larger of the class gap and the function-name gap.
    int function_gap(int kind, const ceq* named, int level) const {
        if (!is_function(named)) return kind;
        if (is_script_level(level) && (flag_word() & flag_no_function_gap_in_scripts) != 0) return kind;
        const int around = eqn_->gap[gap_function_row][gap_function_around];
        return raw_length(around) > raw_length(kind) ? around : kind;
    }
    int flag_word() const { return eqn_->gap[gap_function_row][gap_flag_column]; }
    int gap(int a, int b, int level) const { return ceqn_gap_between(eqn_, a, b, level); }
    int table(int row, int column) const { return eqn_->gap[row][column]; }

private:
    ceqn* eqn_;
    float base_ = 0;
    float points_ = 0;
    float layout_size_ = 0;
    float ratio_ = 1;
    int row_level_ = 0;
    bool scaled_ = false;
};

int width(const myrect& r) { return r.width(); }

// A character's script weight: superscript from the first table, subscript from the second; the
// last four values apply to scripts after the character, the first four to scripts before it.
int script_weight(ceqn* eqn, const ceq* c, bool superscript, bool after, bool rounded_size) {
    const ceqn_script_weight* entry =
        superscript ? ceqn_script_weight_table1(c->code) : ceqn_script_weight_table2(c->code);
    const float values[8] = {entry->w1, entry->w2, entry->w3, entry->w4, entry->w5, entry->w6, entry->w7, entry->w8};
    const int face = eqn->face_for_node(c);
    if (face < 0 || face > 3) return 0;
    const float v = values[(after ? 4 : 0) + face];
    float size = eqn->font_size_for_node(c);
    if (rounded_size) size = static_cast<float>(round_to_int(size));
    return trunc_to_int(eqn->scale_by_base_size(v, size));
}

class pair_rules {
public:
    pair_rules(ceqn* eqn, const ceq* l, const ceq* r) : eqn_(eqn), t_(eqn, l), l_(l), r_(r) {}

    int answer();

private:
    int strut_width() const { return width(l_->previous->extent); }
    bool after_strut() const { return l_->previous != nullptr && l_->previous->kind == ceq_kind_mathstrut_h; }

    int ink_metric_sum(int g) const {
        const int w = width(l_->box) + r_->extent.left - l_->extent.right;
        const int f = std::max(w, g);
        const int m = l_->cell.advance - l_->cell.origin_x + r_->cell.origin_x;
        return m + f;
    }
    int tail_a(int kind) const;
    int tail_b(int kind, bool with_prime) const;
    int typed_typed();
    int char_char();
    int char_template();
    int template_char();
    int template_template();
    int operator_pair();
    int inner_left_answer(const ceq* inner);
    int script_after_correction(const ceq* t) const;

    ceqn* eqn_;
    row_terms t_;
    const ceq* l_;
    const ceq* r_;
};

int pair_rules::tail_a(int kind) const {
    const int g = t_.gap_length(kind);
    const int w = width(l_->box);
    const bool prime = has_accent_at(l_, accent_after);
    const bool r_primed_before = has_accent_at(r_, accent_before);
    if (!ceq_has_accents(l_) && !r_primed_before) return ink_metric_sum(g);
    const int p = t_.spacing(spacing_prime_after);
    if (ceq_has_accents(l_)) {
        if (r_primed_before) return w + p;
        // After a prime the larger of the class gap and "Prime After gap": both added set the
        // neighbour off as a factor of its own ("f' (a)").
        const int after = prime ? std::max(g, p) : g;
        if (width(l_->extent) == w && r_->extent.left == 0) return ink_metric_sum(after);
        return w + r_->cell.origin_x + after;
    }
    return w + p;
}

int pair_rules::tail_b(int kind, bool with_prime) const {
    const int g = t_.gap_length(kind);
    if (!ceq_has_accents(l_)) return ink_metric_sum(g);
    const int w = width(l_->box);
    const int q = with_prime && has_accent_at(l_, accent_after) ? t_.spacing(spacing_prime_after) : 0;
    // After a prime the larger of the class gap and "Prime After gap", as in tail A.
    if (width(l_->extent) != w || r_->extent.left != 0) {
        if (ceq_has_accents(r_)) return w + q;
        return std::max(g, q) + r_->cell.origin_x + w;
    }
    return ink_metric_sum(std::max(g, q));
}

int pair_rules::typed_typed() {
    int cl = class_typed(l_);
    if (is_unary_sign(l_)) cl = spacing_class_single_operator;
    int cr = class_typed(r_);
    if (is_sign(r_) && unary_after(l_)) cr = spacing_class_single_operator;
    if ((t_.flag_word() & flag_comma_decimal) != 0) {
        if (cl == spacing_class_numeric && r_->code == code_comma) {
            cr = spacing_class_ordinary;
        } else if (cr == spacing_class_numeric && l_->code == code_comma) {
            cl = spacing_class_ordinary;
        }
    }
    const int level = l_->size_index();
    int kind = t_.gap(cl, cr, level);
    if (in_ordinary_group(cl) && in_ordinary_group(cr)) {
        const bool exception = is_script_level(level) && (t_.flag_word() & flag_no_function_gap_in_scripts) != 0;
        const bool lf = is_function(l_);
        const bool rf = is_function(r_);
        if (!exception && lf != rf) {
            const int around = t_.table(gap_function_row, gap_function_around);
            if (t_.raw_length(around) > t_.raw_length(kind)) kind = around;
        } else if (!exception && lf && rf) {
            kind = t_.table(gap_function_row, gap_function_inside);
        }
    }
    return tail_a(kind);
}

// The class of a character on the left of a character or template pair.
int left_class(const ceq* l) {
    if (is_typed(l)) {
        return is_unary_sign(l) ? spacing_class_single_operator : class_typed(l);
    }
    if (is_wide(l)) return class_wide(l);
    return class_symbol(l);
}

// A symbol on the left of a symbol or template.
int symbol_left_class_before_symbol(const ceq* l) {
    return is_unary_sign(l) ? spacing_class_single_operator : class_symbol(l);
}

int pair_rules::char_char() {
    if (is_typed(l_) && is_typed(r_)) return typed_typed();
    const int level_l = l_->size_index();
    const int level_r = r_->size_index();
    if (is_typed(l_)) {
        const int cl = left_class(l_);
        if (is_wide(r_)) return tail_a(t_.function_gap(t_.gap(cl, class_wide(r_), level_l), l_, level_l));
        // typed, symbol
        int cr = class_symbol(r_);
        if (r_->next == nullptr && is_script_level(level_r) && is_plus_or_minus(r_)) {
            cr = spacing_class_ordinary;
        } else if (is_sign(r_) && unary_after(l_)) {
            cr = spacing_class_single_operator;
        }
        int kind = t_.gap(cl, cr, level_l);
        if (in_ordinary_group(cr)) kind = t_.function_gap(kind, l_, level_l);
        return tail_a(kind);
    }
    if (is_wide(l_)) {
        const int cl = class_wide(l_);
        if (is_typed(r_)) return tail_b(t_.function_gap(t_.gap(cl, class_typed(r_), level_l), r_, level_l), true);
        if (is_wide(r_)) return tail_b(t_.gap(cl, class_wide(r_), level_l), true);
        return tail_b(t_.function_gap(t_.gap(cl, class_symbol(r_), level_l), r_, level_r), true);
    }
    // symbol on the left
    if (is_typed(r_)) {
        int cl = class_symbol(l_);
        if (l_->previous == nullptr && is_plus_or_minus(l_) && is_script_level(level_l)) {
            cl = spacing_class_ordinary;
        } else if (is_unary_sign(l_)) {
            cl = spacing_class_single_operator;
        }
        return tail_a(t_.function_gap(t_.gap(cl, class_typed(r_), level_l), r_, level_l));
    }
    if (is_wide(r_)) {
        const int cl = is_unary_sign(l_) ? spacing_class_single_operator : class_symbol(l_);
        return tail_b(t_.gap(cl, class_wide(r_), level_l), false);
    }
    const int cl = symbol_left_class_before_symbol(l_);
    const int cr = is_sign(r_) && unary_after(l_) ? spacing_class_single_operator : class_symbol(r_);
    return tail_b(t_.gap(cl, cr, level_l), true);
}

int pair_rules::char_template() {
    const int code = r_->subkind;
    const int w = width(l_->box);
    if (const ceq* inner = edge_element(r_, false); inner != nullptr && inner != r_) {
        const int a = ceqn_pair_advance(eqn_, l_, inner);
        return offset_inside(inner, r_) < a ? a : w;
    }
    // The script gaps are read only for a script template: most templates take the class gap.
    const auto sup = [&] { return t_.spacing(spacing_sup_before); };
    const auto sub = [&] { return t_.spacing(spacing_sub_before); };
    const int level = l_->size_index();
    const int right_class = template_left(r_);
    const int cl = is_symbol(l_) ? symbol_left_class_before_symbol(l_) : left_class(l_);
    auto general = [&](bool with_function) {
        int kind = t_.gap(cl, right_class, level);
        if (with_function) kind = t_.function_gap(kind, l_, level);
        return t_.gap_length_twice_rounded(kind);
    };
    const ctempl_script_sides scripts = ctempl_scripts_of(code);
    int z;
    if (is_typed(l_)) {
        if (in_ordinary_group(cl) && is_script(code)) {
            z = script_gap(scripts, sup(), sub());
            // Scripts after the character tuck under or over its ink by its script weight.
            if (!scripts.before) {
                const auto weight = [&](bool superscript) { return script_weight(eqn_, l_, superscript, true, true); };
                z -= scripts.upper && scripts.lower ? std::min(weight(true), weight(false)) : weight(scripts.upper);
            }
        } else {
            z = general(true);
        }
        if (ceq_has_accents(l_) && width(l_->extent) != w) return w + z;
        return l_->cell.advance - l_->cell.origin_x + z;
    }
    if (is_wide(l_)) {
        // After a wide symbol one script keeps the subscript's gap, two the larger.
        if (is_script(code)) {
            z = scripts.upper && scripts.lower ? std::max(sup(), sub()) : sub();
        } else {
            z = general(false);
        }
    } else if (in_ordinary_group(cl) && is_script(code)) {
        z = script_gap(scripts, sup(), sub());
    } else {
        z = general(false);
    }
    const int own_advance = l_->cell.advance - l_->cell.origin_x;
    if (!ceq_has_accents(l_)) return own_advance + z;
    const int prime = has_accent_at(l_, accent_after) ? t_.spacing(spacing_prime_after) : 0;
    return (width(l_->extent) != w ? w : own_advance) + std::max(z, prime);
}

// A template whose last inner element decides its advance to the right neighbour.
int pair_rules::inner_left_answer(const ceq* inner) {
    const int a = ceqn_pair_advance(eqn_, inner, r_);
    const int s = offset_inside(inner, l_);
    int d = 0;
    if (gap_traits(l_).prime_after && is_typed(r_))
        d = static_cast<std::int16_t>(t_.spacing(spacing_prime_after) + r_->cell.origin_x);
    return width(l_->box) - s < a ? s + d + a : d + width(l_->box);
}

// A subscript after a primed character keeps clear of the prime.
int pair_rules::script_after_correction(const ceq* t) const {
    if (!is_lone_subscript(t->subkind)) return 0;
    const ceq* base = t->previous;
    if (base == nullptr || base->kind != ceq_kind_char || !has_accent_at(base, accent_after)) return 0;
    const int amount = static_cast<std::int16_t>(width(base->box) - ceqn_pair_advance(eqn_, base, t) - width(t->box));
    return amount > 0 ? amount : 0;
}

int pair_rules::template_char() {
    const int code = l_->subkind;
    if (const ceq* inner = edge_element(l_, true); inner != nullptr && inner != l_) return inner_left_answer(inner);
    const int level = l_->size_index();
    const int right = template_right(l_);
    // The script gaps are read only for a script template: most templates take the class gap.
    const auto supa = [&] { return t_.spacing(spacing_sup_after); };
    const auto suba = [&] { return t_.spacing(spacing_sub_after); };
    int z;
    if (is_typed(r_)) {
        const int cr = is_sign(r_) && unary_after(l_) ? spacing_class_single_operator : class_typed(r_);
        if (!is_function(r_) && in_ordinary_group(cr) && is_script(code)) {
            const ctempl_script_sides scripts = ctempl_scripts_of(code);
            if (!scripts.before) {
                z = script_gap(scripts, supa(), suba());
            } else {
                // Scripts before the character tuck under or over its ink by its script weight.
                const auto weight = [&](bool superscript) {
                    return script_weight(eqn_, r_, superscript, false, false);
                };
                z = script_gap(scripts, t_.spacing(spacing_lsup_after), t_.spacing(spacing_lsub_after)) -
                    (scripts.upper && scripts.lower ? std::min(weight(true), weight(false)) : weight(scripts.upper));
            }
        } else {
            const int kind = t_.function_gap(t_.gap(right, cr, level), r_, r_->size_index());
            z = std::max(t_.gap_length(kind), r_->extent.left);
            if (gap_traits(l_).prime_after) z += t_.spacing(spacing_prime_after);
        }
        z += script_after_correction(l_);
    } else if (is_wide(r_)) {
        // Before a wide symbol a template with a superscript keeps its gap, one with only a subscript
        // the subscript's.
        if (const ctempl_script_sides scripts = ctempl_scripts_of(code); scripts.any())
            z = scripts.upper ? supa() : suba();
        else
            z = std::max(t_.gap_length(t_.gap(right, class_wide(r_), level)), r_->extent.left);
    } else {
        const int cr = is_sign(r_) && unary_after(l_) ? spacing_class_single_operator : class_symbol(r_);
        z = std::max(t_.gap_length(t_.gap(right, cr, level)), r_->extent.left);
    }
    return width(l_->box) + z + r_->cell.origin_x;
}

int pair_rules::template_template() {
    const int a_code = l_->subkind;
    const int b_code = r_->subkind;
    const int w = width(l_->box);
    const ceqn_row_gap_traits left = gap_traits(l_);
    if (left.plain_frame && gap_traits(r_).plain_frame) return w;
    // After a prime the right neighbour keeps "Prime After gap", unless it is a lone subscript.
    const bool prime_gap = left.prime_after && !is_lone_subscript(b_code);
    const int p = t_.spacing(spacing_prime_after);
    const ceq* inner = edge_element(l_, true);
    const ceq* partner = r_;
    if (inner == l_) partner = edge_element(r_, false);
    if (inner != nullptr && partner != nullptr && (inner != l_ || partner != r_)) {
        const int a = ceqn_pair_advance(eqn_, inner, partner);
        const int s = inner == l_ ? 0 : offset_inside(inner, l_);
        const int d = prime_gap ? p : 0;
        return w - s < a ? s + d + a : d + w;
    }
    if (is_lone_subscript(a_code) && is_lone_superscript(b_code)) {
        const int e = t_.spacing(spacing_sub_sup);
        return w + e < 1 ? 0 : w + e;
    }
    const int supa = t_.spacing(spacing_sup_after);
    const int suba = t_.spacing(spacing_sub_after);
    int e = t_.unscaled_gap_length(t_.gap(template_right(l_), template_left(r_), l_->size_index()));
    if (const ctempl_script_sides scripts = ctempl_scripts_of(a_code); scripts.any() && !scripts.before)
        e += script_gap(scripts, supa, suba);
    const bool curved = left.curved_closing;
    const int sup_before = t_.spacing(curved ? spacing_sup_before_curved : spacing_sup_before_template);
    const int sub_before = t_.spacing(curved ? spacing_sub_before_curved : spacing_sub_before_template);
    if (const ctempl_script_sides scripts = ctempl_scripts_of(b_code); scripts.any())
        e = script_gap(scripts, sup_before, sub_before);
    if (prime_gap) e += p;
    e += script_after_correction(l_);
    if (template_right(l_) != spacing_class_ordinary && t_.scaled()) return w + t_.scale_row(e);
    return w + e;
}

// A large operator or integral element beside a character, a template or another such element: the
// class gap of the two, set after the element's box or a character's own advance, as a template
// beside them sets it.
int pair_rules::operator_pair() {
    if (is_template(l_)) {
        if (const ceq* inner = edge_element(l_, true); inner != nullptr && inner != l_) return inner_left_answer(inner);
    }
    const int w = width(l_->box);
    if (is_template(r_)) {
        if (const ceq* inner = edge_element(r_, false); inner != nullptr && inner != r_) {
            const int a = ceqn_pair_advance(eqn_, l_, inner);
            return offset_inside(inner, r_) < a ? a : w;
        }
    }
    int cl = spacing_class_ordinary;
    if (is_typed(l_)) {
        cl = left_class(l_);
    } else if (is_symbol(l_)) {
        cl = symbol_left_class_before_symbol(l_);
    } else {
        cl = class_shown_right(l_);
    }
    int cr = spacing_class_ordinary;
    if (is_sign(r_) && unary_after(l_)) {
        cr = spacing_class_single_operator;
    } else if (is_typed(r_)) {
        cr = class_typed(r_);
    } else if (is_symbol(r_)) {
        cr = class_symbol(r_);
    } else if (is_wide(r_)) {
        cr = class_wide(r_);
    } else if (is_template(r_)) {
        cr = template_left(r_);
    } else {
        cr = element_class(r_, false);
    }
    const int g = t_.gap_length(t_.gap(cl, cr, l_->size_index()));
    if (is_spaced_char(l_)) {
        const int own_advance = l_->cell.advance - l_->cell.origin_x;
        return (ceq_has_accents(l_) && width(l_->extent) != w ? w : own_advance) + g;
    }
    if (is_spaced_char(r_)) return w + std::max(g, r_->extent.left) + r_->cell.origin_x;
    return w + g;
}

int pair_rules::answer() {
    if (l_->kind == ceq_kind_char && after_strut()) return strut_width();
    if (is_operator_element(l_) || is_operator_element(r_)) return operator_pair();
    if (is_template(l_)) {
        if (is_template(r_)) return template_template();
        return template_char();
    }
    if (is_template(r_)) return char_template();
    return char_char();
}

}  // namespace

int ceqn_gap_between(const ceqn* eqn, int a, int b, int level) {
    if (eqn == nullptr) return 0;
    if (a < 0 || a >= ceqn_gap_rows || b < 0 || b >= ceqn_gap_columns) return 0;
    if (level >= 0 && level <= gap_last_switched_level &&
        eqn->gap[gap_function_row][gap_switch_first_column + level] == 1)
        return 0;
    if ((eqn->gap[gap_function_row][gap_flag_column] & flag_separate_alnum) == 0) {
        if (a == spacing_class_alphabet || a == spacing_class_numeric) a = spacing_class_ordinary;
        if (b == spacing_class_alphabet || b == spacing_class_numeric) b = spacing_class_ordinary;
    }
    return eqn->gap[a][b];
}

const ceq* ceqn_row_neighbour(const ceq* node) {
    const ceq* next = node != nullptr ? node->next : nullptr;
    while (ceqn_is_row_mark(next)) next = next->next;
    return next;
}

int ceqn_advance_in_row(ceqn* eqn, const ceq* node) {
    if (node == nullptr || ceqn_is_row_mark(node)) return 0;
    return ceqn_pair_advance(eqn, node, ceqn_row_neighbour(node));
}

int ceqn_pair_advance(ceqn* eqn, const ceq* l, const ceq* r) {
    if (eqn == nullptr || l == nullptr || l->parent == nullptr) return 0;
    const int w = l->box.width();
    if (r != nullptr) {
        const bool l_template = is_template(l);
        const bool l_char = is_spaced_char(l);
        if ((l_template || l_char) && (is_spaced_char(r) || is_template(r))) return pair_rules(eqn, l, r).answer();
        if ((l_template || l_char || is_operator_element(l)) &&
            (is_spaced_char(r) || is_template(r) || is_operator_element(r)))
            return pair_rules(eqn, l, r).answer();
        if ((l_template || l_char) && r->kind == ceq_kind_space && r->subkind == 0)
            return trunc_to_int(static_cast<float>(w) - eqn->to_layout(1.0f));
        if (l->kind == ceq_kind_mathstrut_h && r->kind != ceq_kind_char) return l->extent.width();
        return w;
    }
    if (l->kind == ceq_kind_char && eqn->spacings[spacing_last_char_switch].value == 1.0f)
        return std::max(w, l->cell.advance - l->cell.origin_x);
    return w;
}
