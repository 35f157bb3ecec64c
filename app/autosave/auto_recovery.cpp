#include "app/autosave/auto_recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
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

// The file a document stands for, as the name file beside its autosave file says; empty when
// there is none or it holds no path.
std::string read_name_of(const fs::path& file) {
    std::string name;
    if (!read_document_file(name_path_of(file).string(), k_autosave_name_most_bytes, name)) return {};
    if (name.empty() || name.find('\0') != std::string::npos || !fs::path(name).is_absolute()) return {};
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
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove(m_path, ec);
        fs::remove(NamePath(), ec);
    }
    // The file first: while it exists, its lock says that its owner lives.
    m_lock.remove();
    m_path.clear();
    m_written_name.reset();
    m_editor = nullptr;
    return true;
}

void CAutoRecovery::RemoveSavedFile() {
    if (m_editor == nullptr || m_path.empty()) return;
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return;
    // The name after the file: a name without its file is no recovery.
    fs::remove(m_path, ec);
    fs::remove(NamePath(), ec);
    m_written_name.reset();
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
    const std::int64_t now = m_timing.clock();
    // A clock set back is taken as due, or nothing would be written until it caught up again.
    if (now >= m_last_write && now < m_last_write + m_timing.interval_ms) return true;
    // Set before writing: a write that fails is tried again one interval later, not at every tick.
    m_last_write = now;
    mystring text;
    if (!ceqn_export_mgr::write_equation(m_editor, &text)) return false;
    if (m_path.empty() && !MakeFileName()) return false;
    const std::string_view bytes(text.data() != nullptr ? text.data() : "", text.length());
    // The file the document stands for, whatever the folder the editor runs in when it comes back.
    std::string name;
    if (!m_editor->GetPathName().empty()) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(m_editor->GetPathName(), ec);
        if (!ec) name = absolute.lexically_normal().string();
    }
    std::vector<qv::platform::file_contents> files;
    const bool name_changed = m_written_name != name;
    if (name_changed) {
        if (name.empty()) {
            // No longer a file's: it comes back untitled.
            std::error_code ec;
            fs::remove(NamePath(), ec);
            if (fs::exists(NamePath(), ec)) return false;
        } else {
            // Renamed first: the equation never comes back under a name older than itself.
            files.push_back({NamePath(), name});
        }
    }
    files.push_back({m_path, bytes});
    if (m_timing.observer) m_timing.observer(bytes, false);
    if (!qv::platform::replace_files(files)) return false;
    m_written_name = name;
    m_editor->autosave_due = false;
    if (m_timing.observer) m_timing.observer(bytes, true);
    return true;
}

void CAutoRecovery::Adopt(std::string path, qv::platform::file_lock lock, std::string name) {
    if (m_editor == nullptr) return;
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove(m_path, ec);
        fs::remove(NamePath(), ec);
        m_lock.remove();
    }
    m_path = std::move(path);
    m_lock = std::move(lock);
    m_written_name = std::move(name);
}

// ---------------------------------------------------------------------------------------------

auto_recovery_service::auto_recovery_service(autosave_timing timing, std::function<bool()> enabled)
    : m_timing(std::move(timing)), m_enabled(std::move(enabled)) {}

void auto_recovery_service::Attach(CQuorvelixDoc* doc) {
    if (doc == nullptr) return;
    CAutoRecovery* record = RecordOf(doc);
    if (record == nullptr) {
        m_records.push_back({doc, std::make_unique<CAutoRecovery>(m_timing)});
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

CAutoRecovery* auto_recovery_service::RecordOf(const CQuorvelixDoc* doc) const {
    for (const document_record& r : m_records) {
        if (r.doc == doc) return r.record.get();
    }
    return nullptr;
}

void auto_recovery_service::OnTimer() {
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
        // one that had no file yet is numbered.
        std::string name = read_name_of(f.file);
        if (name.empty()) {
            doc->SetTitle(format_text("%s-%d", k_recovered_title, counter++));
        } else {
            doc->SetTitle(name);
            doc->SetPathName(name);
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
            record->Adopt(f.file.string(), std::move(f.lock), std::move(name));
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
