// The application's own commands on Qt's offscreen platform: File Open by the dialog's filter or the
// name (one window per equation of a several-equation file), the About box, the update check
// against a test server on the loopback interface (the window keeps working while it waits), and
// the import/export options written when the program ends.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/shell/recent_files.h"
#include "app/shell/update_check.h"
#include "export/options/impexp_options.h"
#include "support/key_script.h"
#include "support/loopback_http_server.h"
#include "ui/dialogs/about_dialog.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
using qv::testing::loopback_http_server;

constexpr const char* k_three_equations =
    "<html><body>\n<p>first</p><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi></math>\n"
    "<p>second</p><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>y</mi><mo>+</mo><mn>1</mn></math>\n"
    "<p>third</p><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mi>a</mi><mi>b</mi></mfrac></math>\n"
    "</body></html>\n";

class AppCommands : public qv::test::ui_test {
protected:
    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QAction* frame_action(CQuorvelixApp& app, const char* name) {
        auto* action = app.MainFrame()->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // Closes the window and ends the application object, before the next start of the test.
    void end_app(CQuorvelixApp& app) {
        close_frame(app);
        std::erase_if(m_apps, [&app](const auto& a) { return a.get() == &app; });
    }
    int windows(CQuorvelixApp& app) { return static_cast<int>(app.MainFrame()->MdiArea()->subWindowList().size()); }
    std::vector<std::string> message_texts() const {
        std::vector<std::string> texts;
        for (const auto& m : m_ui.messages()) texts.push_back(m.request.text);
        return texts;
    }
};

TEST_F(AppCommands, FileOpenGivesEachEquationOfAMathMLFileItsOwnWindow) {
    const std::string path = write_file("three.mml", k_three_equations);
    auto o = options();
    o.ask_open_file = [path] { return std::optional<app_options::open_file_choice>({path, 10}); };
    CQuorvelixApp& app = start({}, start_result::run, o);
    ASSERT_EQ(windows(app), 1);
    frame_action(app, "OpenFile")->trigger();
    ASSERT_EQ(windows(app), 4);
    const auto docs = app.Template().Documents();
    ASSERT_EQ(docs.size(), 4u);
    const char* expected[] = {"x", "y", "a"};
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(app.FrameOf(docs[i]), nullptr);
        EXPECT_TRUE(docs[i]->EquationLoaded());
        EXPECT_NE(qv::test::content_text(*docs[i]).find(expected[i - 1]), std::string::npos)
            << qv::test::content_text(*docs[i]);
    }
    EXPECT_TRUE(message_texts().empty());

    // The same file again is refused: it is open already.
    frame_action(app, "OpenFile")->trigger();
    EXPECT_EQ(windows(app), 4);
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_EQ(message_texts()[0], qv::app::k_file_open_already_message);
}

TEST_F(AppCommands, ATypedNameOpensAsItsKindAndAFailedOpenLeavesNoWindow) {
    struct filter_case {
        const char* name;
        std::string file;   // as written
        std::string typed;  // as chosen in the dialog
        int filter;
        bool loaded;
    };
    const filter_case cases[] = {
        // The options ask for MathML pages by default: a bare name gets ".html".
        {"MathML filter, no extension typed", "eqs.html", "eqs", 10, true},
        {"all files: the name decides", "one.mml", "one.mml", 14, true},
        {"every equation file, the first entry: the name decides", "two.mml", "two.mml", 0, true},
        {"Quorvelix filter on a MathML file: read as MathML", "three.mml", "three.mml", 1, true},
        {"PNG filter on a MathML file: read as MathML", "other.mml", "other.mml", 8, true},
        {"PNG filter, a bare name of a MathML text: the PNG reader refuses it", "bare.png", "bare", 8, false},
    };
    for (const filter_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.file, "<math><mi>q</mi></math>");
        const std::string typed = (m_folder / c.typed).string();
        auto o = options();
        o.ask_open_file = [typed, &c] { return std::optional<app_options::open_file_choice>({typed, c.filter}); };
        CQuorvelixApp& app = start({}, start_result::run, o);
        frame_action(app, "OpenFile")->trigger();
        // A file that could not be read is told about, and leaves no empty window behind.
        ASSERT_EQ(windows(app), c.loaded ? 2 : 1);
        EXPECT_EQ(app.Template().Documents().size(), c.loaded ? 2u : 1u);
        if (c.loaded) {
            qv::app::CQuorvelixDoc* doc = app.Template().Documents().back();
            EXPECT_TRUE(doc->EquationLoaded());
            EXPECT_NE(qv::test::content_text(*doc).find("q"), std::string::npos);
        }
        EXPECT_EQ(message_texts().empty(), c.loaded);
        end_app(app);
    }
}

