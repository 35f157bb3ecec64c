// Every cell of both palettes, chosen with the caret after "x": what it inserts (golden files
// tests/data/editing/palette/*.test, one per group, QV_UPDATE_GOLDEN=1 to rewrite), and for every
// cell that inserts: the equation lays out, its QVF text reads back to the same text, one undo gives
// back the text before byte for byte and one redo the text after. A refused cell leaves the text
// and the undo history as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "editing/actions/ceqn_key_flags.h"
#include "editing/editor_fixture.h"
#include "editing/palette/palette_groups.h"
#include "editing/palette/palette_handlers.h"
#include "layout/paint/equation_render.h"
#include "support/golden_file.h"
#include "support/scripted_ui.h"

namespace {

// Dialogs that answer at once: the frame dialog with a given type, the matrix dialog with the
// size it was opened with.
class answering_dialogs : public ceqn_palette_dialogs {
public:
    bool choose_frame(int initial_type, bool inside_box, ceqn_frame_choice& choice) override {
        opened_frame_with = initial_type;
        offered_change = inside_box;
        choice.frame_type = frame_type;
        choice.change_current = change_current;
        return answer;
    }
    bool choose_matrix(int columns, int rows, ceqn_matrix_choice& choice) override {
        choice = {columns, rows, 1, 0};
        return answer;
    }
    void open_shape_preferences() override { ++preferences_opened; }

    bool answer = true;
    int frame_type = 6;
    bool change_current = false;
    int opened_frame_with = -1;
    bool offered_change = false;
    int preferences_opened = 0;
};

class PaletteCells : public editing_test::fixture {
protected:
    void SetUp() override {
        fixture::SetUp();
        set_palette_dialogs(&dialogs);
    }
    void TearDown() override {
        set_palette_dialogs(nullptr);
        fixture::TearDown();
    }

    void start_after_x() {
        editor = std::make_unique<ceqn_editor>();
        load("\\B{\\C(x)}");
        editor->set_caret(editor->root, editor->root->first_child);
        editor->update_typing_attributes();
    }

    bool choose(palette_family family, int group, int item, unsigned flags = 0) {
        return family == palette_family::templates ? editor->cmd_template(group, item, flags)
                                                   : editor->cmd_symbol(group, item, flags);
    }

    // One line per cell: what it left as QVF content, or "refused".
    std::string cells_of(palette_family family, int group, bool shift) {
        const palette_group* g = palette_group_at(family, group);
        std::ostringstream out;
        for (std::size_t item = 0; item < g->items.size(); ++item) {
            const std::string where = std::string(g->name) + " " + std::to_string(item);
            start_after_x();
            const std::string before = content();
            qv::test::scripted_ui_services ui;
            bool inserted = false;
            {
                qv::platform::scoped_ui_services use(ui);
                inserted = choose(family, group, static_cast<int>(item), shift ? unsigned{ceqn_key_shift} : 0u);
            }
            if (!inserted) {
                EXPECT_EQ(content(), before) << where;
                EXPECT_FALSE(editor->action_mgr.undo()) << where << ": a refused cell left an undo step";
                out << item << " refused\n";
                continue;
            }
            const std::string after = content();
            EXPECT_NE(after, before) << where;
            EXPECT_GT(editor->root->box.right - editor->root->box.left, 0) << where << ": not laid out";
            // The text reads back to itself.
            ceqn_editor reread;
            std::uint32_t failure = 0;
            const std::string text = qvf();
            if (read_equation_text(text.data(), text.size(), reread, failure)) {
                EXPECT_EQ(qv::test::content_text(reread), after) << where;
            } else {
                ADD_FAILURE() << where << ": the text does not read back (failure " << failure << ")";
            }
            EXPECT_TRUE(editor->action_mgr.undo()) << where;
            EXPECT_EQ(content(), before) << where << ": undo";
            EXPECT_TRUE(editor->action_mgr.redo()) << where;
            EXPECT_EQ(content(), after) << where << ": redo";
            EXPECT_TRUE(editor->action_mgr.undo()) << where;
            EXPECT_EQ(content(), before) << where << ": undo after redo";
            out << item << " " << after << "\n";
        }
        return out.str();
    }

