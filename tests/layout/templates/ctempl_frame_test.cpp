// What every template shares, through stand-in classes of each parameter shape: the "\T" item
// written, read and written again; malformed items; the size levels a template passes to its
// children; where a new node's alignment takes its defaults; the fetching of children; the layout
// conventions; and the layout dump, which names a template by its code.
#include "layout/templates/ctempl_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/cunit.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/qvf_test_support.h"
#include "layout/templates/test_templates.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"

namespace {

using namespace qvf_test;
using template_test::new_stack;
using template_test::scoped_elements;

const std::string k_header = "\\INFORMATION{\\VERSION(5,6,0)}";
std::string with_content(const std::string& box) { return k_header + "\\SETTING{}\\CONTENT{" + box + "}"; }

// The part of written text between "\CONTENT" and the end.
std::string content_of(const std::string& written) {
    const std::size_t at = written.find("\\CONTENT");
    return at == std::string::npos ? std::string() : written.substr(at);
}

class TemplateFrame : public QvfFixture {
protected:
    scoped_elements elements_;
};

// Each row is read once and written, then that output is read and written again. The rows show
// that shapes differ in what the writer drops or adds. "B written 0" reads \T(57,0) and writes
// \T(57), dropping a zero position. "C without position" reads \T(11) and writes \T(11,0), adding
// one. "D value 0" drops a zero value, while "E mode 5 value 0" adds one.
TEST_F(TemplateFrame, EveryShapeIsWrittenReadAndWrittenAgainByteIdentical) {
    // Every row puts the same three children after its item: two empty boxes and a stretchy item.
    // This way only the parameter list, and the attributes in the last row, vary from row to row.
    const std::string kids = "{\\B{}\\B{}\\V(23)}";
    struct row {
        const char* shape;
        std::string read;     // the item as the text holds it
        std::string written;  // the item as the writer writes it back
    };
    const std::vector<row> rows = {
        {"A", "\\T(56)" + kids, "\\T(56)" + kids},
        {"A ignores parameters", "\\T(56,3,4)" + kids, "\\T(56)" + kids},
        {"B position 0", "\\T(57)" + kids, "\\T(57)" + kids},
        {"B position 2", "\\T(57,2)" + kids, "\\T(57,2)" + kids},
        {"B written 0", "\\T(57,0)" + kids, "\\T(57)" + kids},
        {"B needs exactly two", "\\T(57,2,1)" + kids, "\\T(57)" + kids},
        {"C position 0", "\\T(11,0)" + kids, "\\T(11,0)" + kids},
        {"C position 1", "\\T(11,1)" + kids, "\\T(11,1)" + kids},
        {"C without position", "\\T(11)" + kids, "\\T(11,0)" + kids},
        {"D mode", "\\T(5,2)" + kids, "\\T(5,2)" + kids},
        {"D mode and value", "\\T(5,3,-4)" + kids, "\\T(5,3,-4)" + kids},
        {"D value 0", "\\T(5,1,0)" + kids, "\\T(5,1)" + kids},
        {"E mode 0", "\\T(17)" + kids, "\\T(17)" + kids},
        {"E mode 2", "\\T(17,2)" + kids, "\\T(17,2)" + kids},
        {"E mode 2 drops a value", "\\T(17,2,7)" + kids, "\\T(17,2)" + kids},
        {"E mode 5 and value", "\\T(17,5,-30)" + kids, "\\T(17,5,-30)" + kids},
        {"E mode 5 value 0", "\\T(17,5)" + kids, "\\T(17,5,0)" + kids},
        {"F own list", "\\T(47,3,9)" + kids, "\\T(47,3,9)" + kids},
        {"number cleaned", "\\T(57, 2.7)" + kids, "\\T(57,2)" + kids},
        {"children", "\\T(57){\\B{\\C(x)}\\B{\\T(17,1){\\B{}\\B{}\\V(23)}}\\V(23)}",
         "\\T(57){\\B{\\C(x)}\\B{\\T(17,1){\\B{}\\B{}\\V(23)}}\\V(23)}"},
        {"attributes", "\\T[64,-32,1](11,1)" + kids, "\\T[64,-32,1,,,,,,,](11,1)" + kids},
    };
    // The first write is searched rather than compared whole, because it also holds the header,
    // setting and content sections around the box.
    for (const row& r : rows) {
        SCOPED_TRACE(r.shape);
        const std::string once = round_trip(with_content("\\B{" + r.read + "}"));
        // The search takes in the enclosing "\B{", so it matches the item with all of its children
        // in that box. On failure only the content section is printed, which keeps the message
        // short.
        EXPECT_NE(once.find("\\B{" + r.written + "}"), std::string::npos) << content_of(once);
        // The first output must be a fixed point. Anything the writer added or dropped must read
        // back and write out the same way, or the second write would differ byte for byte.
        const std::string twice = round_trip(once);
        EXPECT_EQ(twice, once);
    }
}

// Each row is read as a whole document, and only the failure code is compared. "No closing brace"
// is the only row that runs out of data and so reports end of data; every other row is refused as
// malformed.
TEST_F(TemplateFrame, MalformedItemsFailTheReadAndLeaveNoNode) {
    struct row {
        const char* what;
        const char* item;
        // Held as std::uint32_t, the type failure_of returns and the type the frame reader throws.
        std::uint32_t failure;
    };
    const row rows[] = {
        {"no closing brace", "\\T(57){\\B{}\\B{}\\V(23)", fail_end_of_data},
        {"closing brace after an extra child", "\\T(57){\\B{}\\B{}\\V(23)\\B{}}", fail_malformed_qvf},
        {"a stretchy item where a box belongs", "\\T(57){\\V(23)\\B{}\\V(23)}", fail_malformed_qvf},
        {"a box where the symbol belongs", "\\T(57){\\B{}\\B{}\\B{}}", fail_malformed_qvf},
        {"a child missing", "\\T(57){\\B{}\\B{}}", fail_malformed_qvf},
        {"no opening brace", "\\T(57)\\B{}", fail_malformed_qvf},
        {"a malformed child", "\\T(57){\\B{}\\B{\\T(57)}\\V(23)}", fail_malformed_qvf},
        // A parameter that is no number ends the whole read; the box around the template reports
        // it as malformed text.
        {"a malformed parameter", "\\T(57,x){\\B{}\\B{}\\V(23)}", fail_malformed_qvf},
    };
    for (const row& r : rows) {
        EXPECT_EQ(failure_of(with_content(std::string("\\B{") + r.item + "}")), r.failure) << r.what;
    }
}

// ctempl_read_frame is called directly with a parameter list already split into strings, so the
// count check happens before the body's first brace. With two required parameters, a list of one
// throws fail_malformed_qvf. Lists of two or three read the whole body.
TEST_F(TemplateFrame, TooFewRequiredParametersThrowBeforeAnythingIsRead) {
    // The rule requires two parameters. k_stack_slots gives the child slots, which the body text
    // below fills with two boxes and a stretchy item.
    const ctempl_read_rule rule{ctempl_code_left, ctempl_shape_d, 2, true, template_test::k_stack_slots};
    const std::string text = "{\\B{}\\B{}\\V(23)}";
    // Each pair holds a parameter list and whether the read must fail with it.
    for (const auto& [params, fails] : std::vector<std::pair<std::vector<const char*>, bool>>{
             {{"1"}, true}, {{"1", "3"}, false}, {{"1", "3", "-2"}, false}}) {
        myclassarray<mystring> list;
        for (const char* p : params) {
            mystring* m = new mystring(p);
            list.append(&m, 1);
        }
        // The stream reads straight from the test string's bytes; the size is cast to the 32-bit
        // length the stream takes.
        mybufferinputstream in(text.data(), static_cast<std::uint32_t>(text.size()));
        ceqn_import_mgr reader;
        reader.attach(&in);
        ceq* node = nullptr;
        std::uint32_t failure = 0;
        // A failed read is reported by a thrown uint32_t code, not by a return value, so failure
        // stays 0 whenever the call returns.
        try {
            node = ctempl_read_frame(&reader, &list, 0, rule);
        } catch (std::uint32_t code) {
            failure = code;
        }
        // Detached once the call is done, so the reader keeps no pointer to a stream that goes out
        // of scope at the end of this iteration.
        reader.attach(nullptr);
        EXPECT_EQ(failure, fails ? fail_malformed_qvf : 0u) << params.size();
        // The node is null when the call threw, so the field checks run only for the successful
        // lists.
        if (node != nullptr) {
            // The second string becomes the mode, 3 in both passing lists. A third string becomes
            // the value; without it the value is 0.
            EXPECT_EQ(ctempl_align_of(node)->mode, 3);
            EXPECT_EQ(ctempl_align_of(node)->value, params.size() == 3 ? -2 : 0);
            // Three children: the two boxes and the stretchy item the slots ask for.
            EXPECT_EQ(ceq_sibling_count(node->first_child), 3);
        }
        ceq_free_tree(node);
    }
}

TEST_F(TemplateFrame, ChildrenAreReadAtTheirSlotsLevels) {
    ceqn_import_mgr reader;
    // The last argument is the size level given to the read; the dump shows the outer box and the
    // template at L2.
    ceq* root = read_text(with_content("\\B{\\T(57){\\B{}\\B{}\\V(23)}}"), reader, 2);
    ASSERT_NE(root, nullptr) << reader.failure;
    EXPECT_EQ(qv::test::tree_dump(root),
              "box 0/0 L2\n"
              "  template box L2\n"
              "    box 0/0 L2\n"
              "    box 1/0 L10\n"  // the script level of 2
              "    stretchy 23/0 L2\n");
    ceq_free_tree(root);
}

// An item that makes no node keeps its body to itself: the box around it goes on after it.
TEST_F(TemplateFrame, AnItemThatMakesNoNodeSkipsItsWholeBody) {
    // In each text the template item between 'a' and 'b' makes no node. The expected dump holds
    // only the two characters. This shows the reader goes on after the item's body and does not
    // take its inner 'z' or boxes into the outer box.
    for (const char* box : {"\\B{\\C(a)\\T(47,1){\\B{\\C(z)}\\B{}\\V(23)}\\C(b)}",
                            "\\B{\\C(a)\\T(64){\\B{\\C(z)}}\\C(b)}", "\\B{\\C(a)\\T(99,1,2){\\B{}\\B{}}\\C(b)}"}) {
        ceqn_import_mgr reader;
        ceq* root = read_text(with_content(box), reader);
        ASSERT_NE(root, nullptr) << box << " failure " << reader.failure;
        EXPECT_EQ(qv::test::tree_dump(root), "box 0/0 L0\n  char 'a' L0\n  char 'b' L0\n") << box;
        ceq_free_tree(root);
    }
}

// Every child and its character start at level 7, which none of the forms give for L = 1. So a 7
// after the call means that node was left untouched.
TEST(TemplateSizeForms, EachFormPassesTheLevelToItsChildren) {
    // 'b' a box child (its subtree follows), 'n' a node child (alone), '-' left as it was.
    struct row {
        ctempl_size_form form;
        const char* children;
        std::vector<int> levels;  // what each child gets for L = 1
    };
    const int L = 1;
    // s and y come from the library's own level functions, so the table holds whatever those
    // levels are for L = 1 and not fixed numbers.
    const int s = script_size_level(L);
    const int y = symbol_size_level(L);
    const row rows[] = {
        {ctempl_size_form_s1, "bn-", {L, L, 7}},  {ctempl_size_form_s2, "bnn", {L, L, L}},
        {ctempl_size_form_s3, "bbn", {L, L, L}},  {ctempl_size_form_s4, "bbn", {L, s, L}},
        {ctempl_size_form_s5, "b--", {L, 7, 7}},  {ctempl_size_form_s6, "b--", {y, 7, 7}},
        {ctempl_size_form_s7, "bn-", {s, L, 7}},  {ctempl_size_form_s8, "bbn", {s, s, L}},
        {ctempl_size_form_own, "---", {7, 7, 7}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.form));
        ceq* node = ceq_new(ceq_kind_template, 0, 0);
        for (int i = 0; i < 3; ++i) {
            // Each child holds a character, so that a box's subtree shows.
            ceq* child = ceq_new_box(0, 7);
            qv::test::append_child(child, qv::test::typed('a'));
            // The character is set apart from its box so the check can tell whether a form's level
            // reaches into the subtree or stops at the child.
            child->first_child->size_level = 7;
            qv::test::append_child(node, child);
        }
        ctempl_pass_size_level(r.form, node, L);
        for (int i = 0; i < 3; ++i) {
            const ceq* child = qv::test::nth_child(node, i);
            EXPECT_EQ(child->size_level, r.levels[i]) << i;
            // A 'b' child's character takes the child's level; for 'n' and '-' it keeps 7. In the
            // s4 row, child 1 is 'b', so it and its character get s. Child 2 is 'n', so it gets L
            // while its character stays at 7.
            const int inner = r.children[i] == 'b' ? r.levels[i] : 7;
            EXPECT_EQ(child->first_child->size_level, inner) << i;
        }
        ceq_free_tree(node);
    }
}

