// The Edit and File menus of the window on Qt's offscreen platform: Copy, Cut, Paste and Copy As go
// through the desktop's clipboard in the formats the options choose, with undo and redo through
// the menu; dropped text is pasted; Save Copy As writes by type; Close All asks each window; a
// palette cell gives the keyboard back to the equation.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <filesystem>

#include "app/clipboard/clipboard.h"
#include "app/commands/command_ids.h"
#include "app/document/doc_save.h"
#include "export/options/impexp_options.h"
#include "support/key_script.h"
#include "ui/palettes/palette_road.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace cmd = qv::app::cmd;

// Fixture for the edit-menu tests. SetUp copies the shared import/export options and TearDown puts
// them back, because several tests change the clipboard options in impexp_options() and a later
// test would otherwise copy in the formats left behind. Every test calls open before using app_,
// doc_ or view_, which stay null until then.
class EditMenu : public qv::test::ui_test {
protected:
    void SetUp() override {
        ui_test::SetUp();
        saved_options_ = impexp_options().m_options;
    }
    void TearDown() override {
        impexp_options().m_options = saved_options_;
        ui_test::TearDown();
    }
    // Starts the app with no files, insists on exactly one document, loads the wrapped content
    // into it, marks the tree from the root changed and recomputes the scroll sizes, then focuses
    // the view so key steps and command states follow it. A failed ASSERT here returns only from
    // this helper, not from the test.
    void open(const std::string& content) {
        app_ = &start({});
        ASSERT_EQ(app_->Template().Documents().size(), 1u);
        doc_ = app_->Template().Documents()[0];
        view_ = app_->FrameOf(doc_)->View();
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(*doc_, wrap(content), error)) << error;
        doc_->mark_changed_recursive(doc_->root);
        view_->UpdateScrollSizes();
        view_->setFocus();
    }
    // Puts the content inside empty INFORMATION and SETTING blocks, e.g. "\\B{\\C(a)}" becomes
    // "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(a)}}"; content() later reports the same text
    // back as "{\\B{\\C(a)}}".
    static std::string wrap(const std::string& content) {
        return "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}";
    }
    // Runs one key-script line such as "select /:0 /:2" or "goto /:3"; any error text fails the
    // test and names the line that caused it.
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(*doc_, line, error);
        ASSERT_EQ(error, "") << line;
    }
    // Runs a menu item as the user would: its state asked first, then chosen when enabled.
    bool choose(int id) {
        // Command states are refreshed first, so isEnabled reflects the current selection and
        // clipboard rather than an earlier state. A missing action and a disabled one both give
        // false.
        app_->MainFrame()->UpdateCommandStates();
        QAction* action = app_->MainFrame()->CommandAction(id);
        if (action == nullptr || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }
    std::string content() { return qv::test::content_text(*doc_); }
    // Returns an empty list when the clipboard holds no mime data, so the contains checks fail
    // instead of dereferencing null.
    static QStringList clipboard_formats() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data != nullptr ? data->formats() : QStringList();
    }

    impexp_options_t saved_options_;
    // Set by open; they point into objects the started app holds, and the fixture does not delete
    // them.
    CQuorvelixApp* app_ = nullptr;
    qv::app::CQuorvelixDoc* doc_ = nullptr;
    CQuorvelixView* view_ = nullptr;
};

