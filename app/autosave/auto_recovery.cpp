#include "app/autosave/auto_recovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/document/doc_open.h"
#include "core/base/mystring.h"
#include "core/qvf/ceqn_export_mgr.h"
#include "layout/paint/equation_render.h"
#include "platform/system/replace_file.h"
#include "platform/system/system.h"
#include "platform/ui_services/ui_services.h"

namespace qv::app {

namespace {

namespace fs = std::filesystem;

constexpr const char* k_autosave_caption = "Quorvelix Pro";

template <typename... Args>
std::string format_text(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

fs::path lock_path_of(const fs::path& file) {
    fs::path lock = file;
    return lock.replace_extension(k_autosave_lock_extension);
}

fs::path name_path_of(const fs::path& file) {
    fs::path name = file;
    return name.replace_extension(k_autosave_name_extension);
}

// What the name file beside an autosave file holds: the file the document stands for and what that
// file was when the equation was autosaved.
struct written_name {
    std::string path;  // empty: none, or no path
    std::string text;  // the name file's whole text
    // The file is not what it was when the equation was taken: saved since, here or elsewhere.
    bool outdated = false;
};

// The name file's text for a document that stands for `path`.
std::string name_text_of(const std::string& path) {
    if (path.empty()) return {};
    std::string text = path;
    text += '\0';
    text += autosave_file_identity(path);
    return text;
}

written_name read_name_of(const fs::path& file) {
    written_name name;
    std::string text;
    if (!read_document_file(name_path_of(file).string(), k_autosave_name_most_bytes + k_autosave_identity_most_bytes,
                            text))
        return {};
    // Kept whatever it holds, so that the document's next write puts it right.
    name.text = text;
    const std::size_t end = text.find('\0');
    std::string path = text.substr(0, end);
    if (path.empty() || path.size() > k_autosave_name_most_bytes || !fs::path(path).is_absolute()) return name;
    // A name alone, as earlier versions wrote it, says nothing of the file: it stands for it.
    if (end != std::string::npos) {
        const std::string identity = text.substr(end + 1);
        const std::string now = autosave_file_identity(path);
        name.outdated = identity != now || now == "?";
    }
    name.path = std::move(path);
    return name;
}

// A killed write leaves its temporary file; once the file's owner is gone nobody else will.
void remove_temporaries_of(const fs::path& file) {
    const std::string prefix = qv::platform::temporary_name_prefix(file);
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) found.push_back(it->path());
    }
    for (const fs::path& path : found) fs::remove(path, ec);
}

// Deletes a file of an editor that no longer runs and the name beside it, with their temporaries,
// then its lock file.
void discard_file(const fs::path& file, qv::platform::file_lock& lock) {
    std::error_code ec;
    fs::remove(file, ec);
    remove_temporaries_of(file);
    fs::remove(name_path_of(file), ec);
    remove_temporaries_of(name_path_of(file));
    if (lock.held()) {
        lock.remove();
    } else {
        fs::remove(lock_path_of(file), ec);
    }
}

// The lock files whose editor ended before its first write, and their temporaries.
void clear_abandoned_locks(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> locks;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == k_autosave_lock_extension) locks.push_back(it->path());
    }
    for (const fs::path& lock_file : locks) {
        fs::path file = lock_file;
        file.replace_extension(k_autosave_extension);
        if (fs::exists(file, ec)) continue;
        qv::platform::file_lock lock;
        if (lock.try_lock(lock_file) != qv::platform::file_lock::status::locked) continue;
        remove_temporaries_of(file);
        fs::remove(name_path_of(file), ec);
        remove_temporaries_of(name_path_of(file));
        lock.remove();
    }
}

// An equation without content: an empty root box, or a multi-line box of empty lines.
bool equation_is_empty(const ceq* root) {
    if (root == nullptr) return true;
    if (root->kind == ceq_kind_multibox) {
        for (const ceq* line = root->first_child; line != nullptr; line = line->next) {
            if (line->first_child != nullptr) return false;
        }
        return true;
    }
    return root->first_child == nullptr;
}

std::vector<fs::path> autosaved_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (path.extension() != k_autosave_extension || name.front() == '.') continue;
        if (!it->is_regular_file(ec)) continue;
        files.push_back(path);
    }
    // The listing order of the file system is not stable: the names' order is.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string autosave_file_identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "-" : "?";
    return format_text("%llu %lld %lld.%09ld", static_cast<unsigned long long>(st.st_ino),
                       static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                       static_cast<long>(st.st_mtim.tv_nsec));
}

// ---------------------------------------------------------------------------------------------

