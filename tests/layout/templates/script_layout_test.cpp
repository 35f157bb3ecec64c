// Script templates beyond the golden cases: which sibling is the base, modes outside 0-5, and the
// scripts following their base's new boxes in the same layout after the base changes.
#include <gtest/gtest.h>

#include <string>

#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "layout/geometry/layout_dump.h"
#include "layout/layout_fixture.h"
#include "layout/paint/equation_render.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "layout/templates/scripts/ctempl_scripts.h"

namespace {

class ScriptLayout : public layout_test::fixture {
protected:
    // The equation read from content items and laid out from scratch; its layout dump.
    std::string laid_out(const std::string& items) {
        const std::string text = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + items + "}}";
        std::uint32_t failure = 0;
        ceqn e;
        if (!read_equation_text(text.data(), text.size(), e, failure)) return "unread " + std::to_string(failure);
        e.scale = layout_test::test_scale;
        e.invalidate_node_forced(e.root);
        return ceqn_layout_dump(e.root);
    }
};

TEST_F(ScriptLayout, AModeAboveFiveIsPlacedAsModeZero) {
    // Each code against a character and a fraction; its items with the mode written in place of %.
    const char* const fraction = "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}";
    struct row {
        const char* before;  // base before the script
        const char* script;
        const char* after;  // base after it (left scripts)
    };
    const row rows[] = {
        {"\\C(x)", "\\T(16%){\\B{\\C(i)}}", ""},
        {fraction, "\\T(16%){\\B{\\C(i)}}", ""},
        {"\\C(x)", "\\T(17%){\\B{\\C(2)}}", ""},
        {fraction, "\\T(17%){\\B{\\C(2)}}", ""},
        {"\\C(f)", "\\T(15%){\\B{\\C(i)}\\B{\\C(2)}}", ""},
        {fraction, "\\T(15%){\\B{\\C(i)}\\B{\\C(2)}}", ""},
        {"", "\\T(19%){\\B{\\C(6)}}", "\\C(x)"},
        {"", "\\T(19%){\\B{\\C(6)}}", fraction},
        {"", "\\T(20%){\\B{\\C(1)}}", "\\C(x)"},
        {"", "\\T(20%){\\B{\\C(1)}}", fraction},
        {"", "\\T(18%){\\B{\\C(1)}\\B{\\C(2)\\C(2)}}", "\\C(f)"},
        {"", "\\T(18%){\\B{\\C(1)}\\B{\\C(2)\\C(2)}}", fraction},
    };
    for (const row& r : rows) {
        auto with_mode = [&](const std::string& mode) {
            std::string s = r.script;
            s.replace(s.find('%'), 1, mode);
            return laid_out(std::string(r.before) + s + r.after);
        };
        const std::string automatic = with_mode("");
        for (const char* mode : {",6", ",9", ",255", ",-1"}) {
            SCOPED_TRACE(std::string(r.script) + " mode " + mode);
            EXPECT_EQ(with_mode(mode), automatic);
        }
        // Mode 4 places differently in every row, so the comparison above can tell.
        EXPECT_NE(with_mode(",4"), automatic) << r.script;
    }
}

TEST_F(ScriptLayout, TheBaseIsTheNearestSiblingThatIsNoMarkSpaceOrOtherScript) {
    // A row of one candidate, the node in between and a script template; whether the candidate is
    // passed over (the script then has no base) or is the base.
    struct row {
        int kind;
        bool passed;
    };
    const row rows[] = {
        {ceq_kind_mathstrut, true},
        {ceq_kind_align, true},
        {ceq_kind_tab, true},
        {ceq_kind_space, true},
        {ceq_kind_hfill, true},
        {ceq_kind_mathstrut_ascent, true},
        {ceq_kind_mathstrut_descent, true},
        {ceq_kind_vphantom, false},
        {ceq_kind_hphantom, false},
        {ceq_kind_mathstrut_h, false},
        {ceq_kind_linespace, false},
        {ceq_kind_char, false},
        {ceq_kind_box, false},
        {ceq_kind_largeop, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.kind);
        for (const bool left : {false, true}) {
            ceq* box = ceq_new_box(0, 0);
            ceq* candidate = ceq_new(r.kind, 0, 0);
            ceq* other = left ? ctempl_lsuperscript::new_node() : ctempl_superscript::new_node();
            ceq* script = left ? ctempl_lsubscript::new_node() : ctempl_subscript::new_node();
            // right scripts: candidate, other script, script; left: script, other, candidate
            qv::test::append_child(box, left ? script : candidate);
            qv::test::append_child(box, other);
            qv::test::append_child(box, left ? candidate : script);
            EXPECT_EQ(ceq_script_base(script), r.passed ? nullptr : candidate);
            EXPECT_EQ(ceq_script_base(other), r.passed ? nullptr : candidate);
            ceq_free_tree(box);
        }
    }
    EXPECT_EQ(ceq_script_base(nullptr), nullptr);
}

TEST_F(ScriptLayout, ScriptsFollowTheirBaseWhenItChanges) {
    // A left subscript in mode 1 before a fraction and a superscript after it: a fraction put into
    // the numerator makes it taller; the incremental layout places both scripts against
    // the new fraction, as a layout from scratch does.
    ceq* left = ctempl_lsubscript::new_node();
    ctempl_align_of(left)->mode = 1;
    ceq* fraction = ctempl_script_vertical_fraction::new_node();
    ceq* right = ctempl_superscript::new_node();
    for (ceq* n : {left, fraction, right}) {
        ceq_apply_size_level(n, 0);
        append(n);
    }
    add_char(ceq_char_typed, 'k', left->first_child);
    add_char(ceq_char_typed, 'n', right->first_child);
    ceq* numerator = fraction->first_child->next;
    eqn->invalidate_node_forced(root);
    const int left_before = left->baseline;
    const int right_before = right->baseline;

    ceq* inner = ctempl_script_vertical_fraction::new_node();
    ceq_apply_size_level(inner, numerator->size_index());
    append(inner, numerator);
    eqn->mark_dirty_upwards(inner);
    eqn->invalidate_node(root);
    const std::string incremental = ceqn_layout_dump(root);
    EXPECT_NE(left->baseline, left_before);
    EXPECT_NE(right->baseline, right_before);
    eqn->invalidate_node_forced(root);
    EXPECT_EQ(incremental, ceqn_layout_dump(root));
}

}  // namespace