// With a cleared clipboard and no selection, both Copy and Paste must be disabled. Selecting /:0
// to /:2 in "abc" copies "ab", which the equation format carries as \C(ab). Going to /:3 puts the
// caret after "c", so the paste gives "abcab", and undo and redo each act on that one paste.
TEST_F(EditMenu, CopyThenPasteThroughTheMenuWithUndoAndRedo) {
    open("\\B{\\C(abc)}");
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(choose(cmd::copy)) << "Copy without a selection";
    EXPECT_FALSE(choose(cmd::paste)) << "Paste with an empty clipboard";
    step("select /:0 /:2");
    ASSERT_TRUE(choose(cmd::copy));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(k_mime_equation));
    EXPECT_TRUE(data->data(k_mime_equation).contains("\\C(ab)"));

    step("goto /:3");
    ASSERT_TRUE(choose(cmd::paste));
    EXPECT_EQ(content(), "{\\B{\\C(abcab)}}");
    EXPECT_TRUE(doc_->IsModified());
    ASSERT_TRUE(choose(cmd::undo));
    EXPECT_EQ(content(), "{\\B{\\C(abc)}}");
    ASSERT_TRUE(choose(cmd::redo));
    EXPECT_EQ(content(), "{\\B{\\C(abcab)}}");

    // Cut takes the selection out as one step; undo brings it back.
    step("select /:0 /:3");
    // Over "abcab", /:0 to /:3 covers "abc", so "ab" is left; a single undo restores all five
    // letters.
    ASSERT_TRUE(choose(cmd::cut));
    EXPECT_EQ(content(), "{\\B{\\C(ab)}}");
    ASSERT_TRUE(choose(cmd::undo));
    EXPECT_EQ(content(), "{\\B{\\C(abcab)}}");

    // Another program's text is typed by Paste as Text.
    QGuiApplication::clipboard()->setText("xy");
    // Text set by another program carries no equation format; with the caret at /:0, Paste as Text
    // puts "xy" in front: "xyabcab".
    step("goto /:0");
    ASSERT_TRUE(choose(cmd::paste_as_text));
    EXPECT_EQ(content(), "{\\B{\\C(xyabcab)}}");
}

// Each row sets the bitmap, metafile and text options and the text index, copies, then checks
// which mime types are present and which are absent. Going by the row names, index 3 gives LaTeX
// and index 1 gives MathML. The first row shows that with no chosen text, text/plain is still
// offered.
TEST_F(EditMenu, TheClipboardHoldsTheFormatsTheOptionsChoose) {
    struct format_case {
        const char* name;
        short bitmap, metafile, text, text_index;
        QStringList present;
        QStringList absent;
    };
    const format_case cases[] = {
        // Without a text of the options' choosing, the formula is the text another program pastes.
        {"native and the formula", 0, 0, 0, 0, {k_mime_equation, "text/plain"}, {"image/png", "image/svg+xml"}},
        {"pictures and LaTeX",
         1,
         1,
         1,
         3,
         {k_mime_equation, "image/png", "image/svg+xml", "text/plain"},
         {"application/mathml+xml"}},
        {"MathML text", 0, 0, 1, 1, {k_mime_equation, "application/mathml+xml"}, {"image/png"}},
    };
    // The selection /:0 to /:3 covers the whole "x=1", so every copy in the loop carries all of
    // it.
    open("\\B{\\C(x=1)}");
    step("select /:0 /:3");
    for (const format_case& c : cases) {
        impexp_options().m_options.ClipboardBITMAP = c.bitmap;
        impexp_options().m_options.ClipboardWMF = c.metafile;
        impexp_options().m_options.ClipboardText = c.text;
        impexp_options().m_options.ClipboardTextIdx = c.text_index;
        // The clipboard is cleared before each copy, so formats left by the previous row cannot
        // satisfy this row's checks.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(choose(cmd::copy)) << c.name;
        const QStringList formats = clipboard_formats();
        for (const QString& f : c.present) EXPECT_TRUE(formats.contains(f)) << c.name << " lacks " << f.toStdString();
        for (const QString& f : c.absent) EXPECT_FALSE(formats.contains(f)) << c.name << " has " << f.toStdString();
    }
    // The copied LaTeX is what another program pastes as text.
    impexp_options().m_options.ClipboardText = 1;
    impexp_options().m_options.ClipboardTextIdx = 3;
    ASSERT_TRUE(choose(cmd::copy));
    const QString latex = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(latex.contains("x") && latex.contains("=") && latex.contains("1"));
    // A PNG on the clipboard pastes back as the equation it carries.
    impexp_options().m_options.ClipboardBITMAP = 1;
    // With bitmap on, Copy as PNG offers only image/png and no equation format. Yet pasting at
    // /:3, after "x=1", appends the whole equation a second time, so the equation must come back
    // out of the picture itself.
    ASSERT_TRUE(choose(cmd::copy_as_png));
    const QStringList formats = clipboard_formats();
    EXPECT_TRUE(formats.contains("image/png"));
    EXPECT_FALSE(formats.contains(k_mime_equation));
    step("goto /:3");
    const std::string before = content();
    ASSERT_TRUE(choose(cmd::paste));
    EXPECT_EQ(content(), "{\\B{\\C(x)\\S(187)\\C(1)\\C(x)\\S(187)\\C(1)}}");
    EXPECT_NE(content(), before);
}

