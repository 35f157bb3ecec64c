// The nudge and size bars as a person sees them, floating beside the window at palette sizes 100
// and 200 with an equation's part selected: run on a virtual X server and compared loosely with
// tests/data/render/bars/ (QV_UPDATE_GOLDEN=1 writes the references anew; look at them first).
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QScreen>

#include "app/commands/frame_commands.h"
#include "app/document/active_document.h"
#include "support/key_script.h"
#include "ui/bars/nudge_bar.h"
#include "ui/bars/size_bar.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;

// Names the environment variable that marks the inner run. Without it, the test relaunches itself
// under a virtual screen.
constexpr const char* k_inner_switch = "QV_LENGTH_BAR_SHOTS";
// Per-channel difference passed to the comparison helper, on a 0–255 scale.
constexpr int k_channel_tolerance = 64;
// Text and button edges are well above this share of a bar's pixels.
constexpr double k_different_share = 0.004;

class LengthBarScreens : public qv::test::ui_test {};

TEST_F(LengthBarScreens, TheNudgeAndSizeBarsLookLikeTheirReferences) {
    // Outer run: starts this same test under a virtual X server with the switch set, then returns
    // without checking anything itself.
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        run_under_virtual_screen(k_inner_switch, "LengthBarScreens.TheNudgeAndSizeBarsLookLikeTheirReferences");
        return;
    }
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, qv::test::k_wait_limit_ms));
    qv::app::CQuorvelixDoc* doc = qv::app::get_active_document();
    ASSERT_NE(doc, nullptr);
    std::string error;
    // Selects part of the equation so the bars show a live selection rather than their empty
    // state.
    qv::test::run_key_step(*doc, "select /:0 /:1", error);
    ASSERT_EQ(error, "");
    const QString folder = QString(QV_TEST_DATA_DIR) + "/render/bars";
    // In update mode each shot is saved as the reference before the comparison. That comparison
    // then checks the shot against itself.
    const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
    if (update) QDir().mkpath(folder);
    // If set, names a folder where each shot is also saved for inspection.
    const char* keep = std::getenv("QV_KEEP_SHOT");
    for (int scale : {100, 200}) {
        frame->FrameAction(scale == 200 ? qv::app::frame_cmd::palette_list_200 : qv::app::frame_cmd::palette_list_100)
            ->trigger();
        frame->UpdateCommandStates();
        const std::pair<frame_bar, const char*> bars[] = {{frame_bar::nudge, "nudge"}, {frame_bar::size, "size"}};
        // The two docks are stacked 80 px below the window's top and 40 px apart, at the window's
        // right edge.
        int y = frame->geometry().top() + 80;
        for (const auto& [bar, name] : bars) {
            QDockWidget* dock = frame->Bar(bar);
            dock->setFloating(true);
            dock->show();
            dock->adjustSize();
            dock->move(frame->geometry().right() - dock->width() - 40, y);
            y += dock->height() + 40;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dock, qv::test::k_wait_limit_ms));
        }
        // Gives the window system time to repaint the moved docks before the screen is grabbed.
        QTest::qWait(300);
        QApplication::processEvents();
        for (const auto& [bar, name] : bars) {
            QDockWidget* dock = frame->Bar(bar);
            const QString file = QString("%1/%2_%3.png").arg(folder).arg(name).arg(scale);
            SCOPED_TRACE(file.toStdString());
            // frameGeometry includes the floating dock's title bar, so the shot shows it as a
            // person would.
            const QRect area = dock->frameGeometry();
            // Window id 0 grabs from the whole screen, so the dock is captured along with whatever
            // lies beneath it.
            const QImage taken = dock->screen()
                                     ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            if (keep != nullptr) taken.save(QString("%1/%2_%3.png").arg(keep).arg(name).arg(scale));
            if (update) {
                ASSERT_TRUE(taken.save(file));
            }
            QImage expected(file);
            ASSERT_FALSE(expected.isNull()) << "no reference";
            expected = expected.convertToFormat(QImage::Format_RGB32);
            // Sizes must match exactly before any pixel comparison.
            ASSERT_EQ(taken.size(), expected.size());
            // At most 0.4% of pixels may differ by more than the tolerance, so stray anti-aliasing
            // passes while a lost label or edge does not.
            EXPECT_LE(qv::test::different_share(taken, expected, k_channel_tolerance), k_different_share);
        }
    }
}

}  // namespace
