// The document's dialogs opened from the menus on Qt's offscreen platform: each one's main path
// (a value set, OK, the equation or the settings change) and Cancel, which changes nothing.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/commands/command_ids.h"
#include "app/commands/style_sets.h"
#include "app/shell/preferences.h"
#include "core/base/cunit.h"
#include "core/model/ceqn_program_values.h"
#include "core/tables/ceqn_vocabulary.h"
#include "editing/palette/palette_groups.h"
#include "export/options/impexp_options.h"
#include "platform/system/system.h"
#include "support/key_script.h"
#include "ui/dialogs/adjust_dialogs.h"
#include "ui/dialogs/alignment_dialogs.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/font_dialog.h"
#include "ui/dialogs/matrix_dialog.h"
#include "ui/dialogs/notice_dialogs.h"
#include "ui/dialogs/preference_dialog.h"
#include "ui/dialogs/size_dialogs.h"
#include "ui/dialogs/style_set_dialog.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace cmd = qv::app::cmd;

// Equation text with a fence whose inside the key step "goto /0/0:1" reaches; the alignment, fence
// height, Make Default and preview cases all reuse it.
constexpr const char* k_fence = "\\B{\\T(0,0){\\B{\\C(pq)}\\V(3)\\V(4)}\\C(r)}";
// A matrix whose dialog fields read 2 columns and 2 rows, with cells a, b, c and d; the change
// test looks for those four cells again after the layout changes.
constexpr const char* k_matrix =
    "\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(b)}\\B{\\C(d)}}}}";

// Starts the application once per test and keeps the app, its only document and that document's
// view. It also saves and restores the global program values, because the preferences dialog
// writes keep_selection and western into ceqn_program().
class Dialogs : public qv::test::ui_test {
protected:
    // The copy is taken after the base setup, so TearDown puts back the values every test began
    // with.
    void SetUp() override {
        ui_test::SetUp();
        saved_program_ = ceqn_program();
    }
    // Restored before the base teardown, so nothing a dialog wrote into the program values reaches
    // the next test.
    void TearDown() override {
        ceqn_program() = saved_program_;
        ui_test::TearDown();
    }
    // Starts the app with no arguments and expects exactly one document. Every later helper uses
    // doc_ and view_ from here, so open must come before load, step or run_dialog.
    void open(const std::string& content) {
        app_ = &start({});
        ASSERT_EQ(app_->Template().Documents().size(), 1u);
        doc_ = app_->Template().Documents()[0];
        view_ = app_->FrameOf(doc_)->View();
        load(content);
    }
    // Another equation in the same window, with a fresh history.
    void load(const std::string& content) {
        // Each equation is wrapped in empty INFORMATION and SETTING sections, so only the content
        // differs from case to case.
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(*doc_, "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}", error))
            << error;
        // Every box of the freshly loaded tree is marked changed. This makes UpdateScrollSizes
        // measure the new equation rather than the one shown before it in the same window.
        doc_->mark_changed_recursive(doc_->root);
        view_->UpdateScrollSizes();
    }
    // The key step's return value is ignored; success means the error text stayed empty, and the
    // failure names the step line.
    void step(const std::string& line) {
        std::string error;
        qv::test::run_key_step(*doc_, line, error);
        ASSERT_EQ(error, "") << line;
    }
    // The content text is the fingerprint each test compares before, during and after a dialog to
    // tell whether the equation changed.
    std::string content() { return qv::test::content_text(*doc_); }

    // Chooses a menu item whose dialog `act` then works; `act` ends the dialog (accept or reject).
    // A dialog of another class is cancelled and the test fails.
    template <class D>
    void run_dialog(int id, std::function<void(D&)> act) {
        // Set only when some modal widget appeared, whatever its class; the final check turns a
        // command that opened nothing into a failure.
        bool seen = false;
        // Once ten seconds pass without a modal widget, the timer stops polling instead of running
        // on.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Triggering the action blocks in the dialog's modal loop, so the dialog can only be
        // reached from a timer that fires inside that loop. The timer is deleted once trigger
        // returns, which stops the lambda, with its by-reference captures of act, seen and
        // deadline, from ever running after this function ends.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            // While the command's dialog runs its own exec loop, the active modal widget is that
            // dialog; before it opens there is none, so the poll simply tries again after 10 ms.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                if (std::chrono::steady_clock::now() > deadline) poll->stop();
                return;
            }
            // Stopped before act runs, so act runs once, even when it spins the event loop itself
            // through Preview, messages or waits.
            poll->stop();
            seen = true;
            // With D = QDialog any dialog matches; the preview cases use this and cast to the
            // concrete class themselves.
            if (auto* dialog = qobject_cast<D*>(modal)) {
                act(*dialog);
            } else {
                ADD_FAILURE() << "another dialog opened: " << modal->objectName().toStdString();
            }
            // Closes whatever is still open: a dialog of the wrong class, an act that ended
            // without accept or reject, or a dialog that stays open after OK (the other size
            // dialog on a value out of range). Without this, trigger would never return.
            if (auto* open = qobject_cast<QDialog*>(modal); open != nullptr && open->isVisible()) open->reject();
        });
        // Polls every 10 ms from the next pass of the event loop, which is the dialog's loop once
        // trigger runs.
        poll->start(10);
        // Command states are refreshed first, because whether an action is enabled depends on the
        // caret and selection the test's steps just set.
        app_->MainFrame()->UpdateCommandStates();
        QAction* action = app_->MainFrame()->CommandAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        // Returns only after the dialog has closed and the command has acted on the answer.
        action->trigger();
        delete poll;
        EXPECT_TRUE(seen) << "no dialog opened for " << id;
    }

    // The document's settings the dialogs change: every spacing length.
    std::vector<std::pair<int, float>> spacings() {
        // Gathers the unit and value of each spacing length, indices 0 up to ceqn_spacing_count.
        // Comparing the whole vector catches any setting a preview changed and Cancel left behind,
        // such as the fence height increment.
        std::vector<std::pair<int, float>> out;
        for (int i = 0; i < ceqn_spacing_count; ++i)
            out.emplace_back(doc_->spacing_unit(i)->unit, doc_->spacing_unit(i)->value);
        return out;
    }
    // Goes through the menu action after refreshing command states; asserting that it is enabled
    // makes an empty undo history fail instead of passing silently.
    void undo() {
        app_->MainFrame()->UpdateCommandStates();
        ASSERT_TRUE(app_->MainFrame()->CommandAction(cmd::undo)->isEnabled());
        app_->MainFrame()->CommandAction(cmd::undo)->trigger();
    }

    // The program values as they were after setup; TearDown copies them back.
    ceqn_program_values saved_program_;
    // Null until open runs; these point into the application that the base fixture started.
    CQuorvelixApp* app_ = nullptr;
    qv::app::CQuorvelixDoc* doc_ = nullptr;
    CQuorvelixView* view_ = nullptr;
};

// For each alignment dialog, a preview and Cancel run first, then an OK with the same option. The
// option must differ from the one each equation opens with, or the first check fails. The OK must
// give exactly the previewed content.
TEST_F(Dialogs, TheAlignmentDialogsApplyOnOkAndPutTheOptionBackOnCancel) {
    // One alignment case: the equation, the key step placing the caret, the menu command and the
    // option to choose.
    struct option_case {
        const char* content;
        const char* caret;
        int id;
        int option;
    };
    // Fence, template and large operator: each with its own command and an option the loaded
    // equation does not already have.
    const option_case cases[] = {
        {k_fence, "goto /0/0:1", cmd::fence_align, 4},
        {"\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}", "goto /0/0:1", cmd::template_align, 2},
        {"\\B{\\T(35){\\B{\\C(x)}\\L(450,1)}}", "goto /0/0:1", cmd::largeop_align, 1},
    };
    // One window for all cases; load swaps the equation each time.
    open("\\B{}");
    for (const option_case& c : cases) {
        load(c.content);
        step(c.caret);
        // The content before either dialog run, to compare against the preview and against the
        // content after Cancel.
        const std::string before = content();
        // Preview shows the option at once; Cancel puts the one the dialog opened with back.
        std::string previewed;
        // The first run previews and then cancels; the content is read while the dialog is still
        // open.
        run_dialog<COptionDlg>(c.id, [&](COptionDlg& d) {
            d.SetValue(c.option);
            d.Preview();
            previewed = content();
            // Cancel is meant to put back the option the dialog opened with, undoing the preview.
            d.reject();
        });
        // A preview that changed nothing would make the Cancel check below prove nothing, so this
        // is checked first.
        EXPECT_NE(previewed, before) << c.id;
        EXPECT_EQ(content(), before) << c.id;
        // The second run sets the same option and presses OK without a preview.
        run_dialog<COptionDlg>(c.id, [&](COptionDlg& d) {
            d.SetValue(c.option);
            d.accept();
        });
        // OK gives the same equation the preview showed, so preview and apply take the same path.
        EXPECT_EQ(content(), previewed) << c.id;
        // Applying through the dialog marks the document modified.
        EXPECT_TRUE(doc_->IsModified()) << c.id;
    }
}

