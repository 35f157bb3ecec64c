// The text of the box, negation, slot, equation and division templates: each code's item is read
// into its node and written back unchanged (and again unchanged), malformed items fail with code 2,
// the factories build their children, and size levels reach the children by each code's form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "layout/qvf_test_support.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/stretchy/frames/frame_shapes.h"
#include "layout/templates/boxes/ctempl_box.h"
#include "layout/templates/fractions/ctempl_divisions.h"

namespace {

// Each item is spliced between k_head and k_tail, which give it empty information and setting
// sections and the content's root box, so the item's node is the first child of the read root.
const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

// Adds nothing to the QVF fixture; the reading and writing tests below run on it, while the
// factory and size-level tests further down are plain tests without it.
class BoxDivisionQvf : public qvf_test::QvfFixture {};

// One row per item text, holding what the node read from it must show.
struct item_case {
    const char* text;
    int code;
    // Used to step from the first child to the symbol; with symbol -1 it is also the whole child
    // count.
    int boxes;        // box children before the symbol (or all children when there is no symbol)
    int symbol;       // the stretchy child's code; -1: none
    // Compared with the position that ctempl_align_of answers; -1 expects that call to answer
    // nullptr.
    int position;     // the record's position; -1: the class has no record
    // Checked only when the first child is a box; e.g. the symbol slot's box has subkind 4, every
    // other row's 0.
    int box_subkind;  // of the first box when it is a row box
    // Checked whatever the first child's kind; the symbol slot's box stands at 3 even though the
    // item is read at level 0.
    int first_box_level;
};

// Each code in the parameter forms its shape writes (read at level 0); the written text is the item.
const item_case k_items[] = {
    {"\\T(57){\\B{\\C(x)}\\V(38,0)}", ctempl_code_box, 1, cvariable_code_box, 0, 0, 0},
    {"\\T(57,1){\\B{\\C(x)}\\V(38,14)}", ctempl_code_box, 1, cvariable_code_box, 1, 0, 0},
    {"\\T(57,2){\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(38,36)}", ctempl_code_box, 1, cvariable_code_box, 2, 0, 0},
    {"\\T(56){\\B{\\C(x)}\\V(21)}", ctempl_code_negate, 1, cvariable_code_slash, -1, 0, 0},
    {"\\T(56){\\B{\\S(187)}\\V(37)}", ctempl_code_negate, 1, cvariable_code_cross, -1, 0, 0},
    {"\\T(56){\\B{}\\V(25)}", ctempl_code_negate, 1, cvariable_code_horizontal_double_line, -1, 0, 0},
    {"\\T(58){\\B{\\C(x)}}", ctempl_code_slot_full, 1, -1, -1, 0, 0},
    {"\\T(59){\\B{\\C(x)}}", ctempl_code_slot_symbol, 1, -1, -1, 4, 3},
    {"\\T(51){\\B{\\C(ab)}}", ctempl_code_equation, 1, -1, -1, 0, 0},
    {"\\T(13){\\B{\\C(12)}\\V(32)}", ctempl_code_division, 1, cvariable_code_division, 0, 0, 0},
    {"\\T(13,1){\\M(0,0){\\B{\\C(1)}\\B{\\C(2)}}\\V(32)}", ctempl_code_division, 1, cvariable_code_division, 1, 0, 0},
    {"\\T(14,2){\\B{\\C(5)}\\B{\\C(3)}\\V(32)}", ctempl_code_division_quotient, 2, cvariable_code_division, 2, 0, 0},
    {"\\T(54){\\B{\\C(7)}\\V(35)}", ctempl_code_rdivision, 1, cvariable_code_rdivision, 0, 0, 0},
    {"\\T(55,1){\\B{\\C(2)}\\B{\\C(8)}\\V(35)}", ctempl_code_rdivision_quotient, 2, cvariable_code_rdivision, 1, 0, 0},
    {"\\T(60){\\B{\\C(9)}\\V(55)}", ctempl_code_angle_division, 1, cvariable_code_angle_division, 0, 0, 0},
    {"\\T(60,2){\\B{\\C(9)}\\V(56)}", ctempl_code_angle_division, 1, cvariable_code_angle_division_variable, 2, 0, 0},
};

// For each row the node is checked, then freed, and the text is written twice: once must give the
// item back, and writing that result again must give it unchanged.
TEST_F(BoxDivisionQvf, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        // Boxes plus one for the sign; e.g. "\\T(14,2)" has a dividend and a quotient box and the
        // sign, three children.
        EXPECT_EQ(ceq_sibling_count(node->first_child), c.boxes + (c.symbol >= 0 ? 1 : 0));
        const ceq* symbol = node->first_child;
        // After stepping over the boxes, symbol points at the child just past them, which is the
        // stretchy sign when the row names one; with no symbol it is not read.
        for (int i = 0; i < c.boxes; ++i) symbol = symbol->next;
        if (c.symbol >= 0) {
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(symbol->kind, ceq_kind_stretchy);
            EXPECT_EQ(symbol->subkind, c.symbol);
        }
        const cinfo_align* a = ctempl_align_of(node);
        // Classes without a record (negation, slots, the equation wrapper) answer nullptr rather
        // than a record at position 0.
        if (c.position < 0) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->position, c.position);
        }
        const ceq* first = node->first_child;
        // The subkind is compared only for a box child, but the size level is compared for every
        // first child.
        if (first->kind == ceq_kind_box) {
            EXPECT_EQ(first->subkind, c.box_subkind);
        }
        EXPECT_EQ(first->size_level, c.first_box_level);
        ceq_free_tree(root);

        // written gives the text as it comes out after reading the item; the second call checks
        // that the output is itself stable input.
        const std::string once = written(c.text);
        EXPECT_EQ(once, c.text);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(BoxDivisionQvf, ParametersAreReadByTheirShape) {
    struct row {
        const char* text;
        int position;
        const char* back;  // as written again
    };
    // Worked cases: "\\T(57,1,3)" has three parameters, so the position stays 0 and nothing is
    // written after the code; "\\T(55,2.9)" reads position 2 and is written as "\\T(55,2)". Rows
    // with -1 expect no record at all.
    const row rows[] = {
        // The box and the divisions read the position only from exactly two parameters.
        {"\\T(57,1,3){\\B{}\\V(38,2)}", 0, "\\T(57){\\B{}\\V(38,2)}"},
        {"\\T(13,0){\\B{}\\V(32)}", 0, "\\T(13){\\B{}\\V(32)}"},
        {"\\T(55,2.9){\\B{}\\B{}\\V(35)}", 2, "\\T(55,2){\\B{}\\B{}\\V(35)}"},
        // The one-box templates without a record ignore what follows the code.
        {"\\T(56,4){\\B{}\\V(22)}", -1, "\\T(56){\\B{}\\V(22)}"},
        {"\\T(58,1,2){\\B{}}", -1, "\\T(58){\\B{}}"},
        {"\\T(51,7){\\B{}}", -1, "\\T(51){\\B{}}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + r.text + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const cinfo_align* a = ctempl_align_of(root->first_child);
        if (r.position < 0) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->position, r.position);
        }
        ceq_free_tree(root);
        EXPECT_EQ(written(r.text), r.back);
    }
}