// Form s9 sets every column, cell and character to the given level. The dump shows the template
// node itself keeps L0.
TEST(TemplateSizeForms, AMatrixPassesTheLevelToEachColumnAndCell) {
    ceq* node = ceq_new(ceq_kind_template, ctempl_code_matrix, 0);
    for (int c = 0; c < 2; ++c) {
        ceq* column = ceq_new(ceq_kind_rowbox, 0, 0);
        // Columns, cells and characters all start at 7, so every L2 in the dump was written by the
        // call.
        column->size_level = 7;
        for (int r = 0; r < 2; ++r) {
            ceq* cell = ceq_new_box(0, 7);
            qv::test::append_child(cell, qv::test::typed('x'));
            cell->first_child->size_level = 7;
            qv::test::append_child(column, cell);
        }
        qv::test::append_child(node, column);
    }
    ctempl_pass_size_level(ctempl_size_form_s9, node, 2);
    EXPECT_EQ(qv::test::tree_dump(node),
              "template matrix L0\n"
              "  rowbox 0/0 L2\n    box 0/0 L2\n      char 'x' L2\n    box 0/0 L2\n      char 'x' L2\n"
              "  rowbox 0/0 L2\n    box 0/0 L2\n      char 'x' L2\n    box 0/0 L2\n      char 'x' L2\n");
    ceq_free_tree(node);
}

