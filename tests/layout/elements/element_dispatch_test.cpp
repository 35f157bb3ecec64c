// The element interface's shared bodies, the core's dispatch tables and what every template
// class takes from its code.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_element.h"
#include "layout/element_table.h"
#include "layout/templates/ctempl_element.h"

namespace {

// Overrides only write, so every other member answers from ceqn_element's shared bodies. It
// appends "W" and returns the node after the one written, or null when given null.
class marker_element : public ceqn_element {
public:
    ceq* write(ceqn*, mystring* out, ceq* node) const override {
        out->append("W");
        return node != nullptr ? node->next : nullptr;
    }
};

// There are three separate objects so each lookup can be checked by address to show which table it
// went through.
const marker_element kind_marker;
const marker_element template_marker;
const marker_element variable_marker;

class RegistryTest : public ::testing::Test {
protected:
    // Each test starts from empty tables. TearDown empties them again and re-registers the layout
    // elements, so tests that run later see the usual registry.
    void SetUp() override { ceqn_clear_element_registry(); }
    void TearDown() override {
        ceqn_clear_element_registry();
        qv_layout_register_elements();
    }
};

// Ordinary kinds dispatch through the kind table. Template and stretchy nodes dispatch through
// their own tables by subkind instead. An unregistered code or a null node finds nothing.
TEST_F(RegistryTest, NodesFindTheirObjectByKindAndForTemplatesAndStretchySymbolsByCode) {
    ceqn_register_kind_element(ceq_kind_space, &kind_marker);
    ceqn_register_template_element(63, &template_marker);
    ceqn_register_variable_element(62, &variable_marker);
    ceq space(ceq_kind_space, 0, 0);
    ceq templ(ceq_kind_template, 63, 0);
    ceq stretchy(ceq_kind_stretchy, 62, 0);
    ceq other_code(ceq_kind_template, 12, 0);
    EXPECT_EQ(ceqn_element_for_node(&space), &kind_marker);
    EXPECT_EQ(ceqn_element_for_node(&templ), &template_marker);
    EXPECT_EQ(ceqn_element_for_node(&stretchy), &variable_marker);
    EXPECT_EQ(ceqn_element_for_node(&other_code), nullptr);
    EXPECT_EQ(ceqn_element_for_node(nullptr), nullptr);
}

// Template code 64, variable code 63, negative codes, kind 22 and the template and stretchy kinds
// are all refused. Kinds 0, 4 and 7 were never registered after SetUp, so every lookup here comes
// back null.
TEST_F(RegistryTest, CodesAndKindsOutsideTheTablesFindNothingAndCannotBeRegistered) {
    ceqn_register_template_element(64, &template_marker);
    ceqn_register_template_element(-1, &template_marker);
    ceqn_register_variable_element(63, &variable_marker);
    ceqn_register_kind_element(ceq_kind_template, &kind_marker);
    ceqn_register_kind_element(ceq_kind_stretchy, &kind_marker);
    ceqn_register_kind_element(22, &kind_marker);
    for (int code : {-1, 64, 1000}) EXPECT_EQ(template_element_for_code(code), nullptr) << code;
    for (int code : {-1, 63, 1000}) EXPECT_EQ(variable_element_for_code(code), nullptr) << code;
    for (int kind : {0, 4, 7, 22, -3}) EXPECT_EQ(ceqn_element_for_kind(kind), nullptr) << kind;
    ceq odd_template(ceq_kind_template, 64, 0);
    ceq negative_template(ceq_kind_template, -1, 0);
    EXPECT_EQ(ceqn_element_for_node(&odd_template), nullptr);
    EXPECT_EQ(ceqn_element_for_node(&negative_template), nullptr);
}

// The shared bodies give spacing class 0 on both sides, no entry box and no reader. layout and
// set_size_level leave the node as it was. write_run without an override calls write, so it
// returns node.next and writes "W".
TEST_F(RegistryTest, SharedBodiesAnswerNothingAndWriteRunFallsBackToWrite) {
    ceq node(ceq_kind_space, 0, 0);
    ceq after(ceq_kind_space, 0, 0);
    node.next = &after;
    EXPECT_EQ(kind_marker.left_spacing_class(), 0);
    EXPECT_EQ(kind_marker.right_spacing_class(), 0);
    EXPECT_EQ(kind_marker.entry_box(&node), nullptr);
    EXPECT_EQ(kind_marker.read_template(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(kind_marker.read_element(nullptr, 0), nullptr);
    EXPECT_EQ(kind_marker.read_char(nullptr, 0, 0), nullptr);
    const myrect before = node.box;
    kind_marker.layout(nullptr, &node);
    kind_marker.set_size_level(&node, 5);
    EXPECT_EQ(node.box.left, before.left);
    EXPECT_EQ(node.size_level, 0);
    mystring out;
    EXPECT_EQ(kind_marker.write_run(nullptr, &out, &node, nullptr), &after);
    EXPECT_STREQ(out.c_str(), "W");
    node.next = nullptr;
}

// ctempl_element takes its spacing classes from its template code: 8 on both sides for the
// vertical fraction, and 1 left, 0 right for the integral sub-box.
TEST(TemplateBase, SpacingClassesComeFromTheCodeAndTheCaretEntersTheFirstChild) {
    struct fraction : ctempl_element<ctempl_code_vertical_fraction> {
        ceq* write(ceqn*, mystring*, ceq* node) const override { return node; }
    };
    struct integral : ctempl_element<ctempl_code_int_sub_box> {
        ceq* write(ceqn*, mystring*, ceq* node) const override { return node; }
    };
    const fraction f;
    const integral i;
    EXPECT_EQ(f.left_spacing_class(), 8);
    EXPECT_EQ(f.right_spacing_class(), 8);
    EXPECT_EQ(i.left_spacing_class(), 1);
    EXPECT_EQ(i.right_spacing_class(), 0);
    // entry_box still gives t's first child even though t's code 6 is not the fraction's template
    // code.
    ceq* t = ceq_new(ceq_kind_template, 6, 0);
    ceq* first = ceq_new_box(0, 0);
    ceq* second = ceq_new_box(0, 0);
    ceq_set_children(t, first);
    ceq_insert_after(first, second);
    EXPECT_EQ(f.entry_box(t), first);
    EXPECT_EQ(f.entry_box(nullptr), nullptr);
    // Frees t together with first and second, which are its children.
    ceq_free_tree(t);
}

}  // namespace
