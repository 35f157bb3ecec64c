// Autosave in the running editor: the frame's timer writes every changed document, and the next
// start opens what an editor that ended without closing its windows left behind, each under its name.
#include <QMdiSubWindow>
#include <algorithm>
#include <fstream>

#include "app/commands/command_ids.h"
#include "app/document/active_document.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "support/environment.h"
#include "ui_fixture.h"

namespace {

using namespace qv::ui;
namespace fs = std::filesystem;

constexpr std::int64_t k_start_ms = 1'700'000'000'000;

class AutoSaveWindows : public qv::test::ui_test {
protected:
    void SetUp() override {
        qv::test::ui_test::SetUp();
        qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
        store.write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 1);
        std::string folder;
        ASSERT_TRUE(qv::platform::get_autorecovery_folder(folder));
        m_autosaved = folder;
    }
    app_options autosave_options() {
        app_options o = options();
        o.autosave.clock = [this] { return m_now; };
        o.autosave.observer = [this](std::string_view text, bool written) {
            if (written) m_writes.emplace_back(text);
        };
        return o;
    }
    std::vector<fs::path> autosaved_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_autosaved)) {
            if (entry.path().extension() == ".qvf") files.push_back(entry.path());
        }
        return files;
    }
    static std::string bytes_of(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string qvf_of(qv::app::CQuorvelixDoc& doc) {
        mystring text;
        EXPECT_TRUE(ceqn_export_mgr::write_equation(&doc, &text));
        return std::string(text.data(), text.length());
    }
    QWidget* active_view(CQuorvelixApp& app) { return app.FrameOf(qv::app::get_active_document())->View(); }
    // The timer's tick, and the files it asked for written.
    static void tick(CQuorvelixApp& app) {
        app.OnAutoSaveTimer();
        app.AutoRecovery()->WaitForFileWork();
    }

    std::int64_t m_now = k_start_ms;
    std::vector<std::string> m_writes;
    fs::path m_autosaved;
};

TEST_F(AutoSaveWindows, AnEditIsWrittenFifteenSecondsLaterAndRecoveredAtTheNextStart) {
    CQuorvelixApp& first = start({}, start_result::run, autosave_options());
    tick(first);  // the first tick is skipped
    m_now += 15'000;
    tick(first);
    EXPECT_TRUE(m_writes.empty()) << "written without an edit";

    QTest::keyClicks(active_view(first), "a+b");
    m_now += 15'000;
    tick(first);
    ASSERT_EQ(m_writes.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        m_now += 15'000;
        tick(first);
    }
    EXPECT_EQ(m_writes.size(), 1u) << "written again without an edit";
    const auto files = autosaved_files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(bytes_of(files[0]), m_writes[0]);
    const std::string edited = qvf_of(*qv::app::get_active_document());
    const std::string title = qv::app::get_active_document()->GetTitle();

    // The editor ends without closing its windows, as a crash would leave it.
    m_apps.pop_back();
    CQuorvelixApp& second = start({}, start_result::run, autosave_options());
    QStringList titles;
    for (QMdiSubWindow* window : second.MainFrame()->MdiArea()->subWindowList()) titles << window->windowTitle();
    // No empty equation beside the one that came back.
    ASSERT_EQ(titles.size(), 1) << titles.join(", ").toStdString();
    EXPECT_EQ(titles[0], "Recovered Equation-1[*]");
    qv::app::CQuorvelixDoc* recovered = second.Template().Documents()[0];
    // The same equation under its new title.
    recovered->SetTitle(title);
    EXPECT_EQ(qvf_of(*recovered), edited);
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_EQ(qv::app::get_active_document(), recovered);

    // The recovered window keeps the file until it closes; the user declines to save it.
    EXPECT_EQ(autosaved_files(), files);
    m_ui.push_answer(qv::platform::message_answer::no);
    ASSERT_TRUE(close_frame(second));
    second.AutoRecovery()->WaitForFileWork();
    EXPECT_TRUE(autosaved_files().empty());
    EXPECT_TRUE(fs::is_empty(m_autosaved));
}

