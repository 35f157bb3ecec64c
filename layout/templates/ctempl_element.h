#pragma once
// What every template class shares: the spacing classes of its code, its entry box (the first
// child), the element at its edges, its "\T" item (the parameters by the code's shape and the
// children its slots name) and the size level it passes to its children (by the code's size form).
// A template class derives from ctempl_element<its code>, names its children's slots, lays itself
// out by the conventions of ctempl_layout.h and overrides what its own behaviour needs (the matrix
// enters its first cell and reads and writes a list of its own). Templates paint nothing of their
// own: the painter draws their children.

#include <cstdint>
#include <span>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "core/tables/ceqn_vocabulary.h"
#include "layout/templates/ctempl_frame.h"

// The first (last) visible element of a template's first box, null when it has none or when that
// box is a line of a multi-line box. Zero-width marks, struts and vertical phantoms are not seen.
const ceq* ctempl_first_box_edge_element(const ceq* node, bool last);

template <ctempl_code Code>
class ctempl_element : public ceqn_element {
public:
    static constexpr ctempl_code code = Code;
    static_assert(Code >= 0 && Code < ctempl_code_count);

    constexpr ctempl_element() = default;

    int left_spacing_class() const override { return ctempl_traits_of(code)->left; }
    int right_spacing_class() const override { return ctempl_traits_of(code)->right; }
    ceq* entry_box(ceq* node) const override { return ceq_first_child(node); }
    const ceq* edge_element(const ceq* node, bool right_edge) const override {
        // Templates whose first box's content stands at an edge let that content's own element meet
        // the neighbour there (the traits' "inner" column).
        const ctempl_traits* t = ctempl_traits_of(code);
        const bool content_at_edge = right_edge ? t->inner_last : t->inner_first;
        return content_at_edge ? ctempl_first_box_edge_element(node, right_edge) : node;
    }

    static ctempl_shape shape() { return ctempl_traits_of(code)->shape; }

    // The children of the class's "\T" item in their order (none by default).
    virtual std::span<const ctempl_child_slot> child_slots() const { return {}; }
    // Parameters (the code counted) the item must hold; fewer throw 2.
    virtual std::uint32_t required_parameters() const { return 0; }
    // Whether the class's nodes carry an alignment record.
    virtual bool has_align_record() const { return true; }
    // The parameter list, by the code's shape; a class of shape F writes its own.
    virtual void write_parameters(mystring* out, const ceq* node) const { ctempl_write_parameters(shape(), out, node); }

    ceq* read_template(ceqn_import_mgr* reader, myclassarray<mystring>* params, int level) const override {
        const ctempl_read_rule rule{code, shape(), required_parameters(), has_align_record(), child_slots()};
        return ctempl_read_frame(reader, params, level, rule);
    }
    ceq* write(ceqn* eqn, mystring* out, ceq* node) const override {
        if (node == nullptr || out == nullptr) return nullptr;
        write_parameters(out, node);
        return ctempl_write_frame_children(eqn, out, node);
    }
    ceqn_edit_traits edit_traits() const override { return {.slots = true}; }
    int set_size_level(ceq* node, int level) const override {
        ctempl_pass_size_level(ctempl_traits_of(code)->size_form, node, level);
        return 0;
    }
};