// Each Copy As item is checked by a fragment in its own mime type. text/plain items are read with
// text(), the others from raw bytes as UTF-8. Every item must also put the native equation format
// alongside. The selection /:0 to /:2 covers both items of the content, so each notation must show
// x and 2 in its power form.
TEST_F(EditMenu, CopyAsItemsPutTheirNotationOnTheClipboard) {
    struct copy_as_case {
        int id;
        const char* mime;
        const char* contains;
    };
    const copy_as_case cases[] = {
        {cmd::copy_as_mathml, "application/mathml+xml", "<msup>"},
        {cmd::copy_as_latex, "text/plain", "{x}^{2}"},
        {cmd::copy_as_ams_latex, "text/plain", "{x}^{2}"},
        {cmd::copy_as_asciimath, "text/plain", "^"},
    };
    open("\\B{\\C(x)\\T(17){\\B{\\C(2)}}}");
    step("select /:0 /:2");
    for (const copy_as_case& c : cases) {
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(choose(c.id)) << c.id;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const QString text =
            std::string_view(c.mime) == "text/plain" ? data->text() : QString::fromUtf8(data->data(c.mime));
        EXPECT_TRUE(text.contains(c.contains)) << c.id << ": " << text.left(300).toStdString();
        EXPECT_TRUE(data->hasFormat(k_mime_equation)) << c.id;
    }
    // No Copy As item may mark the document modified.
    EXPECT_FALSE(doc_->IsModified());
}

TEST_F(EditMenu, DroppedTextIsPastedAtTheDropPoint) {
    open("\\B{\\C(a)}");
    QMimeData text;
    text.setText("bc");
    // DropAccepted is asked before Drop, as a drag would ask before releasing. The located point
    // is shifted by k_window_margin on both axes before it is handed to Drop.
    ASSERT_TRUE(view_->DropAccepted(&text));
    const mypoint end = qv::test::point_at(*doc_, "/0@0.9,0.5");
    EXPECT_TRUE(view_->Drop(&text, QPoint(end.x + k_window_margin, end.y + k_window_margin)));
    // The text lands after the "a", whatever attributes its reading gives it.
    const std::string after = content();
    // Only the order of the two substrings is compared, so any wrapping the dropped text receives
    // is accepted as long as it ends in "bc)" after \C(a).
    EXPECT_LT(after.find("\\C(a)"), after.find("bc)")) << after;
    EXPECT_TRUE(doc_->IsModified());
}

// A save prompter that answers every prompt with its preset path and format and accepts by
// returning true. It records the replace argument; that starts as true, so a false afterwards
// shows the prompt was called asking not to replace the document's own path.
class recording_prompter final : public qv::app::save_prompter {
public:
    bool prompt_save(const qv::app::CQuorvelixDoc&, bool replace_, std::string& path_, int& filter) override {
        replace = replace_;
        path_ = path;
        filter = format;
        return true;
    }
    std::string path;
    int format = 0;
    bool replace = true;
};