// Checks the per-code traits table for a sample of codes: their size forms and parameter shapes.
TEST(TemplateSizeForms, TheTableGivesTheFormsOfThePartsOwnList) {
    EXPECT_EQ(ctempl_traits_of(ctempl_code_left_right)->size_form, ctempl_size_form_s2);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_slot_symbol)->size_form, ctempl_size_form_s6);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_arrow_under_over_box)->size_form, ctempl_size_form_s8);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_vertical_fraction)->size_form, ctempl_size_form_own);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_matrix)->shape, ctempl_shape_f);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_rroot_of)->shape, ctempl_shape_c);
    EXPECT_EQ(ctempl_traits_of(ctempl_code_centerarrow)->shape, ctempl_shape_b);
}

// Program values are saved before each test and put back after it. profile_ gives the fixture an
// in-memory profile for its lifetime, so settings the tests write stay within the test.
class TemplateDefaults : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ceqn_program(); }
    void TearDown() override { ceqn_program() = saved_; }
    qv::platform::scoped_profile profile_{qv::platform::make_memory_profile()};
    ceqn_program_values saved_;
};

TEST_F(TemplateDefaults, NewRecordsTakeTheirCodesDefaults) {
    struct row {
        ctempl_code code;
        std::int32_t mode, position, value;
    };
    // Each record comes from ctempl_new_align_record and is deleted here by the caller. The code's
    // name is printed on a mismatch.
    const auto check = [](const std::vector<row>& rows) {
        for (const row& r : rows) {
            cinfo_align* a = ctempl_new_align_record(r.code);
            EXPECT_EQ(a->mode, r.mode) << ctempl_traits_of(r.code)->name;
            EXPECT_EQ(a->position, r.position) << ctempl_traits_of(r.code)->name;
            EXPECT_EQ(a->value, r.value) << ctempl_traits_of(r.code)->name;
            delete a;
        }
    };
    // Nothing stored: fences mode 2, everything else 0.
    check({{ctempl_code_left, 2, 0, 0}, {ctempl_code_int_box, 0, 0, 0}, {ctempl_code_box, 0, 0, 0}});

    auto& p = qv::platform::profile();
    // The stored settings (4, 1 and 3) and the program value 2 are all different. So each expected
    // mode or position shows which source a code takes it from; 3 appears in no row.
    p.write_int(qv::platform::k_section_settings, "valign", 4);
    p.write_int(qv::platform::k_section_settings, "lopalign", 1);
    p.write_int(qv::platform::k_section_settings, "sbalign", 3);
    ceqn_program().template_valign_setting = 2;
    check({
        {ctempl_code_mid, 4, 0, 0},
        {ctempl_code_op_under_over_box, 0, 1, 0},
        {ctempl_code_int_sub_box, 0, 1, 0},
        {ctempl_code_rroot_of, 0, 2, 0},
        {ctempl_code_under_script, 0, 2, 0},
        {ctempl_code_over_script, 0, 0, 0},   // not among the aligned classes
        {ctempl_code_op_sub_super, 0, 0, 0},  // the operators with limits write no position
        {ctempl_code_subscript, 0, 0, 0},     // script templates take theirs at insertion
    });
}

