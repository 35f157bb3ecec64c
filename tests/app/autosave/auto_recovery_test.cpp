#include "app/autosave/auto_recovery.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/document/doc_save.h"
#include "app/document/doc_template.h"
#include "app/document/doc_test_support.h"
#include "support/key_script.h"

namespace {

using namespace qv::app;
using qv::platform::file_lock;
using qv::platform::message_answer;
using qv::test::normalized_qvf;
using qv::test::qvf_text_of;
using qv::test::read_bytes;
using qv::test::write_bytes;
namespace fs = std::filesystem;

constexpr std::int64_t k_start_ms = 1'700'000'000'000;
constexpr std::int64_t k_second = 1000;

// The service told of every saved document while this lives, as the editor tells it.
class saved_documents_told {
public:
    explicit saved_documents_told(auto_recovery_service& s) {
        set_saved_document_listener([&s](CQuorvelixDoc& doc) { s.DocumentSaved(&doc); });
    }
    ~saved_documents_told() { set_saved_document_listener(nullptr); }
    saved_documents_told(const saved_documents_told&) = delete;
    saved_documents_told& operator=(const saved_documents_told&) = delete;
};

class AutoRecoveryTest : public qv::test::document_test {
protected:
    void SetUp() override {
        qv::test::document_test::SetUp();
        timing_.clock = [this] { return now_; };
        timing_.observer = [this](std::string_view text, bool written) {
            if (written) writes_.emplace_back(text);
        };
        std::string folder;
        ASSERT_TRUE(qv::platform::get_autorecovery_folder(folder));
        folder_ = folder;
    }

    std::unique_ptr<auto_recovery_service> service(bool enabled = true) {
        return std::make_unique<auto_recovery_service>(timing_, [enabled] { return enabled; });
    }
    // A new document with a view that cannot be seen, attached to the service.
    CQuorvelixDoc* new_document(auto_recovery_service& s) {
        CQuorvelixDoc* doc = documents_.OpenDocumentFile(nullptr);
        s.Attach(doc);
        return doc;
    }
    static void edit(CQuorvelixDoc& doc, const std::string& text = "x+1") {
        std::string error;
        ASSERT_TRUE(qv::test::run_key_step(doc, "type " + text, error)) << error;
        ASSERT_TRUE(doc.autosave_due);
    }
    // Ticks at a moment (ms from the start), and waits for the files the tick asked for.
    void tick_at(auto_recovery_service& s, std::int64_t ms) {
        now_ = k_start_ms + ms;
        s.OnTimer();
        s.WaitForFileWork();
    }
    // The file a name file beside an autosave file names.
    static std::string named_in(const fs::path& name_file) {
        const std::string text = read_bytes(name_file);
        return text.substr(0, text.find('\0'));
    }
    std::vector<std::string> names_in_folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string written_text(CQuorvelixDoc& doc) {
        mystring text;
        EXPECT_TRUE(ceqn_export_mgr::write_equation(&doc, &text));
        return std::string(text.data(), text.length());
    }

