#include "export/batch/batch_converter.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include "core/base/name_template.h"
#include "platform/system/replace_file.h"
#include "platform/ui_services/ui_services.h"

namespace {

struct source_row {
    std::string_view extension;
    batch_source_class source;
};

// Sources by lower-cased extension.
constexpr source_row k_sources[] = {
    {".qvf", {batch_reader::native, 1}},
    {".qvc", {batch_reader::native, 1}},
    {".eps", {batch_reader::eps, 3}},
    {".pdf", {batch_reader::pdf, 4}},
    {".wmf", {batch_reader::metafile, 2}},
    {".bmp", {batch_reader::bmp, 5}},
    {".jpg", {batch_reader::jpeg, 6}},
    {".jpeg", {batch_reader::jpeg, 6}},
    {".gif", {batch_reader::gif, 7}},
    {".png", {batch_reader::png, 8}},
    {".svg", {batch_reader::svg, 9}},
    {".mml", {batch_reader::mathml, 10}},
    {".xml", {batch_reader::mathml, 10}},
    {".mathml", {batch_reader::mathml, 10}},
    {".html", {batch_reader::mathml, 10}},
    {".htm", {batch_reader::mathml, 10}},
    {".tex", {batch_reader::latex, 11, batch_reader::asciimath, 15}},
    {".lat", {batch_reader::latex, 11, batch_reader::asciimath, 15}},
    {".latex", {batch_reader::latex, 11, batch_reader::asciimath, 15}},
    {".txt", {batch_reader::text, 11}},
    {".amath", {batch_reader::asciimath, 15, batch_reader::latex, 12}},
    {".doc", {batch_reader::word, 1}},
    {".docx", {batch_reader::word, 1}},
    {".mathtxt", {batch_reader::speech, 0}},
};

// Target extensions by kind; MathML's is the options' choice.
constexpr const char* k_target_extensions[k_batch_kind_count] = {
    nullptr, ".qvf", ".wmf",  ".eps", ".pdf", ".bmp", ".jpg", ".gif",
    ".png",  ".svg", nullptr, ".tex", ".tex", ".tex", ".tex", ".txt",
};

constexpr const char* k_result_texts[] = {
    "",
    "File already exist",
    "Not enough memory",
    "File read error",
    "Convert error",
    "File write error",
    "Illegal file name",
    "",
    "Does not support this file format",
};

constexpr const char* k_factory_setting = "Factory Setting";

// The parts of a path: folder (with its '/'), name without extension, extension with its dot.
struct path_parts {
    std::string folder;
    std::string name;
    std::string extension;
};

std::optional<path_parts> split_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    path_parts parts;
    parts.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.empty() || file == "." || file == "..") return std::nullopt;
    const std::size_t dot = file.rfind('.');
    // A name that is all extension (".qvf") has no name to give its target.
    if (dot == 0) return std::nullopt;
    parts.name = dot == std::string::npos ? file : file.substr(0, dot);
    parts.extension = dot == std::string::npos ? std::string() : file.substr(dot);
    return parts;
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool path_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string asctime_now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[64];
    if (asctime_r(&t, text) == nullptr) return "\n";
    return text;
}

