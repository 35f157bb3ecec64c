// The window as a person meets it on Qt's offscreen platform: every key of the menus and bars runs
// one item (Ctrl+S saves, Ctrl+W closes), a first start shows only windows that have something in
// them, placed whole on the screen, and the titles and menus say what the program does.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <map>

#include "app/commands/command_ids.h"
#include "app/commands/keymap.h"
#include "app/document/doc_save.h"
#include "app/shell/detached_palettes.h"
#include "editing/palette/palette_groups.h"
#include "support/key_script.h"
#include "ui/palettes/palette_bars.h"
#include "ui/palettes/tool_float.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace cmd = qv::app::cmd;
using qv::app::frame_bar;

// Every action a key can reach in the main window: its menus (with their sub-menus), its bars and
// the document windows' own menus.
QList<QAction*> reachable_actions(CMainFrame& frame) {
    QList<QAction*> found;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (found.contains(action)) continue;
            found.push_back(action);
            if (action->menu() != nullptr) walk(action->menu()->actions());
        }
    };
    walk(frame.menuBar()->actions());
    for (QToolBar* bar : frame.findChildren<QToolBar*>()) walk(bar->actions());
    for (QMdiSubWindow* window : frame.MdiArea()->subWindowList()) {
        walk(window->actions());
        if (window->systemMenu() != nullptr) walk(window->systemMenu()->actions());
    }
    walk(frame.actions());
    return found;
}

class recording_prompter final : public qv::app::save_prompter {
public:
    bool prompt_save(const qv::app::CQuorvelixDoc&, bool, std::string& path, int& filter) override {
        ++asked;
        path = answer;
        filter = qv::app::save_native;
        return !answer.empty();
    }
    std::string answer;
    int asked = 0;
};

class WindowKeys : public qv::test::ui_test {};

TEST_F(WindowKeys, NoTwoItemsShareAKey) {
    CQuorvelixApp& app = start({});
    app.OpenDocumentFile(nullptr);
    std::map<QString, QString> owner;
    for (QAction* action : reachable_actions(*app.MainFrame())) {
        for (const QKeySequence& key : action->shortcuts()) {
            const QString name = key.toString(QKeySequence::PortableText);
            const auto [it, first] = owner.emplace(name, action->text());
            EXPECT_TRUE(first) << name.toStdString() << ": " << it->second.toStdString() << " and "
                               << action->text().toStdString();
        }
    }
    EXPECT_EQ(owner[QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::PortableText)], "&Save");
    EXPECT_EQ(owner[QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::PortableText)],
              "Save &As...");
    EXPECT_EQ(owner[QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::PortableText)], "&Close");
}

TEST_F(WindowKeys, EveryCommandsShortcutIsItsMenuChordInTheKeymap) {
    CQuorvelixApp& app = start({});
    app.OpenDocumentFile(nullptr);
    int shown = 0;
    for (const qv::app::command_entry& entry : qv::app::command_map()) {
        QAction* action = app.MainFrame()->CommandAction(entry.id);
        if (action == nullptr) continue;
        const qv::app::key_chord chord = qv::app::menu_chord(entry.id);
        const QString expected = chord.key == 0 ? QString() : QString::fromStdString(qv::app::chord_text(chord));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), expected) << entry.text;
        if (!expected.isEmpty()) ++shown;
    }
    EXPECT_GT(shown, 50);
}