// Unlike the other items, the symbol slot's box does not stand at the level it is read at but at
// the large-symbol level derived from it.
TEST_F(BoxDivisionQvf, ASymbolBoxIsReadAtTheLargeSymbolLevel) {
    // Read inside a box at level l, the slot's box stands at symbol_size_level(l).
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        ceqn_import_mgr reader;
        // The third argument is the level the content is read at, so the template itself stands at
        // level.
        ceq* root = read_text(k_head + "\\T(59){\\B{\\C(x)}}" + k_tail, reader, level);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        EXPECT_EQ(node->size_level, level);
        EXPECT_EQ(node->first_child->size_level, symbol_size_level(level));
        // Pins the values of symbol_size_level: 0 gives 3, and 1 and 2 both give 4.
        EXPECT_EQ(node->first_child->size_level, level == 0 ? 3 : 4);
        ceq_free_tree(root);
    }
}

// Each malformed item sits inside otherwise well-formed text, so the failure code comes from the
// template's own item and not from the surrounding sections.
TEST_F(BoxDivisionQvf, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(57){\\B{}}",                         // a box template without its frame
             "\\T(56){\\B{\\C(x)}}",                   // a negation without its line
             "\\T(56){\\V(21)\\B{}}",                  // the line where the box belongs
             "\\T(57){\\B{}\\B{}}",                    // a box where the frame belongs
             "\\T(58){\\B{}\\V(23)}",                  // a slot holds one box only
             "\\T(51){}",                              // the wrapper's box is missing
             "\\T(59)\\B{}}",                          // no opening brace
             "\\T(13){\\B{}\\V(32)\\B{}}",             // one box too many
             "\\T(14){\\B{}\\V(32)}",                  // a quotient division has two boxes
             "\\T(55,1){\\B{}\\T(58){\\B{}}\\V(35)}",  // a template where a box belongs
             "\\T(60){\\B{}\\C(x)}",                   // the sign must be a stretchy item
             "\\T(54){\\B{}\\V(35)\\V(35)}",           // a second sign where "}" belongs
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

// Nests most of the codes inside one another: a box around a negation around a division, a slot
// around an angle division, the wrapper around a quotient root division.
TEST_F(BoxDivisionQvf, WholeEquationsWriteTheSameTextTheSecondTime) {
    const std::string text = k_head +
                             "\\T(57,1){\\B{\\T(56){\\B{\\T(13){\\B{\\C(1)}\\V(32)}}\\V(37)}}\\V(38,5)}"
                             "\\T(59){\\B{\\T(60){\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\V(56)}}}"
                             "\\T(51){\\B{\\T(55,2){\\B{\\C(q)}\\B{\\T(58){\\B{\\C(r)}}}\\V(35)}}}" +
                             k_tail;
    const std::string first = round_trip(text);
    // Without this check two failed round trips, both empty, would compare equal and pass.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(round_trip(first), first);
}

// Each factory's node is checked for kind, code, record, first child and the order of boxes then
// sign, and freed at the end of its pass.
TEST(BoxDivisionFactories, BuildTheirChildren) {
    struct row {
        ceq* node;
        int code;
        int boxes;
        int symbol;  // -1: none
        bool record;
        int first_subkind;
        int first_level;
    };
    const row rows[] = {
        {ctempl_box::new_node(0), ctempl_code_box, 1, cvariable_code_box, true, 0, 0},
        {ctempl_box::new_node(frame_type_count - 1), ctempl_code_box, 1, cvariable_code_box, true, 0, 0},
        {ctempl_negate::new_node(cvariable_code_backslash), ctempl_code_negate, 1, cvariable_code_backslash, false, 0,
         0},
        {ctempl_negate::new_node(cvariable_code_vertical_double_line), ctempl_code_negate, 1,
         cvariable_code_vertical_double_line, false, 0, 0},
        {ctempl_slot_full::new_node(), ctempl_code_slot_full, 1, -1, false, 0, 0},
        {ctempl_slot_symbol::new_node(), ctempl_code_slot_symbol, 1, -1, false, 4, 3},
        {ctempl_equation::new_node(nullptr), ctempl_code_equation, 1, -1, false, 0, 0},
        {ctempl_division::new_node(), ctempl_code_division, 1, cvariable_code_division, true, 0, 0},
        {ctempl_division_quotient::new_node(), ctempl_code_division_quotient, 2, cvariable_code_division, true, 0, 0},
        {ctempl_rdivision::new_node(), ctempl_code_rdivision, 1, cvariable_code_rdivision, true, 0, 0},
        {ctempl_rdivision_quotient::new_node(), ctempl_code_rdivision_quotient, 2, cvariable_code_rdivision, true, 0,
         0},
        {ctempl_angle_division::new_node(cvariable_code_angle_division), ctempl_code_angle_division, 1,
         cvariable_code_angle_division, true, 0, 0},
        {ctempl_angle_division::new_node(cvariable_code_angle_division_variable), ctempl_code_angle_division, 1,
         cvariable_code_angle_division_variable, true, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->kind, ceq_kind_template);
        EXPECT_EQ(r.node->subkind, r.code);
        // Compared as presence only; the record's position from the program setting is checked in
        // the next test.
        EXPECT_EQ(ctempl_align_of(r.node) != nullptr, r.record);
        EXPECT_EQ(r.node->first_child->subkind, r.first_subkind);
        EXPECT_EQ(r.node->first_child->size_level, r.first_level);
        const ceq* c = r.node->first_child;
        // Every box must be linked back to the template as its parent, not merely be reachable
        // through next.
        for (int i = 0; i < r.boxes; ++i, c = c->next) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, ceq_kind_box);
            EXPECT_EQ(c->parent, r.node);
        }
        if (r.symbol >= 0) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, ceq_kind_stretchy);
            EXPECT_EQ(c->subkind, r.symbol);
            EXPECT_EQ(c->parent, r.node);
            c = c->next;
        }
        // After the boxes and the optional sign the list must end; a stray extra child fails here.
        EXPECT_EQ(c, nullptr);
        ceq_free_tree(r.node);
    }
}

