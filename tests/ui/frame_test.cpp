/*
 * Tests of the main window's placement, dock bars and closing on Qt's offscreen platform, run
 * through the ui_test fixture. A test starts the app, moves or changes things, closes through
 * close_frame, and then either reads the stored keys back with stored_int and stored_text or
 * starts again from the same storage to check the restore. Other tests write keys into the
 * fixture's m_storage before the start, so the app has to bring stored windows and bars back onto
 * the screen. The message answers queued on m_ui decide, one per question, what closing a changed
 * document does. Stored values and messages are shared through the fixture, so each check follows
 * the start or close that produced it.
 */
#include <QAbstractButton>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <filesystem>

#include "app/commands/frame_commands.h"
#include "app/document/active_document.h"
#include "app/shell/detached_palettes.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;
using qv::platform::k_section_settings;
using qv::platform::k_section_window_size;
using qv::platform::message_answer;

// The fixture adds nothing; every Frames test uses ui_test's start, close_frame and stored-value
// helpers.
class Frames : public qv::test::ui_test {};

TEST_F(Frames, AFirstStartDocksTheToolBarsAbove) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    // The default window, made as tall as the bars beside the equations need, title bar and all, whole
    // on the screen (as far as the screen allows).
    const QRect area = frame->screen()->availableGeometry();
    const QRect outer = frame->frameGeometry();
    EXPECT_TRUE(area.contains(outer)) << area.width() << "x" << area.height() << " " << outer.x() << "," << outer.y()
                                      << " " << outer.width() << "x" << outer.height();
    // The wanted inside is 999 wide and at least 699 tall, or the size hint's height, bounded by
    // the available area less the decoration. For example, an outer 1001x731 around an inside
    // 999x699 means 2x32 of decoration, so on a 1280x720 area the bound is 1278x688 and the inside
    // becomes 999x688.
    const QSize wanted(999, std::max(699, frame->sizeHint().height()));
    EXPECT_EQ(frame->size(), wanted.boundedTo(area.size() - (outer.size() - frame->size())));
    for (frame_bar bar : {frame_bar::edit, frame_bar::template_bar, frame_bar::symbol, frame_bar::user_item}) {
        EXPECT_FALSE(frame->Bar(bar)->isFloating()) << qv::app::frame_bar_keys_of(bar).caption;
        EXPECT_EQ(frame->dockWidgetArea(frame->Bar(bar)), Qt::TopDockWidgetArea);
        EXPECT_TRUE(frame->Bar(bar)->isVisible());
    }
    // The colour, size and nudge bars dock beside the equations, shown; the clips bar floats, shown.
    for (frame_bar bar : {frame_bar::color, frame_bar::size, frame_bar::nudge}) {
        EXPECT_FALSE(frame->Bar(bar)->isFloating()) << qv::app::frame_bar_keys_of(bar).caption;
        EXPECT_EQ(frame->dockWidgetArea(frame->Bar(bar)), Qt::RightDockWidgetArea);
        EXPECT_TRUE(frame->Bar(bar)->isVisible()) << qv::app::frame_bar_keys_of(bar).caption;
    }
    EXPECT_TRUE(frame->Bar(frame_bar::clips)->isFloating());
    EXPECT_TRUE(frame->Bar(frame_bar::clips)->isVisible());
    // On a first start the tab bar is not shown.
    EXPECT_FALSE(frame->TabBar()->isVisible());
}