bool write_all(const batch_write_function& write, int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write ? write(fd, data.data(), data.size()) : ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_all(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

constexpr std::string_view k_part_suffix = ".part";

// The private name a target is written under before it takes its own: hidden, beside the target (so that taking the
// name is a rename within one file system), and owned by one process, named by its owner tag so that a later run knows
// the ones a killed process left ("." + name + "." + tag + "part", the tag ending in a dot).
std::string part_name(const std::string& target) {
    // Asked once per process: a forked worker is another writer.
    static pid_t asked_in = -1;
    static std::string tag;
    if (asked_in != ::getpid()) {
        asked_in = ::getpid();
        tag = qv::platform::temporary_owner_tag();
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + file + "." + tag + std::string(k_part_suffix.substr(1));
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The private folder of a run that imports Word documents, in the temporary folder: this prefix, the run's owner tag,
// then a random suffix, so that a later run knows the ones a killed run left.
constexpr std::string_view k_intermediate_prefix = "quorvelix-batch-";

// Removes everything in the open folder `fd`, which it closes, following no link: a link goes as a name, never what
// it leads to.
void empty_folder(int fd) {
    DIR* const dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") entries.emplace_back(name);
    }
    for (const std::string& entry : entries) {
        if (::unlinkat(::dirfd(dir), entry.c_str(), 0) == 0 || errno != EISDIR) continue;
        const int inner = ::openat(::dirfd(dir), entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) empty_folder(inner);
        ::unlinkat(::dirfd(dir), entry.c_str(), AT_REMOVEDIR);
    }
    ::closedir(dir);
}

// Removes from the temporary folder the private folders of runs that no longer run. A folder of a run that may still
// run (of another machine or namespace sharing the folder, or a live run here), one of another user (a shared
// temporary folder), a link, and a name in any other form are left alone.
void remove_stale_intermediate_folders(const std::filesystem::path& temporary) {
    const int parent = ::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    std::vector<std::string> stale;
    const int listed = ::dup(parent);
    if (DIR* const dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name.starts_with(k_intermediate_prefix) &&
                !qv::platform::temporary_owner_may_run(name.substr(k_intermediate_prefix.size())))
                stale.emplace_back(name);
        }
        ::closedir(dir);
    } else if (listed >= 0) {
        ::close(listed);
    }
    for (const std::string& name : stale) {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        empty_folder(fd);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
    ::close(parent);
}

}  // namespace

const char* batch_result_text(batch_result result) {
    const auto index = static_cast<std::size_t>(result);
    return index < std::size(k_result_texts) ? k_result_texts[index] : "";
}

batch_source_class classify_batch_source(std::string_view extension) {
    for (const source_row& row : k_sources) {
        if (row.extension == extension) return row.source;
    }
    return {};
}

std::string batch_target_extension(int kind, const std::string& source_extension, const char* mathml_ext) {
    if (kind == 0) return source_extension;
    if (kind == static_cast<int>(batch_kind::mathml)) return mathml_ext;
    if (kind > 0 && kind < k_batch_kind_count) return k_target_extensions[kind];
    // A kind the list does not have writes native text.
    return ".qvf";
}

struct CBatchConverter::job {
    std::string source;
    std::string target;  // empty for a Word document and for a file refused by its name
    bool word = false;
    batch_source_class source_class;
    batch_result refused = batch_result::none;
    std::string base_name;  // a Word document's
};

CBatchConverter::CBatchConverter(batch_settings settings, batch_formats& formats)
    : m_settings(std::move(settings)), m_formats(formats) {
    if (!m_settings.target_folder.empty() && m_settings.target_folder.back() != '/') m_settings.target_folder += '/';
    // Targets get the permissions a newly created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    m_create_mode = static_cast<mode_t>(0666 & ~mask);
    if (m_settings.logging && !m_settings.log_path.empty()) m_log = std::fopen(m_settings.log_path.c_str(), "a");
    if (m_log != nullptr) {
        write_log("Conversion Start. " + asctime_now() + "\n");
        write_log("Created by:" + m_settings.application_title + "\n");
    }
}

CBatchConverter::~CBatchConverter() {
    if (m_log != nullptr) {
        write_log("\n" + std::to_string(m_converted) + " of " + std::to_string(m_tried) + " files converted\n");
        write_log("Conversion End. " + asctime_now() + "\n");
        std::fclose(m_log);
    }
    std::error_code ec;
    if (!m_intermediate_folder.empty()) std::filesystem::remove_all(m_intermediate_folder, ec);
}

void CBatchConverter::write_log(const std::string& text) {
    if (m_log != nullptr) std::fwrite(text.data(), 1, text.size(), m_log);
}

const char* CBatchConverter::ErrorText() const {
    if (m_result == batch_result::word_error) return m_word_error.c_str();
    m_error_text = batch_result_text(m_result);
    if (m_result != batch_result::none && !m_error_detail.empty()) m_error_text += ": " + m_error_detail;
    return m_error_text.c_str();
}

void CBatchConverter::fail(batch_result result, std::string detail) {
    m_result = result;
    m_error_detail = std::move(detail);
}

bool CBatchConverter::ensure_intermediate_folder() {
    if (!m_intermediate_folder.empty()) return true;
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    // What killed runs left there goes first: nobody else would ever remove it.
    remove_stale_intermediate_folders(temporary);
    std::string folder =
        (temporary / (std::string(k_intermediate_prefix) + qv::platform::temporary_owner_tag() + "XXXXXX")).string();
    if (::mkdtemp(folder.data()) == nullptr) return false;
    m_intermediate_folder = folder;
    return true;
}

void CBatchConverter::drop_backup() {
    if (!m_backup.empty()) ::unlink(m_backup.c_str());
    m_backup.clear();
    m_replace_existing = false;
}

void CBatchConverter::LogError(std::string& log, const std::string& word_error, int equation) {
    if (m_result == batch_result::word_error) m_word_error = word_error;
    log += "  Error:";
    if (equation > 0) log += "equation " + std::to_string(equation) + ": ";
    log += ErrorText();
    log += '\n';
}

void CBatchConverter::LogLosses(std::string& log, int equation) {
    // What the target lacks, said of the equation it lacks it in.
    for (const std::string& loss : m_losses) {
        log += "    Lost:";
        if (equation > 0) log += "equation " + std::to_string(equation) + ": ";
        log += loss + "\n";
    }
    m_losses.clear();
}

std::string CBatchConverter::ExpandNameTemplate(const std::string& document_name) {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return ExpandNameTemplate(document_name, t);
}

std::string CBatchConverter::ExpandNameTemplate(const std::string& document_name, const std::tm& now) {
    // Every name of a run takes the next number: the counter advances once per name that used it.
    std::string name =
        expand_name_template(m_settings.name_template, document_name, now, m_settings.counter, k_batch_name_rules);
    if (name_template_counts(m_settings.name_template, k_batch_name_rules)) ++m_settings.counter;
    return name;
}

std::string CBatchConverter::TargetPath(const std::string& source, bool word_output) {
    const std::optional<path_parts> parts = split_path(source);
    if (!parts) return {};
    const std::string name =
        m_settings.naming_mode == 1 && !word_output ? ExpandNameTemplate(parts->name) : parts->name;
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const std::string extension =
        word_output && m_settings.target_kind == 0
            ? std::string(".qvf")
            : batch_target_extension(m_settings.target_kind, parts->extension, m_settings.mathml_extension);
    return m_settings.target_folder + name + extension;
}

bool CBatchConverter::RenameExisting(const std::string& target, std::string& log) {
    m_replace_existing = false;
    m_backup.clear();
    if (!path_exists(target)) return true;
    if (m_settings.naming_mode == 1 || !m_settings.keep_old) {
        fail(batch_result::exists);
        return false;
    }
    return KeepOldTarget(target, log);
}

bool CBatchConverter::KeepOldTarget(const std::string& target, std::string& log) {
    const std::size_t slash = target.rfind('/');
    const std::size_t dot = target.rfind('.');
    const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = has_dot ? target.substr(0, dot) : target;
    const std::string tail = has_dot ? target.substr(dot) : std::string();
    std::string backup = stem + "_Old" + tail;
    for (int n = 1; path_exists(backup); ++n) backup = stem + "_Old" + std::to_string(n) + tail;
    if (m_log != nullptr) {
        log += "  Rename: " + target + "\n";
        log += "      To: " + backup.substr(backup.rfind('/') + 1) + "\n";
    }
    // The old target is copied, never moved: it stays until the new one takes its name.
    bool copied = false;
    int error = 0;
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) error = errno;
    struct stat st {};
    if (in >= 0 && ::fstat(in, &st) == 0 && S_ISREG(st.st_mode)) {
        const int out = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0) error = errno;
        if (out >= 0) {
            std::string bytes;
            copied = read_all(in, bytes) && write_all(m_write, out, bytes);
            if (!copied) error = errno;
            if (::close(out) != 0 && copied) {
                error = errno;
                copied = false;
            }
            if (!copied) ::unlink(backup.c_str());
        }
    }
    if (in >= 0) ::close(in);
    if (!copied) {
        // The old target stays as it was; what kept its copy from being made is the file's failure (a full
        // disk, a folder that cannot be written), not the name being taken.
        const std::string reason = error != 0 ? std::strerror(error) : std::string("it is not a file");
        fail(batch_result::write_error,
             "cannot keep the old " + target + " as " + backup.substr(backup.rfind('/') + 1) + ": " + reason);
        return false;
    }
    m_replace_existing = true;
    m_backup = backup;
    return true;
}