TEST_F(AutoSaveWindows, TheFramesTimerWritesTheActiveDocument) {
    app_options o = autosave_options();
    o.autosave.timer_ms = 5;
    o.autosave.interval_ms = 0;
    CQuorvelixApp& app = start({}, start_result::run, o);
    QTest::keyClicks(active_view(app), "x");
    ASSERT_TRUE(qv::test::wait_until([&] { return m_writes.size() == 1; })) << m_writes.size() << " writes";
    EXPECT_EQ(m_writes[0], qvf_of(*qv::app::get_active_document()));
    // Closing the window deletes its file.
    m_ui.push_answer(qv::platform::message_answer::no);
    ASSERT_TRUE(close_frame(app));
    app.AutoRecovery()->WaitForFileWork();
    EXPECT_TRUE(autosaved_files().empty());
}

TEST_F(AutoSaveWindows, WithTheOptionOffNothingIsWrittenOrRecovered) {
    qv::platform::profile_store store(std::string(qv::platform::k_profile_root), m_storage);
    store.write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 0);
    const fs::path left = m_autosaved / "1699999990-1.qvf";
    std::ofstream(left, std::ios::binary) << bytes_of(example("quadratic.qvf"));
    CQuorvelixApp& app = start({}, start_result::run, autosave_options());
    EXPECT_EQ(app.MainFrame()->MdiArea()->subWindowList().size(), 1);
    QTest::keyClicks(active_view(app), "x");
    for (int i = 0; i < 3; ++i) {
        m_now += 15'000;
        tick(app);
    }
    EXPECT_TRUE(m_writes.empty());
    EXPECT_EQ(autosaved_files(), std::vector<fs::path>{left});
}

TEST_F(AutoSaveWindows, SwitchedOnWhileAnEquationIsOpenThatEquationIsRecovered) {
    qv::platform::profile_store(std::string(qv::platform::k_profile_root), m_storage)
        .write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 0);
    CQuorvelixApp& first = start({}, start_result::run, autosave_options());
    tick(first);  // the first tick is skipped
    QTest::keyClicks(active_view(first), "a+b");
    m_now += 15'000;
    tick(first);
    EXPECT_TRUE(m_writes.empty()) << "written while switched off";

    // Switched on in the preferences: the equation open since before is covered from the next tick.
    first.Profile().write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 1);
    QTest::keyClicks(active_view(first), "c");
    m_now += 55'000;
    tick(first);
    ASSERT_EQ(m_writes.size(), 1u);
    const std::string edited = qvf_of(*qv::app::get_active_document());
    const std::string title = qv::app::get_active_document()->GetTitle();
    EXPECT_EQ(m_writes[0], edited);

    // Ended as kill -9 ends it: the next start opens the equation again.
    m_apps.pop_back();
    CQuorvelixApp& second = start({}, start_result::run, autosave_options());
    const auto docs = second.Template().Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->GetTitle(), "Recovered Equation-1");
    docs[0]->SetTitle(title);
    EXPECT_EQ(qvf_of(*docs[0]), edited);
}