// Make Default with nothing checked stores the factory option 2 under "valign". Then 5 is stored.
// Factory Setting shows 2 in the dialog without storing it, and Use Default reads the stored 5
// back. Cancel afterwards does not remove what Make Default stored.
TEST_F(Dialogs, MakeDefaultStoresTheFenceOptionNewFencesTake) {
    open(k_fence);
    step("goto /0/0:1");
    run_dialog<COptionDlg>(cmd::fence_align, [&](COptionDlg& d) {
        // -1 leaves no option checked.
        d.SetValue(-1);
        d.MakeDefault();  // none checked: the factory option
        // The key is written at once, while the dialog is still open.
        EXPECT_EQ(stored_int(qv::platform::k_section_settings, "valign"), 2);
        d.SetValue(5);
        d.MakeDefault();
        // Only the dialog's choice changes; the stored default stays 5.
        d.FactorySetting();
        EXPECT_EQ(d.Value(), 2);
        // Reads the stored default back, so the 5 written two steps earlier comes back.
        d.UseDefault();
        EXPECT_EQ(d.Value(), 5);
        d.reject();
    });
    // A stored default outlives Cancel; only the equation's option is put back.
    EXPECT_EQ(stored_int(qv::platform::k_section_settings, "valign"), 5);
}

// The script box alignment dialog opened on a script template: a preview then Cancel keeps the
// equation, and OK with mode 5 and shift 20 writes both into the template's text.
TEST_F(Dialogs, TheScriptAlignmentDialogAppliesModeAndShift) {
    open("\\B{\\C(x)\\T(17){\\B{\\C(2)}}}");
    // The caret inside the template's box, so the script alignment command is enabled.
    step("goto /1/0:1");
    const std::string before = content();
    // Previewed then cancelled: the equation must match what it was before.
    run_dialog<CScriptBoxAlignment>(cmd::script_align, [&](CScriptBoxAlignment& d) {
        d.SetMode(5);
        d.SetShift(20);
        d.Preview();
        d.reject();
    });
    EXPECT_EQ(content(), before);
    run_dialog<CScriptBoxAlignment>(cmd::script_align, [&](CScriptBoxAlignment& d) {
        // The shift spin box is off when the dialog opens and turns on once mode 5 is chosen; only
        // that one mode is checked here.
        EXPECT_FALSE(d.findChild<QSpinBox*>("shift")->isEnabled());
        d.SetMode(5);
        EXPECT_TRUE(d.findChild<QSpinBox*>("shift")->isEnabled());
        d.SetShift(20);
        d.accept();
    });
    EXPECT_NE(content(), before);
    // Mode and shift appear side by side in the content as "5,20".
    EXPECT_NE(content().find("5,20"), std::string::npos) << content();
}

// Cancel with 3 columns leaves the matrix alone. OK with 3 columns and column alignment button 2
// turns the header from \T(47,2,2,0,1) into \T(47,2,3,0,2): the third number follows the column
// count and the fifth the alignment button. Cells a to d are kept, and one undo restores
// everything.
TEST_F(Dialogs, TheMatrixDialogChangesTheMatrixAndKeepsItsCells) {
    open(k_matrix);
    step("goto /0/0/0:1");
    const std::string before = content();
    run_dialog<CMatrixDialog>(cmd::matrix_change, [&](CMatrixDialog& d) {
        // The dialog opens showing the matrix's own counts.
        EXPECT_EQ(d.Columns()->text(), "2");
        EXPECT_EQ(d.Rows()->text(), "2");
        d.Columns()->setText("3");
        d.reject();
    });
    EXPECT_EQ(content(), before);
    run_dialog<CMatrixDialog>(cmd::matrix_change, [&](CMatrixDialog& d) {
        d.Columns()->setText("3");
        // Button 2 of the column alignment group; it becomes the fifth number in the header.
        d.ColumnAlign()->button(2)->setChecked(true);
        d.accept();
    });
    const std::string changed = content();
    EXPECT_NE(changed.find("\\T(47,2,3,0,2)"), std::string::npos) << changed;
    for (const char* cell : {"\\C(a)", "\\C(b)", "\\C(c)", "\\C(d)"})
        EXPECT_NE(changed.find(cell), std::string::npos) << cell;
    // The command states from the accept are current here, so undo must already be enabled.
    ASSERT_TRUE(app_->MainFrame()->CommandAction(cmd::undo)->isEnabled());
    // A single undo must take back the whole change.
    app_->MainFrame()->CommandAction(cmd::undo)->trigger();
    EXPECT_EQ(content(), before);
}

// The counts as typed: above 31 the message and 31 (never 31 without a word), below 1 the message
// and 4, an emptied field waits for digits; the picture follows every count taken.
TEST_F(Dialogs, TheMatrixDialogsCountsTakeTypedValuesByTheirRules) {
    // One typed count: which field gets it, the text typed, what the field shows afterwards,
    // whether a message came, and the count Layout gives.
    struct count_case {
        bool columns;  // else rows
        const char* typed;
        const char* shown;
        bool message;
        int count;  // what OK gives
    };
    // Characters are typed one by one, so the rules apply at each keystroke. "40" becomes 4 and
    // then 40, which shows 31 with a message. "32" shows 31 with a message, while "31" stands
    // silently. "0" gives 4 and a message, "-3" shows 3 without one, and an emptied field keeps
    // the count the dialog opened with, 2.
    const count_case cases[] = {
        {true, "40", "31", true, 31},  {true, "0", "4", true, 4},    {true, "7", "7", false, 7},
        {true, "31", "31", false, 31}, {true, "32", "31", true, 31}, {true, "-3", "3", false, 3},
        {true, "", "", false, 2},      {false, "0", "4", true, 4},   {false, "40", "31", true, 31},
        {false, "1", "1", false, 1},
    };
    for (const count_case& c : cases) {
        // Each case starts a new dialog on two columns and two rows, so the other count can be
        // checked to stay 2.
        ceqn_matrix_choice opened;
        opened.columns = 2;
        opened.rows = 2;
        CMatrixDialog d(opened);
        QLineEdit* field = c.columns ? d.Columns() : d.Rows();
        // Messages are counted from here, so only those caused by this case's typing are seen.
        const std::size_t messages = m_ui.messages().size();
        // Select-all then Backspace empties the field; the empty case expects no message, so
        // emptying the field must not cause one.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // keyClicks sends one key per character, so the clamping happens while typing rather than
        // on OK.
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.typed;
        ASSERT_EQ(m_ui.messages().size() - messages, c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            // The message shown is the dialog's one count message.
            EXPECT_EQ(m_ui.messages().back().request.text, k_matrix_count_message);
        }
        // Layout reads the choice the dialog would return on OK.
        const ceqn_matrix_choice chosen = d.Layout();
        EXPECT_EQ(c.columns ? chosen.columns : chosen.rows, c.count) << c.typed;
        EXPECT_EQ(c.columns ? chosen.rows : chosen.columns, 2) << c.typed;
        // The picture follows each count that was taken.
        EXPECT_EQ(c.columns ? d.Picker().columns() : d.Picker().rows(), c.count) << c.typed;
    }
    // A number too long for any count, pasted, is told once and shows the most.
    ceqn_matrix_choice opened;
    // A fresh dialog for the pasted case, again two by two.
    opened.columns = 2;
    opened.rows = 2;
    CMatrixDialog d(opened);
    const std::size_t messages = m_ui.messages().size();
    d.Columns()->selectAll();
    // A single edit inserts a 20-digit number, larger than a 64-bit integer can hold. It still
    // counts as too many: the field shows 31, and there is exactly one message.
    d.Columns()->insert("99999999999999999999");
    EXPECT_EQ(d.Columns()->text(), "31");
    EXPECT_EQ(m_ui.messages().size() - messages, 1u);
    EXPECT_EQ(d.Layout().columns, 31);
}

// The dialog opens with the column count selected and the keyboard in it: a 2 typed gives two
// columns, not the 42 it made of the 4 shown (kept as 31 without a word).
TEST_F(Dialogs, TheMatrixDialogSelectsTheColumnCountSoTypingReplacesIt) {
    // Adding a matrix to an empty box opens the dialog with its defaults: 4 columns.
    open("\\B{}");
    step("goto /:0");
    const std::size_t messages = m_ui.messages().size();
    bool asked = false;
    // A zero-time timer fires only once an event loop runs, which is the dialog's exec loop
    // started inside trigger below, so the active modal widget is the dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CMatrixDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        asked = true;
        EXPECT_EQ(d->Columns()->text(), "4");
        // Keyboard focus may arrive only after the window is activated, so it is waited for rather
        // than read at once.
        EXPECT_TRUE(qv::test::wait_until([&] { return d->Columns()->hasFocus(); }));
        EXPECT_EQ(d->Columns()->selectedText(), d->Columns()->text());
        // The key goes to whichever widget really has the focus. If that were not the column
        // field, the check below would fail.
        QTest::keyClicks(QApplication::focusWidget(), "2");
        EXPECT_EQ(d->Columns()->text(), "2");
        d->accept();
    });
    app_->MainFrame()->UpdateCommandStates();
    app_->MainFrame()->CommandAction(cmd::matrix_add)->trigger();
    EXPECT_TRUE(asked);
    // No message: "2" replaced the selected "4" whole and never formed an out-of-range count.
    EXPECT_EQ(m_ui.messages().size(), messages);
    // Rows stay at the default 4 and columns become 2, giving the header \T(47,4,2,.
    EXPECT_NE(content().find("\\T(47,4,2,"), std::string::npos) << content();
}

