// The attribute, nudge, alignment, matrix and style-sheet commands over trees read from QVF text:
// each command done, undone and redone must leave exactly the tree before and the tree after it (a
// dump of every attribute, record value, accent, rule and nudge, not only the QVF text), matrices
// keep counts and rules that read back, and refused arguments change nothing and leave no step.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/model/ceq_tree.h"
#include "core/services/ceq_walk.h"
#include "editing/editor/ceqn_selection_targets.h"
#include "editing/editor_fixture.h"
#include "layout/templates/matrix/ctempl_matrix.h"
#include "platform/ui_services/ui_services.h"
#include "support/editor_positions.h"
#include "support/scripted_ui.h"

namespace {

// Colour table for the SETTING part, with entries 0 and 130; the commands below use 130 as a
// colour and 0 as none.
const char* const k_colors = "\\CLR(0,Normal Text,3,0,0,0,0,0,1.0,1)\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)";

// Everything the commands may change, node by node, in walk order (accents, phantom contents and
// rule lines included), with the nudge list's membership.
void dump(const ceqn_editor& e, const ceq* n, const std::string& path, std::ostringstream& out) {
    // Only the explicit, colour and background bits of flags go into the dump, so other flag bits
    // never make two trees differ. The font name is built from its length because its data may be
    // null. "listed" records membership of the editor's nudge list, so undo must restore that list
    // as well as the offsets.
    out << path << " k" << n->kind << "/" << n->subkind << " st" << n->style << "," << n->spacing_class << " lv"
        << n->size_index() << " c" << n->color << " bg" << n->back_color << " code" << n->code << " fl"
        << (n->flags & (CEQ_EXPLICIT_MASK | CEQ_HAS_COLOR | CEQ_HAS_BACKCOLOR)) << " font"
        << std::string(n->cell.name.data() == nullptr ? "" : n->cell.name.data(), n->cell.name.length()) << " face"
        << n->cell.face << " pt" << n->cell.size << " nudge" << n->nudge.x << "," << n->nudge.y
        << (e.nudges.contains(n) ? " listed" : "");
    // The first record type that matches is dumped, so a node shows at most one of matrix,
    // multibox or align.
    if (const auto* m = dynamic_cast<const cinfo_matrix*>(n->info)) {
        out << " matrix" << m->rows << "x" << m->columns << " align" << m->row_align << "," << m->column_align;
        // Only rules that have a node are dumped, each with its index and span, e.g. " h1:0-1".
        for (int i = 0; i < k_matrix_rule_count; ++i) {
            if (m->hlines[i].node != nullptr) out << " h" << i << ":" << m->hlines[i].from << "-" << m->hlines[i].to;
            if (m->vlines[i].node != nullptr) out << " v" << i << ":" << m->vlines[i].from << "-" << m->vlines[i].to;
        }
    } else if (const auto* b = dynamic_cast<const cinfo_multibox*>(n->info)) {
        out << " lines" << b->alignment << "," << b->value;
    } else if (const auto* a = dynamic_cast<const cinfo_align*>(n->info)) {
        out << " align" << a->mode << "," << a->position << "," << a->value;
    }
    // The parent's kind shows a node that came back under a different kind of parent.
    if (n->parent != nullptr) out << " in" << n->parent->kind;
    out << "\n";
    int i = 0;
    // ceq_walk::all also visits accents, phantom contents and rule lines. The counter i grows with
    // each child visited, so the third child of "/0" is dumped as "/0/2".
    ceq_for_each_child(n, ceq_walk::all, [&](const ceq* c) { dump(e, c, path + "/" + std::to_string(i++), out); });
}

class AttributeActions : public editing_test::fixture {
protected:
    // The scripted UI is installed after the base set-up and removed before the base tear-down, so
    // it is active for the whole test. Its messages and beeps are what the tests count.
    void SetUp() override {
        editing_test::fixture::SetUp();
        ui_scope = std::make_unique<qv::platform::scoped_ui_services>(ui);
    }
    void TearDown() override {
        ui_scope.reset();
        editing_test::fixture::TearDown();
    }
    // The content is wrapped in a document whose setting carries k_colors, so that colour 130
    // exists. ASSERT_TRUE here ends only this helper, not the test.
    void load_with_colors(const std::string& content) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(
            *editor, std::string("\\INFORMATION{}\\SETTING{") + k_colors + "}\\CONTENT{" + content + "}", error))
            << error;
    }
    std::string tree() {
        std::ostringstream out;
        dump(*editor, editor->root, "", out);
        return out.str();
    }
    // Answers whether the command was done. The script error must stay empty even when the command
    // is refused, so a refusal shows as false and not as a script fault.
    bool step(const std::string& line) {
        std::string error;
        const bool done = qv::test::run_key_step(*editor, line, error);
        EXPECT_EQ(error, "") << line;
        return done;
    }
    // The caret and the selection, as the key-script transcripts write them.
    std::string positions() {
        const ceqn_editor& e = *editor;
        std::string out = "caret " + qv::test::describe_position(e, e.caret_box, e.caret_after);
        // Without an active selection only the caret is written.
        if (e.selection_active == 0) return out;
        return out + " selection " + qv::test::describe_position(e, e.selection_start_box, e.selection_start_node) +
               " to " + qv::test::describe_position(e, e.selection_end_box, e.selection_end_node);
    }

    qv::test::scripted_ui_services ui;
    std::unique_ptr<qv::platform::scoped_ui_services> ui_scope;
};

