// Autosave and recovery: while "CheckAutoRecover2" is on, every open document that changed since
// its last save or autosave is written as QVF text to a private file in the user-data folder's
// "AutoRecovery/", at most every 15 seconds each. Closing a document deletes its file, and so does
// saving it, so files survive only a crash; the next normal start opens each one again: a document
// that had a file comes back under that file's name and path, one that had none as "Recovered
// Equation-n".
//
// The file a document was opened from or saved to is named in a file beside its autosave file
// ("<time>-<n>.name"), written only when it changes: the absolute path, a NUL, and what that file was
// when the equation was taken for the autosave (its inode, size and modification time, or "-" when
// there was no such file). A start brings the equation back under that name only while the file is
// still what it was then: a file saved since (by this editor, in the moment between its save and the
// removal of the autosave file, or by another program or machine) is newer than the autosave, which
// then comes back untitled, so that nothing is lost and Save never writes the older equation over the
// newer file. Nothing of this compares two clocks: the file may be on another machine's disk. A name
// file of the absolute path alone, as earlier versions wrote it, names the file as before.
//
// Each file has a lock file beside it ("<time>-<n>.lock") that its editor holds for as long as it
// owns the file: a start never touches the files of an editor that still runs. A file is written
// to a temporary name and renamed, so a crash in the middle of a write leaves the previous version
// whole. Time comes from an injectable clock.
//
// The equation's text is made on the caller's thread (the window's: the document is not shared with
// any other thread); writing, flushing and renaming the files, and removing them, is done on one
// thread of the service's own, in the order asked, so that the window does not wait for the disk and
// a removal asked after a write (a save, a close) is never undone by that write. A document whose
// write is still under way is written again only at a later tick. The service's end waits for what
// was asked of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/document/quorvelix_doc.h"
#include "platform/system/file_lock.h"

namespace qv::app {

// Milliseconds since 1970.
using autosave_clock = std::function<std::int64_t()>;
autosave_clock system_autosave_clock();

inline constexpr int k_autosave_timer_ms = 15000;
inline constexpr std::int64_t k_autosave_interval_ms = 15000;
// Numbered names per second, and files recovered per start.
inline constexpr int k_autosave_max_numbers = 99;
inline constexpr int k_autosave_max_recovered = 100;
inline constexpr const char* k_recovered_title = "Recovered Equation";
inline constexpr const char* k_autosave_extension = ".qvf";
inline constexpr const char* k_autosave_lock_extension = ".lock";
inline constexpr const char* k_autosave_name_extension = ".name";
// Longer than any path the system opens: a name file beyond it (and the file's description after
// it) is not a name.
inline constexpr std::size_t k_autosave_name_most_bytes = 4096;
inline constexpr std::size_t k_autosave_identity_most_bytes = 128;

// The questions recovery asks before anything is thrown away.
inline constexpr const char* k_discard_autosaved_question =
    "Shift was held: discard the %d automatically saved equation(s) without opening them?";
inline constexpr const char* k_unreadable_autosaved_question =
    "%d automatically saved equation(s) cannot be read and will not open:\n%s\nDelete them?";

struct autosave_timing {
    autosave_clock clock = system_autosave_clock();
    // The main frame's timer period, and the least time between two writes of one document.
    int timer_ms = k_autosave_timer_ms;
    std::int64_t interval_ms = k_autosave_interval_ms;
    // Told the text before each write and again after a good one (a test watches the writes); both on
    // the caller's thread: the second at the first tick (or WaitForFileWork) after the write ended.
    std::function<void(std::string_view text, bool written)> observer;
    // Called on the thread that does the file work before each piece of it (a test holds that thread).
    std::function<void()> file_work_starts;
};

// What a file is now, in the words of a name file: "<inode> <size> <seconds>.<nanoseconds>" of its
// modification time, "-" when there is no such file, "?" when the system cannot tell (which matches
// nothing).
std::string autosave_file_identity(const std::string& path);

// The thread that writes and removes the autosave files, in the order asked.
class autosave_file_work {
public:
    explicit autosave_file_work(std::function<void()> starts) : m_starts(std::move(starts)) {}
    // Waits for what was asked.
    ~autosave_file_work();
    autosave_file_work(const autosave_file_work&) = delete;
    autosave_file_work& operator=(const autosave_file_work&) = delete;

    struct file {
        std::string path;
        std::string bytes;
    };
    // Removes `remove_first` (it must be gone after), then writes `files` as one set: each whole under
    // a temporary name and durable before any takes its name.
    void Write(std::uint64_t ticket, std::vector<std::string> remove_first, std::vector<file> files, std::string text);
    // Removes the files, then `lock` with its file (its owner's last word).
    void Remove(std::vector<std::string> paths, qv::platform::file_lock lock = {});

    struct outcome {
        std::uint64_t ticket = 0;
        bool written = false;
        std::string text;
    };
    // The writes ended since the last call, in order.
    std::vector<outcome> TakeOutcomes();
    // Returns once everything asked before has been done.
    void Wait();

private:
    struct job {
        std::uint64_t ticket = 0;  // 0: a removal
        std::vector<std::string> remove;
        std::vector<file> files;
        std::string text;
        qv::platform::file_lock lock;
    };
    void Push(job j);
    void Run();
    static bool Do(job& j);

