// The under and over script templates inserted at the caret: the template and its main box take
// the typing size level, the scripts its script level; the caret and a kept selection go into the
// main box.
#include <gtest/gtest.h>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/model/ceqn_program_values.h"
#include "core/services/ceqn_layout.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/insert_fixture.h"
#include "editing/insert/inserters.h"
#include "layout/templates/scripts/ctempl_underover.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace {

using inserter = bool (*)(ceqn_editor*, ceqn_do_record*);

// One template under test: its inserter, the subkind the inserted node must carry, and how many
// boxes it must have.
struct code_case {
    inserter insert;
    int code;
    int boxes;
};

// The under-and-over template has three boxes (main, then two scripts); the under-only and
// over-only templates have two each.
const code_case k_codes[] = {
    {&ceqn_inserter<ctempl_under_over_script>::insert_at_caret, ctempl_code_under_over_script, 3},
    {&ceqn_inserter<ctempl_under_script>::insert_at_caret, ctempl_code_under_script, 2},
    {&ceqn_inserter<ctempl_over_script>::insert_at_caret, ctempl_code_over_script, 2},
};

class UnderOverInsert : public insert_test::typed_row {};

// Each typing level is checked against each template. The main box (first child) keeps the typing
// level, and every box after it takes script_size_level of that level. The template's own level
// equals the typing level.
TEST_F(UnderOverInsert, TheMainBoxTakesTheTypingLevelAndTheCaret) {
    for (const int typing_level : {0, 1, 3}) {
        for (const code_case& c : k_codes) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " typing level " << typing_level);
            editor.typing_size_level = typing_level;
            editor.set_caret(editor.root, chars[0]);
            ASSERT_TRUE(c.insert(&editor, &record));
            ceq* node = chars[0]->next;
            ASSERT_EQ(node->kind, ceq_kind_template);
            EXPECT_EQ(node->subkind, c.code);
            EXPECT_EQ(node->size_level, typing_level);
            ASSERT_EQ(ceq_sibling_count(node->first_child), c.boxes);
            EXPECT_EQ(node->first_child->size_level, typing_level);
            for (const ceq* s = node->first_child->next; s != nullptr; s = s->next)
                EXPECT_EQ(s->size_level, script_size_level(typing_level));
            EXPECT_EQ(editor.caret_box, node->first_child);
            EXPECT_EQ(editor.caret_after, nullptr);
            ceq_delete(node);
        }
    }
}

// Each case uses its own editor and record, because the insertion moves "ab" into the template and
// the row cannot be reused.
TEST_F(UnderOverInsert, AKeptSelectionGoesIntoTheMainBox) {
    ceqn_program().keep_selection = 1;
    for (const code_case& c : k_codes) {
        SCOPED_TRACE(c.code);
        ceqn_editor fresh;
        ceqn_do_record local;
        for (const int code : {'a', 'b'}) qv::test::append_child(fresh.root, qv::test::typed(code));
        // From the start of the box through 'b', which is every child of the root.
        fresh.select_range(fresh.root, nullptr, ceq_last_sibling(fresh.root->first_child));  // "ab"
        ASSERT_TRUE(c.insert(&fresh, &local));
        ceq* node = fresh.root->first_child;
        ASSERT_EQ(node->kind, ceq_kind_template);
        // The template replaces the selection and becomes the root's only child.
        EXPECT_EQ(node->next, nullptr);
        ceq* main = node->first_child;
        ASSERT_EQ(ceq_sibling_count(main->first_child), 2);
        EXPECT_EQ(main->first_child->code, 'a');
        // Only the main box gets the selection; every script box stays empty.
        for (const ceq* s = main->next; s != nullptr; s = s->next) EXPECT_EQ(s->first_child, nullptr);
        EXPECT_EQ(fresh.caret_box, main);
        EXPECT_EQ(fresh.selection_active, 1);
    }
}

}  // namespace
