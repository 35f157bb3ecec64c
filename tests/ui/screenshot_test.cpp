// The main window as a person sees it: the editor run under a virtual X server on an example,
// its screenshot compared loosely with the reference in tests/data/render/ (QV_UPDATE_GOLDEN=1
// writes the reference anew; look at it before committing it).
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <fstream>

#include "ui_fixture.h"

namespace {

// Pixels whose channels differ by more than this count as different...
constexpr int k_channel_tolerance = 64;
// ...and at most this share of them may differ (a little of the text's smoothing): well below the
// equation's own ink, about 0.3 % of the window, so that a window without its equation fails.
constexpr double k_different_share = 0.0005;

class Screenshot : public qv::test::ui_test {};

TEST_F(Screenshot, MainWindowWithAnEquationLooksLikeTheReference) {
    const QString shot = QString::fromStdString((m_folder / "editor.png").string());
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // A first start: settings and desktop files of its own.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_folder / "config").string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((m_folder / "data").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.string()));
    env.remove("QV_TESTING");
    // Under the leak checker: the desktop bus library that Qt's X11 platform loads keeps one block to
    // the end of the process; nothing of ours.
    const auto suppressions = m_folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
    editor.setProcessEnvironment(env);
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", QV_EDITOR_PATH, "--screenshot=" + shot,
                              QString::fromStdString(example("quadratic.qvf"))});
    ASSERT_TRUE(editor.waitForFinished(qv::test::k_child_run_limit_ms));
    const std::string said = editor.readAllStandardOutput().toStdString();
    ASSERT_EQ(editor.exitCode(), 0) << said;
    // The picture is taken when the equation has painted, and the start's time to that paint is said.
    EXPECT_NE(said.find("first equation painted after "), std::string::npos) << said;

    QImage taken(shot);
    ASSERT_FALSE(taken.isNull());
    taken = taken.convertToFormat(QImage::Format_RGB32);
    const QString reference = QString(QV_TEST_DATA_DIR) + "/render/editor_main_window.png";
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(taken.save(reference));
    }
    QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(taken.size(), expected.size());
    long long different = 0;
    for (int y = 0; y < taken.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(taken.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < taken.width(); ++x) {
            const bool same = std::abs(qRed(a[x]) - qRed(b[x])) <= k_channel_tolerance &&
                              std::abs(qGreen(a[x]) - qGreen(b[x])) <= k_channel_tolerance &&
                              std::abs(qBlue(a[x]) - qBlue(b[x])) <= k_channel_tolerance;
            different += same ? 0 : 1;
        }
    }
    const double share = static_cast<double>(different) / (static_cast<double>(taken.width()) * taken.height());
    EXPECT_LE(share, k_different_share) << different << " pixels differ";
}

}  // namespace
