/*
 * Maps each stretchy code to the single class instance that serves it, and implements the element
 * operations those classes share. A lookup table is built once, on first use. It resolves a code
 * through its traits row to the listed instance whose own code matches that row's instance field,
 * so a code served by another code's class gets that class; for_code and of read this table.
 * make_node, read_template and write create, parse and serialize nodes according to the row's
 * parameter and record kinds. The static helpers write the stretched box, keep the sign count in
 * range, and store the stroke thickness that layout sizes with and drawing paints with.
 */
#include "layout/stretchy/cvariable_element.h"

#include <algorithm>
#include <array>

#include "core/base/failure_codes.h"
#include "core/model/ceq.h"
#include "core/model/ceq_info.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "layout/stretchy/cvariable_arrows.h"
#include "layout/stretchy/cvariable_bars.h"
#include "layout/stretchy/cvariable_box.h"
#include "layout/stretchy/cvariable_divisions.h"
#include "layout/stretchy/cvariable_fences.h"
#include "layout/stretchy/cvariable_integrals.h"
#include "layout/stretchy/cvariable_lines.h"
#include "layout/stretchy/cvariable_radicals.h"
#include "layout/stretchy/cvariable_wide.h"

namespace {

// One instance per class; codes served by another code's class (traits instance) have none here.
const cvariable_element* const k_classes[] = {
    &cvariable_sqrt::instance,
    &cvariable_integral::instance,
    &cvariable_ointegral::instance,
    &cvariable_lparen::instance,
    &cvariable_rparen::instance,
    &cvariable_lbracket::instance,
    &cvariable_rbracket::instance,
    &cvariable_lbrace::instance,
    &cvariable_rbrace::instance,
    &cvariable_langle::instance,
    &cvariable_rangle::instance,
    &cvariable_lfloor::instance,
    &cvariable_rfloor::instance,
    &cvariable_lceil::instance,
    &cvariable_rceil::instance,
    &cvariable_overbrace::instance,
    &cvariable_underbrace::instance,
    &cvariable_overbracket::instance,
    &cvariable_underbracket::instance,
    &cvariable_overparen::instance,
    &cvariable_underparen::instance,
    &cvariable_slash::instance,
    &cvariable_vertical_line::instance,
    &cvariable_horizontal_line::instance,
    &cvariable_vertical_double_line::instance,
    &cvariable_horizontal_double_line::instance,
    &cvariable_uparrow::instance,
    &cvariable_downarrow::instance,
    &cvariable_updownarrow::instance,
    &cvariable_leftarrow::instance,
    &cvariable_rightarrow::instance,
    &cvariable_leftrightarrow::instance,
    &cvariable_division::instance,
    &cvariable_lbbracket::instance,
    &cvariable_rbbracket::instance,
    &cvariable_rdivision::instance,
    &cvariable_backslash::instance,
    &cvariable_cross::instance,
    &cvariable_box::instance,
    &cvariable_lopenbracket::instance,
    &cvariable_ropenbracket::instance,
    &cvariable_overtilde::instance,
    &cvariable_overhat::instance,
    &cvariable_oint_arrow_r::instance,
    &cvariable_oint_arrow_l::instance,
    &cvariable_sright_lleft_arrows::instance,
    &cvariable_lright_sleft_arrows::instance,
    &cvariable_lright_lleft_arrows::instance,
    &cvariable_sright_lleft_harpoons::instance,
    &cvariable_lright_sleft_harpoons::instance,
    &cvariable_lright_lleft_harpoons::instance,
    &cvariable_left_harpoon_up::instance,
    &cvariable_left_harpoon_down::instance,
    &cvariable_right_harpoon_up::instance,
    &cvariable_right_harpoon_down::instance,
    &cvariable_angle_division::instance,
    &cvariable_angle_division_variable::instance,
    &cvariable_vertical_triple_line::instance,
    &cvariable_horizontal_triple_line::instance,
    &cvariable_horizontal_transparent_line::instance,
    &cvariable_rsqrt::instance,
};

// Linear search over k_classes, run only while the table is built. It gives null when the code has
// no traits row, or when no listed instance carries the code that row names as its instance.
const cvariable_element* find_class_serving(std::int32_t code) {
    const cvariable_traits* t = cvariable_traits_of(code);
    if (t == nullptr) return nullptr;
    for (const cvariable_element* e : k_classes) {
        if (e->code() == t->instance) return e;
    }
    return nullptr;
}

// Each code's class, found once: a template's layout asks it of its stretchy node (a fraction's
// bar two or three times) every time it is laid out.
const cvariable_element* class_serving(std::int32_t code) {
    // Filled by the first call; C++ guarantees this static is initialised once even under
    // concurrent calls. After that, each lookup is a bounds check and an array read.
    static const auto serving = [] {
        std::array<const cvariable_element*, cvariable_code_count> table{};
        for (std::int32_t c = 0; c < cvariable_code_count; ++c)
            table[static_cast<std::size_t>(c)] = find_class_serving(c);
        return table;
    }();
    // A negative code, or one at or past cvariable_code_count, gives null instead of indexing
    // outside the table.
    return code >= 0 && code < cvariable_code_count ? serving[static_cast<std::size_t>(code)] : nullptr;
}

}  // namespace

// Dereferences the row without a null check, so the class's own code must have a traits row.
const cvariable_traits& cvariable_element::traits() const { return *cvariable_traits_of(code_); }