struct command_case {
    const char* name;
    const char* content;
    // Each part between ";" is run as one step, in order, before the command.
    const char* setup;  // steps before the command, separated by ";"
    const char* command;
};

// A command over each shape of selection and over the constructs whose parts hang aside from their
// children: accents, integrals, matrices with rules, fences, scripts.
const command_case k_commands[] = {
    {"ColourOverAccentsAndRules",
     "\\B{\\C(a)\\A(2,2){\\C(y)}\\T(47,2,2,0,1){\\HL(1,0,0,1)\\VL(0,0,0,1)\\R(1,0){\\B{\\C(p)}\\B{\\C(q)}}\\R(1,0){\\B{"
     "\\C(r)}\\B{\\C(s)}}}}",
     "select /:0 /:3", "color 130"},
    {"FaceOverAnIntegral", "\\B{\\C(a)\\T(32,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}\\C(b)}", "select /:0 /:3",
     "face 3 1"},
    {"SizeOverAnIntegral", "\\B{\\C(a)\\T(32,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}\\C(b)}", "select /:0 /:3",
     "size 1"},
    {"StyleOverTheWholeBox", "\\B{\\C(aB1)\\T(17){\\B{\\C(n)}}}", "select /:0 /:0", "style 33"},
    {"FontOverAWholeMultiLineBox", "\\M(1,0){\\B{\\C(ab)}\\B{\\C(c)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}",
     "select /:0 /:0", "font Courier New"},
    {"PointSizeAcrossLines", "\\M(1,0){\\B{\\C(ab)}\\B{\\C(c)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}\\B{\\C(ef)}}",
     "select /0:1 /2:1", "point-size 17"},
    {"MathDefaultInAScript", "\\B{\\C(x)\\T(17){\\B{\\C[,,0,33](ab)\\C[,,0](cd)}}}", "select /1/0:0 /1/0:4",
     "math-default"},
    {"NudgeAcrossLines", "\\M(1,0){\\B{\\C(ab)}\\B{\\C[16](c)}\\B{\\C(ef)}}", "zoom 100;select /0:1 /2:1", "nudge-up"},
    {"ResetNudgeOfDifferentOffsets", "\\B{\\C(abc)}",
     "select /:0 /:1;nudge-set 32 0;select /:1 /:2;nudge-set -64 8;select /:0 /:3", "nudge-set 0 0"},
    {"AlignOverTwoMultiLineBoxes", "\\B{\\M(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\C(x)\\M(0,2){\\B{\\C(c)}\\B{\\C(d)}}}",
     "select /:0 /:3", "align 3 2 1"},
    {"AlignAMatrixAtTheCaret", "\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(p)}\\B{\\C(q)}}\\R(1,0){\\B{\\C(r)}\\B{\\C(s)}}}}",
     "goto /0/1/1:1", "align 3 2 2"},
    {"BackgroundOfABox", "\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,5)}}", "goto /1/0:1", "backcolor 130 /1/0"},
    {"MatrixRowAboveWithRules",
     "\\B{\\T(47,3,2,0,1){\\HL(1,0,0,1)\\HL(1,1,1,1)\\VL(0,0,1,2)\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}\\B{\\C(e)}}\\R(1,0){"
     "\\B{\\C(b)}\\B{\\C(d)}\\B{\\C(f)}}}}",
     "goto /0/1/1:1", "matrix-add 1 1"},
    {"MatrixDeleteRowCollapsingRules",
     "\\B{\\T(47,3,2,0,1){\\HL(1,0,0,1)\\HL(1,1,1,1)\\VL(0,0,1,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}\\B{\\C(e)}}\\R(1,0){"
     "\\B{\\C(b)}\\B{\\C(d)}\\B{\\C(f)}}}}",
     "goto /0/0/1:1", "matrix-del 1"},
    {"MatrixDeleteTheLastColumn",
     "\\B{\\T(47,2,3,0,1){\\HL(1,0,1,2)\\VL(0,1,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(d)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(e)}}"
     "\\R(1,0){\\B{\\C(c)}\\B{\\C(f)}}}}",
     "goto /0/2/0:1", "matrix-del 2"},
    {"ChangeMatrix",
     "\\B{\\T(47,2,2,0,1){\\VL(0,0,0,1)\\R(1,0){\\B{\\C(p)}\\B{\\C(q)}}\\R(1,0){\\B{\\C(r)}\\B{\\C(s)}}}}",
     "goto /0/0/0:1", "matrix-change 3 1"},
};