    std::int64_t now_ = k_start_ms;
    autosave_timing timing_;
    std::vector<std::string> writes_;
    fs::path folder_;
    CQuorvelixDocTemplate documents_;
};

TEST_F(AutoRecoveryTest, AnEditIsWrittenOnceAfterTheIntervalAndNothingWithoutOne) {
    auto s = service();
    CQuorvelixDoc* doc = new_document(*s);
    tick_at(*s, 0);  // the first tick after start-up does nothing
    tick_at(*s, 15 * k_second);
    tick_at(*s, 30 * k_second);
    EXPECT_TRUE(writes_.empty());
    EXPECT_TRUE(names_in_folder().empty());

    edit(*doc);
    tick_at(*s, 45 * k_second);
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_FALSE(doc->autosave_due);
    const std::string name = std::to_string((k_start_ms + 45 * k_second) / 1000) + "-1";
    EXPECT_EQ(names_in_folder(), (std::vector<std::string>{name + ".lock", name + ".qvf"}));
    // The file holds exactly the equation's QVF text.
    EXPECT_EQ(read_bytes(folder_ / (name + ".qvf")), written_text(*doc));
    tick_at(*s, 46 * k_second);
    EXPECT_EQ(writes_.size(), 1u);

    // Edited again soon after a write: written once the interval since that write has passed,
    // into the same file, and then no more.
    edit(*doc, "y");
    tick_at(*s, 50 * k_second);
    tick_at(*s, 59 * k_second);
    EXPECT_EQ(writes_.size(), 1u);
    tick_at(*s, 60 * k_second);
    ASSERT_EQ(writes_.size(), 2u);
    EXPECT_EQ(read_bytes(folder_ / (name + ".qvf")), written_text(*doc));
    EXPECT_NE(writes_[0], writes_[1]);
    tick_at(*s, 75 * k_second);
    tick_at(*s, 90 * k_second);
    EXPECT_EQ(writes_.size(), 2u);
    EXPECT_EQ(names_in_folder().size(), 2u);
}

TEST_F(AutoRecoveryTest, NothingIsWrittenThatIsOffOrSaved) {
    {
        SCOPED_TRACE("the option off");
        auto s = service(false);
        CQuorvelixDoc* doc = new_document(*s);
        edit(*doc);
        for (int i = 0; i < 4; ++i) tick_at(*s, i * 20 * k_second);
        EXPECT_EQ(s->RecordOf(doc)->Editor(), nullptr);
        EXPECT_FALSE(s->RecordOf(doc)->SaveIfDue());
    }
    {
        SCOPED_TRACE("saved");
        auto s = service();
        CQuorvelixDoc* doc = new_document(*s);
        edit(*doc);
        doc->MarkNotModified();
        for (int i = 0; i < 4; ++i) tick_at(*s, i * 20 * k_second);
    }
    EXPECT_TRUE(writes_.empty());
}

TEST_F(AutoRecoveryTest, SwitchedOnWhileADocumentIsOpenItIsCoveredToo) {
    bool on = false;
    auto s = std::make_unique<auto_recovery_service>(timing_, [&on] { return on; });
    CQuorvelixDoc* doc = new_document(*s);
    ASSERT_EQ(s->RecordOf(doc)->Editor(), nullptr);
    tick_at(*s, 0);
    edit(*doc);
    tick_at(*s, 20 * k_second);
    EXPECT_TRUE(writes_.empty());

    on = true;
    edit(*doc, "y");
    tick_at(*s, 40 * k_second);
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_EQ(s->RecordOf(doc)->Editor(), doc);
    EXPECT_EQ(read_bytes(s->RecordOf(doc)->Path()), written_text(*doc));
    // Closed, its file goes as any other's.
    const std::string path = s->RecordOf(doc)->Path();
    s->Detach(doc);
    s->WaitForFileWork();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(AutoRecoveryTest, AFailedWriteKeepsTheChangeMarkAndIsTriedAgainLater) {
    auto s = service();
    CQuorvelixDoc* doc = new_document(*s);
    tick_at(*s, 0);
    edit(*doc);
    tick_at(*s, 15 * k_second);
    ASSERT_EQ(writes_.size(), 1u);
    const fs::path file = s->RecordOf(doc)->Path();
    // A folder in the file's place makes the rename fail.
    fs::remove(file);
    fs::create_directory(file);
    edit(*doc, "z");
    tick_at(*s, 30 * k_second);
    EXPECT_EQ(writes_.size(), 1u);
    EXPECT_TRUE(doc->autosave_due);
    fs::remove(file);
    // Not at every tick: one interval after the failed attempt.
    tick_at(*s, 40 * k_second);
    EXPECT_EQ(writes_.size(), 1u);
    tick_at(*s, 45 * k_second);
    ASSERT_EQ(writes_.size(), 2u);
    EXPECT_FALSE(doc->autosave_due);
    EXPECT_EQ(read_bytes(file), written_text(*doc));
    // No temporary file is left behind by the failed write.
    EXPECT_EQ(names_in_folder().size(), 2u);
}

TEST_F(AutoRecoveryTest, DocumentsOfOneSecondGetTheirOwnNumbersAndCloseDeletesTheirFiles) {
    auto s = service();
    CQuorvelixDoc* first = new_document(*s);
    CQuorvelixDoc* second = new_document(*s);
    tick_at(*s, 0);
    edit(*first);
    edit(*second);
    tick_at(*s, 20 * k_second);
    tick_at(*s, 20 * k_second);
    const std::string stem = (folder_ / std::to_string((k_start_ms + 20 * k_second) / 1000)).string();
    EXPECT_EQ(s->RecordOf(first)->Path(), stem + "-1.qvf");
    EXPECT_EQ(s->RecordOf(second)->Path(), stem + "-2.qvf");
    EXPECT_EQ(names_in_folder().size(), 4u);

    s->Detach(first);
    s->WaitForFileWork();
    EXPECT_FALSE(fs::exists(stem + "-1.qvf"));
    EXPECT_FALSE(fs::exists(stem + "-1.lock"));
    EXPECT_TRUE(fs::exists(stem + "-2.qvf"));
    // The first tick after a close is skipped.
    edit(*second, "w");
    tick_at(*s, 40 * k_second);
    EXPECT_EQ(writes_.size(), 2u);
    tick_at(*s, 55 * k_second);
    EXPECT_EQ(writes_.size(), 3u);
    // Attaching anew (a file opened into the document) deletes the file it had.
    s->Attach(second);
    s->WaitForFileWork();
    EXPECT_TRUE(names_in_folder().empty());
}

// Two files open and changed, and an equation never saved: the tick writes each of them, the
// background ones too, and the start after a crash opens each again under the file it stood for,
// changed, so that Save writes that file; the one never saved comes back numbered.
TEST_F(AutoRecoveryTest, EveryChangedDocumentComesBackAfterACrashUnderItsOwnFile) {
    const std::string first_file = file("first.qvf", example_);
    const std::string second_file = file("second.qvf", example_);
    auto s = service();
    std::vector<CQuorvelixDoc*> docs;
    for (const std::string& path : {first_file, second_file}) {
        docs.push_back(documents_.OpenDocumentFile(&path));
        ASSERT_NE(docs.back(), nullptr);
        s->Attach(docs.back());
    }
    docs.push_back(new_document(*s));
    tick_at(*s, 0);
    edit(*docs[0], "a");
    edit(*docs[1], "b");
    edit(*docs[2], "c");
    tick_at(*s, 20 * k_second);
    ASSERT_EQ(writes_.size(), 3u);
    std::vector<std::string> edited;
    for (CQuorvelixDoc* doc : docs) {
        EXPECT_FALSE(doc->autosave_due);
        edited.push_back(qvf_text_of(*doc));
    }
    const std::string stem = std::to_string((k_start_ms + 20 * k_second) / 1000);
    EXPECT_EQ(named_in(folder_ / (stem + "-1.name")), first_file);
    EXPECT_EQ(named_in(folder_ / (stem + "-2.name")), second_file);
    EXPECT_FALSE(fs::exists(folder_ / (stem + "-3.name")));

    // Killed: the records end without deleting anything, as a process that ends does.
    s.reset();
    CQuorvelixDocTemplate next_start;
    auto again = service();
    const auto result = again->RecoverAutoSavedDocuments([&] {
        CQuorvelixDoc* doc = next_start.OpenDocumentFile(nullptr);
        again->Attach(doc);
        return doc;
    });
    EXPECT_EQ(result.opened, 3);
    const std::vector<CQuorvelixDoc*> back = next_start.Documents();
    ASSERT_EQ(back.size(), 3u);
    const std::string titles[] = {first_file, second_file, "Recovered Equation-1"};
    const std::string paths[] = {first_file, second_file, ""};
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i]->GetTitle(), titles[i]);
        EXPECT_EQ(back[i]->GetPathName(), paths[i]);
        EXPECT_TRUE(back[i]->IsModified());
        EXPECT_EQ(qvf_text_of(*back[i]), edited[i]);
    }
    // The user's files are as they were until the user saves.
    EXPECT_EQ(read_bytes(first_file), example_);
    EXPECT_EQ(read_bytes(second_file), example_);

    // Save writes the file the document came back as, and its autosave file goes with the save, as the
    // editor has the service told of it.
    const saved_documents_told told(*again);
    const std::string adopted = again->RecordOf(back[0])->Path();
    ASSERT_TRUE(fs::exists(adopted));
    ASSERT_TRUE(back[0]->DoSave(back[0]->GetPathName(), true));
    EXPECT_EQ(qv::test::normalized_qvf(read_bytes(first_file)), edited[0]);
    again->WaitForFileWork();
    EXPECT_FALSE(fs::exists(adopted));
    EXPECT_FALSE(fs::exists(fs::path(adopted).replace_extension(".name")));
    EXPECT_TRUE(fs::exists(again->RecordOf(back[1])->Path()));
    for (CQuorvelixDoc* doc : back) again->Detach(doc);
    again->WaitForFileWork();
    EXPECT_TRUE(names_in_folder().empty());
}

