// Operators with limits, integrals and operator boxes: each code's item read into its node (record,
// children, their size levels) and written back unchanged; malformed items; the factories and the
// size levels they pass on; and the integrals' limits under every INT value an equation can be
// given.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/model/ceq_tree.h"
#include "core/tables/ceqn_tables.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/paint/equation_render.h"
#include "layout/qvf_test_support.h"
#include "layout/stretchy/cvariable_element.h"
#include "layout/templates/integrals/ctempl_integrals.h"
#include "layout/templates/limits/ctempl_limits.h"
#include "layout/templates/limits/ctempl_opboxes.h"
#include "platform/settings/settings.h"

namespace {

const std::string k_head = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{";
const std::string k_tail = "}}";

class LimitTemplateText : public qvf_test::QvfFixture {};

constexpr int k_no_record = -1;

struct item_case {
    const char* read;
    const char* written;  // null: as read
    int code;
    int position;             // the record's position, k_no_record for none
    std::vector<int> kinds;   // the children's kinds, in order
    std::vector<int> levels;  // and their size levels, read at level 0
};

constexpr int B = ceq_kind_box;
constexpr int M = ceq_kind_multibox;
constexpr int V = ceq_kind_stretchy;
constexpr int I = ceq_kind_integral;
constexpr int L = ceq_kind_largeop;

// Every code 24-39: shape A (the code alone; anything after it is ignored) for the operators with
// limits, shape C (the code and the position, always written) for the integrals and operator boxes.
// Operator boxes and signs are read at the large-symbol level (3), limits at the script level (1).
const std::vector<item_case> k_items = {
    {"\\T(24){\\B{\\C(x)}\\B{\\C(n)}\\B{\\C(2)}}", nullptr, 24, k_no_record, {B, B, B}, {3, 1, 1}},
    {"\\T(25){\\B{\\C(x)}\\B{}}", nullptr, 25, k_no_record, {B, B}, {3, 1}},
    {"\\T(26,7){\\B{}\\B{\\C(2)}}", "\\T(26){\\B{}\\B{\\C(2)}}", 26, k_no_record, {B, B}, {3, 1}},
    {"\\T(27){\\B{\\C(x)}\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(2)}}", nullptr, 27, k_no_record, {B, M, B}, {3, 1, 1}},
    {"\\T(28){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(n)}}", nullptr, 28, k_no_record, {M, B}, {3, 1}},
    {"\\T(29,5){\\B{\\C(x)}\\B{\\C(n)}}", "\\T(29){\\B{\\C(x)}\\B{\\C(n)}}", 29, k_no_record, {B, B}, {3, 1}},
    {"\\T(30){\\B{\\C(x)}\\V(1,1)}", "\\T(30,0){\\B{\\C(x)}\\V(1,1)}", 30, 0, {B, V}, {0, 3}},
    {"\\T(31,1){\\B{\\C(x)}\\B{\\C(0)}\\I(0,2)}", nullptr, 31, 1, {B, B, I}, {0, 1, 3}},
    {"\\T(32,0){\\B{}\\B{}\\B{}\\V(2,3)}", nullptr, 32, 0, {B, B, B, V}, {0, 1, 1, 3}},
    {"\\T(33,1){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(0)}\\V(43,1)}", nullptr, 33, 1, {M, B, V}, {0, 1, 3}},
    {"\\T(34,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\V(44,2)}", nullptr, 34, 0, {B, B, B, V}, {0, 1, 1, 3}},
    {"\\T(35){\\B{\\C(x)}\\L(450,1)}", "\\T(35,0){\\B{\\C(x)}\\L(450,1)}", 35, 0, {B, L}, {0, 3}},
    {"\\T(36,1){\\B{\\C(x)}\\B{\\C(k)}\\L(389,2)}", nullptr, 36, 1, {B, B, L}, {0, 1, 3}},
    {"\\T(37,0){\\B{}\\B{}\\B{}\\L(450,1)}", nullptr, 37, 0, {B, B, B, L}, {0, 1, 1, 3}},
    {"\\T(38,1,4){\\B{\\C(x)}\\B{\\C(k)}\\L(450,1)}",
     "\\T(38,1){\\B{\\C(x)}\\B{\\C(k)}\\L(450,1)}",
     38,
     1,
     {B, B, L},
     {0, 1, 3}},
    {"\\T(39,1){\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(k)}\\B{\\C(n)}\\L(450,1)}",
     nullptr,
     39,
     1,
     {M, B, B, L},
     {0, 1, 1, 3}},
};

TEST_F(LimitTemplateText, EachCodeReadsIntoItsNodeAndWritesBackUnchanged) {
    for (const item_case& c : k_items) {
        SCOPED_TRACE(c.read);
        ceqn_import_mgr reader;
        ceq* root = read_text(k_head + c.read + k_tail, reader);
        ASSERT_NE(root, nullptr) << "failure " << reader.failure;
        const ceq* node = root->first_child;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(node->subkind, c.code);
        const cinfo_align* a = ctempl_align_of(node);
        if (c.position == k_no_record) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->position, c.position);
        }
        std::vector<int> kinds, levels;
        for (const ceq* child = node->first_child; child != nullptr; child = child->next) {
            kinds.push_back(child->kind);
            levels.push_back(child->size_level);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(levels, c.levels);
        ceq_free_tree(root);

        const std::string want = c.written != nullptr ? c.written : c.read;
        const std::string once = written(c.read);
        EXPECT_EQ(once, want);
        EXPECT_EQ(written(once), once);
    }
}

TEST_F(LimitTemplateText, MalformedItemsFailWithCode2) {
    for (const char* items : {
             "\\T(24){\\B{}\\B{}}",                      // a limit short
             "\\T(29){\\B{}\\B{}\\B{}}",                 // a box too many
             "\\T(28){\\B{}\\V(1,1)}",                   // a sign where the limit belongs
             "\\T(27)\\B{}\\B{}\\B{}}",                  // no opening brace
             "\\T(30,0){\\B{}\\B{}}",                    // the sign must be "\I" or "\V"
             "\\T(31,0){\\B{}\\B{}\\L(450,1)}",          // a large operator is no integral sign
             "\\T(33,0){\\V(1,1)\\B{}\\B{}}",            // the sign comes last
             "\\T(34,0){\\B{}\\B{}\\B{}\\V(1,1)\\B{}}",  // a box after the sign
             "\\T(35,0){\\B{}\\I(0,1)}",                 // an operator box holds a large operator
             "\\T(36,0){\\B{}\\B{}\\V(1,1)}",            // and no stretchy symbol
             "\\T(39,0){\\B{}\\B{}\\B{}}",               // the operator is missing
             "\\T(37,0){\\B{}\\C(x)\\B{}\\L(450,1)}",    // a character where a limit belongs
         }) {
        SCOPED_TRACE(items);
        EXPECT_EQ(failure_of(k_head + items + k_tail), fail_malformed_qvf);
    }
}

// ---- factories and size levels ----

class LimitTemplateNodes : public ::testing::Test {
protected:
    qv::platform::scoped_profile profile_{qv::platform::make_memory_profile()};
};

std::vector<int> child_levels(const ceq* node) {
    std::vector<int> levels;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) levels.push_back(c->size_level);
    return levels;
}

