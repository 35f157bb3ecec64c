// The frame's bars through their real widgets on the offscreen platform: palette grids torn off
// into windows of their own, the Window menu's bar and palette commands, the palette sizes, and
// the style and status bars following the caret; what the frame keeps comes back at the next start.
#include <QAction>
#include <QCursor>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/commands/command_ids.h"
#include "app/commands/frame_commands.h"
#include "app/commands/style_bar.h"
#include "app/commands/style_sets.h"
#include "app/document/active_document.h"
#include "core/base/cunit.h"
#include "core/base/mystring.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "editing/palette/palette_groups.h"
#include "ui/bars/color_list_bar.h"
#include "ui/palettes/palette_bars.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;
using qv::platform::k_section_settings;
namespace frame_cmd = qv::app::frame_cmd;
namespace cmd = qv::app::cmd;

// Writes the whole equation out through the export manager and returns the text from the first
// "\CONTENT" marker on, so two equations are compared by that part only; text without the marker
// comes back whole.
std::string content_of(ceqn_editor& e) {
    mystring out;
    ceqn_export_mgr::write_equation(&e, &out);
    // A std::string may not be built from a null pointer, so a writer that produced no buffer
    // gives the empty string; the length comes from the mystring, not from a terminating zero.
    const std::string text(out.data() == nullptr ? "" : out.data(), out.length());
    const auto at = text.find("\\CONTENT");
    return at == std::string::npos ? text : text.substr(at);
}

// Shorthand for the detached-palette slot of a kind and a grid button; tests use it to look up the
// window a tear-off or OpenFor made.
int index_of(int kind, int button) { return qv::app::detached_palette_index(kind, button); }

// Fixture for the bar tests: begin() starts the program, and the helpers reach the detached
// palettes, the frame's commands and the palette buttons. m_app stays set between a close_frame
// and a second begin(), so a test can close and restart on the same stored settings.
class Bars : public qv::test::ui_test {
protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; a null
    // frame is reported here and the caller then fails on it. The event pass lets queued start-up
    // work finish before any widget is inspected.
    CMainFrame* begin() {
        m_app = &start({});
        CMainFrame* frame = m_app->MainFrame();
        EXPECT_NE(frame, nullptr);
        QApplication::processEvents();
        return frame;
    }
    // The detached set belongs to the frame's palettes, so the reference is valid only while that
    // frame lives; after close_frame, call it again on the new frame.
    static detached_palettes& detached(CMainFrame* frame) { return frame->Palettes()->Detached(); }
    // Refreshes the frame's command states before returning, so isEnabled and isChecked read by
    // the caller reflect the latest change, not the state from the previous refresh. A missing id
    // is reported with the id itself.
    static QAction* action(CMainFrame* frame, int id) {
        QAction* a = frame->FrameAction(id);
        EXPECT_NE(a, nullptr) << id;
        frame->UpdateFrameCommandStates();
        return a;
    }
    // The way a person tears a grid off: the right button pressed and released on its button.
    static QPoint tear_off(CMainFrame* frame, int kind, int button) {
        // Any kind other than the template kind uses the symbol bar's palette.
        palette_bars* bars = frame->Palettes();
        CToolPalette* p = kind == k_palette_kind_template ? static_cast<CToolPalette*>(bars->TemplateBar()->Palette())
                                                          : static_cast<CToolPalette*>(bars->SymbolBar()->Palette());
        // The returned point is two pixels below the button's last row at its left edge (QRect's
        // bottom is top + height - 1). For example, top 10 and height 20 give y 31 against bottom
        // 29. Tests expect the torn-off window's top-left there.
        const QRect r = p->ButtonRect(button);
        // QTest::mouseClick sends both the press and the release, so the whole right click reaches
        // the palette before the point is returned.
        QTest::mouseClick(p, Qt::RightButton, {}, r.center());
        return p->mapToGlobal(QPoint(r.left(), r.top() + r.height() + 1));
    }

    // Set by begin(); the restart tests pass it to close_frame and then call begin() again, which
    // replaces it.
    qv::ui::CQuorvelixApp* m_app = nullptr;
};

// One tear-off makes one window at the button. A second tear-off of the same grid moves that
// window back to the button, and MadeCount stays 1.
TEST_F(Bars, ARightClickTearsTheGridOffUnderItsButtonAndASecondMovesTheSameWindow) {
    CMainFrame* frame = begin();
    EXPECT_EQ(detached(frame).MadeCount(), 0);
    const QPoint under = tear_off(frame, k_palette_kind_symbol, group_lgreek);
    CFloatDialogBar* bar = detached(frame).Palette(index_of(k_palette_kind_symbol, group_lgreek));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isFloating());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), under);
    EXPECT_EQ(bar->Grid()->Kind(), k_palette_kind_symbol);
    EXPECT_EQ(bar->Grid()->Button(), group_lgreek);

    // The window is moved away first; otherwise the second tear-off could not be told apart from
    // leaving it where it was.
    bar->move(700, 500);
    EXPECT_EQ(tear_off(frame, k_palette_kind_symbol, group_lgreek), under);
    EXPECT_EQ(detached(frame).Palette(index_of(k_palette_kind_symbol, group_lgreek)), bar);
    EXPECT_EQ(bar->pos(), under);
    EXPECT_EQ(detached(frame).MadeCount(), 1);
}

