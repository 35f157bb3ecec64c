// The clips bar with ten clips (the example equations) as a person sees it, floating beside the
// window, on a virtual X server at screen scales 100 and 200 %, compared loosely with
// tests/data/render/clips/ (QV_UPDATE_GOLDEN=1 writes the references anew; look at them first).
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QScreen>
#include <fstream>
#include <sstream>

#include "app/shell/frame_state.h"
#include "ui/bars/clips_bar.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::frame_bar;

// When this variable is empty, the test only relaunches itself under a virtual screen with it set,
// so the checks below run only in that child process.
constexpr const char* k_inner_switch = "QV_CLIPS_SHOTS";
constexpr const char* k_scale_variable = "QT_SCALE_FACTOR";
// Passed to qv::test::different_share together with the reference; the test passes when the share
// it returns is at most k_different_share (0.004, or 0.4 %).
constexpr int k_channel_tolerance = 64;
constexpr double k_different_share = 0.004;
const char* const k_examples[] = {"accents",   "continued_fraction", "integral_limits", "integrals",  "matrix",
                                  "quadratic", "radicals",           "spaces",          "subscripts", "sum_limits"};

class ClipsScreens : public qv::test::ui_test {};

TEST_F(ClipsScreens, TenClipsLookLikeTheirReference) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        // One child run per factor, "1" then "2". The variable is unset afterwards so later tests
        // start unscaled.
        for (const char* factor : {"1", "2"}) {
            SCOPED_TRACE(factor);
            qputenv(k_scale_variable, factor);
            run_under_virtual_screen(k_inner_switch, "ClipsScreens.TenClipsLookLikeTheirReference");
        }
        qunsetenv(k_scale_variable);
        return;
    }
    // Factor 1 gives 100 and factor 2 gives 200, which selects clips_100.png or clips_200.png.
    const int scale = qEnvironmentVariableIntValue(k_scale_variable) * 100;
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, qv::test::k_wait_limit_ms));
    CMacroItemDialogBar* bar = frame->ClipsBar();
    ASSERT_NE(bar, nullptr);
    for (const char* name : k_examples) {
        std::ifstream in(example((std::string(name) + ".qvf").c_str()), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // AddClip returning a negative index fails the test and names the example it refused.
        ASSERT_GE(bar->Palette()->AddClip(text.str(), std::string(name)), 0) << name;
    }
    // Selecting the first clip keeps the highlighted cell the same in every shot.
    bar->Palette()->SelectIndex(0);
    QDockWidget* dock = frame->Bar(frame_bar::clips);
    dock->setFloating(true);
    dock->show();
    // Four columns and three rows: all ten clips in view, and the window whole on the screen at 200 %.
    bar->setMinimumSize(520, 400);
    dock->adjustSize();
    dock->move(20, 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock, qv::test::k_wait_limit_ms));
    // The wait and the event pass let layout and painting settle before the screen is grabbed.
    QTest::qWait(300);
    QApplication::processEvents();
    EXPECT_EQ(bar->Palette()->Columns(), 4);
    EXPECT_GE(bar->Palette()->Rows(), 3);
    // The grab reads the screen, so any part of the window off the screen would be missing from
    // the shot.
    ASSERT_TRUE(dock->screen()->geometry().contains(dock->frameGeometry()));

    const QString folder = QString(QV_TEST_DATA_DIR) + "/render/clips";
    // When updating, the shot is written first and then compared with itself.
    const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
    if (update) QDir().mkpath(folder);
    const QString file = QString("%1/clips_%2.png").arg(folder).arg(scale);
    const QRect area = dock->frameGeometry();
    // The frame geometry includes the window's decorations. Converting both images to RGB32 makes
    // their formats match.
    const QImage taken = dock->screen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (const char* keep = std::getenv("QV_KEEP_SHOT")) taken.save(QString("%1/clips_%2.png").arg(keep).arg(scale));
    if (update) {
        ASSERT_TRUE(taken.save(file));
    }
    QImage expected(file);
    ASSERT_FALSE(expected.isNull()) << "no reference " << file.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    // Images of different sizes cannot be compared pixel by pixel.
    ASSERT_EQ(taken.size(), expected.size());
    EXPECT_LE(qv::test::different_share(taken, expected, k_channel_tolerance), k_different_share);
}

}  // namespace
