// What the window tests share: scripted message boxes, settings kept in memory across the starts
// of one test, a private hand-over name, and a start of the application object.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/document/run_mode.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "platform/settings/settings.h"
#include "platform/system/system.h"
#include "support/environment.h"
#include "support/scripted_ui.h"
#include "ui/shell/quorvelix_app.h"

// Qt's own checks tell a failure only to Qt's test log, which these gtest programs never read: one
// that fails returns from the test, which then passes. A window test that uses one does not build.
#define QV_QT_CHECK_IN_GTEST static_assert(false, "Qt's checks cannot fail a gtest test: use gtest's, with wait_until")
#undef QVERIFY
#undef QVERIFY2
#undef QCOMPARE
#undef QFAIL
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE_WITH_TIMEOUT
#define QVERIFY(...) QV_QT_CHECK_IN_GTEST
#define QVERIFY2(...) QV_QT_CHECK_IN_GTEST
#define QCOMPARE(...) QV_QT_CHECK_IN_GTEST
#define QFAIL(...) QV_QT_CHECK_IN_GTEST
#define QTRY_VERIFY(...) QV_QT_CHECK_IN_GTEST
#define QTRY_VERIFY2(...) QV_QT_CHECK_IN_GTEST
#define QTRY_COMPARE(...) QV_QT_CHECK_IN_GTEST
#define QTRY_VERIFY_WITH_TIMEOUT(...) QV_QT_CHECK_IN_GTEST
#define QTRY_VERIFY2_WITH_TIMEOUT(...) QV_QT_CHECK_IN_GTEST
#define QTRY_COMPARE_WITH_TIMEOUT(...) QV_QT_CHECK_IN_GTEST

namespace qv::test {

// A test program started again by one of its tests runs the one test it names: the sharding CTest
// gave the outer run must not pick that test away into another shard.
inline void without_test_sharding(QProcessEnvironment& env) {
    env.remove("GTEST_SHARD_INDEX");
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_STATUS_FILE");
}

// How long a test waits for what the event loop, a timer, another thread or the X server does
// before it counts as not done: a wait returns as soon as its condition holds, so only a failing
// test waits this long, and a sanitized build on a loaded machine has the time it needs.
constexpr int k_wait_limit_ms = 30000;

// How long a test waits for a program it runs as a child (this test program again, or the editor,
// on a virtual X server) to end: a sanitized start on a loaded machine takes tens of seconds.
constexpr int k_child_run_limit_ms = 240000;

// Turns the event loop until `done` holds or `limit_ms` have passed; whether it holds. Check the
// answer with gtest (Qt's QTRY_ macros cannot fail a gtest test, see above). A fixed
// qWait does not stand in for this either: a process descheduled past the wait's end comes back
// without having run the timers and repaints that fell due meanwhile.
template <class Condition>
[[nodiscard]] bool wait_until(Condition done, int limit_ms = k_wait_limit_ms) {
    return QTest::qWaitFor(done, limit_ms);
}

// The share of pixels of two same-sized pictures whose channels lie further apart than `tolerance`.
inline double different_share(const QImage& a, const QImage& b, int tolerance) {
    long long different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            different += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    }
    return static_cast<double>(different) / (static_cast<double>(a.width()) * a.height());
}

// The running test's name as a file or hand-over name takes it: a parameterised test's "Name/Case"
// with '_' for the '/'.
inline std::string test_name_for_files() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

class ui_test : public ::testing::Test {
protected:
    void SetUp() override {
        qv::app::reset_run_mode_for_testing();
        m_storage = std::make_shared<qv::platform::memory_profile_storage>();
        m_folder = std::filesystem::temp_directory_path() /
                   ("qv_ui_" + std::to_string(::getpid()) + "_" + test_name_for_files());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // The user's own files (the palette's item list among them) stay out of the tests' way.
        qv::platform::set_user_data_base_folder(m_folder / "data");
    }
    void TearDown() override {
        // The last start first: each put back the settings the one before it had installed.
        while (!m_apps.empty()) m_apps.pop_back();
        qv::app::reset_run_mode_for_testing();
        qv::platform::set_user_data_base_folder({});
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    qv::ui::app_options options() {
        qv::ui::app_options o;
        auto storage = m_storage;
        o.make_profile = [storage](std::string root) {
            return std::make_unique<qv::platform::profile_store>(std::move(root), storage);
        };
        o.handover_name = "qv-test-handover-" + std::to_string(::getpid()) + "-" + test_name_for_files();
        o.install_ui_services = false;
        o.tips_at_startup = false;
        o.now = [] { return std::time_t{1'700'000'000}; };
        return o;
    }

    // Starts an application object; it lives until the test ends or it is closed with close_app.
    qv::ui::CQuorvelixApp& start(const std::vector<std::string>& args, qv::ui::start_result expected,
                                 qv::ui::app_options o) {
        m_apps.push_back(std::make_unique<qv::ui::CQuorvelixApp>(std::move(o)));
        EXPECT_EQ(m_apps.back()->InitInstance(args), expected);
        return *m_apps.back();
    }
    qv::ui::CQuorvelixApp& start(const std::vector<std::string>& args,
                                 qv::ui::start_result expected = qv::ui::start_result::run) {
        return start(args, expected, options());
    }

    // Closes the main window as the user would; true when it closed.
    bool close_frame(qv::ui::CQuorvelixApp& app) {
        qv::ui::CMainFrame* frame = app.MainFrame();
        return frame == nullptr || frame->close();
    }

    std::string stored_text(std::string_view section, std::string_view key, std::string_view root) {
        qv::platform::profile_store store(std::string(root), m_storage);
        return store.get_string(section, key, "");
    }
    int stored_int(std::string_view section, std::string_view key,
                   std::string_view root = qv::platform::k_profile_root) {
        qv::platform::profile_store store(std::string(root), m_storage);
        return store.get_int(section, key, -1);
    }

    // The outer run of a screenshot test: the test program runs the one test again on a virtual X
    // server, with `inner_switch` set so that it knows it is the inner run; fails the test when
    // the inner run does not pass.
    void run_under_virtual_screen(const char* inner_switch, const QString& test_name) {
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(inner_switch, "1");
        without_test_sharding(env);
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
                                 "--gtest_filter=" + test_name});
        ASSERT_TRUE(inner.waitForFinished(k_child_run_limit_ms));
        const QString output = QString::fromUtf8(inner.readAll());
        EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    std::string example(const char* name) const { return std::string(QV_SOURCE_DIR) + "/examples/" + name; }

    scripted_ui_services m_ui;
    qv::platform::scoped_ui_services m_installed{m_ui};
    std::shared_ptr<qv::platform::memory_profile_storage> m_storage;
    std::filesystem::path m_folder;
    // Equation texts written in different seconds compare equal (the writer stamps the time).
    qv::test::scoped_fixed_date m_fixed_date;
    std::vector<std::unique_ptr<qv::ui::CQuorvelixApp>> m_apps;
};

}  // namespace qv::test