void CBatchConverter::clear_stale_parts(const std::string& folder) {
    if (!m_cleared_folders.insert(folder).second) return;
    qv::platform::remove_stale_temporaries_ending(folder, k_part_suffix);
}

bool CBatchConverter::put_target(const std::string& target, const std::string& bytes) {
    // What a killed run left under a private name in this folder goes, once per folder and process.
    clear_stale_parts(folder_of(target));
    if (!m_replace_existing) {
        if (const std::optional<bool> put = put_unnamed(target, bytes)) return *put;
    }
    const std::string part = part_name(target);
    ::unlink(part.c_str());
    m_write_error = 0;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_create_mode);
    if (fd < 0) {
        m_write_error = errno;
        return false;
    }
    bool written = write_all(m_write, fd, bytes);
    if (!written) m_write_error = errno;
    if (::close(fd) != 0 && written) {
        m_write_error = errno;
        written = false;
    }
    if (written) {
        if (m_replace_existing) {
            written = ::rename(part.c_str(), target.c_str()) == 0;
        } else {
            // A target that appeared since it was looked for is not overwritten.
            written = ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
            if (!written && errno == EINVAL) {
                written = ::link(part.c_str(), target.c_str()) == 0;
                if (written) ::unlink(part.c_str());
            }
        }
        if (!written) m_write_error = errno;
    }
    if (!written) ::unlink(part.c_str());
    return written;
}