TEST_F(TemplateDefaults, ScriptTemplatesTakeThePairOfTheirTypingLevel) {
    auto& p = qv::platform::profile();
    const auto section = qv::platform::k_section_settings;
    // Each of the three pairs has its own mode and value. So each row shows which pair a typing
    // level takes: 0, 3 and 8 take the first pair, 1, 4 and 9 the second, and 2 and 10 the third.
    p.write_int(section, "sbalign", 1);
    p.write_int(section, "sbalignval", 11);
    p.write_int(section, "sbalign1", 2);
    p.write_int(section, "sbalign1val", 22);
    p.write_int(section, "sbalign2", 5);
    p.write_int(section, "sbalign2val", -33);
    const std::pair<int, std::pair<int, int>> rows[] = {
        {0, {1, 11}},  {1, {2, 22}},   {4, {2, 22}}, {9, {2, 22}},
        {2, {5, -33}}, {10, {5, -33}}, {3, {1, 11}}, {8, {1, 11}},
    };
    for (const auto& [level, pair] : rows) {
        const ctempl_script_alignment a = ctempl_default_script_alignment(level);
        EXPECT_EQ(a.mode, pair.first) << level;
        EXPECT_EQ(a.value, pair.second) << level;
    }
}

// The call returns true only when the node has at least the asked-for number of children and an
// out pointer is given for each.
TEST(TemplateBoxes, FetchesTheFirstChildrenOrNothing) {
    ceq* node = ceq_new(ceq_kind_template, ctempl_code_box, 0);
    ceq* a = ceq_new_box(0, 0);
    ceq* b = ceq_new_box(0, 0);
    qv::test::append_child(node, a);
    qv::test::append_child(node, b);
    ceq* x = nullptr;
    ceq* y = nullptr;
    ceq* z = nullptr;
    EXPECT_TRUE(get_template_boxes(node, 2, &x, &y));
    EXPECT_EQ(x, a);
    EXPECT_EQ(y, b);
    // x and y are cleared here, so the null checks below show that none of the failing calls wrote
    // a box into them.
    x = y = nullptr;
    EXPECT_FALSE(get_template_boxes(node, 3, &x, &y, &z));  // a third child is missing
    EXPECT_FALSE(get_template_boxes(nullptr, 1, &x));
    EXPECT_FALSE(get_template_boxes(node, 0, &x));
    EXPECT_FALSE(get_template_boxes(node, 5, &x, &y, &z, &z));
    EXPECT_FALSE(get_template_boxes(node, 2, &x));  // no place for the second
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, nullptr);
    ceq_free_tree(node);
}