ceq* cvariable_element::make_node(std::int32_t value) const {
    const cvariable_traits& t = traits();
    // Only a count parameter goes into ceq::code, clamped to 1-3: a value of 5 becomes 3, and 0
    // becomes 1. Every other class starts with code 0, and a frame value goes into its
    // cinfo_boxstyle record instead.
    const std::int32_t count = t.parameter == cvariable_parameter::count
                                   ? std::clamp(value, cvariable_min_sign_count, cvariable_max_sign_count)
                                   : 0;
    ceq* node = ceq_new(ceq_kind_stretchy, code_, count);
    // When node creation fails, no record is allocated and null is returned.
    if (node == nullptr) return nullptr;
    switch (t.record) {
        case cvariable_record::stretch:
            node->info = new cinfo_stretch;
            break;
        case cvariable_record::boxstyle:
            node->info = new cinfo_boxstyle(value);
            break;
        case cvariable_record::none:
            break;
    }
    return node;
}

// Empty default for the families whose templates size them.
void cvariable_element::stretch(ceqn*, ceq*, ceq*) const {}

int cvariable_element::left_spacing_class() const { return traits().left; }
int cvariable_element::right_spacing_class() const { return traits().right; }

ceq* cvariable_element::read_template(ceqn_import_mgr*, myclassarray<mystring>* params, int level) const {
    std::int32_t value = 0;
    // Classes without a parameter read nothing, so value stays 0 and make_node ignores it. For the
    // others, argument 1 is the one after the code.
    if (traits().parameter != cvariable_parameter::none) {
        const mystring* text = params != nullptr ? ceqn_import_mgr::arg(*params, 1) : nullptr;
        if (text == nullptr) throw fail_malformed_qvf;
        try {
            value = ceqn_import_mgr::parse_int(*text);
        } catch (std::uint32_t failure) {
            throw failure == fail_unexpected_token ? fail_malformed_qvf : failure;
        }
    }
    ceq* node = make_node(value);
    if (node != nullptr) node->size_level = level;
    return node;
}

// Writes "(subkind)" or "(subkind,value)". The value is the count from ceq::code, or the frame
// type from the cinfo_boxstyle record, with 0 when the node has no such record. For example, an
// integral node holding code 2 writes its subkind, a comma and 2.
ceq* cvariable_element::write(ceqn*, mystring* out, ceq* node) const {
    if (node == nullptr) return nullptr;
    if (out != nullptr) {
        out->append("(");
        out->append_uint(static_cast<unsigned>(node->subkind));
        switch (traits().parameter) {
            case cvariable_parameter::count:
                out->append(",");
                out->append_uint(static_cast<unsigned>(node->code));
                break;
            case cvariable_parameter::frame_type: {
                const auto* style = dynamic_cast<const cinfo_boxstyle*>(node->info);
                out->append(",");
                out->append_int(style != nullptr ? style->frame_type : 0);
                break;
            }
            case cvariable_parameter::none:
                break;
        }
        out->append(")");
    }
    // Returns the next sibling even when out is null, so a caller walking a list still advances.
    return node->next;
}

const cvariable_element* cvariable_element::for_code(std::int32_t code) { return class_serving(code); }

const cvariable_element* cvariable_element::of(const ceq* node) {
    // The subkind of a stretchy node holds its code, so of is for_code on that subkind; nodes of
    // other kinds have no class here.
    if (node == nullptr || node->kind != ceq_kind_stretchy) return nullptr;
    return for_code(node->subkind);
}

void cvariable_element::set_stretched_box(ceq* node, int width, int height, int baseline) {
    if (node == nullptr) return;
    // The box always starts at the origin; the holding template moves it afterwards.
    node->box.set(0, 0, width, height);
    node->extent = node->box;
    node->baseline = baseline;
}

std::int32_t cvariable_element::sign_count(const ceq* node) {
    // A missing node counts as one sign, the smallest count.
    if (node == nullptr) return cvariable_min_sign_count;
    return std::clamp(node->code, cvariable_min_sign_count, cvariable_max_sign_count);
}

void cvariable_element::set_stroke_thickness(ceq* node, std::int32_t thickness, float exact) {
    if (node == nullptr) return;
    const cvariable_element* e = of(node);
    // A count class keeps its count in ceq::code, so neither code nor param is changed for it.
    if (e != nullptr && e->traits().parameter == cvariable_parameter::count) return;
    node->code = thickness;
    // An exact value that is not positive, such as the default 0, falls back to the whole
    // thickness. Thickness 2 with exact 1.6 stores code 2 and param 1.6; with exact 0 it stores
    // param 2.0.
    node->param = exact > 0.0f ? exact : static_cast<float>(thickness);
}

double cvariable_element::painted_stroke(const ceq* node) {
    if (node == nullptr) return 1.0;
    // Prefers the exact thickness in param, and falls back to the whole units in ceq::code when
    // param is not positive.
    const double exact = node->param > 0.0f ? node->param : node->code;
    // Beyond any sensible stroke the whole units of the layout stand for it.
    constexpr double k_thickest = 1 << 20;
    // The negated comparison is true for NaN as well as for values up to 1, so both paint one
    // unit. A param of 0.4 gives 1.0, 2.5 stays 2.5, and 3e6 is capped at 1048576.
    if (!(exact > 1.0)) return 1.0;  // also a NaN
    return std::min(exact, k_thickest);
}

ceq* cvariable_new_node(std::int32_t code, std::int32_t value) {
    // Goes through the shared table, so codes served by another class get that class's node; a
    // code with no class gives null.
    const cvariable_element* e = cvariable_element::for_code(code);
    return e != nullptr ? e->make_node(value) : nullptr;
}
