// The equation view as a person uses it, on Qt's offscreen platform: typed keys, the keyboard's
// movement and editing keys, input-method text, mouse clicks and drags, the wheel, drops and the
// menus give the equation and caret that the same steps give the editor directly (the key-script
// driver), and undo and redo work through the menu.
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "app/commands/command_ids.h"
#include "support/key_script.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace cmd = qv::app::cmd;

class View : public qv::test::ui_test {
protected:
    // The main window with one new document holding `content`.
    void open(const std::string& content) {
        app_ = &start({});
        ASSERT_EQ(app_->Template().Documents().size(), 1u);
        doc_ = app_->Template().Documents()[0];
        view_ = app_->FrameOf(doc_)->View();
        load(content);
    }
    // Another equation in the same window, with a fresh history.
    void load(const std::string& content) {
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(*doc_, wrap(content), error)) << error;
        doc_->mark_changed_recursive(doc_->root);
        view_->UpdateScrollSizes();
        view_->setFocus();
    }
    static std::string wrap(const std::string& content) {
        return "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}";
    }
    // What the editor gives for the same steps, run directly.
    std::string expected(const std::string& content, const std::string& script) {
        ceqn_editor editor;
        std::string error;
        EXPECT_TRUE(qv::test::load_editor_text(editor, wrap(content), error)) << error;
        editor.cmd_viewrate(static_cast<int>(doc_->scale));
        qv::test::run_key_script(editor, script);
        return qv::test::content_text(editor) + " caret " +
               qv::test::describe_position(editor, editor.caret_box, editor.caret_after);
    }
    std::string actual() {
        return qv::test::content_text(*doc_) + " caret " +
               qv::test::describe_position(*doc_, doc_->caret_box, doc_->caret_after);
    }
    // A client point of the view at an equation point.
    QPoint client_point(const mypoint& p) const {
        return QPoint(p.x - doc_->scroll_pos.x + k_window_margin, p.y - doc_->scroll_pos.y + k_window_margin);
    }
    QPoint client_point(const std::string& where) { return client_point(qv::test::point_at(*doc_, where)); }
    QAction* menu_action(int id) { return app_->MainFrame()->CommandAction(id); }

    qv::ui::CQuorvelixApp* app_ = nullptr;
    qv::app::CQuorvelixDoc* doc_ = nullptr;
    CQuorvelixView* view_ = nullptr;
};

struct key_case {
    const char* name;
    const char* content;
    const char* setup;  // a key-script step run before, or ""
    std::function<void(QWidget*)> press;
    const char* script;  // the same keys for the key-script driver
};

TEST_F(View, KeysGiveWhatTheEditorGives) {
    const key_case cases[] = {
        {"typing", "\\B{}", "", [](QWidget* w) { QTest::keyClicks(w, "ab+1"); }, "type ab+1"},
        {"backspace", "\\B{\\C(abc)}", "goto /:3", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); },
         "backspace"},
        {"left and delete", "\\B{\\C(abc)}", "goto /:3",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Left);
             QTest::keyClick(w, Qt::Key_Left);
             QTest::keyClick(w, Qt::Key_Delete);
         },
         "left\nleft\ndelete"},
        {"home, end", "\\B{\\C(abc)}", "goto /:1",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_End);
             QTest::keyClicks(w, "x");
             QTest::keyClick(w, Qt::Key_Home);
         },
         "end\ntype x\nhome"},
        {"shift+left replaced by typing", "\\B{\\C(abc)}", "goto /:3",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClicks(w, "z");
         },
         "shift+left\nshift+left\ntype z"},
        {"tab between slots", "\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}", "goto /0/0:1",
         [](QWidget* w) {
             QTest::keyClick(w, Qt::Key_Tab);
             QTest::keyClicks(w, "y");
         },
         "tab\ntype y"},
        {"return", "\\B{\\C(ab)}", "goto /:1", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, "return"},
        {"ctrl+z undoes", "\\B{}", "",
         [](QWidget* w) {
             QTest::keyClicks(w, "xy");
             QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
         },
         "type xy\nundo"},
    };
    open("\\B{}");
    for (const key_case& c : cases) {
        load(c.content);
        if (*c.setup != 0) {
            std::string error;
            qv::test::run_key_step(*doc_, c.setup, error);
            ASSERT_EQ(error, "");
        }
        const std::string want = expected(c.content, std::string(c.setup) + "\n" + c.script);
        c.press(view_);
        EXPECT_EQ(actual(), want) << c.name;
    }
}