// Saved under another name, a document's next write names the new file; saved and not changed
// since, it has no file to come back from.
TEST_F(AutoRecoveryTest, TheNameFollowsSaveAsAndASavedDocumentLeavesNoFile) {
    const std::string opened = file("opened.qvf", example_);
    const std::string renamed = (dir_ / "renamed.qvf").string();
    auto s = service();
    CQuorvelixDoc* doc = documents_.OpenDocumentFile(&opened);
    ASSERT_NE(doc, nullptr);
    s->Attach(doc);
    tick_at(*s, 0);
    edit(*doc);
    tick_at(*s, 20 * k_second);
    ASSERT_EQ(writes_.size(), 1u);
    const fs::path autosaved = s->RecordOf(doc)->Path();
    const fs::path name = fs::path(autosaved).replace_extension(".name");
    EXPECT_EQ(named_in(name), opened);

    ASSERT_TRUE(doc->DoSave(renamed, true));
    tick_at(*s, 25 * k_second);
    EXPECT_FALSE(fs::exists(autosaved)) << "saved, the file would only bring back what is saved";
    EXPECT_FALSE(fs::exists(name));
    edit(*doc, "z");
    tick_at(*s, 40 * k_second);
    ASSERT_EQ(writes_.size(), 2u);
    EXPECT_EQ(s->RecordOf(doc)->Path(), autosaved.string());
    EXPECT_EQ(named_in(name), renamed);
    EXPECT_EQ(read_bytes(autosaved), written_text(*doc));
}