// A plain click on a cell of a torn-off grid must change the active document exactly as
// cmd_template does on a fresh editor. An Alt click leaves the document alone and adds one item to
// the user item strip.
TEST_F(Bars, ACellOfATornOffGridInsertsWhatTheEditorInsertsAndAltAddsItToTheStrip) {
    CMainFrame* frame = begin();
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    ASSERT_NE(doc, nullptr);
    detached(frame).OpenFor(k_palette_kind_template, group_fraction, QPoint(300, 300));
    CToolFloat* grid = detached(frame).Palette(index_of(k_palette_kind_template, group_fraction))->Grid();
    // A fresh editor given the same template command is the reference; both sides are compared
    // through content_of.
    ceqn_editor e;
    ASSERT_TRUE(e.cmd_template(group_fraction, 1));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1).center());
    EXPECT_EQ(content_of(*doc), content_of(e));

    // The strip's size is taken before the Alt click, so the check allows for items already in it.
    const std::size_t items = frame->Palettes()->UserItemBar()->Palette()->Items().size();
    const std::string before = content_of(*doc);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::AltModifier, grid->CellRect(2).center());
    EXPECT_EQ(content_of(*doc), before);
    EXPECT_EQ(frame->Palettes()->UserItemBar()->Palette()->Items().size(), items + 1u);
}

TEST_F(Bars, TornOffGridsFollowTheWindowScale) {
    CMainFrame* frame = begin();
    detached_palettes& d = detached(frame);
    d.OpenFor(k_palette_kind_symbol, group_ugreek, QPoint(200, 200));
    CToolFloat* greek = d.Palette(index_of(k_palette_kind_symbol, group_ugreek))->Grid();
    EXPECT_EQ(greek->size(), QSize(123, 213));
    // The command rescales grids that are already open: 123 × 1.5 = 184.5 and 213 × 1.5 = 319.5,
    // and the expected sizes drop the halves.
    action(frame, frame_cmd::palette_window_150)->trigger();
    // The upper Greek grid of 123 x 213 pixels floats at 184 x 319 at 150 %.
    EXPECT_EQ(greek->size(), QSize(184, 319));
    EXPECT_EQ(greek->GetGridRect(), QRect(0, 0, 184, 319));
    // The dock window holds the grid, so it is at least as wide as the grid and may add its own
    // frame.
    EXPECT_GE(d.Palette(index_of(k_palette_kind_symbol, group_ugreek))->width(), 184);
    // The scale is stored when the command runs, so it can be read before any close.
    EXPECT_EQ(stored_int(k_section_settings, "PaletteIconWin"), 150);
    // Both scale commands are read after a fresh refresh, so only the chosen one is checked.
    EXPECT_TRUE(action(frame, frame_cmd::palette_window_150)->isChecked());
    EXPECT_FALSE(action(frame, frame_cmd::palette_window_100)->isChecked());
    // One made later takes the scale at its making.
    d.OpenFor(k_palette_kind_template, group_root, QPoint(400, 200));
    EXPECT_EQ(d.Palette(index_of(k_palette_kind_template, group_root))->Grid()->Scale(), 150);
    // A cell at 150 % is 45 pixels.
    EXPECT_EQ(greek->CellAt(QPoint(46, 1)), 1);
    EXPECT_EQ(greek->CellAt(QPoint(1, 46)), 4);
}

// Palettes hidden by the hide command are still stored as open, so the next start shows all three
// at the places they had. The hidden flag itself is not kept.
TEST_F(Bars, HiddenPalettesComeBackShownAtTheNextStart) {
    const QPoint places[] = {{120, 140}, {420, 160}, {640, 380}};
    const int opened[] = {index_of(k_palette_kind_symbol, group_cup), index_of(k_palette_kind_template, group_matrix),
                          index_of(k_palette_kind_template, group_align)};
    {
        CMainFrame* frame = begin();
        // Before any palette is torn off, there is nothing to hide or close, so both commands are
        // disabled.
        EXPECT_FALSE(action(frame, frame_cmd::hide_detached_palettes)->isEnabled());
        EXPECT_FALSE(action(frame, frame_cmd::close_detached_palettes)->isEnabled());
        // Open takes a slot index directly, whereas OpenFor takes a kind and a button.
        for (int i = 0; i < 3; ++i) detached(frame).Open(opened[i], places[i]);
        QAction* hide = action(frame, frame_cmd::hide_detached_palettes);
        EXPECT_TRUE(hide->isEnabled());
        EXPECT_FALSE(hide->isChecked());
        hide->trigger();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(detached(frame).Palette(opened[i])->isVisible());
        EXPECT_TRUE(action(frame, frame_cmd::hide_detached_palettes)->isChecked());
        // close_frame writes the frame's settings. The stored values below are read after it, and
        // the block then ends, so the first frame's pointers go out of scope.
        ASSERT_TRUE(close_frame(*m_app));
    }
    // "Cup" stored as 1 keeps that palette open although it was hidden; "Matrix x" holds the x of
    // the second place, 420.
    EXPECT_EQ(stored_int(k_section_settings, "Cup"), 1);
    EXPECT_EQ(stored_int(k_section_settings, "Matrix x"), 420);
    EXPECT_EQ(stored_int(k_section_settings, "Fence"), 0);
    // The second begin() runs in the same fixture, so it reads the storage that the first frame
    // wrote on closing.
    CMainFrame* frame = begin();
    EXPECT_EQ(detached(frame).MadeCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CFloatDialogBar* bar = detached(frame).Palette(opened[i]);
        ASSERT_NE(bar, nullptr) << i;
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->isFloating());
        EXPECT_EQ(bar->pos(), places[i]);
    }
    // A start opens nothing of its own: the hidden flag starts cleared.
    EXPECT_FALSE(action(frame, frame_cmd::hide_detached_palettes)->isChecked());
}