std::vector<int> child_subkinds(const ceq* node) {
    std::vector<int> subkinds;
    for (const ceq* c = node->first_child; c != nullptr; c = c->next) subkinds.push_back(c->subkind);
    return subkinds;
}

TEST_F(LimitTemplateNodes, OperatorsWithLimitsHaveNoRecordAndTheirBoxesAtTheirLevels) {
    struct row {
        ceq* node;
        int code;
        std::vector<int> subkinds;  // operator box 4, lower limit 1, upper limit 2
    };
    const row rows[] = {
        {ctempl_op_sub_super::new_node(), 24, {4, 1, 2}}, {ctempl_op_sub::new_node(), 25, {4, 1}},
        {ctempl_op_super::new_node(), 26, {4, 2}},        {ctempl_op_under_over::new_node(), 27, {4, 1, 2}},
        {ctempl_op_under::new_node(), 28, {4, 1}},        {ctempl_op_over::new_node(), 29, {4, 2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->subkind, r.code);
        EXPECT_EQ(r.node->info, nullptr);
        EXPECT_EQ(child_subkinds(r.node), r.subkinds);
        std::vector<int> levels(r.subkinds.size(), 1);
        levels[0] = 3;
        EXPECT_EQ(child_levels(r.node), levels);
        // At level 1 the operator takes the large-symbol level 4 and the limits the script level 2.
        template_element_for_code(r.code)->set_size_level(r.node, 1);
        levels.assign(r.subkinds.size(), 2);
        levels[0] = 4;
        EXPECT_EQ(child_levels(r.node), levels);
        ceq_free_tree(r.node);
    }
}

TEST_F(LimitTemplateNodes, IntegralsMakeTheSignTheyAreAskedFor) {
    struct row {
        std::uint8_t stretchy;
        int type;
        int variant;
        int kind;     // of the sign
        int subkind;  // stretchy code, or the integral element's contour
        int count;    // the stretchy sign's ceq::code, or the element's value
    };
    const row rows[] = {
        {1, 0, 1, V, cvariable_code_integral, 1},
        {1, 1, 2, V, cvariable_code_ointegral, 2},
        {1, 2, 1, V, cvariable_code_oint_arrow_r, 1},
        {1, 3, 3, V, cvariable_code_oint_arrow_l, 3},
        {0, 0, 2, I, 0, 2},
        {0, 3, 1, I, 3, 1},
        {2, 1, 3, I, 1, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.stretchy) << "/" << r.type << "/" << r.variant);
        ceq* node = ctempl_int_sub_super_box::new_node(r.stretchy, r.type, r.variant);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(child_subkinds(node), (std::vector<int>{0, 1, 2, r.subkind}));
        EXPECT_EQ(child_levels(node), (std::vector<int>{0, 1, 1, 3}));
        const ceq* sign = ceq_last_sibling(node->first_child);
        EXPECT_EQ(sign->kind, r.kind);
        if (r.kind == V) {
            EXPECT_EQ(sign->code, r.count);
        } else {
            const auto* record = dynamic_cast<const cinfo_largeop*>(sign->info);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->value, r.count);
        }
        ceq_free_tree(node);
    }
    // No stretchy sign is defined beyond the four types.
    EXPECT_EQ(ctempl_int_box::new_node(1, 4, 1), nullptr);
    EXPECT_EQ(ctempl_int_under_box::new_node(1, -1, 1), nullptr);
}