TEST_F(WindowKeys, CtrlSSavesCtrlWCloses) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    qv::app::CQuorvelixDoc* doc = app.Template().Documents().at(0);
    CQuorvelixView* view = app.FrameOf(doc)->View();
    recording_prompter prompter;
    prompter.answer = (m_folder / "typed").string();
    qv::app::save_prompter* previous = qv::app::get_save_prompter();
    qv::app::set_save_prompter(&prompter);
    frame->activateWindow();
    view->setFocus();
    ASSERT_TRUE(qv::test::wait_until([&] { return view->hasFocus(); }));
    QTest::keyClicks(view, "ab");
    ASSERT_TRUE(doc->IsModified());
    // The title marks the unsaved changes where the desktop shows that mark, and a save clears it.
    ASSERT_TRUE(qv::test::wait_until([&] { return app.FrameOf(doc)->isWindowModified(); }));
    EXPECT_TRUE(app.FrameOf(doc)->windowTitle().endsWith("[*]"));

    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    const std::filesystem::path saved = m_folder / "typed.qvf";
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(doc->IsModified());
    // The window is named after the file it was saved as.
    EXPECT_EQ(app.FrameOf(doc)->windowTitle(), "typed.qvf[*]");
    EXPECT_FALSE(app.FrameOf(doc)->isWindowModified());

    // Saved again without a question; then closed without one, since nothing changed.
    QTest::keyClicks(view, "c");
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_FALSE(doc->IsModified());
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(m_ui.messages().size(), 0u);
    qv::app::set_save_prompter(previous);

    // Reopened, the file holds what was typed.
    const std::string path = saved.string();
    qv::app::CQuorvelixDoc* again = app.OpenDocumentFile(&path);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(qv::test::content_text(*again).find("abc"), std::string::npos) << qv::test::content_text(*again);
}

// On an X server, where closing a menu does not move the window activation about as the offscreen
// platform does (which gives the focus back by itself): the menu bar that Escape left holding the
// keyboard lets go of it, and the next letter goes into the equation instead of opening a menu.
TEST_F(WindowKeys, AMenuClosedWithEscapeGivesTheKeysBackToTheEquation) {
    constexpr const char* k_inner_switch = "QV_MENU_ESCAPE_ON_X";
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "WindowKeys.AMenuClosedWithEscapeGivesTheKeysBackToTheEquation");
        return;
    }
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    qv::app::CQuorvelixDoc* doc = app.Template().Documents().at(0);
    CQuorvelixView* view = app.FrameOf(doc)->View();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, qv::test::k_wait_limit_ms));
    view->setFocus();
    ASSERT_TRUE(qv::test::wait_until([&] { return view->hasFocus(); }));
    QTest::keyClicks(view, "q");
    QMenuBar* bar = frame->menuBar();
    for (const char* title : {"&View", "&Edit"}) {
        SCOPED_TRACE(title);
        QAction* top = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text() == title) top = action;
        }
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        ASSERT_TRUE(qv::test::wait_until([&] { return top->menu()->isVisible(); }));
        QTest::keyClick(top->menu(), Qt::Key_Escape);
        ASSERT_TRUE(qv::test::wait_until([&] { return !top->menu()->isVisible(); }));
        // By the time a person types the next key the menu bar holds the keyboard no more: the X
        // server's focus events arrive when they do, so the test waits for them rather than a time.
        EXPECT_TRUE(qv::test::wait_until([&] { return !bar->hasFocus() && QApplication::focusWidget() == view; }));
        EXPECT_FALSE(bar->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), view);
        const std::string before = qv::test::content_text(*doc);
        QTest::keyClicks(QApplication::focusWidget(), "w");
        QTest::qWait(100);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        EXPECT_NE(qv::test::content_text(*doc), before);
    }
    EXPECT_NE(qv::test::content_text(*doc).find("qww"), std::string::npos) << qv::test::content_text(*doc);
}

class WindowMenus : public qv::test::ui_test {};