// The matrix palette command asks for the size: columns 2 and rows 3 give the header \T(47,3,2,.
TEST_F(Dialogs, TheMatrixPaletteCellAsksForTheSize) {
    open("\\B{}");
    step("goto /:0");
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CMatrixDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        asked = true;
        // setText sets both counts without key by key typing; neither value is out of range.
        d->Columns()->setText("2");
        d->Rows()->setText("3");
        d->accept();
    });
    ASSERT_TRUE(app_->MainFrame()->CommandAction(cmd::matrix_add) != nullptr);
    app_->MainFrame()->UpdateCommandStates();
    app_->MainFrame()->CommandAction(cmd::matrix_add)->trigger();
    EXPECT_TRUE(asked);
    EXPECT_NE(content().find("\\T(47,3,2,"), std::string::npos) << content();
}

// Frame cell 9 opens the frame type dialog. Cancel leaves cmd_template returning false with the
// content unchanged. OK with type 3 inserts the same content as placing cell 4 directly.
TEST_F(Dialogs, TheFrameCellAsksForTheFrameType) {
    open("\\B{}");
    step("goto /:0");
    constexpr int k_frame_cell = 9;
    // Schedules the answer before cmd_template opens the dialog. The timer lambda copies accept
    // and type, because this lambda's parameters are gone by the time it fires.
    auto answer = [&](bool accept, int type) {
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<CFrameCornerDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Outside a frame the current frame cannot be changed.
            EXPECT_FALSE(d->ChangeCurrentBox()->isEnabled());
            // Chosen in both runs, so the Cancel run also has a changed choice to drop.
            d->SetFrameType(type);
            accept ? d->accept() : d->reject();
        });
    };
    const std::string before = content();
    answer(false, 3);
    // Cancelling returns false from the command and inserts nothing.
    EXPECT_FALSE(doc_->cmd_template(group_box, k_frame_cell));
    EXPECT_EQ(content(), before);
    answer(true, 3);
    EXPECT_TRUE(doc_->cmd_template(group_box, k_frame_cell));
    // A separate editor inserts the cell directly; comparing whole content texts checks the entire
    // result rather than a substring.
    ceqn_editor expected;
    expected.cmd_template(group_box, 4);  // the cell of frame type 3
    EXPECT_EQ(content(), qv::test::content_text(expected));
}

// Built directly with type 0. For each frame type, the radio button named type_N carries no text,
// has an icon with more than 10 dark pixels, and has a tooltip and accessible name equal to
// frame_type_name. The names must all differ, the name one past the last type is empty, and no two
// pictures may be equal.
TEST_F(Dialogs, EveryFrameTypeShowsItsOwnPictureAndName) {
    CFrameCornerDlg d(0, false);
    std::vector<QImage> pictures;
    std::set<std::string> names;
    for (int type = 0; type < k_frame_type_count; ++type) {
        // Radio buttons are found by the object name type_0, type_1 and so on.
        auto* radio = d.findChild<QRadioButton*>(QString("type_%1").arg(type));
        ASSERT_NE(radio, nullptr) << type;
        const std::string name(frame_type_name(type));
        EXPECT_FALSE(name.empty()) << type;
        // Collected in a set; if its size equals the type count, no two types share a name.
        names.insert(name);
        EXPECT_EQ(radio->toolTip().toStdString(), name);
        EXPECT_EQ(radio->accessibleName().toStdString(), name);
        // A picture, not a number.
        EXPECT_TRUE(radio->text().isEmpty()) << type;
        ASSERT_FALSE(radio->icon().isNull()) << type;
        // Converted to one pixel format, so the ink count and the picture comparisons do not
        // depend on the icon's own format.
        const QImage picture = radio->icon().pixmap(radio->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) ink += qGray(picture.pixel(x, y)) < 128;
        EXPECT_GT(ink, 10) << type;
        pictures.push_back(picture);
    }
    // Fewer names in the set than types would mean two types share a name.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(k_frame_type_count));
    // The type count itself is one past the last type and must have no name.
    EXPECT_TRUE(frame_type_name(k_frame_type_count).empty());
    // Every type its own frame: no two pictures alike.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
}

// Save As and Save a Copy both name the file from the remembered template and advance the counter.
// With "Eq-{Y}-{M2}{D2}-{#3}" and counter 7 at the fixed time, Save As writes a name ending "-007"
// and leaves 8. The copy ends "-008" and leaves 9. The document keeps the Save As path.
TEST_F(Dialogs, SaveAsAndSaveACopyNameTheFileFromTheRememberedTemplate) {
    open("\\B{\\C(x)}");
    // These global import and export options are changed here and copied back at the end.
    CImportExportOptions& options = ::impexp_options();
    struct kept_choices {
        std::int32_t use_default;
        std::string name_template;
        std::int32_t counter;
        std::int32_t use_folder;
        std::string folder;
    };
    // Every option field the test changes, saved so it can be put back.
    const kept_choices saved{options.UseDafaultNameFormatSaveAs, options.UserDefineNameFormatSaveAs,
                             options.NextValueInNameSaveAs, options.UseDefaultPathSaveAs,
                             options.GetDefaultPathSaveAs()};
    options.UseDafaultNameFormatSaveAs = 0;
    options.UserDefineNameFormatSaveAs = "Eq-{Y}-{M2}{D2}-{#3}";
    options.NextValueInNameSaveAs = 7;
    // Using the default path with m_folder makes the dialog open there, so the saved files land in
    // the test's folder.
    options.UseDefaultPathSaveAs = 1;
    options.SetDefaultPathSaveAs(m_folder.string());
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so the same fixed time is given to every dialog.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    struct save_case {
        int command;
        const char* title;
        const char* file;
        int counter_after;
    };
    // Both commands share one counter: the copy's name takes the value the first save left.
    const save_case cases[] = {
        {cmd::save_as, "Save As", "Eq-2024-0305-007.qvf", 8},
        // The counter the first save advanced names the copy.
        {cmd::save_copy_as, "Save a Copy", "Eq-2024-0305-008.qvf", 9},
    };
    for (const save_case& c : cases) {
        bool asked = false;
        // A zero-time timer answers from inside the save dialog's modal loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<CNamingMacroSaveFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            asked = true;
            EXPECT_EQ(d->windowTitle().toStdString(), c.title);
            // The dialog opens on the user format, since UseDafaultNameFormatSaveAs is 0.
            EXPECT_TRUE(d->UserFormat()->isChecked());
            // The fixed time makes the date macros in the name the same on every run.
            d->SetTime(when);
            static_cast<QDialog*>(d)->accept();  // the file dialog's own check of the name
        });
        app_->MainFrame()->UpdateCommandStates();
        ASSERT_NE(app_->MainFrame()->CommandAction(c.command), nullptr) << c.title;
        app_->MainFrame()->CommandAction(c.command)->trigger();
        EXPECT_TRUE(asked) << c.title;
        // The file exists under m_folder, the default path, with the built name.
        EXPECT_TRUE(std::filesystem::is_regular_file(m_folder / c.file)) << c.file;
        // Each save advances the stored counter by one.
        EXPECT_EQ(options.NextValueInNameSaveAs, c.counter_after) << c.title;
        EXPECT_EQ(options.UseDafaultNameFormatSaveAs, 0);
    }
    // Save a Copy leaves the document's own path at the Save As file.
    EXPECT_EQ(doc_->GetPathName(), (m_folder / "Eq-2024-0305-007.qvf").string());

    // The default format names the file after the document, and the template and counter stay.
    options.UseDafaultNameFormatSaveAs = 1;
    // With the default format, the proposed name is the document's name, which Save As set.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CNamingMacroSaveFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Without an extension.
        EXPECT_EQ(d->BuildName(), "Eq-2024-0305-007");
        // Pointing the dialog at a subfolder keeps this copy apart from the files saved earlier.
        d->setDirectory(QString::fromStdString((m_folder / "copies").string()));
        static_cast<QDialog*>(d)->accept();
    });
    // Created before trigger; the timer only fires inside the dialog's loop, which starts within
    // trigger.
    std::filesystem::create_directories(m_folder / "copies");
    app_->MainFrame()->CommandAction(cmd::save_copy_as)->trigger();
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder / "copies" / "Eq-2024-0305-007.qvf"));
    // Saving in the default format leaves the user template and the counter where they were.
    EXPECT_EQ(options.UserDefineNameFormatSaveAs, "Eq-{Y}-{M2}{D2}-{#3}");
    EXPECT_EQ(options.NextValueInNameSaveAs, 9);
    // The global options go back to their saved values for later tests.
    options.UseDafaultNameFormatSaveAs = saved.use_default;
    options.UserDefineNameFormatSaveAs = saved.name_template;
    options.NextValueInNameSaveAs = saved.counter;
    options.UseDefaultPathSaveAs = saved.use_folder;
    options.SetDefaultPathSaveAs(saved.folder);
}

