// The template and box switches on trees made in place: each switch done, undone and redone, with
// the target found from the caret, and a refusal that leaves no undo step.
#include "editing/actions/caction_switch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editing/editor_fixture.h"
#include "layout/templates/test_templates.h"

namespace {

class Switches : public editing_test::fixture {
protected:
    // A template of `code` in the root after "a", with `boxes` slot boxes and then `extra` after them.
    ceq* put_template(std::int32_t code, int boxes, ceq* extra) {
        load("\\B{\\C(a)}");
        ceq* t = ceq_new(ceq_kind_template, code, 0);
        ceq* first = nullptr;
        for (int i = 0; i < boxes; ++i) {
            ceq* slot = line_of(i == 0 ? "x" : "y");
            if (first == nullptr) {
                first = slot;
            } else {
                ceq_append_siblings(first, slot);
            }
        }
        if (extra != nullptr) ceq_append_siblings(first, extra);
        ceq_set_children(t, first);
        ceq_insert_after(editor->root->first_child, t);
        editor->invalidate_node_forced(editor->root);
        return t;
    }
    // Kind, subkind and code of a node, and the kind of its record.
    static std::string sign_of(const ceq* n) {
        std::string record = dynamic_cast<const cinfo_stretch*>(n->info) != nullptr   ? "stretch"
                             : dynamic_cast<const cinfo_largeop*>(n->info) != nullptr ? "largeop"
                                                                                      : "other";
        if (const auto* op = dynamic_cast<const cinfo_largeop*>(n->info)) record += " " + std::to_string(op->value);
        return std::to_string(n->kind) + "/" + std::to_string(n->subkind) + "/" + std::to_string(n->code) + " " +
               record;
    }
    static ceq* stretchy_sign(std::int32_t code, std::int32_t count) {
        ceq* sign = ceq_new(ceq_kind_stretchy, code, count);
        sign->info = new cinfo_stretch();
        return sign;
    }
};

TEST_F(Switches, LimitPositionsSwitchInPairsAndBack) {
    const std::int32_t pairs[][2] = {{24, 27}, {25, 28}, {26, 29}, {31, 33}, {32, 34}, {36, 38}, {37, 39}};
    for (const auto& pair : pairs) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(pair[side]);
            ceq* t = put_template(pair[side], 3, nullptr);
            // The caret in the template's last slot finds it.
            editor->set_caret(ceq_last_sibling(t->first_child), nullptr);
            const std::string before = qvf();
            ASSERT_TRUE(editor->cmd_change_limit_position());
            EXPECT_EQ(t->subkind, pair[1 - side]);
            EXPECT_EQ(ceq_sibling_count(t->first_child), 3);
            ASSERT_TRUE(editor->action_mgr.undo());
            EXPECT_EQ(t->subkind, pair[side]);
            EXPECT_EQ(qvf(), before);
            ASSERT_TRUE(editor->action_mgr.redo());
            EXPECT_EQ(t->subkind, pair[1 - side]);
        }
    }
    put_template(ctempl_code_sqrt, 1, nullptr);
    editor->set_caret(editor->root, editor->root->first_child->next);
    EXPECT_FALSE(editor->cmd_change_limit_position());
    EXPECT_FALSE(editor->action_mgr.can_undo());
}

TEST_F(Switches, IntegralHeightSwitchesTheSignBetweenGrowingAndFixed) {
    struct row {
        std::int32_t code;
        std::int32_t stretchy;
        const char* fixed;  // the sign once fixed
    };
    const row rows[] = {
        {ctempl_code_int_box, cvariable_code_integral, "10/0/2 largeop 2"},
        {ctempl_code_int_sub_box, cvariable_code_ointegral, "10/1/2 largeop 2"},
        {ctempl_code_int_under_box, cvariable_code_oint_arrow_r, "10/2/2 largeop 2"},
        {ctempl_code_int_sub_super_box, cvariable_code_oint_arrow_l, "10/3/2 largeop 2"},
        {ctempl_code_int_under_over_box, cvariable_code_integral, "10/0/2 largeop 2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        const int slots = r.code == ctempl_code_int_box                                              ? 1
                          : r.code == ctempl_code_int_sub_box || r.code == ctempl_code_int_under_box ? 2
                                                                                                     : 3;
        ceq* t = put_template(r.code, slots, stretchy_sign(r.stretchy, 2));
        ceq* sign = ceq_last_sibling(t->first_child);
        editor->set_caret(t->first_child, nullptr);
        const std::string grown = sign_of(sign);
        ASSERT_TRUE(editor->cmd_change_variable_integral());
        EXPECT_EQ(sign_of(sign), r.fixed);
        ASSERT_TRUE(editor->action_mgr.undo());
        EXPECT_EQ(sign_of(sign), grown);
        ASSERT_TRUE(editor->action_mgr.redo());
        EXPECT_EQ(sign_of(sign), r.fixed);
    }
}

// A sign that starts fixed gets the record that stretching and drawing read once it grows.
TEST_F(Switches, AFixedIntegralMadeToGrowGetsAStretchRecord) {
    ceq* fixed = ceq_new(ceq_kind_integral, 2, 0);
    fixed->info = new cinfo_largeop(0, 3);
    ceq* t = put_template(ctempl_code_int_sub_box, 2, fixed);
    editor->set_caret(t->first_child->next, nullptr);
    ASSERT_TRUE(editor->cmd_change_variable_integral());
    EXPECT_EQ(sign_of(fixed), "7/43/3 stretch");
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(sign_of(fixed), "10/2/3 largeop 3");
}

TEST_F(Switches, TheFrameTypeSwapsAndTheSelectionEnds) {
    ceq* frame = ceq_new(ceq_kind_stretchy, cvariable_code_box, 0);
    frame->info = new cinfo_boxstyle(5);
    ceq* t = put_template(ctempl_code_box, 1, frame);
    const auto type = [&] { return dynamic_cast<cinfo_boxstyle*>(frame->info)->frame_type; };
    editor->select_range(t->first_child, nullptr, nullptr);
    editor->set_caret(t->first_child, t->first_child->first_child);
    ASSERT_TRUE(editor->cmd_change_frame_type(12));
    EXPECT_EQ(type(), 12);
    EXPECT_EQ(editor->selection_active, 0);
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(type(), 5);
    EXPECT_EQ(caret(), "/1/0:1");
    ASSERT_TRUE(editor->action_mgr.redo());
    EXPECT_EQ(type(), 12);
    EXPECT_FALSE(editor->cmd_change_frame_type(ceqn_frame_type_count));
    // Outside any box template: refused, and the selection is gone all the same.
    editor->set_caret(editor->root, nullptr);
    editor->select_range(editor->root, nullptr, editor->root->first_child);
    EXPECT_FALSE(editor->cmd_change_frame_type(3));
    EXPECT_EQ(editor->selection_active, 0);
    EXPECT_EQ(editor->action_mgr.undo_count, 1u);
}

}  // namespace