// The thread that does the file work held at the start of each piece of it until let go.
class file_work_gate {
public:
    std::function<void()> pass() {
        return [this] {
            std::unique_lock lock(m_mutex);
            m_open.wait(lock, [this] { return m_let_go; });
        };
    }
    void let_go() {
        {
            std::lock_guard lock(m_mutex);
            m_let_go = true;
        }
        m_open.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_let_go = false;
};

// The files are written on a thread of their own, in the order asked: a document saved or closed while its
// autosave is still waiting for the disk leaves no autosave file (nor name, nor lock once closed) behind, whatever
// the order in which the disk gets to them.
TEST_F(AutoRecoveryTest, ARemovalAskedAfterAWriteStillUnderWayLeavesNoFile) {
    enum class then { saved, closed };
    struct row {
        const char* name;
        then step;
        std::vector<std::string> left;  // what the folder holds afterwards
    };
    const std::string stem = std::to_string((k_start_ms + 15 * k_second) / 1000) + "-1";
    for (const row& r : {row{"saved", then::saved, {stem + ".lock"}}, row{"closed", then::closed, {}}}) {
        SCOPED_TRACE(r.name);
        const std::string opened = file("opened.qvf", example_);
        file_work_gate gate;
        timing_.file_work_starts = gate.pass();
        auto s = service();
        const saved_documents_told told(*s);
        CQuorvelixDoc* doc = documents_.OpenDocumentFile(&opened);
        ASSERT_NE(doc, nullptr);
        s->Attach(doc);
        s->OnTimer();
        edit(*doc);
        now_ = k_start_ms + 15 * k_second;
        s->OnTimer();
        // The write is asked and held before it reaches the disk.
        EXPECT_FALSE(doc->autosave_due);
        // (Nothing here may end the test while the thread is held: the service's end would wait for it.)
        if (r.step == then::saved) {
            EXPECT_TRUE(doc->DoSave(opened, true));
        } else {
            s->Detach(doc);
        }
        gate.let_go();
        s->WaitForFileWork();
        EXPECT_EQ(names_in_folder(), r.left);
        EXPECT_EQ(writes_.size(), 1u) << "the write itself happened";
        s->Detach(doc);
        s.reset();
        EXPECT_TRUE(names_in_folder().empty());
        documents_.CloseDocument(doc);
        writes_.clear();
        timing_.file_work_starts = nullptr;
    }
}

// The program's end waits for the writes asked before it, the one under way and those behind it: each equation is
// on the disk, whole.
TEST_F(AutoRecoveryTest, TheServicesEndWaitsForTheWritesAskedBeforeIt) {
    file_work_gate gate;
    timing_.file_work_starts = gate.pass();
    auto s = service();
    const std::vector<CQuorvelixDoc*> docs = {new_document(*s), new_document(*s)};
    s->OnTimer();
    edit(*docs[0], "a");
    edit(*docs[1], "b");
    now_ = k_start_ms + 15 * k_second;
    s->OnTimer();
    std::vector<std::pair<fs::path, std::string>> expected;
    for (CQuorvelixDoc* doc : docs) expected.emplace_back(s->RecordOf(doc)->Path(), written_text(*doc));
    std::thread later([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.let_go();
    });
    s.reset();
    later.join();
    for (const auto& [file, text] : expected) EXPECT_EQ(read_bytes(file), text) << file;
}

// ---------------------------------------------------------------------------------------------

class RecoveryTest : public AutoRecoveryTest {
protected:
    std::string put(const std::string& name, std::string_view bytes) {
        write_bytes(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    std::string empty_equation() {
        CQuorvelixDoc* doc = documents_.OpenDocumentFile(nullptr);
        const std::string text = written_text(*doc);
        documents_.CloseDocument(doc);
        return text;
    }
    std::function<CQuorvelixDoc*()> file_new(auto_recovery_service& s) {
        return [this, &s] { return new_document(s); };
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (CQuorvelixDoc* doc : documents_.Documents()) t.push_back(doc->GetTitle());
        return t;
    }
};

TEST_F(RecoveryTest, EachFileOfAnEndedEditorOpensAsARecoveredEquationThatKeepsItsFile) {
    const std::string first = put("1699999990-1.qvf", example_);
    const std::string second = put("1699999990-2.qvf", example_);
    const std::string live = put("1699999999-1.qvf", example_);
    // An editor that still runs holds the lock of its file.
    file_lock running;
    bool exists = false;
    ASSERT_TRUE(running.create(folder_ / "1699999999-1.lock", exists));

    auto s = service();
    const auto result = s->RecoverAutoSavedDocuments(file_new(*s));
    EXPECT_EQ(result.opened, 2);
    EXPECT_EQ(result.live, 1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Recovered Equation-1", "Recovered Equation-2"}));
    for (CQuorvelixDoc* doc : documents_.Documents()) {
        EXPECT_EQ(qvf_text_of(*doc), expected_);
        // Saved nowhere: closing it asks, and it is not named after any file.
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), "");
    }
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(read_bytes(live), example_);

    // The recovered documents own the files now: another start leaves them alone...
    CQuorvelixDoc* recovered = documents_.Documents()[0];
    EXPECT_EQ(s->RecordOf(recovered)->Path(), first);
    auto other_start = service();
    const auto again = other_start->RecoverAutoSavedDocuments([] { return nullptr; });
    EXPECT_EQ(again.live, 3);
    EXPECT_EQ(again.opened, 0);
    // ...and closing one deletes its file.
    s->Detach(recovered);
    s->WaitForFileWork();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(RecoveryTest, ShiftHeldAsksBeforeDiscarding) {
    struct row {
        message_answer answer;
        int opened;
        bool files_left;
    };
    for (const row& r : {row{message_answer::yes, 0, false}, row{message_answer::no, 3, true}}) {
        SCOPED_TRACE(r.opened);
        for (const char* name : {"1699999990-1.qvf", "1699999990-2.qvf", "1699999991-1.qvf"}) put(name, example_);
        put("1699999990-1.name", (dir_ / "named.qvf").string());
        ui_.set_key_down(qv::platform::modifier_key::shift, true);
        ui_.push_answer(r.answer);
        auto s = service();
        const auto result = s->RecoverAutoSavedDocuments(file_new(*s));
        ui_.set_key_down(qv::platform::modifier_key::shift, false);
        EXPECT_EQ(result.opened, r.opened);
        EXPECT_EQ(static_cast<int>(documents_.Documents().size()), r.opened);
        ASSERT_FALSE(ui_.messages().empty());
        EXPECT_NE(ui_.messages().back().request.text.find("discard the 3 "), std::string::npos);
        EXPECT_EQ(!names_in_folder().empty(), r.files_left);
        for (CQuorvelixDoc* doc : documents_.Documents()) s->Detach(doc);
        for (CQuorvelixDoc* doc : documents_.Documents()) documents_.CloseDocument(doc);
        s->WaitForFileWork();
        EXPECT_TRUE(names_in_folder().empty());
    }
}

TEST_F(RecoveryTest, UnreadableFilesAreDeletedOnlyWhenTheUserAgrees) {
    const std::string broken = put("1699999990-1.qvf", "\\INFORMATION{ not an equation");
    const std::string torn = put("1699999990-2.qvf", example_.substr(0, example_.size() / 2));
    const std::string empty = put("1699999990-3.qvf", empty_equation());
    put("1699999990-4.qvf", example_);
    {
        ui_.push_answer(message_answer::no);
        auto s = service();
        const auto result = s->RecoverAutoSavedDocuments(file_new(*s));
        EXPECT_EQ(result.opened, 1);
        EXPECT_EQ(result.kept, 2);
        EXPECT_EQ(result.discarded, 1);
        // The counter counts only the windows that opened.
        EXPECT_EQ(titles(), std::vector<std::string>{"Recovered Equation-1"});
        ASSERT_EQ(ui_.messages().size(), 1u);
        const std::string& question = ui_.messages()[0].request.text;
        EXPECT_NE(question.find("1699999990-1.qvf"), std::string::npos) << question;
        EXPECT_NE(question.find("1699999990-2.qvf"), std::string::npos) << question;
        EXPECT_TRUE(fs::exists(broken));
        EXPECT_TRUE(fs::exists(torn));
        EXPECT_FALSE(fs::exists(empty));
    }
    ui_.push_answer(message_answer::yes);
    auto s = service();
    const auto result = s->RecoverAutoSavedDocuments(file_new(*s));
    EXPECT_EQ(result.discarded, 2);
    EXPECT_FALSE(fs::exists(broken));
    EXPECT_FALSE(fs::exists(torn));
}

TEST_F(RecoveryTest, WhatKilledEditorsLeftBesideTheirFilesIsClearedAway) {
    // An editor killed before its first write (a lock alone, or with a name left by a delete the
    // kill cut short) and one killed while writing (a temporary file beside its file and its name).
    const std::string named = (dir_ / "named.qvf").string();
    put("1699999980-1.lock", "");
    put("1699999980-1.name", named);
    put(".1699999980-1.qvf.Ab12Cd", "half");
    put("1699999981-1.qvf", example_);
    put("1699999981-1.lock", "");
    put("1699999981-1.name", named);
    put(".1699999981-1.qvf.Ef34Gh", "half");
    put(".1699999981-1.name.Mn78Op", "half");
    // A running editor's temporary and name stay.
    put("1699999982-1.qvf", example_);
    put("1699999982-1.name", named);
    file_lock running;
    bool exists = false;
    ASSERT_TRUE(running.create(folder_ / "1699999982-1.lock", exists));
    put(".1699999982-1.qvf.Ij56Kl", "half");

    auto s = service();
    EXPECT_EQ(s->RecoverAutoSavedDocuments(file_new(*s)).opened, 1);
    EXPECT_EQ(titles(), std::vector<std::string>{named});
    EXPECT_EQ(names_in_folder(), (std::vector<std::string>{".1699999982-1.qvf.Ij56Kl", "1699999981-1.lock",
                                                           "1699999981-1.name", "1699999981-1.qvf", "1699999982-1.lock",
                                                           "1699999982-1.name", "1699999982-1.qvf"}));
}

// ---------------------------------------------------------------------------------------------

// A document saved, or its file changed, and the editor killed before its next tick. The editor's side runs in a
// child process: "paper.qvf" opened, changed ("a"), autosaved at a tick, changed again ("b"), then the step of the
// row, and SIGKILL (from this process once the child says it is done, or in the middle of the save where the row
// says so). The start after it, in this process, brings back what the autosave holds only where nothing newer was
// saved since: under the file's name while the file is still the one the autosave was taken beside, else untitled,
// so that nothing is lost; and Save then never writes an older equation over the newer file.
class SaveThenKill : public AutoRecoveryTest {
protected:
    enum class step {
        save,                  // Save
        save_as,               // Save As "other.qvf"
        save_copy,             // Save a Copy as "copy.qvf": the document is still changed
        failed_save,           // Save, and the writer fails
        killed_within_save,    // Save, killed after the file took its name and before the autosave file went
        changed_elsewhere,     // another program writes "paper.qvf" after the autosave
        edited_after_save,     // Save, then "c" and a tick
        saved_before_any_tick  // Save before the autosave wrote anything ("a" only, no tick)
    };
    enum class comes_back { nothing, as_the_file, untitled };
    enum class equation { original, a, ab, abc, other_program };

    std::string paper() const { return (dir_ / "paper.qvf").string(); }
    std::string other() const { return (dir_ / "other.qvf").string(); }

    // The editor's side; answers the exit status when a step did not go as it should (else it is killed).
    int editor_session(step then, int ready) {
        CQuorvelixDocTemplate documents;
        auto s = service();
        if (then == step::killed_within_save) {
            set_saved_document_listener([](CQuorvelixDoc&) { ::raise(SIGKILL); });
        } else {
            set_saved_document_listener([&s](CQuorvelixDoc& doc) { s->DocumentSaved(&doc); });
        }
        const std::string path = paper();
        CQuorvelixDoc* doc = documents.OpenDocumentFile(&path);
        if (doc == nullptr) return 10;
        s->Attach(doc);
        std::string error;
        const auto type = [&](const char* keys) {
            return qv::test::run_key_step(*doc, std::string("type ") + keys, error);
        };
        tick_at(*s, 0);
        if (!type("a")) return 11;
        if (then == step::saved_before_any_tick) {
            if (!doc->DoSave(path, true)) return 12;
        } else {
            tick_at(*s, 15 * k_second);
            if (writes_.size() != 1) return 13;
            if (!type("b")) return 14;
        }
        switch (then) {
            case step::save:
            case step::killed_within_save:
                if (!doc->DoSave(path, true)) return 15;
                break;
            case step::save_as:
                if (!doc->DoSave(other(), true)) return 15;
                break;
            case step::save_copy:
                if (!doc->SaveCopyAs((dir_ / "copy.qvf").string(), 0) || doc->modified == 0) return 15;
                break;
            case step::failed_save:
                replace_save_writer(save_native, [](CQuorvelixDoc&, const fs::path&, std::string& reason) {
                    reason = "the disk is full";
                    return false;
                });
                if (doc->DoSave(path, true) || doc->modified == 0) return 15;
                break;
            case step::edited_after_save:
                if (!doc->DoSave(path, true) || !type("c")) return 15;
                tick_at(*s, 30 * k_second);
                break;
            case step::changed_elsewhere:
            case step::saved_before_any_tick:
                break;
        }
        s->WaitForFileWork();
        const char done = 1;
        if (::write(ready, &done, 1) != 1) return 16;
        ::pause();
        return 17;
    }
    // The equations as the editor's side makes them.
    std::string text_of(equation e) {
        if (e == equation::other_program) return normalized_qvf(other_program_);
        CQuorvelixDocTemplate documents;
        const std::string path = file("expected.qvf", example_);
        CQuorvelixDoc* doc = documents.OpenDocumentFile(&path);
        std::string error;
        const char* keys[] = {"", "a", "ab", "abc"};
        if (e != equation::original) {
            EXPECT_TRUE(qv::test::run_key_step(*doc, std::string("type ") + keys[static_cast<int>(e)], error)) << error;
        }
        const std::string text = qvf_text_of(*doc);
        fs::remove(path);
        return text;
    }

    std::string other_program_ = read_bytes(qv::test::example_path("radicals.qvf"));
};

TEST_F(SaveThenKill, NoStartBringsBackAnOlderEquationUnderTheNameOfANewerFile) {
    struct row {
        const char* name;
        step then;
        comes_back back;
        equation recovered;         // the equation of the document that comes back (none: not asked)
        equation paper_after_save;  // "paper.qvf" once that document is saved (untitled: under another name)
    };
    const row rows[] = {
        {"save", step::save, comes_back::nothing, equation::original, equation::ab},
        {"save as", step::save_as, comes_back::nothing, equation::original, equation::original},
        {"save a copy", step::save_copy, comes_back::as_the_file, equation::a, equation::a},
        {"failed save", step::failed_save, comes_back::as_the_file, equation::a, equation::a},
        {"killed within the save", step::killed_within_save, comes_back::untitled, equation::a, equation::ab},
        {"changed by another program", step::changed_elsewhere, comes_back::untitled, equation::a,
         equation::other_program},
        {"edited after the save", step::edited_after_save, comes_back::as_the_file, equation::abc, equation::abc},
        {"saved before any tick", step::saved_before_any_tick, comes_back::nothing, equation::original, equation::a},
    };
    // A row that fails stops there; the next one runs all the same.
    const auto run = [&](const row& r) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file("paper.qvf", example_);
        fs::remove(other());
        writes_.clear();

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::_exit(editor_session(r.then, ready[1]));
        }
        ::close(ready[1]);
        char done = 0;
        const bool said_done = ::read(ready[0], &done, 1) == 1;
        ::close(ready[0]);
        if (said_done && r.then == step::changed_elsewhere) write_bytes(paper(), other_program_);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the editor's side stopped at step " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(said_done, r.then != step::killed_within_save);

        CQuorvelixDocTemplate next_start;
        auto again = service();
        const saved_documents_told told(*again);
        again->RecoverAutoSavedDocuments([&] {
            CQuorvelixDoc* doc = next_start.OpenDocumentFile(nullptr);
            again->Attach(doc);
            return doc;
        });
        const std::vector<CQuorvelixDoc*> back = next_start.Documents();
        ASSERT_EQ(back.size(), r.back == comes_back::nothing ? 0u : 1u);
        if (!back.empty()) {
            CQuorvelixDoc& doc = *back[0];
            const bool as_the_file = r.back == comes_back::as_the_file;
            EXPECT_EQ(doc.GetPathName(), as_the_file ? paper() : "");
            EXPECT_EQ(doc.GetTitle(), as_the_file ? paper() : "Recovered Equation-1");
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(qvf_text_of(doc), text_of(r.recovered));
            // Saved where it stands, or, untitled, under a name of the user's: its autosave file goes with it.
            const std::string saved_as = as_the_file ? paper() : (dir_ / "recovered.qvf").string();
            ASSERT_TRUE(doc.DoSave(saved_as, true));
            again->WaitForFileWork();
            EXPECT_EQ(normalized_qvf(read_bytes(saved_as)), text_of(r.recovered));
            for (const std::string& name : names_in_folder()) EXPECT_NE(fs::path(name).extension(), ".qvf") << name;
            again->Detach(&doc);
        }
        EXPECT_EQ(normalized_qvf(read_bytes(paper())), text_of(r.paper_after_save));
        if (r.then == step::save_as) {
            EXPECT_EQ(normalized_qvf(read_bytes(other())), text_of(equation::ab));
        }
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run(r);
    }
}

}  // namespace