// The fence height increment is set to 2 pt. At +3 steps, the readout for each end is 3 × 2 / 2 =
// 3 pt. Preview and Cancel keep the equation. OK at -2 makes the reset command name the step as
// [-2].
TEST_F(Dialogs, TheFenceHeightDialogShowsTheStepAndAppliesIt) {
    open(k_fence);
    step("goto /0/0:1");
    const std::string before = content();
    // Sets the document's increment directly, so the readout arithmetic below has known inputs.
    doc_->spacing_unit(spacing_fence_height_increment)->unit = cunit::unit_point;
    doc_->spacing_unit(spacing_fence_height_increment)->value = 2;
    run_dialog<CAdjustFenceHeight>(cmd::fence_adjust, [&](CAdjustFenceHeight& d) {
        EXPECT_EQ(d.Steps()->currentText(), "0");
        d.Steps()->setCurrentText("+3");
        d.ReadoutUnit()->setCurrentIndex(1);  // pt
        // Each end shows half of steps times increment: 3 × 2 pt / 2 = 3.
        EXPECT_EQ(d.EachEnd()->text(), "3");
        EXPECT_TRUE(d.Total()->text().endsWith("pt"));
        // The preview runs before Cancel, so the unchanged content below shows that Cancel undoes
        // it.
        d.Preview();
        d.reject();
    });
    EXPECT_EQ(content(), before);
    run_dialog<CAdjustFenceHeight>(cmd::fence_adjust, [&](CAdjustFenceHeight& d) {
        d.Steps()->setCurrentText("-2");
        d.accept();
    });
    app_->MainFrame()->UpdateCommandStates();
    // After OK, the reset menu item's text carries the applied step count.
    EXPECT_EQ(app_->MainFrame()->CommandAction(cmd::fence_reset)->text(), "Reset Fence Height [-2]");
}

// The increment field keeps digits only, typed or pasted; an emptied field is 0; the caret stays
// among the digits it stood among; the readout uses what is left.
TEST_F(Dialogs, TheFenceIncrementFieldKeepsDigitsAndAnEmptiedFieldIsZero) {
    open(k_fence);
    step("goto /0/0:1");
    // One edit of the increment field: the starting text, the caret position, the edit made, what
    // the field and caret show afterwards, and the each-end readout at step +1.
    struct increment_case {
        const char* start;
        int caret;     // where the edit begins
        QString edit;  // typed there, or pasted over the whole field when `pasted`
        bool pasted;
        const char* shown;
        // The caret position the field must report after the edit.
        int caret_after;
        const char* each_end;  // at step +1 in pt
    };
    // Typing "1.5" gives "15", so each end at +1 step reads 15 / 2 = 7.5. A typed x or minus
    // between "1" and "2" is dropped, and the caret stays at 1. Pasting "2a0 pt" gives "20", with
    // the caret after both digits and each end 10. A paste of letters only gives "0", and rubbing
    // out the last digit also gives "0".
    const increment_case cases[] = {
        {"", 0, "1.5", false, "15", 2, "7.5"},
        {"12", 1, "x", false, "12", 1, "6"},
        {"12", 1, "-", false, "12", 1, "6"},
        {"2a0 pt", 0, "", true, "20", 2, "10"},
        {"", 0,
         QString::fromUtf8("\xF0\x9D\x91\xA5"
                           "3\xE6\x95\xB0"),
         true, "3", 1, "1.5"},
        {"", 0, "abc", true, "0", 0, "0"},
        {"8", 1, "", false, "0", 0, "0"},  // the last digit rubbed out
    };
    // One dialog for all cases, so each edit starts from the text set for it, not from the
    // previous result.
    run_dialog<CAdjustFenceHeight>(cmd::fence_adjust, [&](CAdjustFenceHeight& d) {
        d.Steps()->setCurrentText("+1");
        d.ReadoutUnit()->setCurrentIndex(1);  // pt
        // Checked before editing, so the increment field is in use and the readout follows it.
        d.ChangeIncrement()->setChecked(true);
        // Index 1 of the increment unit list is points, matching the readout unit.
        d.IncrementUnit()->setCurrentIndex(1);  // pt
        QLineEdit* field = d.Increment();
        for (const increment_case& c : cases) {
            if (c.pasted) {
                // One edit of the whole text.
                field->setText(c.start + c.edit);
                // setText alone does not emit textEdited, so the signal is sent by hand to make
                // the field take the whole text as one user edit, as a paste would be.
                Q_EMIT field->textEdited(field->text());
            } else {
                field->setText(c.start);
                // Typed edits begin at the given caret position within the starting text.
                field->setCursorPosition(c.caret);
                if (c.edit.isEmpty()) {
                    // An empty edit means one Backspace at the caret.
                    QTest::keyClick(field, Qt::Key_Backspace);
                } else {
                    QTest::keyClicks(field, c.edit);
                }
            }
            // The case's start and edit text are printed with any failure to tell the cases apart.
            EXPECT_EQ(field->text().toStdString(), c.shown) << c.start << " + " << c.edit.toStdString();
            EXPECT_EQ(field->cursorPosition(), c.caret_after) << c.start << " + " << c.edit.toStdString();
            EXPECT_EQ(d.EachEnd()->text().toStdString(), c.each_end) << c.start << " + " << c.edit.toStdString();
        }
        d.reject();
    });
}

// Line spacing: a previewed leading of 6 is dropped by Cancel. Switching the unit to q and back
// shows 12 unchanged. OK stores 12 pt as the space before the caret's line.
TEST_F(Dialogs, TheLineSpacingDialogSetsTheLinesSpaces) {
    open("\\B{\\C(a)}");
    // The caret sits in the line whose spacing the dialog edits.
    step("goto /:1");
    const std::string before = content();
    run_dialog<CAdjustLineSpacing>(cmd::line_spacing, [&](CAdjustLineSpacing& d) {
        d.Leading()->setText("6");
        d.Preview();
        d.reject();
    });
    EXPECT_EQ(content(), before);
    run_dialog<CAdjustLineSpacing>(cmd::line_spacing, [&](CAdjustLineSpacing& d) {
        d.Leading()->setText("12");
        // Another unit shows the same length.
        d.LeadingUnit()->setCurrentIndex(1);  // q
        d.LeadingUnit()->setCurrentIndex(0);  // pt again
        EXPECT_EQ(d.Leading()->text(), "12");
        d.accept();
    });
    // The caret box's info record, read as a cinfo_box; the cast gives null if the record is of
    // another type.
    const auto* record = dynamic_cast<const cinfo_box*>(doc_->caret_box->info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->space_before.unit, cunit::unit_point);
    // The length applied is the one typed, in the unit selected when OK was pressed.
    EXPECT_FLOAT_EQ(record->space_before.value, 12.0f);
    EXPECT_NE(content(), before);
}

// The size unit dialog changes the document's unit only on OK and does not store it as a setting.
// The other size dialog converts 72 pt to "1" inch. It refuses 720 pt on OK with a message and
// puts 12 back. It then applies 20 pt to the selection.
TEST_F(Dialogs, TheSizeDialogsSetTheUnitAndTheSelectionsSize) {
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    // Points to begin with, so the change to millimetres shows.
    doc_->size_unit = cunit::unit_point;
    run_dialog<CSizeUnitDlg>(cmd::size_unit, [&](CSizeUnitDlg& d) {
        d.Units()->setCurrentIndex(2);  // mm
        d.reject();
    });
    EXPECT_EQ(doc_->size_unit, cunit::unit_point);
    run_dialog<CSizeUnitDlg>(cmd::size_unit, [&](CSizeUnitDlg& d) {
        d.Units()->setCurrentIndex(2);
        d.accept();
    });
    // OK sets the document's unit to millimetres.
    EXPECT_EQ(doc_->size_unit, cunit::unit_mm);
    // A stored_int of -1 is what an unwritten key gives here, as in the Cancel checks of the
    // preference and notice tests.
    EXPECT_EQ(stored_int(qv::platform::k_section_settings, "SizeUnit"), -1) << "only Make Default stores it";

    const std::string before = content();
    run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
        d.Units()->setCurrentIndex(0);
        d.Value()->setText("72");
        // 72 points is one inch, so switching the unit rewrites the field as "1".
        d.Units()->setCurrentIndex(3);  // inch
        EXPECT_EQ(d.Value()->text(), "1");
        d.Units()->setCurrentIndex(0);
        const std::size_t messages = m_ui.messages().size();
        QTest::keyClicks(d.Value(), "0");  // 720 pt is out of range: told on OK, not while typed
        EXPECT_EQ(d.Value()->text(), "720");
        EXPECT_EQ(m_ui.messages().size(), messages);
        d.accept();
        ASSERT_EQ(m_ui.messages().size(), messages + 1);
        // The out-of-range OK neither closes the dialog nor applies anything.
        EXPECT_TRUE(d.isVisible()) << "the dialog stays for another value";
        // After the refusal the field holds the fallback of 12 points, written in the selected
        // unit.
        EXPECT_EQ(d.Value()->text(), "12");
        d.Value()->setText("20");
        d.accept();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(m_ui.messages().back().request.text, k_other_size_range_message);
    EXPECT_NE(content(), before);
    // Refreshes the typing attributes from the selection before reading the size.
    doc_->update_typing_attributes();
    EXPECT_FLOAT_EQ(doc_->typing_point_size, 20.0f);
}