TEST_F(Frames, CloseWritesThePlacementAndBarsAndTheNextStartRestoresThem) {
    {
        CQuorvelixApp& app = start({});
        CMainFrame* frame = app.MainFrame();
        // The stored corner is the frame's (its title bar's), the size the inside's.
        frame->resize(700, 640);
        frame->move(50, 60);
        frame->Bar(frame_bar::symbol)->hide();
        frame->Bar(frame_bar::template_bar)->setFloating(true);
        frame->Bar(frame_bar::template_bar)->move(100, 200);
        frame->Bar(frame_bar::color)->setFloating(true);
        frame->Bar(frame_bar::color)->move(420, 330);
        frame->Bar(frame_bar::color)->hide();
        frame->Bar(frame_bar::clips)->move(420, 330);
        frame->Bar(frame_bar::clips)->show();
        frame->addDockWidget(Qt::BottomDockWidgetArea, frame->Bar(frame_bar::user_item));
        ASSERT_TRUE(close_frame(app));
    }
    // The corner is the frame's and the size the inside's: from 50,60 with an inside of 700x640
    // the stored text is left, top, left+700 and top+640, each padded to four digits, giving "0050
    // 0060 0750 0700".
    EXPECT_EQ(stored_text(k_section_window_size, "rect", qv::platform::k_profile_root), "0050 0060 0750 0700");
    EXPECT_EQ(stored_int(k_section_window_size, "icon"), 0);
    EXPECT_EQ(stored_int(k_section_window_size, "max"), 0);
    EXPECT_EQ(stored_int(k_section_settings, "SShow"), 0);
    EXPECT_EQ(stored_int(k_section_settings, "TempFloating"), 1);
    EXPECT_EQ(stored_int(k_section_settings, "Trx"), 100);
    // The clips bar floats where it was put.
    EXPECT_EQ(stored_int(k_section_settings, "TLx"), 420);
    EXPECT_EQ(stored_int(k_section_settings, "CLx"), 420);
    EXPECT_EQ(stored_int(k_section_settings, "ColorFloating"), 1);
    EXPECT_EQ(stored_int(k_section_settings, "CShow"), 0);
    // The user item bar was moved to the bottom dock area, so its side is stored as
    // k_dock_side_bottom.
    EXPECT_EQ(stored_int(k_section_settings, "CurPos"), qv::app::k_dock_side_bottom);
    // A bar that floats leaves its docking side as it was: here never written.
    EXPECT_EQ(stored_int(k_section_settings, "CPTemp"), -1);
    EXPECT_EQ(stored_int(k_section_settings, "OtherSize"), 0);

    // The second start reads back what the close wrote: frame corner, inside size, a hidden symbol
    // bar, both floating bars at their places, and the user item bar docked at the bottom.
    CQuorvelixApp& again = start({});
    CMainFrame* frame = again.MainFrame();
    EXPECT_EQ(frame->frameGeometry().topLeft(), QPoint(50, 60));
    EXPECT_EQ(frame->size(), QSize(700, 640));
    EXPECT_FALSE(frame->Bar(frame_bar::symbol)->isVisible());
    EXPECT_TRUE(frame->Bar(frame_bar::template_bar)->isFloating());
    EXPECT_EQ(frame->Bar(frame_bar::template_bar)->pos(), QPoint(100, 200));
    EXPECT_TRUE(frame->Bar(frame_bar::color)->isFloating());
    EXPECT_EQ(frame->Bar(frame_bar::color)->pos(), QPoint(420, 330));
    EXPECT_FALSE(frame->Bar(frame_bar::color)->isVisible());
    EXPECT_EQ(frame->dockWidgetArea(frame->Bar(frame_bar::user_item)), Qt::BottomDockWidgetArea);
}

// Counts the replacements of the settings text: in a file, each is a write and a flush to the disk.
class counting_storage : public qv::platform::memory_profile_storage {
public:
    // Each save call is counted and then passed on, so the stored text is the same as with a plain
    // memory storage.
    bool save(const std::string& root, std::string_view text, std::string& error) override {
        ++saves;
        return memory_profile_storage::save(root, text, error);
    }
    int saves = 0;
};

TEST_F(Frames, ClosingTheEditorWritesItsSettingsOnceAndWhole) {
    auto storage = std::make_shared<counting_storage>();
    qv::ui::app_options o = options();
    // The profile factory gives every app a store over the same counting storage, so the test and
    // the app see the same writes.
    o.make_profile = [storage](std::string root) {
        return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
    };
    CQuorvelixApp& app = start({}, start_result::run, o);
    app.MainFrame()->move(40, 50);
    // The count is reset after the move so that only closing and ExitInstance are counted: one
    // write in all.
    storage->saves = 0;
    ASSERT_TRUE(close_frame(app));
    app.ExitInstance();
    EXPECT_EQ(storage->saves, 1);

    // The one write holds all that closing writes: placement, bars, every detached palette, the
    // import/export options.
    qv::platform::profile_store stored(std::string(qv::platform::k_profile_root), storage);
    EXPECT_NE(stored.get_string(k_section_window_size, "rect", ""), "");
    EXPECT_EQ(stored.get_int(k_section_settings, "OtherSize", -1), 0);
    for (const qv::app::detached_palette_row& row : qv::app::detached_palette_rows())
        EXPECT_EQ(stored.get_int(k_section_settings, row.name, -1), 0) << row.name;
    EXPECT_NE(stored.get_int(qv::platform::k_section_impexp_options, "CompactFormat", -1), -1);

    // Closing again with nothing changed writes nothing.
    CQuorvelixApp& again = start({}, start_result::run, o);
    again.MainFrame()->move(40, 50);
    storage->saves = 0;
    ASSERT_TRUE(close_frame(again));
    again.ExitInstance();
    EXPECT_EQ(storage->saves, 0);
}