// Close all destroys the torn-off windows rather than hiding them: MadeCount falls to 0, both
// commands are disabled, and the stored open flags are 0, so the next start makes none.
TEST_F(Bars, CloseAllDisablesBothCommandsAndTheNextStartOpensNone) {
    {
        CMainFrame* frame = begin();
        detached(frame).OpenFor(k_palette_kind_symbol, group_arrow, QPoint(100, 100));
        detached(frame).OpenFor(k_palette_kind_template, group_sum, QPoint(200, 100));
        action(frame, frame_cmd::close_detached_palettes)->trigger();
        EXPECT_EQ(detached(frame).MadeCount(), 0);
        EXPECT_FALSE(action(frame, frame_cmd::hide_detached_palettes)->isEnabled());
        EXPECT_FALSE(action(frame, frame_cmd::close_detached_palettes)->isEnabled());
        // A new opening makes a new window at its point.
        detached(frame).OpenFor(k_palette_kind_symbol, group_arrow, QPoint(300, 120));
        EXPECT_EQ(detached(frame).Palette(index_of(k_palette_kind_symbol, group_arrow))->pos(), QPoint(300, 120));
        EXPECT_TRUE(action(frame, frame_cmd::close_detached_palettes)->isEnabled());
        action(frame, frame_cmd::close_detached_palettes)->trigger();
        ASSERT_TRUE(close_frame(*m_app));
    }
    EXPECT_EQ(stored_int(k_section_settings, "SArrow"), 0);
    EXPECT_EQ(stored_int(k_section_settings, "Sum"), 0);
    CMainFrame* frame = begin();
    EXPECT_EQ(detached(frame).MadeCount(), 0);
}

// A stored place far left of every screen is moved onto the desktop, as clamp_to_screen moves it;
// its y of 300 stays.
TEST_F(Bars, APaletteStoredOffTheDesktopOpensOnIt) {
    {
        // The store exists only in this block, so it is gone before begin() reads the same
        // storage.
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_int(k_section_settings, "Frakt", 1);
        store.write_int(k_section_settings, "Frakt x", -2000);
        store.write_int(k_section_settings, "Frakt y", 300);
    }
    CMainFrame* frame = begin();
    CFloatDialogBar* bar = detached(frame).Palette(index_of(k_palette_kind_symbol, group_mathfrak));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pos(), clamp_to_screen(-2000, 300));
    EXPECT_EQ(bar->pos().y(), 300);
    // Whatever clamp_to_screen returns, the window's left edge must not be left of the virtual
    // desktop.
    EXPECT_GE(bar->pos().x(), frame->screen()->virtualGeometry().left());
}

// Changing the window scale shows palettes that the hide command hid and gives them the new scale,
// yet the hide command keeps its check.
TEST_F(Bars, AWindowScaleShowsPalettesHiddenWithTheOthersAndKeepsTheCheck) {
    CMainFrame* frame = begin();
    detached(frame).OpenFor(k_palette_kind_symbol, group_cup, QPoint(100, 100));
    action(frame, frame_cmd::hide_detached_palettes)->trigger();
    CFloatDialogBar* cup = detached(frame).Palette(index_of(k_palette_kind_symbol, group_cup));
    EXPECT_FALSE(cup->isVisible());
    action(frame, frame_cmd::palette_window_150)->trigger();
    EXPECT_TRUE(cup->isVisible());
    EXPECT_EQ(cup->Grid()->Scale(), 150);
    EXPECT_TRUE(action(frame, frame_cmd::hide_detached_palettes)->isChecked());
}

// Each bar command in the Window menu flips its bar and its own check. Reset bar locations puts
// the bars back in their first places: the colour bar is docked on the right and shown, and a bar
// that was hidden stays hidden.
TEST_F(Bars, TheWindowMenuTogglesBarsAndResetLeavesDockedBarsDocked) {
    CMainFrame* frame = begin();
    QAction* symbol = action(frame, frame_cmd::symbol_bar);
    EXPECT_TRUE(symbol->isChecked());
    // Triggering the checked command hides the bar; the command's check follows only after
    // action() refreshes the states.
    symbol->trigger();
    EXPECT_FALSE(frame->Bar(frame_bar::symbol)->isVisible());
    EXPECT_FALSE(action(frame, frame_cmd::symbol_bar)->isChecked());
    action(frame, frame_cmd::symbol_bar)->trigger();
    EXPECT_TRUE(frame->Bar(frame_bar::symbol)->isVisible());

    // The status bar command hides the frame's QStatusBar itself, not a dock window.
    QAction* status = action(frame, frame_cmd::status_bar);
    status->trigger();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(action(frame, frame_cmd::status_bar)->isChecked());

    // Floating and moved first, so the reset has something to undo for each bar.
    frame->Bar(frame_bar::color)->setFloating(true);
    frame->Bar(frame_bar::color)->move(50, 60);
    frame->Bar(frame_bar::user_item)->setFloating(true);
    frame->Bar(frame_bar::user_item)->move(500, 500);
    frame->Bar(frame_bar::nudge)->hide();
    action(frame, frame_cmd::reset_bar_locations)->trigger();
    // The bars beside the equations go back to their first place, docked on the right.
    EXPECT_FALSE(frame->Bar(frame_bar::color)->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(frame->Bar(frame_bar::color)), Qt::RightDockWidgetArea);
    EXPECT_TRUE(frame->Bar(frame_bar::color)->isVisible());
    // The user item bar ends at 30, 360 after the reset, whatever place it was moved to.
    EXPECT_EQ(frame->Bar(frame_bar::user_item)->pos(), QPoint(30, 360));
    EXPECT_FALSE(frame->Bar(frame_bar::template_bar)->isFloating());
    EXPECT_FALSE(frame->Bar(frame_bar::nudge)->isVisible());
    EXPECT_FALSE(frame->Bar(frame_bar::nudge)->isFloating());
}