// A size written again in each unit of the list, and back in points.
TEST_F(Dialogs, TheOtherSizeDialogWritesTheSizeInEveryUnitAndBack) {
    // 12 pt written in each unit and converted back must read "12" again. Entry 1 gives 16.933343,
    // four times the millimetre value 4.2333269 of entry 2. Entry 3, inches, gives 0.1666667,
    // which is 12 / 72. Entry 4 writes "1p0", the form in which "3p6" reads as 42 points in the
    // next test.
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    struct unit_case {
        int entry;
        const char* text;
    };
    // The field holds 9 characters: a longer text is rounded to fit, never cut.
    const unit_case cases[] = {{1, "16.933343"}, {2, "4.2333269"}, {3, "0.1666667"}, {4, "1p0"}};
    run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
        for (const unit_case& c : cases) {
            // Each case starts in points with 12, so every conversion begins from the same value.
            d.Units()->setCurrentIndex(0);
            d.Value()->setText("12");
            d.Units()->setCurrentIndex(c.entry);
            EXPECT_EQ(d.Value()->text().toStdString(), c.text) << c.entry;
            // Converting back must give exactly "12", not a rounded neighbour.
            d.Units()->setCurrentIndex(0);
            EXPECT_EQ(d.Value()->text().toStdString(), "12") << c.entry;
        }
        d.reject();
    });
}

// What a typed or pasted text becomes on OK: the number it begins with in the selected unit, or, out
// of 1 to 127 points, the message and 12 points written in the unit, the dialog staying open; its
// OK then applies the 12 points.
TEST_F(Dialogs, TheOtherSizeDialogReadsBadTextsAsTheirNumberOrFallsBackWithAMessage) {
    // In points, "1a2" reads as 1 and "3p6" as 3.5, with no message. In entry 4, "3p6" is 42
    // points, while "10p8" is out of range, so the field shows 12 points as "1p0". "1e308" reads
    // as 1. A 1 followed by 308 zeros is cut to nine characters, "100000000", which is out of
    // range. -0.5 mm is refused and shows 12 pt as 4.2333269, and 1.5 inches is 108 points.
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    struct entry_case {
        int entry;  // of the unit list
        std::string text;
        bool message;
        float points;       // what OK applies
        const char* shown;  // the field after the first OK
    };
    // The number applied comes from the first nine characters the field keeps, not from the whole
    // pasted text.
    const entry_case cases[] = {
        {0, "-600 %", true, 12, "12"},      {0, "0", true, 12, "12"},
        {0, "1a2", false, 1, "1a2"},        {0, "3p6", false, 3.5f, "3p6"},
        {4, "3p6", false, 42, "3p6"},       {4, "10p8", true, 12, "1p0"},
        {0, "1e308", false, 1, "1e308"},    {0, "1" + std::string(308, '0'), true, 12, "12"},
        {2, "-0.5", true, 12, "4.2333269"}, {3, "1.5", false, 108, "1.5"},
    };
    for (const entry_case& c : cases) {
        const std::size_t messages = m_ui.messages().size();
        run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
            d.Units()->setCurrentIndex(c.entry);
            // Pasted: one edit of the whole text, kept as it is (the field's nine characters) until OK.
            d.Value()->setText(QString::fromStdString(c.text));
            // Sent by hand because setText does not emit textEdited; the field must take the text
            // as a single edit.
            Q_EMIT d.Value()->textEdited(d.Value()->text());
            // Before OK the text stays as pasted, cut only to the field's nine characters, and no
            // message has appeared yet.
            EXPECT_EQ(d.Value()->text().toStdString(), c.text.substr(0, 9));
            EXPECT_EQ(m_ui.messages().size(), messages) << c.text;
            d.accept();
            // After the first OK, the field shows either the text as it was or the 12-point
            // fallback written in the unit.
            EXPECT_EQ(d.Value()->text().toStdString(), c.shown) << c.text;
            EXPECT_EQ(d.isVisible(), c.message) << c.text;
            // A refused value keeps the dialog open; a second OK applies the 12-point fallback now
            // in the field.
            if (d.isVisible()) d.accept();
            EXPECT_FALSE(d.isVisible()) << c.text;
            // Points gives what the dialog applied, whichever OK closed it.
            EXPECT_FLOAT_EQ(d.Points(), c.points) << c.text;
        });
        // Counted across the whole run, so the refusal produced exactly one message.
        EXPECT_EQ(m_ui.messages().size() - messages, c.message ? 1u : 0u) << c.text;
        if (c.message) {
            EXPECT_EQ(m_ui.messages().back().request.text, k_other_size_range_message);
        }
    }
}

// The note under the field and the message for a size out of range name one range, and the dialog
// takes exactly the sizes in it: 200 pt was told "0~127" under a note of 1.0 to 127.0, and 0.5 pt
// was taken.
TEST_F(Dialogs, TheOtherSizeDialogTakesTheRangeItsNoteAndMessageName) {
    // The note under the field names one range, 1.0 to 127.0 pt. The dialog takes 1 and 127 and
    // refuses 0.5, 0.99, 127.5 and 200, each with a message naming that same range.
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const std::string range = "1.0 ~ 127.0 pt";
    struct size_case {
        const char* text;
        bool taken;
    };
    const size_case cases[] = {{"200", false}, {"127.5", false}, {"127", true},
                               {"1", true},    {"0.5", false},   {"0.99", false}};
    for (const size_case& c : cases) {
        const std::size_t messages = m_ui.messages().size();
        run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
            // The note is the QLabel named "range".
            const auto* note = d.findChild<QLabel*>("range");
            ASSERT_NE(note, nullptr);
            EXPECT_NE(note->text().toStdString().find(range), std::string::npos) << note->text().toStdString();
            d.Units()->setCurrentIndex(0);
            d.Value()->setText(c.text);
            Q_EMIT d.Value()->textEdited(d.Value()->text());
            d.accept();
            // A dialog still visible after OK means the value was refused.
            EXPECT_EQ(d.isVisible(), !c.taken) << c.text;
            // Closes a refused case so trigger returns; after a taken value the dialog is already
            // hidden.
            d.reject();
        });
        // Exactly one message for each refused value and none for a taken one.
        ASSERT_EQ(m_ui.messages().size() - messages, c.taken ? 0u : 1u) << c.text;
        if (!c.taken) {
            const std::string& message = m_ui.messages().back().request.text;
            // The message and the note name the same range.
            EXPECT_NE(message.find(range), std::string::npos) << message;
        }
    }
}

// The dialog opens with its value selected and the keyboard in it: what is typed replaces the size
// (it made "1224" of a typed 24), and no message interrupts the typing.
TEST_F(Dialogs, TheOtherSizeDialogSelectsItsValueSoTypingReplacesIt) {
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    const std::size_t messages = m_ui.messages().size();
    run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
        EXPECT_EQ(d.Value()->text(), "12");
        EXPECT_TRUE(d.Value()->hasSelectedText());
        EXPECT_EQ(d.Value()->selectedText(), d.Value()->text());
        // Focus can arrive after the window opens, so it is waited for before typing.
        ASSERT_TRUE(qv::test::wait_until([&] { return d.Value()->hasFocus(); }));
        // Typed into the widget that really holds focus, so typing goes where it would for a user.
        QTest::keyClicks(QApplication::focusWidget(), "24");
        EXPECT_EQ(d.Value()->text(), "24");
        d.accept();
    });
    // Replacing "12" with 24 passes through 2 and then 24, both in range, so nothing interrupts.
    EXPECT_EQ(m_ui.messages().size(), messages);
    doc_->update_typing_attributes();
    EXPECT_FLOAT_EQ(doc_->typing_point_size, 24.0f);
}

