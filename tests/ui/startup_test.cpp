/*
 * Tests how the editor starts through the ui_test fixture's start(): a plain start with a fresh
 * equation, files named on the command line, unreadable files, host mode with its port handover,
 * embedded mode and desktop registration. Host-mode tests hold a port_range_lock while they run
 * and take their ports from free_ports. They then check the first app's HostSessions as later
 * starts pass their ports over a local socket named by the options' handover_name. Messages go
 * through the fixture's scripted UI services kept in m_ui, and tests read them to see whether a
 * start complained.
 */
#include <QLocalServer>
#include <QLocalSocket>
#include <QMdiSubWindow>
#include <atomic>
#include <fstream>
#include <thread>

#include "app/document/active_document.h"
#include "platform/net/net.h"
#include "platform/system/file_lock.h"
#include "support/port_range_lock.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::app::run_mode;

// Ports of the plug-in's range nobody holds now (a host-mode start whose port is taken ends).
std::vector<int> free_ports(std::size_t count) {
    // Scans the range from the top down and stops once count free ports are found. For example,
    // with count 2 and 10124 busy, the result is {10123, 10122}.
    std::vector<int> ports;
    for (int port = 10124; port >= 10025 && ports.size() < count; --port)
        if (qv::platform::net::loopback_port_free(port)) ports.push_back(port);
    EXPECT_EQ(ports.size(), count);
    // If too few ports were free, the EXPECT above fails and the zeros added here keep port[0] and
    // port[1] indexable.
    ports.resize(count, 0);
    return ports;
}

// Adds nothing; start, options, example, m_folder and m_ui all come from ui_test.
class Startup : public qv::test::ui_test {};

TEST_F(Startup, NormalModeShowsTheMainFrameWithANewEquation) {
    CQuorvelixApp& app = start({});
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(app.Mode(), run_mode::normal);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), k_main_frame_title);
    // A start with no file makes exactly one MDI child, whose title starts with "Equation-".
    const auto windows = app.MainFrame()->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->windowTitle().startsWith("Equation-"));
    EXPECT_EQ(app.Template().Documents().size(), 1u);
    // That single document is also the one the app treats as active.
    EXPECT_EQ(qv::app::get_active_document(), app.Template().Documents()[0]);
    EXPECT_FALSE(qv::app::is_host_mode());
    // The zoom box holds the ten entries with 300 % chosen.
    EXPECT_EQ(app.MainFrame()->ZoomBox()->count(), 10);
    EXPECT_EQ(app.MainFrame()->ZoomBox()->currentText(), "300%");
}

TEST_F(Startup, TheCommandLinesFileOpensAndIsPainted) {
    CQuorvelixApp& app = start({example("quadratic.qvf")});
    ASSERT_EQ(app.Template().Documents().size(), 1u);
    qv::app::CQuorvelixDoc* doc = app.Template().Documents()[0];
    EXPECT_TRUE(doc->EquationLoaded());
    EXPECT_FALSE(doc->IsModified());
    CChildFrame* child = app.FrameOf(doc);
    ASSERT_NE(child, nullptr);
    // "[*]" is Qt's placeholder for the modified mark, shown only while isWindowModified is true,
    // so the raw title still carries it.
    EXPECT_EQ(child->windowTitle().toStdString(), "quadratic.qvf[*]");
    EXPECT_FALSE(child->isWindowModified());
    // The view shows the equation: a picture with ink on it, at the window's zoom.
    const auto& picture = child->View()->WindowPicture();
    ASSERT_TRUE(picture.is_valid());
    EXPECT_GT(picture.width(), 100);
    // Counts every pixel that is not white; more than 100 only shows that something was drawn, not
    // what.
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ink += picture.pixel(x, y) != qv::platform::rgb_white;
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(child->View()->Zoom(), k_default_view_zoom);
}

TEST_F(Startup, EveryFileOfTheCommandLineOpensInItsOwnWindow) {
    CQuorvelixApp& app = start({example("quadratic.qvf"), example("matrix.qvf"), example("radicals.qvf")});
    const auto docs = app.Template().Documents();
    ASSERT_EQ(docs.size(), 3u);
    ASSERT_EQ(app.MainFrame()->MdiArea()->subWindowList().size(), 3);
    // Listed in command-line order, so the loop also checks that Documents keeps the opening
    // order.
    const char* names[] = {"quadratic.qvf", "matrix.qvf", "radicals.qvf"};
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(docs[i]->EquationLoaded());
        ASSERT_NE(app.FrameOf(docs[i]), nullptr);
        EXPECT_TRUE(app.FrameOf(docs[i])->windowTitle().startsWith(names[i]));
    }
    // The last one named is the one in front.
    EXPECT_EQ(app.MainFrame()->MdiArea()->activeSubWindow(), app.FrameOf(docs[2]));
    // No message means all three files opened without complaint.
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Startup, AFileThatCannotBeReadLeavesAWindowAndSaysWhy) {
    const std::string bad = (m_folder / "bad.qvf").string();
    // The temporary stream closes at the end of this statement, so the unbalanced text is on disk
    // before start reads it.
    std::ofstream(bad) << "\\INFORMATION{ not an equation";
    CQuorvelixApp& app = start({bad});
    EXPECT_FALSE(app.Template().Documents().empty());
    EXPECT_FALSE(m_ui.messages().empty());
}