class CommandRoundTrip : public AttributeActions, public ::testing::WithParamInterface<command_case> {};

TEST_P(CommandRoundTrip, UndoGivesTheTreeBeforeAndRedoTheTreeAfter) {
    const command_case& c = GetParam();
    load_with_colors(c.content);
    std::istringstream setup(c.setup);
    // Every setup step must be done. A refused step would leave the command working on the wrong
    // selection.
    for (std::string line; std::getline(setup, line, ';');) ASSERT_TRUE(step(line)) << line;
    const std::string before = tree();
    const std::string text_before = content();
    const unsigned steps_before = editor->action_mgr.undo_count;
    ASSERT_TRUE(step(c.command));
    const std::string after = tree();
    const std::string text_after = content();
    EXPECT_NE(after, before);
    // The command must record exactly one undo step, however many nodes it changes.
    EXPECT_EQ(editor->action_mgr.undo_count, steps_before + 1);
    // Two rounds of undo and redo show that each step can be undone and redone more than once with
    // the same result.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(step("undo"));
        EXPECT_EQ(tree(), before) << "undo " << round;
        EXPECT_EQ(content(), text_before);
        ASSERT_TRUE(step("redo"));
        EXPECT_EQ(tree(), after) << "redo " << round;
        EXPECT_EQ(content(), text_after);
    }
    // What the command wrote reads back as the same tree.
    const std::string written = qvf();
    // A new editor reads the written QVF, so values held only in memory, and not written, would
    // make the texts differ.
    auto other = std::make_unique<ceqn_editor>();
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(*other, written, error)) << error << "\n" << written;
    EXPECT_EQ(qv::test::content_text(*other), text_after);
}

// Each case's name becomes the test's name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(AttributeActions, CommandRoundTrip, ::testing::ValuesIn(k_commands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributeActions, ColourUndoKeepsAccentsOnTheirCharacterAndRulesOnTheirMatrix) {
    load_with_colors(
        "\\B{\\A(2,2){\\C(y)}\\T(47,2,2,0,1){\\HL(1,0,0,1)\\R(1,0){\\B{\\C(p)}\\B{\\C(q)}}\\R(1,0){\\B{\\C(r)}\\B{"
        "\\C(s)}}}}");
    // Raw pointers to the accent and the rule are kept across the command and its undo. The later
    // checks compare them by identity, so undo must restore these same objects, not equal copies.
    ceq* y = editor->root->first_child;
    ceq* matrix = y->next;
    ceq* accent = ceq_char_info(y)->accents;
    ceq* rule = ctempl_matrix::record_of(matrix)->hline_node(0);
    ASSERT_NE(accent, nullptr);
    ASSERT_NE(rule, nullptr);
    ASSERT_TRUE(step("select /:0 /:2"));
    ASSERT_TRUE(step("color 130"));
    EXPECT_EQ(accent->color, 130);
    EXPECT_EQ(rule->color, 130);
    ASSERT_TRUE(step("undo"));
    EXPECT_EQ(accent->color, 0);
    EXPECT_EQ(rule->color, 0);
    EXPECT_EQ(ceq_char_info(y)->accents, accent);
    EXPECT_EQ(accent->parent, y);
    EXPECT_EQ(ctempl_matrix::record_of(matrix)->hline_node(0), rule);
}