// The prompter is installed only around the command, and the previous one is put back right after
// it. Only the first 64 bytes are read; the resize to fread's count keeps short files from leaving
// NULs in head. "<?xml" shows the SVG type was written. The title and the modified state stay as
// they were, so the document was not renamed or saved.
TEST_F(EditMenu, SaveCopyAsWritesTheChosenTypeAndLeavesTheDocumentAlone) {
    open("\\B{\\C(x)}");
    recording_prompter prompter;
    prompter.path = (m_folder / "copy.svg").string();
    prompter.format = qv::app::save_svg;
    qv::app::save_prompter* previous = qv::app::get_save_prompter();
    qv::app::set_save_prompter(&prompter);
    const std::string title = doc_->GetTitle();
    ASSERT_TRUE(choose(cmd::save_copy_as));
    qv::app::set_save_prompter(previous);
    EXPECT_FALSE(prompter.replace);
    ASSERT_TRUE(std::filesystem::exists(prompter.path));
    std::string head(64, '\0');
    FILE* f = std::fopen(prompter.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    EXPECT_NE(head.find("<?xml"), std::string::npos) << head;
    EXPECT_EQ(doc_->GetTitle(), title);
    EXPECT_FALSE(doc_->IsModified());
}

TEST_F(EditMenu, CloseAllAsksEachWindowAndStopsAtCancel) {
    open("\\B{\\C(a)}");
    QAction* close_all = app_->MainFrame()->findChild<QAction*>("CloseAll");
    ASSERT_NE(close_all, nullptr);
    // Opening with a null path adds a second, new window; only doc_ is then marked changed,
    // through both its field and its flag.
    app_->OpenDocumentFile(nullptr);
    ASSERT_EQ(app_->MainFrame()->MdiArea()->subWindowList().size(), 2);
    doc_->modified = 1;
    doc_->SetModifiedFlag(true);
    m_ui.push_answer(qv::platform::message_answer::cancel);
    close_all->trigger();
    // No answer is left pending, so exactly one question was asked: the unchanged new window asks
    // nothing.
    EXPECT_EQ(m_ui.pending_answers(), 0u);
    // The changed window refused: it stays, with its changes.
    EXPECT_EQ(app_->MainFrame()->MdiArea()->subWindowList().size(), 2);
    EXPECT_NE(app_->FrameOf(doc_), nullptr);
    EXPECT_TRUE(doc_->IsModified());

    // Answering "no" discards the changes, and every window and document goes.
    m_ui.push_answer(qv::platform::message_answer::no);
    close_all->trigger();
    EXPECT_TRUE(app_->MainFrame()->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(app_->Template().Documents().empty());
}

TEST_F(EditMenu, APaletteCellGivesTheKeyboardBackToTheView) {
    open("\\B{}");
    QWidget* frame = app_->MainFrame();
    frame->activateWindow();
    QComboBox* zoom = app_->MainFrame()->ZoomBox();
    // The zoom box takes the focus first, so the test shows the focus moving away from another
    // widget.
    zoom->setFocus();
    ASSERT_TRUE(qv::test::wait_until([&] { return zoom->hasFocus(); }));
    ASSERT_TRUE(insert_palette_cell(1, 0, 0));
    // Once the view has the focus back, a key sent to whatever widget holds the focus must change
    // the content and add a "z".
    ASSERT_TRUE(qv::test::wait_until([&] { return view_->hasFocus(); }));
    // The next key goes into the equation.
    const std::string before = content();
    QTest::keyClicks(QApplication::focusWidget(), "z");
    EXPECT_NE(content(), before);
    EXPECT_NE(content().find("z"), std::string::npos);
}

// Ctrl+Y redoes in the equation, as in every other editor, and Ctrl+Shift+Z still does; Show
// Controls keeps its View menu item, without a chord, and still switches the controls.
TEST_F(EditMenu, CtrlYRedoesAndShowControlsKeepsItsItemWithoutAChord) {
    // goto /:2 puts the caret after "ab", so the typed "c" makes "abc".
    open("\\B{\\C(ab)}");
    step("goto /:2");
    // The keys reach the view once its window is the active one.
    app_->MainFrame()->activateWindow();
    view_->setFocus();
    ASSERT_TRUE(qv::test::wait_until([&] { return view_->hasFocus(); }));
    QTest::keyClicks(view_, "c");
    ASSERT_EQ(content(), "{\\B{\\C(abc)}}");
    // draw_invisible_marks is kept so the test can show that Ctrl+Y redoes and no longer switches
    // it, while the menu item still does.
    const auto show_controls = doc_->draw_invisible_marks;
    QTest::keyClick(view_, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(content(), "{\\B{\\C(ab)}}");
    QTest::keyClick(view_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(content(), "{\\B{\\C(abc)}}");
    EXPECT_EQ(doc_->draw_invisible_marks, show_controls) << "Ctrl+Y no longer switches the controls";
    // The undo is followed by Ctrl+Shift+Z, which must redo it just as Ctrl+Y did.
    QTest::keyClick(view_, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(view_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(content(), "{\\B{\\C(abc)}}");

    app_->MainFrame()->UpdateCommandStates();
    QAction* controls = app_->MainFrame()->CommandAction(cmd::show_controls);
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->shortcut().isEmpty());
    EXPECT_EQ(controls->text(), "Show &Controls");
    ASSERT_TRUE(choose(cmd::show_controls));
    EXPECT_NE(doc_->draw_invisible_marks, show_controls);
    // The redo action's own shortcut stays Ctrl+Shift+Z, so Ctrl+Y's redo does not come from that
    // action's shortcut.
    QAction* redo = app_->MainFrame()->CommandAction(cmd::redo);
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))
        << "the menu names the chord it always did";
}

}  // namespace
