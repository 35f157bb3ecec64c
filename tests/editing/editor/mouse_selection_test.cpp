// Mouse selection over a laid-out equation (made-up fonts): points over characters, templates and
// empty slots give the caret or selection the one-third rule and the nesting say; Alt-click
// selects a template's rule alone; double clicks select the run, then the box; a drag from a
// template's box lifts the anchor to the drag's level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/editor_fixture.h"
#include "layout/templates/test_templates.h"
#include "support/editor_positions.h"

namespace {

class MouseSelection : public editing_test::fixture {
public:
    myrect abs_box(const std::string& path) {
        myrect r;
        myrect e;
        editor->absolute_boxes(qv::test::node_at_path(*editor, path), r, e);
        return r;
    }
    // A point at a fraction of a node's width, in the middle of its height.
    mypoint at(const std::string& path, int numerator, int denominator, int dx = 0) {
        const myrect r = abs_box(path);
        return {r.left + r.width() * numerator / denominator + dx, (r.top + r.bottom) / 2};
    }
    std::string caret() { return qv::test::describe_position(*editor, editor->caret_box, editor->caret_after); }
    std::string selection() {
        if (editor->selection_active == 0) return "none";
        return qv::test::describe_position(*editor, editor->selection_start_box, editor->selection_start_node) +
               " to " + qv::test::describe_position(*editor, editor->selection_end_box, editor->selection_end_node);
    }
    // Loads a, a stack template and b, the template nudged 40 pt down (further than its first slot
    // is high): answers a point in that slot where it is drawn.
    mypoint nudged_stack_slot() {
        load("\\B{\\C(a)\\T(56){\\B{\\C(xyzw)}\\B{\\C(z)}\\V(23)}\\C(b)}");
        ceq* stack = qv::test::node_at_path(*editor, "/1");
        const myrect slot = abs_box("/1/0");
        const std::int32_t nudge = 32 * 40;  // 40 pt down, in 1/32 pt
        stack->nudge.y = nudge;
        editor->nudges.add(stack);
        const int dy = nudge_to_layout(nudge, editor->scale);
        EXPECT_GT(dy, slot.height());
        return {slot.left + 1, (slot.top + slot.bottom) / 2 + dy};
    }
    template_test::scoped_elements stand_ins;
};

TEST_F(MouseSelection, ClicksPlaceTheCaretByTheOneThirdRule) {
    // a, a stack template (xy over an empty box), b.
    load("\\B{\\C(a)\\T(56){\\B{\\C(xy)}\\B{}\\V(23)}\\C(b)}");
    struct click_case {
        const char* name;
        std::function<mypoint(MouseSelection&)> point;
        const char* caret;
    };
    const click_case cases[] = {
        {"just before a third of the first character", [](MouseSelection& t) { return t.at("/0", 1, 3, -1); }, "/:0"},
        {"at a third of the first character", [](MouseSelection& t) { return t.at("/0", 1, 3, 1); }, "/:1"},
        {"over the last character's right part", [](MouseSelection& t) { return t.at("/2", 2, 3); }, "/:3"},
        {"far right of the single line", [](MouseSelection& t) { return t.at("/2", 1, 1, 5000); }, "/:3"},
        {"over the template's first character", [](MouseSelection& t) { return t.at("/1/0/0", 1, 2); }, "/1/0:1"},
        {"right of the template's characters", [](MouseSelection& t) { return t.at("/1/0/1", 9, 10); }, "/1/0:2"},
        {"in the template's empty slot", [](MouseSelection& t) { return t.at("/1/1", 1, 2); }, "/1/1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editor->click_at(c.point(*this)));
        EXPECT_EQ(caret(), c.caret);
        EXPECT_EQ(selection(), "none");
        EXPECT_EQ(editor->anchor_box, editor->caret_box);
    }
}

// A third of a width is rarely a whole unit: the last point left of it still lies before the
// character, the first point at or past it after, for characters of every width.
TEST_F(MouseSelection, TheOneThirdRuleHoldsForEveryWidth) {
    load("\\B{\\C(imWf1x)}");
    int uneven = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const myrect r = abs_box("/" + std::to_string(i));
        const int width = r.width();
        uneven += width % 3 != 0;
        // The first x with 3 * (x - left) >= width.
        const int first_after = r.left + (width + 2) / 3;
        const int y = (r.top + r.bottom) / 2;
        ASSERT_TRUE(editor->click_at({first_after - 1, y}));
        EXPECT_EQ(caret(), "/:" + std::to_string(i));
        ASSERT_TRUE(editor->click_at({first_after, y}));
        EXPECT_EQ(caret(), "/:" + std::to_string(i + 1));
    }
    ASSERT_GT(uneven, 0) << "the case needs widths that are no multiple of three";
}

TEST_F(MouseSelection, ClickingBetweenTwoLinesPutsTheCaretOnTheUpperOne) {
    lines({"ab", "cd"});
    const myrect upper = abs_box("/0");
    const myrect lower = abs_box("/1");
    ASSERT_LT(upper.bottom, lower.top);
    ASSERT_TRUE(editor->click_at({upper.left + 1, (upper.bottom + lower.top) / 2 + 1}));
    EXPECT_EQ(caret(), "/0:0");
    ASSERT_TRUE(editor->click_at({lower.left + 10000, lower.bottom + 10000}));
    EXPECT_EQ(caret(), "/1:2");
}

TEST_F(MouseSelection, AltClickSelectsTheRuleAloneOrTheWholeBox) {
    load("\\B{\\C(a)\\T(56){\\B{\\C(xy)}\\B{\\C(z)}\\V(23)}\\C(b)}");
    const myrect rule = abs_box("/1/2");
    ASSERT_TRUE(editor->click_at({(rule.left + rule.right) / 2, (rule.top + rule.bottom) / 2}, true));
    ceq* rule_node = qv::test::node_at_path(*editor, "/1/2");
    EXPECT_EQ(editor->selection_active, 1);
    EXPECT_EQ(editor->selection_start_box, editor->root);
    EXPECT_EQ(editor->selection_start_node, rule_node);
    EXPECT_EQ(editor->selection_end_node, rule_node);
    EXPECT_EQ(editor->caret_after, rule_node);
    // Over a character no sub-object lies: the box is selected whole.
    ASSERT_TRUE(editor->click_at(at("/1/0/0", 1, 2), true));
    EXPECT_EQ(selection(), "/1/0:0 to /1/0:0");
    EXPECT_EQ(editor->selection_start_node, nullptr);
    EXPECT_EQ(caret(), "/1/0:0");
}

TEST_F(MouseSelection, DoubleClicksSelectTheRunThenTheBox) {
    load("\\B{\\C(ab)\\T(56){\\B{\\C(x)}\\B{}\\V(23)}\\C(c)}");
    ASSERT_TRUE(editor->click_at(at("/1", 1, 2)));
    ASSERT_TRUE(editor->select_word());
    EXPECT_EQ(selection(), "/:0 to /:2");
    ASSERT_TRUE(editor->select_box());
    EXPECT_EQ(selection(), "/:0 to /:4");
    EXPECT_EQ(caret(), "/:0");
}

// A nudged template is hit where it is drawn, before anything laid out there; a click on it ends
// an active selection.
TEST_F(MouseSelection, ANudgedTemplateIsHitWhereItIsDrawn) {
    const mypoint drawn = nudged_stack_slot();
    editor->select_range(editor->root, nullptr, editor->root->first_child);
    ASSERT_TRUE(editor->click_at(drawn));
    EXPECT_EQ(caret(), "/1/0:0");
    EXPECT_EQ(selection(), "none");
    // Elsewhere the row is hit as before.
    ASSERT_TRUE(editor->click_at(at("/0", 9, 10)));
    EXPECT_EQ(caret(), "/:1");
}

// A nudged template an edit takes out stays listed with the nudges (its undo step puts it back,
// nudged): until then it is neither hit where it was drawn nor counted in the equation's bounds.
TEST_F(MouseSelection, ANudgedTemplateTakenOutIsNeitherHitNorMeasured) {
    const mypoint drawn = nudged_stack_slot();
    myrect nudged_bounds, extent;
    editor->total_bounds(nudged_bounds, extent);
    qv::test::run_key_script(*editor, "goto /:1\nshift+right\ntype g");
    ASSERT_EQ(qv::test::node_at_path(*editor, "/1")->kind, ceq_kind_char) << "the template replaced";
    editor->click_at(drawn, true);
    EXPECT_EQ(qv::test::position_fault(*editor), "");
    myrect bounds;
    editor->total_bounds(bounds, extent);
    EXPECT_LT(bounds.bottom, nudged_bounds.bottom) << "the taken-out template's nudged place is not measured";
    // Put back, it is hit where it is drawn again.
    qv::test::run_key_script(*editor, "undo");
    ASSERT_TRUE(editor->click_at(drawn));
    EXPECT_EQ(caret(), "/1/0:0");
}

// The undo history dropped, the template taken out is freed: the nudges' list still names it, and a
// click or the bounds must not read it (the sanitizers see a read of freed memory).
TEST_F(MouseSelection, ANudgedTemplateFreedWithItsUndoStepIsNotRead) {
    const mypoint drawn = nudged_stack_slot();
    qv::test::run_key_script(*editor, "goto /:1\nshift+right\ntype g");
    editor->action_mgr.reset();
    editor->click_at(drawn, true);
    EXPECT_EQ(qv::test::position_fault(*editor), "");
    myrect bounds, extent;
    editor->total_bounds(bounds, extent);
    EXPECT_EQ(bounds.bottom, abs_box("/").bottom) << "nothing nudged is left to measure";
}

TEST_F(MouseSelection, DraggingOutOfATemplateSelectsTheTemplate) {
    load("\\B{\\C(a)\\T(56){\\B{\\C(xyzw)}\\B{\\C(z)}\\V(23)}\\C(b)}");
    // From the left half of the template's first box to the right of it: the template is in.
    ASSERT_TRUE(editor->click_at(at("/1/0/0", 1, 2)));
    editor->drag_select_to(at("/2", 9, 10));
    EXPECT_EQ(selection(), "/:1 to /:3");
    // Dragging back to where it started ends the selection.
    editor->drag_select_to(at("/1/0/0", 1, 2));
    EXPECT_EQ(selection(), "none");
    EXPECT_EQ(caret(), "/1/0:1");
}

// Shift with a movement key after Alt+click on a fraction bar or an accent extends from the caret
// after the sub-object's owner; the selection it builds is one every editing key acts on (a
// selection from the root's start to the sub-object once made Backspace tear the tree).
TEST_F(MouseSelection, ShiftMovementFromASubObjectBuildsASelectionTheEditorActsOn) {
    const char* const sub_objects[] = {"/1/2@0.05", "/2@0.5,0.1"};
    const char* const movements[] = {"shift+left", "shift+right", "shift+up", "shift+down", "shift+home", "shift+end"};
    const char* const then[] = {"backspace", "type q", "double-click /0@0.5", "face 1 1"};
    for (const char* sub_object : sub_objects) {
        for (const char* movement : movements) {
            for (const char* step : then) {
                SCOPED_TRACE(std::string(sub_object) + ", " + movement + ", " + step);
                editor = std::make_unique<ceqn_editor>();
                load("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\A(2,8){\\C(v)}\\C(b)}");
                const std::string original = content();
                std::string error;
                for (const std::string& line : {std::string("alt+click ") + sub_object, std::string(movement)}) {
                    qv::test::run_key_step(*editor, line, error);
                    ASSERT_EQ(error, "") << line;
                    ASSERT_EQ(qv::test::position_fault(*editor), "") << line;
                }
                qv::test::run_key_step(*editor, step, error);
                ASSERT_EQ(error, "");
                EXPECT_EQ(qv::test::position_fault(*editor), "");
                EXPECT_EQ(tree().find('!'), std::string::npos) << tree();
                while (editor->action_mgr.undo()) {}
                EXPECT_EQ(content(), original);
            }
        }
    }
}

}  // namespace