TEST_F(AttributeActions, AnIntegralAtSymbolLevelComesBackAtItsIntegralLevel) {
    load("\\B{\\T(32,0){\\B{\\C(x)}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}}");
    ceq* sign = nullptr;
    // Scans the template's children for the integral sign; if there were several, the last one is
    // kept.
    for (ceq* n = editor->root->first_child->first_child; n != nullptr; n = n->next) {
        if (n->kind == ceq_kind_integral) sign = n;
    }
    ASSERT_NE(sign, nullptr);
    const std::int32_t index = sign->size_index();
    ASSERT_TRUE(step("select /:0 /:1"));
    ASSERT_TRUE(step("size 2"));
    ASSERT_TRUE(step("undo"));
    EXPECT_EQ(sign->size_index(), index);
    // After the undo the sign must still give a positive point size from its restored level.
    EXPECT_EQ(editor->font_size_pt_for_node(sign) > 0, true);
}

// A fence gives its box its own level when laid out, after the box. A size given to all of the box
// (the box with it) must leave the box laid out at the level it keeps, as a layout from scratch lays
// it out: the box is not left at the size that only its content takes.
TEST_F(AttributeActions, ASizeGivenToAllOfAFencesBoxLaysOutAsALayoutFromScratch) {
    // A fence around text and a fence around a matrix. Both place the fence's box first among the
    // template's children.
    for (const char* content : {"\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}",
                                "\\B{\\T(0,0){\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}"
                                "\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}}\\V(3)\\V(4)}}"}) {
        load(content);
        // Alt and a click on the box's content selects the whole box.
        myrect pos, ext;
        // The click point is the middle of the box's absolute rectangle minus the editor's origin,
        // which puts it in the editor's own coordinates.
        editor->absolute_boxes(editor->root->first_child->first_child->first_child, pos, ext);
        ASSERT_TRUE(step("alt+click " + std::to_string((pos.left + pos.right) / 2 - editor->origin.x) + "," +
                         std::to_string((pos.top + pos.bottom) / 2 - editor->origin.y)));
        ASSERT_EQ(ceqn_selection_shape(*editor).shape, ceqn_selection_targets::whole_box) << content;
        // Levels 1, 2 and back to 0, each compared with a layout done from scratch.
        for (const char* size : {"size 1", "size 2", "size 0"}) {
            ASSERT_TRUE(step(size)) << content;
            const auto [incremental, afresh] = layout_and_layout_afresh();
            EXPECT_EQ(incremental, afresh) << content << ", after " << size;
        }
    }
}

