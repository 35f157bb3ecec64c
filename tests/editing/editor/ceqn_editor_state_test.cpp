// The editor's state: what a new editor holds, the typing attributes read at the caret and from a
// selection, the selection in document order, and the start-up check of the product fonts.
#include "editing/editor/ceqn_editor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editing/editor_fixture.h"
#include "platform/ui_services/ui_services.h"
#include "support/scripted_ui.h"

namespace {

// Adds nothing to the shared fixture; it only gathers the editor-state tests under one name.
class EditorState : public editing_test::fixture {};

TEST_F(EditorState, ANewEditorHasAnEmptyRootBoxWithTheCaretInIt) {
    ASSERT_NE(editor->root, nullptr);
    EXPECT_EQ(editor->root->kind, ceq_kind_box);
    EXPECT_EQ(editor->root->first_child, nullptr);
    EXPECT_EQ(editor->caret_box, editor->root);
    EXPECT_EQ(editor->caret_after, nullptr);
    EXPECT_EQ(editor->scale, ceqn_editor_initial_scale);
    EXPECT_EQ(editor->action_mgr.depth, ceqn_editor_undo_depth);
    EXPECT_EQ(editor->selection_active, 0);
    EXPECT_EQ(editor->modified, 0);
    EXPECT_FALSE(editor->autosave_due);
    EXPECT_EQ(editor->caret_on, 1);
    EXPECT_EQ(editor->size_unit, 2);
    // The typing attributes come from the empty box itself.
    EXPECT_EQ(editor->typing_attributes_stale, 0);
    // Every one of the eight low mask bits is set except the alignment bits, since an empty box
    // gives a value for each of the other attributes.
    EXPECT_EQ(editor->typing_mask, 0xff & ~typing_mask_alignments);
    EXPECT_GT(editor->typing_point_size, 0.0f);
}

TEST_F(EditorState, TheSizeUnitComesFromTheProgramSettings) {
    // The size unit is read when an editor is constructed, so the setting must change before the
    // second editor is made.
    ceqn_program().size_unit = 4;
    ceqn_editor other;
    EXPECT_EQ(other.size_unit, 4);
}

TEST_F(EditorState, ARelativePointSizeThatWouldNotBePositiveKeepsTheOldSize) {
    editor->typing_point_size = 12.0f;
    // Relative sizes are added to the current one: 12 - 12 gives 0, which is not positive, so 12
    // stays; 12 - 2 then gives 10. An absolute size of 0 is ignored, while 7.5 is taken as given.
    editor->set_typing_point_size(-12.0f, true);
    EXPECT_FLOAT_EQ(editor->typing_point_size, 12.0f);
    editor->set_typing_point_size(-2.0f, true);
    EXPECT_FLOAT_EQ(editor->typing_point_size, 10.0f);
    editor->set_typing_point_size(0.0f, false);
    EXPECT_FLOAT_EQ(editor->typing_point_size, 10.0f);
    editor->set_typing_point_size(7.5f, false);
    EXPECT_FLOAT_EQ(editor->typing_point_size, 7.5f);
}

TEST_F(EditorState, TypingAttributesFollowTheCaretAndAgreeOverASelection) {
    // Two runs: ab in style 3 and c in style 5.
    load("\\B{\\C[,,,3,,,,,,](ab)\\C[,,,5,,,,,,](c)}");
    qv::test::run_key_script(*editor, "goto /:1");
    EXPECT_EQ(editor->typing_style, 3);
    EXPECT_EQ(editor->typing_attributes_stale, 0);
    // This selection covers only a and b, both style 3, so the style agrees and its mask bit is
    // set; /:3 to /:0 also takes in c, the styles differ, the style reads 0 and the bit is
    // cleared.
    qv::test::run_key_script(*editor, "select /:0 /:2");
    EXPECT_EQ(editor->typing_style, 3);
    EXPECT_NE(editor->typing_mask & typing_mask_style, 0);
    // Still read at every call while the selection lasts.
    EXPECT_EQ(editor->typing_attributes_stale, 1);
    qv::test::run_key_script(*editor, "select /:3 /:0");
    EXPECT_EQ(editor->typing_style, 0);
    EXPECT_EQ(editor->typing_mask & typing_mask_style, 0);
}

TEST_F(EditorState, TheSelectionRangeIsInDocumentOrderWhicheverWayItWasMade) {
    load("\\B{\\C(abcd)}");
    struct row {
        const char* from;
        const char* to;
        int first;  // start node as a count of nodes, end node likewise
        int last;
    };
    const row rows[] = {
        {"/:1", "/:3", 1, 3}, {"/:3", "/:1", 1, 3}, {"/:0", "/:2", 0, 2}, {"/:2", "/:0", 0, 2}, {"/:0", "/:0", 0, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.from) + " " + r.to);
        qv::test::run_key_script(*editor, std::string("select ") + r.from + " " + r.to);
        ceqn_selection_range range;
        ASSERT_TRUE(editor->get_selection_range(&range));
        EXPECT_EQ(range.start_box, editor->root);
        EXPECT_EQ(range.end_box, editor->root);
        EXPECT_EQ(qv::test::describe_position(*editor, range.start_box, range.start_node),
                  "/:" + std::to_string(r.first));
        EXPECT_EQ(qv::test::describe_position(*editor, range.end_box, range.end_node), "/:" + std::to_string(r.last));
    }
    // Without an output range the call returns false even while a selection is active.
    EXPECT_FALSE(editor->get_selection_range(nullptr));
    editor->end_selection();
    ceqn_selection_range none;
    EXPECT_FALSE(editor->get_selection_range(&none));
}