autosave_file_work::~autosave_file_work() {
    {
        std::unique_lock lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void autosave_file_work::Write(std::uint64_t ticket, std::vector<std::string> remove_first, std::vector<file> files,
                               std::string text) {
    job j;
    j.ticket = ticket;
    j.remove = std::move(remove_first);
    j.files = std::move(files);
    j.text = std::move(text);
    Push(std::move(j));
}

void autosave_file_work::Remove(std::vector<std::string> paths, qv::platform::file_lock lock) {
    job j;
    j.remove = std::move(paths);
    j.lock = std::move(lock);
    Push(std::move(j));
}

void autosave_file_work::Push(job j) {
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(j));
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

std::vector<autosave_file_work::outcome> autosave_file_work::TakeOutcomes() {
    std::unique_lock lock(m_mutex);
    return std::exchange(m_outcomes, {});
}

void autosave_file_work::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void autosave_file_work::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // What was asked is done before the end: the program's exit waits for it.
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_stop; });
        if (m_jobs.empty()) return;
        job j = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        if (m_starts) m_starts();
        const bool done = Do(j);
        lock.lock();
        if (j.ticket != 0) m_outcomes.push_back({j.ticket, done, std::move(j.text)});
        m_busy = false;
        m_changed.notify_all();
    }
}

bool autosave_file_work::Do(job& j) {
    std::error_code ec;
    bool removed = true;
    for (const std::string& path : j.remove) {
        fs::remove(path, ec);
        if (fs::exists(path, ec)) removed = false;
    }
    // The file first: while it exists, its lock says that its owner lives.
    if (j.lock.held()) j.lock.remove();
    if (!removed || j.files.empty()) return removed;
    std::vector<qv::platform::file_contents> files;
    files.reserve(j.files.size());
    for (const file& f : j.files) files.push_back({f.path, f.bytes});
    return qv::platform::replace_files(files).ok;
}

// ---------------------------------------------------------------------------------------------

autosave_clock system_autosave_clock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

// ---------------------------------------------------------------------------------------------

void CAutoRecovery::Attach(CQuorvelixDoc* doc, bool enabled) {
    RemoveFile();
    m_editor = enabled ? doc : nullptr;
}

bool CAutoRecovery::RemoveFile() {
    if (m_editor == nullptr) return false;
    std::vector<std::string> paths;
    if (!m_path.empty()) paths = {m_path, NamePath()};
    // After any write asked before, and the lock last.
    if (!paths.empty() || m_lock.held()) m_work.Remove(std::move(paths), std::move(m_lock));
    m_path.clear();
    m_written_name.reset();
    m_file = false;
    m_pending = 0;
    m_editor = nullptr;
    return true;
}

void CAutoRecovery::RemoveSavedFile() {
    if (m_editor == nullptr || m_path.empty() || !m_file) return;
    // The name after the file: a name without its file is no recovery.
    m_work.Remove({m_path, NamePath()});
    m_written_name.reset();
    m_file = false;
    // A write asked before the save is undone by this removal; its outcome says nothing any more.
    m_pending = 0;
}

std::string CAutoRecovery::NamePath() const { return name_path_of(m_path).string(); }

bool CAutoRecovery::MakeFileName() {
    std::string folder;
    if (!qv::platform::get_autorecovery_folder(folder)) return false;
    const auto seconds = static_cast<std::int32_t>(m_timing.clock() / 1000);
    for (int n = 1; n <= k_autosave_max_numbers; ++n) {
        const std::string stem = folder + format_text("%d-%d", seconds, n);
        std::error_code ec;
        if (fs::exists(stem + k_autosave_extension, ec)) continue;
        bool exists = false;
        if (m_lock.create(stem + k_autosave_lock_extension, exists)) {
            m_path = stem + k_autosave_extension;
            return true;
        }
        if (!exists) return false;
    }
    return false;
}