TEST_F(AppCommands, TheOpenDialogListsEveryEquationFileFirst) {
    const QStringList filters = open_dialog_filters();
    ASSERT_EQ(filters.size(), qv::app::k_open_filter_count + 1);
    EXPECT_TRUE(filters[qv::app::k_open_filter_all_equations].startsWith("All equation files (*.qvf *.qvc"))
        << filters[0].toStdString();
    for (const char* pattern : {"*.tex", "*.mml", "*.eps", "*.png", "*.amath", "*.mathtxt"})
        EXPECT_TRUE(filters[0].contains(pattern)) << pattern;
    EXPECT_TRUE(filters[1].startsWith("Quorvelix file")) << filters[1].toStdString();
    EXPECT_TRUE(filters[qv::app::k_open_filter_all_files].startsWith("All Files")) << filters.back().toStdString();
}

// The recent-file list: every file opened or saved under a name comes to the top of the File menu's
// list (before Exit) and of the Open button's, four at most, and the next start shows them again. An
// entry opens its file; one whose file is gone is told about and leaves the list.
TEST_F(AppCommands, RecentFilesListTheLastFourAndOpenThem) {
    std::vector<std::string> files;
    for (const char* name : {"a.mml", "b.mml", "c.mml", "d.mml", "e.mml"})
        files.push_back(write_file(name, "<math><mi>q</mi></math>"));
    std::size_t next = 0;
    auto o = options();
    o.ask_open_file = [&files, &next] {
        return std::optional<app_options::open_file_choice>({files[next++], qv::app::k_open_filter_all_equations});
    };
    const auto listed = [](CMainFrame* frame) {
        std::vector<std::string> texts;
        for (QAction* item : frame->RecentFileItems()) texts.push_back(item->text().toStdString());
        return texts;
    };
    const std::string saved = (m_folder / "saved.qvf").string();
    {
        CQuorvelixApp& app = start({}, start_result::run, o);
        CMainFrame* frame = app.MainFrame();
        // Nothing opened yet: the one entry says so, disabled.
        ASSERT_EQ(listed(frame), std::vector<std::string>{"Recent File"});
        EXPECT_FALSE(frame->RecentFileItems()[0]->isEnabled());
        for (std::size_t i = 0; i < files.size(); ++i) frame_action(app, "OpenFile")->trigger();
        ASSERT_EQ(windows(app), 6);
        EXPECT_EQ(listed(frame),
                  (std::vector<std::string>{"&1 " + files[4], "&2 " + files[3], "&3 " + files[2], "&4 " + files[1]}));
        // The File menu shows them right above Exit's separator; the Open button's list is the same.
        const QList<QAction*> file_items = frame->menuBar()->actions()[0]->menu()->actions();
        const qsizetype at = file_items.indexOf(frame->RecentFileItems()[3]);
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 2, file_items.size());
        EXPECT_TRUE(file_items[at + 1]->isSeparator());
        EXPECT_EQ(file_items[at + 2]->text(), "E&xit");
        QList<QAction*> button_items = frame->RecentFilesMenu()->actions();
        ASSERT_EQ(button_items.size(), 4);
        EXPECT_EQ(button_items[0]->text().toStdString(), "&1 " + files[4]);
        // A save under a new name comes to the top too.
        ASSERT_TRUE(app.Template().Documents().back()->DoSave(saved, true));
        EXPECT_EQ(listed(frame)[0], "&1 " + saved);
        EXPECT_EQ(listed(frame)[1], "&2 " + files[4]);
        end_app(app);
    }
    // The next start lists them from the settings; an entry opens its file.
    EXPECT_EQ(stored_text(qv::app::k_recent_files_section, "File1", qv::platform::k_profile_root), saved);
    CQuorvelixApp& app = start({}, start_result::run, o);
    CMainFrame* frame = app.MainFrame();
    ASSERT_EQ(listed(frame).size(), 4u);
    EXPECT_EQ(listed(frame)[2], "&3 " + files[3]);
    frame->RecentFileItems()[2]->trigger();
    ASSERT_EQ(windows(app), 2);
    EXPECT_NE(qv::test::content_text(*app.Template().Documents().back()).find("q"), std::string::npos);
    EXPECT_EQ(listed(frame)[0], "&1 " + files[3]);
    // A file gone since: told, no window, and out of the list.
    std::filesystem::remove(files[2]);
    const std::size_t told = message_texts().size();
    frame->RecentFilesMenu()->actions()[3]->trigger();
    EXPECT_EQ(windows(app), 2);
    ASSERT_EQ(message_texts().size(), told + 1);
    EXPECT_NE(message_texts().back().find(files[2]), std::string::npos) << message_texts().back();
    ASSERT_EQ(listed(frame).size(), 3u);
    for (const std::string& entry : listed(frame)) EXPECT_EQ(entry.find(files[2]), std::string::npos) << entry;
}