TEST_F(AttributeActions, ReadersGiveTheCommonValueOrNothing) {
    load("\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}");
    int index = -1;
    mystring font;
    // With no selection the reader answers false.
    EXPECT_FALSE(editor->selection_size_index(index)) << "no selection";
    // "ab" and the fraction all stand at level 0.
    ASSERT_TRUE(step("select /:0 /:3"));
    EXPECT_TRUE(editor->selection_size_index(index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(editor->selection_font(font)) << "a fraction has no font";
    // Only the two characters are selected, so a common font exists.
    ASSERT_TRUE(step("select /:0 /:2"));
    EXPECT_TRUE(editor->selection_font(font));
    ASSERT_TRUE(step("size 1"));
    ASSERT_TRUE(step("select /:1 /:3"));
    // After "size 1" the selection from b to the fraction mixes levels 1 and 0, so there is no
    // common value.
    EXPECT_FALSE(editor->selection_size_index(index)) << "sizes 1 and 0";
}

TEST_F(AttributeActions, FaceSizeAndStyleWithoutASelectionTellTheUserAndChangeNothing) {
    load_with_colors("\\B{\\C(ab)}");
    const std::string before = tree();
    // Only face, size and style tell the user, one message each, three in all.
    for (const char* line : {"face 1 1", "size 1", "style 2"}) EXPECT_FALSE(step(line)) << line;
    EXPECT_EQ(ui.messages().size(), 3u);
    for (const char* line : {"color 130", "font Arial", "math-default", "nudge-left", "nudge-set 3 3"})
        EXPECT_FALSE(step(line)) << line;
    EXPECT_EQ(ui.messages().size(), 3u) << "colour, font, Math Default and nudges refuse silently";
    EXPECT_EQ(tree(), before);
    // Nothing was done, so there is no step to undo.
    EXPECT_FALSE(editor->action_mgr.can_undo());
}

// Arguments the equation cannot take are refused before anything is made.
TEST_F(AttributeActions, BadArgumentsAreRefusedWithNothingLost) {
    // The selection is "ab", in front of a fence template. The second group of commands runs with
    // the caret inside the fence's box.
    load_with_colors("\\B{\\C(ab)\\T(0,2){\\B{\\C(c)}\\V(3)\\V(4)}}");
    ASSERT_TRUE(step("select /:0 /:2"));
    const std::string before = tree();
    for (const char* line :
         {"size 11", "size -1", "style 38", "face 4 1", "face 0 1", "color 131", "backcolor 7", "point-size 0",
          "point-size -3", "point-size 128", "align 0 1 1", "align 1 7 0", "align 2 0 3"})
        EXPECT_FALSE(step(line)) << line;
    ASSERT_TRUE(step("goto /2/0:1"));
    for (const char* line : {"fence-align 6", "fence-align -1", "root-align 3", "script-align 6 0",
                             "script-align 5 101", "largeop-align 2"})
        EXPECT_FALSE(step(line)) << line;
    // Tree and undo history are compared after both groups, so no refused argument may change
    // anything or leave a step.
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(editor->action_mgr.can_undo());
}

TEST_F(AttributeActions, AMatrixNeitherGrowsPastItsLimitNorLosesItsOnlyRowOrColumn) {
    std::string column;
    // One \R group holding ctempl_matrix_max_size boxes gives one column with the largest number
    // of rows.
    for (int r = 0; r < ctempl_matrix_max_size; ++r) column += "\\B{\\C(a)}";
    load("\\B{\\T(47," + std::to_string(ctempl_matrix_max_size) + ",1,0,1){\\R(1,0){" + column + "}}}");
    ASSERT_TRUE(step("goto /0/0/0:1"));
    const std::string before = tree();
    // In matrix-add and matrix-del the first argument 1 means a row and 2 a column.
    EXPECT_FALSE(step("matrix-add 1 0")) << "a row beyond the limit";
    EXPECT_FALSE(step("matrix-del 2")) << "the only column";
    // Each refusal beeps once.
    EXPECT_EQ(ui.beeps().size(), 2u);
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(editor->action_mgr.can_undo());
    // The column limit is not yet reached, so a column can still be added; deleting a row then
    // leaves max − 1 rows and 2 columns.
    ASSERT_TRUE(step("matrix-add 2 0")) << "a column is still possible";
    ASSERT_TRUE(step("matrix-del 1"));
    const cinfo_matrix* m = ctempl_matrix::record_of(editor->root->first_child);
    EXPECT_EQ(m->rows, ctempl_matrix_max_size - 1);
    EXPECT_EQ(m->columns, 2);
    // The matrix's children are its columns, so their count must equal the record's columns.
    EXPECT_EQ(ceq_sibling_count(editor->root->first_child->first_child), m->columns);
}

// Adding and deleting in every place of a 3 by 3 matrix with rules: the counts match the columns
// and cells, the text reads back, and undoing everything gives the first text.
TEST_F(AttributeActions, MatrixEditsKeepCountsAndRulesConsistent) {
    const std::string start =
        "\\B{\\T(47,3,3,0,1){\\HL(1,0,0,2)\\HL(1,1,1,2)\\VL(0,0,0,2)\\VL(0,1,1,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(d)}\\B{"
        "\\C(g)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(e)}\\B{\\C(h)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(f)}\\B{\\C(i)}}}}";
    // Every cell of the 3 by 3 matrix (column c, row r), each with all six commands: 54 runs, each
    // from a freshly loaded start.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            for (const char* command : {"matrix-add 1 0", "matrix-add 1 1", "matrix-add 2 0", "matrix-add 2 1",
                                        "matrix-del 1", "matrix-del 2"}) {
                SCOPED_TRACE(std::string(command) + " at " + std::to_string(c) + "," + std::to_string(r));
                load(start);
                const std::string first = content();
                const std::string first_tree = tree();
                // The path names the matrix /0, column c and row r, with the caret after the
                // cell's only character.
                ASSERT_TRUE(step("goto /0/" + std::to_string(c) + "/" + std::to_string(r) + ":1"));
                ASSERT_TRUE(step(command));
                ceq* matrix = editor->root->first_child;
                const cinfo_matrix* m = ctempl_matrix::record_of(matrix);
                ASSERT_EQ(ceq_sibling_count(matrix->first_child), m->columns);
                for (ceq* col = matrix->first_child; col != nullptr; col = col->next)
                    EXPECT_EQ(ceq_sibling_count(col->first_child), m->rows);
                auto other = std::make_unique<ceqn_editor>();
                std::string error;
                // The text must read back after every add and delete, with its rules still within
                // the new counts.
                EXPECT_TRUE(qv::test::load_editor_text(*other, qvf(), error)) << error << "\n" << content();
                ASSERT_TRUE(step("undo"));
                EXPECT_EQ(content(), first);
                EXPECT_EQ(tree(), first_tree);
            }
        }
    }
}