bool CAutoRecovery::SaveIfDue() {
    if (m_editor == nullptr) return false;
    if (!m_editor->autosave_due) return true;
    // One write of a document at a time: the next waits for a later tick.
    if (m_pending != 0) return true;
    const std::int64_t now = m_timing.clock();
    // A clock set back is taken as due, or nothing would be written until it caught up again.
    if (now >= m_last_write && now < m_last_write + m_timing.interval_ms) return true;
    // Set before writing: a write that fails is tried again one interval later, not at every tick.
    m_last_write = now;
    // The file the document stands for, whatever the folder the editor runs in when it comes back,
    // and what it is now: asked before the equation is taken, so that a save after this moment (its
    // own, on this thread, or another program's) makes the name outdated.
    std::string name;
    if (!m_editor->GetPathName().empty()) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(m_editor->GetPathName(), ec);
        if (!ec) name = name_text_of(absolute.lexically_normal().string());
    }
    mystring text;
    if (!ceqn_export_mgr::write_equation(m_editor, &text)) return false;
    if (m_path.empty() && !MakeFileName()) return false;
    std::string bytes(text.data() != nullptr ? text.data() : "", text.length());
    std::vector<std::string> remove_first;
    std::vector<autosave_file_work::file> files;
    if (m_written_name != name) {
        if (name.empty()) {
            // No longer a file's: it comes back untitled.
            remove_first.push_back(NamePath());
        } else {
            // Renamed first: the equation never comes back under a name older than itself.
            files.push_back({NamePath(), name});
        }
    }
    files.push_back({m_path, bytes});
    if (m_timing.observer) m_timing.observer(bytes, false);
    m_pending = ++m_tickets;
    m_work.Write(m_pending, std::move(remove_first), std::move(files), std::move(bytes));
    m_written_name = std::move(name);
    m_file = true;
    m_editor->autosave_due = false;
    return true;
}

void CAutoRecovery::WriteEnded(std::uint64_t ticket, bool written) {
    if (ticket != m_pending || ticket == 0) return;
    m_pending = 0;
    if (written || m_editor == nullptr) return;
    // Not on the disk: what the name file holds is not known, and the equation is due again (one
    // interval after the attempt).
    m_written_name.reset();
    m_editor->autosave_due = true;
}

void CAutoRecovery::Adopt(std::string path, qv::platform::file_lock lock, std::string name) {
    if (m_editor == nullptr) return;
    if (!m_path.empty() || m_lock.held()) {
        std::vector<std::string> paths;
        if (!m_path.empty()) paths = {m_path, NamePath()};
        m_work.Remove(std::move(paths), std::move(m_lock));
    }
    m_path = std::move(path);
    m_lock = std::move(lock);
    m_written_name = std::move(name);
    m_file = true;
    m_pending = 0;
}

// ---------------------------------------------------------------------------------------------

auto_recovery_service::auto_recovery_service(autosave_timing timing, std::function<bool()> enabled)
    : m_timing(std::move(timing)), m_enabled(std::move(enabled)), m_work(m_timing.file_work_starts) {}

void auto_recovery_service::Attach(CQuorvelixDoc* doc) {
    if (doc == nullptr) return;
    CAutoRecovery* record = RecordOf(doc);
    if (record == nullptr) {
        m_records.push_back({doc, std::make_unique<CAutoRecovery>(m_timing, m_work, m_tickets)});
        record = m_records.back().record.get();
    }
    record->Attach(doc, m_enabled && m_enabled());
}

void auto_recovery_service::Detach(CQuorvelixDoc* doc) {
    const auto it =
        std::find_if(m_records.begin(), m_records.end(), [doc](const document_record& r) { return r.doc == doc; });
    if (it != m_records.end()) {
        it->record->RemoveFile();
        m_records.erase(it);
    }
    m_first_tick_done = false;
}

void auto_recovery_service::DocumentSaved(const CQuorvelixDoc* doc) {
    CAutoRecovery* record = RecordOf(doc);
    if (record == nullptr || doc->modified != 0 || doc->IsModified()) return;
    record->RemoveSavedFile();
}

CAutoRecovery* auto_recovery_service::RecordOf(const CQuorvelixDoc* doc) const {
    for (const document_record& r : m_records) {
        if (r.doc == doc) return r.record.get();
    }
    return nullptr;
}

void auto_recovery_service::TakeOutcomes() {
    for (autosave_file_work::outcome& o : m_work.TakeOutcomes()) {
        for (const document_record& r : m_records) r.record->WriteEnded(o.ticket, o.written);
        if (o.written && m_timing.observer) m_timing.observer(o.text, true);
    }
}

void auto_recovery_service::WaitForFileWork() {
    m_work.Wait();
    TakeOutcomes();
}

void auto_recovery_service::OnTimer() {
    TakeOutcomes();
    if (!m_first_tick_done) {
        m_first_tick_done = true;
        return;
    }
    const bool enabled = m_enabled && m_enabled();
    // A changed document left in the background is lost in a crash as surely as the active one.
    for (const document_record& r : m_records) {
        // Switched on while documents were open: those documents are covered too, not only the ones
        // opened afterwards.
        if (r.record->Editor() == nullptr && enabled) r.record->Attach(r.doc, true);
        if (r.doc->autosave_due) {
            r.record->SaveIfDue();
        } else if (r.doc->modified == 0 && !r.doc->IsModified()) {
            r.record->RemoveSavedFile();
        }
    }
}