// Within one process, a torn-off grid's place, a bar hidden through its command, a floating bar's
// place and the list palette scale all come back after close_frame and begin().
TEST_F(Bars, TornOffPalettesBarsAndPaletteSizesSurviveARestart) {
    QPoint greek_at;
    {
        CMainFrame* frame = begin();
        greek_at = tear_off(frame, k_palette_kind_symbol, group_ugreek);
        action(frame, frame_cmd::template_bar)->trigger();
        frame->Bar(frame_bar::symbol)->setFloating(true);
        frame->Bar(frame_bar::symbol)->move(260, 410);
        // The list scale applies to the palettes in the bars: both the palettes' scale and the
        // symbol palette's own scale read 200 after the restart.
        action(frame, frame_cmd::palette_list_200)->trigger();
        EXPECT_EQ(frame->Palettes()->Scale(), 200);
        EXPECT_TRUE(action(frame, frame_cmd::palette_list_200)->isChecked());
        ASSERT_TRUE(close_frame(*m_app));
    }
    EXPECT_EQ(stored_int(k_section_settings, "PaletteIconList"), 200);
    CMainFrame* frame = begin();
    CFloatDialogBar* greek = detached(frame).Palette(index_of(k_palette_kind_symbol, group_ugreek));
    ASSERT_NE(greek, nullptr);
    EXPECT_EQ(greek->pos(), greek_at);
    EXPECT_FALSE(frame->Bar(frame_bar::template_bar)->isVisible());
    EXPECT_FALSE(action(frame, frame_cmd::template_bar)->isChecked());
    EXPECT_TRUE(frame->Bar(frame_bar::symbol)->isFloating());
    EXPECT_EQ(frame->Bar(frame_bar::symbol)->pos(), QPoint(260, 410));
    EXPECT_EQ(frame->Palettes()->Scale(), 200);
    EXPECT_EQ(frame->Palettes()->SymbolBar()->Palette()->Scale(), 200);
}

// Environment variable naming which half of the restart test a child process runs; the parent runs
// with it unset.
constexpr const char* k_restart_step = "QV_BARS_RESTART_STEP";

// The program itself started twice on one settings folder: what the first run leaves, the second finds.
TEST_F(Bars, TornOffGridsAndBarsSurviveARestartOfTheProgram) {
    // Without the variable, this is the parent run: it starts the test binary twice, first with
    // the "close" step and then with "start again", each filtered to this one test. Both children
    // share one config folder, so the second finds what the first left there. The order of the
    // list matters.
    const QByteArray step = qgetenv(k_restart_step);
    if (step.isEmpty()) {
        // The folder lies under the fixture's own m_folder, so both children use it and nothing
        // outside the test's folder.
        const QString config = QString::fromStdString((m_folder / "config").string());
        for (const char* s : {"close", "start again"}) {
            QProcess inner;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(k_restart_step, s);
            qv::test::without_test_sharding(env);
            // Each child needs the offscreen platform set on its own, since its environment is
            // built here.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("XDG_CONFIG_HOME", config);
            env.remove("QV_TESTING");
            inner.setProcessEnvironment(env);
            // Merged channels let one readAll collect both outputs, which are then attached to any
            // failure message.
            inner.setProcessChannelMode(QProcess::MergedChannels);
            inner.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=Bars.TornOffGridsAndBarsSurviveARestartOfTheProgram"});
            // ASSERT ends the parent's test at a child that exceeds the limit, so a hung "close"
            // run never leads to a "start again" run.
            ASSERT_TRUE(inner.waitForFinished(qv::test::k_child_run_limit_ms)) << s;
            const QString output = QString::fromUtf8(inner.readAll());
            EXPECT_EQ(inner.exitCode(), 0) << s << output.toStdString();
            // An exit code of 0 alone would also pass if the filter matched nothing, so the
            // summary line for one passed test is checked too.
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << s << output.toStdString();
        }
        return;
    }
    // Inside a child: the profile is made by make_user_profile from the given root, in place of
    // the fixture's default, and the run goes through start_result::run.
    auto o = options();
    o.make_profile = [](std::string root) { return qv::platform::make_user_profile(std::move(root)); };
    m_app = &start({}, start_result::run, o);
    CMainFrame* frame = m_app->MainFrame();
    ASSERT_NE(frame, nullptr);
    const int greek = index_of(k_palette_kind_symbol, group_ugreek);
    // The first child changes a grid, a bar, the user item bar and the window scale, then closes,
    // so the second child can only pass on what the close stored.
    if (step == "close") {
        tear_off(frame, k_palette_kind_symbol, group_ugreek);
        ASSERT_NE(detached(frame).Palette(greek), nullptr);
        detached(frame).Palette(greek)->move(333, 222);
        frame->Bar(frame_bar::template_bar)->setFloating(true);
        frame->Bar(frame_bar::template_bar)->move(250, 420);
        // The user item bar is toggled once from its start state; the second run expects it
        // hidden.
        action(frame, frame_cmd::user_item_bar)->trigger();
        action(frame, frame_cmd::palette_window_200)->trigger();
        ASSERT_TRUE(close_frame(*m_app));
        return;
    }
    CFloatDialogBar* bar = detached(frame).Palette(greek);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->pos(), QPoint(333, 222));
    // At the stored 200 %, the upper Greek grid of 123 × 213 doubles to 246 × 426.
    EXPECT_EQ(bar->Grid()->size(), QSize(246, 426));
    EXPECT_EQ(detached(frame).MadeCount(), 1);
    EXPECT_TRUE(frame->Bar(frame_bar::template_bar)->isFloating());
    EXPECT_EQ(frame->Bar(frame_bar::template_bar)->pos(), QPoint(250, 420));
    EXPECT_FALSE(frame->Bar(frame_bar::user_item)->isVisible());
}

// ------------------------------------------------------------------------------ style bar

class StyleBar : public Bars {
protected:
    // Every style bar test starts a frame, takes the active document and the view of its frame,
    // and gives the view the focus, so the bar's boxes start without it.
    void SetUp() override {
        Bars::SetUp();
        m_frame = begin();
        m_doc = qv::app::get_active_document();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->FrameOf(m_doc)->View();
        m_view->setFocus();
    }
    CMainFrame* m_frame = nullptr;
    qv::app::CQuorvelixDoc* m_doc = nullptr;
    CQuorvelixView* m_view = nullptr;
};