// A new target is written as a file with no name in the target's folder and then linked under its
// name, which fails when a file of that name appeared since it was looked for. Workers writing one
// folder at once then change its entries once per file instead of three times (they queue on the
// folder for each change), and a worker that dies leaves nothing behind. Nothing when the folder's
// file system or the process's /proc cannot do it: the caller writes under a private name.
std::optional<bool> CBatchConverter::put_unnamed(const std::string& target, const std::string& bytes) {
    const std::string folder = folder_of(target);
    const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, m_create_mode);
    if (fd < 0) return std::nullopt;
    if (!write_all(m_write, fd, bytes)) {
        m_write_error = errno;
        ::close(fd);
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int link_error = errno;
    const bool closed = ::close(fd) == 0;
    const int close_error = errno;
    if (!linked) {
        if (link_error == EEXIST) {
            m_write_error = EEXIST;
            return false;
        }
        return std::nullopt;
    }
    if (!closed) {
        m_write_error = close_error;
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

bool CBatchConverter::WriteTarget(const std::string& qvf_in, const std::string& target, int source_kind) {
    std::string qvf = qvf_in;
    if (m_settings.apply_style_set) {
        const batch_result styled = m_formats.apply_style_set(
            m_settings.style_set.empty() ? std::string(k_factory_setting) : m_settings.style_set,
            m_settings.style_set_non_default, qvf);
        if (styled != batch_result::none) {
            m_result = styled;
            return false;
        }
    }
    const int kind = m_settings.target_kind == 0 ? source_kind : m_settings.target_kind;
    std::string bytes;
    const batch_result written = m_formats.write(kind, qvf, bytes);
    if (written != batch_result::none) {
        fail(written, m_formats.take_failure());
        return false;
    }
    m_losses = m_formats.take_losses();
    if (!put_target(target, bytes)) {
        // Said as the system says it, with the file: "No space left on device", not a guess at its name.
        const std::string reason = m_write_error == EEXIST
                                       ? std::string("a file of that name appeared while it was written")
                                   : m_write_error != 0 ? std::string(std::strerror(m_write_error))
                                                        : std::string("the file could not be written");
        qv::platform::message_box("Could not write " + target + ".\n" + reason + ".", std::string());
        fail(batch_result::write_error, target + ": " + reason);
        return false;
    }
    return true;
}

bool CBatchConverter::read_and_write(const job& j, const std::string& source, batch_reader reader, int kind) {
    std::string qvf;
    m_losses.clear();
    const batch_result read = m_formats.read(reader, source, qvf);
    if (read != batch_result::none) {
        fail(read, m_formats.take_failure());
        return false;
    }
    return WriteTarget(qvf, j.target, kind);
}

CBatchConverter::job CBatchConverter::plan(const std::string& source, bool word) {
    job j;
    j.source = source;
    const std::optional<path_parts> parts = split_path(source);
    const std::string extension = parts ? lower(parts->extension) : std::string();
    j.source_class = classify_batch_source(extension);
    j.word = word || j.source_class.reader == batch_reader::word;
    if (!parts || (!j.word && j.source_class.reader == batch_reader::none)) {
        j.refused = batch_result::illegal_name;
        return j;
    }
    if (j.word) {
        j.base_name = m_settings.naming_mode == 1 ? ExpandNameTemplate(parts->name) : parts->name;
        return j;
    }
    j.target = TargetPath(source, false);
    if (j.target.empty()) j.refused = batch_result::illegal_name;
    return j;
}

CBatchConverter::outcome CBatchConverter::run(const job& j) {
    outcome o = run_file(j);
    // A file that failed leaves the folder as it was: the copy of the old target it made goes again.
    if (!o.ok && !j.word) drop_backup();
    m_backup.clear();
    return o;
}

namespace {

// Why a source cannot be read as a file; empty when it can.
std::string unreadable_source(const std::string& source) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    const int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0) return std::strerror(error);
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe, not a file";
    return "it is a device, not a file";
}

}  // namespace

CBatchConverter::outcome CBatchConverter::run_file(const job& j) {
    outcome o;
    fail(batch_result::none);
    if (j.refused != batch_result::none) {
        m_result = j.refused;
        LogError(o.log);
        return o;
    }
    // A source that cannot be opened as a file (a folder, one the user may not read, a named pipe or a device)
    // is no equation; it is opened without waiting, for a pipe no program writes to would hold the run for ever.
    const std::string unreadable = unreadable_source(j.source);
    if (!unreadable.empty()) {
        if (!j.word) o.log = "\n Convert: " + j.source + "\n      To: " + j.target + "\n";
        if (j.word) o.log = "\n Convert: " + j.source + "\n";
        qv::platform::message_box("Could not read " + j.source + ".\n" + unreadable + ".", std::string());
        fail(batch_result::read_error, j.source + ": " + unreadable);
        LogError(o.log);
        return o;
    }
    if (j.word) return run_word(j);
    o.log = "\n Convert: " + j.source + "\n      To: " + j.target + "\n";
    if (!RenameExisting(j.target, o.log)) {
        LogError(o.log);
        return o;
    }
    batch_source_class c = j.source_class;
    if (c.reader == batch_reader::speech) {
        m_result = batch_result::unsupported;
        LogError(o.log);
        return o;
    }
    if (c.reader == batch_reader::text) {
        c = m_formats.looks_like_latex(j.source)
                ? batch_source_class{batch_reader::latex, 11, batch_reader::asciimath, 15}
                : batch_source_class{batch_reader::asciimath, 15, batch_reader::latex, 11};
    }
    o.ok = read_and_write(j, j.source, c.reader, c.kind);
    // A source the first reader refused for its size (more elements than one equation holds, or an equation read
    // too large to take in) is that reader's: the second would read it as another equation (AsciiMath's fences and
    // fractions as LaTeX's plain brackets and slashes), or spend as long again to be refused for the same bound.
    if (!o.ok && c.second != batch_reader::none && !m_formats.read_past_the_bound()) {
        // The first reader's reason is kept when the second has none of its own to give.
        const batch_result first = m_result;
        const std::string first_detail = m_error_detail;
        fail(batch_result::none);
        o.ok = read_and_write(j, j.source, c.second, c.second_kind);
        if (!o.ok && m_error_detail.empty()) fail(m_result == batch_result::none ? first : m_result, first_detail);
    }
    if (!o.ok) LogError(o.log);
    if (o.ok) LogLosses(o.log, 0);
    return o;
}

