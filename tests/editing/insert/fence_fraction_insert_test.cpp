// Fences and fractions inserted at the caret: the caret goes into the box the class names (the
// vertical fractions' by "Western"), and a kept selection goes there too.
#include <gtest/gtest.h>

#include <functional>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/insert_fixture.h"
#include "editing/insert/inserters.h"
#include "layout/templates/fences/ctempl_fences.h"
#include "layout/templates/fractions/ctempl_fractions.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace {

// Each test starts from the fixture's row "ab", with settings held in a memory profile, so the
// writes to "Western" stay within the test.
class FenceFractionInsert : public insert_test::typed_row {};

using inserter = std::function<bool(ceqn_editor*, ceqn_do_record*)>;

struct entry_case {
    const char* what;
    inserter insert;
    int western;  // the setting; -1: not set
    int entry;    // the child the caret goes into
};

// The vertical fraction enters child 1 when "Western" is unset or 1, and child 0 when it is 0. The
// script vertical fraction follows the same rule. The diagonal and slash fractions, the mid fence
// and the left-right fence are checked only with Western 0, where they enter child 0.
TEST_F(FenceFractionInsert, TheCaretGoesIntoTheEntryBox) {
    const entry_case cases[] = {
        {"vertical, numerator first by default",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(e, r, cvariable_code_horizontal_line);
         },
         -1, 1},
        {"vertical, Western 1",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(e, r,
                                                                             cvariable_code_horizontal_double_line);
         },
         1, 1},
        {"vertical, Western 0: the denominator",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(e, r, cvariable_code_horizontal_line);
         },
         0, 0},
        {"script vertical, Western 0",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_script_vertical_fraction>::insert_at_caret(e, r); }, 0, 0},
        {"script vertical, Western 1",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_script_vertical_fraction>::insert_at_caret(e, r); }, 1, 1},
        {"diagonal, Western 0: the numerator all the same",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_diagonal_fraction>::insert_at_caret(e, r); }, 0, 0},
        {"slash, Western 0",
         [](auto* e, auto* r) { return ceqn_inserter<ctempl_slash_fraction>::insert_at_caret(e, r); }, 0, 0},
        {"mid: the first box",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_mid>::insert_at_caret(e, r, cvariable_code_vertical_line);
         },
         0, 0},
        {"left-right",
         [](auto* e, auto* r) {
             return ceqn_inserter<ctempl_left_right>::insert_at_caret(e, r, cvariable_code_lbracket,
                                                                      cvariable_code_rbracket);
         },
         0, 0},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with -1 writes nothing, so it reads the fixture's default; every later case
        // writes its own value before it inserts.
        if (c.western >= 0) qv::platform::profile().write_int(qv::platform::k_section_settings, "Western", c.western);
        editor.set_caret(editor.root, chars[0]);
        // Every lambda passes codes from that class's list, so each insertion succeeds.
        ASSERT_TRUE(c.insert(&editor, &record));
        ceq* node = inserted();
        ASSERT_EQ(node->kind, ceq_kind_template);
        EXPECT_EQ(editor.caret_box, qv::test::nth_child(node, c.entry));
        EXPECT_EQ(editor.caret_after, nullptr);
        ceq_delete(node);
    }
}

