// The view's looks under a virtual X server: a selection, the caret in a template's slot and an
// equation at 400 %. This program runs itself under xvfb-run (the writer below, which only works
// when asked through QV_VIEW_SHOTS) and compares what it wrote loosely with the references in
// tests/data/render/ (QV_UPDATE_GOLDEN=1 writes them anew; look at them before committing them).
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "support/key_script.h"
#include "ui/view/equation_view.h"
#include "ui_fixture.h"

namespace {

constexpr int k_channel_tolerance = 64;
// At most this share of the pixels may differ (a little of the text's smoothing); the caret or a
// selection that is missing changes far more.
constexpr double k_different_share = 0.002;

struct shot {
    const char* name;
    const char* content;
    const char* script;
    int zoom;
};
const shot k_shots[] = {
    {"view_selection", "\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(ab)}\\B{\\C(2)}\\V(23)}\\C(+c)}", "select /:0 /:2", 300},
    {"view_caret_in_slot", "\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(ab)}\\B{\\C(2)}\\V(23)}\\C(+c)}", "goto /2/1:1", 300},
    {"view_zoom_400", "\\B{\\C(x)\\S(187)\\T(11,0){\\B{\\C(y)\\T(17){\\B{\\C(2)}}}\\V(0)}}", "goto /:2", 400},
};

// Draws each state in a view of its own and saves what the window shows.
TEST(ViewScreenshotWriter, WritesTheShots) {
    const char* dir = std::getenv("QV_VIEW_SHOTS");
    if (dir == nullptr) GTEST_SKIP() << "run by ViewScreenshots under a virtual X server";
    for (const shot& s : k_shots) {
        qv::app::CQuorvelixDoc doc;
        std::string error;
        ASSERT_TRUE(qv::test::load_editor_text(
            doc, std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{") + s.content + "}", error))
            << error;
        qv::ui::CQuorvelixView view(&doc, s.zoom);
        view.resize(420, 260);
        view.show();
        view.activateWindow();
        view.setFocus();
        QApplication::processEvents();
        qv::test::run_key_script(doc, s.script);
        view.UpdateScrollSizes();
        const QImage picture = view.viewport()->grab().toImage();
        ASSERT_TRUE(picture.save(QString("%1/%2.png").arg(dir, s.name)));
        view.DetachDocument();
    }
}

class ViewScreenshots : public qv::test::ui_test {};

TEST_F(ViewScreenshots, LookLikeTheReferences) {
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    qv::test::without_test_sharding(env);
    env.remove("DISPLAY");
    env.insert("QV_VIEW_SHOTS", QString::fromStdString(m_folder.string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.string()));
    const auto suppressions = m_folder / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libxcb\nleak:libX11\n";
    env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + suppressions.string()));
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", QCoreApplication::applicationFilePath(),
                              "--gtest_filter=ViewScreenshotWriter.*"});
    ASSERT_TRUE(writer.waitForFinished(qv::test::k_child_run_limit_ms));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAll().toStdString();

    for (const shot& s : k_shots) {
        QImage taken(QString::fromStdString((m_folder / (std::string(s.name) + ".png")).string()));
        ASSERT_FALSE(taken.isNull()) << s.name;
        taken = taken.convertToFormat(QImage::Format_RGB32);
        const QString reference = QString(QV_TEST_DATA_DIR) + "/render/" + s.name + ".png";
        if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(taken.save(reference));
        }
        QImage expected(reference);
        ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
        expected = expected.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(taken.size(), expected.size()) << s.name;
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
        EXPECT_LE(share, k_different_share) << s.name << ": " << different << " pixels differ";
    }
}

}  // namespace