TEST_F(LimitTemplateNodes, IntegralsAndOperatorBoxesTakeTheirPositionFromLopalign) {
    for (int lopalign : {-1, 0, 1}) {
        SCOPED_TRACE(lopalign);
        if (lopalign >= 0) qv::platform::profile().write_int(qv::platform::k_section_settings, "lopalign", lopalign);
        const int want = lopalign >= 0 ? lopalign : 0;  // unset: the default 0
        for (ceq* node : {ctempl_int_box::new_node(1, 0, 1), ctempl_int_under_over_box::new_node(0, 0, 1),
                          ctempl_op_box::new_node(450, 1), ctempl_op_under_over_box::new_node(389, 2)}) {
            const cinfo_align* a = ctempl_align_of(node);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->position, want) << node->subkind;
            EXPECT_EQ(a->mode, 0);
            EXPECT_EQ(a->value, 0);
            ceq_free_tree(node);
        }
    }
}

TEST_F(LimitTemplateNodes, SizeLevelsReachIntegrandLimitsAndSign) {
    struct row {
        ceq* node;
        int level;
        std::vector<int> levels;  // of the children afterwards
    };
    const row rows[] = {
        // A stretchy sign takes the level itself, an integral element its large-symbol level.
        {ctempl_int_sub_box::new_node(1, 0, 1), 1, {1, 2, 1}},
        {ctempl_int_sub_box::new_node(0, 0, 1), 1, {1, 2, 4}},
        {ctempl_int_under_over_box::new_node(0, 1, 2), 2, {2, 10, 10, 4}},
        {ctempl_int_box::new_node(0, 0, 1), 0, {0, 3}},
        // The large operator takes the large-symbol level.
        {ctempl_op_box::new_node(450, 1), 1, {1, 4}},
        {ctempl_op_sub_super_box::new_node(450, 1), 2, {2, 10, 10, 4}},
        {ctempl_op_under_box::new_node(450, 1), 0, {0, 1, 3}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.node->subkind << " at " << r.level);
        template_element_for_code(r.node->subkind)->set_size_level(r.node, r.level);
        EXPECT_EQ(child_levels(r.node), r.levels);
        ceq_free_tree(r.node);
    }
}