// The documents of the start open before the main window is shown; a message about one of them
// shows the window first, so that the box stands over it.
TEST_F(Startup, AMessageWhileTheFilesOpenStandsOverTheShownMainWindow) {
    // Records, for each message box, whether a visible CMainFrame is among the top-level widgets,
    // then answers as the scripted services would, so the start runs unchanged.
    class frame_seen final : public qv::test::scripted_ui_services {
    public:
        qv::platform::message_answer message_box(const qv::platform::message_request& request) override {
            bool shown = false;
            for (QWidget* window : QApplication::topLevelWidgets())
                shown = shown || (qobject_cast<CMainFrame*>(window) != nullptr && window->isVisible());
            frame_shown.push_back(shown);
            return scripted_ui_services::message_box(request);
        }
        std::vector<bool> frame_shown;
    } seen;
    // Stays installed for the rest of the test, so every message of the start below passes through
    // seen.
    const qv::platform::scoped_ui_services installed(seen);
    const std::string bad = (m_folder / "bad.qvf").string();
    std::ofstream(bad) << "\\INFORMATION{ not an equation";
    CQuorvelixApp& app = start({example("quadratic.qvf"), bad});
    ASSERT_FALSE(seen.frame_shown.empty());
    // Every message raised during the start must have found the main frame already shown.
    for (const bool shown : seen.frame_shown) EXPECT_TRUE(shown);
    EXPECT_TRUE(app.MainFrame()->isVisible());
}

TEST_F(Startup, HostModeOpensASessionWindowAndASecondStartHandsItsPortOver) {
    const qv::test::port_range_lock ports;
    const std::vector<int> port = free_ports(2);
    // "-Indesign:<port>" starts host mode serving that port.
    CQuorvelixApp& first = start({"-Indesign:" + std::to_string(port[0])});
    ASSERT_NE(first.MainFrame(), nullptr);
    EXPECT_EQ(first.Mode(), run_mode::host);
    EXPECT_TRUE(qv::app::is_host_mode());
    EXPECT_EQ(qv::app::get_host_port(), port[0]);
    EXPECT_EQ(first.MainFrame()->windowTitle().toStdString(), k_host_main_frame_title);
    EXPECT_EQ(first.HostSessions(), std::vector<int>{port[0]});

    // The second start blocks until the first has taken the port, so it runs beside the event loop.
    start_result second_result = start_result::failed;
    auto second_options = options();
    // Built on its own thread with the same options, so it uses the same handover name. The main
    // thread meanwhile polls until the first app lists two sessions.
    std::thread second([&] {
        CQuorvelixApp second_app(second_options);
        second_result = second_app.InitInstance({"-Indesign:" + std::to_string(port[1])});
    });
    const bool handed_over = qv::test::wait_until([&] { return first.HostSessions().size() == 2; });
    // Joined before second_result is read, since the other thread writes it.
    second.join();
    EXPECT_TRUE(handed_over);
    EXPECT_EQ(second_result, start_result::done);
    // The handed-over port is added after the first one, matching port's order.
    EXPECT_EQ(first.HostSessions(), port);
    EXPECT_EQ(first.MainFrame()->MdiArea()->subWindowList().size(), 2);
}

// A host-mode editor that holds the name's lock but does not listen yet (it is still starting) is waited for:
// a second start hands its port over to it instead of serving too. Two editors started at one moment both
// found nobody listening and both served, the earlier out of every later start's reach.
TEST_F(Startup, AStartWaitsForTheHostModeEditorStillStartingAndHandsItsPortOver) {
    const auto start_options = options();
    const std::string name = start_options.handover_name;
    const std::filesystem::path lock_path = host_lock_path(name);
    ASSERT_FALSE(lock_path.empty());
    std::filesystem::create_directories(lock_path.parent_path());
    std::filesystem::remove(lock_path);
    qv::platform::file_lock held;
    bool exists = false;
    // Holding the lock file, as a starting host editor would, makes the second start treat the
    // name as taken before anyone listens on it.
    ASSERT_TRUE(held.create(lock_path, exists));

    std::string received;
    std::thread starting([&] {
        // The holder listens only after a while, as a start that loads its settings and fonts does.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Clears any leftover socket of this name so listen does not fail on it.
        QLocalServer::removeServer(QString::fromStdString(name));
        QLocalServer server;
        if (!server.listen(QString::fromStdString(name)) || !server.waitForNewConnection(qv::test::k_wait_limit_ms))
            return;
        QLocalSocket* peer = server.nextPendingConnection();
        // Waits until a whole line has arrived, or until a wait times out.
        while (peer != nullptr && !peer->canReadLine() && peer->waitForReadyRead(qv::test::k_wait_limit_ms)) {}
        if (peer == nullptr) return;
        received = peer->readLine().toStdString();
        peer->write("ok\n");
        peer->flush();
        peer->waitForBytesWritten(1000);
    });
    CQuorvelixApp second(start_options);
    // 10026 lies inside the range. The start is expected to send "10026\n" to the late listener
    // and end as done, without a frame of its own.
    const start_result result = second.InitInstance({"-Indesign:10026"});
    starting.join();
    // The lock is released only after the listener thread has finished.
    held.remove();
    EXPECT_EQ(result, start_result::done);
    EXPECT_EQ(received, "10026\n");
    EXPECT_EQ(second.MainFrame(), nullptr);
}

