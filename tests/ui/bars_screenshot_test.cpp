// The main window as a person sees it with its style bar and a grid torn off beside the equation:
// run on a virtual X server and compared loosely with tests/data/render/frame_with_torn_off_grid.png
// (QV_UPDATE_GOLDEN=1 writes the reference anew; look at it before committing it).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <cstdlib>
#include <fstream>

#include "app/document/active_document.h"
#include "ui/palettes/palette_bars.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_BARS_SHOTS";
constexpr int k_channel_tolerance = 64;
// The text of the equation, the boxes and the grid's cells are well above this share of the picture.
constexpr double k_different_share = 0.0005;

double different_share(const QImage& a, const QImage& b) {
    long long different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            different += std::abs(qRed(p) - qRed(q)) > k_channel_tolerance ||
                         std::abs(qGreen(p) - qGreen(q)) > k_channel_tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > k_channel_tolerance;
        }
    }
    return static_cast<double>(different) / (static_cast<double>(a.width()) * a.height());
}

class BarScreens : public qv::test::ui_test {};

TEST_F(BarScreens, TheFrameWithItsStyleBarAndATornOffGridLooksLikeItsReference) {
    if (qEnvironmentVariableIsEmpty(k_inner_switch)) {
        // The outer run: this very test again, on a virtual X server.
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(k_inner_switch, "1");
        qv::test::without_test_sharding(env);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.string()));
        const auto suppressions = m_folder / "lsan.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\n";
        env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start("xvfb-run",
                    {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                     "--gtest_filter=BarScreens.TheFrameWithItsStyleBarAndATornOffGridLooksLikeItsReference"});
        ASSERT_TRUE(inner.waitForFinished(qv::test::k_child_run_limit_ms));
        const QString output = QString::fromUtf8(inner.readAll());
        EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, qv::test::k_wait_limit_ms));
    // The integrals' grid floats over the document area, torn off as a person tears it.
    CTemplatePalette* palette = frame->Palettes()->TemplateBar()->Palette();
    const QRect button = palette->ButtonRect(6);
    QTest::mouseClick(palette, Qt::RightButton, {}, button.center());
    CFloatDialogBar* grid = frame->Palettes()->Detached().Palette(qv::app::detached_palette_index(0, 6));
    ASSERT_NE(grid, nullptr);
    grid->move(frame->geometry().left() + 620, frame->geometry().top() + 260);
    frame->UpdateStyleBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid, qv::test::k_wait_limit_ms));
    QTest::qWait(400);
    QApplication::processEvents();
    const QRect area = frame->frameGeometry();
    const QImage taken = frame->screen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QString reference = QString(QV_TEST_DATA_DIR) + "/render/frame_with_torn_off_grid.png";
    if (const char* keep = std::getenv("QV_KEEP_SHOT")) taken.save(QString::fromUtf8(keep));
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(taken.save(reference));
    }
    QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(taken.size(), expected.size());
    EXPECT_LE(different_share(taken, expected), k_different_share);
}

}  // namespace