// The zoom box holds ten entries. A zoom that is not a preset is written into the tenth entry and
// selected; a preset selects its own entry (300 % at index 3, 1600 % at index 7) and leaves the
// tenth entry's text as it was.
TEST_F(StyleBar, AnOtherZoomFillsTheTenthEntryAndAPresetLeavesIt) {
    QComboBox* zoom = m_frame->ZoomBox();
    m_frame->SetZoomCombo(250);
    EXPECT_EQ(zoom->count(), 10);
    EXPECT_EQ(zoom->currentIndex(), 9);
    EXPECT_EQ(zoom->itemText(9), "250%");
    m_frame->SetZoomCombo(300);
    EXPECT_EQ(zoom->currentIndex(), 3);
    EXPECT_EQ(zoom->itemText(9), "250%");
    m_frame->SetZoomCombo(1600);
    EXPECT_EQ(zoom->currentIndex(), 7);
    // The view's own zoom reaches the box the same way.
    m_view->RunCommand(cmd::zoom_plus_10);
    EXPECT_EQ(zoom->currentIndex(), 9);
    EXPECT_EQ(zoom->itemText(9), QString("%1%").arg(m_view->Zoom()));
}

// The style pane names the style at the caret or of the selection. When the selection covers
// letters in two styles it reads "Multi Styles". A style chosen in the box applies to the
// selection.
TEST_F(StyleBar, ThePaneAndTheStyleBoxFollowTheCaretAndApplyToTheSelection) {
    QTest::keyClicks(m_view, "ab");
    m_frame->UpdateStyleBar();
    EXPECT_EQ(m_frame->StylePane()->text(), "Variable");
    // "b" alone in Function: the whole equation then mixes two styles.
    QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier);
    QComboBox* style = m_frame->EditBar()->StyleBox();
    style->setCurrentIndex(1);
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only on a user's
    // choice, so the signal is raised by hand, as a click would.
    Q_EMIT style->activated(1);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(m_frame->StylePane()->text(), "Function");
    m_view->RunCommand(cmd::select_all);
    m_frame->UpdateStyleBar();
    // The box set "b" to the entry at index 1, so the two letters now differ and the pane shows
    // the mixed state.
    EXPECT_EQ(m_frame->StylePane()->text(), "Multi Styles");

    // Styles apply to the selection through the box.
    Q_EMIT style->activated(5);
    // Entry 5 applies to the whole selection, so the letters agree again and the pane names that
    // one style.
    m_frame->UpdateStyleBar();
    EXPECT_EQ(m_frame->StylePane()->text(), "Text");
}

// The style box shows the typeface of the selection, and with no selection that of the letter at
// the caret. Bold applied through entry 9 combines with the variables' italic.
TEST_F(StyleBar, TheStyleBoxShowsTheFaceOfTheSelectionAndOfTheTextAtTheCaret) {
    QTest::keyClicks(m_view, "ab");
    QComboBox* style = m_frame->EditBar()->StyleBox();
    m_frame->UpdateStyleBar();
    EXPECT_EQ(style->currentText(), "Italic");
    QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier);
    // Two Shift+Left presses select both typed letters.
    QTest::keyClick(m_view, Qt::Key_Left, Qt::ShiftModifier);
    // Bold through the box itself: the variables become bold italic, and the box says so.
    Q_EMIT style->activated(9);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(style->currentText(), "Bold Italic");
    // The caret moved into the bold letters reads their face.
    QTest::keyClick(m_view, Qt::Key_Right);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(style->currentText(), "Bold Italic");
    QTest::keyClick(m_view, Qt::Key_Home);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(style->currentText(), "Bold Italic");
}

// In picas the list runs from 0p6 (6 pt) to 2p0 (24 pt) in ten entries. The document's 12 pt is
// one pica, entry 6, so entry 8, 1p6, is 12 + 6 = 18 pt.
TEST_F(StyleBar, TheSizeBoxListsAndShowsSizesInTheDocumentsUnit) {
    QTest::keyClicks(m_view, "x");
    m_view->RunCommand(cmd::select_all);
    CFlatComboBox* size = m_frame->EditBar()->SizeBox();
    m_doc->size_unit = cunit::unit_pica;
    m_frame->UpdateStyleBar();
    // The count and texts are read only after the list has been opened and closed once, so they
    // reflect the document's unit.
    size->showPopup();
    size->hidePopup();
    ASSERT_EQ(size->count(), 10);
    EXPECT_EQ(size->itemText(0), "0p6");
    EXPECT_EQ(size->itemText(9), "2p0");
    // 12 pt is one pica: its entry is selected.
    EXPECT_EQ(m_doc->typing_point_size, 12.0f);
    EXPECT_EQ(size->currentIndex(), 6);
    EXPECT_EQ(size->currentText(), "1p0");

    // Choosing 1p6 makes the selection 18 pt.
    Q_EMIT size->activated(8);
    // typing_point_size follows the selection only after update_typing_attributes, so it is called
    // before each read.
    m_doc->update_typing_attributes();
    EXPECT_FLOAT_EQ(m_doc->typing_point_size, 18.0f);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(size->currentText(), "1p6");

    // A typed size with Enter, in the document's unit.
    m_doc->size_unit = cunit::unit_point;
    size->setEditText("9.5");
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    m_doc->update_typing_attributes();
    EXPECT_FLOAT_EQ(m_doc->typing_point_size, 9.5f);
    m_frame->UpdateStyleBar();
    EXPECT_EQ(size->currentText(), "9.5 pt");
}

// The size box completes typed text inline from its list. After "1" it shows "10 pt" with the
// added "0 pt" selected, so the next key replaces that tail. Enter applies the whole completed
// text.
TEST_F(StyleBar, TypingIntoTheSizeBoxCompletesFromItsListAndEnterAppliesIt) {
    QTest::keyClicks(m_view, "x");
    m_view->RunCommand(cmd::select_all);
    CFlatComboBox* size = m_frame->EditBar()->SizeBox();
    m_doc->size_unit = cunit::unit_point;
    size->showPopup();
    size->hidePopup();
    size->lineEdit()->clear();
    QTest::keyClicks(size->lineEdit(), "1");
    EXPECT_EQ(size->currentText(), "10 pt");
    EXPECT_EQ(size->lineEdit()->selectedText(), "0 pt");
    QTest::keyClicks(size->lineEdit(), "4");
    EXPECT_EQ(size->currentText(), "14 pt");
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    m_doc->update_typing_attributes();
    EXPECT_FLOAT_EQ(m_doc->typing_point_size, 14.0f);
    // A size no entry begins with stands as typed.
    size->lineEdit()->clear();
    QTest::keyClicks(size->lineEdit(), "9.5");
    EXPECT_EQ(size->currentText(), "9.5");
}