TEST_F(Startup, AHandedOverPortOutsideTheRangeOpensNothing) {
    const qv::test::port_range_lock ports;
    const int port = free_ports(1)[0];
    CQuorvelixApp& first = start({"-Indesign:" + std::to_string(port)});
    const QString name = QString::fromStdString(options().handover_name);
    std::atomic<bool> answered = false;
    // Connects as a second start would and sends port 80, which lies outside the range.
    std::thread peer([&] {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(qv::test::k_wait_limit_ms)) {
            socket.write("80\n");
            socket.flush();
            socket.waitForReadyRead(qv::test::k_wait_limit_ms);
        }
        // Set even when connecting or reading fails, so the wait below ends either way; the result
        // then rests on HostSessions being unchanged.
        answered = true;
    });
    const bool done = qv::test::wait_until([&] { return answered.load(); });
    peer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(first.HostSessions(), std::vector<int>{port});
}

TEST_F(Startup, HostModeKeepsItsSettingsApart) {
    const qv::test::port_range_lock ports;
    CQuorvelixApp& app = start({"-Indesign:" + std::to_string(free_ports(1)[0])});
    // Closing the frame stores its window rect, which must land under the host profile root only.
    ASSERT_TRUE(close_frame(app));
    EXPECT_NE(stored_text(qv::platform::k_section_window_size, "rect", qv::platform::k_host_profile_root), "");
    EXPECT_EQ(stored_text(qv::platform::k_section_window_size, "rect", qv::platform::k_profile_root), "");
}

TEST_F(Startup, AHostSwitchWithoutAPortOfTheRangeIsRefusedWithAMessage) {
    // Three bad forms: no port, port 5 below the range, and a port followed by extra characters.
    for (const char* arg : {"-Indesign", "-Indesign:5", "-Indesign:10025abc"}) {
        CQuorvelixApp& app = start({arg}, start_result::failed);
        EXPECT_EQ(app.MainFrame(), nullptr) << arg;
    }
    // Each refused switch gives exactly one message; the first names 10025, the range's low end.
    ASSERT_EQ(m_ui.messages().size(), 3u);
    EXPECT_NE(m_ui.messages()[0].request.text.find("10025"), std::string::npos);
    EXPECT_FALSE(qv::app::is_host_mode());
}

TEST_F(Startup, EmbeddedModeMakesNoWindow) {
    // "-Embedding" ends as done without a frame and leaves the app in embedded, single-frame mode.
    CQuorvelixApp& app = start({"-Embedding"}, start_result::done);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_TRUE(qv::app::is_embedded_mode());
    EXPECT_TRUE(qv::app::is_single_frame_mode());
}

TEST_F(Startup, RegistrationWritesTheDesktopFilesAndEnds) {
    const auto data = m_folder / "data";
    const auto config = m_folder / "config";
    const QByteArray saved_data = qgetenv("XDG_DATA_HOME");
    const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
    // Points the XDG data and config folders into the test folder, so registration writes only
    // there.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    CQuorvelixApp& app = start({"/reg"}, start_result::done);
    // Restored right after the start, before any check can end the test.
    qputenv("XDG_DATA_HOME", saved_data);
    qputenv("XDG_CONFIG_HOME", saved_config);
    EXPECT_EQ(app.MainFrame(), nullptr);
    // The streamed text is evaluated only when the check fails, that is when messages()[0] exists.
    EXPECT_TRUE(m_ui.messages().empty()) << m_ui.messages()[0].request.text;
    std::ifstream entry(data / "applications/quorvelix-editor.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("MimeType=application/x-quorvelix-qvf;"), std::string::npos);
    EXPECT_NE(text.find("Exec=" + QCoreApplication::applicationFilePath().toStdString()), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(data / "mime/packages/quorvelix.xml"));
    EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor/scalable/apps/quorvelix-editor.svg"));
    // The MIME database now knows the type, and the editor is its default.
    EXPECT_TRUE(std::filesystem::exists(data / "mime/application/x-quorvelix-qvf.xml"));
    // mimeapps.list in the config folder maps the type to the editor's desktop file as its
    // default.
    std::ifstream defaults(config / "mimeapps.list");
    std::string list((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
    EXPECT_NE(list.find("application/x-quorvelix-qvf=quorvelix-editor.desktop"), std::string::npos);
}

}  // namespace