auto_recovery_service::recovery_result auto_recovery_service::RecoverAutoSavedDocuments(
    const std::function<CQuorvelixDoc*()>& file_new) {
    recovery_result result;
    std::string folder_text;
    if (!qv::platform::get_autorecovery_folder(folder_text)) return result;
    const fs::path folder(folder_text);

    struct found_file {
        fs::path file;
        qv::platform::file_lock lock;
    };
    std::vector<found_file> found;
    for (const fs::path& file : autosaved_files(folder)) {
        if (found.size() == static_cast<std::size_t>(k_autosave_max_recovered)) break;
        found_file f{file, {}};
        switch (f.lock.try_lock(lock_path_of(file))) {
            case qv::platform::file_lock::status::held_elsewhere:
                ++result.live;
                continue;
            case qv::platform::file_lock::status::failed:
                // Whether its editor still runs cannot be told: the file stays.
                ++result.kept;
                continue;
            case qv::platform::file_lock::status::locked:
            case qv::platform::file_lock::status::missing:
                break;
        }
        found.push_back(std::move(f));
    }

    if (!found.empty() && qv::platform::ui().is_key_down(qv::platform::modifier_key::shift)) {
        const auto answer =
            qv::platform::message_box(format_text(k_discard_autosaved_question, static_cast<int>(found.size())),
                                      k_autosave_caption, qv::platform::message_buttons::yes_no,
                                      qv::platform::message_icon::question, qv::platform::default_button::second);
        if (answer == qv::platform::message_answer::yes) {
            for (found_file& f : found) discard_file(f.file, f.lock);
            result.discarded += static_cast<int>(found.size());
            found.clear();
        }
    }

    int counter = 1;
    std::vector<found_file> unreadable;
    for (found_file& f : found) {
        std::string bytes;
        ceqn check;
        std::uint32_t failure = 0;
        if (!read_document_file(f.file.string(), k_document_max_file_bytes, bytes) ||
            !read_equation_text(bytes.data(), bytes.size(), check, failure)) {
            unreadable.push_back(std::move(f));
            continue;
        }
        if (equation_is_empty(check.root)) {
            // Nothing to lose.
            discard_file(f.file, f.lock);
            ++result.discarded;
            continue;
        }
        CQuorvelixDoc* doc = file_new ? file_new() : nullptr;
        mybufferinputstream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (doc == nullptr || doc->LoadNativeStream(in) != 1) {
            ++result.kept;
            continue;
        }
        // The document comes back as the file it stood for, so that saving it writes that file;
        // one that had no file yet is numbered, and so is one whose file was saved after the
        // equation was taken: Save must not write the older equation over it.
        written_name name = read_name_of(f.file);
        if (name.outdated) {
            std::error_code ec;
            fs::remove(name_path_of(f.file), ec);
            name.path.clear();
            if (!fs::exists(name_path_of(f.file), ec)) name.text.clear();
        }
        if (name.path.empty()) {
            doc->SetTitle(format_text("%s-%d", k_recovered_title, counter++));
        } else {
            doc->SetTitle(name.path);
            doc->SetPathName(name.path);
        }
        doc->ShowLoadedEquation(nullptr, false, true, true, false);
        // Not saved anywhere yet: closing the window asks, as for any changed equation.
        doc->modified = 1;
        doc->SetModifiedFlag(true);
        ++result.opened;
        CAutoRecovery* record = RecordOf(doc);
        if (!f.lock.held()) {
            // A file from before locks: it gets one now, or another start would open it too.
            bool exists = false;
            f.lock.create(lock_path_of(f.file), exists);
        }
        if (record != nullptr && record->Editor() != nullptr && f.lock.held()) {
            // The file already holds the equation: it stays as the document's own until the
            // document closes, so a second crash loses nothing either.
            remove_temporaries_of(f.file);
            remove_temporaries_of(name_path_of(f.file));
            record->Adopt(f.file.string(), std::move(f.lock), std::move(name.text));
        } else {
            discard_file(f.file, f.lock);
        }
    }

    if (!unreadable.empty()) {
        std::string names;
        for (const found_file& f : unreadable) names += f.file.filename().string() + "\n";
        const auto answer = qv::platform::message_box(
            format_text(k_unreadable_autosaved_question, static_cast<int>(unreadable.size()), names.c_str()),
            k_autosave_caption, qv::platform::message_buttons::yes_no, qv::platform::message_icon::warning,
            qv::platform::default_button::second);
        if (answer == qv::platform::message_answer::yes) {
            for (found_file& f : unreadable) discard_file(f.file, f.lock);
            result.discarded += static_cast<int>(unreadable.size());
        } else {
            result.kept += static_cast<int>(unreadable.size());
        }
    }
    clear_abandoned_locks(folder);
    return result;
}

}  // namespace qv::app
