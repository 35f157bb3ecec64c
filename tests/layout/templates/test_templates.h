#pragma once
// Stand-in template and stretchy classes for the tests of what all templates share. No family class
// exists yet, so these use the template framework the way a family class does: the stack template
// names its children's slots, reads and writes its "\T" item through the frame of its code's shape,
// passes size levels by its code's size form and lays itself out by the conventions (its boxes one
// above the other, centred, with its stretchy child as a rule under the first box). They are
// registered under a real code only for the length of a test (scoped_elements) and stand for no
// real template's layout.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/model/ceqn.h"
#include "core/qvf/ceqn_import_mgr.h"
#include "core/services/ceqn_element.h"
#include "layout/geometry/placement.h"
#include "layout/templates/ctempl_element.h"
#include "layout/templates/ctempl_frame.h"
#include "layout/templates/ctempl_layout.h"

namespace template_test {

// A stretchy symbol read from "\V(code)", written back as "(code)", sized by its template.
class test_stretchy : public ceqn_element {
public:
    ceq* read_template(ceqn_import_mgr*, myclassarray<mystring>* params, int level) const override {
        const std::int32_t code = ceqn_import_mgr::int_arg(*params, 0);
        ceq* node = ceq_new(ceq_kind_stretchy, code, 0);
        node->size_level = level;
        return node;
    }
    ceq* write(ceqn*, mystring* out, ceq* node) const override {
        out->append('(');
        out->append_uint(static_cast<unsigned>(node->subkind));
        out->append(')');
        return node->next;
    }
};

inline const test_stretchy stretchy_class;

// The stretchy code the tests write ("\V(23)").
constexpr std::int32_t test_stretchy_code = cvariable_code_horizontal_line;

using slot = ctempl_child_slot;
// Children of the stack in its "\T" item: a main box, a box at script level, the rule.
inline constexpr slot k_stack_slots[] = {slot::box(0), slot::box(1, slot::level::script), slot::stretchy()};

template <ctempl_code Code>
class stack_template : public ctempl_element<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override { return k_stack_slots; }

    int layout(ceqn* eqn, ceq* node) const override {
        ceq* top = nullptr;
        ceq* bottom = nullptr;
        ceq* rule = nullptr;
        if (!get_template_boxes(node, 3, &top, &bottom, &rule)) return 0;
        ctempl_setup_cell(eqn, node);
        const int gap = ctempl_spacing(eqn, node, spacing_fence_horizontal_gap);
        const int thickness = ctempl_spacing_truncated(eqn, node, spacing_fence_line_thickness);
        const int width = std::max(top->box.width(), bottom->box.width());
        top->box.offset(centred_start(0, width, top->box.width()), 0);
        rule->box.set(0, 0, width, thickness);
        rule->extent = rule->box;
        rule->box.offset(0, line_below(top->box, gap));
        bottom->box.offset(centred_start(0, width, bottom->box.width()), line_below(rule->box, gap));
        ctempl_finish_layout(node, 0);
        const cinfo_align* a = ctempl_align_of(node);
        node->baseline = ctempl_aligned_baseline(node, top, a != nullptr ? a->position : 0);
        return 0;
    }
};

// A shape-F stand-in: its own list is the alignment's mode and value, both always written.
template <ctempl_code Code>
class own_list_template : public stack_template<Code> {
public:
    void write_parameters(mystring* out, const ceq* node) const override {
        const cinfo_align* a = ctempl_align_of(node);
        out->append('(');
        out->append_uint(static_cast<unsigned>(node->subkind));
        out->append(',');
        out->append_uint(static_cast<unsigned>(a->mode));
        out->append(',');
        out->append_uint(static_cast<unsigned>(a->value));
        out->append(')');
    }
    ceq* read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const override {
        // Like the matrix, an incomplete list makes no node.
        if (params->count() < 3) return nullptr;
        ceq* node = stack_template<Code>::read_template(reader, params, level);
        cinfo_align* a = ctempl_align_of(node);
        a->mode = ceqn_import_mgr::int_arg(*params, 1);
        a->value = ceqn_import_mgr::int_arg(*params, 2);
        return node;
    }
};

// The stack under a code of each shape (the shape is the code's, the class the stand-in).
inline const stack_template<ctempl_code_negate> stack_a;
inline const stack_template<ctempl_code_box> stack_b;
inline const stack_template<ctempl_code_sqrt> stack_c;
inline const stack_template<ctempl_code_mid> stack_d;
inline const stack_template<ctempl_code_superscript> stack_e;
inline const own_list_template<ctempl_code_matrix> stack_f;

// Registers the stand-ins for its lifetime and forgets them afterwards.
class scoped_elements {
public:
    // The classes registered before (the real ones, where they exist) come back afterwards.
    scoped_elements() {
        for (const auto& [code, element] : templates()) {
            saved_.emplace_back(code, template_element_for_code(code));
            ceqn_register_template_element(code, element);
        }
        saved_stretchy_ = variable_element_for_code(test_stretchy_code);
        ceqn_register_variable_element(test_stretchy_code, &stretchy_class);
    }
    ~scoped_elements() {
        for (const auto& [code, element] : saved_) ceqn_register_template_element(code, element);
        ceqn_register_variable_element(test_stretchy_code, saved_stretchy_);
    }
    scoped_elements(const scoped_elements&) = delete;
    scoped_elements& operator=(const scoped_elements&) = delete;

    static std::vector<std::pair<int, const ceqn_element*>> templates() {
        return {{ctempl_code_negate, &stack_a}, {ctempl_code_box, &stack_b},         {ctempl_code_sqrt, &stack_c},
                {ctempl_code_mid, &stack_d},    {ctempl_code_superscript, &stack_e}, {ctempl_code_matrix, &stack_f}};
    }

private:
    std::vector<std::pair<int, const ceqn_element*>> saved_;
    const ceqn_element* saved_stretchy_ = nullptr;
};

// A new stack of a code, as a family class's new_node builds one: the node with its record, two
// empty boxes (the second in script position) and a stretchy rule.
inline ceq* new_stack(ctempl_code code) {
    ceq* node = ctempl_new_node(code);
    ceq* first = ceq_new_box(0, 0);
    ceq_set_children(node, first);
    ceq_append_siblings(first, ceq_new_box(1, 0));
    ceq_append_siblings(first, ceq_new(ceq_kind_stretchy, test_stretchy_code, 0));
    return node;
}

}  // namespace template_test