// ---- the INT choice ----

std::string integrals_under(const std::string& setting) {
    return "\\INFORMATION{}\\SETTING{" + setting +
           "}\\CONTENT{\\B{\\T(31,0){\\B{\\C(f)}\\B{\\C(0)}\\V(1,1)}\\T(32,0){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,2)"
           "}"
           "\\T(33,0){\\B{\\C(f)}\\B{\\C(a)\\C(b)\\C(c)}\\V(1,1)}\\T(34,0){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}}"
           "}";
}

class IntegralChoices : public layout_test::fixture {
protected:
    // The layout dump of the text, with the equation's INT set to `int_choice` after reading when
    // one is given.
    std::string dump(const std::string& text, const int* int_choice = nullptr) {
        ceqn e;
        std::uint32_t failure = 0;
        EXPECT_TRUE(read_equation_text(text.data(), text.size(), e, failure)) << failure;
        if (int_choice != nullptr) e.set_int_choice(*int_choice);
        e.scale = layout_test::test_scale;
        e.invalidate_node_forced(e.root);
        return ceqn_layout_dump(e.root);
    }
};

// An INT value outside the table's choices, from the file or set on the equation, lays the
// integrals out as the factory choice 1 does: the signs' glyphs and the limits' places both.
TEST_F(IntegralChoices, ValuesOutsideTheTableLayOutAsTheFactoryChoice) {
    const std::string factory = dump(integrals_under("\\INT(1)"));
    for (const int v : {0, 4, -1, 9, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(dump(integrals_under("\\INT(" + std::to_string(v) + ")")), factory);
        EXPECT_EQ(dump(integrals_under("\\INT(3)"), &v), factory);
        // The glyph rows an integral sign is drawn from stay inside the nine-row INT table.
        for (const int symbol : {ceqn_symbol_int, ceqn_symbol_oint, ceqn_symbol_xint}) {
            const ceqn_symbol* row = ceqn_symbol_with_choices(symbol, ceqn_default_sum_choice, v);
            EXPECT_EQ(row, ceqn_symbol_with_choices(symbol, ceqn_default_sum_choice, 1)) << symbol;
        }
    }
}

// A stretchy symbol of another family in an integral's sign slot (a radical sign, a fence) is not
// sized, so it cannot move the integrand: an edit inside the integrand lays out incrementally as it
// does from scratch, and the sign stands as an empty box.
TEST_F(IntegralChoices, ASignOfAnotherFamilyLaysOutAlikeIncrementallyAndAfresh) {
    for (const char* items :
         {"\\T(30,1){\\B{\\C(w)}\\V(62)}\\T(11,0){\\B{}\\V(62)}", "\\T(31,0){\\B{\\C(f)}\\B{\\C(0)}\\V(3)}",
          "\\T(34,1){\\B{\\C(f)}\\B{\\C(0)}\\B{\\C(1)}\\V(11)}"}) {
        SCOPED_TRACE(items);
        const std::string text = k_head + items + k_tail;
        ceqn e;
        std::uint32_t failure = 0;
        ASSERT_TRUE(read_equation_text(text.data(), text.size(), e, failure)) << failure;
        e.scale = layout_test::test_scale;
        e.invalidate_node_forced(e.root);
        ceq* integral = e.root->first_child;
        ceq* sign = ceq_last_sibling(integral->first_child);
        EXPECT_EQ(sign->box.width(), 0);
        EXPECT_EQ(sign->box.height(), 0);
        ceq* integrand_char = integral->first_child->first_child;
        for (int pass = 0; pass < 3; ++pass) {
            e.mark_dirty_upwards(integrand_char);
            e.invalidate_node(e.root);
            const std::string incremental = ceqn_layout_dump(e.root);
            e.invalidate_node_forced(e.root);
            EXPECT_EQ(incremental, ceqn_layout_dump(e.root)) << "pass " << pass;
        }
    }
}

}  // namespace