namespace {

// The number a Word document's equation has in the document: the importer names its file by it ("paper_3.tmp"),
// counting the objects it skipped too; `otherwise` when the name has none.
int equation_number(const std::string& native, int otherwise) {
    const std::optional<path_parts> parts = split_path(native);
    if (!parts) return otherwise;
    const std::size_t mark = parts->name.rfind('_');
    if (mark == std::string::npos || mark + 1 >= parts->name.size() || parts->name.size() - mark > 7) return otherwise;
    int number = 0;
    for (std::size_t i = mark + 1; i < parts->name.size(); ++i) {
        const char c = parts->name[i];
        if (c < '0' || c > '9') return otherwise;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void CBatchConverter::undo_targets(const std::vector<written_target>& written) {
    // The last first, so that a target written twice would come back as it first was.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        if (it->backup.empty()) {
            ::unlink(it->target.c_str());
        } else {
            ::rename(it->backup.c_str(), it->target.c_str());
        }
    }
}

bool CBatchConverter::put_word_pictures(const std::string& staged, const std::string& folder, std::string& log,
                                        std::vector<written_target>& written, bool& made_folder) {
    std::vector<std::string> pictures;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec))
        pictures.push_back(it->path().filename().string());
    // In the order of the equations they show ("paper_2" before "paper_10").
    std::sort(pictures.begin(), pictures.end(), [](const std::string& a, const std::string& b) {
        const int na = equation_number(a, 0);
        const int nb = equation_number(b, 0);
        return na != nb ? na < nb : a < b;
    });
    for (const std::string& picture : pictures) {
        const std::string target = folder + picture;
        fail(batch_result::none);
        m_replace_existing = false;
        m_backup.clear();
        if (!made_folder && !std::filesystem::is_directory(folder, ec)) {
            if (::mkdir(folder.c_str(), 0777) != 0) {
                fail(batch_result::write_error, "cannot make the folder " + folder + ": " + std::strerror(errno));
                return false;
            }
            made_folder = true;
        }
        // An existing picture is kept as its "_Old" copy when old targets are kept, whatever the naming.
        if (path_exists(target)) {
            if (!m_settings.keep_old) {
                fail(batch_result::exists, target);
                return false;
            }
            if (!KeepOldTarget(target, log)) return false;
        }
        std::string bytes;
        const int in = ::open((staged + picture).c_str(), O_RDONLY | O_CLOEXEC);
        const bool read = in >= 0 && read_all(in, bytes);
        const int read_error = errno;
        if (in >= 0) ::close(in);
        if (!read || !put_target(target, bytes)) {
            const int error = !read ? read_error : m_write_error;
            fail(batch_result::write_error,
                 target + ": " + (error != 0 ? std::strerror(error) : "it cannot be written"));
            drop_backup();
            return false;
        }
        written.push_back({target, m_backup});
        m_backup.clear();
        m_replace_existing = false;
    }
    return true;
}

CBatchConverter::outcome CBatchConverter::run_word(const job& j) {
    outcome o;
    const std::optional<path_parts> parts = split_path(j.source);
    // The importer's files go to a private folder, never to the target folder: a target named as
    // an intermediate would otherwise be deleted as one.
    std::string document_folder;
    if (ensure_intermediate_folder()) {
        document_folder = m_intermediate_folder + "/word-XXXXXX";
        if (::mkdtemp(document_folder.data()) == nullptr) document_folder.clear();
    }
    if (document_folder.empty()) {
        m_result = batch_result::memory;
        LogError(o.log);
        return o;
    }
    // The pictures go to the document's private folder first, and into the target folder only once every equation of
    // the document is written: a document that fails, or holds no picture, leaves no picture folder behind.
    const std::string image_folder = m_settings.target_folder + parts->name + parts->extension + ".image/";
    const std::string staged_images = document_folder + "/images/";
    batch_word_request request;
    request.source = j.source;
    request.intermediate_folder = document_folder + "/";
    request.image_folder = m_settings.extract_word_images ? staged_images : image_folder;
    request.base_name = j.base_name;
    request.extract_images = m_settings.extract_word_images;
    request.keep_old = m_settings.keep_old;
    std::vector<std::string> natives;
    std::string word_log;
    std::string error;
    const bool imported = m_formats.import_word(request, natives, word_log, error);
    // The importer's lines name each picture where it is going.
    if (m_settings.extract_word_images) replace_all(word_log, staged_images, image_folder);
    o.log += word_log;
    // The objects the import skipped: what the document's targets lack.
    const std::vector<std::string> skipped = m_formats.take_losses();
    // Every target written for the document, with the copy of the old one it replaced, so that a document that fails
    // leaves the target folder as it was.
    std::vector<written_target> written;
    // A document none of whose equations could be read (each object skipped) converted nothing: it fails, though its
    // import went through.
    const bool none_read = imported && natives.empty();
    bool all = imported && !none_read;
    int number = 0;
    for (const std::string& native : natives) {
        if (!all) break;
        const std::string target = TargetPath(native, true);
        o.log += "      To: " + target + "\n";
        job equation;
        equation.source = native;
        equation.target = target;
        fail(batch_result::none);
        number = equation_number(native, number + 1);
        if (target.empty() || !RenameExisting(target, o.log) ||
            !read_and_write(equation, native, batch_reader::native, 1)) {
            if (m_result == batch_result::none) m_result = batch_result::illegal_name;
            LogError(o.log, {}, number);
            drop_backup();
            all = false;
        } else {
            written.push_back({target, m_backup});
            LogLosses(o.log, number);
        }
        m_backup.clear();
        m_replace_existing = false;
    }
    bool made_folder = false;
    if (all && m_settings.extract_word_images &&
        !put_word_pictures(staged_images, image_folder, o.log, written, made_folder)) {
        LogError(o.log);
        all = false;
    }
    std::error_code ec;
    std::filesystem::remove_all(document_folder, ec);
    if (!all) {
        undo_targets(written);
        if (made_folder) ::rmdir(image_folder.c_str());
    } else {
        for (const std::string& loss : skipped) o.log += "    Lost:" + loss + "\n";
    }
    o.ok = all;
    if (!imported) {
        m_result = batch_result::word_error;
        LogError(o.log, error);
    } else if (none_read) {
        m_result = batch_result::word_error;
        LogError(o.log, "No equation of the document could be read");
    }
    return o;
}