TEST_F(AppCommands, TheAboutBoxShowsTheVersionAndCloses) {
    CQuorvelixApp& app = start({});
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_EQ(about->windowTitle(), "Quorvelix Pro v7.7 for InDesign");
        about->findChild<QPushButton*>("Close")->click();
    });
    frame_action(app, "About")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(CAboutDlg::VersionLine(), "Version No. : Quorvelix Pro v7.7 for InDesign,  (v7.7.4.27)");
    EXPECT_EQ(CAboutDlg::BuildDateLine(), "Build Date : Feb. 16, 2015");
}

class UpdateCheckWindow : public AppCommands {
protected:
    // How long the check waits for a server that took the connection to answer.
    static constexpr int k_update_timeout_ms = 1500;
    CQuorvelixApp& start_with_server(const std::string& server) {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_string(qv::platform::k_section_settings, qv::app::k_update_server_key, server);
        auto o = options();
        o.update_connect_timeout_ms = 2000;
        o.update_timeout_ms = k_update_timeout_ms;
        return start({}, start_result::run, o);
    }
    // Chooses Check for Update, then keeps the window's event loop going until the answer came.
    // Answers the longest the menu command took to return and how many timer ticks ran meanwhile.
    std::pair<qint64, int> check_and_wait(CQuorvelixApp& app) {
        QSignalSpy finished(&app, &CQuorvelixApp::updateCheckFinished);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        frame_action(app, "CheckForUpdate")->trigger();
        const qint64 returned_after = clock.elapsed();
        EXPECT_TRUE(finished.wait(qv::test::k_wait_limit_ms));
        return {returned_after, ticks};
    }
};

TEST_F(UpdateCheckWindow, AServerThatNeverAnswersDoesNotHoldTheWindow) {
    loopback_http_server server(loopback_http_server::mode::never_answer);
    CQuorvelixApp& app = start_with_server(server.address());
    const auto [returned_after, ticks] = check_and_wait(app);
    // A command that waited for the server would return only once the time-out had run out; a
    // tighter bound would only measure how loaded the machine is.
    EXPECT_LT(returned_after, k_update_timeout_ms) << "the menu command waited for the server";
    // The window's timers ran while the check waited out its 1.5 s.
    EXPECT_GE(ticks, 20);
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_EQ(message_texts()[0], qv::app::k_update_no_connection_message);
    EXPECT_EQ(m_ui.messages()[0].request.caption, "Quorvelix Pro : Check for Update");
    EXPECT_FALSE(app.UpdateCheckRunning());
}