TEST_F(View, UndoAndRedoThroughTheMenu) {
    open("\\B{}");
    QTest::keyClicks(view_, "ab");
    const std::string typed = actual();
    app_->MainFrame()->UpdateCommandStates();
    ASSERT_NE(menu_action(cmd::undo), nullptr);
    ASSERT_TRUE(menu_action(cmd::undo)->isEnabled());
    EXPECT_FALSE(menu_action(cmd::redo)->isEnabled());
    menu_action(cmd::undo)->trigger();
    EXPECT_EQ(qv::test::content_text(*doc_), "{\\B{}}");
    EXPECT_TRUE(menu_action(cmd::redo)->isEnabled());
    menu_action(cmd::redo)->trigger();
    EXPECT_EQ(actual(), typed);
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(View, InputMethodTextIsTakenAsWholeCharacters) {
    open("\\B{}");
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8("\xC3\xA9\r\nb\xE2\x88\x91"));
    QApplication::sendEvent(view_, &event);
    ceqn_editor editor;
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(editor, wrap("\\B{}"), error));
    editor.cmd_char(0xE9);
    editor.cmd_return();
    editor.cmd_char('b');
    editor.cmd_char(0x2211);
    EXPECT_EQ(qv::test::content_text(*doc_), qv::test::content_text(editor));
}

TEST_F(View, AClickPlacesTheCaretAndADragSelects) {
    open("\\B{\\C(abcd)}");
    const QPoint at_c = client_point("/2@0.9,0.5");
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, at_c);
    EXPECT_EQ(actual(), expected("\\B{\\C(abcd)}", "click /2@0.9,0.5"));
    const QPoint from = client_point("/0@0.1,0.5");
    const QPoint to = client_point("/2@0.9,0.5");
    QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, view_->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &move);
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NE(doc_->selection_active, 0);
    EXPECT_EQ(actual(), expected("\\B{\\C(abcd)}", "drag /0@0.1,0.5 /2@0.9,0.5"));
    // The selection shows inverted on the window's picture.
    const QImage shown = view_->viewport()->grab().toImage();
    int dark = 0;
    for (int x = from.x(); x < to.x(); ++x) dark += qGray(shown.pixel(x, from.y())) < 100;
    EXPECT_GT(dark, (to.x() - from.x()) / 2);
}

TEST_F(View, TheWheelWithCtrlZoomsWithinTheLimits) {
    open("\\B{\\C(x)}");
    const int start = view_->Zoom();
    auto wheel = [&](int delta, Qt::KeyboardModifiers m) {
        QWheelEvent e(QPointF(10, 10), view_->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_->viewport(), &e);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view_->Zoom(), start + 100);
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view_->Zoom(), start + 90);
    EXPECT_EQ(app_->MainFrame()->ZoomBox()->currentText(), QString("%1%").arg(start + 90));
    doc_->cmd_viewrate(3200);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view_->Zoom(), 3200);
    doc_->cmd_viewrate(3195);
    wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view_->Zoom(), 3195);
}

TEST_F(View, ZoomMenuAndKeysFollowTheLadder) {
    open("\\B{\\C(x)}");
    menu_action(cmd::zoom_150)->trigger();
    EXPECT_EQ(view_->Zoom(), 150);
    QTest::keyClick(view_, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(view_->Zoom(), 200);
    QTest::keyClick(view_, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(view_->Zoom(), 100);
    app_->MainFrame()->UpdateCommandStates();
    EXPECT_TRUE(menu_action(cmd::zoom_100)->isChecked());
    EXPECT_FALSE(menu_action(cmd::zoom_minus_100)->isEnabled());
}

TEST_F(View, DropsReadTheDraggedEquationAndRefuseFiles) {
    open("\\B{\\C(a)}");
    const QPoint at = client_point("/0@0.9,0.5");
    auto drop = [&](QMimeData& data) { return view_->DropAccepted(&data) && view_->Drop(&data, at); };
    QMimeData equation;
    equation.setData(k_mime_equation, QByteArray::fromStdString(wrap("\\B{\\C(yz)}")));
    EXPECT_TRUE(drop(equation));
    EXPECT_EQ(qv::test::content_text(*doc_), "{\\B{\\C(ayz)}}");
    EXPECT_TRUE(doc_->IsModified());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.qvf")});
    files.setData(k_mime_equation, QByteArray::fromStdString(wrap("\\B{\\C(w)}")));
    EXPECT_FALSE(drop(files));
    EXPECT_EQ(qv::test::content_text(*doc_), "{\\B{\\C(ayz)}}");
}

TEST_F(View, PrintsToPdf) {
    open("\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}");
    const std::string before = actual();
    const QString pdf = QString::fromStdString((m_folder / "eq.pdf").string());
    ASSERT_TRUE(view_->PrintToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // A program nobody here wrote reads the file back.
    QProcess check;
    check.start("qpdf", {"--check", pdf});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    // The view comes back as it was.
    EXPECT_EQ(actual(), before);
    EXPECT_EQ(view_->Zoom(), doc_->scale);
}

}  // namespace