TEST_F(Frames, AMaximizedWindowOpensMaximizedAgain) {
    {
        CQuorvelixApp& app = start({});
        app.MainFrame()->showMaximized();
        ASSERT_TRUE(close_frame(app));
    }
    // A maximized close stores max as 1, and the next start shows the window maximized.
    EXPECT_EQ(stored_int(k_section_window_size, "max"), 1);
    CQuorvelixApp& again = start({});
    EXPECT_TRUE(again.MainFrame()->isMaximized());
}

TEST_F(Frames, AWindowStoredWithItsTitleAboveTheScreenOpensWholeOnIt) {
    {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        // A stored top of -19 would put the title bar above the screen; the start keeps x at 1 and
        // moves the frame's top to the available area's top.
        store.write_string(k_section_window_size, "rect", "0001 -019 0600 0400");
    }
    CQuorvelixApp& app = start({});
    const QRect area = app.MainFrame()->screen()->availableGeometry();
    const QRect outer = app.MainFrame()->frameGeometry();
    EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y();
    EXPECT_EQ(outer.topLeft(), QPoint(1, area.top()));
}

TEST_F(Frames, ABarStoredOffTheScreenComesBackOnIt) {
    {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        // A colour bar stored at 90000,-90000 must come back with its corner inside the virtual
        // desktop.
        store.write_int(k_section_settings, "CLx", 90000);
        store.write_int(k_section_settings, "CLy", -90000);
        store.write_int(k_section_settings, "ColorFloating", 1);
    }
    CQuorvelixApp& app = start({});
    const QPoint at = app.MainFrame()->Bar(frame_bar::color)->pos();
    const QRect desktop = app.MainFrame()->screen()->virtualGeometry();
    EXPECT_TRUE(desktop.contains(at)) << at.x() << "," << at.y();
}

// A floating bar stored where its whole size does not fit (the colour window left low on the screen
// at palette size 200 and stored at 100) comes back whole on the screen at its own size; with the
// nudge bar floating too, the size bar docked alone beside the equations keeps its own height.
TEST_F(Frames, FloatingBarsComeBackWholeOnTheScreenAtTheirSizes) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_int(k_section_settings, "ColorFloating", 1);
        // The colour window is stored 130 pixels above the area's bottom, too low for its height,
        // and the nudge bar 60 pixels from the right edge, too far right; both must end up wholly
        // inside the area.
        store.write_int(k_section_settings, "CLx", area.left() + 100);
        store.write_int(k_section_settings, "CLy", area.bottom() - 130);
        store.write_int(k_section_settings, "NudgeBarFloating", 1);
        store.write_int(k_section_settings, "NzBx", area.right() - 60);
        store.write_int(k_section_settings, "NzBy", area.top() + 40);
    }
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    // Queued events are handled first, so the floating bars have reached their final place and
    // size before they are checked.
    QApplication::processEvents();
    for (frame_bar bar : {frame_bar::color, frame_bar::nudge}) {
        QDockWidget* dock = frame->Bar(bar);
        SCOPED_TRACE(qv::app::frame_bar_keys_of(bar).caption);
        ASSERT_TRUE(dock->isFloating());
        EXPECT_TRUE(area.contains(dock->frameGeometry()))
            << dock->x() << "," << dock->y() << " " << dock->width() << "x" << dock->height();
    }
    // The colour window at its own size, moved up rather than cut.
    EXPECT_EQ(frame->Bar(frame_bar::color)->size(), frame->Bar(frame_bar::color)->sizeHint());
    QWidget* size_bar = frame->Bar(frame_bar::size)->widget();
    ASSERT_FALSE(frame->Bar(frame_bar::size)->isFloating());
    // With the nudge bar floating, the size bar is the only one docked at the side, yet it must
    // keep its hint's height rather than stretch.
    EXPECT_EQ(size_bar->height(), size_bar->sizeHint().height());
}