// While the style-set list is open it has the five fixed entries plus one per set file in the
// folder; on closing it drops back to the fixed five and shows entry 0.
TEST_F(StyleBar, TheStyleSetListHoldsOnlyItsFixedEntriesWhenClosed) {
    std::string folder;
    // Passes either when the call succeeds or when it still left a path; the folder is then
    // created so the file can be written.
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder) || !folder.empty());
    std::filesystem::create_directories(folder);
    // The file's content is irrelevant here: only its name appears in the open list, without its
    // extension.
    std::ofstream(std::filesystem::path(folder) / "Journal.qvs") << "x";
    CFlatComboBox* sets = m_frame->EditBar()->StyleSetBox();
    sets->showPopup();
    EXPECT_EQ(sets->count(), 6);
    EXPECT_EQ(sets->itemText(5), "Journal");
    sets->hidePopup();
    EXPECT_EQ(sets->count(), 5);
    EXPECT_EQ(sets->currentIndex(), 0);
}

// A named set chosen from the list is applied to the document and marks it modified, then the list
// shows entry 0 again. Entry 1 loads the default-settings file and stays shown by name.
TEST_F(StyleBar, ChoosingASetAppliesItAndOnlyTheDefaultSettingStaysShown) {
    std::string folder;
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder) || !folder.empty());
    std::filesystem::create_directories(folder);
    qv::app::CQuorvelixDoc big;
    big.sizes[0] = cunit(cunit::unit_point, 18.0f);
    ASSERT_TRUE(qv::app::write_style_set(big, qv::app::style_set_file(folder, "Big")));
    qv::app::CQuorvelixDoc small;
    small.sizes[0] = cunit(cunit::unit_point, 9.0f);
    ASSERT_TRUE(qv::app::write_style_set(small, std::filesystem::path(folder) / ceqn_default_settings_file));

    CFlatComboBox* sets = m_frame->EditBar()->StyleSetBox();
    sets->showPopup();
    const int big_entry = sets->findText("Big");
    // Set files come after the five fixed entries, so a found index below 5 would be a fixed
    // entry.
    ASSERT_GE(big_entry, 5);
    sets->setCurrentIndex(big_entry);
    sets->hidePopup();
    EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 18.0f);
    EXPECT_EQ(sets->currentIndex(), 0);
    EXPECT_TRUE(m_doc->IsModified());

    sets->showPopup();
    sets->setCurrentIndex(1);
    sets->hidePopup();
    EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 9.0f);
    EXPECT_EQ(sets->currentText(), "Default Setting");
}

// Every entry of the style-set list, chosen and closed in turn, as a person does: what it does to
// the equation and which entry the list shows afterwards.
TEST_F(StyleBar, EachEntryOfTheStyleSetListDoesWhatItSays) {
    std::string folder;
    ASSERT_TRUE(qv::platform::get_stylesets_folder(folder));
    std::filesystem::create_directories(folder);
    qv::app::CQuorvelixDoc big;
    big.sizes[0] = cunit(cunit::unit_point, 18.0f);
    ASSERT_TRUE(qv::app::write_style_set(big, qv::app::style_set_file(folder, "Big")));
    qv::app::CQuorvelixDoc small;
    small.sizes[0] = cunit(cunit::unit_point, 9.0f);
    ASSERT_TRUE(qv::app::write_style_set(small, std::filesystem::path(folder) / ceqn_default_settings_file));
    // 15 pt differs from both written sets and from the 12 pt the factory case expects, so each
    // case changes a visible value.
    m_doc->sizes[0] = cunit(cunit::unit_point, 15.0f);

    // A modal dialog that opens is noted and cancelled.
    QString opened;
    // Polls every 10 ms for a modal dialog, notes its object name and rejects it; without this,
    // the dialog entry would block the loop in its own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        }
    });
    poll.start(10);

    struct entry_case {
        QString entry;
        float size_after;
        QString shown_after;
        QString dialog;
    };
    const QString dashes = qv::app::k_style_set_entries[4];
    // The cases run in order and carry state forward: after "Big" the size stays 18 pt through the
    // separator and the dialog entry, which change nothing and show "User Setting".
    const entry_case cases[] = {
        {"User Setting", 15.0f, "User Setting", ""},
        {"Default Setting", 9.0f, "Default Setting", ""},
        {"Factory Setting", 12.0f, "Factory Setting", ""},
        {"Big", 18.0f, "User Setting", ""},
        {dashes, 18.0f, "User Setting", ""},
        {"StyleSet dialog...", 18.0f, "User Setting", "CStyleSetDlg"},
    };
    CFlatComboBox* sets = m_frame->EditBar()->StyleSetBox();
    for (const entry_case& c : cases) {
        opened.clear();
        sets->showPopup();
        const int entry = sets->findText(c.entry);
        ASSERT_GE(entry, 0) << c.entry.toStdString();
        sets->setCurrentIndex(entry);
        sets->hidePopup();
        EXPECT_FLOAT_EQ(m_doc->sizes[0].value, c.size_after) << c.entry.toStdString();
        EXPECT_EQ(sets->currentText(), c.shown_after) << c.entry.toStdString();
        // Each case opens and closes the list, so afterwards it must be back to the five fixed
        // entries.
        EXPECT_EQ(sets->count(), 5) << c.entry.toStdString();
        EXPECT_EQ(opened, c.dialog) << c.entry.toStdString();
    }
    poll.stop();
    // None of the entries may report anything while the default-settings file exists.
    EXPECT_TRUE(m_ui.messages().empty());

    // A default-settings file that is gone is told with its path; the equation stays.
    std::filesystem::remove(std::filesystem::path(folder) / ceqn_default_settings_file);
    sets->showPopup();
    sets->setCurrentIndex(1);
    sets->hidePopup();
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_NE(m_ui.messages().back().request.text.find(qv::app::k_style_set_file_bad), std::string::npos);
    EXPECT_NE(m_ui.messages().back().request.text.find(ceqn_default_settings_file), std::string::npos);
    EXPECT_FLOAT_EQ(m_doc->sizes[0].value, 18.0f);
}

