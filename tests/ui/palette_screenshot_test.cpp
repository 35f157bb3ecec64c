// Every group's open grid as a person sees it: the test program runs itself again under a virtual
// X server, opens each grid of the template and symbol bars at scales 100 and 200, takes the
// screen's pixels under it and compares them loosely with the references in
// tests/data/render/palettes/ (QV_UPDATE_GOLDEN=1 writes them anew; look at them first).
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <fstream>

#include "ui/palettes/palette_bars.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;

constexpr const char* k_inner_switch = "QV_PALETTE_SHOTS";
// Channels further apart than this make a pixel differ, and at most this share of a grid's pixels
// may differ: a grid whose cells moved or changed fails, a smoothing difference passes.
constexpr int k_channel_tolerance = 64;
constexpr double k_different_share = 0.002;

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

class PaletteScreens : public qv::test::ui_test {};

TEST_F(PaletteScreens, EveryGridLooksLikeItsReference) {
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
        inner.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                                 "--gtest_filter=PaletteScreens.EveryGridLooksLikeItsReference"});
        ASSERT_TRUE(inner.waitForFinished(qv::test::k_child_run_limit_ms));
        const QString output = QString::fromUtf8(inner.readAll());
        EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    CQuorvelixApp& app = start({});
    CMainFrame* frame = app.MainFrame();
    palette_bars* bars = frame->Palettes();
    const QString folder = QString(QV_TEST_DATA_DIR) + "/render/palettes";
    const bool update = std::getenv("QV_UPDATE_GOLDEN") != nullptr;
    if (update) QDir().mkpath(folder);
    for (int scale : {100, 200}) {
        bars->SetScale(scale);
        QApplication::processEvents();
        for (int kind : {k_palette_kind_template, k_palette_kind_symbol}) {
            CToolPalette* palette = kind == k_palette_kind_template
                                        ? static_cast<CToolPalette*>(bars->TemplateBar()->Palette())
                                        : static_cast<CToolPalette*>(bars->SymbolBar()->Palette());
            for (int group = 0; group < k_palette_group_count; ++group) {
                const QString name = QString("%1/%2_%3_%4.png")
                                         .arg(folder)
                                         .arg(kind == k_palette_kind_template ? "template" : "symbol")
                                         .arg(group, 2, 10, QChar('0'))
                                         .arg(scale);
                SCOPED_TRACE(name.toStdString());
                palette->ClosePopup();
                // One grid window shows every group in turn. The X server takes it off the screen when
                // it gets to it, and until then the window still counts as shown: the wait for the next
                // group's grid to be shown would return at once, and its picture could be taken before
                // the grid had been drawn in its new place.
                ASSERT_TRUE(qv::test::wait_until([&] {
                    const QWindow* shown = palette->Popup()->windowHandle();
                    return shown == nullptr || !shown->isExposed();
                }));
                QTest::mouseClick(palette, Qt::LeftButton, {}, palette->ButtonRect(group).center());
                CToolPopup* popup = palette->Popup();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, qv::test::k_wait_limit_ms));
                QTest::qWait(50);
                QApplication::processEvents();
                const QImage taken = popup->screen()
                                         ->grabWindow(0, popup->x(), popup->y(), popup->width(), popup->height())
                                         .toImage()
                                         .convertToFormat(QImage::Format_RGB32);
                if (update) {
                    ASSERT_TRUE(taken.save(name));
                }
                QImage expected(name);
                ASSERT_FALSE(expected.isNull()) << "no reference";
                expected = expected.convertToFormat(QImage::Format_RGB32);
                ASSERT_EQ(taken.size(), expected.size());
                EXPECT_LE(different_share(taken, expected), k_different_share);
            }
            palette->ClosePopup();
        }
    }
}

}  // namespace