    answering_dialogs dialogs;
};

TEST_F(PaletteCells, EveryCellInsertsWhatItsGoldenFileSaysAndUndoesExactly) {
    const bool update = qv::test::golden_update_requested();
    const auto run = qv::test::run_golden_folder(
        std::string(QV_TEST_DATA_DIR) + "/editing/palette",
        [this](const qv::test::golden_file& f) {
            std::istringstream in(f.input("group"));
            std::string name;
            std::string held;
            in >> name >> held;
            palette_family family = palette_family::templates;
            int group = 0;
            if (!find_palette_group(name, family, group)) throw std::runtime_error("no group " + name);
            return std::vector<qv::test::golden_output>{{"cells", cells_of(family, group, held == "shift")}};
        },
        update);
    for (const std::string& failure : run.failures) ADD_FAILURE() << failure;
    if (update) std::printf("%d of %d palette groups rewritten\n", run.rewritten, run.cases);
}

TEST_F(PaletteCells, EachFamilyHasItsEighteenGroupsWithTheirCellCounts) {
    const int template_counts[] = {36, 8, 9, 24, 14, 12, 40, 6, 40, 12, 20, 15, 27, 15, 10, 35, 6, 1};
    const int symbol_counts[] = {28, 32, 96, 32, 36, 48, 28, 40, 24, 44, 40, 24, 20, 44, 28, 28, 28, 28};
    for (int g = 0; g < k_palette_group_count; ++g) {
        EXPECT_EQ(palette_group_at(palette_family::templates, g)->items.size(), std::size_t(template_counts[g])) << g;
        EXPECT_EQ(palette_group_at(palette_family::symbols, g)->items.size(), std::size_t(symbol_counts[g])) << g;
    }
}

TEST_F(PaletteCells, AnItemBeyondItsGroupSaysItIsNotSupportedAndABlankCellSaysNothing) {
    struct beyond {
        palette_family family;
        int group;
        int item;
    };
    for (const beyond& b :
         {beyond{palette_family::symbols, group_ugreek, 28}, beyond{palette_family::symbols, group_lgreek, 32},
          beyond{palette_family::templates, group_fence, 36}, beyond{palette_family::templates, group_align, 1},
          beyond{palette_family::symbols, group_arrow, 96}, beyond{palette_family::symbols, 0, -1}}) {
        start_after_x();
        qv::test::scripted_ui_services ui;
        qv::platform::scoped_ui_services use(ui);
        EXPECT_FALSE(choose(b.family, b.group, b.item));
        ASSERT_EQ(ui.messages().size(), 1u) << b.group << " " << b.item;
        EXPECT_EQ(ui.messages()[0].request.text, "This item is not supported.");
        EXPECT_TRUE(ui.beeps().empty());
    }
    for (int item : {25, 26, 27}) {
        start_after_x();
        qv::test::scripted_ui_services ui;
        qv::platform::scoped_ui_services use(ui);
        EXPECT_FALSE(choose(palette_family::symbols, group_ugreek, item));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(ui.beeps().empty());
    }
}

TEST_F(PaletteCells, AccentCellsBeepAtTheStartOfABoxAndOverASelection) {
    qv::test::scripted_ui_services ui;
    qv::platform::scoped_ui_services use(ui);
    start_after_x();
    editor->set_caret(editor->root, nullptr);
    EXPECT_FALSE(editor->cmd_template(group_accent, 9));
    EXPECT_FALSE(editor->cmd_template(group_negate, 2));
    EXPECT_FALSE(editor->cmd_template(group_accent, 0));
    start_after_x();
    editor->select_range(editor->root, nullptr, editor->root->first_child);
    EXPECT_FALSE(editor->cmd_template(group_accent, 9));
    EXPECT_EQ(ui.beeps().size(), 4u);
    EXPECT_EQ(content(), "{\\B{\\C(x)}}");
}

TEST_F(PaletteCells, CancelledDialogsInsertNothingAndTheFrameDialogCanChangeTheCurrentFrame) {
    dialogs.answer = false;
    for (int item : {9, 10, 11}) {
        start_after_x();
        EXPECT_FALSE(editor->cmd_template(group_matrix, item));
        EXPECT_FALSE(editor->action_mgr.undo());
    }
    start_after_x();
    EXPECT_FALSE(editor->cmd_template(group_box, 9));
    EXPECT_EQ(dialogs.opened_frame_with, 10);
    EXPECT_FALSE(dialogs.offered_change);

    // Inside a framed box the dialog opens on its frame and may change it instead of inserting.
    dialogs.answer = true;
    start_after_x();
    ASSERT_TRUE(editor->cmd_template(group_box, 1));
    const std::string framed = content();
    dialogs.change_current = true;
    dialogs.frame_type = 3;
    EXPECT_FALSE(editor->cmd_template(group_box, 9));
    EXPECT_EQ(dialogs.opened_frame_with, 5);
    EXPECT_TRUE(dialogs.offered_change);
    EXPECT_NE(content(), framed);
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(content(), framed);

    start_after_x();
    EXPECT_FALSE(editor->cmd_template(group_space, 34));
    EXPECT_EQ(dialogs.preferences_opened, 1);
}

}  // namespace