TEST_F(AttributeActions, NudgeListHoldsExactlyTheNudgedNodes) {
    load("\\B{\\C(ab)}");
    ceq* a = editor->root->first_child;
    // At zoom 100 one nudge step moves the node by 32.
    ASSERT_TRUE(step("zoom 100"));
    ASSERT_TRUE(step("select /:0 /:1"));
    ASSERT_TRUE(step("nudge-right"));
    EXPECT_EQ(a->nudge.x, 32);
    EXPECT_TRUE(editor->nudges.contains(a));
    mypoint common;
    EXPECT_TRUE(editor->selection_nudge(common));
    EXPECT_EQ(common.x, 32);
    ASSERT_TRUE(step("nudge-left"));
    // nudge-left brings the offset back to 0, and the node leaves the list.
    EXPECT_FALSE(editor->nudges.contains(a));
    ASSERT_TRUE(step("undo"));
    EXPECT_TRUE(editor->nudges.contains(a));
    ASSERT_TRUE(step("undo"));
    // The first undo puts the node back on the list with its offset; the second removes it again,
    // leaving the list empty.
    EXPECT_FALSE(editor->nudges.contains(a));
    EXPECT_TRUE(editor->nudges.is_empty());
}

TEST_F(AttributeActions, BackgroundsOfABoxAndOfTheEquation) {
    load_with_colors("\\B{\\C(a)\\T(57){\\B{\\C(x)}\\V(38,5)}}");
    ceq* box = editor->root->first_child->next->first_child;
    ASSERT_TRUE(step("backcolor 130 /1/0"));
    EXPECT_EQ(box->back_color, 130);
    EXPECT_TRUE(box->has_flag(CEQ_HAS_BACKCOLOR));
    ASSERT_TRUE(step("backcolor 0 /1/0")) << "the bar removes a background with 0";
    EXPECT_FALSE(box->has_flag(CEQ_HAS_BACKCOLOR));
    ASSERT_TRUE(step("undo"));
    EXPECT_TRUE(box->has_flag(CEQ_HAS_BACKCOLOR));
    ASSERT_TRUE(step("backcolor 130"));
    EXPECT_EQ(editor->background_color, 130);
    ASSERT_TRUE(step("undo"));
    EXPECT_EQ(editor->background_color, 0);
}

// Undo puts back the caret and the selection the command found, together: a sub-object selected
// between the command and its undo (Alt+click on the fraction bar) is no longer selected once the
// caret stands where it stood, and redo leaves no end of a selection outside the caret's box.
struct position_case {
    const char* name;
    const char* setup;  // steps before the command, separated by ";"
    const char* command;
};

const position_case k_position_cases[] = {
    {"BackgroundOfTheEquationOverASelection", "select /:0 /:1", "backcolor 0"},
    {"BackgroundOfABoxAtTheCaret", "goto /1/0:1", "backcolor 130 /1/0"},
    {"FenceHeightAtTheCaret", "goto /2/0:1", "fence-height /2 11"},
};