// The flat frame of the tool bar's boxes: flat at rest, raised under the mouse or with the focus,
// pressed while the button is down; the timer that follows the mouse stops once it has left.
TEST_F(StyleBar, TheFlatFrameFollowsTheMouseAndThePress) {
    // Each look is checked in two ways: by the corner pixel of a fresh grab, and by FrameLook,
    // which records what the last paint drew. At rest the corner has the Button colour, raised it
    // has the Dark colour, and disabled the pixel at (1, 1) has the Light colour.
    m_frame->activateWindow();
    CFlatComboBox* box = m_frame->EditBar()->StyleSetBox();
    const QPalette colours = box->palette();
    const QPoint away = m_frame->mapToGlobal(QPoint(-50, -50));
    const auto corner = [&] { return box->grab().toImage().pixelColor(0, 0).rgb(); };
    QCursor::setPos(away);
    // The view takes the focus so the box starts without it, since focus alone would raise the
    // box.
    m_view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(corner(), colours.color(QPalette::Button).rgb());
    EXPECT_EQ(box->FrameLook(), qv::app::flat_frame::normal);

    const QPoint middle = box->rect().center();
    QCursor::setPos(box->mapToGlobal(middle));
    // Moving over the box starts the timer that follows the mouse. The 30 ms wait lets it run at
    // least once before Hot is read.
    QTest::mouseMove(box, middle);
    EXPECT_TRUE(box->Following());
    QTest::qWait(30);
    EXPECT_TRUE(box->Hot());
    EXPECT_EQ(corner(), colours.color(QPalette::Dark).rgb());
    EXPECT_EQ(box->FrameLook(), qv::app::flat_frame::raised);

    QTest::mousePress(box, Qt::LeftButton, {}, middle);
    // grab() forces a paint, so FrameLook reports the pressed state rather than the earlier one.
    box->grab();
    EXPECT_EQ(box->FrameLook(), qv::app::flat_frame::pressed);
    // The press opens the combo's list; it is closed before the release so the release reaches the
    // box itself.
    box->hidePopup();
    QTest::mouseRelease(box, Qt::LeftButton, {}, middle);
    box->grab();
    EXPECT_EQ(box->FrameLook(), qv::app::flat_frame::raised);

    // Over the box again, then away: the timer sees the mouse leave and stops.
    m_view->setFocus();
    QTest::mouseMove(box, middle + QPoint(0, 1));
    EXPECT_TRUE(box->Following());
    QCursor::setPos(away);
    // A fixed wait let a descheduled run come back before the timer had had its turn.
    EXPECT_TRUE(qv::test::wait_until([&] { return !box->Following(); }));
    EXPECT_FALSE(box->Hot());
    // The look is what the last paint drew: grab first, since the repaint the timer asked for may
    // still be waiting when a slow run comes back from the wait.
    EXPECT_EQ(corner(), colours.color(QPalette::Button).rgb());
    EXPECT_EQ(box->FrameLook(), qv::app::flat_frame::normal);

    // A disabled box: the inner border in the highlight colour, no button look.
    box->setEnabled(false);
    // Grabbed while disabled; the box is enabled again straight after, so the state does not leak
    // into later checks.
    const QImage off = box->grab().toImage();
    EXPECT_EQ(off.pixelColor(1, 1).rgb(), colours.color(QPalette::Light).rgb());
    box->setEnabled(true);
}

