// The editor killed at random moments while the user types: the start after every kill opens the
// last equation autosaved before the kill, whole, in the window of the user's file it was typed
// into (the file, named again on the command line, is not opened a second time), and the user's
// own file is never touched. The editor is this test program started again on the same folders; it
// reports each autosave write on its output, the start's recovered equations, and when it begins
// typing.
#include <signal.h>

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>

#include "app/document/active_document.h"
#include "core/pack/crc32.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"
#include "support/environment.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace fs = std::filesystem;

constexpr const char* k_session_folder_switch = "QV_AUTOSAVE_CRASH_FOLDER";
constexpr int k_kills = 50;
// Short periods in place of 15 seconds, so that writes come thick and fast between kills.
constexpr int k_session_timer_ms = 10;
constexpr std::int64_t k_session_interval_ms = 30;
// Kills fall at a random moment this long after the session's first write.
constexpr int k_least_kill_ms = 0;
constexpr int k_most_kill_ms = 300;
// A session that is not killed ends by itself.
constexpr int k_session_limit_ms = 30000;

std::string crc_of(std::string_view bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", crc32_update(0, bytes.data(), bytes.size()));
    return text;
}

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The equation of a QVF text, written again under a fixed title and date: equal for two texts of
// one equation.
std::string normalized(std::string_view qvf) {
    ceqn equation;
    std::uint32_t failure = 0;
    if (!read_equation_text(qvf.data(), qvf.size(), equation, failure)) return "unreadable";
    const qv::test::scoped_fixed_date fixed_date;
    equation.title.assign("fixed title");
    mystring text;
    ceqn_export_mgr::write_equation(&equation, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

std::string written_text(ceqn& equation) {
    mystring text;
    ceqn_export_mgr::write_equation(&equation, &text);
    return std::string(text.data() != nullptr ? text.data() : "", text.length());
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class AutoSaveCrash : public qv::test::ui_test {
protected:
    void enable_autosave() {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 1);
    }
    // The killed editor's side.
    void run_session(const fs::path& shared);
    // The killed editor never cleans up the folder the fixture made for it.
    void remove_session_folder(pid_t pid) {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("qv_ui_" + std::to_string(pid) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()),
                       ec);
    }
};

void AutoSaveCrash::run_session(const fs::path& shared) {
    qv::platform::set_user_data_base_folder(shared / "data");
    enable_autosave();
    app_options o = options();
    o.autosave.timer_ms = k_session_timer_ms;
    o.autosave.interval_ms = k_session_interval_ms;
    o.autosave.observer = [](std::string_view text, bool written) {
        say(std::string(written ? "written " : "writing ") + crc_of(text));
    };
    const std::string user_file = (shared / "user" / "quadratic.qvf").string();
    CQuorvelixApp& app = start({user_file}, start_result::run, o);
    qv::app::CQuorvelixDoc* user_doc = nullptr;
    ASSERT_EQ(app.Template().Documents().size(), 1u);
    for (qv::app::CQuorvelixDoc* doc : app.Template().Documents()) {
        // Opened from the file, it is unchanged; come back from a crash, it holds the changes.
        if (doc->IsModified()) say("recovered " + crc_of(normalized(written_text(*doc))));
        if (doc->GetPathName() == user_file) user_doc = doc;
    }
    // The user types on where the kill stopped.
    ASSERT_NE(user_doc, nullptr);
    CChildFrame* child = app.FrameOf(user_doc);
    app.MainFrame()->MdiArea()->setActiveSubWindow(child);
    qv::app::set_active_document(user_doc);
    say("ready");
    std::mt19937 rng(static_cast<unsigned>(::getpid()));
    const char keys[] = "abxy+-=12";
    QElapsedTimer session;
    session.start();
    while (session.elapsed() < k_session_limit_ms) {
        if (rng() % 4 == 0) {
            QTest::keyClick(child->View(), Qt::Key_Backspace);
        } else {
            QTest::keyClick(child->View(), keys[rng() % (sizeof keys - 1)]);
        }
        QTest::qWait(2);
    }
    say("done");
}

TEST_F(AutoSaveCrash, EveryStartAfterAKillRecoversTheLastWrittenEquationWhole) {
    if (!qEnvironmentVariableIsEmpty(k_session_folder_switch)) {
        run_session(qEnvironmentVariable(k_session_folder_switch).toStdString());
        return;
    }
    const fs::path shared = m_folder / "shared";
    fs::create_directories(shared / "user");
    const std::string original = bytes_of(example("quadratic.qvf"));
    ASSERT_FALSE(original.empty());
    const fs::path user_file = shared / "user" / "quadratic.qvf";
    std::ofstream(user_file, std::ios::binary) << original;
    qv::platform::set_user_data_base_folder(shared / "data");
    std::string folder;
    ASSERT_TRUE(qv::platform::get_autorecovery_folder(folder));
    const fs::path autosaved(folder);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kill_after(k_least_kill_ms, k_most_kill_ms);

    // What the last kill may have left: its last good write, or the one it was making (the
    // rename may have finished just before the kill).
    std::set<std::string> may_have_left;
    bool must_have_left = false;
    int recovered = 0, killed_while_writing = 0;
    for (int start = 0; start <= k_kills; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(autosaved)) {
            if (entry.path().extension() == ".qvf" && !entry.path().filename().string().starts_with("."))
                files.push_back(entry.path());
        }
        ASSERT_LE(files.size(), 1u);
        ASSERT_EQ(files.size(), must_have_left ? 1u : files.size());
        std::string expected_recovery;
        if (!files.empty()) {
            const std::string bytes = bytes_of(files[0]);
            ASSERT_TRUE(may_have_left.count(crc_of(bytes))) << "a torn or stale file: " << files[0];
            expected_recovery = "recovered " + crc_of(normalized(bytes));
        }
        ASSERT_EQ(bytes_of(user_file), original) << "the user's file was touched";
        ASSERT_EQ(std::distance(fs::directory_iterator(shared / "user"), fs::directory_iterator()), 1);

        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        qv::test::without_test_sharding(env);
        env.insert(k_session_folder_switch, QString::fromStdString(shared.string()));
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=AutoSaveCrash.EveryStartAfterAKillRecoversTheLastWrittenEquationWhole"});
        ASSERT_TRUE(editor.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("ready\n") && editor.waitForReadyRead(30000)) output += editor.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
        const QString before_ready = QString::fromUtf8(output.left(output.indexOf("ready\n")));
        const QStringList recoveries = before_ready.split('\n', Qt::SkipEmptyParts).filter("recovered ");
        if (expected_recovery.empty()) {
            EXPECT_TRUE(recoveries.isEmpty()) << before_ready.toStdString();
        } else {
            ASSERT_EQ(recoveries.size(), 1) << before_ready.toStdString();
            EXPECT_EQ(recoveries[0].toStdString(), expected_recovery);
            ++recovered;
        }
        if (start == k_kills) {
            const auto pid = static_cast<pid_t>(editor.processId());
            ::kill(pid, SIGKILL);
            editor.waitForFinished(10000);
            remove_session_folder(pid);
            break;
        }

        // Killed at a random moment once the session has written something, however slow the
        // machine is: every kill then leaves an equation for the next start.
        while (!output.mid(output.indexOf("ready\n")).contains("written ") && editor.waitForReadyRead(30000))
            output += editor.readAllStandardOutput();
        QThread::msleep(static_cast<unsigned long>(kill_after(rng)));
        const auto pid = static_cast<pid_t>(editor.processId());
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(editor.waitForFinished(10000));
        remove_session_folder(pid);
        EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);
        output += editor.readAllStandardOutput();
        const QStringList lines = QString::fromUtf8(output.mid(output.indexOf("ready\n"))).split('\n');
        ASSERT_FALSE(lines.contains("done")) << "the session ended before the kill";
        may_have_left.clear();
        must_have_left = false;
        std::string last_written;
        std::string pending;
        for (const QString& line : lines) {
            if (line.startsWith("writing ")) pending = line.mid(8).toStdString();
            if (line.startsWith("written ")) {
                last_written = line.mid(8).toStdString();
                pending.clear();
            }
        }
        if (!last_written.empty()) {
            may_have_left.insert(last_written);
            must_have_left = true;
        }
        if (!pending.empty()) {
            may_have_left.insert(pending);
            ++killed_while_writing;
        }
    }
    std::printf("%d kills fell inside a write\n", killed_while_writing);
    EXPECT_EQ(recovered, k_kills);
}

}  // namespace