TEST_F(AttributeActions, UndoAndRedoPutTheCaretBackWithTheSelectionItStoodWith) {
    // Alt+click on /1/2, the fraction's bar, its third child, selecting it alone as a sub-object.
    const char* const bar = "alt+click /1/2@0.05";
    for (const position_case& c : k_position_cases) {
        SCOPED_TRACE(c.name);
        load_with_colors("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\T(0,2){\\B{\\C(z)}\\V(3)\\V(4)}}");
        std::istringstream setup(c.setup);
        for (std::string line; std::getline(setup, line, ';');) ASSERT_TRUE(step(line)) << line;
        const std::string before = positions();
        ASSERT_TRUE(step(c.command));
        ASSERT_TRUE(step(bar));
        // The bar must now be both caret and the whole selection, so undo has a different position
        // to replace.
        ASSERT_EQ(positions(), "caret /:sub-object /1/2 selection /:sub-object /1/2 to /:sub-object /1/2");
        ASSERT_TRUE(step("undo"));
        EXPECT_EQ(qv::test::position_fault(*editor), "") << "undo";
        // Undo must restore the caret and the selection the command found, not the ones selected
        // after it.
        EXPECT_EQ(positions(), before) << "undo";
        // The bar is selected again so that redo also starts from a sub-object selection.
        ASSERT_TRUE(step(bar));
        ASSERT_TRUE(step("redo"));
        EXPECT_EQ(qv::test::position_fault(*editor), "") << "redo";
    }
}

// The limit and integral switches made while a fraction bar inside their template is selected
// alone: their undo and redo end the selection, and the caret that stood on the bar goes after the
// fraction, in the box the fraction stands in.
TEST_F(AttributeActions, SwitchesMadeOnASubObjectEndItsSelectionWithTheCaretBesideItsOwner) {
    const struct {
        const char* command;
        const char* bar;
        const char* after_fraction;
    } cases[] = {
        {"change-limit-position", "/0/0/0/2", "caret /0/0:1"},
        {"change-integral-height", "/1/0/0/2", "caret /1/0:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        load_with_colors(
            "\\B{\\T(39,0){\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}\\B{\\C(k)}\\B{\\C(n)}\\L(450,1)}"
            "\\T(32,0){\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}\\B{\\C(0)}\\B{\\C(1)}\\I(0,1)}}");
        ASSERT_TRUE(step(std::string("alt+click ") + c.bar + "@0.05"));
        // The bar selection itself must be a valid position before the switch is made.
        ASSERT_EQ(qv::test::position_fault(*editor), "");
        ASSERT_TRUE(step(c.command));
        for (const char* s : {"undo", "redo"}) {
            ASSERT_TRUE(step(s));
            EXPECT_EQ(qv::test::position_fault(*editor), "") << s;
            EXPECT_EQ(positions(), c.after_fraction) << s;
        }
    }
}

TEST_F(AttributeActions, StyleSheetUndoBringsBackEverySettingAndRedoTheNewOnes) {
    load("\\B{\\C(ab)}");
    // Copies of every size, style, spacing and gap setting. One of each is then changed, so undo
    // must restore all four kinds.
    std::vector<cunit> sizes(editor->sizes, editor->sizes + ceqn_size_count);
    std::vector<ceqn_style> styles(editor->styles, editor->styles + ceqn_style_count);
    std::vector<cunit> spacings(editor->spacings, editor->spacings + ceqn_spacing_count);
    int gap[ceqn_gap_rows][ceqn_gap_columns];
    for (int r = 0; r < ceqn_gap_rows; ++r) {
        for (int c = 0; c < ceqn_gap_columns; ++c) gap[r][c] = editor->gap[r][c];
    }
    const std::string before = qvf();
    spacings[3] = cunit(cunit::unit_point, 7.0f);
    sizes[0] = cunit(cunit::unit_point, 20.0f);
    styles[2].name = mystring("Courier New");
    gap[1][2] = 5;
    // The whole style sheet is set in one call that records one undo step.
    ASSERT_TRUE(editor->cmd_definestylesheet(sizes.data(), styles.data(), spacings.data(), gap));
    const std::string after = qvf();
    EXPECT_NE(after, before);
    EXPECT_EQ(editor->gap[1][2], 5);
    ASSERT_TRUE(editor->action_mgr.undo());
    EXPECT_EQ(qvf(), before);
    ASSERT_TRUE(editor->action_mgr.redo());
    EXPECT_EQ(qvf(), after);
    // A null array is refused.
    EXPECT_FALSE(editor->cmd_definestylesheet(nullptr, styles.data(), spacings.data(), gap));
}

}  // namespace