namespace {

// A stand-in box template (code 57) whose frame is the real box-frame stretchy symbol: its "\T"
// item reads and writes through the template framework, so the switch shows in the QVF text.
constexpr ctempl_child_slot k_framed_slots[] = {ctempl_child_slot::box(0), ctempl_child_slot::stretchy()};

class framed_box : public template_test::stack_template<ctempl_code_box> {
public:
    std::span<const ctempl_child_slot> child_slots() const override { return k_framed_slots; }
    int layout(ceqn*, ceq*) const override { return 0; }
};
const framed_box framed_box_class;

TEST_F(Switches, TheFrameTypeShowsInTheQvfTextDoneUndoneAndRedone) {
    // The real box class comes back afterwards.
    const ceqn_element* real_box = template_element_for_code(ctempl_code_box);
    ceqn_register_template_element(ctempl_code_box, &framed_box_class);
    load("\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,5)}}");
    const std::string script = "goto /1/0:1\nchange-frame-type 12\nundo\nredo\n";
    const std::string transcript = qv::test::run_key_script(*editor, script);
    ceqn_register_template_element(ctempl_code_box, real_box);
    std::istringstream in(transcript);
    std::string line;
    std::vector<std::string> texts;
    while (std::getline(in, line)) {
        if (line.rfind("  text ", 0) == 0) texts.push_back(line.substr(7));
    }
    ASSERT_EQ(texts.size(), 4u) << transcript;
    EXPECT_EQ(texts[0], "{\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,5)}}}");
    EXPECT_EQ(texts[1], "{\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,12)}}}");
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], texts[1]);
}

}  // namespace

namespace {

// Stand-in integral templates with limits beside (32) and under and over (34): an integrand, two
// limits and the real integral sign, read and written through the template framework.
constexpr ctempl_child_slot k_integral_slots[] = {
    ctempl_child_slot::box(0), ctempl_child_slot::box(1, ctempl_child_slot::level::script),
    ctempl_child_slot::box(1, ctempl_child_slot::level::script), ctempl_child_slot::stretchy()};

template <ctempl_code Code>
class integral_stand_in : public template_test::stack_template<Code> {
public:
    std::span<const ctempl_child_slot> child_slots() const override { return k_integral_slots; }
    int layout(ceqn*, ceq*) const override { return 0; }
};
const integral_stand_in<ctempl_code_int_sub_super_box> limits_beside;
const integral_stand_in<ctempl_code_int_under_over_box> limits_under_over;

TEST_F(Switches, TheLimitPositionShowsInTheQvfTextDoneUndoneAndRedone) {
    // The real classes come back afterwards: later tests of the same program insert integrals.
    const ceqn_element* real_beside = template_element_for_code(ctempl_code_int_sub_super_box);
    const ceqn_element* real_under_over = template_element_for_code(ctempl_code_int_under_over_box);
    ceqn_register_template_element(ctempl_code_int_sub_super_box, &limits_beside);
    ceqn_register_template_element(ctempl_code_int_under_over_box, &limits_under_over);
    load("\\B{\\T(32){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\V(1,2)}}");
    // The caret in the upper limit finds the template.
    const std::string transcript = qv::test::run_key_script(
        *editor, "goto /0/2:1\nchange-limit-position\nundo\nredo\nchange-integral-height\nundo\n");
    ceqn_register_template_element(ctempl_code_int_sub_super_box, real_beside);
    ceqn_register_template_element(ctempl_code_int_under_over_box, real_under_over);
    std::istringstream in(transcript);
    std::string line;
    std::vector<std::string> texts;
    while (std::getline(in, line)) {
        if (line.rfind("  text ", 0) == 0) texts.push_back(line.substr(7));
    }
    ASSERT_EQ(texts.size(), 6u) << transcript;
    EXPECT_EQ(texts[0], "{\\B{\\T(32,0){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\V(1,2)}}}");
    EXPECT_EQ(texts[1], "{\\B{\\T(34,0){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\V(1,2)}}}");
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], texts[1]);
    EXPECT_NE(texts[4], texts[3]) << "the sign became fixed";
    EXPECT_EQ(texts[5], texts[3]);
}

}  // namespace