TEST_F(UpdateCheckWindow, NewerSameAndMalformedAnswersAreTold) {
    struct answer_case {
        const char* name;
        std::string body;
        const char* says;
    };
    const answer_case cases[] = {
        {"newer",
         "<?xml version=\"1.0\"?><v><product os=\"win\" name=\"Quorvelix Pro for InDesign\"><version>780</version>"
         "<build>1</build><releasedate>07052016</releasedate></product></v>",
         "The latest version v7.80, released on 07/05/2016 is available."},
        {"same",
         "<?xml version=\"1.0\"?><v><product os=\"win\" name=\"Quorvelix Pro for InDesign\"><version>774</version>"
         "<build>27</build><releasedate>02162015</releasedate></product></v>",
         "You are up to date."},
        {"malformed", "<?xml version=\"1.0\"?><v><product", qv::app::k_update_no_record_message},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        loopback_http_server server(loopback_http_server::mode::reply, loopback_http_server::ok_reply(c.body));
        CQuorvelixApp& app = start_with_server(server.address());
        const std::size_t before = m_ui.messages().size();
        check_and_wait(app);
        ASSERT_EQ(m_ui.messages().size(), before + 1);
        EXPECT_EQ(m_ui.messages().back().request.text.rfind(c.says, 0), 0u) << m_ui.messages().back().request.text;
        end_app(app);
    }
}

TEST_F(UpdateCheckWindow, WithoutAServerTheCommandSaysSoAndConnectsNowhere) {
    CQuorvelixApp& app = start({});
    frame_action(app, "CheckForUpdate")->trigger();
    EXPECT_FALSE(app.UpdateCheckRunning());
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_EQ(message_texts()[0], qv::app::k_update_no_server_message);
}

TEST_F(UpdateCheckWindow, TheStartsAutomaticCheckIsSilentWhenUpToDateAndMovesTheLastCheck) {
    loopback_http_server server(
        loopback_http_server::mode::reply,
        loopback_http_server::ok_reply("<?xml version=\"1.0\"?><v><product os=\"win\" name=\"Quorvelix Pro for "
                                       "InDesign\"><version>774</version><build>27</build><releasedate>02162015"
                                       "</releasedate></product></v>"));
    {
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_string(qv::platform::k_section_settings, qv::app::k_last_check_update_key, "01/01/2020 00:00:00");
    }
    CQuorvelixApp& app = start_with_server(server.address());
    EXPECT_TRUE(app.UpdateCheckRunning() || !server.last_request().empty());
    QSignalSpy finished(&app, &CQuorvelixApp::updateCheckFinished);
    if (app.UpdateCheckRunning()) {
        ASSERT_TRUE(finished.wait(qv::test::k_wait_limit_ms));
    }
    EXPECT_NE(server.last_request().find("GET /verschk/versionwin.xml"), std::string::npos);
    EXPECT_TRUE(message_texts().empty());
    EXPECT_EQ(qv::app::parse_last_check_update(stored_text(
                  qv::platform::k_section_settings, qv::app::k_last_check_update_key, qv::platform::k_profile_root)),
              std::optional<std::time_t>(1'700'000'000));
}

TEST_F(AppCommands, EndingTheProgramWritesTheImportExportOptions) {
    CQuorvelixApp& app = start({});
    ::impexp_options().m_options.ClipboardOLE = 0;
    ::impexp_options().m_options.LaTeXExpPackages = 514;
    EXPECT_EQ(stored_int(qv::platform::k_section_impexp_options, "LaTeXExpPackages"), -1);
    app.ExitInstance();
    EXPECT_EQ(stored_int(qv::platform::k_section_impexp_options, "ClipboardOLE"), 0);
    EXPECT_EQ(stored_int(qv::platform::k_section_impexp_options, "LaTeXExpPackages"), 514);
    // The next start reads them back.
    end_app(app);
    start({});
    EXPECT_EQ(::impexp_options().GetOptions().LaTeXExpPackages, 514);
    ::impexp_options().m_options = impexp_options_t();
}

}  // namespace
