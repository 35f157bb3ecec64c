// Autosave and recovery: while "CheckAutoRecover2" is on, every open document that changed since
// its last save or autosave is written as QVF text to a private file in the user-data folder's
// "AutoRecovery/", at most every 15 seconds each. Closing a document deletes its file, and so does
// saving it, so files survive only a crash; the next normal start opens each one again: a document
// that had a file comes back under that file's name and path, one that had none as "Recovered
// Equation-n".
//
// The file a document was opened from or saved to is named in a file beside its autosave file
// ("<time>-<n>.name": the absolute path, nothing else), written only when it changes.
//
// Each file has a lock file beside it ("<time>-<n>.lock") that its editor holds for as long as it
// owns the file: a start never touches the files of an editor that still runs. A file is written
// to a temporary name and renamed, so a crash in the middle of a write leaves the previous version
// whole. Time comes from an injectable clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
// Longer than any path the system opens: a name file beyond it is not a name.
inline constexpr std::size_t k_autosave_name_most_bytes = 4096;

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
    // Told the text before each write and again after a good one (a test watches the writes).
    std::function<void(std::string_view text, bool written)> observer;
};

// The autosave record of one document.
class CAutoRecovery {
public:
    explicit CAutoRecovery(const autosave_timing& timing) : m_timing(timing) {}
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
    // Writes the equation when it changed and the interval has passed, with the name of the
    // document's file when that is new; true when nothing was due, false on any failure. The
    // change mark is cleared only by a good write.
    bool SaveIfDue();
    // The document was saved and has not changed since: its file would only bring back what the
    // saved file holds, or something older, and goes (the record stays attached, with its lock).
    void RemoveSavedFile();
    // Takes over a recovered file (and its lock) as this record's own; `name`: the file the
    // document stands for, as the name file beside it says (empty: none).
    void Adopt(std::string path, qv::platform::file_lock lock, std::string name);

    CQuorvelixDoc* Editor() const { return m_editor; }
    const std::string& Path() const { return m_path; }
    std::int64_t LastWrite() const { return m_last_write; }

private:
    std::string NamePath() const;

    const autosave_timing& m_timing;
    CQuorvelixDoc* m_editor = nullptr;
    std::string m_path;
    // What the name file beside the file holds; none until written or adopted.
    std::optional<std::string> m_written_name;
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
    CAutoRecovery* RecordOf(const CQuorvelixDoc* doc) const;
    // The timer: the first tick after start-up or after a close does nothing; later ones save
    // every open document whose change mark is set, active or not, and delete the files of the
    // documents saved since.
    void OnTimer();

    struct recovery_result {
        int opened = 0;
        int live = 0;       // files of editors that still run, left alone
        int discarded = 0;  // deleted with the user's consent, or holding an empty equation
        int kept = 0;       // left in the folder for a later start
    };
    // Opens each autosaved file of an editor that no longer runs in a new document from
    // `file_new`, marked changed, under the name and path of the file it stood for, else titled
    // "Recovered Equation-n"; the document takes the file over. Shift held asks whether to
    // discard them instead; unreadable files are deleted only when the user agrees.
    recovery_result RecoverAutoSavedDocuments(const std::function<CQuorvelixDoc*()>& file_new);

private:
    autosave_timing m_timing;
    std::function<bool()> m_enabled;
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