// Leaving the field applies nothing: a size typed in millimetres is converted with its unit and
// applied on OK only, and Cancel keeps the size the selection had.
TEST_F(Dialogs, TheOtherSizeDialogAppliesTheConvertedSizeOnOkOnly) {
    // 10 mm typed and the field left: nothing applies, and Cancel keeps the size. The same edit
    // then OK applies 10 × 72 / 25.4 ≈ 28.3465 pt.
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    doc_->update_typing_attributes();
    const float before = doc_->typing_point_size;
    // A size must exist before the dialog, so the unchanged checks compare against a real value.
    ASSERT_GT(before, 0.0f);
    // Leaves the field both with an explicit FocusOut event and by moving focus to the unit list,
    // so any handling on leaving has run before the check.
    auto type_and_leave = [](COtherSizeDlg& d) {
        d.Units()->setCurrentIndex(2);  // mm
        d.Value()->selectAll();
        QTest::keyClicks(d.Value(), "10");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d.Value(), &out);
        d.Units()->setFocus();
    };
    run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
        type_and_leave(d);
        doc_->update_typing_attributes();
        // Read while the dialog is still open, so leaving the field alone applied nothing.
        EXPECT_FLOAT_EQ(doc_->typing_point_size, before) << "nothing is applied before OK";
        d.reject();
    });
    doc_->update_typing_attributes();
    EXPECT_FLOAT_EQ(doc_->typing_point_size, before);
    run_dialog<COtherSizeDlg>(cmd::other_size, [&](COtherSizeDlg& d) {
        type_and_leave(d);
        d.accept();
    });
    doc_->update_typing_attributes();
    // 10 mm is 10 × 72 / 25.4 points, which is about 28.3465.
    EXPECT_NEAR(doc_->typing_point_size, 28.3465f, 0.001f);
}

TEST_F(Dialogs, TheFontDialogAppliesOnlyWhatWasChanged) {
    // The font dialog on two selected letters: a Bold click is dropped by Cancel. On OK, only bold
    // is added; italic and the font name stay as they were.
    open("\\B{\\C(ab)}");
    step("select /:0 /:2");
    doc_->update_typing_attributes();
    // Copied into a std::string, so the later comparison does not depend on the document's own
    // buffer.
    const std::string font_before = doc_->typing_font_name.c_str();
    run_dialog<CFontDlg1>(cmd::font_dialog, [&](CFontDlg1& d) {
        d.Bold()->click();
        d.reject();
    });
    doc_->update_typing_attributes();
    // Bit 1 of typing_face is the bit the Bold control sets; Cancel left it clear.
    EXPECT_EQ(doc_->typing_face & 1, 0);
    // The italic bit as it was, which OK must keep.
    const int italic = doc_->typing_face & 2;
    run_dialog<CFontDlg1>(cmd::font_dialog, [&](CFontDlg1& d) {
        ASSERT_FALSE(d.Bold()->isChecked());
        // The program's own face is named by the letters' style; kept, it is not applied as a face.
        EXPECT_EQ(d.findChild<QComboBox*>("name")->currentText(), "Variable");
        d.Bold()->click();
        d.accept();
    });
    doc_->update_typing_attributes();
    // Bold is now set and the italic bit is unchanged.
    EXPECT_EQ(doc_->typing_face & 3, 1 | italic);
    EXPECT_EQ(std::string(doc_->typing_font_name.c_str()), font_before);
}

// Preferences: Cancel writes no key. OK writes Zoom 100 and KeepSelection 0, and sets
// keep_selection and western to 0 in the program values. Factory Setting only fills the controls
// with factory_preferences, so Cancel after it keeps western at 0.
TEST_F(Dialogs, PreferencesAreWrittenOnOkAndLeftOnCancel) {
    open("\\B{}");
    run_dialog<CPreferenceDlg>(cmd::preferences, [&](CPreferenceDlg& d) {
        d.Zoom()->setCurrentIndex(0);
        d.Check("keep_selection")->setChecked(false);
        d.reject();
    });
    // -1: Cancel wrote no Zoom key.
    EXPECT_EQ(stored_int(qv::platform::k_section_settings, "Zoom"), -1);
    run_dialog<CPreferenceDlg>(cmd::preferences, [&](CPreferenceDlg& d) {
        // Index 0 of the zoom list is 100%, the value written on OK.
        d.Zoom()->setCurrentIndex(0);  // 100%
        d.Check("keep_selection")->setChecked(false);
        d.findChild<QRadioButton*>("eastern")->setChecked(true);
        d.accept();
    });
    EXPECT_EQ(stored_int(qv::platform::k_section_settings, "Zoom"), 100);
    EXPECT_EQ(stored_int(qv::platform::k_section_settings, "KeepSelection"), 0);
    // OK also writes into the global program values, which TearDown restores.
    EXPECT_EQ(ceqn_program().keep_selection, 0);
    EXPECT_EQ(ceqn_program().western, 0);
    // Factory Setting puts the factory values in the controls only.
    run_dialog<CPreferenceDlg>(cmd::preferences, [&](CPreferenceDlg& d) {
        EXPECT_EQ(d.Zoom()->currentText(), "100%");
        d.FactorySetting();
        // Shown reads the controls' values, which must equal the factory preferences.
        EXPECT_EQ(d.Shown(), qv::app::factory_preferences());
        d.reject();
    });
    EXPECT_EQ(ceqn_program().western, 0);
}

TEST_F(Dialogs, TheStyleSetDialogAppliesASetAndCancelPutsTheSettingsBack) {
    // The style set dialog starts with an empty list and its Preview button off. After a set with
    // a 24-point first size is written, Preview applies it, Cancel puts the old size back, and OK
    // applies it and marks the document modified.
    open("\\B{\\C(x)}");
    std::string folder;
    // The style set folder is asserted empty at first, so the count checks below rely on it.
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
    // Without a set there is nothing to preview: the button is off, not silent.
    run_dialog<CStyleSetDlg>(cmd::style_set, [&](CStyleSetDlg& d) {
        ASSERT_EQ(d.List()->count(), 0);
        QPushButton* preview = d.findChild<QPushButton*>("Preview");
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(preview->isEnabled());
        d.reject();
    });
    {
        // Scoped, so the other document is gone before the dialog reads the folder.
        qv::app::CQuorvelixDoc other;
        other.sizes[0] = cunit(cunit::unit_point, 24.0f);
        // Only the first size differs from the defaults, which makes it the value to watch.
        ASSERT_TRUE(qv::app::write_style_set(other, qv::app::style_set_file(folder, "Big")));
    }
    const float before = doc_->sizes[0].value;
    // The current size must differ from 24, or the preview and Cancel checks could not tell the
    // states apart.
    ASSERT_NE(before, 24.0f);
    run_dialog<CStyleSetDlg>(cmd::style_set, [&](CStyleSetDlg& d) {
        ASSERT_EQ(d.List()->count(), 1);
        d.List()->setCurrentRow(0);
        QPushButton* preview = d.findChild<QPushButton*>("Preview");
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(preview->isEnabled());
        preview->click();
        // The preview changes the document while the dialog is still open.
        EXPECT_FLOAT_EQ(doc_->sizes[0].value, 24.0f);
        d.reject();
    });
    // Cancel puts the size from before the preview back.
    EXPECT_FLOAT_EQ(doc_->sizes[0].value, before);
    run_dialog<CStyleSetDlg>(cmd::style_set, [&](CStyleSetDlg& d) {
        d.List()->setCurrentRow(0);
        d.accept();
    });
    EXPECT_FLOAT_EQ(doc_->sizes[0].value, 24.0f);
    EXPECT_TRUE(doc_->IsModified());
}

// Every dialog that previews: what it is opened on, and the choice it previews and accepts.
struct preview_case {
    // The case's name appears in failure messages.
    const char* name;
    const char* content;
    const char* caret;
    int id;
    std::function<void(QDialog&)> choose;   // sets a choice other than the one opened with
    std::function<void(QDialog&)> preview;  // presses Preview
};