TEST_F(WindowMenus, TheTitleTheWindowListAndTheBarsItems) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    // A normal start works for no other program.
    EXPECT_FALSE(frame->windowTitle().contains("InDesign")) << frame->windowTitle().toStdString();
    app.OpenDocumentFile(nullptr);
    QMenu* window = nullptr;
    for (QAction* top : frame->menuBar()->actions()) {
        if (top->text() == "&Window") window = top->menu();
    }
    ASSERT_NE(window, nullptr);
    Q_EMIT window->aboutToShow();
    // The Window menu ends with the open equations; choosing one brings it forward.
    QStringList listed;
    QAction* first = nullptr;
    for (QAction* item : window->actions()) {
        if (item->objectName().startsWith("window_")) {
            listed << item->text();
            if (first == nullptr) first = item;
        }
    }
    // The clips, colour, nudge and size bars have theirs.
    QStringList texts;
    for (QAction* item : window->actions()) texts << item->text();
    EXPECT_TRUE(texts.contains("C&lips Window"));
    EXPECT_TRUE(texts.contains("C&olor Window"));
    EXPECT_TRUE(texts.contains("&Nudge Window"));
    EXPECT_TRUE(texts.contains("Size &Info Window"));
    ASSERT_EQ(listed.size(), 2);
    const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList();
    EXPECT_TRUE(listed[0].endsWith(windows[0]->windowTitle().remove("[*]"))) << listed[0].toStdString();
    EXPECT_FALSE(listed[0].contains("[*]")) << listed[0].toStdString();
    first->trigger();
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), windows[0]);
    Q_EMIT window->aboutToShow();
    int listed_again = 0;
    for (QAction* item : window->actions()) listed_again += item->objectName().startsWith("window_") ? 1 : 0;
    EXPECT_EQ(listed_again, 2);

    // The preferences sheet opens on a document from each of its three items.
    frame->UpdateCommandStates();
    for (int id : {cmd::define_spacing, cmd::define_size, cmd::define_style}) {
        ASSERT_NE(frame->CommandAction(id), nullptr) << id;
        EXPECT_TRUE(frame->CommandAction(id)->isEnabled()) << id;
    }
}

TEST_F(WindowMenus, ACellOfATornOffGridGivesTheKeysBackToTheEquation) {
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    qv::app::CQuorvelixDoc* doc = app.Template().Documents().at(0);
    CQuorvelixView* view = app.FrameOf(doc)->View();
    frame->Palettes()->Detached().OpenFor(k_palette_kind_template, group_fraction, QPoint(300, 300));
    CFloatDialogBar* bar =
        frame->Palettes()->Detached().Palette(qv::app::detached_palette_index(k_palette_kind_template, group_fraction));
    ASSERT_NE(bar, nullptr);
    // The click on the grid's window made it the active one.
    bar->activateWindow();
    ASSERT_TRUE(qv::test::wait_until([&] { return QApplication::activeWindow() == static_cast<QWidget*>(bar); }));
    CToolFloat* grid = bar->Grid();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1).center());
    ASSERT_TRUE(qv::test::wait_until([&] { return QApplication::activeWindow() == static_cast<QWidget*>(frame); }));
    ASSERT_TRUE(qv::test::wait_until([&] { return view->hasFocus(); }));
    const std::string before = qv::test::content_text(*doc);
    QTest::keyClicks(QApplication::focusWidget(), "z");
    EXPECT_NE(qv::test::content_text(*doc), before);
}

TEST_F(WindowMenus, CopyGivesATextFieldTheFormula) {
    CQuorvelixApp& app = start({});
    qv::app::CQuorvelixDoc* doc = app.Template().Documents().at(0);
    CQuorvelixView* view = app.FrameOf(doc)->View();
    app.MainFrame()->activateWindow();
    view->setFocus();
    ASSERT_TRUE(qv::test::wait_until([&] { return view->hasFocus(); }));
    QTest::keyClicks(view, "x+1");
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/plain")) << data->formats().join(" ").toStdString();
    QLineEdit field;
    field.paste();
    // The formula as LaTeX (its spelling is the LaTeX writer's).
    EXPECT_TRUE(field.text().contains("x") && field.text().contains("+1")) << field.text().toStdString();
    EXPECT_FALSE(field.text().contains("documentclass")) << field.text().toStdString();
}

}  // namespace