// The colour window floated by its button at palette size 200 takes its own size, whole on the
// screen: it kept the place it had beside the large bars (618 by 103 pixels, its lists cut off, low
// on the screen).
TEST_F(Frames, ABarFloatedByItsButtonTakesItsOwnSizeOnTheScreen) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    // Palette size 200 enlarges the bars while the colour window is still docked beside them.
    frame->FrameAction(qv::app::frame_cmd::palette_list_200)->trigger();
    QApplication::processEvents();
    QDockWidget* colours = frame->Bar(frame_bar::color);
    ASSERT_FALSE(colours->isFloating());
    // The float button is found by the object name Qt gives a dock widget's float button, and
    // clicked like a user would.
    auto* button = colours->findChild<QAbstractButton*>("qt_dockwidget_floatbutton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(colours->isFloating());
    EXPECT_EQ(colours->size(), colours->sizeHint());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(colours->frameGeometry()))
        << colours->x() << "," << colours->y() << " " << colours->width() << "x" << colours->height();
}

class ClosingChanges : public qv::test::ui_test {
protected:
    // Marks the first document changed so that closing it asks before discarding.
    qv::app::CQuorvelixDoc* changed_document(CQuorvelixApp& app) {
        qv::app::CQuorvelixDoc* doc = app.Template().Documents().at(0);
        doc->SetModifiedFlag(true);
        return doc;
    }
};

TEST_F(ClosingChanges, CancelKeepsTheWindowAndItsChanges) {
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    qv::app::CQuorvelixDoc* doc = changed_document(app);
    m_ui.push_answer(message_answer::cancel);
    // Cancel makes close return false after exactly one question naming the document's title, and
    // the document stays open and modified.
    EXPECT_FALSE(app.FrameOf(doc)->close());
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].request.text, "Save changes to " + doc->GetTitle() + "?");
    EXPECT_EQ(app.Template().Documents().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ClosingChanges, NoDiscardsTheChangesWithoutASecondQuestion) {
    CQuorvelixApp& app = start({});
    changed_document(app);
    m_ui.push_answer(message_answer::no);
    // "No" closes after that single question, without a second one, and the document is gone.
    EXPECT_TRUE(close_frame(app));
    EXPECT_EQ(m_ui.messages().size(), 1u);
    EXPECT_TRUE(app.Template().Documents().empty());
}

TEST_F(ClosingChanges, YesSavesToTheNativeFileBeforeClosing) {
    const std::filesystem::path copy = m_folder / "copy.qvf";
    // The example is copied into the test folder and truncated after loading, so a size above half
    // the original after closing can only come from the save.
    std::filesystem::copy_file(example("quadratic.qvf"), copy);
    const auto before = std::filesystem::file_size(copy);
    CQuorvelixApp& app = start({copy.string()});
    qv::app::CQuorvelixDoc* doc = changed_document(app);
    std::filesystem::resize_file(copy, 0);
    m_ui.push_answer(message_answer::yes);
    EXPECT_TRUE(app.FrameOf(doc)->close());
    EXPECT_GT(std::filesystem::file_size(copy), before / 2);
    EXPECT_TRUE(app.Template().Documents().empty());
}

