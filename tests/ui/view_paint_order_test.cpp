// An edit in the equation view reaches the screen before the menus, bars and panels are brought up to
// date: the view's repaint comes first, and the commands' states follow once, after it.
#include <QEvent>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/key_script.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

// Notes the paints of a widget in a shared list.
class paint_watch final : public QObject {
public:
    explicit paint_watch(std::vector<std::string>& seen) : m_seen(seen) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) m_seen.push_back("paint");
        return false;
    }

private:
    std::vector<std::string>& m_seen;
};

struct edit_case {
    const char* name;
    std::function<void(QWidget*)> press;
};

class ViewPaintOrder : public qv::test::ui_test {};

TEST_F(ViewPaintOrder, TheEditIsPaintedBeforeTheCommandsFollow) {
    const std::vector<edit_case> cases = {
        {"a letter typed", [](QWidget* w) { QTest::keyClick(w, Qt::Key_M); }},
        {"a letter taken out", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }},
        {"the caret moved", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Left); }},
    };
    CQuorvelixApp& app = start({});
    ASSERT_EQ(app.Template().Documents().size(), 1u);
    qv::app::CQuorvelixDoc* doc = app.Template().Documents()[0];
    CQuorvelixView* view = app.FrameOf(doc)->View();
    std::string error;
    ASSERT_TRUE(qv::test::load_editor_text(*doc, "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\C(x)\\C(+)\\C(y)}}", error))
        << error;
    doc->mark_changed_recursive(doc->root);
    view->UpdateScrollSizes();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window(), qv::test::k_wait_limit_ms));
    ASSERT_TRUE(view->commands_changed) << "the frame follows the view's commands";

    std::vector<std::string> seen;
    const std::function<void()> frame_follows = view->commands_changed;
    view->commands_changed = [&seen, frame_follows] {
        seen.push_back("commands");
        frame_follows();
    };
    paint_watch watch(seen);
    view->viewport()->installEventFilter(&watch);
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        QCoreApplication::processEvents();
        seen.clear();
        c.press(view);
        QCoreApplication::processEvents();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "paint");
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "commands"), 1);
    }
    view->viewport()->removeEventFilter(&watch);
    view->commands_changed = frame_follows;
}

}  // namespace