// The program's alignment setting is shared state, so it is set to 2 only while the two nodes are
// built and put back before any assertion, letting a failed ASSERT return without leaving it
// changed.
TEST(BoxDivisionFactories, TheFrameKeepsItsTypeAndTheBoxTakesTheTemplateAlignment) {
    const std::int32_t saved = ceqn_program().template_valign_setting;
    ceqn_program().template_valign_setting = 2;
    ceq* boxed = ctempl_box::new_node(9);
    ceq* division = ctempl_rdivision::new_node();
    ceqn_program().template_valign_setting = saved;
    ASSERT_NE(boxed, nullptr);
    // The frame is the box template's second child; the type given to new_node, 9 here, is read
    // back from it.
    EXPECT_EQ(frame_type_of(boxed->first_child->next), 9);
    EXPECT_EQ(ctempl_align_of(boxed)->position, 2);
    EXPECT_EQ(ctempl_align_of(division)->position, 2);
    ceq_free_tree(boxed);
    ceq_free_tree(division);
}

// The box refuses -1, frame_type_count (one past the last type) and 1000; each negation code is
// refused both by the predicate and by the factory; the angle division refuses other division
// signs and plain numbers.
TEST(BoxDivisionFactories, RefuseCodesOutsideTheirLists) {
    for (std::int32_t type : {-1, frame_type_count, 1000}) EXPECT_EQ(ctempl_box::new_node(type), nullptr) << type;
    // The explicit element type turns the enumerators and the plain numbers into one list of int32
    // values.
    for (std::int32_t code : std::initializer_list<std::int32_t>{-1, 0, cvariable_code_lparen, cvariable_code_box,
                                                                 cvariable_code_vertical_triple_line,
                                                                 cvariable_code_horizontal_triple_line, 63}) {
        EXPECT_FALSE(ctempl_is_negation_line(code)) << code;
        EXPECT_EQ(ctempl_negate::new_node(code), nullptr) << code;
    }
    for (std::int32_t code : std::initializer_list<std::int32_t>{cvariable_code_division, cvariable_code_rdivision,
                                                                 cvariable_code_slash, 57})
        EXPECT_EQ(ctempl_angle_division::new_node(code), nullptr) << code;
}

