// Script templates inserted at the caret: the alignment mode and value come from the script-box
// settings of the size the user types at, the boxes take its script level, the caret goes into the
// first box.
#include <gtest/gtest.h>

#include <functional>

#include "core/model/ceq.h"
#include "core/model/ceq_tree.h"
#include "core/services/ceqn_layout.h"
#include "editing/actions/ceqn_do_record.h"
#include "editing/editor/ceqn_editor.h"
#include "editing/insert/inserters.h"
#include "layout/templates/scripts/ctempl_scripts.h"
#include "platform/settings/settings.h"
#include "support/tree_builders.h"

namespace {

class ScriptInsert : public ::testing::Test {
protected:
    void SetUp() override {
        base = qv::test::typed('x');
        qv::test::append_child(editor.root, base);
        // Each pair of settings holds its own numbers, so the test sees which pair was read.
        write("sbalign", 1);
        write("sbalignval", 10);
        write("sbalign1", 3);
        write("sbalign1val", 20);
        write("sbalign2", 5);
        write("sbalign2val", -30);
    }
    static void write(const char* key, int value) {
        qv::platform::profile().write_int(qv::platform::k_section_settings, key, value);
    }

    qv::platform::scoped_profile profile_{qv::platform::make_memory_profile()};
    ceqn_editor editor;
    ceqn_do_record record;
    ceq* base = nullptr;
};

using inserter = std::function<bool(ceqn_editor*, ceqn_do_record*)>;

TEST_F(ScriptInsert, TheTypingSizeChoosesTheAlignmentSettings) {
    struct row {
        int typing_level;
        int mode;
        int value;
    };
    const row rows[] = {{0, 1, 10}, {3, 1, 10}, {5, 1, 10},  {1, 3, 20},
                        {4, 3, 20}, {9, 3, 20}, {2, 5, -30}, {10, 5, -30}};
    const inserter inserters[] = {
        ceqn_inserter<ctempl_subscript_superscript>::insert_at_caret,
        ceqn_inserter<ctempl_subscript>::insert_at_caret,
        ceqn_inserter<ctempl_superscript>::insert_at_caret,
        ceqn_inserter<ctempl_lsubscript_lsuperscript>::insert_at_caret,
        ceqn_inserter<ctempl_lsubscript>::insert_at_caret,
        ceqn_inserter<ctempl_lsuperscript>::insert_at_caret,
    };
    for (const inserter& insert : inserters) {
        for (const row& r : rows) {
            SCOPED_TRACE(r.typing_level);
            editor.typing_size_level = r.typing_level;
            editor.set_caret(editor.root, base);
            ASSERT_TRUE(insert(&editor, &record));
            ceq* node = base->next;
            ASSERT_EQ(node->kind, ceq_kind_template);
            const cinfo_align* a = ctempl_align_of(node);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->mode, r.mode);
            EXPECT_EQ(a->value, r.value);
            EXPECT_EQ(node->size_level, r.typing_level);
            for (const ceq* b = node->first_child; b != nullptr; b = b->next)
                EXPECT_EQ(b->size_level, script_size_level(r.typing_level));
            // The caret waits at the start of the first box (the subscript of a pair).
            EXPECT_EQ(editor.caret_box, node->first_child);
            EXPECT_EQ(editor.caret_after, nullptr);
            ceq_delete(node);
        }
    }
}

TEST_F(ScriptInsert, WithoutAnEditorNothingIsInserted) {
    EXPECT_FALSE(ceqn_inserter<ctempl_lsubscript>::insert_at_caret(nullptr, &record));
    EXPECT_FALSE(ceqn_inserter<ctempl_superscript>::insert_at_caret(nullptr, &record));
    EXPECT_EQ(ceq_sibling_count(editor.root->first_child), 1);
}

}  // namespace