// The zoom box on the status bar always looks raised, mouse or not.
TEST_F(StyleBar, TheZoomBoxIsAStatusComboAlwaysRaised) {
    // The zoom box must be a CStatusCombo. Even with the mouse away, its corner has the Dark
    // colour of the raised look. Its font is 8 points, and it starts at 300 %.
    auto* zoom = qobject_cast<CStatusCombo*>(m_frame->ZoomBox());
    ASSERT_NE(zoom, nullptr);
    QCursor::setPos(m_frame->mapToGlobal(QPoint(-50, -50)));
    const QImage picture = zoom->grab().toImage();
    EXPECT_EQ(zoom->FrameLook(), qv::app::flat_frame::raised);
    EXPECT_EQ(picture.pixelColor(0, 0).rgb(), zoom->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(zoom->font().pointSize(), 8);
    EXPECT_EQ(zoom->currentText(), "300%");
}

// The font box lists the program's font list: the installed families with their kinds, and a
// font chosen goes to the recent section at the top.
TEST_F(StyleBar, TheFontBoxListsTheProgramsFontsAndKeepsTheRecentOnTop) {
    // The box's entries match the font list one for one, in order. A font the user chooses moves
    // to index 0 and is marked recent.
    HFontComboBox* fonts = m_frame->EditBar()->FontBox();
    const auto& entries = fonts->Fonts().entries();
    ASSERT_EQ(fonts->count(), static_cast<int>(entries.size()));
    ASSERT_GE(fonts->count(), 2);
    for (int i = 0; i < fonts->count(); ++i)
        EXPECT_EQ(fonts->itemText(i).toStdString(), entries[static_cast<std::size_t>(i)].name);
    // The last font a person can name (the program's own faces go by their style's name).
    int last = fonts->count() - 1;
    while (last > 0 && qv::app::is_program_face(fonts->itemText(last).toStdString())) --last;
    // Searching from the end skips the program's own faces, so the chosen font is one the recent
    // section takes. The loop stops at index 0 if every later entry is such a face.
    const QString chosen = fonts->itemText(last);
    // As a click in the list does: the list closes, then the choice is reported.
    fonts->showPopup();
    fonts->setCurrentIndex(last);
    fonts->hidePopup();
    // As with the other boxes, setCurrentIndex does not emit activated, so the report a click
    // would make is raised by hand after the list closes.
    Q_EMIT fonts->activated(last);
    QApplication::processEvents();
    EXPECT_EQ(fonts->itemText(0), chosen);
    EXPECT_TRUE(fonts->Fonts().entries().front().recent);
}

// The wheel over the colour window scrolls the list under it, also when the equation's window
// has the wheel: the view offers it to the bars first.
TEST_F(StyleBar, TheWheelReachesTheColourWindowsLists) {
    // The colour window scrolls its application list by one row per wheel step, but only for a
    // point over the list. A wheel event that reaches the equation's view is offered to the bars
    // first and leaves the view's own scrolling untouched.
    CColorListDialogBar* colours = m_frame->ColorBar();
    ASSERT_NE(colours, nullptr);
    m_frame->Bar(frame_bar::color)->show();
    QApplication::processEvents();
    CColorList* list = colours->ApplicationList();
    ASSERT_TRUE(list->isVisible());
    // Enough colours that the list scrolls.
    for (int i = 0; i < 20; ++i) {
        color_unit_t c{};
        // Ids from 1000 up give the twenty added colours their own ids; the list is refreshed so
        // it holds them and can scroll.
        c.id = 1000 + i;
        color_unit_set_name(c, ("Extra " + std::to_string(i)).c_str());
        colours->ApplicationColors().add_with_id(c);
    }
    list->Refresh();
    const QPoint over = list->mapToGlobal(list->rect().center());
    const int first = list->Model().first_visible();
    // WheelScroll(-1) moves the first visible row down by one and returns true; for a point
    // outside the frame it returns false.
    EXPECT_TRUE(colours->WheelScroll(-1, over));
    EXPECT_EQ(list->Model().first_visible(), first + 1);
    EXPECT_FALSE(colours->WheelScroll(-1, m_frame->mapToGlobal(QPoint(-50, -50))));

    // One standard notch of 120 downwards, with the global position over the list, while the local
    // position lies inside the view.
    QWheelEvent wheel(m_view->rect().center(), over, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    const int vertical = m_view->verticalScrollBar()->value();
    QApplication::sendEvent(m_view->viewport(), &wheel);
    // The event sent to the view moved the list by one more row, and the view's scroll bar kept
    // its value.
    EXPECT_EQ(list->Model().first_visible(), first + 2);
    EXPECT_EQ(m_view->verticalScrollBar()->value(), vertical);
}

}  // namespace

namespace {

// The frame in which another program's request opens one equation.
class SingleWindow : public Bars {};

// A single-window frame built straight from a profile store: it opens at 790 × 590 on the screen,
// holds one maximized equation, has no Cascade command, and disables file conversion. On closing
// it asks nothing, clears the modified flag, calls update_container once and stores its last
// placement.
TEST_F(SingleWindow, HoldsOneEquationFillingItAndClosesWithoutAsking) {
    qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
    auto doc = std::make_unique<qv::app::CQuorvelixDoc>();
    int updates = 0;
    main_frame_hooks hooks;
    // Counts the calls that hand the equation back to the program that asked for it; the close
    // must make exactly one.
    hooks.update_container = [&updates](qv::app::CQuorvelixDoc&) { ++updates; };
    auto frame = std::make_unique<CMainFrame>(store, false, hooks, nullptr, frame_kind::single_window);
    frame->ActivateFrame();
    // Where neither frame kept a placement.
    // Where neither frame kept a placement, whole on the screen.
    EXPECT_TRUE(frame->screen()->availableGeometry().contains(frame->frameGeometry()));
    EXPECT_EQ(frame->size(), QSize(790, 590));
    CChildFrame* child = frame->AddChild(doc.get(), 100, {});
    doc->SetTitle("Equation");
    EXPECT_TRUE(child->isMaximized());
    EXPECT_TRUE(frame->windowTitle().endsWith(QString(" - ") + k_plugin_frame_title));
    for (QAction* a : frame->menuBar()->actions()) {
        if (a->menu() == nullptr) continue;
        for (QAction* item : a->menu()->actions()) EXPECT_NE(item->text(), "&Cascade");
    }
    // Converting files is the editor's own business, not the one equation's.
    QAction* convert = frame->findChild<QAction*>("FileConvert");
    ASSERT_NE(convert, nullptr);
    EXPECT_FALSE(convert->isEnabled());

    QTest::keyClicks(child->View(), "x");
    child->View()->RunCommand(cmd::select_all);
    doc->size_unit = cunit::unit_pica;
    // Entry 8 is 1p6 while the unit is picas, so the selection becomes 12 + 6 = 18 pt.
    Q_EMIT frame->EditBar()->SizeBox()->activated(8);
    doc->update_typing_attributes();
    ASSERT_FLOAT_EQ(doc->typing_point_size, 18.0f);
    // Picas show as a decimal number here, so no list entry (1p6) is selected.
    frame->UpdateStyleBar();
    // 18 pt is 18 / 12 = 1.5 pc, shown as a decimal with the unit rather than as a list entry.
    EXPECT_EQ(frame->EditBar()->SizeBox()->currentText(), "1.5 pc");

    EXPECT_TRUE(doc->IsModified());
    // The palettes above and the bars beside the equations hold the frame at least this high.
    frame->resize(600, 640);
    frame->move(40, 50);
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_FALSE(doc->IsModified());
    // The changes went back to the program that asked for the equation, once.
    EXPECT_EQ(updates, 1);
    // Whichever frame closed last places the next one.
    EXPECT_EQ(stored_text(qv::platform::k_section_window_size, "rect", qv::platform::k_profile_root),
              "0040 0050 0640 0690");
}

}  // namespace