// Two files open, recovery switched on, both changed, the timer past its interval, then a crash:
// the next start opens both again in windows named after their files, changed, and no empty one
// beside them; a file named again on the command line is not opened a second time beside its
// changes. Saving one writes its own file.
TEST_F(AutoSaveWindows, EveryChangedFileComesBackUnderItsNameAfterACrash) {
    qv::platform::profile_store(std::string(qv::platform::k_profile_root), m_storage)
        .write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 0);
    const fs::path files = m_folder / "user";
    fs::create_directories(files);
    const std::string original = bytes_of(example("quadratic.qvf"));
    const std::string first_file = (files / "first.qvf").string(), second_file = (files / "second.qvf").string();
    std::ofstream(first_file, std::ios::binary) << original;
    std::ofstream(second_file, std::ios::binary) << original;
    CQuorvelixApp& first = start({first_file, second_file}, start_result::run, autosave_options());
    ASSERT_EQ(first.Template().Documents().size(), 2u);
    tick(first);  // the first tick is skipped
    first.Profile().write_int(qv::platform::k_section_settings, "CheckAutoRecover2", 1);
    std::vector<std::string> edited;
    for (qv::app::CQuorvelixDoc* doc : first.Template().Documents()) {
        QTest::keyClicks(first.FrameOf(doc)->View(), doc == first.Template().Documents()[0] ? "a" : "b");
        edited.push_back(qvf_of(*doc));
    }
    // The second file's window is the active one; the first one's changes are written all the same.
    ASSERT_EQ(qv::app::get_active_document(), first.Template().Documents()[1]);
    m_now += 15'000;
    tick(first);
    ASSERT_EQ(m_writes.size(), 2u);
    ASSERT_EQ(autosaved_files().size(), 2u);

    m_apps.pop_back();
    CQuorvelixApp& second = start({second_file}, start_result::run, autosave_options());
    const auto docs = second.Template().Documents();
    ASSERT_EQ(docs.size(), 2u);
    const std::string names[] = {first_file, second_file};
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(docs[i]->GetPathName(), names[i]);
        EXPECT_EQ(second.FrameOf(docs[i])->windowTitle().toStdString(), fs::path(names[i]).filename().string() + "[*]");
        EXPECT_TRUE(second.FrameOf(docs[i])->isWindowModified());
        EXPECT_EQ(qvf_of(*docs[i]), edited[i]);
    }
    // The file named at the start is the window that came back with its changes.
    EXPECT_EQ(qv::app::get_active_document(), docs[1]);
    EXPECT_EQ(second.MainFrame()->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(bytes_of(first_file), original);

    second.MainFrame()->MdiArea()->setActiveSubWindow(second.FrameOf(docs[0]));
    qv::app::set_active_document(docs[0]);
    second.MainFrame()->UpdateCommandStates();
    second.MainFrame()->CommandAction(qv::app::cmd::save)->trigger();
    EXPECT_FALSE(docs[0]->IsModified());
    // The file holds the equation as it came back.
    EXPECT_EQ(bytes_of(first_file), qvf_of(*docs[0]));
    EXPECT_EQ(qvf_of(*docs[0]), edited[0]);
}

// A file opened, changed, autosaved, changed again and saved with the Save command, then the editor ended before
// its next tick as a crash ends it: the next start brings no older equation back under the file's name, and the file
// holds what was saved.
TEST_F(AutoSaveWindows, ASavedFileIsNotOverwrittenByItsOlderAutosaveAfterACrash) {
    const fs::path files = m_folder / "user";
    fs::create_directories(files);
    const std::string paper = (files / "paper.qvf").string();
    std::ofstream(paper, std::ios::binary) << bytes_of(example("quadratic.qvf"));
    CQuorvelixApp& first = start({paper}, start_result::run, autosave_options());
    ASSERT_EQ(first.Template().Documents().size(), 1u);
    qv::app::CQuorvelixDoc* doc = first.Template().Documents()[0];
    tick(first);  // the first tick is skipped
    QTest::keyClicks(active_view(first), "a");
    m_now += 15'000;
    tick(first);
    ASSERT_EQ(m_writes.size(), 1u);
    ASSERT_EQ(autosaved_files().size(), 1u);
    QTest::keyClicks(active_view(first), "b");
    const std::string saved = qvf_of(*doc);
    first.MainFrame()->UpdateCommandStates();
    first.MainFrame()->CommandAction(qv::app::cmd::save)->trigger();
    ASSERT_FALSE(doc->IsModified());
    first.AutoRecovery()->WaitForFileWork();
    EXPECT_TRUE(autosaved_files().empty()) << "the autosave file outlived the save";

    m_apps.pop_back();
    CQuorvelixApp& second = start({}, start_result::run, autosave_options());
    for (qv::app::CQuorvelixDoc* again : second.Template().Documents()) {
        EXPECT_NE(again->GetPathName(), paper);
        EXPECT_FALSE(again->IsModified());
    }
    EXPECT_EQ(bytes_of(paper), saved);
}

}  // namespace