// The setting is kept between fractions made: whatever changes what the store reads must show in
// the next fraction, be it a write, another store installed (holding a value of its own) or the
// first store put back.
TEST_F(FenceFractionInsert, TheEntryBoxFollowsEveryChangeOfTheSetting) {
    using qv::platform::k_section_settings;
    // The child the caret goes into: 1 (the numerator) when "Western" is 1, else 0.
    const auto entry_now = [&] {
        editor.set_caret(editor.root, chars[0]);
        EXPECT_TRUE(
            ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(&editor, &record, cvariable_code_horizontal_line));
        ceq* node = inserted();
        const int entry = editor.caret_box == qv::test::nth_child(node, 0)   ? 0
                          : editor.caret_box == qv::test::nth_child(node, 1) ? 1
                                                                             : -1;
        ceq_delete(node);
        return entry;
    };
    // Two inserts with nothing written both give 1, the default, so reading the setting does not
    // change it.
    EXPECT_EQ(entry_now(), 1);
    EXPECT_EQ(entry_now(), 1);
    qv::platform::profile().write_int(k_section_settings, "Western", 0);
    EXPECT_EQ(entry_now(), 0);
    {
        // A second memory store holds Western=1. scoped_profile installs it for this block and
        // puts the fixture's store back when the block ends.
        auto storage = std::make_shared<qv::platform::memory_profile_storage>();
        storage->set_text(std::string(qv::platform::k_profile_root), "[QVSetting]\nWestern=1\n");
        qv::platform::scoped_profile other(
            std::make_unique<qv::platform::profile_store>(std::string(qv::platform::k_profile_root), storage));
        EXPECT_EQ(entry_now(), 1);
        // The lower-case and upper-case keys still change the entry, so this store finds "Western"
        // without regard to case.
        qv::platform::profile().write_int(k_section_settings, "western", 0);
        EXPECT_EQ(entry_now(), 0);
        qv::platform::profile().write_int(k_section_settings, "WESTERN", 1);
        EXPECT_EQ(entry_now(), 1);
    }
    EXPECT_EQ(entry_now(), 0);
    qv::platform::profile().write_int(k_section_settings, "Western", 1);
    EXPECT_EQ(entry_now(), 1);
}

// Worked case: at typing level 0, the template stays at level 0 and each of its children goes to
// level 1, one script step down.
TEST_F(FenceFractionInsert, AScriptFractionTakesTheScriptLevelOfTheTypingSize) {
    editor.typing_size_level = 0;
    editor.set_caret(editor.root, chars[0]);
    ASSERT_TRUE(ceqn_inserter<ctempl_script_diagonal_fraction>::insert_at_caret(&editor, &record));
    ceq* node = inserted();
    EXPECT_EQ(node->size_level, 0);
    for (ceq* c = node->first_child; c != nullptr; c = c->next) EXPECT_EQ(c->size_level, 1);
}

// With "Western" 0, the denominator is the first child, so the kept selection goes into child 0
// and the caret follows it there.
TEST_F(FenceFractionInsert, AKeptSelectionGoesIntoTheDenominatorWithWesternOff) {
    qv::platform::profile().write_int(qv::platform::k_section_settings, "Western", 0);
    ceqn_program().keep_selection = 1;
    // chars[1] is "b", so the selection covers both fixture characters.
    editor.select_range(editor.root, nullptr, chars[1]);  // "ab"
    ASSERT_TRUE(
        ceqn_inserter<ctempl_vertical_fraction>::insert_at_caret(&editor, &record, cvariable_code_horizontal_line));
    ceq* node = editor.root->first_child;
    ASSERT_EQ(node->kind, ceq_kind_template);
    ceq* denominator = node->first_child;
    EXPECT_EQ(ceq_sibling_count(denominator->first_child), 2);
    // The second box, the numerator, stays empty.
    EXPECT_EQ(denominator->next->first_child, nullptr);
    EXPECT_EQ(editor.caret_box, denominator);
    EXPECT_EQ(editor.selection_active, 1);
}

TEST_F(FenceFractionInsert, ACodeOutsideTheFenceListInsertsNothing) {
    editor.set_caret(editor.root, chars[0]);
    // The left parenthesis is outside mid's list and the slash is outside left's; both are
    // refused, and the row keeps its two characters.
    EXPECT_FALSE(ceqn_inserter<ctempl_mid>::insert_at_caret(&editor, &record, cvariable_code_lparen));
    EXPECT_FALSE(ceqn_inserter<ctempl_left>::insert_at_caret(&editor, &record, cvariable_code_slash));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 2);
}

}  // namespace