void CBatchConverter::account(const outcome& o, const std::string& source) {
    if (m_report) m_report(source, o.ok, o.log);
    ++m_tried;
    if (o.ok) ++m_converted;
    write_log(o.log);
}

bool CBatchConverter::ConvertFiles(const std::string& source) {
    const outcome o = run(plan(source, false));
    account(o, source);
    return o.ok;
}

bool CBatchConverter::ConvertWordFile(const std::string& source) {
    const outcome o = run(plan(source, true));
    account(o, source);
    return o.ok;
}

bool CBatchConverter::ConvertAll(const std::vector<std::string>& sources, bool word, int workers,
                                 const batch_progress& progress) {
    std::vector<job> jobs;
    jobs.reserve(sources.size());
    // Targets are named in the order given, so the counter numbers them in that order.
    for (const std::string& source : sources) jobs.push_back(plan(source, word));
    // What a killed run left in the target folder goes before any worker starts, so that each need not look.
    clear_stale_parts(folder_of(m_settings.target_folder + "."));
    const std::size_t count = std::min<std::size_t>(workers > 1 ? static_cast<std::size_t>(workers) : 1, jobs.size());
    if (count > 1) {
        // Workers end without unwinding: the private folder of Word documents' equations is made here, so
        // that this process, which outlives them, removes it.
        if (std::any_of(jobs.begin(), jobs.end(), [](const job& j) { return j.word; })) ensure_intermediate_folder();
        return run_parallel(jobs, count, progress);
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        account(run(jobs[i]), jobs[i].source);
        if (progress && !progress(i + 1, jobs.size(), jobs[i].source)) return false;
    }
    return true;
}

namespace {

// A record a worker sends back: the file's index, whether it converted, the length of its log text,
// then the text.
struct record_header {
    std::uint32_t index;
    std::uint32_t ok;
    std::uint32_t length;
};

// How many files per worker may be done or under way beyond the last one logged.
constexpr std::size_t k_lookahead = 8;

// A file's state on the board: open, taken by worker w (w + 1), or settled (converted, failed or dropped).
constexpr std::uint32_t k_open = 0;
constexpr std::uint32_t k_settled = 0xFFFFFFFFu;
constexpr std::size_t k_no_file = static_cast<std::size_t>(-1);

static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the board is shared between processes");

// What the run and its workers share, in memory mapped before the workers are forked: each worker takes the next
// file itself, so no file waits for the run to hand it out; the run only reads the records back and logs them.
// `changes` moves whenever something a waiting worker looks at does (a file settled, the limit, the stop, the
// last file taken), and the workers wait on it as a futex.
struct shared_board {
    std::atomic<std::uint32_t> changes{0};
    std::atomic<std::uint32_t> waiting{0};  // workers asleep on `changes`
    std::atomic<std::uint32_t> logged{0};   // every file before it is logged
    std::atomic<std::uint32_t> limit{0};    // a file starts only below it
    std::atomic<std::uint32_t> open{0};     // files neither taken nor dropped
    std::atomic<std::uint32_t> stopped{0};

    std::atomic<std::uint32_t>* states() { return reinterpret_cast<std::atomic<std::uint32_t>*>(this + 1); }

