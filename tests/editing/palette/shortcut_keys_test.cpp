// The shortcut tables against the palettes: every entry names a cell that exists and is not blank,
// and pressing it inserts exactly what choosing that cell inserts. The prefixes and the Apps-key
// states last for one key.
#include <gtest/gtest.h>

#include <string>

#include "editing/editor_fixture.h"
#include "editing/palette/palette_groups.h"
#include "editing/palette/shortcut_keys.h"
#include "support/scripted_ui.h"

namespace {

class ShortcutKeys : public editing_test::fixture {
protected:
    void start_after_x() {
        editor = std::make_unique<ceqn_editor>();
        load("\\B{\\C(x)}");
        editor->set_caret(editor->root, editor->root->first_child);
        editor->update_typing_attributes();
    }

    // The content after choosing the cell with the caret after "x".
    std::string after_cell(const shortcut_target& t, bool shift) {
        start_after_x();
        qv::test::scripted_ui_services ui;
        qv::platform::scoped_ui_services use(ui);
        const unsigned flags = shift ? unsigned{ceqn_key_shift} : 0u;
        const bool done = t.family == palette_family::templates ? editor->cmd_template(t.group, t.item, flags)
                                                                : editor->cmd_symbol(t.group, t.item, flags);
        return (done ? "" : "refused ") + content();
    }

    // The content after pressing the prefix (if any) and the key with the caret after "x".
    std::string after_keys(int prefix, int key, unsigned flags) {
        start_after_x();
        qv::test::scripted_ui_services ui;
        qv::platform::scoped_ui_services use(ui);
        if (prefix != 0) {
            EXPECT_TRUE(editor->handle_shortcut_key(prefix, ceqn_key_ctrl));
        }
        const unsigned key_flags = prefix != 0 ? flags : flags | ceqn_key_ctrl;
        const bool done = editor->handle_shortcut_key(key, key_flags);
        EXPECT_EQ(editor->shortcut_prefix, k_prefix_none);
        return (done ? "" : "refused ") + content();
    }
};

struct table_case {
    shortcut_table table;
    int prefix;
};

constexpr table_case k_tables[] = {
    {shortcut_table::ctrl, 0},
    {shortcut_table::prefix_t, 'T'},
    {shortcut_table::prefix_k, 'K'},
    {shortcut_table::prefix_g, 'G'},
};

TEST_F(ShortcutKeys, EveryEntryNamesACellThatExists) {
    for (const table_case& t : k_tables) {
        for (const shortcut_row& row : shortcut_rows(t.table)) {
            for (const shortcut_target& target : {row.plain, row.shift, row.caps, row.caps_shift}) {
                if (!target.valid()) continue;
                const palette_group* g = palette_group_at(target.family, target.group);
                ASSERT_NE(g, nullptr) << row.key;
                ASSERT_LT(static_cast<std::size_t>(target.item), g->items.size()) << g->name << " " << target.item;
                EXPECT_NE(g->items[static_cast<std::size_t>(target.item)].action, palette_action::empty)
                    << g->name << " " << target.item;
            }
        }
    }
}

TEST_F(ShortcutKeys, EveryEntryInsertsWhatItsCellInserts) {
    for (const table_case& t : k_tables) {
        for (const shortcut_row& row : shortcut_rows(t.table)) {
            const struct {
                shortcut_target target;
                unsigned flags;
            } columns[] = {{row.plain, 0},
                           {row.shift, ceqn_key_shift},
                           {row.caps, ceqn_key_caps_lock},
                           {row.caps_shift, ceqn_key_caps_lock | ceqn_key_shift}};
            for (const auto& c : columns) {
                if (!c.target.valid()) {
                    start_after_x();
                    const unsigned flags = t.prefix != 0 ? c.flags : c.flags | ceqn_key_ctrl;
                    if (t.prefix != 0) editor->handle_shortcut_key(t.prefix, ceqn_key_ctrl);
                    EXPECT_FALSE(editor->handle_shortcut_key(row.key, flags)) << row.key;
                    EXPECT_FALSE(editor->swallow_char);
                    continue;
                }
                EXPECT_EQ(after_keys(t.prefix, row.key, c.flags), after_cell(c.target, (c.flags & ceqn_key_shift) != 0))
                    << "prefix " << t.prefix << " key " << row.key << " flags " << c.flags;
            }
        }
    }
}

TEST_F(ShortcutKeys, APrefixLastsForOneKeyAndCtrlOrAltAloneLeaveItPending) {
    start_after_x();
    EXPECT_FALSE(editor->handle_shortcut_key('H', 0));  // no Ctrl, no prefix
    EXPECT_TRUE(editor->handle_shortcut_key('K', ceqn_key_ctrl));
    EXPECT_FALSE(editor->handle_shortcut_key(vk_control, ceqn_key_ctrl));
    EXPECT_FALSE(editor->handle_shortcut_key(vk_alt, 0));
    EXPECT_EQ(editor->shortcut_prefix, k_prefix_k);
    EXPECT_FALSE(editor->handle_shortcut_key('Q', 0));  // not in the table: goes on to be typed
    EXPECT_EQ(editor->shortcut_prefix, k_prefix_none);
    EXPECT_FALSE(editor->swallow_char);
    EXPECT_EQ(content(), "{\\B{\\C(x)}}");
}

TEST_F(ShortcutKeys, TheAppsKeyPicksAPaletteThenACell) {
    start_after_x();
    EXPECT_FALSE(editor->handle_palette_key('7', 0));  // without the Apps key
    EXPECT_TRUE(editor->handle_palette_key('7', ceqn_key_apps));
    EXPECT_EQ(editor->palette_key_state, 7);
    EXPECT_TRUE(editor->handle_palette_key('3', 0));
    EXPECT_EQ(editor->palette_key_state, 0);
    EXPECT_TRUE(editor->swallow_char);
    const std::string by_keys = content();
    EXPECT_EQ(by_keys, after_cell({palette_family::templates, group_integral, 2}, false));

    start_after_x();
    EXPECT_TRUE(editor->handle_palette_key('Z', ceqn_key_apps));
    EXPECT_TRUE(editor->handle_palette_key('A', 0));
    EXPECT_EQ(content(), after_cell({palette_family::symbols, group_mathfrak, 10}, false));

    // A key that names no cell ends the choice.
    start_after_x();
    EXPECT_TRUE(editor->handle_palette_key('1', ceqn_key_apps));
    EXPECT_FALSE(editor->handle_palette_key(vk_minus, 0));
    EXPECT_EQ(editor->palette_key_state, 0);
    EXPECT_EQ(content(), "{\\B{\\C(x)}}");
}

}  // namespace