TEST_F(ClosingChanges, YesOnANewEquationAsksWhereAndCancellingThatKeepsTheWindow) {
    auto o = options();
    std::string answer;
    // The lambda holds answer by reference, so each close sees the value answer has at that
    // moment.
    o.ask_save_path = [&answer](qv::app::CQuorvelixDoc&) { return answer; };
    CQuorvelixApp& app = start({}, start_result::run, o);
    qv::app::CQuorvelixDoc* doc = changed_document(app);
    m_ui.push_answer(message_answer::yes);
    // The first "yes" runs with answer not yet set to a path; the close fails and the changes
    // stay. After answer is set to new.qvf, "yes" saves there and the window closes.
    EXPECT_FALSE(app.FrameOf(doc)->close());
    EXPECT_TRUE(doc->IsModified());

    answer = (m_folder / "new.qvf").string();
    m_ui.push_answer(message_answer::yes);
    EXPECT_TRUE(app.FrameOf(doc)->close());
    EXPECT_TRUE(std::filesystem::exists(answer));
}

TEST_F(ClosingChanges, AFailedSaveSaysWhyAndKeepsTheWindow) {
    auto o = options();
    // The path lies in a folder that does not exist, so the save fails. The second message, after
    // the question, must contain "not saved", and the document stays modified.
    const std::string unwritable = (m_folder / "no-such-folder" / "x.qvf").string();
    o.ask_save_path = [&](qv::app::CQuorvelixDoc&) { return unwritable; };
    CQuorvelixApp& app = start({}, start_result::run, o);
    qv::app::CQuorvelixDoc* doc = changed_document(app);
    m_ui.push_answer(message_answer::yes);
    EXPECT_FALSE(app.FrameOf(doc)->close());
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_NE(m_ui.messages()[1].request.text.find("not saved"), std::string::npos);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ClosingChanges, TheMainFrameStaysOpenWhenADocumentRefusesAndHasWrittenItsPlacement) {
    CQuorvelixApp& app = start({});
    changed_document(app);
    m_ui.push_answer(message_answer::cancel);
    // A cancelled document keeps the main frame open, yet the placement rect has already been
    // written.
    EXPECT_FALSE(close_frame(app));
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_NE(stored_text(k_section_window_size, "rect", qv::platform::k_profile_root), "");
}

}  // namespace

namespace {

class UsingTheWindow : public qv::test::ui_test {};

TEST_F(UsingTheWindow, NewAndTheToolBarsOpenMakeWindowsAndCloseEndsThem) {
    auto o = options();
    const std::string example_path = example("quadratic.qvf");
    // Open always answers with the example; the second member of the choice is passed as it
    // stands.
    o.ask_open_file = [example_path] { return std::optional<app_options::open_file_choice>({example_path, 1}); };
    CQuorvelixApp& app = start({}, start_result::run, o);
    CMainFrame* frame = app.MainFrame();
    const QString first_title = frame->MdiArea()->activeSubWindow()->windowTitle();
    auto* tools = frame->Bar(frame_bar::edit)->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    QAction* file_new = frame->findChild<QAction*>("NewFile");
    QAction* file_open = frame->findChild<QAction*>("OpenFile");
    ASSERT_NE(file_new, nullptr);
    ASSERT_NE(file_open, nullptr);
    // The toolbar must hold the same OpenFile action, so clicking its button below is the same as
    // choosing the menu item.
    ASSERT_TRUE(tools->actions().contains(file_open));
    file_new->trigger();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    // New equations are numbered across the process, never twice.
    const QString second_title = frame->MdiArea()->activeSubWindow()->windowTitle();
    // Each new equation must get a title starting with "Equation-" that differs from the first
    // window's.
    EXPECT_TRUE(second_title.startsWith("Equation-"));
    EXPECT_NE(second_title, first_title);
    QTest::mouseClick(tools->widgetForAction(file_open), Qt::LeftButton);
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 3);
    // "[*]" is Qt's window-modified placeholder in the title; the opened document becomes the
    // active one and is last in the template's list.
    EXPECT_EQ(frame->MdiArea()->activeSubWindow()->windowTitle(), "quadratic.qvf[*]");
    EXPECT_EQ(qv::app::get_active_document(), app.Template().Documents().back());

    // File Close ends the active window; unchanged, it asks nothing.
    frame->MdiArea()->closeActiveSubWindow();
    // qWait(0) lets the queued close events run before the windows are counted.
    QTest::qWait(0);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(app.Template().Documents().size(), 2u);
    // No messages were shown, since the closed window was unchanged; close_frame then ends both of
    // the windows that remain.
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_TRUE(close_frame(app));
    EXPECT_TRUE(app.Template().Documents().empty());
}

}  // namespace