    static std::size_t bytes(std::size_t files) {
        return sizeof(shared_board) + files * sizeof(std::atomic<std::uint32_t>);
    }
    // A board for `files` files, all open, or null when no shared memory can be had.
    static shared_board* make(std::size_t files) {
        void* memory = ::mmap(nullptr, bytes(files), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return nullptr;
        auto* board = new (memory) shared_board;
        for (std::size_t i = 0; i < files; ++i) new (board->states() + i) std::atomic<std::uint32_t>(k_open);
        return board;
    }
    static void unmap(shared_board* board, std::size_t files) { ::munmap(board, bytes(files)); }

    // Tells the waiting workers that something changed.
    void announce() {
        changes.fetch_add(1);
        if (waiting.load() > 0)
            ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&changes), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    }
    // Sleeps until `changes` moves from `seen`, or a while has passed.
    void wait(std::uint32_t seen) {
        waiting.fetch_add(1);
        timespec a_while{0, 100'000'000};
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&changes), FUTEX_WAIT, seen, &a_while, nullptr, 0);
        waiting.fetch_sub(1);
    }
    void settle(std::size_t file) {
        states()[file].store(k_settled);
        announce();
    }
    // Takes the first open file below the limit whose earlier file of the same target is settled, for `owner`;
    // k_no_file when there is none now.
    std::size_t take(std::uint32_t owner, const std::vector<std::size_t>& before) {
        const std::size_t end = std::min<std::size_t>(limit.load(), before.size());
        for (std::size_t i = logged.load(); i < end; ++i) {
            std::uint32_t state = states()[i].load();
            if (state != k_open) continue;
            if (before[i] != k_no_file && states()[before[i]].load() != k_settled) continue;
            if (!states()[i].compare_exchange_strong(state, owner)) continue;
            // The last file taken lets the idle workers go.
            if (open.fetch_sub(1) == 1) announce();
            return i;
        }
        return k_no_file;
    }
};

struct worker_process {
    pid_t pid = -1;
    int results = -1;  // the parent's end: records come in
    std::string received;
    bool answered = false;  // it sent a record
    bool unstartable = false;
};

// Jobs that write the same target run one after the other, in order; a Word document's targets are only known
// once it is read, so those all share one key too.
std::string job_key(const std::string& target, bool word) { return word ? std::string(1, '\0') : target; }

}  // namespace