    std::function<void()> m_starts;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<job> m_jobs;
    // A job taken from the queue and not yet done.
    bool m_busy = false;
    bool m_stop = false;
    std::vector<outcome> m_outcomes;
    // Started with the first job: a program that never autosaves has no such thread.
    std::thread m_thread;
};

// The autosave record of one document.
class CAutoRecovery {
public:
    CAutoRecovery(const autosave_timing& timing, autosave_file_work& work, std::uint64_t& tickets)
        : m_timing(timing), m_work(work), m_tickets(tickets) {}
    ~CAutoRecovery() = default;  // a file left behind is what a crash leaves: it is recovered
    CAutoRecovery(const CAutoRecovery&) = delete;
    CAutoRecovery& operator=(const CAutoRecovery&) = delete;

    // Deletes the file of a document attached before; then attaches `doc` when `enabled`.
    void Attach(CQuorvelixDoc* doc, bool enabled);
    // False when nothing is attached; else deletes the file, detaches and answers true.
    bool RemoveFile();
    // Picks "<time>-<n>.qvf" with the first free n and takes its lock; false when the folder
    // cannot be made or every number of this second is taken.
    bool MakeFileName();
    // Has the equation written when it changed, the interval has passed and no write of it is still
    // under way, with the name of the document's file when that is new; true when nothing was due
    // or the write was asked, false on any failure before. The change mark is cleared when the write
    // is asked, and set again when it failed.
    bool SaveIfDue();
    // The document was saved and has not changed since: its file would only bring back what the
    // saved file holds, or something older, and goes (the record stays attached, with its lock).
    void RemoveSavedFile();
    // Takes over a recovered file (and its lock) as this record's own; `name`: what the name file
    // beside it holds (empty: none).
    void Adopt(std::string path, qv::platform::file_lock lock, std::string name);
    // A write this record asked for ended.
    void WriteEnded(std::uint64_t ticket, bool written);

    CQuorvelixDoc* Editor() const { return m_editor; }
    const std::string& Path() const { return m_path; }
    std::int64_t LastWrite() const { return m_last_write; }

private:
    std::string NamePath() const;

    const autosave_timing& m_timing;
    autosave_file_work& m_work;
    std::uint64_t& m_tickets;
    CQuorvelixDoc* m_editor = nullptr;
    std::string m_path;
    // What the name file beside the file holds; none until written or adopted, or when that is not
    // known (a write that failed).
    std::optional<std::string> m_written_name;
    // Whether the file may be there: written, asked to be written, or adopted, and not removed since.
    bool m_file = false;
    // The write under way (0: none).
    std::uint64_t m_pending = 0;
    std::int64_t m_last_write = 0;
    qv::platform::file_lock m_lock;
};

// The records of the open documents, the main frame's timer tick and recovery at start-up.
class auto_recovery_service {
public:
    // `enabled` says whether "CheckAutoRecover2" is on now.
    auto_recovery_service(autosave_timing timing, std::function<bool()> enabled);

    const autosave_timing& Timing() const { return m_timing; }
    // A document was created empty or a file was opened into it.
    void Attach(CQuorvelixDoc* doc);
    // A document closes: its file goes, and the next tick is skipped.
    void Detach(CQuorvelixDoc* doc);
    // A document was saved (Save, Save As, the close question's save) and is unchanged: its file goes
    // now, not at the next tick, so that a crash in between does not bring the older equation back.
    // Save a Copy leaves the document changed and is no such save.
    void DocumentSaved(const CQuorvelixDoc* doc);
    CAutoRecovery* RecordOf(const CQuorvelixDoc* doc) const;
    // The timer: the first tick after start-up or after a close does nothing; later ones save
    // every open document whose change mark is set, active or not, and delete the files of the
    // documents saved since.
    void OnTimer();
    // Returns once the file work asked so far is done, and takes its outcomes as a tick does.
    void WaitForFileWork();

    struct recovery_result {
        int opened = 0;
        int live = 0;       // files of editors that still run, left alone
        int discarded = 0;  // deleted with the user's consent, or holding an empty equation
        int kept = 0;       // left in the folder for a later start
    };
    // Opens each autosaved file of an editor that no longer runs in a new document from
    // `file_new`, marked changed, under the name and path of the file it stood for while that file
    // is as it was when the equation was autosaved, else titled "Recovered Equation-n"; the document
    // takes the file over. Shift held asks whether to discard them instead; unreadable files are
    // deleted only when the user agrees.
    recovery_result RecoverAutoSavedDocuments(const std::function<CQuorvelixDoc*()>& file_new);

private:
    void TakeOutcomes();

    autosave_timing m_timing;
    std::function<bool()> m_enabled;
    std::uint64_t m_tickets = 0;
    // Before the records, so that it outlives them.
    autosave_file_work m_work;
    struct document_record {
        CQuorvelixDoc* doc;
        std::unique_ptr<CAutoRecovery> record;
    };
    // In the order the documents were opened: the files of one second are numbered in that order,
    // and a start opens them again in it.
    std::vector<document_record> m_records;
    bool m_first_tick_done = false;
};

}  // namespace qv::app