TEST(BoxDivisionFactories, TheEquationWrapperTakesTheWholeList) {
    ceq* a = qv::test::typed('a');
    ceq* b = qv::test::typed('b');
    ceq* c = qv::test::typed('c');
    ceq_append_siblings(a, b);
    ceq_append_siblings(a, c);
    // Given any node of the list, the box holds it from its head.
    ceq* node = ctempl_equation::new_node(b);
    ceq* box = node->first_child;
    EXPECT_EQ(box->first_child, a);
    EXPECT_EQ(ceq_sibling_count(box->first_child), 3);
    // Each of the three nodes must now have the box as its parent.
    for (ceq* n = box->first_child; n != nullptr; n = n->next) EXPECT_EQ(n->parent, box);
    // The wrapper holds a single box, so the box has no sibling.
    EXPECT_EQ(box->next, nullptr);
    ceq_free_tree(node);
}

TEST(BoxDivisionSizeLevels, ReachTheChildrenByEachCodesForm) {
    struct row {
        ceq* node;
        int levels[3];  // what each child gets for level 2; -1: no such child
    };
    // Computed once for the symbol slot's row; every other child expects plain 2.
    const int sym = symbol_size_level(2);
    const row rows[] = {
        {ctempl_box::new_node(3), {2, 2, -1}},
        {ctempl_negate::new_node(cvariable_code_cross), {2, 2, -1}},
        {ctempl_slot_full::new_node(), {2, -1, -1}},
        {ctempl_slot_symbol::new_node(), {sym, -1, -1}},
        {ctempl_equation::new_node(nullptr), {2, -1, -1}},
        {ctempl_division::new_node(), {2, 2, -1}},
        {ctempl_division_quotient::new_node(), {2, 2, 2}},
        {ctempl_rdivision::new_node(), {2, 2, -1}},
        {ctempl_rdivision_quotient::new_node(), {2, 2, 2}},
        {ctempl_angle_division::new_node(cvariable_code_angle_division), {2, 2, -1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.node->subkind);
        // Every child starts elsewhere, so that a child the form misses shows.
        for (ceq* c = r.node->first_child; c != nullptr; c = c->next) c->size_level = 7;
        ceq_apply_size_level(r.node, 2);
        EXPECT_EQ(r.node->size_level, 2);
        const ceq* c = r.node->first_child;
        // The expected levels stop at the first -1, and the following check that c is null proves
        // the node has no children beyond those listed.
        for (int want : r.levels) {
            if (want < 0) break;
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->size_level, want);
            c = c->next;
        }
        EXPECT_EQ(c, nullptr);
        ceq_free_tree(r.node);
    }
}

}  // namespace