TEST_F(EditorState, ASelectionAcrossLinesIsOrderedByLine) {
    lines({"ab", "cd", "ef"});
    qv::test::run_key_script(*editor, "select /2:1 /0:1");
    ceqn_selection_range range;
    ASSERT_TRUE(editor->get_selection_range(&range));
    EXPECT_EQ(qv::test::describe_position(*editor, range.start_box, range.start_node), "/0:1");
    EXPECT_EQ(qv::test::describe_position(*editor, range.end_box, range.end_node), "/2:1");
    // In a multi-line root, equal ends select every line, from the start of the first to the end
    // of the last.
    qv::test::run_key_script(*editor, "select /:0 /:0");
    ASSERT_TRUE(editor->get_selection_range(&range));
    EXPECT_EQ(qv::test::describe_position(*editor, range.start_box, range.start_node), "/0:0");
    EXPECT_EQ(qv::test::describe_position(*editor, range.end_box, range.end_node), "/2:2");
}

// The font check asks this set.
std::set<std::string>& installed_faces() {
    // The set is a function-local static because the font check takes a plain function pointer,
    // which cannot carry state of its own.
    static std::set<std::string> faces;
    return faces;
}
bool face_installed(const char* name) { return installed_faces().count(name) != 0; }

class RequiredFonts : public editing_test::fixture {
protected:
    void SetUp() override {
        fixture::SetUp();
        // The previous check is kept so TearDown can restore it; the set is cleared first because,
        // being static, it would otherwise keep faces from an earlier test.
        previous_ = ceqn_set_font_check(face_installed);
        installed_faces().clear();
        // Every slot gets the name F followed by its number and that face is marked installed, so
        // only the slots a test renames can be missing.
        for (int slot = 0; slot < ceqn_font_slot_count; ++slot) {
            const std::string name = "F" + std::to_string(slot);
            *editor->font_name_slot(slot) = mystring(name.c_str());
            installed_faces().insert(name);
        }
    }
    void TearDown() override {
        ceqn_set_font_check(previous_);
        fixture::TearDown();
    }
    void name_slot(int slot, const char* name) { *editor->font_name_slot(slot) = mystring(name); }
    std::string slot_name(int slot) {
        const mystring* s = editor->font_name_slot(slot);
        return std::string(s->data(), s->length());
    }

    qv::test::scripted_ui_services ui;
    // While this object lives, messages go to the scripted UI, which records them for the tests to
    // read.
    qv::platform::scoped_ui_services scoped{ui};

private:
    ceqn_font_check previous_ = nullptr;
};

TEST_F(RequiredFonts, EachMissingNameIsListedOnceAndAPairedFaceStandsIn) {
    // The same missing name in slots 3 and 9 is listed once. Slot 12's face is missing but the
    // same name with a 2 appended is installed, so the slot takes that name and is not listed.
    // Slot 2 lies below the checked slots.
    name_slot(3, "Lost Face");
    name_slot(9, "Lost Face");
    name_slot(12, "QVa Variable");
    installed_faces().insert("QVa Variable2");
    name_slot(20, "Other Lost");
    name_slot(2, "Not Checked");  // below slot 3
    editor->check_required_fonts();
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].request.text,
              "The following Quorvelix fonts are not found.  \n\n  Lost Face, Other Lost \n\n");
    EXPECT_EQ(ui.messages()[1].request.text,
              "One or more of required Quorvelix fonts are not installed properly.\nPlease install Quorvelix fonts "
              "again by using the installer.\n\nMissing font checking can be turned On/Off from Preferences "
              "dialog.\n\n");
    EXPECT_EQ(slot_name(12), "QVa Variable2");
}

TEST_F(RequiredFonts, ALongListEndsWithAnEllipsis) {
    // Slots 3 to 47 all get missing names; the list stops after slot 7's name and shows an
    // ellipsis, so slot 8's name never appears.
    for (int slot = 3; slot <= 47; ++slot) name_slot(slot, ("A missing face number " + std::to_string(slot)).c_str());
    editor->check_required_fonts();
    ASSERT_EQ(ui.messages().size(), 2u);
    const std::string& text = ui.messages()[0].request.text;
    // Five names of 25 characters with their separators pass 120 characters.
    EXPECT_NE(text.find("number 7, ... \n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("number 8"), std::string::npos);
}

TEST_F(RequiredFonts, NothingIsCheckedWhenEmbeddedOrSwitchedOff) {
    name_slot(5, "Lost Face");
    // Embedded mode alone suppresses the check, and so does turning the check off alone; with both
    // back to their defaults, the two messages appear.
    ceqn_program().embedded_mode = 1;
    editor->check_required_fonts();
    ceqn_program().embedded_mode = 0;
    ceqn_program().check_missing_font = 0;
    editor->check_required_fonts();
    EXPECT_TRUE(ui.messages().empty());
    ceqn_program().check_missing_font = 1;
    editor->check_required_fonts();
    EXPECT_EQ(ui.messages().size(), 2u);
}

}  // namespace