// Six previewing dialogs, each opened on its own equation and caret. Each choice differs from what
// the equation opens with, so both the preview and the OK change the content.
std::vector<preview_case> preview_cases() {
    // Returns a chooser bound to one option value; the cast is correct only because the case's
    // command opens a COptionDlg.
    const auto option = [](int value) { return [value](QDialog& d) { static_cast<COptionDlg&>(d).SetValue(value); }; };
    const auto option_preview = [](QDialog& d) { static_cast<COptionDlg&>(d).Preview(); };
    return {
        {"fence", k_fence, "goto /0/0:1", cmd::fence_align, option(4), option_preview},
        {"template", "\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}", "goto /0/0:1", cmd::template_align, option(2),
         option_preview},
        {"large operator", "\\B{\\T(35){\\B{\\C(x)}\\L(450,1)}}", "goto /0/0:1", cmd::largeop_align, option(1),
         option_preview},
        {"script box", "\\B{\\C(x)\\T(17){\\B{\\C(2)}}}", "goto /1/0:1", cmd::script_align,
         [](QDialog& d) {
             auto& s = static_cast<CScriptBoxAlignment&>(d);
             s.SetMode(5);
             s.SetShift(30);
         },
         [](QDialog& d) { static_cast<CScriptBoxAlignment&>(d).Preview(); }},
        {"fence height", k_fence, "goto /0/0:1", cmd::fence_adjust,
         [](QDialog& d) {
             // The fence height case also changes the document's increment, which the spacings
             // comparison covers.
             auto& f = static_cast<CAdjustFenceHeight&>(d);
             f.Steps()->setCurrentText("+3");
             // The document's increment changes with the preview too.
             f.ChangeIncrement()->setChecked(true);
             f.Increment()->setText("5");
         },
         [](QDialog& d) { static_cast<CAdjustFenceHeight&>(d).Preview(); }},
        {"line spacing", "\\B{\\C(a)}", "goto /:1", cmd::line_spacing,
         [](QDialog& d) {
             auto& l = static_cast<CAdjustLineSpacing&>(d);
             // Leading 9 and gap 150 are both set, so both fields take part in preview and Cancel.
             l.Leading()->setText("9");
             l.Gap()->setText("150");
         },
         [](QDialog& d) { static_cast<CAdjustLineSpacing&>(d).Preview(); }},
    };
}

TEST_F(Dialogs, PreviewThenCancelLeavesTheEquationAndItsSettingsAsTheyWere) {
    // For every previewing dialog: preview then Cancel leaves both the equation and every spacing
    // setting as they were.
    open("\\B{}");
    for (const preview_case& c : preview_cases()) {
        load(c.content);
        step(c.caret);
        const std::string before = content();
        const auto settings_before = spacings();
        std::string previewed;
        // run_dialog<QDialog> accepts whichever dialog the command opens; the case's functions
        // cast it.
        run_dialog<QDialog>(c.id, [&](QDialog& d) {
            c.choose(d);
            c.preview(d);
            previewed = content();
            d.reject();
        });
        EXPECT_NE(previewed, before) << c.name << ": the preview showed nothing";
        EXPECT_EQ(content(), before) << c.name;
        // Catches a setting, such as the fence height increment, that the preview changed and
        // Cancel did not put back.
        EXPECT_EQ(spacings(), settings_before) << c.name;
    }
}

TEST_F(Dialogs, OkAfterAPreviewIsOneUndoStep) {
    // For every previewing dialog, OK with or without a preview is one undo step: a single undo
    // brings back the content from before.
    open("\\B{}");
    for (const preview_case& c : preview_cases()) {
        load(c.content);
        step(c.caret);
        const std::string before = content();
        // The plain OK runs first; the undo returns to the start, so the previewed run begins from
        // the same equation.
        for (const bool with_preview : {false, true}) {
            std::string chosen;
            run_dialog<QDialog>(c.id, [&](QDialog& d) {
                c.choose(d);
                if (with_preview) c.preview(d);
                d.accept();
            });
            chosen = content();
            // OK must change the equation before undo is tested at all.
            EXPECT_NE(chosen, before) << c.name << (with_preview ? " previewed" : "");
            undo();
            // If preview and OK made separate history entries, one undo would leave the preview's
            // content.
            EXPECT_EQ(content(), before) << c.name << (with_preview ? " previewed" : "") << ": more than one step";
        }
    }
}

// Make Default writes each alignment dialog's key: "valign", "lopalign" and "ralign". Large
// operator with nothing checked keeps its stored 1. The fence dialog's "FUndoApply" holds the
// option it opened with. Each script box level has its own mode and shift keys.
TEST_F(Dialogs, MakeDefaultWritesEachDialogsKeys) {
    using qv::platform::k_section_settings;
    struct default_case {
        const char* content;
        const char* caret;
        int id;
        int value;
        const char* key;
    };
    const default_case options[] = {
        {k_fence, "goto /0/0:1", cmd::fence_align, 3, "valign"},
        {"\\B{\\T(35){\\B{\\C(x)}\\L(450,1)}}", "goto /0/0:1", cmd::largeop_align, 1, "lopalign"},
        {"\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}", "goto /0/0:1", cmd::template_align, 2, "ralign"},
    };
    open("\\B{}");
    for (const default_case& c : options) {
        load(c.content);
        step(c.caret);
        run_dialog<COptionDlg>(c.id, [&](COptionDlg& d) {
            d.SetValue(c.value);
            d.MakeDefault();
            d.reject();
        });
        // The key is checked after Cancel, so Make Default wrote it regardless.
        EXPECT_EQ(stored_int(k_section_settings, c.key), c.value) << c.key;
    }
    // With no option checked the large operator keeps its default; the template's becomes 0.
    load(options[1].content);
    step(options[1].caret);
    run_dialog<COptionDlg>(cmd::largeop_align, [&](COptionDlg& d) {
        d.SetValue(-1);
        d.MakeDefault();
        d.reject();
    });
    // Still 1, the value stored for the large operator in the loop above.
    EXPECT_EQ(stored_int(k_section_settings, "lopalign"), 1);
    // The fence dialog keeps the option it opened with for Cancel.
    load(k_fence);
    step("goto /0/0:1");
    run_dialog<COptionDlg>(cmd::fence_align, [&](COptionDlg& d) {
        // Compared before any change, so it is the option the dialog opened with, the one Cancel
        // puts back.
        EXPECT_EQ(stored_int(k_section_settings, "FUndoApply"), d.Value());
        d.reject();
    });

    // The script box keys by box level.
    struct level_case {
        int level;
        const char* mode_key;
        const char* shift_key;
    };
    for (const level_case& l : {level_case{0, "sbalign", "sbalignval"}, level_case{1, "sbalign1", "sbalign1val"},
                                level_case{2, "sbalign2", "sbalign2val"}}) {
        // Built directly, without a document, for levels 0 to 2.
        CScriptBoxAlignment d(l.level, 0, 0, nullptr);
        d.SetMode(5);
        // Shifts -40, -39 and -38 differ by level, so a value written under another level's key
        // would show.
        d.SetShift(-40 + l.level);
        d.MakeDefault();
        EXPECT_EQ(stored_int(k_section_settings, l.mode_key), 5) << l.mode_key;
        EXPECT_EQ(stored_int(k_section_settings, l.shift_key), -40 + l.level) << l.shift_key;
        // Factory Setting shows mode 0 without touching the stored keys.
        d.FactorySetting();
        EXPECT_EQ(d.Mode(), 0);
        // Use Default reads this level's stored mode and shift back.
        d.UseDefault();
        EXPECT_EQ(d.Mode(), 5);
        EXPECT_EQ(d.Shift(), -40 + l.level);
    }
}

TEST_F(Dialogs, TheLargeOperatorAndTemplateDialogsSpellTheirFactoryButtonAsTheyStand) {
    // Each dialog kind needs a push button whose text equals its caption exactly, ampersand
    // included; the large operator and template kinds are each held to the spelling listed for
    // them here.
    for (const auto& [which, caption] : {std::pair{qv::app::option_dialog::large_operator, "&Factory Settting"},
                                         {qv::app::option_dialog::template_align, "&Factory Settting"},
                                         {qv::app::option_dialog::fence, "&Factory Setting"}}) {
        COptionDlg d(which, 0, nullptr);
        bool found = false;
        // Searches every push button in the dialog; matching any one is enough.
        for (QPushButton* b : d.findChildren<QPushButton*>()) found = found || b->text() == caption;
        EXPECT_TRUE(found) << caption;
    }
}

// The middle of the zone of a rule on the matrix dialog's picture.
QPoint rule_point(const qv::app::matrix_grid& g, int columns, int rows, bool horizontal, int index, int cell) {
    // A horizontal rule's point lies in the middle of the given column's cell, at the middle
    // height of the rule's zone.
    if (horizontal) {
        const auto zone = qv::app::horizontal_rule_zone(g, columns, index);
        const auto c = qv::app::matrix_cell(g, cell, 0);
        return {(c.left + c.right) / 2, (zone.top + zone.bottom) / 2};
    }
    // A vertical rule's zone depends on the row count; the point lies at the zone's middle, at the
    // height of the given row's cell.
    const auto zone = qv::app::vertical_rule_zone(g, rows, index);
    const auto c = qv::app::matrix_cell(g, 0, cell);
    return {(zone.left + zone.right) / 2, (c.top + c.bottom) / 2};
}