class TemplateLayout : public layout_test::fixture {
protected:
    scoped_elements elements_;
};

TEST_F(TemplateLayout, SpacingsFollowTheTemplatesSizeAndRoundOrTruncate) {
    ceq* node = new_stack(ctempl_code_box);
    append(node);
    // 1.3 pt is 41.6 units at any size; 10% of the base size (12 pt) 38.4 units, of the script
    // size (7 pt) 22.4.
    eqn->spacings[spacing_fence_horizontal_gap] = cunit(cunit::unit_point, 1.3f);
    eqn->spacings[spacing_fence_line_thickness] = cunit(cunit::unit_percent, 10.0f);
    // 41.6 units rounds to 42 through ctempl_spacing, while the truncating form drops the fraction
    // and gives 41. The 10% spacing gives 38.4, which rounds to 38.
    EXPECT_EQ(ctempl_spacing(eqn.get(), node, spacing_fence_horizontal_gap), 42);
    EXPECT_EQ(ctempl_spacing_truncated(eqn.get(), node, spacing_fence_horizontal_gap), 41);
    EXPECT_EQ(ctempl_spacing(eqn.get(), node, spacing_fence_line_thickness), 38);
    // At level 1 the percentage is taken of the script size. The expected value is rebuilt from
    // the size unit at 32 units per point rather than written as a number.
    node->size_level = 1;
    const float script_pt = cunit_in_points(*eqn->size_unit(1), eqn->base_size_pt());
    EXPECT_EQ(ctempl_spacing(eqn.get(), node, spacing_fence_line_thickness),
              qv::platform::round_to_int(script_pt * 0.1f * 32.0f));
}