bool CBatchConverter::run_parallel(const std::vector<job>& jobs, std::size_t workers, const batch_progress& progress) {
    const std::size_t count = jobs.size();
    shared_board* const board = shared_board::make(count);
    if (board == nullptr) {
        // No memory to share: the files run here, one after the other.
        for (std::size_t i = 0; i < count; ++i) {
            account(run(jobs[i]), jobs[i].source);
            if (progress && !progress(i + 1, count, jobs[i].source)) return false;
        }
        return true;
    }
    if (m_log != nullptr) std::fflush(m_log);
    std::fflush(stdout);
    std::fflush(stderr);
    // A worker that dies must not take the run with it through a broken pipe.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    std::vector<std::optional<outcome>> results(count);
    // The file before each that writes the same target (k_no_file when none): it must be settled first.
    std::vector<std::size_t> before(count, k_no_file);
    {
        std::map<std::string, std::size_t> last;
        std::uint32_t open = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // A file refused by its name needs no worker.
            if (jobs[i].refused != batch_result::none) {
                results[i] = run(jobs[i]);
                board->states()[i].store(k_settled);
                continue;
            }
            const auto [at, first] = last.try_emplace(job_key(jobs[i].target, jobs[i].word), i);
            if (!first) before[i] = std::exchange(at->second, i);
            ++open;
        }
        board->open.store(open);
    }
    const std::size_t window = k_lookahead * workers;
    board->limit.store(static_cast<std::uint32_t>(std::min(count, window)));

    std::vector<worker_process> pool(workers);
    const pid_t run_pid = ::getpid();
    auto spawn = [&](std::size_t slot) {
        int from_child[2];
        if (::pipe2(from_child, O_CLOEXEC) != 0) return false;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(from_child[0]);
            ::close(from_child[1]);
            return false;
        }
        if (pid == 0) {
            for (const worker_process& other : pool) {
                if (other.results >= 0) ::close(other.results);
            }
            ::close(from_child[0]);
            const auto owner = static_cast<std::uint32_t>(slot + 1);
            for (;;) {
                const std::uint32_t seen = board->changes.load();
                if (board->stopped.load() != 0 || board->open.load() == 0) ::_exit(0);
                const std::size_t i = board->take(owner, before);
                if (i == k_no_file) {
                    board->wait(seen);
                    // A run that ended without saying so leaves nobody to read what the worker would write.
                    if (::getppid() != run_pid) ::_exit(0);
                    continue;
                }
                const outcome o = run(jobs[i]);
                const record_header header{static_cast<std::uint32_t>(i), o.ok ? 1u : 0u,
                                           static_cast<std::uint32_t>(o.log.size())};
                std::string message(reinterpret_cast<const char*>(&header), sizeof header);
                message += o.log;
                if (!write_all(nullptr, from_child[1], message)) ::_exit(1);
                board->settle(i);
            }
        }
        ::close(from_child[1]);
        pool[slot].pid = pid;
        pool[slot].results = from_child[0];
        pool[slot].received.clear();
        pool[slot].answered = false;
        return true;
    };
    // Closes a worker's end and waits for it; answers how it ended.
    auto retire = [&](worker_process& w) {
        if (w.results >= 0) ::close(w.results);
        int status = 0;
        if (w.pid > 0) ::waitpid(w.pid, &status, 0);
        w.pid = -1;
        w.results = -1;
        w.received.clear();
        return status;
    };
    // A worker that ended: the file it had taken and not answered failed, saying so, and what it left under a private
    // name goes.
    auto bury = [&](std::size_t slot) {
        worker_process& w = pool[slot];
        // Reaped first: until then its private names count as those of a writer that runs.
        const int status = retire(w);
        const std::string ended =
            WIFSIGNALED(status) ? "the process converting it was ended by signal " + std::to_string(WTERMSIG(status)) +
                                      " (" + ::strsignal(WTERMSIG(status)) + ")"
                                : "the process converting it ended with status " + std::to_string(WEXITSTATUS(status));
        const auto owner = static_cast<std::uint32_t>(slot + 1);
        const std::size_t end = std::min<std::size_t>(board->limit.load(), count);
        bool had_taken = false;
        bool lost = false;
        for (std::size_t i = board->logged.load(); i < end; ++i) {
            if (board->states()[i].load() != owner) continue;
            had_taken = true;
            if (!results[i]) {
                const job& j = jobs[i];
                outcome o;
                o.log = j.word ? "\n Convert: " + j.source + "\n"
                               : "\n Convert: " + j.source + "\n      To: " + j.target + "\n";
                fail(batch_result::convert_error, ended + "; the file was not converted");
                LogError(o.log);
                results[i] = std::move(o);
                lost = true;
            }
            board->settle(i);
        }
        // Every target lies in the target folder, a Word document's equations too: it is looked through once.
        if (lost)
            qv::platform::remove_stale_temporaries_ending(folder_of(m_settings.target_folder + "."), k_part_suffix);
        // One that ended while files were left without answering or taking any (the system ended it) is not
        // started again, lest the run start workers for ever; the others, or the run itself, take the files.
        if (!w.answered && !had_taken && board->stopped.load() == 0 && board->open.load() > 0) w.unstartable = true;
    };

    bool stopped = false;
    std::vector<bool> dropped(count, false);
    std::size_t next = 0;
    while (next < count) {
        // A worker for each slot while files are open; one that ended (it died) gets a new one.
        std::size_t live = 0;
        for (std::size_t slot = 0; slot < pool.size(); ++slot) {
            if (pool[slot].pid <= 0 && !pool[slot].unstartable && !stopped && board->open.load() > 0)
                pool[slot].unstartable = !spawn(slot);
            if (pool[slot].pid > 0) ++live;
        }
        if (live == 0) {
            // No process to run them in: the next open file runs here.
            const std::size_t i = board->take(k_settled - 1, before);
            if (i != k_no_file) {
                results[i] = run(jobs[i]);
                board->settle(i);
            }
        }
        // Write what is done, in order.
        while (next < count && (results[next] || dropped[next])) {
            if (!dropped[next]) {
                account(*results[next], jobs[next].source);
                if (!stopped && progress && !progress(next + 1, count, jobs[next].source)) stopped = true;
            }
            ++next;
            if (stopped && board->stopped.load() == 0) {
                // The files not taken are dropped; those taken finish and are counted.
                board->stopped.store(1);
                for (std::size_t i = next; i < count; ++i) {
                    std::uint32_t state = k_open;
                    if (board->states()[i].compare_exchange_strong(state, k_settled)) {
                        dropped[i] = true;
                        board->open.fetch_sub(1);
                    }
                }
                board->announce();
            }
        }
        board->logged.store(static_cast<std::uint32_t>(next));
        const auto limit = static_cast<std::uint32_t>(std::min(count, next + window));
        if (limit != board->limit.load()) {
            board->limit.store(limit);
            board->announce();
        }
        if (next >= count || live == 0) continue;
        std::vector<pollfd> fds;
        std::vector<std::size_t> owners;
        for (std::size_t slot = 0; slot < pool.size(); ++slot) {
            if (pool[slot].pid <= 0) continue;
            fds.push_back({pool[slot].results, POLLIN, 0});
            owners.push_back(slot);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        for (std::size_t f = 0; f < fds.size(); ++f) {
            if (fds[f].revents == 0) continue;
            const std::size_t slot = owners[f];
            worker_process& w = pool[slot];
            char buffer[65536];
            const ssize_t n = ::read(w.results, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                bury(slot);
                continue;
            }
            w.received.append(buffer, static_cast<std::size_t>(n));
            record_header header{};
            while (w.received.size() >= sizeof header) {
                std::memcpy(&header, w.received.data(), sizeof header);
                if (w.received.size() < sizeof header + header.length) break;
                if (header.index < count && !results[header.index]) {
                    outcome o;
                    o.ok = header.ok != 0;
                    o.log = w.received.substr(sizeof header, header.length);
                    results[header.index] = std::move(o);
                    w.answered = true;
                }
                w.received.erase(0, sizeof header + header.length);
            }
        }
    }
    // Every worker is told at once that the run is over, so that they end together.
    board->stopped.store(1);
    board->announce();
    for (worker_process& w : pool) {
        if (w.results >= 0) ::close(w.results);
        w.results = -1;
    }
    for (worker_process& w : pool) retire(w);
    shared_board::unmap(board, count);
    ::sigaction(SIGPIPE, &previous, nullptr);
    return !stopped;
}