TEST_F(Dialogs, TheMatrixDialogsPictureTakesRulesWithTheMouse) {
    // The matrix picture and the mouse. Rule 0 is dragged across columns 0 to 2. Clicking the rule
    // right of column 1 three times leaves it present, and a right click moves its style to 1. The
    // content then holds \HL(23,0,0,2) and \VL(22,1,1,1), with 3 rows and 4 columns.
    open("\\B{}");
    step("goto /:0");
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CMatrixDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        asked = true;
        // The palette's 4 x 4 cell opens on a picture with gaps of 7 and cells of 36 x 36.
        EXPECT_EQ(d->Picker().grid(), (qv::app::matrix_grid{36, 36, 7, 7, 7, 7}));
        d->Rows()->setText("3");
        // Read after the row count changes, so the points below use the picture as laid out for 3
        // rows.
        const qv::app::matrix_grid g = d->Picker().grid();
        CMatrixView* view = d->View();
        // A rule below row 0 dragged from column 0 to column 2, and one right of column 1 over
        // row 1, clicked twice (gone) and again (back), its style cycled once.
        QTest::mousePress(view, Qt::LeftButton, {}, rule_point(g, 4, 3, true, 0, 0));
        QTest::mouseMove(view, rule_point(g, 4, 3, true, 0, 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, rule_point(g, 4, 3, true, 0, 2));
        // An odd number of clicks, so the rule ends up present.
        for (int i = 0; i < 3; ++i) QTest::mouseClick(view, Qt::LeftButton, {}, rule_point(g, 4, 3, false, 1, 1));
        // A right click changes only the style, from 0 to 1.
        QTest::mouseClick(view, Qt::RightButton, {}, rule_point(g, 4, 3, false, 1, 1));
        const ceqn_matrix_choice chosen = d->Layout();
        EXPECT_TRUE(chosen.horizontal[0].present);
        EXPECT_EQ(chosen.horizontal[0].to, 2);
        EXPECT_TRUE(chosen.vertical[1].present);
        EXPECT_EQ(chosen.vertical[1].style, 1);
        d->accept();
    });
    app_->MainFrame()->UpdateCommandStates();
    ASSERT_NE(app_->MainFrame()->CommandAction(cmd::matrix_add), nullptr);
    app_->MainFrame()->CommandAction(cmd::matrix_add)->trigger();
    ASSERT_TRUE(asked);
    // Three rows and the default four columns give the header \T(47,3,4,.
    EXPECT_NE(content().find("\\T(47,3,4,"), std::string::npos) << content();
    EXPECT_NE(content().find("\\HL(23,0,0,2)"), std::string::npos) << content();
    EXPECT_NE(content().find("\\VL(22,1,1,1)"), std::string::npos) << content();
}

TEST_F(Dialogs, TheNamingMacroSaveDialogProposesTheBuiltName) {
    // A time fixed for every case, so the date macros give the same name on each run.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    struct name_case {
        bool default_format;
        const char* name_template;
        int counter;
        const char* shown;
        int counter_after;
    };
    // {#3} pads counter 7 to three digits, and {DOCNAME} comes from "Untitled.qvf". Counter 29999
    // yields "Untitled_29999" and then 1. The default format and names without a counter macro,
    // such as "plain" and the literal "a{#s}b", leave the counter at 7.
    const name_case cases[] = {
        {false, "Eq-{Y}-{M2}{D2}-{#3}", 7, "Eq-2024-0305-007", 8},
        {false, "{DOCNAME}_{#}", 12, "Untitled_12", 13},
        {false, "{DOCNAME}_{#}", 29999, "Untitled_29999", 1},
        {true, "Eq-{#3}", 7, "Untitled", 7},
        {false, "plain", 7, "plain", 7},
        // Bad macros stay literal.
        {false, "a{#s}b", 7, "a{#s}b", 7},
    };
    for (const name_case& c : cases) {
        CNamingMacroSaveFileDialog d({c.default_format, c.name_template, c.counter}, false, QString(), "qvf",
                                     "Untitled.qvf", "Quorvelix equations (*.qvf)");
        d.SetTime(when);
        // The name field is the file dialog's child line edit named fileNameEdit.
        auto* field = d.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text().toStdString(), c.shown) << c.name_template;
        // The naming state returns the counter for the next name: one more than the value used, or
        // unchanged when none was used.
        EXPECT_EQ(d.GetNamingState().counter, c.counter_after) << c.name_template;
    }
    // The panel's controls build the name again as they change.
    CNamingMacroSaveFileDialog d({true, "", 3}, false, QString(), "qvf", "Doc.qvf", "");
    d.SetTime(when);
    auto* field = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Doc");
    d.UserFormat()->setChecked(true);
    d.Template()->setText("{DOCNAME}{DOCNAME}-{#2}");
    // Counter 3 written by {#2} gives "03".
    EXPECT_EQ(field->text(), "DocDoc-03");
    d.Counter()->setText("41");
    EXPECT_EQ(field->text(), "DocDoc-41");
    EXPECT_FALSE(d.GetNamingState().default_format);
    // The counter field holds 41, the value this name uses; the state reports 42 for the next one.
    EXPECT_EQ(d.GetNamingState().counter, 42);
}

// The window the dialog names is kept from input while it runs, and the dialog itself stays usable: when
// that window is also the dialog's parent, disabling it disabled the dialog with it (Save As could be
// neither typed into nor cancelled).
TEST_F(Dialogs, TheFileDialogKeepsItsParentFromInputStaysUsableAndOpensInTheMiddle) {
    // Runs both with the named window as the dialog's parent and without it. Either way the dialog
    // stays enabled and modal and opens within 4 pixels of the screen's centre. The window is
    // enabled again once exec ends, and Cancel leaves no path.
    for (const bool child : {false, true}) {
        QWidget parent;
        parent.resize(200, 100);
        parent.show();
        // The named window is the Qt parent only in the child case.
        CKSFileDialog d(true, QString(), QString(), "All files (*)", child ? &parent : nullptr);
        // The window kept from input while the dialog runs, in both cases.
        d.SetParentWnd(&parent);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            checked = true;
            EXPECT_TRUE(d.isEnabled()) << "child " << child;
            EXPECT_EQ(QApplication::activeModalWidget(), &d) << "child " << child;
            // A parent is blocked by the modal dialog; a window that is not its parent is disabled.
            EXPECT_EQ(parent.isEnabled(), child) << "child " << child;
            const QPoint middle = d.screen()->availableGeometry().center();
            // The dialog's centre may lie at most 4 pixels, counted as Manhattan length, from the
            // centre of the available screen area.
            EXPECT_LE((d.frameGeometry().center() - middle).manhattanLength(), 4) << "child " << child;
            d.reject();
        });
        EXPECT_EQ(d.exec(), QDialog::Rejected);
        EXPECT_TRUE(checked);
        // Whatever the dialog disabled is enabled again after it closes.
        EXPECT_TRUE(parent.isEnabled());
        EXPECT_TRUE(d.PathName().isEmpty());
    }
}

// Cancel writes nothing, even with "do not show again" checked. OK with it checked stores 0 under
// the notice's key, after which ShowNotice shows nothing. The local input dialog returns the text
// typed into it.
TEST_F(Dialogs, TheNoticeIsShownUntilDoNotShowAgainAndTheLocalInputTakesItsText) {
    using qv::platform::k_section_settings;
    open("\\B{}");
    int shown = 0;
    const auto answer = [&](bool ok, bool again) {
        // shown is captured by reference to count across calls; ok and again are copied, because
        // answer's parameters are gone when the timer fires.
        QTimer::singleShot(0, [&shown, ok, again] {
            auto* d = qobject_cast<NoticeBox*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ++shown;
            EXPECT_EQ(d->Text()->text(), "The picture is drawn again.");
            d->DoNotShowAgain()->setChecked(again);
            ok ? d->accept() : d->reject();
        });
    };
    answer(false, true);
    // ShowNotice runs the notice in a modal loop, where the scheduled answer closes it.
    NoticeBox::ShowNotice("The picture is drawn again.", "NoticeBitmapOLE");
    EXPECT_EQ(stored_int(k_section_settings, "NoticeBitmapOLE"), -1) << "Cancel writes nothing";
    answer(true, true);
    NoticeBox::ShowNotice("The picture is drawn again.", "NoticeBitmapOLE");
    // The key is written only on OK with the box checked.
    EXPECT_EQ(stored_int(k_section_settings, "NoticeBitmapOLE"), 0);
    EXPECT_EQ(shown, 2);
    // Now it is not shown at all (one shown by mistake is counted and closed).
    QTimer::singleShot(0, [&shown] {
        if (auto* d = qobject_cast<NoticeBox*>(QApplication::activeModalWidget())) {
            ++shown;
            d->reject();
        }
    });
    NoticeBox::ShowNotice("The picture is drawn again.", "NoticeBitmapOLE");
    EXPECT_EQ(shown, 2);

    CLocalInput input;
    // Types into the edit and accepts from within exec's loop.
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(input.Edit(), "x+y");
        input.accept();
    });
    ASSERT_EQ(input.exec(), QDialog::Accepted);
    // Text gives exactly what was typed.
    EXPECT_EQ(input.Text(), "x+y");
}

}  // namespace