TEST_F(TemplateLayout, TheAlignmentChoosesTheBaseline) {
    // The stack: "x" over a rule over "y".
    ceq* node = new_stack(ctempl_code_box);
    append(node);
    add_text("x", node->first_child);
    add_text("y", node->first_child->next);
    // Levels are applied before layout, so both boxes start at the first box's level for the
    // bottom-alignment case below.
    ceq_apply_size_level(node, 0);
    eqn->invalidate_node_forced(root);
    const ceq* top = node->first_child;
    const ceq* bottom = top->next;
    // Baseline: the first box's.
    EXPECT_EQ(node->baseline, top->box.top + top->baseline);
    EXPECT_EQ(node->box.top, 0);
    EXPECT_EQ(node->box.bottom, bottom->box.bottom);
    EXPECT_GT(bottom->box.top, top->box.bottom);

    // Centre: the template's own cell centred on its middle.
    ctempl_align_of(node)->position = 1;
    // The changed position only takes effect once the node is marked dirty and laid out again.
    eqn->mark_dirty_upwards(node);
    eqn->invalidate_node_forced(root);
    // The cell is centred on the node's mid-height: half the height, less half the cell's height,
    // plus its ascent. The baseline then falls at the cell's own baseline.
    EXPECT_EQ(node->baseline, node->box.bottom / 2 - (node->cell.ascent + node->cell.descent) / 2 + node->cell.ascent);
    EXPECT_GT(node->cell.ascent, 0);

    // Bottom: the deepest baseline at the first box's level: the second box's while it has that
    // level, the first box's own once the second is at script level.
    ctempl_align_of(node)->position = 2;
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(node->baseline, bottom->box.top + bottom->baseline);
    // Moving the second box to script level takes it out of the first box's level. The deepest
    // baseline at that level is then the first box's own, which lies above the second box.
    ceq_apply_size_level(node->first_child->next, 1);
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(node->baseline, top->box.top + top->baseline);
    EXPECT_LT(node->baseline, bottom->box.top);
}

TEST_F(TemplateLayout, TheDumpNamesEachTemplateByItsCode) {
    ceq* node = new_stack(ctempl_code_sqrt);
    append(node);
    eqn->invalidate_node_forced(root);
    const std::string dump = ceqn_layout_dump(root);
    // The template line is indented two spaces under the root box and names the code as "sqrt/0".
    // Its stretchy child is indented four spaces.
    EXPECT_NE(dump.find("\n  template sqrt/0 box ("), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n    stretchy 23/0 box ("), std::string::npos) << dump;
}

}  // namespace
